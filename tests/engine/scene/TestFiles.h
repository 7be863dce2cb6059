#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace engine::test {

// The bytes of a test fixture file; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace engine::test

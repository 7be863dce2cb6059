#pragma once

#include "engine/data/Value.h"

#include <string>

namespace engine {

// Writes a Value tree as an XML property list (UTF-8, tab-indented, dictionary keys in byte order) that
// PlistReader reads back into an equal tree. Every string is written as <string>, since the tree keeps
// no other scalar kinds. Texts are escaped for XML; what XML 1.0 cannot carry at all is replaced: control
// characters other than tab, line feed and carriage return are dropped and bytes that are not UTF-8
// become U+FFFD, so the output always parses.
class PlistWriter {
public:
    static std::string write(const Value& root);
};

} // namespace engine

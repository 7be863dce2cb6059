#pragma once

#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace testsupport {

// A temporary writable folder for one test suite, where the settings store keeps its file; empty() gives
// each test an empty store.
class StoreFolder {
public:
    // Call from SetUpTestSuite; prefix like "/tmp/skylarken-screens".
    static void create(const char* prefix) {
        std::string pattern = std::string(prefix) + "-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        path() = pattern;
        engine::FileUtils::getInstance().setWritablePath(path());
    }
    static void remove() { std::system(("rm -rf '" + path() + "'").c_str()); }
    static std::string& path() {
        static std::string dir;
        return dir;
    }
    static void empty() {
        engine::SettingsStore& store = engine::SettingsStore::getInstance();
        while (!store.entries().empty())
            store.remove(store.entries().begin()->first);
        store.flush();
    }
};

} // namespace testsupport

#pragma once

// Reads the committed assets/ folder for the asset checks.

#include "engine/data/PlistReader.h"
#include "engine/data/Value.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace asset_test {

inline std::string assetPath(std::string_view name) {
    return std::string(SKYLARKEN_SOURCE_DIR) + "/assets/" + std::string(name);
}

inline std::optional<std::string> readAsset(std::string_view name) {
    std::ifstream in(assetPath(name), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The root of a property-list asset; a failed expectation and null when it is missing or unreadable.
inline engine::RefPtr<engine::Value> readPlist(std::string_view name) {
    auto text = readAsset(name);
    EXPECT_TRUE(text.has_value()) << name << " is missing";
    if (!text) {
        return nullptr;
    }
    auto root = engine::PlistReader::parse(*text, name);
    EXPECT_TRUE(root && root->isDictionary()) << name << " is not a dictionary property list";
    return root && root->isDictionary() ? root : nullptr;
}

// The game's splitting rule for data strings: cut at every delimiter, drop empty pieces.
inline std::vector<std::string> split(std::string_view text, std::string_view delimiters) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (delimiters.find(c) != std::string_view::npos) {
            if (!piece.empty()) {
                pieces.push_back(piece);
            }
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) {
        pieces.push_back(piece);
    }
    return pieces;
}

} // namespace asset_test

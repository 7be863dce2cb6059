#pragma once

#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/render/Image.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace testsupport {

// A fixture with the image codec installed and an empty folder of its own for picture files.
class PictureFolderTest : public ::testing::Test {
protected:
    explicit PictureFolderTest(const std::string& name)
        : dir_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {}

    void SetUp() override {
        engine::SdlImageCodec::install();
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // A PNG of one colour in the folder; returns its path.
    std::string writePicture(const std::string& name, engine::Color4B color, int width = 4, int height = 2) {
        engine::Image image;
        image.initWithColor(width, height, color);
        const std::string path = (dir_ / name).string();
        EXPECT_TRUE(image.saveToFile(path));
        return path;
    }

    std::filesystem::path dir_;
};

} // namespace testsupport

// Every file the game ships can be opened in the viewer: its art shows, its data tables and sounds are
// refused in one line. One case per folder of assets/, so the folders run side by side.
#include "ViewerRun.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace viewer::test {
namespace {

const fs::path kAssets = fs::path(SKYLARKEN_SOURCE_DIR) / "assets";

std::vector<std::string> assetFolders() {
    std::vector<std::string> folders;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(kAssets, error)) {
        if (entry.is_directory()) folders.push_back(entry.path().filename().string());
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

// Not art: the game's data tables and its sounds.
bool isArt(const fs::path& file) {
    const fs::path folder = fs::relative(file, kAssets).begin()->string();
    return folder != "Data" && file.extension() != ".mp3";
}

class ShippedAssetsViewTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedAssetsViewTest, EveryArtFileShowsAndEveryOtherIsRefused) {
    ScratchDir scratch;
    int viewed = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kAssets / GetParam())) {
        if (!entry.is_regular_file()) continue;
        const fs::path shot = scratch / "shot.png";
        fs::remove(shot);
        const ViewRun run = view(entry.path().string(),
                                 "--frames 2 --render-scale 0.25 --screenshot " + shot.string(), scratch);
        if (!isArt(entry.path())) {
            EXPECT_EQ(run.status, 2) << entry.path() << run.err;
            EXPECT_TRUE(oneLineOfOurs(run.err)) << run.err;
            continue;
        }
        ASSERT_EQ(run.status, 0) << entry.path() << "\n" << run.out << run.err;
        const engine::Image picture = loadPicture(shot);
        ASSERT_EQ(picture.getWidth(), 270) << entry.path();
        // Something other than the background below the caption.
        const engine::Color4B background = picture.getPixel(0, picture.getHeight() - 1);
        bool shows = false;
        for (int y = picture.getHeight() / 20; y < picture.getHeight() && !shows; ++y) {
            for (int x = 0; x < picture.getWidth() && !shows; ++x)
                shows = !sameColour(picture.getPixel(x, y), background);
        }
        EXPECT_TRUE(shows) << entry.path() << " shows nothing";
        ++viewed;
    }
    if (GetParam() != "Data" && GetParam() != "Music") {
        EXPECT_GT(viewed, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, ShippedAssetsViewTest, ::testing::ValuesIn(assetFolders()),
                         [](const ::testing::TestParamInfo<std::string>& folder) { return folder.param; });

} // namespace
} // namespace viewer::test

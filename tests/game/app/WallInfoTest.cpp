/*
 * Checks that the wall record's factory puts each argument into its field and hands back an object
 * owned by the current autorelease pool.
 */
#include "game/app/WallInfo.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(WallInfoTest, CreateFillsFieldsInColumnOrderAndAutoreleases) {
    engine::RefPtr<WallInfo> kept;
    {
        engine::AutoreleasePool pool;
        WallInfo* info = WallInfo::create(0.3f, 0.2f, 3, 4, -1, 100, 0.5f, 2);
        kept = info;
        // One reference belongs to the pool and one to kept; when the pool's scope ends, only the
        // latter remains.
        EXPECT_EQ(info->getReferenceCount(), 2u);
        EXPECT_FLOAT_EQ(info->fHoleTop, 0.3f);
        EXPECT_FLOAT_EQ(info->fHoleSize, 0.2f);
        EXPECT_EQ(info->iWallType, 3);
        EXPECT_EQ(info->iStartIndex, 4);
        EXPECT_EQ(info->iEndIndex, -1);
        EXPECT_EQ(info->iWeight, 100);
        EXPECT_FLOAT_EQ(info->fCoinRate, 0.5f);
        EXPECT_EQ(info->iSpringTimes, 2);
    }
    EXPECT_EQ(kept->getReferenceCount(), 1u);
}

} // namespace
} // namespace game

// The spawn place finder: places in order wrap over the pairs; the scan
// keeps the nearest place the camera cannot see, re-scores it each frame
// and forgets it once the camera turns to it.
#include "game/shell/spawnpairs.h"

#include <gtest/gtest.h>

#include "game/shell/fxhooks.h"
#include "game/shell/leveldata.h"
#include "game/shell/leveldata_testkit.h"
#include "game/shell/splinefile.h"
#include "game/shell/worldhooks.h"
#include "game/shell/shellhooks.h"
#include "game/shell/specialentry.h"
#include "vx2api/vxmath/vxmtx.h"

namespace {

VuMtx g_camera;

class SpawnPairsTest : public leveltest::LevelDataTest {
protected:
    void SetUp() override {
        leveltest::LevelDataTest::SetUp();
        ShellClearAllHooks();
        g_camera = VxMtxIdentity;  // at the origin looking down +z
        ShellFxHooks f{};
        f.gameCameraMatrix = [](VuMtx* out) {
            *out = g_camera;
            return 1;
        };
        f.gameCameraViewSlope = [] { return 1.0f; };
        ShellSetFxHooks(&f);
        // Pairs: ahead at (0, 0, 50); behind at (0, 0, -30) and (0, 0, -80).
        WriteSplines({{"Pairs", {{0, 0, 50}, {0, 0, 60}, {0, 0, -30}, {1, 0, -30}, {0, 0, -80}, {0, 0, -90}}}});
        u8* cursor = g_heapCursor;
        ASSERT_TRUE(SplineFileLoad(&cursor, g_mainHeapEnd));
        SpawnPairSelectorBind(&s, LevelFindSpecialEntry("Pairs"));
        ASSERT_EQ(s.pointCount, 6);
    }
    void TearDown() override {
        ShellClearAllHooks();
        leveltest::LevelDataTest::TearDown();
    }

    SpawnPairSelector s{};
};

TEST_F(SpawnPairsTest, InOrderPlacesWrapAndFaceTheSecondPoint) {
    ASSERT_TRUE(SpawnPairSelectorNext(&s));
    EXPECT_EQ(s.place.z, 50.0f);
    EXPECT_EQ(s.facing.z, 10.0f);
    SpawnPairSelectorNext(&s);
    SpawnPairSelectorNext(&s);
    EXPECT_EQ(s.place.z, -80.0f);
    SpawnPairSelectorNext(&s);
    EXPECT_EQ(s.place.z, 50.0f);  // round again
    SpawnPairSelectorBind(&s, nullptr);
    EXPECT_FALSE(SpawnPairSelectorNext(&s));
}

TEST_F(SpawnPairsTest, TheScanKeepsTheNearestHiddenPlaceUntilItCanBeSeen) {
    f32 d = 0.0f;
    EXPECT_FALSE(SpawnPairSelectorIsHidden(&s, 0, &d));  // ahead, nothing in the way
    EXPECT_TRUE(SpawnPairSelectorIsHidden(&s, 2, &d));
    s.pending = 1;
    for (int i = 0; i < 3; ++i) SpawnPairSelectorScanBest(&s);
    EXPECT_EQ(s.bestIndex, 2);
    EXPECT_EQ(s.place.z, -30.0f);
    EXPECT_EQ(s.facing.x, 1.0f);
    EXPECT_EQ(s.scanIndex, 0);  // wrapped

    // The camera turns round: the best place is seen and forgotten, and the
    // one in front (now behind) becomes the nearest hidden one.
    g_camera.m[10] = -1.0f;
    g_camera.m[0] = -1.0f;
    SpawnPairSelectorScanBest(&s);
    EXPECT_EQ(s.bestIndex, 0);
    EXPECT_EQ(s.place.z, 50.0f);

    // Facing the front place again, with a wall in the way: it stays hidden
    // and now scores its plain distance.
    g_camera = VxMtxIdentity;
    ShellWorldHooks w{};
    w.sceneRayCast = [](const VxVec*, const VxVec* dir, f32 length, VxVec* hit) {
        if (dir->z <= 0.0f || length < 20.0f) return 0;
        *hit = VxVec{0.0f, 0.0f, 20.0f};
        return 1;
    };
    ShellSetWorldHooks(&w);
    EXPECT_TRUE(SpawnPairSelectorIsHidden(&s, 0, &d));
    SpawnPairSelectorScanBest(&s);
    EXPECT_EQ(s.bestIndex, 0);
    EXPECT_NEAR(s.bestScore, 50.16f, 0.01f);  // raised by 4: sqrt(50^2 + 4^2)

    s.pending = 0;
    SpawnPairSelectorScanBest(&s);  // not pending: nothing changes
    EXPECT_EQ(s.bestIndex, 0);
}

}  // namespace

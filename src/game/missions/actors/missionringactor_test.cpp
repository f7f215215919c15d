// The ring actor: rings unlock with the level's progress, the current ring
// shows on the radar, a player entering a ring is offered its mission once
// per entry, a taken ring blocks the others and answers its query, and the
// fades follow the camera distance.
#include "game/missions/actors/missionringactor.h"

#include "game/missions/modules/modules_testkit.h"
#include "game/shell/bonuscontent.h"
#include "game/shell/gamestate.h"
#include "game/shell/leveldata_testkit.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/missionshooks.h"
#include "game/shell/placements.h"
#include "game/shell/initreewriter.h"
#include "vx2api/vx3d/vxcamera.h"

namespace {

using namespace moduletest;

constexpr u32 kRingType = 0xadf0882b;
constexpr u32 kAdd = 0x22fe9854;
constexpr u32 kComplete = 0x9225afce;
constexpr u32 kShow = 0xd49ad6d1;

class RingTest : public ModuleTestOn<leveltest::LevelDataTest> {
protected:
    void SetUp() override {
        ModuleTestOn<leveltest::LevelDataTest>::SetUp();
        InstallFakeHud();
        MissionRingActorInstall();
        record = LevelRecord{};
        g_currentLevel = &record;
        IniTextWriter w;
        w.Begin("Placements");
        for (int i = 0; i < 4; ++i)
            w.Begin("Placement").Value("TagString", "Ring" + std::to_string(i)).Value("PosX", 1000.0f * i).End();  // tenths
        w.End();
        WriteIni("Placements", w);
        u8* cursor = g_heapCursor + 8;
        PlacementsLoad(&cursor, g_mainHeapEnd);
        g_gameState.missionOffer = nullptr;
        g_gameState.missionOfferTimer = 0.0f;
        for (Beacon*& b : g_gameState.offerRings) b = nullptr;
    }
    void TearDown() override {
        g_currentLevel = nullptr;
        ModuleTestOn<leveltest::LevelDataTest>::TearDown();
    }
    // Four rings at x = 0, 100, 200, 300, shown.
    MissionRingActor* Rings(s8 completed) {
        record.objectivesDone = completed;
        std::vector<std::string> words;
        for (int i = 0; i < 4; ++i) {
            const std::string name = "Ring" + std::to_string(i);
            words.push_back(Key(kAdd, Key(name.c_str())));
            words.push_back(Key("Placement", Key(name.c_str())));
        }
        words.push_back(Key(kShow));
        return Create<MissionRingActor>(kRingType, "Rings", words);
    }
    u32 RingHash(int i) { return NameHash(("Ring" + std::to_string(i)).c_str()); }
    f32 Query(MissionRingActor* a, u32 hash) {
        const u32 q[2] = {hash, MISSION_QUERY_END};
        return a->GetValue(q);
    }
    LevelRecord record;
};

TEST_F(RingTest, ProgressMarksLockCompleteAndPickTheCurrentRing) {
    MissionRingActor* a = Rings(2);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->ringCount, 4);
    EXPECT_EQ(a->rings[0].flags & (RING_COMPLETED | RING_LOCKED | RING_CURRENT), RING_COMPLETED);
    EXPECT_EQ(a->rings[1].flags & (RING_COMPLETED | RING_LOCKED | RING_CURRENT), RING_COMPLETED);
    EXPECT_EQ(a->rings[2].flags & (RING_COMPLETED | RING_LOCKED | RING_CURRENT), RING_CURRENT);
    EXPECT_EQ(a->rings[3].flags & (RING_COMPLETED | RING_LOCKED | RING_CURRENT), RING_LOCKED);
    EXPECT_EQ(a->rings[1].flags & RING_PLACED, RING_PLACED);
    EXPECT_FLOAT_EQ(a->rings[1].position.x, 100.0f);
    EXPECT_EQ(a->rings[1].nameHash, RingHash(1));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g_gameState.offerRings[i], RingAsBeacon(&a->rings[i]));

    // Ring 2 current: a green blip; rings 0 and 1: yellow ones; ring 3 none.
    PlacePlayer(1000.0f, 0.0f, 1000.0f);
    g_fakeHud.blips2.clear();
    Frames(1);
    int green = 0, done = 0;
    for (const std::string& b : g_fakeHud.blips2) {
        if (b.rfind("22 ", 0) == 0) ++green;
        if (b.rfind("23 ", 0) == 0) ++done;
    }
    EXPECT_EQ(green, 1);
    EXPECT_EQ(done, 2);

    // A locked ring offers nothing even with the player inside.
    PlacePlayer(300.0f, 0.0f, 0.0f);
    Frames(2);
    EXPECT_EQ(g_gameState.missionOffer, nullptr);
    // The manager reads the flags through its entry.
    EXPECT_EQ(MissionRingFlags(a, 3) & RING_LOCKED, RING_LOCKED);
    EXPECT_EQ(MissionRingFlags(a, 4), 0u);

    // Unlocking all in the debug options clears the lock.
    g_levelState.debugBits |= DEBUG_UNLOCK_ALL;
    Frames(1);
    g_levelState.debugBits &= ~DEBUG_UNLOCK_ALL;
    EXPECT_EQ(a->rings[3].flags & RING_LOCKED, 0u);
}

TEST_F(RingTest, EnteringOffersOncePerEntryAndATakenRingBlocksAndAnswers) {
    MissionRingActor* a = Rings(0);
    ASSERT_NE(a, nullptr);
    PlacePlayer(3.0f, 0.0f, 4.0f);  // 5.0 from ring 0, radius 10
    Frames(1);
    // The play state takes a plain offer at once: the ring is taken and
    // fades for the second the play state gives it.
    const OfferRing& r = a->rings[0];
    ASSERT_EQ(r.flags & (RING_TAKEN | RING_INSIDE), RING_TAKEN | RING_INSIDE);
    EXPECT_FLOAT_EQ(r.fadeTimer, 1.0f);
    EXPECT_EQ(Query(a, RingHash(0)), 1.0f);
    EXPECT_EQ(Query(a, RingHash(1)), 0.0f);
    EXPECT_EQ(Query(a, MISSION_QUERY_END), 1.0f);
    Frames(1);
    EXPECT_EQ(Query(a, 0x7ba39d24), 1.0f);

    // Given back while the player stays inside: no second offer.
    Run(2.0f);
    Send(a, {Key(0x33dd5068u)});
    Frames(3);
    EXPECT_EQ(r.flags & RING_TAKEN, 0u);
    // Leaving and coming back offers again.
    PlacePlayer(50.0f, 0.0f, 0.0f);
    Frames(1);
    EXPECT_EQ(r.flags & RING_INSIDE, 0u);
    // Not while the play state holds offers back (it counts the hold down).
    ASSERT_GT(g_gameState.missionOfferTimer, 0.0f);
    PlacePlayer(0.0f, 0.0f, 0.0f);
    Frames(1);
    EXPECT_EQ(r.flags & RING_TAKEN, 0u);
    g_gameState.missionOfferTimer = 0.0f;
    PlacePlayer(50.0f, 0.0f, 0.0f);
    Frames(1);
    PlacePlayer(0.0f, 0.0f, 0.0f);
    Frames(1);
    EXPECT_EQ(r.flags & RING_TAKEN, RING_TAKEN);
    EXPECT_STREQ(g_gameState.missionTitle, "");

    // While the menus hold, every query answers 0.
    g_levelState.levelExitDelay = 0.7f;
    EXPECT_EQ(Query(a, RingHash(0)), 0.0f);
    g_levelState.levelExitDelay = 0.0f;

    // Completing a ring that is completed already counts a bonus unit;
    // completing one that is not counts none. A name that is no ring
    // changes nothing.
    Send(a, {Key(kComplete, Key("Ring1"))});
    EXPECT_EQ(a->rings[1].flags & RING_COMPLETED, RING_COMPLETED);
    Send(a, {Key(kComplete, Key("Nowhere"))});
    EXPECT_EQ(a->rings[2].flags & RING_COMPLETED, 0u);
}

TEST_F(RingTest, FadesFollowTheCameraDistance) {
    MissionRingActor* a = Rings(0);
    ASSERT_NE(a, nullptr);
    PlacePlayer(1000.0f, 0.0f, 1000.0f);
    VxCamera* cam = VxCameraCreate();
    VxCameraSetDefaults(cam);
    cam->matrix.m[12] = 0.0f;
    cam->matrix.m[13] = 0.0f;
    cam->matrix.m[14] = -25.0f;  // d2 625 from ring 0
    VxCameraSet(cam);
    Frames(1);
    const OfferRing& r = a->rings[0];
    EXPECT_FLOAT_EQ(r.nearFade, 1.0f);
    EXPECT_NEAR(r.farFade, (0.2f - 0.8f * 375.0f / 34000.0f) * r.pulse, 1e-5f);
    EXPECT_GE(r.pulse, 0.2f);
    EXPECT_LE(r.pulse, 1.0f);
    // Facing the camera: forward is +z, the axis up.
    EXPECT_NEAR(r.facing[2].z, 1.0f, 1e-5f);
    EXPECT_NEAR(r.facing[1].y, 1.0f, 1e-5f);
    VxCameraDestroy(cam);
}

}  // namespace

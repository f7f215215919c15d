#include <gtest/gtest.h>

#include "game/shell/gametime.h"
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/vehicles/base/tyremarks.h"

namespace {

// A frame long enough that the smoothed pitch and volume reach their
// targets at once (rate x frame time clamps to 1).
struct SoundFrame {
    f32 savedTime = GameFrameTime;
    s32 savedTicks = FrameTime256;
    SoundFrame() {
        GameFrameTime = 0.1f;
        FrameTime256 = 25;
        g_ddgGearChangeHold = 0.0f;
    }
    ~SoundFrame() {
        GameFrameTime = savedTime;
        FrameTime256 = savedTicks;
        g_ddgGearChangeHold = 0.0f;
    }
};

void AtMph(DDGroundVehicle* v, f32 mph) { v->wheeled.speed = mph * MPH_TO_MPS; }

}  // namespace

TEST(GroundVehicleSound, OneLayerPitchFollowsSpeedAndGear) {
    struct Case {
        u16 gear;
        f32 mph;
        f32 pitch, volume;
        u16 gearAfter;
    };
    // In range the gear holds; out of range it shifts by one and the shared
    // hold damps the sound by 0.95 for that frame.
    const Case cases[] = {
        {0, 0.0f, 0.1f, 0.8f, 0},
        {0, 12.5f, 0.425f, 0.9f, 0},
        {2, 55.0f, 1.225f, 1.0f, 2},
        {0, 30.0f, 0.75f * 0.95f, 1.0f * 0.95f, 1},
        {3, 60.0f, 0.8f * 0.95f, 1.0f * 0.95f, 2},
        {5, 2000.0f, 3.0f, 1.0f, 5},
    };
    for (const Case& c : cases) {
        SoundFrame frame;
        DDGroundVehicle v;
        v.engineGear = c.gear;
        AtMph(&v, c.mph);
        v.EngineSound();
        EXPECT_NEAR(v.enginePitch, c.pitch, 1e-4f) << c.mph;
        EXPECT_NEAR(v.engineVolume, c.volume, 1e-4f) << c.mph;
        EXPECT_EQ(v.engineGear, c.gearAfter) << c.mph;
    }
}

TEST(GroundVehicleSound, OneLayerGearHoldIsShared) {
    SoundFrame frame;
    DDGroundVehicle a, b;
    AtMph(&a, 30.0f);
    AtMph(&b, 30.0f);
    a.EngineSound();
    b.EngineSound();
    EXPECT_EQ(a.engineGear, 1);
    EXPECT_EQ(b.engineGear, 0);  // waits for the hold the first change took
    // The hold runs down by every user's frame: 0.5 s less two 0.1 s frames
    // (the second vehicle's and this one's) leaves it still held.
    b.EngineSound();
    EXPECT_EQ(b.engineGear, 0);
    for (int i = 0; i < 5; ++i) b.EngineSound();
    EXPECT_EQ(b.engineGear, 1);
}

TEST(GroundVehicleSound, TwoLayerPitchFactorsAndCrossFade) {
    SoundFrame frame;
    DDGroundVehicle v;
    v.driveType = DDRIVETYPE_TAMBERCAR;
    v.sounds[DDG_SND_ENGINE] = 1;
    v.sounds[DDG_SND_LAYER2] = 2;
    AtMph(&v, 17.5f);  // half of gear 0's range
    v.PlayerEngineSound();
    EXPECT_NEAR(v.layerPitch[0], 2.04f * 1.275f, 1e-4f);
    EXPECT_NEAR(v.layerPitch[1], 1.0f * 1.275f, 1e-4f);
    EXPECT_NEAR(v.layerVolume[0], 0.5f, 1e-4f);
    EXPECT_NEAR(v.layerVolume[1], 0.5f, 1e-4f);
    // A layer without a sound keeps its values.
    DDGroundVehicle quiet;
    quiet.sounds[DDG_SND_LAYER2] = DDG_SOUND_NONE;
    quiet.sounds[DDG_SND_ENGINE] = 1;
    AtMph(&quiet, 0.0f);
    quiet.PlayerEngineSound();
    EXPECT_NEAR(quiet.layerPitch[0], 0.65f, 1e-4f);
    EXPECT_EQ(quiet.layerPitch[1], 1.0f);
    // The player's own gear change takes the vehicle's cooldown, not the
    // shared hold.
    AtMph(&quiet, 40.0f);
    quiet.PlayerEngineSound();
    EXPECT_EQ(quiet.engineGear, 1);
    EXPECT_EQ(quiet.gearChangeCooldown, 128);
    EXPECT_EQ(g_ddgGearChangeHold, 0.0f);
}

TEST(TyreMarks, ShortMarkLeavesOneFullMetre) {
    TyreMarkStrip s;
    s.AddPoint(VuVec(0.0f, 0.0f, 0.0f), 1.0f);
    s.AddPoint(VuVec(0.0f, 0.0f, 0.3f), 1.0f);
    s.AddPoint(VuVec(0.0f, 0.0f, 0.3f), 0.0f);  // the skid stops
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.head, 1);
    const TyreMarkSegment& m = s.segments[0];
    EXPECT_NEAR(m.end.z, 1.0f, 1e-5f);
    EXPECT_EQ(m.startFade, 96);
    EXPECT_EQ(m.endFade, 0);
    EXPECT_FALSE(s.segments[1].flags & TMS_OPEN);
    // 0.4 m wide across the way, 0.1 m above the contact points.
    EXPECT_NEAR(m.corners[1].Sub(m.corners[0]).Length(), 0.4f, 1e-5f);
    EXPECT_NEAR(m.corners[0].y, 0.1f, 1e-6f);
    EXPECT_NEAR(m.corners[2].z, 1.0f, 1e-5f);
    // A stopped strip ignores weak points until a skid starts again.
    s.AddPoint(VuVec(5.0f, 0.0f, 0.0f), 0.005f);
    EXPECT_EQ(s.count, 2);
}

TEST(TyreMarks, LongMarkTilesMetresAndTheHeadEndsAtTheLastPoint) {
    TyreMarkStrip s;
    for (int i = 0; i <= 35; ++i) s.AddPoint(VuVec(0.1f * (f32)i, 0.0f, 0.0f), 0.5f);
    EXPECT_EQ(s.head, 3);
    for (int i = 0; i < 3; ++i) {
        const TyreMarkSegment& m = s.segments[i];
        EXPECT_NEAR(m.end.Sub(m.start).Length(), 1.0f, 1e-4f) << i;
        EXPECT_TRUE(m.flags & TMS_CONTINUED) << i;
        EXPECT_EQ(m.endFade, 48);
    }
    const TyreMarkSegment& h = s.segments[3];
    EXPECT_TRUE((h.flags & (TMS_OPEN | TMS_JOINED)) == (TMS_OPEN | TMS_JOINED));
    EXPECT_NEAR(h.start.x, 3.0f, 1e-4f);
    EXPECT_NEAR(h.end.x, 3.5f, 1e-4f);
    // The ring keeps 64 and overwrites the oldest.
    for (int i = 36; i < 36 + 800; ++i) s.AddPoint(VuVec(0.1f * (f32)i, 0.0f, 0.0f), 1.0f);
    EXPECT_EQ(s.count, 64);
    EXPECT_LT(s.head, 64);
}

TEST(TyreMarks, SkidOfPlayerVehicleMarksItsStrips) {
    g_tyreMarkStrips.Reset();
    WheelFrame frames[6] = {};
    DDGroundVehicle a, b;
    for (DDGroundVehicle* v : {&a, &b}) {
        v->wheeled.wheelCount = 3;
        v->wheeled.frameSet.count = 3;
        v->wheeled.frameSet.frames = v == &a ? frames : frames + 3;
    }
    a.TakeTyreStrips();
    b.TakeTyreStrips();
    EXPECT_NE(a.tyreStrips[2], nullptr);
    EXPECT_NE(b.tyreStrips[0], nullptr);  // the fourth strip
    EXPECT_EQ(b.tyreStrips[1], nullptr);
    frames[0].surfaceId = 3;  // sand marks at half strength
    a.wheeled.skidLevel = 0.5f;
    a.UpdateTyreMarks();
    EXPECT_EQ(a.tyreStrips[0]->count, 1);
    EXPECT_EQ(a.tyreStrips[0]->segments[0].startFade, 48);
    EXPECT_EQ(a.tyreStrips[1]->segments[0].startFade, 96);
    // Below the skid threshold no mark starts.
    b.wheeled.skidLevel = 0.01f;
    b.UpdateTyreMarks();
    EXPECT_EQ(b.tyreStrips[0]->count, 0);
    // Switched on again as the player's, a vehicle keeps its strips emptied.
    TyreMarkStrip* kept = a.tyreStrips[0];
    a.TakeTyreStrips();
    EXPECT_EQ(a.tyreStrips[0], kept);
    EXPECT_EQ(kept->count, 0);
    EXPECT_FALSE(kept->segments[0].flags & TMS_OPEN);
    g_tyreMarkStrips.Reset();
}

TEST(TyreMarks, AMarkIsDrawnAsJoinedQuadsWithTheFadesAsAlphaAndAGapStaysAGap) {
    TyreMarkStrip s;
    for (int i = 0; i <= 25; ++i) s.AddPoint(VuVec(0.1f * (f32)i, 0.0f, 0.0f), 1.0f);  // 2.5 m of skid
    s.AddPoint(VuVec(2.5f, 0.0f, 0.0f), 0.0f);                                          // it stops
    for (int i = 0; i <= 5; ++i) s.AddPoint(VuVec(10.0f + 0.1f * (f32)i, 0.0f, 0.0f), 0.5f);  // a second mark
    static TyreMarkVertex v[TYRE_MARK_VERTICES];
    const u32 n = TyreMarkStripTriangles(s, v, TYRE_MARK_VERTICES);
    ASSERT_EQ(n, 4u * 6u);  // three metres of the first mark (the last one ending at 3 m) and one of the second
    // The second quad of the first mark starts on the corners the first ended on.
    auto same = [](const VxVec& a, const VxVec& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    EXPECT_TRUE(same(v[6].point, v[5].point));
    EXPECT_TRUE(same(v[7].point, v[2].point));
    EXPECT_EQ(v[0].colour >> 24, 96u);
    EXPECT_EQ(v[0].colour & 0xFFFFFFu, 0xFFFFFFu);
    // The second mark is not joined across the gap and has half the alpha.
    EXPECT_NEAR(v[18].point.x, 10.0f, 1e-4f);
    EXPECT_EQ(v[18].colour >> 24, 48u);
    // A small buffer takes whole quads only; an empty strip draws nothing.
    EXPECT_EQ(TyreMarkStripTriangles(s, v, 11), 6u);
    EXPECT_EQ(TyreMarkStripTriangles(TyreMarkStrip{}, v, TYRE_MARK_VERTICES), 0u);
}

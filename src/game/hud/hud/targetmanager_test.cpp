// The target manager's rules: the aim score, the choice, the aim test, the
// hold and the suppression.
#include "game/hud/hud/targetmanager.h"

#include <gtest/gtest.h>

#include "game/shell/gametime.h"

namespace {

const VuVec kOrigin(0.0f, 0.0f, 0.0f);
const VuVec kAim(0.0f, 0.0f, 1.0f);

TEST(TargetManager, TheChoiceFollowsAngleClassWeightAndDistance) {
    struct Case {
        const char* what;
        TargetCandidate candidates[3];
        int count;
        bool vehicle, hadCurrent;
        f32 storedBest;
        s32 want;
    };
    const Case cases[] = {
        {"equal scores keep the first", {{VuVec(0, 0, 20), 2}, {VuVec(0, 0, 20), 2}}, 2, false, false, 0.0f, 0},
        {"a creature beats a vehicle at the same place", {{VuVec(3, 0, 20), 2}, {VuVec(3, 0, 20), 6}}, 2, false,
         false, 0.0f, 1},
        {"nearer to the aim wins", {{VuVec(10, 0, 20), 1}, {VuVec(1, 0, 20), 1}}, 2, false, false, 0.0f, 1},
        {"on the aim line every score is 0: the first wins", {{VuVec(0, 0, 40), 1}, {VuVec(0, 0, 20), 1}}, 2,
         false, false, 0.0f, 0},
        {"off the aim the nearer wins", {{VuVec(4, 0, 40), 1}, {VuVec(2, 0, 20), 1}}, 2, false, false, 0.0f, 1},
        {"in a vehicle with a target: the last lighter class", {{VuVec(0, 0, 20), 6}, {VuVec(0, 0, 90), 3},
         {VuVec(0, 0, 20), 2}}, 3, true, true, 50.0f, 1},
        {"in a vehicle with nothing lighter: none", {{VuVec(0, 0, 20), 2}}, 1, true, true, 50.0f, -1},
        {"no candidate", {}, 0, false, false, 0.0f, -1},
    };
    for (const Case& c : cases) {
        TargetManager m;
        m.bestScore = c.storedBest;
        EXPECT_EQ(m.Choose(kOrigin, kAim, kAimRowTable[0], c.candidates, c.count, c.vehicle, c.hadCurrent), c.want)
            << c.what;
    }
}

TEST(TargetManager, TheAimScoreCapsTheAngleShareAtTheRowsCone) {
    const TargetCandidate ahead{VuVec(0, 0, 10), 1};
    EXPECT_FLOAT_EQ(TargetManager::AimScore(kOrigin, kAim, kAimRowTable[0], ahead), 0.0f);
    // 90 degrees off a 60 degree cone: share capped at 1, weight 100, 100 squared.
    const TargetCandidate side{VuVec(10, 0, 0), 1};
    EXPECT_FLOAT_EQ(TargetManager::AimScore(kOrigin, kAim, kAimRowTable[0], side), 100.0f * 100.0f);
}

TEST(TargetManager, TheAimTestKeepsItsRangesAndConeAndAHeldTargetForAWhile) {
    struct Case {
        int row;
        VuVec target;
        bool pass;
    };
    for (const Case& c : {Case{0, VuVec(0, 0, 10), true}, Case{0, VuVec(0, 0, 9.9f), false},
                          Case{0, VuVec(0, 0, 200), true}, Case{0, VuVec(0, 0, 200.1f), false},
                          Case{0, VuVec(0, 0, -50), false}, Case{5, VuVec(1, 0, -50), true},
                          Case{5, VuVec(50, 30, 0), true}})
        EXPECT_EQ(TargetManager::AimTest(kOrigin, kAim, c.target, nullptr, kAimRowTable[c.row], false), c.pass)
            << c.row << " " << c.target.x << "," << c.target.z;

    GameFrameTime = 1.0f / 30.0f;
    TargetRecord held;
    held.hold = 0.1f;
    const VuVec outside(50, 0, 10);
    int kept = 0;
    while (TargetManager::AimTest(kOrigin, kAim, outside, &held, kAimRowTable[4], true) && kept < 100) ++kept;
    EXPECT_EQ(kept, 2);
}

TEST(TargetManager, TheHoldAndTheSuppressionRunOut) {
    TargetManager m;
    g_targetHold = TargetHold{};
    TargetLockHold(0.5f);
    m.Suppress();
    int frames = 0;
    while (m.Suppressed() && frames < 1000) {
        m.Process(0.1f);
        ++frames;
        if (frames == 6) EXPECT_EQ(g_targetHold.on, 0);
        if (frames == 4) EXPECT_EQ(g_targetHold.on, 1);
    }
    EXPECT_EQ(frames, 20);
    EXPECT_EQ(m.frame, 20);

    for (TargetRecord& r : m.poolA) r.flags = kTargetInUse;
    EXPECT_EQ(TargetManager::FreeRecord(m.poolA), nullptr);
    m.Reset();
    EXPECT_EQ(TargetManager::FreeRecord(m.poolA), &m.poolA[0]);
}

}  // namespace

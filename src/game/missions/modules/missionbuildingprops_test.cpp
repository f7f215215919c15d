// Building-linked props: a numbered family found up to its first gap, each
// tied to the nearest section, hidden while that section is destroyed and
// shown again after; the first commit protects the module; nothing is
// committed without a building or a pattern.
#include "game/missions/modules/missionbuildingprops.h"

#include <map>

#include "game/missions/modules/modules_testkit.h"
#include "game/shell/leveldata.h"
#include "game/shell/leveldata_testkit.h"
#include "game/shell/worldhooks.h"
#include "gameapi/rigosdk/toolkit/rigospecial.h"

namespace {

using namespace moduletest;

constexpr u32 kProps = 0xf14ece46;
constexpr u32 kPattern = 0x2ab76e7c;
constexpr u32 kCommit = 0xbf736fc7;

// One building of four sections along x (section i nearest x = 10 i),
// destroyed at stage 3; the enabled flag of each object.
struct World {
    s32 stages[4] = {};
    int resets = 0;
    std::map<const void*, VuMtx> matrices;
    std::map<const void*, s32> enabled;
};
World g_world;
BuildingInstance* const kBuilding = reinterpret_cast<BuildingInstance*>(&g_world);

class PropsTest : public ModuleTestOn<leveltest::LevelDataTest> {
protected:
    void SetUp() override {
        ModuleTestOn<leveltest::LevelDataTest>::SetUp();
        g_world = World{};
        leveltest::InstallSceneHooks();
        scene.objects = {"Sign00", "Sign01", "Sign02", "Sign04", "Other"};
        scene.Seal();
        LevelScenesAdd(scene.Handle());
        const f32 xs[] = {21.0f, 1.0f, 29.0f, 0.0f, 0.0f};
        for (size_t i = 0; i < scene.objects.size(); ++i) {
            VuMtx m = VxMtxIdentity;
            m.m[12] = xs[i];
            g_world.matrices[scene.objects[i].c_str()] = m;
            g_world.enabled[scene.objects[i].c_str()] = 1;
        }
        RigoSpecialOps ops{};
        ops.exists = [](VxHSpecial h) { return g_world.matrices.count(h) > 0; };
        ops.getMatrix = [](VxHSpecial h) { return &g_world.matrices[h]; };
        ops.setEnabled = [](VxHSpecial h, s32 f) { g_world.enabled[h] = f; };
        RigoSpecialSetOps(&ops);
        ShellWorldHooks w{};
        w.sceneRayCast = [](const VxVec* from, const VxVec* dir, f32 length, VxVec* hit) {
            if (dir->y != -1.0f || length < 100.0f) return 0;
            *hit = VxVec{from->x, 0.0f, from->z};
            return 1;
        };
        w.buildingAt = [](const VxVec* p) { return p->x < 100.0f ? kBuilding : nullptr; };
        w.buildingNearestSection = [](BuildingInstance*, const VxVec* p) { return (s32)((p->x + 5.0f) / 10.0f); };
        w.buildingSectionStage = [](BuildingInstance*, s32 s) { return s >= 0 && s < 4 ? g_world.stages[s] : 0; };
        w.buildingDestroyedStage = [](BuildingInstance*) { return 3; };
        w.buildingReset = [](BuildingInstance*) {
            ++g_world.resets;
            for (s32& s : g_world.stages) s = 0;
        };
        ShellSetWorldHooks(&w);
        IniTextWriter ini;
        ini.Begin("Placements")
            .Begin("Placement").Value("TagString", "Tower").Value("PosX", 20.0f).Value("PosY", 50.0f).End()
            .Begin("Placement").Value("TagString", "Field").Value("PosX", 500.0f).End()
            .End();
        WriteIni("Placements", ini);
        u8* cursor = g_heapCursor;
        PlacementsLoad(&cursor, g_mainHeapEnd);
    }
    void TearDown() override {
        RigoSpecialSetOps(nullptr);
        LevelScenesClear();
        ModuleTestOn<leveltest::LevelDataTest>::TearDown();
    }
    s32 Enabled(int i) { return g_world.enabled[scene.objects[(size_t)i].c_str()]; }

    leveltest::FakeScene scene;
};

TEST_F(PropsTest, PropsFollowTheirSectionsAndTheFirstCommitProtects) {
    g_world.stages[2] = 3;  // reset by the commit
    MissionBuildingProps* m = Create<MissionBuildingProps>(
        kProps, "Props", {Key(kPattern, "Sign!!"), Key("Building", Key("Tower")), Key(kCommit)});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->buildingCount, 1);
    EXPECT_EQ(m->propCounts[0], 3);  // 00, 01, 02: 03 is missing
    EXPECT_EQ(g_world.resets, 1);
    EXPECT_EQ(g_world.stages[2], 0);
    EXPECT_TRUE(m->flags & MODULE_PROTECTED);
    // By section: Sign01 at x 1 in section 0, Sign00 at 21 in 2, Sign02 at 29 in 3.
    EXPECT_EQ(m->props[0], scene.objects[1].c_str());
    EXPECT_EQ(m->props[2], scene.objects[0].c_str());
    EXPECT_EQ(m->props[3], scene.objects[2].c_str());

    Frames(1);
    EXPECT_EQ(Enabled(0), 1);
    g_world.stages[2] = 3;
    Frames(1);
    EXPECT_EQ(Enabled(0), 0);  // its section is down
    EXPECT_EQ(Enabled(1), 1);
    g_world.stages[2] = 1;
    Frames(1);
    EXPECT_EQ(Enabled(0), 1);  // and back

    // A later commit leaves the flags as they are.
    m->flags &= ~MODULE_PROTECTED;
    Send(m, {Key(kPattern, "Other!!"), Key("Building", Key("Tower")), Key(kCommit)});
    EXPECT_EQ(m->buildingCount, 2);
    EXPECT_EQ(m->propCounts[1], 0);  // no Other00: a building with no props
    EXPECT_FALSE(m->flags & MODULE_PROTECTED);
}

TEST_F(PropsTest, NoBuildingOrNoPatternCommitsNothing) {
    MissionBuildingProps* m = Create<MissionBuildingProps>(kProps, "Props", {Key("Building", Key("Field")), Key(kCommit)});
    EXPECT_EQ(m->buildingCount, 0);  // no building under the field
    Send(m, {Key("Building", Key("Nowhere")), Key(kPattern, "Sign!!"), Key(kCommit)});
    EXPECT_EQ(m->buildingCount, 0);
    Send(m, {Key(kPattern, "NoMarks"), Key("Building", Key("Tower")), Key(kCommit)});
    EXPECT_EQ(m->buildingCount, 1);  // a building with a pattern that has no "!!" finds nothing
    EXPECT_EQ(m->propCounts[0], 0);
    EXPECT_EQ(g_world.resets, 1);
}

}  // namespace

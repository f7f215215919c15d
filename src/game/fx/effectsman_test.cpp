// The effects manager over two levels: the level's particle list is loaded
// into a level set and its placements run while the level runs, and goes at
// level exit; a level without a scene loads nothing; leaving twice is
// harmless; the draw pass asks for the VFX draw and the reset clears trails.
#include "game/fx/effectsman.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/fx/fxinstall.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gametime.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/modules.h"
#include "game/shell/worldhooks.h"
#include "gameapi/particle/particle_system_testkit.h"
#include "game/world/shadow_testkit.h"
#include "platform/os/osfile.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vx3d/vxscene.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpak.h"

namespace {

namespace fs = std::filesystem;

class EffectsManTest : public particletest::SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        VxReportSetSink([](VxReportKind, const char*) {});
        dir_ = fs::temp_directory_path() / ("effectsman_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "levels" / "one");
        VxFileInit();
        VxPakSetCurrent(nullptr);
        VxFileSetDataPath((dir_.string() + "/").c_str());
        // A level list of one type and two placements of it.
        particletest::PtlWriter w(37);
        w.I32(1);
        w.Type(particletest::SampleType("Smoke", 1), 30);
        w.I32(2);
        w.Placement(particletest::SamplePlacement("Smoke", 1.0f));
        w.Placement(particletest::SamplePlacement("smoke", 2.0f));
        testsupport::WriteFileBytes((dir_ / "levels" / "one" / "Level.ptl").string(), w.bytes);
        OsPathCacheFlush();
        memory_.assign(64 * 1024, 0);
        cursor_ = memory_.data();
        end_ = memory_.data() + memory_.size();
        effects_ = static_cast<EffectsMan*>(EffectsManConstruct(&storage_, &cursor_, &end_, 0));
        level_.dataPath = "levels\\one";
        level_.scenes[0] = &scene_;
    }
    void TearDown() override {
        effects_->~EffectsMan();
        g_levelState.vfxRemapTable = nullptr;
        VxFileSetDataPath("");
        fs::remove_all(dir_);
        VxReportSetSink(nullptr);
        SystemTest::TearDown();
    }
    static int Running() {
        int n = 0;
        for (const ParInstance& p : ParInstances) n += ParPlacementRunning(&p);
        return n;
    }
    fs::path dir_;
    std::vector<u8> memory_;
    u8* cursor_ = nullptr;
    u8* end_ = nullptr;
    alignas(EffectsMan) u8 storage_[sizeof(EffectsMan)];
    EffectsMan* effects_ = nullptr;
    LevelRecord level_{};
    VxScene scene_{};
};

TEST_F(EffectsManTest, ALevelsListRunsWhileTheLevelRuns) {
    EXPECT_EQ(g_effectsMan, effects_);
    EXPECT_EQ(effects_->type, QL_EFFECTSMANAGER);
    EXPECT_NE(effects_->skipFlags & EFFECTS_SKIP_BIT, 0u);
    EXPECT_NE(g_levelState.vfxRemapTable, nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        effects_->EnterLevel(&level_, &cursor_, &end_);
        EXPECT_EQ(effects_->levelParticleSet, 2) << pass;
        EXPECT_EQ(Running(), 0) << pass;  // nothing starts on the loader's side
        effects_->PreProcess(nullptr, nullptr);
        EXPECT_EQ(Running(), 2) << pass;
        EXPECT_EQ(g_vxParticlePlacementScene, &scene_);
        EXPECT_STREQ(VxParticleDataPathGiven(VX_PARTICLE_LEVEL_FOLDER), "levels\\one");
        Frames(10);
        effects_->ExitLevel(&level_, 0);
        EXPECT_EQ(effects_->levelParticleSet, -1);
        EXPECT_EQ(Running(), 0);
        EXPECT_EQ(VxParticleTypeFind("Smoke"), -1);
        EXPECT_EQ(g_vxParticleMem.started, nullptr);
        effects_->ExitLevel(&level_, 0);  // a second time changes nothing
        EXPECT_EQ(effects_->levelParticleSet, -1);
    }
}

TEST_F(EffectsManTest, ALevelWithoutASceneOrAListLoadsNothing) {
    LevelRecord bare{};
    bare.dataPath = "levels\\one";
    effects_->EnterLevel(&bare, &cursor_, &end_);
    EXPECT_EQ(effects_->levelParticleSet, -1);
    effects_->EnterLevel(nullptr, &cursor_, &end_);
    EXPECT_EQ(effects_->levelParticleSet, -1);
    level_.dataPath = "levels\\none";
    effects_->EnterLevel(&level_, &cursor_, &end_);
    EXPECT_EQ(effects_->levelParticleSet, -1);
    EXPECT_EQ(Running(), 0);
}

TEST_F(EffectsManTest, TheDrawAsksForTheVfxPassAndTheTrailsGoWithAReset) {
    g_levelState.vfxDrawPending = 0;
    effects_->Draw();
    EXPECT_EQ(g_levelState.vfxDrawPending, 1);
    u32 handle = 0;
    const VuVec edges[2] = {VuVec(0, 0, 0), VuVec(1, 0, 0)};
    effects_->trails.AddPoint(edges, 1.0f, 0xFFFFFFFFu, &handle, 0, 0);
    EXPECT_NE(effects_->trails.active, nullptr);
    effects_->Reset();
    EXPECT_EQ(effects_->trails.active, nullptr);
    // The shell's trail reset reaches the same trails.
    FxInstallHooks();
    effects_->trails.AddPoint(edges, 1.0f, 0xFFFFFFFFu, &handle, 0, 0);
    ASSERT_NE(g_shellFx.effectsTrailReset, nullptr);
    g_shellFx.effectsTrailReset();
    EXPECT_EQ(effects_->trails.active, nullptr);
    ShellSetFxHooks(nullptr);
    ThingFactoriesClear();
}

// While shadow maps are drawn the PART objects' draw casts into every map
// (the caster mask set around it and cleared after); with the maps off the
// renderer is handed nothing.
TEST_F(EffectsManTest, ThePartDrawCastsIntoEveryShadowMapWhileTheyAreOn) {
    static shadowtest::ShadowMapsOn* shadows;
    ShellWorldHooks w = g_shellWorld;
    w.partDraw = [](u32) { shadows->masks.push_back(1234u); };  // the draw, between the masks
    ShellSetWorldHooks(&w);
    {
        shadowtest::ShadowMapsOn on([](VxShadowMapSet*, const VxVec*, const VxVec*) { return 0u; });
        shadows = &on;
        effects_->Draw();
        EXPECT_EQ(on.masks, (std::vector<u32>{0xFFFFFFFFu, 1234u, 0u}));
        on.masks.clear();
        shadowtest::ShadowMapsOn::Enable(false);
        effects_->Draw();
        EXPECT_EQ(on.masks, (std::vector<u32>{1234u}));
        shadows = nullptr;
    }
    ShellSetWorldHooks(nullptr);
}

// The VFX player's and the PART system's steps through their hooks: a paused
// game steps them by nothing unless the VFX Editor holds a sequence, and a
// level's PART list comes and goes with it.
struct Seen {
    std::vector<f32> vfxSteps, partSteps;
    std::vector<std::string> loads;
    std::vector<s32> started, stopped;
    int resets = 0, editing = 0;
};
Seen g_seen;

TEST_F(EffectsManTest, VfxAndPartStepWithThePauseAndPartListsComeAndGo) {
    g_seen = Seen{};
    ShellFxHooks fx{};
    fx.vfxUpdate = [](f32 step) { g_seen.vfxSteps.push_back(step); };
    fx.vfxReset = [] { ++g_seen.resets; };
    fx.vfxEditorActive = [] { return g_seen.editing; };
    ShellSetFxHooks(&fx);
    ShellWorldHooks world{};
    world.partUpdate = [](f32 step) { g_seen.partSteps.push_back(step); };
    world.partListLoad = [](const char* name, s32, VxScene*) -> s32 {
        g_seen.loads.push_back(name);
        return 5;
    };
    world.partListStart = [](s32 list) { g_seen.started.push_back(list); };
    world.partListStop = [](s32 list) { g_seen.stopped.push_back(list); };
    world.partTypeFind = [](const char* name) -> s32 { return std::string(name) == "GEN01" ? 3 : -1; };
    ShellSetWorldHooks(&world);
    testsupport::WriteFileBytes((dir_ / "levels" / "one" / "Level.par").string(), {1, 2, 3});
    OsPathCacheFlush();

    GameFrameTime = 0.02f;
    const struct { u32 paused; int editing; f32 step; } cases[] = {{0, 0, 0.02f}, {1, 0, 0.0f}, {1, 1, 0.02f}};
    for (const auto& c : cases) {
        g_levelState.paused = c.paused;
        g_seen.editing = c.editing;
        effects_->PreProcess(nullptr, nullptr);
        EXPECT_EQ(g_seen.vfxSteps.back(), c.step) << c.paused << c.editing;
        EXPECT_EQ(g_seen.partSteps.back(), c.step) << c.paused << c.editing;
    }
    g_levelState.paused = 0;
    effects_->EnterLevel(&level_, &cursor_, &end_);
    ASSERT_EQ(g_seen.loads.size(), 1u);
    EXPECT_EQ(g_seen.loads[0], "levels\\one/Level.par");
    EXPECT_EQ(effects_->levelPartList, 5);
    EXPECT_EQ(g_seen.started, std::vector<s32>{5});
    EXPECT_EQ(effects_->partTypes[2], 3);
    EXPECT_EQ(effects_->partTypes[1], -1);
    EXPECT_EQ(g_seen.resets, 1);  // entering resets the VFX player
    effects_->ExitLevel(&level_, 0);
    EXPECT_EQ(g_seen.stopped, std::vector<s32>{5});
    EXPECT_EQ(effects_->levelPartList, -1);
    effects_->ExitLevel(&level_, 0);
    EXPECT_EQ(g_seen.stopped.size(), 1u);
    ShellSetFxHooks(nullptr);
    ShellSetWorldHooks(nullptr);
}

}  // namespace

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
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/modules.h"
#include "gameapi/particle/particle_system_testkit.h"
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

}  // namespace

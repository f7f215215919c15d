#include "game/world/records/effectids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chardef/characterdef.h"  // its particle ids are the table's: both headers in one file
#include "game/shell/editorshooks.h"
#include "game/shell/fxhooks.h"
#include "game/world/world_testkit.h"
#include "pc/audio.h"

namespace {

class EffectIdsTest : public worldtest::WorldTest {
protected:
    void TearDown() override {
        PfxUnbind();
        PfxSetBurstOps(nullptr);
        g_shellFx.particleTypeFindInSet = nullptr;
        WorldTest::TearDown();
    }
    struct Burst {
        s32 type;
        f32 count;
        bool oriented;
        bool part;
    };
    static std::vector<Burst>& Bursts() {
        static std::vector<Burst> b;
        return b;
    }
};

TEST_F(EffectIdsTest, FindsAreCaseBlindInTableOrderAndSayNoneOtherwise) {
    EXPECT_EQ(SfxFind("SFX_EXPLOSION1"), 0u);
    EXPECT_EQ(SfxFind("sfx_hud_timer"), 216u);
    EXPECT_EQ(SfxFind("SFX_NOTASOUND"), SFX_NONE);
    EXPECT_EQ(SfxFind(nullptr), SFX_NONE);
    EXPECT_STREQ(g_sfxTable[0].sample, "expl_huge");
    EXPECT_STREQ(g_sfxTable[174].sample, "SFX_MENUMOVE");
    EXPECT_EQ(PfxFind("pfx_fire"), 1u);
    EXPECT_EQ(PfxFind("PFX_NOTAN_EFFECT"), PFX_NONE);
    EXPECT_EQ(PfxFind("PFX_SPARKS"), (u32)PFX_SPARKS);  // the character definitions' skid default
    EXPECT_EQ(PfxFind("PFX_IMPACT"), (u32)PFX_IMPACT);
    EXPECT_EQ(PFX_NONE, 39u);
    EXPECT_EQ(RfxFind("RFX_EXPLODE"), 6u);
    EXPECT_EQ(RfxFind("RFX_NOTARUMBLE"), 0u);
    // Every row finds itself (or the earlier row of its name), and every
    // sample name fits the sound layer's names, so none is cut and lost.
    for (u32 i = 0; i < SFX_COUNT; ++i) {
        EXPECT_LE(SfxFind(g_sfxTable[i].name), i) << g_sfxTable[i].name;
        EXPECT_LT(std::strlen(g_sfxTable[i].sample), (size_t)AUDIO_NAME_SIZE) << g_sfxTable[i].sample;
    }
}

TEST_F(EffectIdsTest, BurstsGoToTheBoundParticleTypeOrThePartDebris) {
    // The particle system knows the smoke only.
    g_shellFx.particleTypeFindInSet = [](const char* name, s32) { return std::strcmp(name, "CarSmoke1") == 0 ? 7 : -1; };
    PfxBurstOps ops{};
    ops.particle = [](s32 type, const VxVec*, f32 count, f32) { Bursts().push_back({type, count, false, false}); };
    ops.particleOriented = [](s32 type, const VxVec*, f32 count, f32, const VuMtx*) {
        Bursts().push_back({type, count, true, false});
    };
    ops.part = [](s32 type, const VxVec*, f32 count, f32, const VuMtx*) { Bursts().push_back({type, count, false, true}); };
    PfxSetBurstOps(&ops);
    Bursts().clear();
    const VxVec at{1, 2, 3};
    PfxEmit(PFX_SMOKE, 4, &at);  // not bound yet: nothing
    EXPECT_TRUE(Bursts().empty());
    // The rows the data lacks open no console channel over the level.
    ShellEditorHooks editor{};
    editor.consoleOpenChannel = [](const char*) -> int { ADD_FAILURE() << "a console channel was opened"; return 1; };
    editor.consoleMessage = [](int, u32, const char*) { ADD_FAILURE() << "a console message was sent"; };
    const ShellEditorHooks savedEditor = g_shellEditor;
    ShellSetEditorHooks(&editor);
    PfxBind();
    ShellSetEditorHooks(&savedEditor);
    EXPECT_EQ(g_pfxTable[PFX_SMOKE].handle, 7);
    EXPECT_EQ(g_pfxTable[PFX_FIRE].part, 1);  // a PART type, unresolved
    PfxEmit(PFX_SMOKE, 4, &at);
    const VuMtx turn = VxMtxIdentity;
    PfxEmitOriented(PFX_SMOKE, 2, &at, &turn);
    PfxEmit(PFX_FIRE, 3, &at);      // no PART debris type: nothing
    PfxEmit(PFX_NONE, 3, &at);
    PfxEmit(PFX_SMOKE, 3, nullptr);
    ASSERT_EQ(Bursts().size(), 2u);
    EXPECT_EQ(Bursts()[0].type, 7);
    EXPECT_EQ(Bursts()[0].count, 4.0f);
    EXPECT_FALSE(Bursts()[0].oriented);
    EXPECT_TRUE(Bursts()[1].oriented);
    EXPECT_EQ(Bursts()[1].count, 2.0f);
}

}  // namespace

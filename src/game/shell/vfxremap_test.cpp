#include "game/shell/vfxremap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/config_testkit.h"
#include "game/shell/enginehooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamemain.h"
#include "game/shell/gamepaths.h"
#include "game/shell/levelstate.h"
#include "game/shell/renderhooks.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxmtx.h"

namespace {

using shelltest::g_rec;

// Its address stands in for a loaded scene: the hooks hand it out and compare it, but never read
// through it.
int g_scene;

class VfxRemapTest : public configtest::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        g_rec.Clear();
        ShellRenderHooks r = {};
        // The hooks are plain function pointers, so these lambdas can't capture the fixture and
        // must report through globals. This one reads the data path at the moment of the load,
        // which shows a path that was switched temporarily.
        r.sceneLoadNamed = [](const char* name, u8**, u8*) -> VxScene* {
            char path[DATA_PATH_SIZE];
            VxFileGetDataPath(path);
            g_rec.Add(std::string("load ") + name + (std::string(path).find("hires") != std::string::npos ? " hires" : ""));
            return reinterpret_cast<VxScene*>(&g_scene);
        };
        ShellSetRenderHooks(&r);
        ShellEngineHooks e = {};
        e.selectHiresPak = [] { g_rec.Add("hires pak"); };
        e.selectMainPak = [] { g_rec.Add("main pak"); };
        ShellSetEngineHooks(&e);
        ShellFxHooks fx = {};
        fx.vfxSetup = [](u8**, u8*, int a, int size, u32 editor) {
            g_rec.Add("setup " + std::to_string(a) + " " + std::to_string(size) + " " + std::to_string(editor));
        };
        fx.vfxSetScene = [](VxScene* s) { g_rec.Add(s == reinterpret_cast<VxScene*>(&g_scene) ? "scene" : "?"); };
        // The effect set: two sequences, found in any case.
        fx.vfxSequenceFind = [](const char* name) -> s32 {
            if (VxStrICmp(name, "seqA") == 0) return 3;
            if (VxStrICmp(name, "seqB") == 0) return 7;
            return -1;
        };
        fx.vfxPlay = [](s32 sequence, const VuMtx* m) -> s32 {
            // Elements 12 to 14 are the translation, cut to whole numbers for the text; "upright"
            // looks at the three diagonal elements alone.
            g_rec.Add("play " + std::to_string(sequence) + " at " + std::to_string((int)m->m[12]) + "," +
                      std::to_string((int)m->m[13]) + "," + std::to_string((int)m->m[14]) +
                      (m->m[0] == 1.0f && m->m[5] == 1.0f && m->m[10] == 1.0f ? " upright" : ""));
            // The slot differs from the sequence numbers 3 and 7, so a caller that returned the
            // sequence instead would fail.
            return 5;
        };
        fx.vfxSetMatrix = [](s32 slot, const VuMtx*) { g_rec.Add("matrix " + std::to_string(slot)); };
        fx.vfxSetPosition = [](s32 slot, const VxVec* p) {
            g_rec.Add("move " + std::to_string(slot) + " " + std::to_string((int)p->x));
        };
        ShellSetFxHooks(&fx);
        g_levelState.vfxEditor = 1;
    }
    VfxRemapTable table_{};
};

TEST_F(VfxRemapTest, NamesIndexInListOrderInAnyCase) {
    EXPECT_EQ(VfxRemapIndex("vfx_bomb"), 26);
    EXPECT_EQ(VfxRemapIndex("VFX_ROBOT_IMPACT_RECURRING"), 0);
    EXPECT_EQ(VfxRemapIndex("VFX_LARGE_EXPLOSION"), VFX_LARGE_EXPLOSION);
    EXPECT_EQ(VFX_LARGE_EXPLOSION, 9);
    EXPECT_EQ(VfxRemapIndex("VFX_VEHICLE_IMPACT_RECURRING"), 174);
    EXPECT_EQ(VfxRemapIndex("VFX_NOTHING"), VFX_NAME_COUNT);
    EXPECT_EQ(VfxRemapIndex(""), VFX_NAME_COUNT);
    EXPECT_EQ(VfxRemapIndex(nullptr), VFX_NAME_COUNT);
    // A name listed twice, even in another case, would fail here, because one lookup can't return
    // two indices.
    for (s32 i = 0; i < VFX_NAME_COUNT; ++i) EXPECT_EQ(VfxRemapIndex(g_vfxNames[i]), i) << g_vfxNames[i];
}

TEST_F(VfxRemapTest, TheFileBindsNamesToSequencesTheLaterLineWinning) {
    VfxRemapTableInit(&table_);
    // The order is part of the check: the hires pak must be selected before the scene loads and
    // the main pak after it, with the effect set-up following. The final 1 of the set-up entry is
    // the vfxEditor value from SetUp.
    EXPECT_EQ(g_rec.Copy(),
              (std::vector<std::string>{"hires pak", "load stuff\\VFX.gsc", "main pak", "setup 0 2048 1", "scene"}));
    EXPECT_EQ(VfxRemapScene(), reinterpret_cast<VxScene*>(&g_scene));
    for (s32 i : table_.sequenceIndex) EXPECT_EQ(i, -1);
    VfxRemapLoad();  // no file: every name stays unbound
    for (s32 i : table_.sequenceIndex) EXPECT_EQ(i, -1);

    Write("VFXRemap.cfg",
          "fx VFX_BOMB seqA\n"
          "fx vfx_bomb SEQB\n"          // the later line wins
          "fx VFX_FLAK seqA\n"
          "fx VFX_FLAK missing\n"       // not in the effect set: the binding stays
          "fx VFX_NOTHING seqA\n"       // not a name of the list
          "fx VFX_EMP\n"
          "\n");
    // The call takes no table, yet table_ changes, so it depends on the earlier VfxRemapTableInit.
    // VFX_BOMB goes from 3 to 7, while VFX_FLAK keeps 3 because "missing" is looked up as -1.
    VfxRemapLoad();
    EXPECT_EQ(table_.sequenceIndex[VFX_BOMB], 7);
    EXPECT_EQ(table_.sequenceIndex[VFX_FLAK], 3);
    EXPECT_EQ(table_.sequenceIndex[VFX_EMP], -1);
    s32 bound = 0;
    for (s32 i : table_.sequenceIndex) bound += i >= 0;
    EXPECT_EQ(bound, 2);

    g_rec.Clear();
    VuMtx m = VxMtxIdentity;
    m.m[12] = 4;
    EXPECT_EQ(VfxRemapPlay(&table_, VFX_BOMB, &m), 5);
    // The refused calls must also leave no trace: the list compared below holds two plays, one for
    // VFX_BOMB and one for VFX_FLAK.
    EXPECT_EQ(VfxRemapPlay(&table_, VFX_EMP, &m), -1);            // unbound
    EXPECT_EQ(VfxRemapPlay(&table_, VFX_NAME_COUNT, &m), -1);     // any other text
    EXPECT_EQ(VfxRemapPlay(&table_, -1, &m), -1);
    EXPECT_EQ(VfxRemapPlay(nullptr, VFX_BOMB, &m), -1);
    const VxVec at = {1, 2, 3};
    EXPECT_EQ(VfxRemapPlayAt(&table_, VFX_FLAK, &at), 5);
    VfxInstanceSetMatrix(5, &m);
    VfxInstanceMove(5, &at);
    EXPECT_EQ(g_rec.Copy(), (std::vector<std::string>{"play 7 at 4,0,0 upright", "play 3 at 1,2,3 upright",
                                                      "matrix 5", "move 5 1"}));
}

TEST_F(VfxRemapTest, TheSceneComesFromTheHighResolutionFolderWithTheNextGenerationData) {
    std::string hires = dir_ + "/hires";
    VxStrNCpy(g_hiresDataPath, hires.c_str(), DATA_PATH_SIZE);
    char before[DATA_PATH_SIZE];
    VxFileGetDataPath(before);
    g_levelState.gameFlags |= GAME_FLAG_NEXTGEN;
    VfxRemapTableInit(&table_);
    EXPECT_EQ(shelltest::Only(g_rec.Copy(), "load"), std::vector<std::string>{"load stuff\\VFX.gsc hires"});
    char after[DATA_PATH_SIZE];
    VxFileGetDataPath(after);
    EXPECT_STREQ(after, before);  // put back
    // g_hiresDataPath stays filled, so the second load proves that the flag, not the path, decides
    // which folder is used.
    g_levelState.gameFlags &= ~GAME_FLAG_NEXTGEN;
    g_rec.Clear();
    VfxRemapTableInit(&table_);
    EXPECT_EQ(shelltest::Only(g_rec.Copy(), "load"), std::vector<std::string>{"load stuff\\VFX.gsc"});
}

}  // namespace

// The sample folder's start-up extras, read back by the game's own readers
// under the names the start-up asks for.
#include "tools/mkextras.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/os/osfile.h"
#include "testsupport/pakwriter.h"
#include "tools/mkdata_testkit.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vx3d/vxscene.h"
#include "vx2api/vx3d/vxscene_testkit.h"
#include "vx2api/vx3d/vxtexanm.h"
#include "vx2api/vxcore/vxfile.h"

namespace {

class MkExtras : public SampleFolderTest {
protected:
    MkExtras() : SampleFolderTest("mkextras_") {}
};

TEST_F(MkExtras, TheLoadingPictureAndTheOverlayTextureLoadByTheShellsNames) {
    const struct {
        const char* name;
        u32 width, height;
    } cases[] = {{"LumriLoad.tga", mkextras::kLoadingPictureWidth, mkextras::kLoadingPictureHeight},
                 {"spectxtf", mkextras::kOverlayTextureSize, mkextras::kOverlayTextureSize}};
    for (const auto& c : cases) {
        const VxTexId id = VxTexLoad(c.name, &arena_.cursor, arena_.End());
        ASSERT_GT(id, 0) << c.name;
        EXPECT_EQ(VxTexGetWidth(id), c.width) << c.name;
        EXPECT_EQ(VxTexGetHeight(id), c.height) << c.name;
        VxTexRelease(id);
    }
    EXPECT_TRUE(reports_.empty()) << reports_[0];
}

// The start-up's list compiles the windows' script; the level's scene binds
// it to the glass material, which then shows its own texture and the lit
// copy by turns, each for the script's time.
TEST_F(MkExtras, TheTowerWindowsAnimateByTheStartUpsScript) {
    u8* limit = arena_.End();
    VxTexAnimLoad("ats/ATS.cfg", &arena_.cursor, limit);
    const VxTexAnimScript* script = VxTexAnimFindScript(mkextras::kTexAnimScript);
    ASSERT_NE(script, nullptr) << (reports_.empty() ? "" : reports_[0]);
    VxScene* scene = VxSceneLoadNamed("levels\\sample\\sample.gsc", &arena_.cursor, limit);
    ASSERT_NE(scene, nullptr) << (reports_.empty() ? "" : reports_[0]);
    ASSERT_EQ(scene->texAnimCount, 1);
    const VxTexAnimEntry& entry = scene->texAnims[0];
    const VxTexAnimInstance* in = entry.instance.Get();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->script.Get(), script);
    VxMaterial* glass = entry.material.Get();
    ASSERT_EQ(glass, scene->materials[4].Get());
    const u16* textures = entry.firstTexture.Get();
    ASSERT_EQ(entry.frameCount, 2);
    ASSERT_NE(textures[0], textures[1]);
    VxTexAnimSetMask(0xFFFF);
    std::vector<s32> shown;
    for (u32 frame = 0; frame < 4 * mkextras::kTexAnimFrames; ++frame) {
        VxTexAnimUpdate(1.0f / 60.0f);
        shown.push_back(glass->texture);
    }
    // Each texture holds for the script's frames (a frame's step falls a
    // little short of a 60th, so a change may come a frame late).
    for (u32 frame = 0; frame + 1 < shown.size(); ++frame) {
        EXPECT_TRUE(shown[frame] == textures[0] || shown[frame] == textures[1]) << frame;
    }
    std::vector<u32> runs(1, 1);
    for (size_t i = 1; i < shown.size(); ++i) {
        if (shown[i] == shown[i - 1]) ++runs.back();
        else runs.push_back(1);
    }
    ASSERT_GE(runs.size(), 3u);
    for (size_t i = 1; i + 1 < runs.size(); ++i) {
        EXPECT_GE(runs[i], mkextras::kTexAnimFrames) << "run " << i;
        EXPECT_LE(runs[i], mkextras::kTexAnimFrames + 1) << "run " << i;
    }
    VxSceneFree(scene);
    EXPECT_TRUE(reports_.empty()) << reports_[0];
}

// Both fonts load; the menu font keeps every glyph of the built-in font as
// it was and has each button glyph where the button font has it, so that
// copying the button font's rectangles into it draws the buttons.
TEST_F(MkExtras, TheMenuFontHoldsTheButtonGlyphsWhereTheButtonFontHasThem) {
    u8* limit = arena_.End();
    VxMaterialSystemInit(&arena_.cursor, 16, limit);  // the fonts' materials
    VxFont* buttons = VxFontLoad("gui\\fonts\\Buttons", nullptr, 0, 0, &arena_.cursor, limit);
    VxFont* menu = VxFontLoad("gui\\fonts\\Main", nullptr, 0, 0, &arena_.cursor, limit);
    ASSERT_TRUE(testsupport::WriteFileBytes(
        dir_ + "/builtin_pc.fnt", testsupport::ReadFileBytes(std::string(BM_DATA_DIR) + "/fonts/default_pc.fnt")));
    OsPathCacheFlush();
    VxFont* builtIn = VxFontLoad("builtin", nullptr, 0, 0, &arena_.cursor, limit);
    ASSERT_NE(buttons, nullptr) << (reports_.empty() ? "" : reports_[0]);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(VxFontGetHeight(menu), VxFontGetHeight(builtIn));
    for (u32 c = 1; c < 0x100; ++c) {
        const u16 a = VxFontFindGlyph(builtIn, (u16)c), b = VxFontFindGlyph(menu, (u16)c);
        const VxFontGlyph *from = VxFontGlyphOf(builtIn, a), *to = VxFontGlyphOf(menu, b);
        ASSERT_EQ(from == nullptr, to == nullptr) << c;
        if (!from) continue;
        EXPECT_EQ(from->u, to->u) << c;
        EXPECT_EQ(from->v, to->v) << c;
        EXPECT_EQ(from->width, to->width) << c;
    }
    std::set<std::pair<f32, f32>> places;
    for (u16 c = mkextras::kButtonFirst; c <= mkextras::kButtonLast; ++c) {
        const VxFontGlyph* b = VxFontGlyphOf(buttons, VxFontFindGlyph(buttons, c));
        const VxFontGlyph* m = VxFontGlyphOf(menu, VxFontFindGlyph(menu, c));
        ASSERT_NE(b, nullptr) << c;
        ASSERT_NE(m, nullptr) << c;
        EXPECT_EQ(b->u, m->u) << c;
        EXPECT_EQ(b->v, m->v) << c;
        EXPECT_EQ(b->width, (f32)mkextras::kButtonSize) << c;
        EXPECT_GE(b->v, (f32)mkextras::kButtonTop) << c;  // below the characters
        places.insert({b->u, b->v});
    }
    EXPECT_EQ(places.size(), 15u);
    // Fifteen different pictures, each with ink.
    std::set<std::vector<u8>> pictures;
    for (u32 i = 0; i < 15; ++i) {
        const std::vector<u8> g = mkextras::ButtonGlyph(i);
        u32 ink = 0;
        for (u8 a : g) ink += a > 128;
        EXPECT_GT(ink, 40u) << i;
        pictures.insert(g);
    }
    EXPECT_EQ(pictures.size(), 15u);
    for (VxFont* f : {buttons, menu, builtIn}) VxTexRelease(f->material->texture);
    VxMaterialSystemShutdown();
    EXPECT_TRUE(reports_.empty()) << reports_[0];
}

}  // namespace

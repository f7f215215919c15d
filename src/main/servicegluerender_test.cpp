// The shell's loading-screen, start-up and level set-up render entries as
// the glue fills them: on a scene loaded on the headless device, on the
// material pool and on a test font.
#include "main/servicegluerender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/shell/renderhooks.h"
#include "gameapi/gui/prompttext.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxlight.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxscenefile.h"
#include "vx2api/vx3d/vxscene.h"
#include "vx2api/vx3d/vxscene_testkit.h"
#include "vx2api/vx3d/vxscenehooks.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxcore/vxtext.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

namespace sw = scenewriter;

// Starts from a zeroed table because the fill writes only entries that are still null; an entry
// already set would be kept and the test would then exercise something else.
ShellRenderHooks Filled() {
    ShellRenderHooks r{};
    ServiceGlueRenderFill(&r);
    return r;
}

// Owns a device, a rig and one small scene loaded from memory. The load may leave scene_ null, so
// each test asserts it before use.
class RenderGlueSceneTest : public VxDeviceTest {
protected:
    // The device comes up first, then the rig, then the load. The file bytes are a local, so
    // nothing may point into them once this returns; the arena is a member and outlives the scene.
    void SetUp() override {
        VxDeviceTest::SetUp();
        rig_ = new scenetest::SceneRig();
        const sw::Bytes file = sw::WriteScene(scenetest::Example());
        scene_ = VxSceneLoadMemory(file.data(), (u32)file.size(), &arena_.cursor, arena_.End());
    }
    // Undoes SetUp in reverse. The hooks go back first because a test may have installed its own
    // draw hook, and the scene is freed while the rig and the device still exist.
    void TearDown() override {
        VxSceneSetHooks(nullptr);
        if (scene_) VxSceneFree(scene_);
        delete rig_;
        VxDeviceTest::TearDown();
    }
    scenetest::SceneRig* rig_ = nullptr;
    VxLowArena arena_{4u << 20};
    VxScene* scene_ = nullptr;
};

// One call of the draw hook. The tint is global draw state, so it is copied during the call,
// before a later draw can change it.
struct Drawn {
    VuMtx matrix;
    u32 tintOn;
    f32 tint;
};
// Global because the hook is a lambda without captures; the test clears it before drawing.
std::vector<Drawn> g_drawn;

TEST_F(RenderGlueSceneTest, TheLoadingModelIsPreparedToFadeAndDrawnTurnedAboutTheVerticalAxis) {
    ASSERT_NE(scene_, nullptr);
    const ShellRenderHooks r = Filled();
    VxHSpecial model{};
    ASSERT_TRUE(VxSpecialFind(scene_, &model, "object1"));
    VxHSpecial other{};
    ASSERT_TRUE(VxSpecialFind(scene_, &other, "object2"));
    VxMaterial* m = VxSpecialGetMaterial(&model, 0);
    ASSERT_NE(m, nullptr);
    // Whatever blend mode it came with, it fades by its alpha now; the
    // other bits stay and the shader is rebuilt.
    m->renderFlags = (m->renderFlags & ~0xFu) | 0xE;
    // The low four bits were just set to 0xE so that each of them has to flip: 0xE & ~0xE gives 0,
    // then | 1 gives 1.
    const u32 kept = m->renderFlags & ~0xFu;
    const u16 revision = m->revision;
    // Read before the call, to show that preparing one model leaves the other object's material
    // alone.
    const u32 untouched = VxSpecialGetMaterial(&other, 0)->renderFlags;
    r.specialPrepareModel(&model);
    EXPECT_EQ(m->renderFlags & 0xFu, 1u);
    EXPECT_EQ(m->renderFlags & ~0xFu, kept);
    EXPECT_NE(m->revision, revision);
    EXPECT_EQ(VxSpecialGetMaterial(&other, 0)->renderFlags, untouched);
    r.specialPrepareModel(nullptr);  // no model: nothing

    g_drawn.clear();
    // Copies the current hooks so that only the two entries below differ.
    VxSceneHooks h = *VxSceneGetHooks();
    h.specialExists = VxSpecialExists;
    h.sceneObjectDraw = [](const VxHSpecial*, const VuMtx* matrix) {
        g_drawn.push_back({*matrix, VxRndrDrawSettings.objectTintEnable, VxRndrDrawSettings.objectTintValue});
        return (s32)1;
    };
    VxSceneSetHooks(&h);
    VxSineTableInit();
    const f32 colour[4] = {1, 1, 1, 1};
    // Angles count 65536 to a whole turn, so 16384 is 90 degrees.
    r.specialDrawTurned(&model, 16384, colour, 0.5f);  // a quarter turn, half faded
    r.specialDrawTurned(&model, 0, colour, 0.0f);       // faded out: not drawn
    // 65536 + 32768 is 98304; masked with 0xFFFF it leaves 32768, which is 180 degrees.
    r.specialDrawTurned(&model, 65536 + 32768, colour, 1.0f);  // past a whole turn: a half turn
    // Three calls leave two records, since the draw at alpha 0 never reaches the hook; g_drawn[1]
    // is therefore the third call.
    ASSERT_EQ(g_drawn.size(), 2u);
    const VuMtx& q = g_drawn[0].matrix;
    EXPECT_NEAR(q.m[5], 1.0f, 1e-5f);                     // the vertical axis stays
    // Element 5 is the y axis's own y. The next check takes the absolute value, so the direction
    // of the turn is not pinned here.
    EXPECT_NEAR(std::fabs(q.m[2]), 1.0f, 1e-4f);          // x turned onto z
    EXPECT_NEAR(q.m[0], 0.0f, 1e-4f);
    EXPECT_EQ(q.m[12] * q.m[12] + q.m[13] * q.m[13] + q.m[14] * q.m[14], 0.0f);  // at the origin
    EXPECT_EQ(g_drawn[0].tintOn, 1u);
    EXPECT_FLOAT_EQ(g_drawn[0].tint, 0.5f);
    EXPECT_NEAR(g_drawn[1].matrix.m[0], -1.0f, 1e-4f);
    // At full alpha the tint stays off, whereas the half-faded draw carried its alpha as the tint
    // value.
    EXPECT_EQ(g_drawn[1].tintOn, 0u);
}

TEST_F(RenderGlueSceneTest, ASceneTakesFlagBitsInItsDisplaysFlagsWord) {
    ASSERT_NE(scene_, nullptr);
    VxSceneDisplay* d = scene_->display.Get();
    ASSERT_NE(d, nullptr);
    // Kept because the bits are ORed in: flags already set must survive the call.
    const u32 before = d->flags;
    Filled().sceneSetObjectFlags(scene_, 16);
    EXPECT_EQ(d->flags, before | 16u);
    Filled().sceneSetObjectFlags(nullptr, 16);  // no scene: nothing
}

TEST(RenderGlueTest, MaterialsOfAKindTakeTheClassTheTextureAndTheirReference) {
    VxLowArena arena(1u << 20);
    u8* cursor = arena.Base();
    VxMaterialSystemInit(&cursor, 16, arena.End());
    const ShellRenderHooks r = Filled();
    auto* first = static_cast<VxMaterial*>(r.materialCreateKind(129, 7, nullptr));
    auto* second = static_cast<VxMaterial*>(r.materialCreateKind(130, 7, first));
    // Texture 0 is not above zero, so the material gets VX_TEX_NONE instead of texture 0.
    auto* plain = static_cast<VxMaterial*>(r.materialCreateKind(21, 0, nullptr));
    ASSERT_TRUE(first && second && plain);
    // Display keys read the class as a signed byte.
    EXPECT_EQ(VxMaterialGetClass(first), -127);
    // As signed bytes, 129 - 256 is -127 and 130 - 256 is -126; 21 is below 128 and stays as it
    // is.
    EXPECT_EQ(VxMaterialGetClass(second), -126);
    EXPECT_EQ(VxMaterialGetClass(plain), 21);
    EXPECT_EQ(first->texture, 7);
    EXPECT_EQ(plain->texture, VX_TEX_NONE);
    // The link runs from the new material to its reference; the reference itself is not changed.
    EXPECT_EQ(second->next.Get(), first);
    EXPECT_EQ(first->next.Get(), nullptr);
    EXPECT_EQ(second->flags2 & VX_MTL2_STATIC, 0u);  // dynamic, as 2D materials are
    VxMaterialSystemShutdown();
}

TEST(RenderGlueTest, TheLoadingScreenLightsOnlyWithItsAmbient) {
    VxRenderStateInit();
    const VxVec dir{0.0f, -1.0f, 0.0f}, red{1.0f, 0.0f, 0.0f};
    // Every light is switched on first, so the zeros checked below can only come from the call
    // under test.
    VxRndrSetDirectionalLights(&dir, &red, &dir, &red, &dir, &red);
    const VxVec4 white{1, 1, 1, 1};
    VxRndrSetSpecularLight(&dir, &white);
    const f32 ambient[3] = {0.7f, 0.7f, 0.7f};
    Filled().lightsLoadingScreen(ambient);
    const VxRenderState& s = VxRndrState;  // colours kept at half strength
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ((&s.ambient.x)[c], 0.7f * VX_LIGHT_SCALE);
    for (int l = 0; l < 3; ++l) {
        EXPECT_EQ(s.lightColour[l].x + s.lightColour[l].y + s.lightColour[l].z, 0.0f) << "light " << l;
    }
    // Passing null for both the direction and the colour clears both switches.
    EXPECT_EQ(VxRndrLights.specular.colourOn, 0u);
    EXPECT_EQ(VxRndrLights.specular.directionOn, 0u);
}

// ---- the labels, through a test font whose glyphs are 0.01 wide at scale 1

struct Print {
    std::string text;
    f32 x, y, scale;
    u32 colour;
};
// Stands in for the font's state: the setters below store into it, and each print takes a snapshot
// of it.
struct LabelFont {
    f32 scale = 1.0f, x = 0.0f, y = 0.0f;
    u32 colour = 0;
    std::vector<Print> printed;
} g_label;

TEST(RenderGlueTest, ALabelIsThePromptTextWithItsShadowSqueezedToItsSize) {
    g_label = LabelFont{};
    PromptTextReset();
    PromptFontOps o{};
    // ASCII characters are their own glyph numbers, so printGlyphs can turn glyphs straight back
    // into text.
    o.findGlyph = [](VxFont*, u16 c) -> u16 { return c < 0x80 ? c : 0xFFFF; };
    // Seven glyphs at scale 0.55 measure 7 * 0.01 * 0.55 = 0.0385, well inside the first label's
    // size of 0.75, so that label keeps its scale.
    o.glyphsWidth = [](VxFont*, const u16* g) {
        f32 n = 0;
        for (; *g; ++g) n += 1.0f;
        return n * 0.01f * g_label.scale;
    };
    o.height = [](VxFont*) { return -0.05f * g_label.scale; };
    o.baseline = [](VxFont*) { return -0.04f * g_label.scale; };
    // Only the horizontal scale is kept, as that is the one the squeeze changes.
    o.setScale = [](VxFont*, f32 x, f32) { g_label.scale = x; };
    o.setColour = [](VxFont*, u32 c) { g_label.colour = c; };
    o.setPosition = [](VxFont*, f32 x, f32 y, f32) {
        g_label.x = x;
        g_label.y = y;
    };
    o.printGlyphs = [](VxFont*, const u16* g) {
        std::string s;
        for (; *g; ++g) s += (char)*g;
        g_label.printed.push_back({s, g_label.x, g_label.y, g_label.scale, g_label.colour});
    };
    PromptTextSetFontOps(&o);
    PromptTextSetMenuFont(reinterpret_cast<VxFont*>(&g_label));
    const ShellRenderHooks r = Filled();

    r.labelPrint(VxTextOf("Loading"), -0.65f, -0.7f, 0.75f, 128, 128);
    // One label makes two prints, the shadow first so that the text lies over it.
    ASSERT_EQ(g_label.printed.size(), 2u);
    const Print& shadow = g_label.printed[0];
    const Print& text = g_label.printed[1];
    EXPECT_EQ(text.text, "Loading");
    EXPECT_FLOAT_EQ(text.scale, 0.55f);
    // The colour channels come out halved while alpha does not: grey 128 becomes 0x40 and alpha
    // 128 stays 0x80. Likewise 255 becomes 0x7F further down.
    EXPECT_EQ(text.colour, 0x80404040u);  // grey 128, alpha 128
    EXPECT_EQ(shadow.colour & 0xFFFFFFu, 0u);
    EXPECT_LT(shadow.x, text.x);
    EXPECT_LT(shadow.y, text.y);
    EXPECT_NEAR(text.x, -0.65f, 1e-5f);  // its left edge at x

    // A text wider than its size is squeezed into it.
    g_label.printed.clear();
    // Unsqueezed, 200 glyphs would measure 200 * 0.01 * 0.55 = 1.1, so the scale has to drop to
    // about 0.3 to fit 0.6.
    const std::string wide(200, 'x');
    r.labelPrint(VxTextOf(wide.c_str()), -0.15f, -0.8f, 0.6f, 0xFF, 128);
    ASSERT_EQ(g_label.printed.size(), 2u);
    EXPECT_LE(200 * 0.01f * g_label.printed[1].scale, 0.6f + 1e-4f);
    EXPECT_EQ(g_label.printed[1].colour & 0xFFFFFFu, 0x7F7F7Fu);  // white

    g_label.printed.clear();
    r.labelPrint(nullptr, 0.0f, 0.0f, 0.6f, 0xFF, 128);
    EXPECT_TRUE(g_label.printed.empty());
    // The font operations are a local of this test, so the global prompt text must let go of them
    // before it ends.
    PromptTextSetFontOps(nullptr);
    PromptTextReset();
}

TEST(RenderGlueTest, TheAtsStageLaysOutTheTextureAnimationsRegistrations) {
    VxTexAnim.freeNodes = nullptr;  // as the program starts: no scene could register
    VxTexAnim.scripts = nullptr;
    Filled().texSlotsPrepare();
    int free = 0;
    // The bound ends the walk at VX_TEXANIM_NODES + 1 if the list is too long or loops, and the
    // comparison then fails instead of hanging.
    for (const VxTexAnimNode* n = VxTexAnim.freeNodes; n && free <= VX_TEXANIM_NODES; n = n->next) ++free;
    EXPECT_EQ(free, VX_TEXANIM_NODES);
}

}  // namespace

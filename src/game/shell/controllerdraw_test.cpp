// The controller screen's drawing: what the panels, faces, rows, models,
// floating texts, dialog boxes and debug text record into the renderer's
// default display list, read back in camera space.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/shell/characterhooks.h"
#include "game/shell/controllerdialog.h"
#include "game/shell/controllerscreen.h"
#include "game/shell/debugmenu.h"
#include "game/shell/gamemain.h"
#include "game/shell/gamepaths.h"
#include "game/shell/guihooks.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shellhandles.h"
#include "game/shell/shellhooks.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/vx3dscene_testkit.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxfontprint.h"

namespace {

// Colours as the immediate primitives store them without a texture: red
// first, the channels halved.
u32 Stored(u32 argb) {
    const u32 r = ((argb >> 16) & 0xFF) >> 1, g = ((argb >> 8) & 0xFF) >> 1, b = (argb & 0xFF) >> 1;
    return (argb & 0xFF000000u) | b << 16 | g << 8 | r;
}

// The same through a textured material (fonts): full intensity.
u32 StoredFull(u32 argb) {
    const u32 r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return (argb & 0xFF000000u) | b << 16 | g << 8 | r;
}

// A primitive as drawn: its type, its vertices and where they land.
struct Drawn {
    u32 type;
    std::vector<VxImmVertex> v;
    std::vector<VxVec> at;  // camera space (the camera is the identity)
    VxVec Centre() const {
        VxVec c{0, 0, 0};
        for (const VxVec& p : at) c.x += p.x / at.size(), c.y += p.y / at.size(), c.z += p.z / at.size();
        return c;
    }
    f32 Width() const {
        f32 lo = 1e9f, hi = -1e9f;
        for (const VxVec& p : at) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
        return hi - lo;
    }
    // The middle between the leftmost and rightmost corners.
    f32 Mid() const {
        f32 lo = 1e9f, hi = -1e9f;
        for (const VxVec& p : at) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
        return 0.5f * (lo + hi);
    }
    int Glyphs() const { return type == VX_PRIM_TRIANGLES ? (int)v.size() / 6 : 0; }
};

struct ModelCall {
    const VxScene* scene;
    const void* animation;
    f32 frame;
    VuMtx matrix;
};
std::vector<ModelCall> g_modelCalls;
std::vector<std::string> g_loads;
VxScene* const kCar = (VxScene*)0x1000;
VxScene* const kWheel = (VxScene*)0x2000;
VxScene* const kRobot = (VxScene*)0x3000;
VxScene* const kJet = (VxScene*)0x4000;
int g_walk = 0;
int g_specialDraws = 0;

class ControllerDrawTest : public VxDrawTest {
protected:
    void SetUp() override {
        VxDrawTest::SetUp();
        VxFontShutdown();
        VxFontPrintReset();
        ShellClearAllHooks();
        g_modelCalls.clear();
        g_loads.clear();
        g_specialDraws = 0;
        arena_.cursor = arena_.Base();
        main_ = VxTestFontFromImage(&arena_, fontwriter::Packed(VxTestFont(), VxTestFontTexture()));
        ASSERT_NE(main_, nullptr);
        g_overlayFont = main_;
        VxCameraState fresh{};
        VxCam = fresh;
        VxCamera camera;
        VxCameraSetDefaults(&camera);
        camera.matrix = VxMtxIdentity;
        VxCameraSet(&camera);
        ControllerScreenReset();
        ControllerNoticeReset();
        ControllerDialogsClear();
        ControllerTextsClear();
        ControllerScreenInstallHooks();
    }
    void TearDown() override {
        ControllerResourcesReset();
        ShellClearAllHooks();
        g_overlayFont = nullptr;
        g_debugMenuFont = nullptr;
        g_thingsScene = nullptr;
        VxFontShutdown();
        VxFontPrintReset();
        VxDrawTest::TearDown();
    }
    // The screen's set-up with models the hooks hand out.
    void Init() {
        ShellRenderHooks render{};
        render.sceneLoadNamed = [](const char* name, u8** cursor, u8*) -> VxScene* {
            g_loads.push_back(name);
            *cursor += 5;  // models take odd sizes; the next one starts at 16
            const std::string n = name;
            return n == "tamber\\car" ? kCar : n == "tamber\\tamber_wheel" ? kWheel : n == "wexbolt\\robot" ? kRobot
                                                                                                            : kJet;
        };
        render.specialFind = [](VxScene*, const char* name) -> ShellSpecial { return name; };
        render.specialDraw = [](ShellSpecial, const VuMtx*) {
            ++g_specialDraws;
            return 1;
        };
        ShellSetRenderHooks(&render);
        ShellCharacterHooks character{};
        character.animLoad = [](const char* name, u8**, u8*) -> VxAnim* {
            g_loads.push_back(std::string("anim ") + name);
            return reinterpret_cast<VxAnim*>(&g_walk);
        };
        character.animLength = [](const VxAnim*) { return 40.0f; };
        character.modelDrawPosed = [](VxScene* scene, const VxAnim* animation, f32 frame, const VuMtx* matrix) {
            g_modelCalls.push_back({scene, animation, frame, *matrix});
        };
        ShellSetCharacterHooks(&character);
        g_shellController.screenInit(&arena_.cursor, arena_.End());
        ASSERT_NE(g_controllerResources.panelFont, nullptr);
        ControllerNoticeReset();  // the labels read as their names
        list_->Build();
    }
    std::vector<Drawn> Prims() {
        VxRecordingTable rec;
        VxRecordingTable::Calls().clear();
        VxDisplayListRun(list_->items, rec.Table());
        std::vector<Drawn> out;
        VuMtx world = VxMtxIdentity;
        const VxMaterial* material = nullptr;
        for (const VxWalkCall& c : VxRecordingTable::Calls()) {
            if (c.opcode == VX_OP_TRANSFORM_REF) VxMtxTranspose(&world, (const VuMtx*)c.data);
            if (c.opcode == VX_OP_MTL) material = (const VxMaterial*)c.data;
            if (c.opcode != VX_OP_GEOMCALL && c.opcode != VX_OP_GEOMCALL2D) continue;
            const VxGeomPrim* p = (const VxGeomPrim*)c.data;
            if (p->vertexCount == 0) continue;
            Drawn d{p->type, Vertices(p), {}};
            // A raw-vertex material's (neither dynamic nor batched) vertices
            // were placed as they were written; the others' by the matrix.
            const bool placed = material && !VxMaterialIsDynamic(material) && !material->batch;
            for (const VxImmVertex& v : d.v) {
                const VxVec local{v.x, v.y, v.z};
                VxVec w = local;
                if (!placed) VxVecMtxTransform(&w, &local, &world);
                d.at.push_back(w);
            }
            out.push_back(d);
        }
        return out;
    }
    // The strips (panels) of a stored colour, in drawing order.
    std::vector<Drawn> Panels(u32 argb) {
        std::vector<Drawn> out;
        for (const Drawn& d : Prims())
            if (d.type == VX_PRIM_TRISTRIP && !d.v.empty() && d.v[0].colour == Stored(argb)) out.push_back(d);
        return out;
    }
    std::vector<Drawn> Texts() {
        std::vector<Drawn> out;
        for (const Drawn& d : Prims())
            if (d.type == VX_PRIM_TRIANGLES) out.push_back(d);
        return out;
    }
    static void Ready(s32 group) {
        ControllerScreenState& s = g_controllerScreen;
        s.screenState = CONTROL_SCREEN_READY;
        s.currentGroup = group;
        s.boxAngle = (f32)(group * 16384);
        s.boxOffset = g_controlGroups[group].sideX;
        s.palette = g_controllerPaletteGame;
    }
    VxLowArena arena_{512 * 1024};
    VxFont* main_ = nullptr;
};

TEST_F(ControllerDrawTest, SetUpMakesItsMaterialsFontsAndModelsInTheArena) {
    static const char* const props = "props";
    g_thingsScene = (VxScene*)props;
    Init();
    const ControllerResources& r = g_controllerResources;
    ASSERT_NE(r.panelMaterial, nullptr);
    ASSERT_NE(r.barMaterial, nullptr);
    EXPECT_EQ(VxMaterialGetClass(r.panelMaterial), 1);
    EXPECT_EQ(VxMaterialGetClass(r.barMaterial), 2);
    EXPECT_TRUE(VxMaterialIsDynamic(r.panelMaterial));
    // Alpha blended, no culling, no depth test.
    EXPECT_EQ(r.panelMaterial->renderFlags & 0xF, 1u);
    EXPECT_EQ((r.panelMaterial->renderFlags >> 12) & 0xF, 0xCu);
    // Two copies of the main font that keep their own scale and colour.
    ASSERT_NE(r.textFont, nullptr);
    EXPECT_NE(r.panelFont, main_);
    EXPECT_NE(r.panelFont->drawState.Get(), main_->drawState.Get());
    EXPECT_NE(r.textFont->drawState.Get(), r.panelFont->drawState.Get());
    const f32 mainScale = *main_->scaleX;
    VxFontSetScale(r.panelFont, 7.0f, 7.0f);
    VxFontSetColour(r.textFont, 0x12345678u);
    EXPECT_EQ(*main_->scaleX, mainScale);
    EXPECT_NE(main_->drawState->colour, 0x12345678u);
    EXPECT_EQ(r.panelFont->spacing, 2.0f);
    EXPECT_EQ(r.panelFont->material->renderFlags & 0x08500000u, 0x08500000u);
    EXPECT_EQ(r.panelFont->material->flags2 & 3u, 3u);
    // The models of the table, the robot with its walk; the menu context has none.
    EXPECT_EQ(g_loads, (std::vector<std::string>{"wexbolt\\robot", "anim wexbolt\\walk", "tamber\\car", "murkan\\car",
                                                 "tamber\\tamber_wheel"}));
    EXPECT_EQ(static_cast<const void*>(g_controllerModels[0].loadedAnimation), &g_walk);
    EXPECT_EQ(g_controllerModels[3].loaded, nullptr);
    EXPECT_EQ((uintptr_t)arena_.cursor % 16, 0u);  // each allocation rounded up to 16
    EXPECT_STREQ((const char*)r.border, "pauseBorder");
    EXPECT_STREQ((const char*)r.background, "pauseBackground");
    // Without an arena the screen still runs; it draws no text.
    ControllerResourcesInit(nullptr, nullptr);
    EXPECT_EQ(g_controllerResources.panelFont, nullptr);
}

TEST_F(ControllerDrawTest, APanelIsOneStripInItsScaledColour) {
    const u32 cases[][4] = {
        // colour, channel scale x 100, alpha scale x 100, expected
        {0x80402010u, 100, 100, 0x80402010u},
        {0x80402010u, 200, 50, 0x40804020u},
        {0x80C08040u, 300, 300, 0xFFFFFFC0u},  // every channel stops at 255
    };
    for (const auto& c : cases) EXPECT_EQ(ColourScale(c[0], c[1] / 100.0f, c[2] / 100.0f), c[3]) << std::hex << c[0];
    VuMtx m = VxMtxIdentity;
    const VxVec at{1, 2, 3};
    VxMtxTranslate(&m, &at);
    ControllerPanelDraw(nullptr, &m, 0.5f, -0.5f, 1.0f, 3.0f, 2.6f, 0x80402010u, 2.0f, 0.5f);
    ControllerPanelDraw(nullptr, &m, 0, 0, 0, 0.0f, 1.0f, 0x80402010u, 1.0f, 1.0f);  // nothing to draw
    const std::vector<Drawn> p = Prims();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].type, VX_PRIM_TRISTRIP);
    ASSERT_EQ(p[0].v.size(), 4u);
    const VxVec want[4] = {{0.0f, 2.8f, 4}, {3.0f, 2.8f, 4}, {0.0f, 0.2f, 4}, {3.0f, 0.2f, 4}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p[0].at[i].x, want[i].x, 1e-5f) << i;
        EXPECT_NEAR(p[0].at[i].y, want[i].y, 1e-5f) << i;
        EXPECT_NEAR(p[0].at[i].z, want[i].z, 1e-5f) << i;
        EXPECT_EQ(p[0].v[i].colour, Stored(0x40804020u)) << i;
    }
}

TEST_F(ControllerDrawTest, TextLinesAreCentredOrStartAtTheirPlaceWithAShadowBehind) {
    Init();
    VxFont* f = g_controllerResources.panelFont;
    const f32 h = ControllerTextHeight(f, 2.0f);
    EXPECT_FLOAT_EQ(h, 10.0f * 2.0f * CONTROLLER_TEXT_UNIT);  // the test font's lines are 10 texels
    ControllerTextPrint(f, &VxMtxIdentity, 1.0f, 0.5f, 4.0f, 2.0f, 0x80204060u, 0x40, "AM", true);
    ControllerTextPrint(f, &VxMtxIdentity, -1.0f, 0.0f, 4.0f, 2.0f, 0x80204060u, 0x10, "A", false);
    ControllerTextPrint(f, &VxMtxIdentity, 0, 0, 4, 2.0f, 0x80204060u, 0x40, "", true);  // nothing
    const std::vector<Drawn> t = Texts();
    ASSERT_EQ(t.size(), 3u);
    // The shadow first, black with the text's alpha, down-left and behind.
    EXPECT_EQ(t[0].Glyphs(), 2);
    EXPECT_EQ(t[0].v[0].colour & 0xFFFFFFu, 0u);
    EXPECT_EQ(t[0].v[0].colour >> 24, 0x80u);
    EXPECT_NEAR(t[1].Mid(), 1.0f, 1e-4f);  // centred on x
    EXPECT_NEAR(t[1].Centre().y, 0.5f, 1e-4f);  // its middle at y
    EXPECT_NEAR(t[1].Centre().z, 4.0f, 1e-6f);
    EXPECT_NEAR(t[0].Mid(), 1.0f - 0.05f * h, 1e-4f);
    EXPECT_NEAR(t[0].Centre().y, 0.5f - 0.05f * h, 1e-4f);
    EXPECT_GT(t[0].Centre().z, 4.0f);
    EXPECT_EQ(t[1].v[0].colour, 0x80604020u);  // textured: full intensity, red first
    // Left aligned: the first glyph starts at x.
    f32 left = 1e9f;
    for (const VxVec& p : t[2].at) left = std::min(left, p.x);
    EXPECT_NEAR(left, -1.0f, 1e-5f);
}

TEST_F(ControllerDrawTest, TheFacesAreDrawnBackToFrontAndGoBackAsADialogOpens) {
    Init();
    Ready(1);
    ControllerFacesDraw(0.0f);
    const u32* pal = g_controllerPaletteGame;
    std::vector<Drawn> outer = Panels(pal[0]);
    ASSERT_EQ(outer.size(), 4u);
    // The last drawn is the front one, nearest the viewer (turned a little
    // by the box's offset), the first the one behind the box.
    const f32 c = std::cos(1.2f * 3000.0f / 65536.0f * 6.2831853f);
    EXPECT_NEAR(outer[3].Centre().z, 6.0f - 1.5f * c, 0.02f);
    EXPECT_NEAR(outer[0].Centre().z, 6.0f + 1.5f * c, 0.02f);
    EXPECT_NEAR(outer[3].Width(), 3.0f * c, 0.02f);
    // The context titles fade with the face's angle from the viewer: the
    // front face's is whole, the back face's at 35%.
    std::vector<u32> titleAlphas;
    for (const Drawn& t : Texts())
        if ((t.v[0].colour & 0xFFFFFF) == (StoredFull(pal[3]) & 0xFFFFFF)) titleAlphas.push_back(t.v[0].colour >> 24);
    ASSERT_EQ(titleAlphas.size(), 4u);
    EXPECT_EQ(titleAlphas.front(), 44u);   // (1 - 0.65) x 128
    EXPECT_EQ(titleAlphas.back(), 128u);
    // A dialog's fade pushes the box ten units back.
    list_->Build();
    g_controllerScreen.dialogFade = 1.0f;
    ControllerFacesDraw(0.0f);
    outer = Panels(pal[0]);
    ASSERT_EQ(outer.size(), 4u);
    EXPECT_NEAR(outer[3].Centre().z, 16.0f - 1.5f * std::cos(1.2f * 3000.0f / 65536.0f * 6.2831853f), 0.02f);
}

TEST_F(ControllerDrawTest, RowsShowTheirValuesAndTheSelectedRowIsHighlighted) {
    Init();
    Ready(3);  // the menu context: dead zone, mouse sensitivity and vibration rows
    ControllerScreenState& s = g_controllerScreen;
    s.deadZone = 40.0f;
    s.mouseSensitivity = 7.0f;
    s.toggles[1] = 1;
    const ControlGroup& g = g_controlGroups[3];
    const VuMtx face = VxMtxIdentity;
    auto rowOf = [&](s8 kind) -> const ControlItem* {
        for (int i = 0; i < g.itemCount; ++i)
            if (g.items[i].kind == kind) return &g.items[i];
        return nullptr;
    };
    const u32 bar = g_controllerPaletteGame[21];
    // Dead zone: a background bar and one filled to 40% of 0.55.
    ControlItemDraw(rowOf(CONTROL_ITEM_DEADZONE), 3, &face, 0.0f, 1.0f, 1.0f);
    std::vector<Drawn> bars = Panels(bar);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_NEAR(bars[0].Width(), 0.4f * 0.55f, 1e-5f);
    // Mouse sensitivity: one segment a step.
    list_->Build();
    ControlItemDraw(rowOf(CONTROL_ITEM_MOUSE), 3, &face, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(Panels(bar).size(), 7u);
    // The vibration toggle: its label, then "Yes" (the labels are their names here).
    list_->Build();
    ControlItemDraw(rowOf(CONTROL_ITEM_TOGGLE), 3, &face, 0.0f, 1.0f, 1.0f);
    std::vector<Drawn> t = Texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].Glyphs(), 7);  // "Vibrate"
    EXPECT_EQ(t[1].Glyphs(), 3);  // "Yes"
    s.toggles[1] = 0;
    list_->Build();
    ControlItemDraw(rowOf(CONTROL_ITEM_TOGGLE), 3, &face, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(Texts()[1].Glyphs(), 2);  // "No"
    // The selected row of the current face: 1.5 wide for a control row,
    // 0.75 for a screen button, pulsing brighter while the screen waits.
    const u32 rowColour = g_controllerPaletteGame[12], buttonColour = g_controllerPaletteGame[14];
    for (int i = 0; i < g.itemCount; ++i) g.items[i].visible = 1;
    g_controlGroups[3].selectedItem = 0;
    list_->Build();
    ControllerFacesDraw(0.0f);
    std::vector<Drawn> h = Panels(rowColour);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_NEAR(h[0].Width(), 1.5f, 1e-4f);
    g_controlGroups[3].selectedItem = g.itemCount - 3;  // "Cancel"
    list_->Build();
    ControllerFacesDraw(0.0f);
    h = Panels(buttonColour);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_NEAR(h[0].Width(), 0.75f, 1e-4f);
    s.editMode = CONTROL_EDIT_WAIT_INPUT;
    list_->Build();
    ControllerFacesDraw(1.0f);
    EXPECT_TRUE(Panels(buttonColour).empty());
    EXPECT_EQ(Panels(ColourScale(buttonColour, 1.6f, 1.0f)).size(), 1u);
    s.editMode = CONTROL_EDIT_BROWSE;
}

TEST_F(ControllerDrawTest, TheCarStandsBesideTheBoxOnItsFourWheelsAndTheMenuContextShowsNoModel) {
    Init();
    ControllerScreenState& s = g_controllerScreen;
    ControllerModelDraw(3, 0, 3.0f, 0.1f);
    ControllerModelDraw(-1, 0, 3.0f, 0.1f);
    EXPECT_TRUE(g_modelCalls.empty());
    ControllerModelDraw(1, 0, -3.0f, 0.1f);
    ASSERT_EQ(g_modelCalls.size(), 5u);
    EXPECT_EQ(g_modelCalls[0].scene, kCar);
    EXPECT_EQ(g_modelCalls[0].animation, nullptr);
    const VuMtx& car = g_modelCalls[0].matrix;
    EXPECT_NEAR(car.m[12], -3.0f, 1e-5f);
    EXPECT_NEAR(car.m[13], -1.0f, 1e-5f);
    EXPECT_NEAR(car.m[14], 10.0f, 1e-5f);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(g_modelCalls[i].scene, kWheel) << i;
    // The wheels sit at their places in the car's space (a spin of 0: only
    // the pitch turns them).
    EXPECT_NEAR(g_modelCalls[1].matrix.m[12], -3.0f + 0.7f, 1e-4f);
    EXPECT_NEAR(g_modelCalls[2].matrix.m[12], -3.0f - 0.7f, 1e-4f);
    EXPECT_EQ(s.wheelRoll, -3000);
    EXPECT_EQ(s.steeringPhase, 400);
    // The robot walks: its time runs at 30 frames a second and wraps at the
    // walk's length; a dialog pushes it outward.
    g_modelCalls.clear();
    s.dialogFade = 0.5f;
    for (int i = 0; i < 3; ++i) ControllerModelDraw(0, 0, 3.0f, 0.5f);
    ASSERT_EQ(g_modelCalls.size(), 3u);
    EXPECT_EQ(g_modelCalls[0].animation, &g_walk);
    EXPECT_FLOAT_EQ(g_modelCalls[0].frame, 15.0f);
    EXPECT_FLOAT_EQ(g_modelCalls[2].frame, 5.0f);
    EXPECT_NEAR(g_modelCalls[0].matrix.m[12], 3.0f + 6.0f, 1e-5f);
    EXPECT_NEAR(g_modelCalls[0].matrix.m[13], -2.0f, 1e-5f);
}

TEST_F(ControllerDrawTest, TheFrameDrawsTheFacesTextsAndModelUnderItsOwnCamera) {
    Init();
    ControllerScreenStart(1);
    ASSERT_EQ(g_controllerScreen.screenState, CONTROL_SCREEN_OPENING);
    list_->Build();
    ControllerScreenDraw(1.0f / 64.0f);
    // The four faces, the floating title, prompt lines and their shadows,
    // and the model beside the box.
    EXPECT_EQ(Panels(g_controllerPaletteFrontend[0]).size(), 4u);
    EXPECT_GE(Texts().size(), 4u + 3u * 2u);
    EXPECT_EQ(g_modelCalls.size(), 1u);
    EXPECT_EQ(VxCameraGetCurrent()->fov, 0.75f);
    EXPECT_EQ(VxFontGetFlags(), 0u);  // the text state is put back
    // Closed, only the dialogs would draw.
    g_controllerScreen.screenState = CONTROL_SCREEN_CLOSED;
    list_->Build();
    ControllerScreenDraw(1.0f / 64.0f);
    EXPECT_TRUE(Prims().empty());
}

TEST_F(ControllerDrawTest, FloatingTextsFadeInAndMoveOutwardWithADialog) {
    Init();
    ControllerTextAdd(0, -3.0f, 1.0f, 10.0f, 0x40, 2.0f, 0x80FFFFFFu, 1.0f, "AMA", 0.0f);
    g_controllerScreen.dialogFade = 0.5f;
    ControllerTextsDraw(0.25f);
    std::vector<Drawn> t = Texts();
    ASSERT_EQ(t.size(), 2u);                // shadow and text
    EXPECT_EQ(t[1].v[0].colour >> 24, 64u);  // half faded in: 0.5 x 128
    EXPECT_NEAR(t[1].Mid(), -3.0f - 2.0f, 1e-4f);
    // A wrapped text breaks where the GUI's wrap says, lines 0.6 line heights apart.
    ShellGuiHooks gui{};
    gui.promptTextWrap = [](char* text, f32) {
        text[1] = '\n';
        return 2;
    };
    ShellSetGuiHooks(&gui);
    list_->Build();
    ControllerTextsClear();
    g_controllerScreen.dialogFade = 0.0f;
    ControllerTextAdd(0, 1.0f, 1.0f, 10.0f, 0x40, 2.0f, 0x80FFFFFFu, 1.0f, "A M", 5.0f);
    ControllerTextsDraw(1.0f);
    t = Texts();
    ASSERT_EQ(t.size(), 4u);
    const f32 step = 0.6f * ControllerTextHeight(g_controllerResources.textFont, 2.0f);
    EXPECT_NEAR(t[1].Centre().y - t[3].Centre().y, step, 1e-4f);
    EXPECT_NEAR(0.5f * (t[1].Centre().y + t[3].Centre().y), 1.0f, 1e-4f);
}

TEST_F(ControllerDrawTest, DialogsDrawTheirBoxTextsAndButtonsOverTheDarkening) {
    static const char* const props = "props";
    g_thingsScene = (VxScene*)props;
    Init();
    ControllerDialogOpen(SL_CTRL_CON, SL_DLG_RESET_DEV, SL_YES, SL_NO, -1, 1, nullptr, nullptr, 0.9f, 0.6f);
    ControllerDialogsUpdate(1.0f, 0);  // fully open
    g_controllerNotice.overlayTarget = 1.0f;
    // The props scene's box when it has one; else two panels.
    ControllerDialogsDraw(0.125f);
    EXPECT_EQ(g_specialDraws, 2);
    // The darkening: black at 0x52, eased in at 4 a second, full screen at depth 10.
    std::vector<Drawn> dark = Panels(ColourScale(0x52000000u, 1.0f, 0.5f));  // half way in
    ASSERT_EQ(dark.size(), 1u);
    EXPECT_NEAR(dark[0].Width(), 12.0f, 1e-4f);
    EXPECT_NEAR(dark[0].Centre().z, 10.0f, 1e-4f);
    std::vector<Drawn> t = Texts();
    ASSERT_EQ(t.size(), 4u);  // title, message, "Yes", "No"
    EXPECT_EQ(t[2].Glyphs(), 3);
    EXPECT_EQ(t[3].Glyphs(), 2);
    // Two buttons sit left and right of the middle, one box-quarter out;
    // the selected one ("No") grows.
    EXPECT_NEAR(t[2].Mid(), -0.25f * 0.9f, 1e-4f);
    EXPECT_NEAR(t[3].Mid(), 0.25f * 0.9f, 1e-4f);
    EXPECT_NEAR(t[2].Centre().z, 1.0f, 1e-4f);  // a unit in front of the camera
    f32 yesHeight = 0, noHeight = 0;
    for (const VxVec& p : t[2].at) yesHeight = std::max(yesHeight, p.y - t[2].Centre().y);
    for (const VxVec& p : t[3].at) noHeight = std::max(noHeight, p.y - t[3].Centre().y);
    EXPECT_GT(noHeight, yesHeight);
    // One button alone is centred; a box without the props scene is two panels.
    ShellClearAllHooks();
    g_thingsScene = nullptr;
    ControllerResourcesReset();
    ControllerDialogsClear();
    ControllerResourcesInit(&arena_.cursor, arena_.End());
    ControllerDialogOpen(-1, SL_CHANGES_NEXT_RUN, SL_OK, -1, -1, 0, nullptr, ControllerDialogCloseOk, 0.8f, 0.8f);
    ControllerDialogsUpdate(1.0f, 0);
    list_->Build();
    ControllerDialogsDraw(0.0f);
    EXPECT_EQ(Panels(g_controllerPaletteGame[0]).size(), 1u);
    // The box lies over the darkening: drawn after it, in the same material.
    const std::vector<Drawn> all = Prims();
    int darkAt = -1, boxAt = -1;
    for (int i = 0; i < (int)all.size(); ++i) {
        if (all[i].type != VX_PRIM_TRISTRIP) continue;
        if (all[i].v[0].colour == Stored(ColourScale(0x52000000u, 1.0f, 0.5f))) darkAt = i;
        if (all[i].v[0].colour == Stored(g_controllerPaletteGame[0])) boxAt = i;
    }
    ASSERT_GE(darkAt, 0);
    EXPECT_GT(boxAt, darkAt);
    t = Texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NEAR(t[1].Mid(), 0.0f, 1e-4f);
}

TEST_F(ControllerDrawTest, ShadowedDebugTextDrawsTheShadowThenTheText) {
    g_debugMenuFont = main_;
    VxFontSetCurrent(nullptr);
    DrawShadowedText(2.0f, 3.0f, 0x80FF0000u, 0, "AM", 1.0f);
    const std::vector<Drawn> p = Prims();
    ASSERT_EQ(p.size(), 2u);
    // On screen in sixteenths: the shadow at (16 x, 7 y), the text two units
    // left of it and one up.
    const std::vector<VxImmVertex> shadow = p[0].v, text = p[1].v;
    EXPECT_EQ(shadow[0].colour, 0x80000000u);
    EXPECT_EQ(text[0].colour, 0x800000FFu);
    EXPECT_NEAR(ScreenX(shadow[0]), 2.0f, 1e-3f);
    EXPECT_NEAR(ScreenX(shadow[0]) - ScreenX(text[0]), 2.0f, 1e-3f);
    EXPECT_NEAR(ScreenY(shadow[0]) - ScreenY(text[0]), 1.0f, 1e-3f);
    EXPECT_EQ(VxFontGetFlags(), 0u);
    EXPECT_EQ(VxFontGetCoordMode(), VX_TEXT_MODE_SIXTEENTHS);
}

}  // namespace

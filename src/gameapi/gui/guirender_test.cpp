// The GUI and the console drawing through the renderer itself: the
// primitives a page and the console record into the renderer's display
// list, in z order, with their composed colours and places.
#include "vx2api/vx3d/vx3dscene_testkit.h"

#include "gameapi/gui/console.h"
#include "gameapi/gui/guiactions.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiparts.h"
#include "gameapi/gui/guirender.h"
#include "gameapi/gui/guiscript.h"
#include "gameapi/gui/guiscriptwriter.h"
#include "gameapi/gui/guiwindow.h"
#include "vx2api/shaderbuilder/shadermaterial.h"
#include "vx2api/vx3d/vxfontprint.h"

namespace {

class GuiRendererTest : public VxDrawTest {
protected:
    void SetUp() override {
        VxDrawTest::SetUp();
        GuiSetRenderOps(nullptr);  // the renderer's glue
        GuiSetPartHooks(nullptr);
        GuiScriptSetIncludeFolder("");
        TheConsole().Reset();
        m_ = GuiStart(3);
        ASSERT_NE(m_, nullptr);
        load_.cursor = load_.Base();
    }
    void TearDown() override {
        GuiManager::Destroy();
        GuiRenderOps none{};
        GuiSetRenderOps(&none);
        TheConsole().Reset();
        VxFontShutdown();
        VxFontPrintReset();
        VxDrawTest::TearDown();
    }
    int Load(const std::string& text) {
        Put("gui/page.gui", testsupport::Bytes(text.begin(), text.end()));
        return m_->Load(0, &load_.cursor, load_.End(), "gui/page.gui", 0);
    }
    GuiManager* m_ = nullptr;
    VxLowArena load_{2 * 1024 * 1024};
};

TEST_F(GuiRendererTest, APageDrawsItsQuadsInZOrderIntoTheDisplayList) {
    testsupport::DdsOptions o;
    o.width = 128;
    o.height = 64;
    o.argb = 0xFF00FF00;
    Put("gui/panel_PC.dds", testsupport::DdsImage(o));  // the PC name of "gui\\panel"
    GuiScriptWriter s;
    s.Begin("Image").Name("Panel").File("gui\\panel").End();
    s.Begin("Icon").Name("Corner").Line("Image", {"panel"}).Values("Coords", {32, 16, 64, 32})
        .Colour("Colour", kGuiIconNeutral).End();
    s.Begin("Style").Name("Back").Colour("BackgroundColour", 0x80FF0000).End();
    s.Begin("Style").Name("Front").Colour("BackgroundColour", 0x800000FF).End();
    s.Begin("Window").Name("Top").Values("ZOrder", {0.9}).Position(320, 240).Size(64, 48).Line("Style", {"front"})
        .Line("Icon", {"corner"}).End();
    s.Begin("Window").Name("Under").Values("ZOrder", {0.1}).Position(64, 48).Size(320, 240).Values("Alpha", {0.5})
        .Line("Style", {"back"}).End();
    ASSERT_EQ(Load(s.Text()), 1);
    GuiImage* panel = m_->FindImage("panel");
    ASSERT_TRUE(panel->flags & kGuiImageLoaded);
    EXPECT_EQ(panel->texWidth, 128.0f);
    m_->FindWindow("Top", 0)->Open(1);
    m_->FindWindow("Under", 0)->Open(1);
    m_->Draw();
    EXPECT_EQ(VxRndrGet2DCoordMode(), 0);  // the GUI's mode popped again

    std::vector<const VxGeomPrim*> prims = Prims();
    ASSERT_EQ(prims.size(), 2u);
    // First the lower window: a half-transparent untextured blue quad (the
    // GUI's colour words hold red lowest, the device's highest), its
    // channels halved on the way to the device.
    std::vector<VxImmVertex> under = Vertices(prims[0]);
    ASSERT_EQ(under.size(), 6u);
    EXPECT_EQ(under[0].colour, 0x4000007Fu);
    EXPECT_NEAR(ScreenX(under[0]), 64.0f, 1e-3f);
    EXPECT_NEAR(ScreenY(under[0]), 22.4f, 1e-3f);
    // Then the upper one, its icon's texel rectangle as texture coordinates.
    std::vector<VxImmVertex> top = Vertices(prims[1]);
    ASSERT_EQ(top.size(), 6u);
    EXPECT_EQ(top[0].colour, 0x80FF0000u);  // red, textured: full intensity
    EXPECT_NEAR(ScreenX(top[0]), 320.0f, 1e-3f);
    f32 minU = 1.0f, maxU = 0.0f;
    for (const VxImmVertex& v : top) {
        minU = std::min(minU, v.u);
        maxU = std::max(maxU, v.u);
    }
    EXPECT_FLOAT_EQ(minU, 0.25f);
    EXPECT_FLOAT_EQ(maxU, 0.75f);
}

// A clamped image's material clamps layer 0 in U and V (its wrap byte: U in
// bits 0-1, V in 2-3, 1 clamp); an icon that scrolls the image in U lets it
// wrap in U again. An image without the keyword wraps.
TEST_F(GuiRendererTest, ImageMaterialsClampAsTheImagesAndTheirScrollingIconsSay) {
    testsupport::DdsOptions o;
    o.width = o.height = 32;
    for (const char* name : {"gui/sky_PC.dds", "gui/frame_PC.dds", "gui/plain_PC.dds"})
        Put(name, testsupport::DdsImage(o));
    GuiScriptWriter s;
    s.Begin("Image").Name("Sky").File("gui\\sky").Line("Clamped").End();
    s.Begin("Image").Name("Frame").File("gui\\frame").Line("Clamped").End();
    s.Begin("Image").Name("Plain").File("gui\\plain").End();
    s.Begin("Icon").Name("Clouds").Line("Image", {"sky"}).Values("UVScroll", {0.25, 0}).End();
    s.Begin("Icon").Name("Border").Line("Image", {"frame"}).End();
    s.Begin("Icon").Name("Back").Line("Image", {"plain"}).End();
    ASSERT_EQ(Load(s.Text()), 1);
    auto wrap = [&](const char* image) {
        GuiImage* img = m_->FindImage(image);
        EXPECT_TRUE(img && img->material) << image;
        return img && img->material ? ShaderAttrByte(&img->material->attributes, SHADER_ATTR_WRAP) : 0xFF;
    };
    EXPECT_EQ(wrap("sky"), 0x4);    // V clamped, U wraps for the scroll
    EXPECT_EQ(wrap("frame"), 0x5);  // both clamped
    EXPECT_EQ(wrap("plain"), 0x0);
}

TEST_F(GuiRendererTest, TheConsolePrintsItsLinesWithTheRenderersFont) {
    VxFont* font = VxTestFontFromImage(&load_, fontwriter::Packed(VxTestFont(), VxTestFontTexture()));
    ASSERT_NE(font, nullptr);
    VxFontSelect(font);
    int ch = ConsoleOpenChannel("Render");
    ConsoleMessage(ch, kConsoleWarning, "AMA");
    ASSERT_EQ(TheConsole().displayMode, kConsoleQuarter);
    ConsoleDraw();
    std::vector<const VxGeomPrim*> prims = Prims();
    // The tabs and the pane are rectangles; the text three glyph quads.
    int glyphQuads = 0;
    for (const VxGeomPrim* p : prims)
        if (Vertices(p).size() == 18) ++glyphQuads;
    EXPECT_GE(glyphQuads, 1);
    EXPECT_GE(prims.size(), 4u);
    EXPECT_EQ(VxRndrGet2DCoordMode(), 0);
    EXPECT_EQ(VxFontGetCoordMode(), VX_TEXT_MODE_SIXTEENTHS);
    EXPECT_EQ(TheConsole().channels[ch].unseen, 0);
}

}  // namespace

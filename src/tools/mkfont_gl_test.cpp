// The built-in font drawn through the renderer onto the OpenGL device: the
// shot of a line of text, written by the screenshot module, holds every
// glyph exactly where the font puts it, texel for texel. With
// BM_FONT_SHOT_DIR set, the BMP and a PNG of it stay there to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9gl_testkit.h"
#include "platform/os/osfile.h"
#include "testsupport/pakwriter.h"
#include "testsupport/pngwriter.h"
#include "vx2api/shaderbuilder/shaderbuilder.h"
#include "vx2api/shaderbuilder/shaderuniforms.h"
#include "vx2api/shaderbuilder/vertexdecl.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxbuiltin.h"
#include "vx2api/vx3d/pc/vxdlist_testkit.h"
#include "vx2api/vx3d/pc/vxdraw.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vx3d/vxscreenshot.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxlowheap.h"

namespace {

constexpr u32 kWidth = 640, kHeight = 448;  // one texel a pixel at scale 1
constexpr const char* kLine = "Brindlemark 0123456789 Ax\xC3\xA9gjy! \xC3\x84\xC3\x96\xC3\x9C\xC3\x9F {|}";

// The folder BM_FONT_SHOT_DIR names (kept), else a temporary one (removed).
std::string ShotDir(bool* keep) {
    const char* d = std::getenv("BM_FONT_SHOT_DIR");
    *keep = d && d[0];
    if (*keep) return d;
    char tmpl[] = "/tmp/bmfontshotXXXXXX";
    return mkdtemp(tmpl) ? tmpl : "/tmp";
}

TEST(FontShot, ALineOfTextReadsInAScreenshot) {
    VxLowDeviceObjects low;
    GL_DEVICE_OR_SKIP(g, kWidth, kHeight);
    VxPcDev = VxPcDevice{};
    VxPcDev.d3d = g.d3d;
    VxPcDev.device = g.dev;
    g.dev->GetDeviceCaps(&VxPcDev.caps);
    VxPcShaderLevel = 4;
    ShaderUniformsReset();

    // The renderer as far as a 2D stage needs it, in low memory.
    VxLowArena arena(8u << 20);
    bool keep = false;
    const std::string dir = ShotDir(&keep);
    OsDirCreateChain(dir.c_str());
    OsFileDelete((dir + "/FONTSHOT0.BMP").c_str());
    VxFileInit();
    VxFileSetDataPath((dir + "/").c_str());
    OsPathCacheFlush();
    VxTexInit(&arena.cursor, 64, arena.End());
    VxMaterialSystemInit(&arena.cursor, 64, arena.End());
    ASSERT_EQ(VxStreamInit(256 * 1024, &arena.cursor, arena.End()), 1);
    VxRenderStateInit();
    std::vector<u8> builderMemory(ShaderBuilderMemorySize());
    u8* bc = builderMemory.data();
    const std::string library = VxShaderLibraryText(BM_DATA_DIR);
    ASSERT_NE(ShaderBuilderCreateFromText(&bc, bc + builderMemory.size(), library.data(), (s32)library.size(), 4, 0),
              nullptr);
    VxBuiltinMaterialSetsInit();
    VxTestBatch* list = (VxTestBatch*)(((uintptr_t)arena.cursor + 15) & ~(uintptr_t)15);
    arena.cursor = (u8*)(list + 1);
    new (list) VxTestBatch();
    list->Build();
    VxRndrSetImmediateDefaults(VxMaterialCreate(0, 1, 0), VxMaterialCreate(0, 1, 0), &list->batch);
    VxRndrSet2DCoordMode(0);
    VxFontShutdown();
    VxFontPrintReset();
    VxFontInit(&arena.cursor, arena.End());
    VxFont* font = VxFontGetCurrent();
    ASSERT_NE(font, nullptr);
    ASSERT_GT(font->material->attributes.vertexProgram, 0) << "no program for the font's material";

    // The line at scale 1: 18 pixels high, its top row at 67, from x = 20.
    // The device follows Direct3D 9's rule that a pixel's centre lies on
    // whole coordinates, so the quads start half a pixel up and to the left
    // for every pixel centre to fall on a texel centre: x 19.5 units,
    // the top 33.25 units (a unit is two pixels down), the baseline 6.5
    // below it.
    VxFontSetScale(nullptr, 1.0f, 1.0f);
    VxFontSetColour(nullptr, 0xFFFFFFFFu);
    VxFontSetPosition(nullptr, 19.5f * 16, (33.25f + 6.5f) * 16, 0);
    VxFontPrint(nullptr, kLine);
    u16 glyphs[VX_TEXT_GLYPHS];
    const int n = VxFontTextToGlyphs(nullptr, kLine, glyphs, VX_TEXT_GLYPHS);

    // Frames as the frame draw would draw a 2D stage: clear, the identity
    // camera through the sub-window, the list; a capture reads each tile.
    auto frame = [&] {
        D3dViewport vp{0, 0, kWidth, kHeight, 0.0f, 1.0f};
        g.dev->SetViewport(&vp);
        g.dev->BeginScene();
        g.dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        VxRndrDrawHandlersReset();
        const f32 tint[4] = {1, 1, 1, 1};  // the frame draw's starting tint
        VxRndrGetHooks()->loadTint(tint);
        VxRndrLoadCamera(&VxMtxIdentity, &VxMtxIdentity);
        VxDisplayListRun(list->items, VxRndrDListTable(VX_DLIST_MODE_NORMAL));
        g.dev->EndScene();
    };
    int calls = 0;
    do {
        frame();
        ++calls;
    } while (VxScreenshot("fontshot", 1.0f, 0, 0, 0, 0) && calls < 100);
    ASSERT_LT(calls, 100);
    OsPathCacheFlush();
    char host[OS_PATH_MAX];
    ASSERT_TRUE(OsPathResolve((dir + "/fontshot0.bmp").c_str(), host, sizeof host));
    const testsupport::Bytes bmp = testsupport::ReadFileBytes(host);
    ASSERT_EQ(bmp.size(), 54u + kWidth * 3 * kHeight);
    auto grey = [&](u32 x, u32 y) -> int {
        const u8* p = bmp.data() + 54 + (size_t)(kHeight - 1 - y) * kWidth * 3 + x * 3;
        return (p[0] + p[1] + p[2]) / 3;
    };
    std::vector<u32> pixels(kWidth * kHeight);
    for (u32 y = 0; y < kHeight; ++y)
        for (u32 x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = 0xFF000000u | (u32)grey(x, y) * 0x010101u;
    testsupport::PngWrite(dir + "/fontshot.png", kWidth, kHeight, pixels);

    // Every glyph where the font says: each pixel of its cell the texel's
    // coverage (white over black), nothing between the cells.
    const testsupport::Bytes image(VxFontBuiltinImage(), VxFontBuiltinImage() + VxFontBuiltinImageSize());
    const u32 dds = image[8] | image[9] << 8 | image[10] << 16 | (u32)image[11] << 24;
    const u8* texels = image.data() + 8 + dds + 128;
    int worst = 0, inked = 0;
    std::vector<bool> covered(kWidth, false);
    f32 x = 20.0f;  // pixels
    for (int i = 0; i < n; ++i) {
        const VxFontGlyph* r = glyphs[i] == ' ' ? nullptr : VxFontGlyphOf(font, glyphs[i]);
        const f32 advance = glyphs[i] == ' ' ? VxFontGetSpaceWidth() : r ? r->width : 0.0f;
        if (r) {
            for (u32 dy = 0; dy < 18; ++dy)
                for (u32 dx = 0; dx < (u32)r->width; ++dx) {
                    const u32 px = (u32)x + dx, py = 67 + dy;
                    const int want = texels[(((u32)r->v + dy) * 128 + (u32)r->u + dx) * 2 + 1];
                    const int got = grey(px, py);
                    worst = std::max(worst, std::abs(got - want));
                    inked += want > 128;
                    covered[px] = true;
                }
        }
        x += advance + font->spacing;
    }
    EXPECT_LE(worst, 3) << "a glyph's pixels differ from its texels";
    EXPECT_GT(inked, 300);
    int stray = 0;
    for (u32 y = 0; y < kHeight; ++y)
        for (u32 px = 0; px < kWidth; ++px)
            if ((y < 67 || y >= 85 || !covered[px]) && grey(px, y) > 3) ++stray;
    EXPECT_EQ(stray, 0) << "light outside the glyphs";
    if (keep) std::printf("font shot: %s/FONTSHOT0.BMP and fontshot.png\n", dir.c_str());

    VxRndrSetImmediateDefaults(nullptr, nullptr, nullptr);
    VxFontShutdown();
    VxStreamShutdown();
    ShaderBuilderDestroy();
    VertexDeclarationReset();
    VxBuiltinShutdown();
    for (VxTexId id = 1; id <= (VxTexId)VxTexSlotCount(); ++id) {
        VxTexture* t = VxTexGetRecord(id);
        if (t && t->refs >= 0) VxTexDestroyDevice(t);
    }
    VxTexShutdown();
    VxMaterialSystemShutdown();
    VxFileSetDataPath("");
    if (!keep) {
        EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    }
    VxPcDev = VxPcDevice{};
}

}  // namespace

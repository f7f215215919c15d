// Pixel tests of the OpenGL device under SDL's offscreen driver with Mesa's
// llvmpipe: what is drawn is read back and checked against what the
// device's rules give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/d3d9/d3d9gl_testkit.h"
#include "platform/os/osthread.h"

namespace {

using gltest::Near;
using gltest::Quad;
using gltest::ReadTarget;
using gltest::ScreenVertex;

// Colours are written as A8R8G8B8 words with alpha in the top byte, the form the read-back pixels
// take, so tests compare whole words. All five are opaque.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Holds a scene open for as long as it lives. Tests put it in an inner block so that EndScene has
// run before the target is read back. The constructor sets only the states listed in it. Others,
// such as blending, the write mask or sampler states, carry over from one Scene to the next on the
// same device.
struct Scene {
    D3d9Device* dev;
    D3d9VertexDeclaration* decl = nullptr;
    explicit Scene(D3d9Device* d) : dev(d) {
        EXPECT_EQ(dev->CreateVertexDeclaration(gltest::ScreenElements(), &decl), D3D_OK);
        dev->SetVertexDeclaration(decl);
        dev->SetRenderState(D3DRS_LIGHTING, 0);
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_ZENABLE, 0);
        dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);  // diffuse unless a test samples
        dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        EXPECT_EQ(dev->BeginScene(), D3D_OK);
    }
    // The declaration is unbound before this reference is dropped, so the device is not left with
    // a released one as current. The null check covers a creation that failed in the constructor.
    ~Scene() {
        dev->EndScene();
        dev->SetVertexDeclaration(nullptr);
        if (decl) decl->Release();
    }
    // The vertices come straight from the caller's memory, with no vertex buffer, so v must hold
    // three for each triangle counted.
    D3dResult Draw(const ScreenVertex* v, uint32_t triangles) {
        return dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, v, sizeof(ScreenVertex));
    }
    // With whole-number edges the rectangle covers pixels l to r - 1 and t to b - 1: centres on
    // the left and top edges count, those on the right and bottom do not. Rect(0, 0, 4, 4) thus
    // fills 16 pixels, and rectangles that share an edge neither overlap nor leave a gap.
    D3dResult Rect(float l, float t, float r, float b, uint32_t colour, float z = 0.5f) {
        ScreenVertex q[6];
        Quad(q, l, t, r, b, colour, z);
        return Draw(q, 2);
    }
};

// Pixels come row by row from the top, so (x, y) is at y * width + x. The width is that of the
// current target, and each test writes it into its index.
std::vector<uint32_t> Pixels(D3d9Device* dev) {
    std::vector<uint32_t> px;
    EXPECT_TRUE(ReadTarget(dev, &px));
    return px;
}

TEST(D3dGl, ClearsTheTargetAndRectangles) {
    GL_DEVICE_OR_SKIP(g, 32, 16);
    ASSERT_EQ(g.dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF102030, 1, 0),
              D3D_OK);
    // The right and bottom edges are exclusive: this covers columns 4 to 7 and rows 2 to 4. Below,
    // (4, 2) and (7, 4) are the corners inside, while (7, 5) and (8, 4) are the first pixels past
    // them.
    const D3dRect r{4, 2, 8, 5};
    ASSERT_EQ(g.dev->Clear(1, &r, D3DCLEAR_TARGET, kRed, 1, 0), D3D_OK);
    std::vector<uint32_t> px = Pixels(g.dev);
    ASSERT_EQ(px.size(), 32u * 16);
    EXPECT_EQ(px[0], 0xFF102030u);
    EXPECT_EQ(px[2 * 32 + 4], kRed) << "rectangles count from the top-left corner";
    EXPECT_EQ(px[4 * 32 + 7], kRed);
    EXPECT_EQ(px[5 * 32 + 7], 0xFF102030u);
    EXPECT_EQ(px[4 * 32 + 8], 0xFF102030u);
    // The colour-write mask does not hold back a clear.
    g.dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    ASSERT_EQ(g.dev->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1, 0), D3D_OK);
    EXPECT_EQ(Pixels(g.dev)[0], kGreen);
    EXPECT_EQ(g.dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// The device's coverage: a pixel is drawn when its centre (whole coordinates)
// is inside the triangle, or on a top or left edge.
bool Covered(const float* t, float px, float py) {
    // The three corners are taken in x, y pairs. b and c may change places below, so the edge list
    // must be built only after the winding is settled.
    float ax = t[0], ay = t[1], bx = t[2], by = t[3], cx = t[4], cy = t[5];
    // Twice the signed area. With y running down it is positive for clockwise corners: (2,2) (6,2)
    // (6,6) gives 4 * 4 - 0 * 4 = 16.
    float area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    if (area < 0) {  // make it clockwise on screen
        std::swap(bx, cx);
        std::swap(by, cy);
    }
    // Each edge runs from one corner to the next in clockwise order. The side test and the top and
    // left tests all depend on that direction.
    const float e[3][4] = {{ax, ay, bx, by}, {bx, by, cx, cy}, {cx, cy, ax, ay}};
    for (const auto& v : e) {
        // The cross product is positive when the point lies on the inner side of the edge and zero
        // when it lies on its line. For the edge (2,2) to (6,2) and the point (3,3) it is 4 * 1 -
        // 0 * 1 = 4.
        float w = (v[2] - v[0]) * (py - v[1]) - (v[3] - v[1]) * (px - v[0]);
        // In clockwise order a horizontal edge that runs right has the triangle below it; a bottom
        // edge runs left.
        bool top = v[1] == v[3] && v[2] > v[0];
        // An edge that climbs the screen has the triangle on its right. Slanted edges count too,
        // so the edge from (6,6) back to (2,2) is a left edge and keeps the centres on it.
        bool left = v[3] < v[1];
        // Comparing a float with zero is exact here because the corners in the table are small
        // multiples of one half, whose products carry no rounding. Corners such as 0.1 would make
        // the tie unreliable.
        if (w < 0 || (w == 0 && !top && !left)) return false;
    }
    return true;
}

// tri holds three corners as x, y pairs in device pixels, in either winding.
struct CoverageCase {
    const char* what;
    float tri[6];
};

// The order matters: the test of the smaller shift picks cases by index, so new ones belong at the
// end. Corners must also stay inside the 12 x 12 block that is compared. The first two share the
// diagonal of one square. Its centres fall to the first, where that edge climbs and is a left
// edge, and not to the second, where it descends.
const CoverageCase kCoverage[] = {
    {"square with edges through centres", {2, 2, 6, 2, 6, 6}},
    {"its other half", {2, 2, 6, 6, 2, 6}},
    {"horizontal top edge on centres", {1, 3, 9, 3, 5, 8}},
    {"horizontal bottom edge on centres", {5, 1, 9, 6, 1, 6}},
    {"vertical edges on centres", {3, 1, 3, 9, 8, 5}},
    {"diagonal through centres", {0, 0, 10, 10, 0, 10}},
    {"half-pixel corners", {1.5f, 1.5f, 7.5f, 1.5f, 1.5f, 7.5f}},
    {"sliver", {0, 4, 12, 4.5f, 0, 5}},
};

// Draws one triangle in white on black and counts the pixels where the device and Covered
// disagree. Each is appended to where, which is not cleared first, so callers pass an empty string
// for each case.
int CoverageMismatches(D3d9Device* dev, const CoverageCase& c, std::string* where) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1, 0);
    {
        Scene s(dev);
        ScreenVertex v[3];
        // The positions are already in screen space, so the corners reach the rasteriser without
        // any matrix. Depth plays no part, as Scene turns the depth test off.
        for (int i = 0; i < 3; ++i) v[i] = {c.tri[i * 2], c.tri[i * 2 + 1], 0.5f, 1, kWhite, 0, 0};
        EXPECT_EQ(s.Draw(v, 1), D3D_OK);
    }
    std::vector<uint32_t> px = Pixels(dev);
    int bad = 0;
    // Only the top-left 12 x 12 pixels are compared, but the row stride is 16, so the device must
    // be made 16 pixels wide.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            bool want = Covered(c.tri, (float)x, (float)y);
            // Anything but exact white counts as not drawn.
            bool got = px[(size_t)y * 16 + x] == kWhite;
            if (want != got) {
                ++bad;
                *where += " (" + std::to_string(x) + "," + std::to_string(y) + (want ? " missing)" : " extra)");
            }
        }
    return bad;
}

TEST(D3dGl, TriangleCoverageFollowsTheTopLeftRule) {
    GL_DEVICE_OR_SKIP(g, 16, 16);
    for (const CoverageCase& c : kCoverage) {
        std::string where;
        // The mismatched pixels are printed after the case's name, each marked missing or extra,
        // so a failure shows which edge went wrong.
        EXPECT_EQ(CoverageMismatches(g.dev, c, &where), 0) << c.what << where;
    }
}

// Why the shift is exactly one half: a hair under it (63/128) still settles
// horizontal and vertical edges through centres as the device does, since
// rows are mirrored, but moves a centre off a vertex onto one side of a
// slanted edge through it.
TEST(D3dGl, AShiftUnderOneHalfMisjudgesVerticesOnCentres) {
    D3dGlOptions under = D3dGlDefaultOptions();
    // 63/128 is 0.4921875, short of one half by 1/128 of a pixel.
    under.pixelShift = 63.0f / 128.0f;
    GL_DEVICE_OR_SKIP(g, 16, 16, &under);
    // None of these four may change under the smaller shift.
    for (int i : {0, 1, 2, 3}) {
        std::string where;
        EXPECT_EQ(CoverageMismatches(g.dev, kCoverage[i], &where), 0) << kCoverage[i].what << where;
    }
    std::string where;
    // The two counts are added, so a mismatch in either case is enough. Which of them shows it is
    // left open.
    EXPECT_GT(CoverageMismatches(g.dev, kCoverage[4], &where) + CoverageMismatches(g.dev, kCoverage[7], &where), 0);
}

TEST(D3dGl, TexturedQuadsSampleKnownTexels) {
    GL_DEVICE_OR_SKIP(g, 16, 16);
    D3d9Texture* tex = nullptr;
    ASSERT_EQ(g.dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    D3dLockedRect lr{};
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
    uint32_t texel[4][4];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Each texel tells its own position: red steps by 80 with x and green by 80 with y, so
            // a wrong fetch shows which axis slipped. Texel (3, 1) is 0xFFF05040. The largest
            // value, 240, still fits its byte.
            texel[y][x] = 0xFF000000u | (uint32_t)(x * 80) << 16 | (uint32_t)(y * 80) << 8 | 0x40;
            // Rows are placed by the pitch the lock returned, which need not equal the 16 bytes of
            // texels in a row.
            std::memcpy((uint8_t*)lr.bits + y * lr.pitch + x * 4, &texel[y][x], 4);
        }
    ASSERT_EQ(tex->UnlockRect(0), D3D_OK);
    g.dev->SetTexture(0, tex);
    g.dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    struct Case {
        const char* what;
        D3dTextureFilter filter;
        D3dTextureAddress address;
        float u1;
        uint32_t (*want)(const uint32_t (*)[4], int x, int y);
    } cases[] = {
        // A quad moved up and left by half a pixel puts every centre on a texel centre.
        {"point, one texel a pixel", D3DTEXF_POINT, D3DTADDRESS_CLAMP, 1,
         [](const uint32_t (*t)[4], int x, int y) { return t[y][x]; }},
        {"point, wrapped twice", D3DTEXF_POINT, D3DTADDRESS_WRAP, 2,
         [](const uint32_t (*t)[4], int x, int y) { return t[y][(x * 2) % 4 + 0]; }},
        {"point, clamped past the edge", D3DTEXF_POINT, D3DTADDRESS_CLAMP, 2,
         [](const uint32_t (*t)[4], int x, int y) { return t[y][x * 2 >= 4 ? 3 : x * 2]; }},
    };
    for (const Case& c : cases) {
        // Both filters are set so that the result does not depend on whether the device takes the
        // quad as enlarged or reduced; with u1 = 2 it is reduced in one direction only.
        g.dev->SetSamplerState(0, D3DSAMP_MINFILTER, c.filter);
        g.dev->SetSamplerState(0, D3DSAMP_MAGFILTER, c.filter);
        g.dev->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
        g.dev->SetSamplerState(0, D3DSAMP_ADDRESSV, c.address);
        g.dev->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1, 0);
        {
            Scene s(g.dev);
            // Must follow Scene, whose constructor has just put the stage back to the diffuse
            // colour. The choice made before the loop no longer holds here.
            g.dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
            ScreenVertex q[6];
            Quad(q, -0.5f, -0.5f, 3.5f, 3.5f, kWhite, 0.5f, 0, 0, c.u1, 1);
            EXPECT_EQ(s.Draw(q, 2), D3D_OK);
        }
        std::vector<uint32_t> px = Pixels(g.dev);
        // u runs c.u1 over four pixels: pixel x samples u = (x + 0.5) * u1 / 4.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                uint32_t want = c.u1 == 1 ? texel[y][x] : c.want(texel, x, y);
                if (c.u1 == 2) {
                    // For u1 = 2 the four pixels land on texels 1, 3, 5 and 7. Wrapped, these
                    // become 1, 3, 1, 3; clamped, they become 1, 3, 3, 3.
                    int tx = (int)std::floor(((float)x + 0.5f) * 2.0f);  // in texels
                    want = c.address == D3DTADDRESS_WRAP ? texel[y][tx % 4] : texel[y][tx > 3 ? 3 : tx];
                }
                EXPECT_TRUE(Near(px[(size_t)y * 16 + x], want, 1))
                    << c.what << " at " << x << "," << y << ": " << std::hex << px[(size_t)y * 16 + x] << " want " << want;
            }
    }
    // Linear filtering between two texels: a quad not moved samples at texel edges,
    // the half-texel case of the device, so each pixel averages two texels.
    g.dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    g.dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    g.dev->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    g.dev->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    g.dev->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1, 0);
    {
        Scene s(g.dev);
        g.dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        ScreenVertex q[6];
        // Only x is left unshifted. In y the quad is still moved up by half a pixel, so each row
        // stays on texel centres and row 0 mixes in nothing from row 1.
        Quad(q, 0, -0.5f, 4, 3.5f, kWhite);
        EXPECT_EQ(s.Draw(q, 2), D3D_OK);
    }
    std::vector<uint32_t> px = Pixels(g.dev);
    // Starts at 1 because pixel 0 lies on the outer edge and has no texel to its left. The reds
    // expected are 40, 120 and 200, each the mean of two neighbours 80 apart.
    for (int x = 1; x < 4; ++x) {
        // Pixel x samples u = x / 4: half of texel x - 1, half of texel x.
        uint32_t r = ((texel[0][x - 1] >> 16 & 0xFF) + (texel[0][x] >> 16 & 0xFF)) / 2;
        EXPECT_NEAR((int)(px[(size_t)x] >> 16 & 0xFF), (int)r, 3) << "linear at " << x;
    }
    // Unbound before the release, so the device keeps no use of the texture after the test lets go
    // of it.
    g.dev->SetTexture(0, nullptr);
    tex->Release();
}

TEST(D3dGl, BlendingAlphaTestAndWriteMasks) {
    GL_DEVICE_OR_SKIP(g, 16, 16);
    g.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1, 0);
    {
        Scene s(g.dev);
        g.dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        g.dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        g.dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        EXPECT_EQ(s.Rect(0, 0, 4, 4, 0x80FF0000), D3D_OK);  // half red over blue
        // Blending goes off before the alpha test comes on, so that each rectangle shows the
        // effect of one state alone.
        g.dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        g.dev->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
        g.dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        g.dev->SetRenderState(D3DRS_ALPHAREF, 0x7F);
        EXPECT_EQ(s.Rect(4, 0, 8, 4, 0x80FFFFFF), D3D_OK);  // 0x80 > 0x7F: drawn
        g.dev->SetRenderState(D3DRS_ALPHAREF, 0x80);
        EXPECT_EQ(s.Rect(8, 0, 12, 4, 0x80FFFFFF), D3D_OK);  // not greater: discarded
        g.dev->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        g.dev->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_ALPHA);
        EXPECT_EQ(s.Rect(0, 4, 4, 8, kWhite), D3D_OK);  // red only: blue stays, green stays 0
        // Scene does not set the write mask, so a test that narrows it has to open it again
        // itself.
        g.dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    }
    std::vector<uint32_t> px = Pixels(g.dev);
    // Source alpha 0x80 is 128/255: red becomes 128 (0x80) and blue keeps 127 (0x7F). Alpha is
    // expected as 0xFF, not the blended value, because the back buffer stores none.
    EXPECT_TRUE(Near(px[1 * 16 + 1], 0xFF80007F)) << std::hex << px[1 * 16 + 1];
    EXPECT_EQ(px[1 * 16 + 5], kWhite);
    EXPECT_EQ(px[1 * 16 + 9], 0xFF0000FFu);
    // Red is written at 255, while green stays 0 and blue stays 255 from the clear, which gives
    // magenta.
    EXPECT_EQ(px[5 * 16 + 1], 0xFFFF00FFu);
}

TEST(D3dGl, DepthTestAndWriteWithAndWithoutClipControl) {
    // Runs the same scene over both ways of getting a 0..1 depth range, the driver's clip control
    // and the fix-up in the vertex program. Both must give the same pixels. The option is handed
    // over when the device is made, so each pass needs a device of its own.
    for (bool fixup : {false, true}) {
        D3dGlOptions o = D3dGlDefaultOptions();
        o.forceDepthFixup = fixup;
        GL_DEVICE_OR_SKIP(g, 16, 16, &o);
        g.dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1, 0);
        {
            Scene s(g.dev);
            // Scene turns the depth test off, so it has to come on again inside the block.
            g.dev->SetRenderState(D3DRS_ZENABLE, 1);
            g.dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
            EXPECT_EQ(s.Rect(0, 0, 8, 8, kRed, 0.25f), D3D_OK);
            EXPECT_EQ(s.Rect(4, 4, 12, 12, kGreen, 0.75f), D3D_OK);  // behind red where they overlap
            g.dev->SetRenderState(D3DRS_ZWRITEENABLE, 0);
            EXPECT_EQ(s.Rect(0, 12, 4, 16, kBlue, 0.1f), D3D_OK);  // drawn, depth left at 1
            g.dev->SetRenderState(D3DRS_ZWRITEENABLE, 1);
            // Had the blue rectangle stored its 0.1, this one at 0.9 would fail the test and the
            // pixel checked at (1, 13) would stay blue.
            EXPECT_EQ(s.Rect(0, 12, 4, 16, kGreen, 0.9f), D3D_OK);  // passes against 1
            // Depth 0 and 1 are inside the clip volume, as on the device.
            EXPECT_EQ(s.Rect(12, 0, 16, 4, kBlue, 0.0f), D3D_OK);
            // With the comparison out of the way, only clipping could still drop the rectangle at
            // depth 1.
            g.dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
            EXPECT_EQ(s.Rect(12, 4, 16, 8, kBlue, 1.0f), D3D_OK);
        }
        std::vector<uint32_t> px = Pixels(g.dev);
        // (5, 5) lies in the overlap, where green at 0.75 fails against the stored 0.25. (10, 10)
        // lies outside red, where green passes against the cleared 1.
        EXPECT_EQ(px[5 * 16 + 5], kRed) << "fix-up " << fixup;
        EXPECT_EQ(px[10 * 16 + 10], kGreen) << "fix-up " << fixup;
        EXPECT_EQ(px[13 * 16 + 1], kGreen) << "fix-up " << fixup;
        EXPECT_EQ(px[1 * 16 + 13], kBlue) << "fix-up " << fixup;
        EXPECT_EQ(px[5 * 16 + 13], kBlue) << "fix-up " << fixup;
    }
}

TEST(D3dGl, StencilIncrementsWhereDrawnTwice) {
    GL_DEVICE_OR_SKIP(g, 16, 16);
    // The stencil must start at 0, as the counts below are read as the number of times a pixel was
    // drawn.
    g.dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, kBlack, 1, 0);
    {
        Scene s(g.dev);
        g.dev->SetRenderState(D3DRS_STENCILENABLE, 1);
        g.dev->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        g.dev->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
        // The first two rectangles only count. With colour writes off they leave the target black,
        // so any colour seen later comes from the stencil-tested passes.
        g.dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
        s.Rect(0, 0, 8, 8, kWhite);
        s.Rect(4, 4, 12, 12, kWhite);
        g.dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
        // The counts must stop changing before they are read: with INCR still set, the blue pass
        // would raise the pixels it passes on from 2 to 3.
        g.dev->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        g.dev->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
        // Pixels 4 to 7 in both directions were covered twice and hold 2, so they turn blue. Those
        // covered once hold 1 and turn green in the next pass. (14, 14) was never covered, matches
        // neither reference and stays black.
        g.dev->SetRenderState(D3DRS_STENCILREF, 2);
        s.Rect(0, 0, 16, 16, kBlue);
        g.dev->SetRenderState(D3DRS_STENCILREF, 1);
        s.Rect(0, 0, 16, 16, kGreen);
    }
    std::vector<uint32_t> px = Pixels(g.dev);
    EXPECT_EQ(px[5 * 16 + 5], kBlue);
    EXPECT_EQ(px[1 * 16 + 1], kGreen);
    EXPECT_EQ(px[10 * 16 + 10], kGreen);
    EXPECT_EQ(px[14 * 16 + 14], kBlack);
}

TEST(D3dGl, CullModesFollowScreenWinding) {
    GL_DEVICE_OR_SKIP(g, 16, 8);
    struct Case {
        // The mode names the winding that is removed, so D3DCULL_CCW leaves the clockwise triangle
        // and D3DCULL_CW the other.
        D3dCull cull;
        bool clockwiseDrawn, counterDrawn;
    } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}};
    for (const Case& c : cases) {
        g.dev->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1, 0);
        {
            Scene s(g.dev);
            g.dev->SetRenderState(D3DRS_CULLMODE, c.cull);
            // The windings are as seen on screen with y running down: right then down-left is
            // clockwise, down then up-right is counter-clockwise. The triangles lie in separate
            // halves of the target, so each pixel checked depends on one of them.
            ScreenVertex cw[3] = {{0, 0, 0.5f, 1, kRed, 0, 0}, {8, 0, 0.5f, 1, kRed, 0, 0}, {0, 8, 0.5f, 1, kRed, 0, 0}};
            ScreenVertex ccw[3] = {{8, 0, 0.5f, 1, kGreen, 0, 0}, {8, 8, 0.5f, 1, kGreen, 0, 0}, {16, 0, 0.5f, 1, kGreen, 0, 0}};
            EXPECT_EQ(s.Draw(cw, 1), D3D_OK);
            EXPECT_EQ(s.Draw(ccw, 1), D3D_OK);
        }
        std::vector<uint32_t> px = Pixels(g.dev);
        // Compares two truth values, so a triangle drawn when it should be culled fails just as a
        // missing one does.
        EXPECT_EQ(px[1 * 16 + 1] == kRed, c.clockwiseDrawn) << "cull " << c.cull;
        EXPECT_EQ(px[1 * 16 + 10] == kGreen, c.counterDrawn) << "cull " << c.cull;
    }
}

TEST(D3dGl, RenderTargetDrawnThenSampledKeepsItsRows) {
    GL_DEVICE_OR_SKIP(g, 16, 16);
    D3d9Texture* rt = nullptr;
    ASSERT_EQ(g.dev->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt, nullptr),
              D3D_OK);
    D3d9Surface* level = nullptr;
    D3d9Surface* back = nullptr;
    // GetSurfaceLevel and GetRenderTarget each hand out a reference, which is why both surfaces
    // are released at the end along with the texture.
    rt->GetSurfaceLevel(0, &level);
    g.dev->GetRenderTarget(0, &back);
    ASSERT_EQ(g.dev->SetRenderTarget(0, level), D3D_OK);
    // No depth surface is needed from here on: Scene switches the depth test off and the clears
    // name only the colour target.
    g.dev->SetDepthStencilSurface(nullptr);
    g.dev->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1, 0);
    {
        Scene s(g.dev);
        s.Rect(0, 0, 8, 2, kRed);  // the top two rows
    }
    // The back buffer returns as the target before the texture is bound for sampling, because a
    // texture must not be read while it is being drawn to.
    ASSERT_EQ(g.dev->SetRenderTarget(0, back), D3D_OK);
    g.dev->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1, 0);
    g.dev->SetTexture(0, rt);
    {
        Scene s(g.dev);
        g.dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        ScreenVertex q[6];
        // One texel falls on each pixel centre, so the rows arrive unblended whatever the filter.
        Quad(q, -0.5f, -0.5f, 7.5f, 7.5f, kWhite);
        EXPECT_EQ(s.Draw(q, 2), D3D_OK);
    }
    g.dev->SetTexture(0, nullptr);
    std::vector<uint32_t> px = Pixels(g.dev);
    EXPECT_EQ(px[0 * 16 + 3], kRed);
    EXPECT_EQ(px[1 * 16 + 3], kRed);
    EXPECT_EQ(px[2 * 16 + 3], kGreen);
    // The last row guards against a flip: turned upside down, the image would have its red in rows
    // 6 and 7.
    EXPECT_EQ(px[7 * 16 + 3], kGreen);
    level->Release();
    back->Release();
    rt->Release();
}

TEST(D3dGl, StretchRectAndReadBack) {
    GL_DEVICE_OR_SKIP(g, 16, 16);
    g.dev->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1, 0);
    const D3dRect tl{0, 0, 8, 8};
    g.dev->Clear(1, &tl, D3DCLEAR_TARGET, kRed, 1, 0);
    D3d9Surface* back = nullptr;
    D3d9Surface* small = nullptr;
    D3d9Surface* sys = nullptr;
    g.dev->GetBackBuffer(0, 0, 0, &back);
    ASSERT_EQ(g.dev->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &small, nullptr), D3D_OK);
    // Read-back goes to a system-memory surface of the same size and format as the target, since
    // GetRenderTargetData neither scales nor converts.
    ASSERT_EQ(g.dev->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr), D3D_OK);
    // 16 x 16 shrinks to 4 x 4, four source pixels to one each way, so the red 8 x 8 quarter
    // becomes the 2 x 2 block at the top left.
    ASSERT_EQ(g.dev->StretchRect(back, nullptr, small, nullptr, D3DTEXF_POINT), D3D_OK);
    // This source lies wholly in the blue area, so even linear filtering gives exact blue. The
    // destination is the single pixel (3, 0), its right and bottom edges being exclusive.
    const D3dRect part{8, 8, 16, 16};
    const D3dRect corner{3, 0, 4, 1};
    ASSERT_EQ(g.dev->StretchRect(back, &part, small, &corner, D3DTEXF_LINEAR), D3D_OK);
    ASSERT_EQ(g.dev->GetRenderTargetData(small, sys), D3D_OK);
    D3dLockedRect lr{};
    ASSERT_EQ(sys->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The pitch counts bytes, so it is added to a byte pointer before the cast to whole pixels.
    auto at = [&](int x, int y) { return ((const uint32_t*)((const uint8_t*)lr.bits + y * lr.pitch))[x]; };
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(1, 1), kRed);
    EXPECT_EQ(at(2, 0), kBlue) << "the right half was blue";
    EXPECT_EQ(at(3, 0), kBlue) << "the corner came from the blue quarter";
    EXPECT_EQ(at(0, 3), kBlue);
    sys->UnlockRect();
    back->Release();
    small->Release();
    sys->Release();
}

// One DXT1 block: colour 0 red, colour 1 blue, rows of indices 0, 1, 2, 3
// (2 and 3 the thirds between them).
// The device binds its targets once and keeps them bound from draw to draw;
// a copy and a present bind other framebuffers, and the next draw (with no
// clear between) must still land in the target.
TEST(D3dGl, DrawsAfterACopyOrAPresentLandInTheTarget) {
    GL_DEVICE_OR_SKIP(g, 16, 16);
    g.dev->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1, 0);
    D3d9Surface* back = nullptr;
    D3d9Surface* small = nullptr;
    g.dev->GetBackBuffer(0, 0, 0, &back);
    ASSERT_EQ(g.dev->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &small, nullptr), D3D_OK);
    {
        Scene s(g.dev);
        EXPECT_EQ(s.Rect(0, 0, 4, 4, kRed), D3D_OK);
        // The copy is made inside the open scene, between two draws. Its result is never read; it
        // matters only for the framebuffer bindings it changes.
        ASSERT_EQ(g.dev->StretchRect(back, nullptr, small, nullptr, D3DTEXF_POINT), D3D_OK);
        EXPECT_EQ(s.Rect(4, 0, 8, 4, kGreen), D3D_OK);
    }
    std::vector<uint32_t> px = Pixels(g.dev);
    EXPECT_EQ(px[1 * 16 + 1], kRed);
    EXPECT_EQ(px[1 * 16 + 5], kGreen) << "drawn after the copy";
    ASSERT_EQ(g.dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    {
        Scene s(g.dev);
        EXPECT_EQ(s.Rect(8, 0, 12, 4, kWhite), D3D_OK);
    }
    px = Pixels(g.dev);
    EXPECT_EQ(px[1 * 16 + 9], kWhite) << "drawn after the present";
    // Pixel (13, 1) was touched by no rectangle, so it must still hold the first clear: the
    // present is expected to leave the back buffer's contents in place.
    EXPECT_EQ(px[1 * 16 + 13], kBlue);
    back->Release();
    small->Release();
}

TEST(D3dGl, Dxt1TextureDecodesThroughS3tc) {
    GL_DEVICE_OR_SKIP(g, 8, 8);
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
    D3d9Texture* tex = gltest::TextureOf(g.dev, 4, 4, D3DFMT_DXT1, block);
    ASSERT_NE(tex, nullptr);
    g.dev->SetTexture(0, tex);
    {
        Scene s(g.dev);
        g.dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        ScreenVertex q[6];
        Quad(q, -0.5f, -0.5f, 3.5f, 3.5f, kWhite);
        EXPECT_EQ(s.Draw(q, 2), D3D_OK);
    }
    g.dev->SetTexture(0, nullptr);
    std::vector<uint32_t> px = Pixels(g.dev);
    // Each row of the block uses one index throughout, so one pixel a row is enough. The thirds
    // are 170 (0xAA) and 85 (0x55) of 255. The tolerance of 4 leaves room for decoders that round
    // them differently.
    EXPECT_TRUE(Near(px[0 * 8 + 1], kRed, 4)) << std::hex << px[1];
    EXPECT_TRUE(Near(px[1 * 8 + 1], kBlue, 4)) << std::hex << px[9];
    EXPECT_TRUE(Near(px[2 * 8 + 1], 0xFFAA0055, 4)) << std::hex << px[17];
    EXPECT_TRUE(Near(px[3 * 8 + 1], 0xFF5500AA, 4)) << std::hex << px[25];
    tex->Release();
}

TEST(D3dGl, TextureFormatsSampleAsTheDeviceDoes) {
    GL_DEVICE_OR_SKIP(g, 16, 4);
    // Covers what happens to channels a format lacks. Alpha missing from X8R8G8B8, R5G6B5 and L8
    // reads as one, L8 repeats its value in all three colours, A8 gives black, and R32F fills
    // green and blue with one: 0.5 becomes 0x80FFFF.
    struct Case {
        D3dFormat format;
        uint32_t bytes;  // one texel, little-endian
        uint32_t want;   // what sampling gives
    } cases[] = {
        {D3DFMT_A8R8G8B8, 0xFF336699, 0xFF336699}, {D3DFMT_X8R8G8B8, 0x00336699, 0xFF336699},
        {D3DFMT_R5G6B5, 0xF81F, 0xFFFF00FF},       {D3DFMT_A1R5G5B5, 0xFC00, 0xFFFF0000},
        {D3DFMT_A4R4G4B4, 0xF0F0, 0xFF00FF00},     {D3DFMT_L8, 0x80, 0xFF808080},
        {D3DFMT_A8, 0x80, 0x80000000},             {D3DFMT_R32F, 0x3F000000, 0xFF80FFFF},
    };
    g.dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    int slot = 0;
    std::vector<D3d9Texture*> textures;
    for (const Case& c : cases) {
        // Narrower formats use only the first bytes of the word, which on a little-endian machine
        // are its low ones.
        D3d9Texture* t = gltest::TextureOf(g.dev, 1, 1, c.format, &c.bytes);
        ASSERT_NE(t, nullptr) << c.format;
        textures.push_back(t);
    }
    g.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    {
        Scene s(g.dev);
        g.dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        g.dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        for (D3d9Texture* t : textures) {
            g.dev->SetTexture(0, t);
            ScreenVertex q[6];
            // Each texture gets a strip two pixels wide, and eight of them fill the 16-pixel
            // target. With a single texel every coordinate reads the same value, so no half-pixel
            // shift is needed.
            Quad(q, (float)slot * 2, 0, (float)slot * 2 + 2, 4, kWhite);
            EXPECT_EQ(s.Draw(q, 2), D3D_OK);
            ++slot;
        }
        g.dev->SetTexture(0, nullptr);
    }
    // The back buffer keeps no alpha; an A8R8G8B8 target shows it.
    std::vector<uint32_t> px = Pixels(g.dev);
    for (size_t i = 0; i < textures.size(); ++i) {
        // Alpha is forced to opaque to match a target that stores none, so for A8 this checks only
        // that the colours come out black.
        uint32_t want = cases[i].want | 0xFF000000u;
        EXPECT_TRUE(Near(px[16 + i * 2], want, 2)) << "format " << cases[i].format << ": " << std::hex << px[16 + i * 2];
        textures[i]->Release();
    }
}

TEST(D3dGl, MipLevelsAndCubeFacesUpload) {
    GL_DEVICE_OR_SKIP(g, 8, 8);
    D3d9Texture* tex = nullptr;
    ASSERT_EQ(g.dev->CreateTexture(4, 4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    for (uint32_t level = 0; level < 2; ++level) {
        D3dLockedRect lr{};
        ASSERT_EQ(tex->LockRect(level, &lr, nullptr, 0), D3D_OK);
        // Level 0 is 4 texels a side and red, level 1 is 2 a side and green, so the colour drawn
        // tells which level was sampled.
        uint32_t side = 4 >> level, c = level ? kGreen : kRed;
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x) std::memcpy((uint8_t*)lr.bits + y * lr.pitch + x * 4, &c, 4);
        tex->UnlockRect(level);
    }
    g.dev->SetTexture(0, tex);
    // Point filtering between levels picks a single one; a blend would mix red and green.
    g.dev->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    {
        Scene s(g.dev);
        g.dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        ScreenVertex q[6];
        // Two texels a pixel along each axis give a level of log2(2) = 1.
        Quad(q, 0, 0, 2, 2, kWhite);  // four texels a pixel: level 1
        EXPECT_EQ(s.Draw(q, 2), D3D_OK);
        Quad(q, 4, 4, 8, 8, kWhite);  // one texel a pixel: level 0
        EXPECT_EQ(s.Draw(q, 2), D3D_OK);
    }
    g.dev->SetTexture(0, nullptr);
    std::vector<uint32_t> px = Pixels(g.dev);
    EXPECT_EQ(px[0], kGreen);
    EXPECT_EQ(px[5 * 8 + 5], kRed);
    tex->Release();
    D3d9CubeTexture* cube = nullptr;
    ASSERT_EQ(g.dev->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    for (uint32_t f = 0; f < D3D_CUBE_FACES; ++f) {
        D3dLockedRect lr{};
        ASSERT_EQ(cube->LockRect((D3dCubeFace)f, 0, &lr, nullptr, 0), D3D_OK);
        // A face is 4 x 4 texels of four bytes, written as one run of 64 bytes. The fill value
        // grows by 40 a face and stays within a byte.
        std::memset(lr.bits, (int)(f * 40), 16 * 4);
        ASSERT_EQ(cube->UnlockRect((D3dCubeFace)f, 0), D3D_OK);
    }
    // The cube is bound but not drawn: this part checks that every face locks and unlocks and that
    // the device accepts the texture.
    EXPECT_EQ(g.dev->SetTexture(0, cube), D3D_OK);
    g.dev->SetTexture(0, nullptr);
    cube->Release();
}

// A texture drawn over the whole 8 x 8 target: a pixel inside, read back.
uint32_t TexelDrawn(D3d9Device* dev, D3d9Texture* tex) {
    dev->SetTexture(0, tex);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1, 0);
    {
        Scene s(dev);
        dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        s.Rect(0, 0, 8, 8, kWhite);
    }
    dev->SetTexture(0, nullptr);
    // Index 9 is pixel (1, 1) only on a target 8 pixels wide, which callers must provide.
    return Pixels(dev)[9];
}

// A loader thread makes and fills a texture (as the background worker does
// inside the device lock); the device's thread then draws with it.
TEST(D3dGl, ATextureMadeOnAnotherThreadDrawsOnTheDevicesThread) {
    GL_DEVICE_OR_SKIP(g, 8, 8);
    // Carries the device to the thread and the texture back. It lives on the test's stack, so the
    // thread must be joined before the test reads it or returns.
    struct Job {
        D3d9Device* dev;
        D3d9Texture* tex;
    } job{g.dev, nullptr};
    OsThread* t = OsThreadCreate(
        [](void* p) {
            Job* j = static_cast<Job*>(p);
            j->tex = gltest::TextureOf(j->dev, 1, 1, D3DFMT_A8R8G8B8, &kGreen);
        },
        &job, 0, 0);
    ASSERT_NE(t, nullptr);
    // Once the join returns, the texture is complete and the write to job.tex is visible here, so
    // no further lock is needed.
    OsThreadJoin(t);
    ASSERT_NE(job.tex, nullptr);
    EXPECT_EQ(TexelDrawn(g.dev, job.tex), kGreen);
    job.tex->Release();
}

TEST(D3dGl, ForcedLossAndLostContextBothComeBackThroughReset) {
    GL_DEVICE_OR_SKIP(g, 8, 8);
    D3d9Texture* tex = gltest::TextureOf(g.dev, 1, 1, D3DFMT_A8R8G8B8, &kGreen);
    ASSERT_NE(tex, nullptr);

    // The first half drives the loss by hand, and the GL context itself is not given up. The
    // device must pass through lost and then not-reset, and only Reset brings it back to use.
    D3dHeadlessLoseDevice(g.dev);
    EXPECT_EQ(g.dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(g.dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3dHeadlessRegainDevice(g.dev);
    EXPECT_EQ(g.dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(g.dev->Reset(&g.pp), D3D_OK);
    EXPECT_EQ(g.dev->TestCooperativeLevel(), D3D_OK);

    // Here the GL context goes. No regain call is needed: TestCooperativeLevel moves straight on
    // to not-reset, and Reset has to build the GL objects again.
    D3dGlLoseContext(g.dev);
    EXPECT_EQ(g.dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(g.dev->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1, 0), D3D_OK) << "calls while lost succeed";
    EXPECT_EQ(g.dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Fatal on failure, since everything after it draws. The same parameters keep the target 8
    // pixels wide, as TexelDrawn needs.
    ASSERT_EQ(g.dev->Reset(&g.pp), D3D_OK);
    EXPECT_EQ(g.dev->TestCooperativeLevel(), D3D_OK);
    // The managed texture came back from its memory copy.
    EXPECT_EQ(TexelDrawn(g.dev, tex), kGreen);
    EXPECT_EQ(g.dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    tex->Release();
}

}  // namespace

// Immediate drawing routines: the primitives each records (type, vertices,
// colours, texture coordinates), the world shapes, and the device calls
// they turn into.
#include "vx2api/vx3d/vxdrawprim.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "vx2api/vx3d/vx3dscene_testkit.h"
#include "vx2api/vx3d/vxscenehooks.h"

namespace {

// What a vertex of a routine is expected to hold: a screen position in
// units, the stored colour word and the texture coordinates.
struct Want {
    f32 x, y;
    u32 colour;
    f32 u, v;
};

// Colours stored red first; the default screen material has no texture,
// so red, green and blue come out halved.
u32 Stored(u32 argb) {
    // Halving is a shift, so odd values round down (0xFF gives 0x7F), and alpha keeps its full
    // value. For example 0xFF8040C0 has halves 0x40, 0x20 and 0x60 and is stored as 0xFF602040.
    const u32 r = ((argb >> 16) & 0xFF) >> 1, g = ((argb >> 8) & 0xFF) >> 1, b = (argb & 0xFF) >> 1;
    return (argb & 0xFF000000u) | b << 16 | g << 8 | r;
}

// Adds nothing to VxDrawTest; it gives these tests a suite name of their own.
class DrawPrimTest : public VxDrawTest {};

TEST_F(DrawPrimTest, ScreenRoutines) {
    const u32 c = 0xFF8040C0u, s = Stored(c);
    // In units these are (1, 2), (10, 3) and (20, 4).
    const s32 pts[] = {16, 32, 160, 48, 320, 64};
    const f32 uvs[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    // Three records of seven floats, matching the 28-byte stride. The second starts at index 7, so
    // the first two points are (2, 3) and (4, 5) in units.
    f32 float28[3 * 7] = {};
    float28[0] = 32;
    float28[1] = 48;
    float28[7] = 64;
    float28[8] = 80;
    // One routine call with the single primitive it should record: its type and its vertices in
    // order.
    struct Case {
        const char* name;
        std::function<void()> draw;
        u32 type;
        std::vector<Want> vertices;
    };
    // The gradient's blue values 2, 4, 6 and 8 halve to 1, 2, 3 and 4, so a swapped corner would
    // show. The two cases without points still expect one primitive, with no vertices.
    const Case cases[] = {
        {"line", [&] { VxRndrLine2DFixed(16, 32, 160, 320, c, nullptr); }, VX_PRIM_LINES,
         {{1, 2, s, 0, 0}, {10, 20, s, 1, 1}}},
        // Two corners become two triangles.
        {"rectangle", [&] { VxRndrRect2DFixed(16, 32, 160, 320, c, nullptr); }, VX_PRIM_RECTANGLES,
         {{1, 2, s, 0, 0}, {11, 2, s, 1, 0}, {11, 22, s, 1, 1}, {11, 22, s, 1, 1}, {1, 22, s, 0, 1}, {1, 2, s, 0, 0}}},
        {"rectangle uv", [&] { VxRndrRect2DFixedUV(0, 0, 32, 16, 0.25f, 0.5f, 0.75f, 1, c, nullptr); },
         VX_PRIM_RECTANGLES,
         {{0, 0, s, 0.25f, 0.5f}, {2, 0, s, 0.75f, 0.5f}, {2, 1, s, 0.75f, 1}, {2, 1, s, 0.75f, 1},
          {0, 1, s, 0.25f, 1}, {0, 0, s, 0.25f, 0.5f}}},
        {"float rectangle", [&] { VxRndrRect2D(1.5f, 2.5f, 0.5f, 3, 4, c, nullptr); }, VX_PRIM_RECTANGLES,
         {{1.5f, 2.5f, s, 0, 0}, {4.5f, 2.5f, s, 1, 0}, {4.5f, 6.5f, s, 1, 1}, {4.5f, 6.5f, s, 1, 1},
          {1.5f, 6.5f, s, 0, 1}, {1.5f, 2.5f, s, 0, 0}}},
        {"outline", [&] { VxRndrRectOutline2DFixed(16, 16, 32, 48, c, nullptr); }, VX_PRIM_LINESTRIP,
         {{1, 1, s, 0, 0}, {3, 1, s, 1, 0}, {3, 4, s, 1, 1}, {1, 4, s, 0, 1}, {1, 1, s, 0, 0}}},
        {"gradient",
         [&] { VxRndrRectGradient2DFixed(0, 0, 16, 16, 0xFF000002u, 0xFF000004u, 0xFF000006u, 0xFF000008u, nullptr); },
         VX_PRIM_TRISTRIP,
         {{0, 0, 0xFF010000u, 0, 0}, {1, 0, 0xFF020000u, 1, 0}, {0, 1, 0xFF030000u, 0, 1}, {1, 1, 0xFF040000u, 1, 1}}},
        {"lines", [&] { VxRndrLines2DFixed(pts, uvs, 3, c, nullptr); }, VX_PRIM_LINES,
         {{1, 2, s, 0.1f, 0.2f}, {10, 3, s, 0.3f, 0.4f}, {20, 4, s, 0.5f, 0.6f}}},
        {"lines without uvs", [&] { VxRndrLines2DFixed(pts, nullptr, 2, c, nullptr); }, VX_PRIM_LINES,
         {{1, 2, s, 0, 0}, {10, 3, s, 0, 0}}},
        {"strip", [&] { VxRndrTriStrip2DFixed(pts, nullptr, 3, c, nullptr); }, VX_PRIM_TRISTRIP,
         {{1, 2, s, 0, 0}, {10, 3, s, 0, 0}, {20, 4, s, 0, 0}}},
        {"no points", [&] { VxRndrLines2DFixed(pts, nullptr, 0, c, nullptr); }, VX_PRIM_LINES, {}},
        {"negative count", [&] { VxRndrTriStrip2DFixed(pts, nullptr, -3, c, nullptr); }, VX_PRIM_TRISTRIP, {}},
        {"float points", [&] { EXPECT_EQ(VxRndrLines2D(float28, nullptr, 2), 1); }, VX_PRIM_LINES,
         {{2, 3, Stored(0xFFFFFFFFu), 0, 0}, {4, 5, Stored(0xFFFFFFFFu), 0, 0}}},
    };
    for (const Case& k : cases) {
        // Starts the recording afresh, so that the primitive found below belongs to this case
        // alone.
        list_->Build();
        k.draw();
        const std::vector<const VxGeomPrim*> prims = Prims();
        // An assertion rather than an expectation, because prims[0] is read next; the same goes
        // for the vertex count before the loop.
        ASSERT_EQ(prims.size(), 1u) << k.name;
        EXPECT_EQ(prims[0]->type, k.type) << k.name;
        const std::vector<VxImmVertex> v = Vertices(prims[0]);
        ASSERT_EQ(v.size(), k.vertices.size()) << k.name;
        for (size_t i = 0; i < v.size(); ++i) {
            // Positions are turned back into units for the comparison, hence the tolerance.
            EXPECT_NEAR(ScreenX(v[i]), k.vertices[i].x, 1e-3f) << k.name << " " << i;
            EXPECT_NEAR(ScreenY(v[i]), k.vertices[i].y, 1e-3f) << k.name << " " << i;
            EXPECT_EQ(v[i].colour, k.vertices[i].colour) << k.name << " " << i;
            EXPECT_FLOAT_EQ(v[i].u, k.vertices[i].u) << k.name << " " << i;
            EXPECT_FLOAT_EQ(v[i].v, k.vertices[i].v) << k.name << " " << i;
        }
    }
    // The float rectangle keeps its depth; fixed ones lie at 0.
    list_->Build();
    // Checks that the depth survives its trip as a bit pattern: a converted 0.5 would come back as
    // 0.
    VxRndrRect2D(0, 0, 0.5f, 1, 1, c, nullptr);
    EXPECT_FLOAT_EQ(Vertices(Prims()[0])[0].z, 0.5f);
    list_->Build();
    VxRndrRect2DFixed(0, 0, 16, 16, c, nullptr);
    EXPECT_EQ(Vertices(Prims()[0])[0].z, 0.0f);
}

TEST_F(DrawPrimTest, TexturedMaterialsGetFullIntensity) {
    VxMaterial* m = VxMaterialCreate(0, 1, 0);
    // A nonzero texture is what separates this material from the default one, whose colours are
    // halved.
    m->texture = 1;
    VxRndrRect2DFixed(0, 0, 16, 16, 0x80FF8040u, m);
    const VxImmVertex v = Vertices(Prims()[0])[0];
    // Red and blue change places, but no byte is halved: 0xFF, 0x80 and 0x40 come back whole, and
    // so does alpha.
    EXPECT_EQ(v.colour, 0x804080FFu);
}

TEST_F(DrawPrimTest, WorldRoutines) {
    // The 7s fill the unread words; a routine reading at the wrong offset would bring one of them
    // into the vertex.
    const VxWorldVertex a{1, 2, 3, {7, 7, 7}, 0xFF102030u, 0.5f, 0.25f};
    const VxWorldVertex b{4, 5, 6, {7, 7, 7}, 0xFF405060u, 1, 1};
    EXPECT_EQ(VxRndrLine3D(&a, &b, nullptr, nullptr), 1);
    VxRndrDebugLine3D(0, 0, 0, 1, 1, 1, 0xFFFFFFFFu);
    const VxVec p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 1, 0};
    VxRndrTriOutline3D(&p0, &p1, &p2, 0xFF00FF00u);
    const VxWorldVertex strip[4] = {a, b, a, b};
    EXPECT_EQ(VxRndrTriStrip3D(strip, 4, nullptr, nullptr), 1);
    // Returns 1 like the others but records nothing, which is why six calls leave five primitives.
    EXPECT_EQ(VxRndrTriStrip3D(strip, 0, nullptr, nullptr), 1);  // nothing opened
    // The count in last place picks the overload that forwards to the other.
    EXPECT_EQ(VxRndrTriStrip3D(strip, (VxMaterial*)nullptr, (const VuMtx*)nullptr, 3), 1);
    const std::vector<const VxGeomPrim*> prims = Prims();
    ASSERT_EQ(prims.size(), 5u);
    EXPECT_EQ(prims[0]->type, VX_PRIM_LINES);
    std::vector<VxImmVertex> v = Vertices(prims[0]);
    ASSERT_EQ(v.size(), 2u);
    // The second vertex is b, the first a; between them position, texture coordinates and colour
    // are sampled.
    EXPECT_EQ(v[1].x, 4.0f);
    EXPECT_EQ(v[1].z, 6.0f);
    EXPECT_EQ(v[0].u, 0.5f);
    EXPECT_EQ(v[0].colour, Stored(0xFF102030u));
    EXPECT_EQ(Vertices(prims[1]).size(), 2u);
    v = Vertices(prims[2]);
    EXPECT_EQ(prims[2]->type, VX_PRIM_LINESTRIP);
    ASSERT_EQ(v.size(), 4u);  // back to the first point
    EXPECT_EQ(v[3].x, 0.0f);
    EXPECT_EQ(v[1].x, 1.0f);
    EXPECT_EQ(prims[3]->type, VX_PRIM_TRISTRIP);
    EXPECT_EQ(prims[3]->vertexCount, 4u);
    EXPECT_EQ(prims[4]->vertexCount, 3u);
}

TEST_F(DrawPrimTest, BoxHasSixFacesOfTwoTriangles) {
    // The half sizes 1, 2 and 3 differ, so a coordinate on the wrong axis cannot pass the check on
    // absolute values.
    const VxVec lo{-1, -2, -3}, hi{1, 2, 3};
    VxRndrBox3D(&lo, &hi, nullptr, 0xFFFFFFFFu);
    const std::vector<const VxGeomPrim*> prims = Prims();
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0]->type, VX_PRIM_TRIANGLES);
    const std::vector<VxImmVertex> v = Vertices(prims[0]);
    ASSERT_EQ(v.size(), 36u);
    // Face by face: every vertex on the face's plane, the two triangles
    // covering its four corners; z = min first, then z = max.
    for (int f = 0; f < 6; ++f) {
        // Counts, for each axis, how many of the face's six vertices share the coordinate of its
        // first one.
        int onX = 0, onY = 0, onZ = 0;
        for (int k = 0; k < 6; ++k) {
            const VxImmVertex& p = v[f * 6 + k];
            EXPECT_TRUE(std::fabs(p.x) == 1 && std::fabs(p.y) == 2 && std::fabs(p.z) == 3);
            onX += p.x == v[f * 6].x;
            onY += p.y == v[f * 6].y;
            onZ += p.z == v[f * 6].z;
        }
        // A flat face keeps exactly one coordinate fixed. None fixed would mean corners from
        // different faces, and two would mean the face has shrunk to a line.
        EXPECT_EQ((onX == 6) + (onY == 6) + (onZ == 6), 1) << "face " << f;
    }
    // Vertices 0 and 6 open the first and second face, which pins the order of those two.
    EXPECT_EQ(v[0].z, -3.0f);
    EXPECT_EQ(v[6].z, 3.0f);
}

TEST_F(DrawPrimTest, AxesAndWireSpheres) {
    VxRndrAxes(nullptr, 2.0f, nullptr);
    std::vector<const VxGeomPrim*> prims = Prims();
    // One list for the shafts and three strips for the heads.
    ASSERT_EQ(prims.size(), 4u);
    std::vector<VxImmVertex> v = Vertices(prims[0]);
    ASSERT_EQ(v.size(), 6u);
    // Odd vertices are the shaft ends, even ones the origin; the colour is read from the even
    // ones.
    EXPECT_EQ(v[1].x, 2.0f);
    EXPECT_EQ(v[3].y, 2.0f);
    EXPECT_EQ(v[5].z, 2.0f);
    EXPECT_EQ(v[0].colour, Stored(0xFFFF0000u));
    EXPECT_EQ(v[2].colour, Stored(0xFF00FF00u));
    EXPECT_EQ(v[4].colour, Stored(0xFF0000FFu));
    for (int h = 1; h <= 3; ++h) {
        EXPECT_EQ(prims[h]->type, VX_PRIM_LINESTRIP);
        EXPECT_EQ(prims[h]->vertexCount, 3u);
    }
    // prims[2] is the green head. With length 2 its first point is (0, 0.8 * 2, 0.1 * 2), so y is
    // 1.6 and z 0.2.
    v = Vertices(prims[2]);
    EXPECT_FLOAT_EQ(v[0].y, 1.6f);
    EXPECT_FLOAT_EQ(v[0].z, 0.2f);
    // Spheres: one strip through every meridian, then the circles of latitude.
    struct Case {
        s32 n;
        std::vector<u32> counts;
    };
    // Eight segments give 4 meridians of 9 points and 3 circles. Three give one meridian of 4
    // points and no circle. Nine also give 4 meridians, since 9 / 2 rounds down, but with 10
    // points each.
    const Case cases[] = {{8, {4 * 9, 9, 9, 9}}, {3, {1 * 4}}, {9, {4 * 10, 10, 10, 10}}};
    for (const Case& c : cases) {
        list_->Build();
        VxRndrWireSphere(nullptr, 0xFFFFFFFFu, c.n, nullptr);
        prims = Prims();
        ASSERT_EQ(prims.size(), c.counts.size()) << c.n;
        for (size_t i = 0; i < prims.size(); ++i) EXPECT_EQ(prims[i]->vertexCount, c.counts[i]) << c.n << " " << i;
        // With no matrix the points must lie at distance 1 from the origin, whatever the segment
        // count.
        for (const VxGeomPrim* p : prims)
            for (const VxImmVertex& q : Vertices(p)) EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-3f);
        const VxImmVertex pole = Vertices(prims[0])[0];
        // The strip has to begin at the pole, where one meridian passes into the next.
        EXPECT_NEAR(pole.y, 1.0f, 1e-4f);
    }
    list_->Build();
    // Zero is below VX_DRAW_SPHERE_MIN: the call warns and opens no primitive.
    VxRndrWireSphere(nullptr, 0xFFFFFFFFu, 0, nullptr);
    EXPECT_TRUE(Prims().empty());
    EXPECT_TRUE(Reported("segments refused"));
}

// Through the normal handler table on the headless device: each routine
// reaches the device as one draw of the right type and count.
TEST_F(DrawPrimTest, RoutinesReachTheDevice) {
    // The corners of a 10 by 10 square, in sixteenths.
    const s32 pts[] = {0, 0, 160, 0, 160, 160, 0, 160};
    VxRndrRect2DFixed(16, 16, 160, 160, 0xFFFFFFFFu, nullptr);
    VxRndrLine2DFixed(0, 0, 160, 160, 0xFFFFFFFFu, nullptr);
    VxRndrRectOutline2DFixed(0, 0, 160, 160, 0xFFFFFFFFu, nullptr);
    VxRndrTriStrip2DFixed(pts, nullptr, 4, 0xFFFFFFFFu, nullptr);
    VxRndrLines2DFixed(pts, nullptr, 0, 0xFFFFFFFFu, nullptr);  // empty: no draw
    const VxVec lo{0, 0, 0}, hi{1, 1, 1};
    VxRndrBox3D(&lo, &hi, nullptr, 0xFFFFFFFFu);
    // Four segments give 2 meridians in one strip and a single circle, so two draws.
    VxRndrWireSphere(nullptr, 0xFFFFFFFFu, 4, nullptr);
    // The arguments are primitive type, primitive count, data and vertex stride. The count is of
    // lines or triangles, not vertices: the box's 36 vertices are 12 triangles, and a strip of 10
    // points is 9 lines.
    const std::vector<std::string> want = {
        "DrawPrimitiveUP(4, 2, data, 24)",  // the rectangle: two triangles
        "DrawPrimitiveUP(2, 1, data, 24)",  // one line
        "DrawPrimitiveUP(3, 4, data, 24)",  // the outline's four edges
        "DrawPrimitiveUP(5, 2, data, 24)",  // two strip triangles
        "DrawPrimitiveUP(4, 12, data, 24)",  // the box
        "DrawPrimitiveUP(3, 9, data, 24)",   // the meridians: 2 x 5 points
        "DrawPrimitiveUP(3, 4, data, 24)",   // one circle of latitude
    };
    // Compares the whole log, so an extra draw or a changed order fails too.
    EXPECT_EQ(DrawLog(), want);
}

TEST_F(DrawPrimTest, DebugLineServesTheSceneSide) {
    VxDrawPrimRegisterHooks();
    const VxVec a{1, 2, 3}, b{4, 5, 6};
    // Calls through the hook table as the scene side would, which covers both the registration and
    // the adapter behind it.
    VxSceneGetHooks()->debugLine(&a, &b, 0xFF00FF00u);
    // The hooks are reset before the assertions, so a failed one cannot leave the hook set for
    // later tests.
    VxSceneSetHooks(nullptr);
    const std::vector<const VxGeomPrim*> prims = Prims();
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(Vertices(prims[0])[1].y, 5.0f);
}

}  // namespace

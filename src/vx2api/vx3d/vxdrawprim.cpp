// Immediate drawing routines.
//
// Small routines the HUD, the GUI, the editors, the time bars and the
// renderer's own debug displays draw with. Each opens one immediate
// primitive (on screen or in the world), writes its vertices and closes it;
// none keeps state of its own. Screen routines take fixed coordinates in
// sixteenths of a unit of the current 2D coordinate mode, or floats as they
// are, at depth 0 unless given one; world routines take positions under a
// matrix. Colours are the immediate colour word; a material without a
// texture draws them at half intensity. A vertex the routine does not give
// texture coordinates gets (0, 0), so nothing is left from an earlier frame.
#include "vx2api/vx3d/vxdrawprim.h"

#include <cstring>

#include "vx2api/vx3d/pc/vxgobj.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/vxscenehooks.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// Colours here are written alpha, red, green, blue from the top byte down.
constexpr u32 kOpaqueWhite = 0xFFFFFFFFu;
constexpr u32 kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

// Returns the bit pattern of a float, because VxRndrAddVertex2D takes its depth as a word. A plain
// cast would convert the value instead: 0.5f must arrive as 0x3F000000, where a cast would give 0.
u32 Bits(f32 f) {
    u32 w;
    std::memcpy(&w, &f, 4);
    return w;
}

// Colour and texture coordinates are set before the position, since adding the vertex is the step
// that uses them. z is the bit pattern of a float, so callers holding a float depth pass it
// through Bits first.
void Vertex2D(f32 x, f32 y, u32 z, u32 colour, f32 u, f32 v) {
    VxRndrSetVertexColour(colour);
    VxRndrSetVertexUV(u, v);
    VxRndrAddVertex2D(x, y, z);
}

// Turns sixteenths into units after the conversion to float, so fractions survive: 24 becomes 1.5,
// not 1. The depth word 0 is also the bit pattern of 0.0f, so it needs no Bits.
void Fixed(s32 x, s32 y, u32 colour, f32 u, f32 v) {
    Vertex2D((f32)x * VX_DRAW_FIXED, (f32)y * VX_DRAW_FIXED, 0, colour, u, v);
}

// The default u and v let the plain shapes leave them out while a value is still set for each
// vertex.
void Vertex3D(f32 x, f32 y, f32 z, u32 colour, f32 u = 0.0f, f32 v = 0.0f) {
    VxRndrSetVertexColour(colour);
    VxRndrSetVertexUV(u, v);
    VxRndrAddVertex3D(x, y, z);
}

// Passes on a record's position, colour and texture coordinates, skipping its three unread words.
void World(const VxWorldVertex& r) { Vertex3D(r.x, r.y, r.z, r.colour, r.u, r.v); }

// Shared body of the fixed line and strip lists. count is in points, so points, and uvs when
// given, must hold 2 * count entries; point 2 is read from entries 4 and 5.
void PointList2D(u32 type, const s32* points, const f32* uvs, s32 count, u32 colour, VxMaterial* material) {
    VxRndrBeginPrim2D(type, VX_DRAW_FORMAT_TEXTURED, material);
    // With null points or a count of zero or less the loop does not run, but the primitive is
    // still opened and closed, which records an empty one.
    for (s32 i = 0; points && i < count; ++i)
        Fixed(points[2 * i], points[2 * i + 1], colour, uvs ? uvs[2 * i] : 0.0f, uvs ? uvs[2 * i + 1] : 0.0f);
    VxRndrEndPrim();
}

// Fits VxRndrDebugLine3D to the scene hook, which hands over pointers. If either end is null, no
// primitive is opened.
void DebugLine(const VxVec* a, const VxVec* b, u32 colour) {
    if (a && b) VxRndrDebugLine3D(a->x, a->y, a->z, b->x, b->y, b->z, colour);
}

}  // namespace

// ---------------------------------------------------------------- screen

void VxRndrLine2DFixed(s32 x0, s32 y0, s32 x1, s32 y1, u32 colour, VxMaterial* material) {
    VxRndrBeginPrim2D(VX_PRIM_LINES, VX_DRAW_FORMAT_TEXTURED, material);
    Fixed(x0, y0, colour, 0, 0);
    // The texture runs from (0, 0) to (1, 1) along the line.
    Fixed(x1, y1, colour, 1, 1);
    VxRndrEndPrim();
}

void VxRndrRect2DFixed(s32 x, s32 y, s32 width, s32 height, u32 colour, VxMaterial* material) {
    VxRndrRect2DFixedUV(x, y, width, height, 0, 0, 1, 1, colour, material);
}

void VxRndrRect2DFixedUV(s32 x, s32 y, s32 width, s32 height, f32 ua, f32 va, f32 ub, f32 vb, u32 colour,
                         VxMaterial* material) {
    // Two opposite corners are enough for this primitive type; the missing ones are filled in
    // further down, making six vertices in all.
    VxRndrBeginPrim2D(VX_PRIM_RECTANGLES, VX_DRAW_FORMAT_TEXTURED, material);
    Fixed(x, y, colour, ua, va);
    // The far corner is summed while still in sixteenths: x 16 and width 160 give 176, which is 11
    // units.
    Fixed(x + width, y + height, colour, ub, vb);
    VxRndrEndPrim();
}

void VxRndrRect2D(f32 x, f32 y, f32 z, f32 width, f32 height, u32 colour, VxMaterial* material) {
    VxRndrRect2DUV(x, y, z, width, height, 0, 0, 1, 1, colour, material);
}

void VxRndrRect2DUV(f32 x, f32 y, f32 z, f32 width, f32 height, f32 ua, f32 va, f32 ub, f32 vb, u32 colour,
                    VxMaterial* material) {
    VxRndrBeginPrim2D(VX_PRIM_RECTANGLES, VX_DRAW_FORMAT_TEXTURED, material);
    // Both corners get the same depth, so the rectangle lies flat on the screen. Positions are not
    // scaled by VX_DRAW_FIXED here.
    Vertex2D(x, y, Bits(z), colour, ua, va);
    Vertex2D(x + width, y + height, Bits(z), colour, ub, vb);
    VxRndrEndPrim();
}

void VxRndrRectOutline2DFixed(s32 x, s32 y, s32 width, s32 height, u32 colour, VxMaterial* material) {
    VxRndrBeginPrim2D(VX_PRIM_LINESTRIP, VX_DRAW_FORMAT_TEXTURED, material);
    Fixed(x, y, colour, 0, 0);
    Fixed(x + width, y, colour, 1, 0);
    Fixed(x + width, y + height, colour, 1, 1);
    Fixed(x, y + height, colour, 0, 1);
    // The first corner comes again to close the strip: five vertices make four edges.
    Fixed(x, y, colour, 0, 0);
    VxRndrEndPrim();
}

void VxRndrRectGradient2DFixed(s32 x, s32 y, s32 width, s32 height, u32 c0, u32 c1, u32 c2, u32 c3,
                               VxMaterial* material) {
    // The strip goes left, right, left, right, so its triangles are corners 0, 1, 2 and 1, 2, 3.
    // Listing the corners around the edge instead would leave part of the rectangle uncovered.
    VxRndrBeginPrim2D(VX_PRIM_TRISTRIP, VX_DRAW_FORMAT_TEXTURED, material);
    Fixed(x, y, c0, 0, 0);
    Fixed(x + width, y, c1, 1, 0);
    Fixed(x, y + height, c2, 0, 1);
    Fixed(x + width, y + height, c3, 1, 1);
    VxRndrEndPrim();
}

void VxRndrLines2DFixed(const s32* points, const f32* uvs, s32 count, u32 colour, VxMaterial* material) {
    // Points are used in pairs, each pair a separate line, so four points make two lines.
    PointList2D(VX_PRIM_LINES, points, uvs, count, colour, material);
}

void VxRndrTriStrip2DFixed(const s32* points, const f32* uvs, s32 count, u32 colour, VxMaterial* material) {
    PointList2D(VX_PRIM_TRISTRIP, points, uvs, count, colour, material);
}

int VxRndrLines2D(const f32* points, VxMaterial* material, s32 count) {
    VxRndrBeginPrim2D(VX_PRIM_LINES, VX_DRAW_FORMAT_TEXTURED, material);
    // Walks by bytes because the stride is in bytes: 28 is seven floats, so point 1 starts at
    // float 7. The two floats are copied out of the record and the rest is skipped.
    const u8* p = (const u8*)points;
    for (s32 i = 0; p && i < count; ++i, p += VX_DRAW_POINT_STRIDE) {
        f32 xy[2];
        std::memcpy(xy, p, sizeof xy);
        Vertex2D(xy[0] * VX_DRAW_FIXED, xy[1] * VX_DRAW_FIXED, 0, kOpaqueWhite, 0, 0);
    }
    VxRndrEndPrim();
    return 1;
}

// ---------------------------------------------------------------- world

int VxRndrLine3D(const VxWorldVertex* a, const VxWorldVertex* b, VxMaterial* material, const VuMtx* matrix) {
    VxRndrBeginPrim3D(VX_PRIM_LINES, VX_DRAW_FORMAT_TEXTURED, material, matrix);
    // A null end leaves the primitive empty but still closed, and the result is 1 either way.
    if (a && b) {
        World(*a);
        World(*b);
    }
    VxRndrEndPrim();
    return 1;
}

void VxRndrDebugLine3D(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1, u32 colour) {
    // With the identity matrix the ends are taken as world positions.
    VxRndrBeginPrim3D(VX_PRIM_LINES, VX_DRAW_FORMAT_PLAIN, nullptr, &VxMtxIdentity);
    Vertex3D(x0, y0, z0, colour);
    Vertex3D(x1, y1, z1, colour);
    VxRndrEndPrim();
}

void VxRndrDebugLine3DUV(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1, u32 colour) {
    VxRndrBeginPrim3D(VX_PRIM_LINES, VX_DRAW_FORMAT_PLAIN, nullptr, &VxMtxIdentity);
    Vertex3D(x0, y0, z0, colour, 0, 0);
    // Apart from these texture coordinates the line is drawn as in VxRndrDebugLine3D.
    Vertex3D(x1, y1, z1, colour, 1, 1);
    VxRndrEndPrim();
}

void VxRndrTriOutline3D(const VxVec* p0, const VxVec* p1, const VxVec* p2, u32 colour) {
    // Checked before the primitive is opened, so a missing corner records nothing at all.
    if (!p0 || !p1 || !p2) return;
    VxRndrBeginPrim3D(VX_PRIM_LINESTRIP, VX_DRAW_FORMAT_PLAIN, nullptr, &VxMtxIdentity);
    for (const VxVec* p : {p0, p1, p2, p0}) Vertex3D(p->x, p->y, p->z, colour);
    VxRndrEndPrim();
}

int VxRndrTriStrip3D(const VxWorldVertex* records, s32 count, const VuMtx* matrix, VxMaterial* material) {
    // Leaves before opening a primitive, unlike the 2D point lists, which record an empty one. The
    // result is still 1.
    if (count <= 0 || !records) return 1;
    VxRndrBeginPrim3D(VX_PRIM_TRISTRIP, VX_DRAW_FORMAT_TEXTURED, material, matrix);
    for (s32 i = 0; i < count; ++i) World(records[i]);
    VxRndrEndPrim();
    return 1;
}

// The same strip with its arguments in another order. The types of the second and last arguments
// choose the overload.
int VxRndrTriStrip3D(const VxWorldVertex* records, VxMaterial* material, const VuMtx* matrix, s32 count) {
    return VxRndrTriStrip3D(records, count, matrix, material);
}

void VxRndrBox3D(const VxVec* minimum, const VxVec* maximum, const VuMtx* matrix, u32 colour) {
    if (!minimum || !maximum) return;
    // Corner i takes x from bit 0, y from bit 1, z from bit 2 (1 the maximum).
    auto corner = [&](int i, f32* out) {
        // For example corner 5, binary 101, is maximum x, minimum y, maximum z.
        out[0] = (i & 1) ? maximum->x : minimum->x;
        out[1] = (i & 2) ? maximum->y : minimum->y;
        out[2] = (i & 4) ? maximum->z : minimum->z;
    };
    // z = min, z = max, then the four sides; each face as two triangles.
    static const u8 kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {1, 3, 7, 5}, {3, 2, 6, 7}, {2, 0, 4, 6}};
    VxRndrBeginPrim3D(VX_PRIM_TRIANGLES, VX_DRAW_FORMAT_PLAIN, nullptr, matrix);
    for (const u8* f : kFaces) {
        // Each row of kFaces goes around its face, neighbours differing in one bit, so corners 0,
        // 1, 2 and 0, 2, 3 of the row cover it without overlap. The rows are ordered so that the
        // cross product of a triangle's edges points out of the box when minimum is below maximum;
        // keep that order when changing the table. The total is 6 x 6 = 36 vertices.
        for (int k : {0, 1, 2, 0, 2, 3}) {
            f32 p[3];
            corner(f[k], p);
            Vertex3D(p[0], p[1], p[2], colour);
        }
    }
    VxRndrEndPrim();
}

void VxRndrAxes(const VuMtx* matrix, f32 l, VxMaterial* material) {
    // The three shafts share one line list, two vertices each, starting at the origin.
    VxRndrBeginPrim3D(VX_PRIM_LINES, VX_DRAW_FORMAT_PLAIN, material, matrix);
    Vertex3D(0, 0, 0, kRed);
    Vertex3D(l, 0, 0, kRed);
    Vertex3D(0, 0, 0, kGreen);
    Vertex3D(0, l, 0, kGreen);
    Vertex3D(0, 0, 0, kBlue);
    Vertex3D(0, 0, l, kBlue);
    VxRndrEndPrim();
    // Each head starts at 0.8 of the length and spreads 0.1 to either side. For l = 2 the red head
    // runs (1.6, -0.2, 0), (2, 0, 0), (1.6, 0.2, 0), with the tip in the middle.
    const f32 a = 0.8f * l, b = 0.1f * l;
    const struct {
        f32 p[3][3];
        u32 colour;
    } heads[3] = {
        {{{a, -b, 0}, {l, 0, 0}, {a, b, 0}}, kRed},
        {{{0, a, b}, {0, l, 0}, {0, a, -b}}, kGreen},
        {{{0, b, a}, {0, 0, l}, {0, -b, a}}, kBlue},
    };
    for (const auto& h : heads) {
        // Each head is a strip of its own; a shared strip would draw links between the heads.
        VxRndrBeginPrim3D(VX_PRIM_LINESTRIP, VX_DRAW_FORMAT_PLAIN, material, matrix);
        for (const auto& p : h.p) Vertex3D(p[0], p[1], p[2], h.colour);
        VxRndrEndPrim();
    }
}

void VxRndrWireSphere(const VuMtx* matrix, u32 colour, s32 n, VxMaterial* material) {
    // Also keeps zero away from the division below. One segment passes, but n / 2 is then 0, so
    // the result is a single empty strip.
    if (n < VX_DRAW_SPHERE_MIN) {
        VX_WARNING("VxRndrWireSphere: %d segments refused", n);
        return;
    }
    // A full turn is 65536. The division rounds down: for n = 9 the step is 7281 and the last
    // point, at 65529, stops just short of closing the ring.
    const s32 d = 65536 / n;
    // Every meridian starts and ends at the pole (0, 1, 0): one strip runs
    // through them all without a visible link.
    VxRndrBeginPrim3D(VX_PRIM_LINESTRIP, VX_DRAW_FORMAT_PLAIN, material, matrix);
    // Each pass draws a full ring through both poles, so half a turn of rings covers the sphere.
    // For n = 8 that is 4 rings of 9 points, 36 vertices in one strip.
    for (s32 i = 0; i < n / 2; ++i) {
        const VxAngle a = i * d;
        for (s32 k = 0; k <= n; ++k) {
            const VxAngle b = k * d;
            // b is the angle down from the pole and a the angle around the y axis. The radius is
            // 1, so size and place come from the matrix.
            Vertex3D(VxAngSin(b) * VxAngSin(a), VxAngCos(b), VxAngSin(b) * VxAngCos(a), colour);
        }
    }
    VxRndrEndPrim();
    // Starts at 1 because circle 0 would be a point at the pole. n = 8 gives three circles, n = 3
    // none. The circles do not touch, so each needs its own strip.
    for (s32 i = 1; i < n / 2; ++i) {
        const VxAngle c = i * d;
        VxRndrBeginPrim3D(VX_PRIM_LINESTRIP, VX_DRAW_FORMAT_PLAIN, material, matrix);
        for (s32 k = 0; k <= n; ++k) {
            const VxAngle e = k * d;
            Vertex3D(VxAngSin(c) * VxAngSin(e), VxAngCos(c), VxAngSin(c) * VxAngCos(e), colour);
        }
        VxRndrEndPrim();
    }
}

void VxDrawPrimRegisterHooks() {
    // Starts from the hooks already set and replaces one entry, so the others are kept when the
    // table is set again.
    VxSceneHooks h = *VxSceneGetHooks();
    h.debugLine = DebugLine;
    VxSceneSetHooks(&h);
}

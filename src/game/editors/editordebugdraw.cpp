// The editors' debug drawing (see editordebugdraw.h). A line or triangle
// call opens a primitive of its kind when the batch has none open; callers
// end and begin again before switching kinds.
#include "game/editors/editordebugdraw.h"

#include <cmath>

#include "vx2api/vx3d/pc/vxgobj.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

// The one batch that the calls below share. Its state climbs from closed to begun to a kind, and
// tests such as state >= EDITOR_DRAW_LINES rely on that numeric order to tell that a primitive is
// open. A null matrix stands for the identity, so points are then world positions.
struct DrawState {
    VxMaterial* materials[2];
    bool made;
    int mode;
    int state;
    const VuMtx* matrix;
    u32 lastCount;
} g_draw;

// Null or the address of g_sinkCopy, so a caller's sink struct need not outlive EdDrawSetSink.
const EdDrawSink* g_sink = nullptr;
EdDrawSink g_sinkCopy;

VxMaterial* Material(u32 depthMode) { return EdDrawMakeMaterial(depthMode, -1.0f); }

void Open(u32 type) {
    if (g_sink) {
        g_sink->begin(type, g_draw.mode, g_draw.matrix);
        return;
    }
    VxRndrBeginPrim3D(type, VX_DRAW_FORMAT_PLAIN, g_draw.materials[g_draw.mode], g_draw.matrix ? g_draw.matrix : &VxMtxIdentity);
}

void Vertex(const VxVec& p, u32 colour) {
    if (g_sink) {
        g_sink->vertex(&p, colour);
        return;
    }
    VxRndrSetVertexColour(colour);
    VxRndrAddVertex3D(p.x, p.y, p.z);
}

// The batch open for a kind: false while nothing was begun or another kind is open.
bool Want(int kind) {
    // The primitive opens with the first shape rather than at begin, because only then is its kind
    // known. A closed batch equals neither kind, so its shapes are dropped.
    if (g_draw.state == EDITOR_DRAW_BEGUN) {
        Open(kind == EDITOR_DRAW_LINES ? VX_PRIM_LINES : VX_PRIM_TRIANGLES);
        g_draw.state = kind;
    }
    return g_draw.state == kind;
}

VxVec Add(const VxVec& a, const VxVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
VxVec Scale(const VxVec& a, f32 s) { return {a.x * s, a.y * s, a.z * s}; }

// Angle 0 lies on +Z for axes 0 and 1 and on +Y otherwise; a quarter turn (16384) reaches +Y for
// axis 0 and +X for the others.
VxVec OnCircle(int axis, f32 radius, VxAngle a) {
    const f32 s = VxAngSin(a) * radius, c = VxAngCos(a) * radius;
    if (axis == 0) return {0.0f, s, c};
    if (axis == 1) return {s, 0.0f, c};
    return {s, c, 0.0f};
}

VxVec Transform(const VuMtx& m, const VxVec& p) {
    return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12], p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
            p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}

// Scales the three low bytes by 220/256 and keeps the top one: 0xFF becomes 255 * 220 / 256 = 219.
// Each byte is masked out first so no product spills into its neighbour.
u32 Darken(u32 colour) {
    u32 out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) out |= (((colour >> shift) & 0xFF) * 220 / 256) << shift;
    return out;
}

}  // namespace

void EdDrawSetSink(const EdDrawSink* sink) {
    if (sink) {
        g_sinkCopy = *sink;
        g_sink = &g_sinkCopy;
    } else {
        g_sink = nullptr;
    }
}

VxMaterial* EdDrawMakeMaterial(u32 depthMode, f32 alpha) {
    VxMaterial* m = VxMaterialPoolBase() ? VxMaterialAllocDynamic(0) : nullptr;
    if (!m) return nullptr;
    // Translucent lines: depth-tested, or always passing to draw over the scene.
    m->renderFlags = (m->renderFlags & ~((3u << VX_RF_DEPTH_SHIFT) | VX_RF_BLEND_MASK)) | (depthMode << VX_RF_DEPTH_SHIFT) | 1u;
    if (alpha >= 0.0f) m->alpha = alpha;
    VxMaterialUpdate(m);
    return m;
}

void EdDrawBegin(int mode) {
    if (!g_draw.made && !g_sink) {
        g_draw.materials[0] = Material(0);
        g_draw.materials[1] = Material(3);
        g_draw.made = g_draw.materials[0] && g_draw.materials[1];
    }
    // An open primitive took the old mode when it opened, so it is ended before the mode changes.
    if (g_draw.state >= EDITOR_DRAW_LINES) EdDrawEnd();
    g_draw.mode = mode == 1 ? 1 : 0;
    g_draw.state = EDITOR_DRAW_BEGUN;
}

void EdDrawEnd() {
    // Cleared first so that a batch which was begun but drew nothing reports 0; no primitive was
    // opened for it, so there is none to end.
    g_draw.lastCount = 0;
    if (g_draw.state >= EDITOR_DRAW_LINES) g_draw.lastCount = g_sink ? g_sink->end() : VxRndrEndPrim();
    g_draw.state = EDITOR_DRAW_CLOSED;
}

int EdDrawState() { return g_draw.state; }
u32 EdDrawLastCount() { return g_draw.lastCount; }

void EdDrawLine(const VxVec* a, const VxVec* b, u32 colour) {
    // The null checks come before Want, so a rejected call neither opens a primitive nor fixes the
    // batch's kind.
    if (!a || !b || !Want(EDITOR_DRAW_LINES)) return;
    Vertex(*a, colour);
    Vertex(*b, colour);
}

void EdDrawTriangle(const VxVec* a, const VxVec* b, const VxVec* c, u32 colour) {
    if (!a || !b || !c || !Want(EDITOR_DRAW_TRIANGLES)) return;
    Vertex(*a, colour);
    Vertex(*b, colour);
    Vertex(*c, colour);
}

void EdDrawCross(const VxVec* centre, f32 size, u32 colour) {
    if (!centre) return;
    const VxVec& c = *centre;
    for (int axis = 0; axis < 3; ++axis) {
        VxVec d{0.0f, 0.0f, 0.0f};
        (&d.x)[axis] = size;
        const VxVec a{c.x - d.x, c.y - d.y, c.z - d.z}, b = Add(c, d);
        EdDrawLine(&a, &b, colour);
    }
}

void EdDrawCircle(int axis, const VxVec* centre, f32 radius, u32 colour, s32 segments) {
    if (!centre || segments < 1) return;
    if (segments > 256) segments = 256;
    const s32 step = 65536 / segments;
    VxVec last = Add(*centre, OnCircle(axis, radius, 0));
    for (s32 i = 1; i <= segments; ++i) {
        // The step is rounded down, so the last point takes angle 0 to close the ring: 7 segments
        // step by 9362 and would stop at 65534 of 65536.
        const VxVec next = Add(*centre, OnCircle(axis, radius, (VxAngle)(i == segments ? 0 : i * step)));
        EdDrawLine(&last, &next, colour);
        last = next;
    }
}

void EdDrawBox(const VuMtx* matrix, f32 h, u32 colour) {
    if (!matrix) return;
    // Bits 0, 1 and 2 of a corner's index choose the signs of x, y and z, so corner 5 is (h, -h,
    // h).
    VxVec corner[8];
    for (int i = 0; i < 8; ++i)
        corner[i] = Transform(*matrix, {(i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h});
    // Corners that differ in one bit share an edge; starting only from the end with that bit clear
    // draws each of the 12 edges once.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) EdDrawLine(&corner[i], &corner[i | bit], colour);
    // Both diagonals of the +Y face, and the front (+Z) face marked from its -Y corners.
    EdDrawLine(&corner[2], &corner[7], colour);
    EdDrawLine(&corner[3], &corner[6], colour);
    const VxVec front = Transform(*matrix, {0.0f, 0.0f, h});
    EdDrawLine(&corner[4], &front, colour);
    EdDrawLine(&corner[5], &front, colour);
}

void EdDrawSphere(const VxVec* centre, f32 radius, f32 verticalScale, u32 colour) {
    if (!centre) return;
    constexpr int kLatitude = 16, kMeridians = 8, kSegments = 16;
    auto point = [&](VxAngle lat, VxAngle lon) {
        const f32 ring = VxAngCos(lat) * radius;
        return VxVec{centre->x + ring * VxAngSin(lon), centre->y + VxAngSin(lat) * radius * verticalScale,
                     centre->z + ring * VxAngCos(lon)};
    };
    for (int r = 1; r < kLatitude / 2; ++r) {  // rings every 1/16 turn between the poles
        // r runs from 1 to 7, giving latitudes -12288 to 12288; the poles at -16384 and 16384 are
        // left out, as their rings would shrink to points.
        const VxAngle lat = (VxAngle)(-16384 + r * 65536 / kLatitude);
        for (int s = 0; s < kSegments; ++s) {
            const VxVec a = point(lat, s * 65536 / kSegments), b = point(lat, (s + 1) * 65536 / kSegments);
            EdDrawLine(&a, &b, colour);
        }
    }
    for (int m = 0; m < kMeridians; ++m) {
        const VxAngle lon = (VxAngle)(m * 65536 / kMeridians);
        for (int s = 0; s < kSegments / 2; ++s) {
            const VxVec a = point(-16384 + s * 65536 / kSegments, lon), b = point(-16384 + (s + 1) * 65536 / kSegments, lon);
            EdDrawLine(&a, &b, colour);
        }
    }
}

void EdDrawArc(const VxVec* centre, f32 radius, int axis, VxAngle from, VxAngle to, u32 colour, s32 segments) {
    if (!centre) return;
    // segments counts a full turn, and the arc takes its share of them.
    if (segments <= 0) segments = 16;
    // The shorter way round.
    s32 sweep = (s32)(s16)(u16)((to - from) & 0xFFFF);
    // Exactly half a turn is equally short both ways; it is made to run forward.
    if (sweep == -32768) sweep = 32768;
    const s32 most = 65536 / segments;
    // Rounded up so that no step is wider than one segment of the full turn: a quarter turn at 16
    // segments gives (16384 + 4095) / 4096 = 4 steps. Equal angles give 0 steps and draw nothing.
    const s32 steps = sweep == 0 ? 0 : (std::abs(sweep) + most - 1) / most;
    VxVec last = Add(*centre, OnCircle(axis, radius, from));
    for (s32 i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on the end angle.
        const VxVec next = Add(*centre, OnCircle(axis, radius, (VxAngle)(from + sweep * i / steps)));
        EdDrawTriangle(centre, &last, &next, colour);
        last = next;
    }
}

// Draws a batch of its own, depth-tested, in the matrix's frame with the axis along Z. The
// caller's batch is finished by this call and the state is closed afterwards, so a caller must
// begin again before drawing more.
void EdDrawCone(const VuMtx* matrix, f32 halfLength, f32 bottomRadius, f32 topRadius, s32 segments, u32 colour,
                int bottomCap, int topCap) {
    if (!matrix) return;
    if (segments < 3) segments = 3;
    if (segments > 256) segments = 256;
    if (g_draw.state >= EDITOR_DRAW_LINES) EdDrawEnd();
    // Set before the first triangle, since Open reads it then, and cleared after the end so that
    // later batches return to world space.
    g_draw.matrix = matrix;
    EdDrawBegin(0);
    const VxVec bottomCentre{0.0f, 0.0f, -halfLength}, topCentre{0.0f, 0.0f, halfLength};
    for (s32 i = 0; i < segments; ++i) {
        const VxAngle a0 = (VxAngle)(i * 65536 / segments), a1 = (VxAngle)((i + 1) * 65536 / segments);
        const VxVec b0{VxAngSin(a0) * bottomRadius, VxAngCos(a0) * bottomRadius, -halfLength};
        const VxVec b1{VxAngSin(a1) * bottomRadius, VxAngCos(a1) * bottomRadius, -halfLength};
        const VxVec t0{VxAngSin(a0) * topRadius, VxAngCos(a0) * topRadius, halfLength};
        const VxVec t1{VxAngSin(a1) * topRadius, VxAngCos(a1) * topRadius, halfLength};
        // Neighbouring facets alternate in shade; an odd segment count leaves two plain ones side
        // by side where the ring closes.
        const u32 face = (i & 1) ? Darken(colour) : colour;
        EdDrawTriangle(&b0, &b1, &t1, face);
        EdDrawTriangle(&b0, &t1, &t0, face);
        if (bottomCap) EdDrawTriangle(&bottomCentre, &b1, &b0, colour);
        if (topCap) EdDrawTriangle(&topCentre, &t0, &t1, colour);
    }
    EdDrawEnd();
    g_draw.matrix = nullptr;
}

void EdDrawArrow(const VxVec* from, const VxVec* to, s32 segments, u32 colour, f32 minimumWidth, f32 maximumWidth,
                 f32 widthFactor, f32 widthAddend) {
    if (!from || !to) return;
    const VxVec d{to->x - from->x, to->y - from->y, to->z - from->z};
    const f32 length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Without length there is no direction to turn to; the test is written so that a NaN also
    // returns.
    if (!(length > 0.0f)) return;
    f32 r = length * 0.4f * widthFactor + widthAddend;
    if (r < minimumWidth) r = minimumWidth;
    if (r > maximumWidth) r = maximumWidth;
    // Turn Z onto d: a heading about Y, then a pitch about X.
    const f32 flat = std::sqrt(d.x * d.x + d.z * d.z);
    VuMtx m = VxMtxIdentity;
    if (flat > 0.0f) {
        VxMtxRotateX(&m, VxAngAtan2(-d.y, flat));
        VxMtxRotateY(&m, VxAngAtan2(d.x, d.z));
    } else {
        // Straight up or down there is no heading to find, so a quarter-turn pitch is enough.
        VxMtxRotateX(&m, d.y > 0.0f ? -16384 : 16384);
    }
    VuMtx shaft = m, head = m;
    // The shaft is centred at 0.4 of the way with half length 0.4, the head at 0.9 with 0.1, so
    // they meet at 0.8: a 2-unit arrow changes from shaft to head at 1.6.
    const VxVec shaftAt = Add(*from, Scale(d, 0.4f)), headAt{to->x - d.x * 0.1f, to->y - d.y * 0.1f, to->z - d.z * 0.1f};
    VxMtxSetTranslation(&shaft, &shaftAt);
    VxMtxSetTranslation(&head, &headAt);
    EdDrawCone(&shaft, 0.4f * length, r, r, segments, colour, 1, 0);
    EdDrawCone(&head, 0.1f * length, 1.6f * r, 0.0f, segments, colour, 1, 0);
}

// Lightning bolts.
//
// Game code queues up to 16 bolts a frame (more are dropped). At the draw
// each bolt is projected to the screen, cut into segments of about its
// segment length, bent by a sag that is 0 at both ends and full in the
// middle, and jittered sideways by a small 16-bit generator; every segment
// is two textured triangles of one 2D triangle list in a stage of its own.
// A bolt queued again into the same slot keeps its seed every second frame
// (the lowest bit of the count of completed draws), so its jitter changes
// at half the frame rate. A redraw shows the previous frame's bolts as they
// were: the draw works on a copy of each seed.
#include "vx2api/vx3d/vxlightning.h"

#include <cmath>

#include "vx2api/vx3d/pc/vxgobj.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxstage.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr f32 kNearW = 0.5f;
constexpr f32 kLeft = -50.0f, kRight = 700.0f, kTop = -50.0f, kBottom = 530.0f;

struct Params {
    VxMaterial* material;
    f32 uStart, vSide1, uEnd, vSide2;
};

struct State {
    VxLightningBolt bolts[VX_LIGHTNING_MAX];
    s32 count;
    s32 previous;
    u16 random;
    u32 draws;  // completed draws; bit 0 keeps the seeds
    Params params;
};
State g_bolt;

u32 Doubled(u32 c) { return c >= 128 ? 255u : c * 2; }

struct P4 {
    f32 x, y, z, w;
};

P4 Project(const VxVec& p) {
    const VuMtx& m = *VxCameraGetViewProjScreenMatrix();
    return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12], p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
            p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14],
            p.x * m.m[3] + p.y * m.m[7] + p.z * m.m[11] + m.m[15]};
}

void Vertex(f32 x, f32 y, f32 u, f32 v, u32 argb) {
    VxRndrSetVertexColour(argb);
    VxRndrSetVertexUV(u, v);
    VxRndrAddVertex2D(x, y, 0);
}

void DrawBolt(const VxLightningBolt& b, const Params& pr) {
    P4 s = Project(b.start), e = Project(b.end);
    if (s.w < kNearW && e.w < kNearW) return;
    // An end behind the near limit moves along the bolt to where w is 0.5.
    if (s.w < kNearW || e.w < kNearW) {
        P4& near = s.w < kNearW ? s : e;
        const P4& far = s.w < kNearW ? e : s;
        const f32 t = (kNearW - near.w) / (far.w - near.w);
        near = {near.x + (far.x - near.x) * t, near.y + (far.y - near.y) * t, near.z + (far.z - near.z) * t, kNearW};
    }
    const f32 sx = s.x / s.w, sy = s.y / s.w, ex = e.x / e.w, ey = e.y / e.w;
    const f32 screenWidth = (f32)VxRndrScreen.width;
    f32 nx = screenWidth / 240.0f * (ey - sy), ny = sx - ex;
    const f32 nl = std::sqrt(nx * nx + ny * ny);
    if (nl > 0.0f) {
        nx /= nl;
        ny /= nl;
    }
    nx *= screenWidth * 0.625f * b.width;
    ny *= b.width * 150.0f;
    f32 gx = b.sag.x, gy = b.sag.y;
    const f32 gl = std::sqrt(b.sag.x * b.sag.x + b.sag.y * b.sag.y + b.sag.z * b.sag.z);
    if (gl > 0.0f) {
        gx *= b.sagAmplitude / gl;
        gy *= b.sagAmplitude / gl;
    }
    const f32 dx = ex - sx, dy = ey - sy;
    const f32 length = std::sqrt(dx * dx + dy * dy);
    f32 step = length > 0.0f ? b.segmentLength / length : 1.0f;
    if (!(step > 0.0f) || step > 1.0f) step = 1.0f;
    const u32 argb = (b.colour & 0xFF00FF00u) | (b.colour & 0xFFu) << 16 | (b.colour >> 16 & 0xFFu);
    u32 seed = b.seed;
    f32 px = 0, py = 0, pt = 0;
    bool first = true;
    for (f32 t = 0.0f;; t += step) {
        const bool last = t >= 1.0f;
        f32 x, y;
        const f32 tt = last ? 1.0f : t;
        if (last) {
            x = ex;
            y = ey;
        } else {
            const f32 sag = VxAngSin((VxAngle)(t * 32768.0f));
            x = sx + t * dx + gx * sag;
            y = sy + t * dy + gy * sag;
            if (t < 1.0f - 1.5f * step && seed != 0) {
                seed = (seed * 9421u + 1u) & 0xFFFFu;
                const f32 w = s.w + t * (e.w - s.w);
                const f32 j = ((f32)(s32)(seed & 255u) - 128.0f) * b.jitter / w;
                x += nx * j;
                y += ny * j;
            }
        }
        if (!first) {
            const f32 x1 = px + nx, y1 = py + ny, x2 = x + nx, y2 = y + ny;
            const bool skip = (x1 < kLeft && x2 < kLeft) || (x1 > kRight && x2 > kRight) ||
                              (y1 < kTop && y2 < kTop) || (y1 > kBottom && y2 > kBottom);
            if (!skip) {
                const f32 u0 = pr.uEnd;
                const f32 u1 = pr.uEnd + (pr.uStart - pr.uEnd) * ((tt - pt) / step);
                Vertex(px + nx, py + ny, u0, pr.vSide1, argb);
                Vertex(x + nx, y + ny, u1, pr.vSide1, argb);
                Vertex(x - nx, y - ny, u1, pr.vSide2, argb);
                Vertex(px + nx, py + ny, u0, pr.vSide1, argb);
                Vertex(x - nx, y - ny, u1, pr.vSide2, argb);
                Vertex(px - nx, py - ny, u0, pr.vSide2, argb);
            }
        }
        if (last) break;
        first = false;
        px = x;
        py = y;
        pt = tt;
    }
}

}  // namespace

void VxRndrSetLightningParams(VxMaterial* material, f32 uStart, f32 vSide1, f32 uEnd, f32 vSide2) {
    g_bolt.params = {material, uStart, vSide1, uEnd, vSide2};
}

void VxRndrAddLightning(u8 type, const VxVec* start, const VxVec* end, const VxVec* sag, f32 width,
                        f32 segmentLength, f32 jitter, f32 sagAmplitude, u32 colour) {
    if (g_bolt.count >= VX_LIGHTNING_MAX || !start || !end) return;
    VxLightningBolt& b = g_bolt.bolts[g_bolt.count];
    b.start = *start;
    b.end = *end;
    b.sag = sag ? *sag : VxVec{0, 0, 0};
    b.width = width;
    b.segmentLength = segmentLength;
    b.jitter = jitter;
    b.sagAmplitude = sagAmplitude;
    b.type = type;
    b.colour = Doubled(colour >> 24 & 0xFF) << 24 | Doubled(colour & 0xFF) << 16 | Doubled(colour >> 8 & 0xFF) << 8 |
               Doubled(colour >> 16 & 0xFF);
    b.spare = 0;
    u32 k;
    if ((g_bolt.draws & 1) && b.seed != 0) {
        k = g_bolt.random;
    } else {
        k = (g_bolt.random * 9421u + 1u) & 0xFFFFu;
        b.seed = k;
    }
    g_bolt.random = (u16)((k * 12601u - 20870u) & 0xFFFFu);
    ++g_bolt.count;
}

void VxRndrDrawLightning(int redraw) {
    if (redraw) g_bolt.count = g_bolt.previous;
    if (!g_bolt.params.material || g_bolt.count == 0) {
        g_bolt.previous = 0;
        return;
    }
    VxRenderStageBegin(0, 0, 0);
    VxRndrPush2DCoordMode(0);
    VxRndrBeginPrim2D(VX_PRIM_TRIANGLES, 0, g_bolt.params.material);
    for (s32 i = 0; i < g_bolt.count; ++i) DrawBolt(g_bolt.bolts[i], g_bolt.params);
    VxRndrEndPrim();
    VxRndrPop2DCoordMode();
    VxRenderStageEnd();
    g_bolt.previous = g_bolt.count;
    g_bolt.count = 0;
    if (!redraw) ++g_bolt.draws;
}

void VxRndrDrawFrameEffects(int redraw) {
    VxRndrDrawLightning(redraw);
    VxRndrPendingStage.word[VX_STAGE_SHADOW_VOLUMES] = 1;
}

const VxLightningBolt* VxRndrLightningBolts(s32* count, s32* previousCount) {
    if (count) *count = g_bolt.count;
    if (previousCount) *previousCount = g_bolt.previous;
    return g_bolt.bolts;
}

u32 VxRndrLightningDraws() { return g_bolt.draws; }

void VxRndrLightningReset() { g_bolt = State{}; }

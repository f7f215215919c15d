// The bars over things (see statman.h).
//
// Each queued bar becomes a few quads in billboard units about its point,
// drawn in a matrix that faces the camera and is scaled by the bar's size
// factor, so far bars keep their size on screen and near ones shrink. The
// queue is drawn from the last bar to the first and then emptied.
#include "game/hud/hud/statman.h"

#include <cmath>
#include <new>

#include "game/hud/base/hudwindow.h"
#include "game/shell/levelheap.h"
#include "game/vehicles/base/colourlerp.h"
#include "vx2api/gamelib/vxbg.h"
#include "game/shell/modules.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guimanager.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdrawprim.h"

// Collects bars during a frame and turns them into camera-facing quads when the display is drawn.
// The constructor takes the queue from the level heap and publishes the object in g_statMan;
// EnterLevel then loads textures and builds materials on the main thread. AddBar stores a clamped
// copy of its arguments, DrawDisplay passes each bar with its view depth to StatBarQuads, and the
// quads come back with an index into the four materials. The fraction, alpha, size and quad
// functions use no module state.
StatMan* g_statMan = nullptr;

namespace {

constexpr u32 kGreen = 0x0000ff00u, kRed = 0x000000ffu, kEmpty = 0x00404040u, kGrey = 0x00808080u;

u32 WithAlpha(u32 rgb, f32 alpha) {
    const int a = alpha <= 0.0f ? 0 : (alpha >= 255.0f ? 255 : (int)alpha);
    return (rgb & 0x00ffffffu) | ((u32)a << 24);
}


// Blended, no depth write, both sides: the set a world-space overlay takes.
VxMaterial* BarMaterial(s32 texture) {
    VxMaterial* m = VxMaterialAlloc(1);
    if (!m) return nullptr;
    m->texture = (s16)texture;
    m->alpha = 1.0f;
    u32 f = m->renderFlags;
    // Texture 0 means untextured: bits 0x10000 and 0x20000 then keep the state the material came
    // with.
    f &= ~(0x300u | 0xC00u | 0x8000u | 0xEu | 0x20u | 0x1000u | (texture ? 0x10000u : 0u));
    f |= 0x4000u | 0x1u | 0x10u | 0x2000u | (texture ? 0x20000u : 0u);
    m->renderFlags = f;
    VxMaterialUpdate(m);
    return m;
}

}  // namespace

StatMan::StatMan(s32 cap) {
    Init(cap);
    g_statMan = this;
}

StatMan::~StatMan() {
    // Materials go before the textures they use.
    for (VxMaterial** m : {&inner, &outer, &icons, &plain})
        if (*m) {
            VxMaterialRelease(*m);
            *m = nullptr;
        }
    if (innerTexture) VxTexRelease((VxTexId)innerTexture);
    if (outerTexture) VxTexRelease((VxTexId)outerTexture);
    innerTexture = outerTexture = 0;
    if (g_statMan == this) g_statMan = nullptr;
}

void StatManRegister() {
    ThingFactoryRegister(MODULE_STATMAN, sizeof(StatMan), [](void* memory, u8**, u8**, u32 capacity) -> thing* {
        return new (memory) StatMan((s32)capacity);
    });
}

void StatMan::EnterLevel(LevelRecord*, u8** cursor, u8** end) {
    // The loader calls this on the worker: textures, materials and the GUI
    // are the main thread's, which makes them while the loader waits.
    VxBGOnMainThread([this, cursor, end] { SetUpDrawing(cursor, end); });
}

void StatMan::SetUpDrawing(u8** cursor, u8** end) {
    // A missing texture leaves its material without one.
    if (!innerTexture) innerTexture = (s32)VxTexLoad("gui\\gfx\\health_inner", cursor, end ? *end : nullptr);
    if (!outerTexture) outerTexture = (s32)VxTexLoad("gui\\gfx\\health_outer", cursor, end ? *end : nullptr);
    // A negative id becomes 0, which BarMaterial reads as no texture and the destructor as nothing
    // to release.
    if (innerTexture < 0) innerTexture = 0;
    if (outerTexture < 0) outerTexture = 0;
    if (!inner) inner = BarMaterial(innerTexture);
    if (!outer) outer = BarMaterial(outerTexture);
    if (!plain) plain = BarMaterial(0);
    if (!g_guiManager) return;
    sheet = HudFindIcon("hit_point_bar");
    healthIcon = HudFindIcon("hit_pointbar_health");
    red = HudFindStyle("lumari_red");
    blue = HudFindStyle("lumari_blue2");
    if (sheet) {
        // The sheet holds 8 columns by 4 rows of icons, the same grid StatBarQuads divides the
        // texture by.
        cell[0] = sheet->width / 8.0f;
        cell[1] = sheet->height / 4.0f;
        if (!icons) icons = BarMaterial(0);
    }
}

void StatMan::Init(s32 cap) {
    // Without memory, capacity becomes 0 and AddBar refuses everything.
    queue = cap > 0 ? static_cast<StatBar*>(LevelHeapAlloc((u32)(sizeof(StatBar) * (u32)cap), true)) : nullptr;
    capacity = queue ? cap : 0;
    count = 0;
}

f32 StatBarFraction(f32 f, bool squareRoot) {
    // NaN is the one value unequal to itself; it would slip through the clamps below.
    if (!(f == f)) return 0.0f;
    if (squareRoot && f > 0.0f) f = std::sqrt(f);
    // The floor comes after the root and spares 0: with the root, 0.0025 becomes 0.05, then 0.1,
    // while an empty bar stays empty.
    if (f > 0.0f && f <= 0.1f) f = 0.1f;
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

bool StatMan::AddBar(const VuVec& p, f32 height, f32 fraction, s32 segments, s32 kind, f32 extra, u8 squareRoot) {
    if (!queue || count >= capacity) return false;
    StatBar& b = queue[count++];
    b.position[0] = p.x;
    b.position[1] = p.y + 0.8f * height;
    b.position[2] = p.z;
    b.fraction = StatBarFraction(fraction, squareRoot != 0);
    b.kind = kind;
    s32 n = segments < 0 ? 0 : segments;
    if (n > kStatBarMaxSegments) n = kStatBarMaxSegments;
    b.segments = kind == STAT_BAR_HEALTH ? 0 : n;
    b.extra = extra;
    return true;
}

f32 StatBarAlpha(f32 depth, f32 extra) {
    f32 a;
    // Alpha rises from 0 at depth 2 to 128 at depth 3 and falls again from 70 to 90: depth 2.5 and
    // depth 80 both give 64. Depths behind the camera are negative and give 0.
    if (depth < 2.0f || depth > 90.0f)
        a = 0.0f;
    else if (depth < 3.0f)
        a = 128.0f * (depth - 2.0f);
    else if (depth > 70.0f)
        a = 128.0f * (90.0f - depth) / 20.0f;
    else
        a = 128.0f;
    return a * extra;
}

f32 StatBarSizeFactor(f32 depth) {
    // Size grows in step with depth below 10 and above 35, which offsets perspective shrinking:
    // depth 5 gives 0.5, depth 70 gives 2. Between them the world size is fixed.
    if (depth < 10.0f) return depth / 10.0f;
    if (depth > 35.0f) return depth / 35.0f;
    return 1.0f;
}

// Fills out from the start and returns the number used; out needs room for kStatQuadsMax, since a
// segmented bar takes one quad a segment.
int StatBarQuads(const StatBar& b, f32 depth, StatQuad* out) {
    const f32 alpha = StatBarAlpha(depth, b.extra);
    if (!(alpha > 0.0f)) return 0;
    switch (b.kind) {
        case STAT_BAR_SEGMENTS: {
            const s32 n = b.segments < 0 ? 0 : (b.segments > kStatBarMaxSegments ? kStatBarMaxSegments : b.segments);
            // The filled length in segments: 0.6 of 4 is 2.4, so two are green, the third is mixed
            // with share 0.4 and the fourth is empty.
            const f32 filled = b.fraction * (f32)n;
            for (s32 i = 0; i < n; ++i) {
                u32 rgb = kEmpty;
                if ((f32)i + 1.0f <= filled)
                    rgb = kGreen;
                else if ((f32)i < filled)
                    rgb = ColourLerp(kRed, kGreen, filled - (f32)i) & 0x00ffffffu;
                // Each segment is 2 units wide and the row is centred: 4 segments start at -4, -2,
                // 0 and 2.
                const f32 x = (f32)(-n + 2 * i);
                out[i] = StatQuad{x, -1.0f, x + 2.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, WithAlpha(rgb, alpha), STAT_MAT_PLAIN};
            }
            return n;
        }
        case STAT_BAR_ICON: {
            // Fraction 0.5 picks cell 16, column 0 of row 2. A full 1.0 gives 32 and is clamped to
            // the last cell, 31.
            s32 cellIndex = (s32)(b.fraction * 32.0f);
            cellIndex = cellIndex < 0 ? 0 : (cellIndex > 31 ? 31 : cellIndex);
            const f32 u = (f32)(cellIndex % 8) / 8.0f, v = (f32)(cellIndex / 8) / 4.0f;
            // The rows' colour pairs: red to amber, amber to green, green to
            // cyan, cyan to white, mixed by the fraction.
            static const u32 pairs[4][2] = {{0x0000ffu, 0x0080ffu}, {0x0080ffu, 0x00ff00u},
                                            {0x00ff00u, 0xffff00u}, {0xffff00u, 0xffffffu}};
            const u32 rgb = ColourLerp(pairs[cellIndex / 8][0], pairs[cellIndex / 8][1], b.fraction) & 0x00ffffffu;
            out[0] = StatQuad{-4.0f, -4.0f, 4.0f, 4.0f, u, v, u + 0.125f, v + 0.25f, WithAlpha(rgb, alpha), STAT_MAT_ICONS};
            return 1;
        }
        case STAT_BAR_MARKER:
            out[0] = StatQuad{-4.0f, -4.0f, 4.0f, 4.0f, 0.0f, 0.0f, 1.0f, 1.0f, WithAlpha(kGrey, alpha), STAT_MAT_PLAIN};
            return 1;
        case STAT_BAR_HEALTH:
            out[0] = StatQuad{-10.0f, -1.5f, 10.0f, 1.5f, 0.0f, 0.0f, 1.0f, 1.0f, WithAlpha(0xffffff, alpha), STAT_MAT_OUTER};
            // The fill is cut rather than squeezed: at 0.25 its right edge is -5 and its texture
            // ends at u 0.25. It follows the outer quad so that it is drawn over it.
            out[1] = StatQuad{-10.0f, -1.5f, b.fraction * 20.0f - 10.0f, 1.5f, 0.0f, 0.0f, b.fraction, 1.0f,
                              WithAlpha(0xffffff, alpha), STAT_MAT_INNER};
            return 2;
        default: return 0;
    }
}

void StatMan::DrawDisplay() {
    const VxCamera* c = VxCameraGetCurrent();
    if (c && queue) {
        const f32* m = c->matrix.m;
        // The order must match StatQuadMaterial, whose values index this array.
        VxMaterial* materials[4] = {inner, outer, icons, plain};
        for (s32 i = count - 1; i >= 0; --i) {
            const StatBar& b = queue[i];
            const f32 dx = b.position[0] - m[12], dy = b.position[1] - m[13], dz = b.position[2] - m[14];
            // Distance along the view axis, not straight-line distance; bars to the side fade like
            // those ahead at the same depth.
            const f32 depth = dx * m[8] + dy * m[9] + dz * m[10];
            StatQuad quads[kStatQuadsMax];
            const int n = StatBarQuads(b, depth, quads);
            const f32 k = StatBarSizeFactor(depth) * kStatBillboardUnit;
            // Facing the camera: its right and up axes, scaled, at the bar's point.
            VuMtx face;
            for (int r = 0; r < 3; ++r)
                for (int col = 0; col < 3; ++col) face.m[r * 4 + col] = r < 2 ? m[r * 4 + col] * k : m[r * 4 + col];
            face.m[3] = face.m[7] = face.m[11] = 0.0f;
            face.m[12] = b.position[0];
            face.m[13] = b.position[1];
            face.m[14] = b.position[2];
            face.m[15] = 1.0f;
            for (int q = 0; q < n; ++q) {
                const StatQuad& s = quads[q];
                VxWorldVertex v[4] = {};
                // Strip order is top left, top right, bottom left, bottom right. Larger y is up
                // but v runs down, so y1 goes with v0.
                const f32 xs[4] = {s.x0, s.x1, s.x0, s.x1}, ys[4] = {s.y1, s.y1, s.y0, s.y0};
                const f32 us[4] = {s.u0, s.u1, s.u0, s.u1}, vs[4] = {s.v0, s.v0, s.v1, s.v1};
                for (int j = 0; j < 4; ++j) {
                    v[j].x = xs[j];
                    v[j].y = ys[j];
                    v[j].colour = s.colour;
                    v[j].u = us[j];
                    v[j].v = vs[j];
                }
                VxRndrTriStrip3D(v, 4, &face, materials[s.material]);
            }
        }
    }
    // Emptied even when there was no camera, or undrawn bars would fill the queue and block later
    // ones.
    count = 0;
}

// scorchmarks: the ground decals of explosions and impacts (see
// scorchmarks.h).
#include "game/world/state/scorchmarks.h"

#include <cmath>

#include "game/shell/gamestate.h"
#include "game/shell/leveldata.h"
#include "game/shell/playview.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/geometries/trianglegeom.h"
#include "vx2api/vx3d/pc/vxgobj.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxmath/vxrand.h"

ScorchMarks g_scorchMarks{};
// Must equal the number of marks with SCORCH_IN_USE set, because TakeSlot relies on it to tell a
// full store. Free and AddScorchMark therefore look at the flag before they change the count.
s32 g_scorchMarkCount = 0;

namespace {

VxMaterial* g_materials[SCORCH_MATERIALS] = {};
// The order must match ScorchMaterial. Within each ground type the burnt texture follows the
// cracks, since Build picks it by adding one.
const char* const kMaterialNames[SCORCH_MATERIALS] = {
    "roadcracks", "roadexplodamage", "grasscracks", "grassexplodamage", "sandcracks",
    "sandexplodamage", "tyretracks", "ShadowCircle", "ShadowSquare",
};

constexpr f32 kBurntSize = 1.5f;
constexpr f32 kUpright = 0.5f;  // normals within 60 degrees of up
constexpr f32 kLift = 0.05f;
// Marks made in different frames get slightly different heights, from 0.05 to 0.081, so that
// overlapping ones seldom share a plane and flicker.
constexpr f32 kLiftStep = 0.001f;
constexpr f32 kFadeStart = 25.0f;
// One over the 50 units the fade takes: full strength up to 25 from the camera, nothing left from
// 75.
constexpr f32 kFadeRate = 0.02f;
constexpr f32 kUnitsToDegrees = 360.0f / 65536.0f;
constexpr f32 kUnitsToRadians = 6.28318530718f / 65536.0f;

// May be called on a slot that is not in use, as the count drops only when the flag was set. The
// centre goes far above the level, away from any distance test.
void Free(ScorchMark* m) {
    if (m->flags & SCORCH_IN_USE) --g_scorchMarkCount;
    m->flags &= (u16)~SCORCH_IN_USE;
    m->tag = 0;
    m->triangleCount = 0;
    m->centre = VuVec(0.0f, 1.0e9f, 0.0f);
}

// The mark's sideways axes (unit length) at its rotation.
void Axes(f32 degrees, VuVec* x, VuVec* z) {
    const f32 a = degrees / kUnitsToDegrees * kUnitsToRadians;
    *x = VuVec(std::cos(a), 0.0f, -std::sin(a));
    *z = VuVec(std::sin(a), 0.0f, std::cos(a));
}

f32 Dot(const VxVec& a, const VxVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

VxMaterial* ScorchMarks::GetMaterial(u32 slot) { return slot < SCORCH_MATERIALS ? g_materials[slot] : nullptr; }

void ScorchMarks::FindMaterials() {
    for (int i = 0; i < SCORCH_MATERIALS; ++i) {
        ShellSpecial s = nullptr;
        // Every slot is written, with null when the level lacks the special, so no pointer from an
        // earlier level stays behind.
        g_materials[i] = LevelFindSpecial(&s, kMaterialNames[i], 0, false) && s
                             ? VxSpecialGetMaterial(static_cast<const VxHSpecial*>(s), 0)
                             : nullptr;
    }
}

bool ScorchMarks::IsNear(const VuVec& p) const {
    for (const ScorchMark& m : marks)
        if ((m.flags & SCORCH_IN_USE) && m.centre.Sub(p).LengthSq() < SCORCH_NEAR * SCORCH_NEAR) return true;
    return false;
}

// A product of a weight and the squared distance to a point 4 ahead of the eye. In view, a mark of
// radius 2 has k = 3 and weight 4 - 3 + 1 = 2, while a tiny one has k = 0.5 and weight 4.5. Out of
// view the weight is about 10000, so such marks nearly always go first.
f32 ScorchMarks::Score(const ScorchMark& m, const VuVec& eye, const VuVec& right, const VuVec& forward, f32 slope) {
    const VuVec off = m.centre.Sub(eye);
    const f32 depth = Dot(forward, off);
    const bool seen = depth > -1.0f && depth < 500.0f && std::fabs(Dot(right, off)) - m.radius < depth * slope;
    const f32 w = seen ? 1.0f : 10000.0f;
    f32 k = m.radius * 1.5f;
    k = k < 0.5f ? 0.5f : (k > 4.0f ? 4.0f : k);
    const VuVec ahead = eye.Add(forward.Scale(4.0f));
    return (4.0f - k + w) * m.centre.Sub(ahead).LengthSq();
}

// Returns a slot without marking it in use; the caller sets the flag and the count. When a mark is
// evicted it is gone at once, even if the new one then finds no ground. Null when every mark was
// made this frame.
ScorchMark* ScorchMarks::TakeSlot() {
    ScorchMark* taken = nullptr;
    if (g_scorchMarkCount < SCORCH_MARKS) {
        for (ScorchMark& m : marks)
            if (!(m.flags & SCORCH_IN_USE)) return &m;
        return nullptr;
    }
    ShellViewCamera c{};
    PlayViewCamera(&c);
    const f32 slope = PlayViewSlope();
    // Below any possible score, so the first mark that may be evicted is accepted even with a
    // score of 0.
    f32 best = -1.0f;
    for (ScorchMark& m : marks) {
        if (m.created == g_gameState.frameCounter) continue;  // made this frame: kept
        const f32 s = Score(m, VuVec::FromVxVec(c.position), VuVec::FromVxVec(c.right), VuVec::FromVxVec(c.forward), slope);
        if (s > best) best = s, taken = &m;
    }
    if (!taken) return nullptr;
    // Marks that share a tag go together, so one eviction can free several slots. The test for
    // zero matters: ReleaseTag(0) would free every untagged mark.
    if (taken->tag)
        ReleaseTag(taken->tag);
    else
        Free(taken);
    taken->created = g_gameState.frameCounter;
    return taken;
}

void ScorchMarks::ReleaseTag(u16 tag) {
    for (ScorchMark& m : marks)
        if (m.tag == tag) Free(&m);
}

void ScorchMarks::Reset() {
    for (ScorchMark& m : marks) {
        // Cleared first so that Free does not count down from whatever the slot held; the count is
        // set outright below.
        m.flags = 0;
        Free(&m);
    }
    g_scorchMarkCount = 0;
    word1 = 1;
    word0 = 0;
}

// Needs the centre, rotation, size and created of the mark. Each accepted polygon is cut into a
// fan of triangles and mapped onto the texture by its place in the box.
void ScorchMarks::Build(ScorchMark* m, const DecalPolygons& polys) {
    VuVec ax, az;
    Axes(m->rotation, &ax, &az);
    const f32 lift = kLift + (f32)(m->created % 32) * kLiftStep;
    m->triangleCount = 0;
    m->radius = std::sqrt(m->size[0] * m->size[0] + m->size[2] * m->size[2]);
    int first = 0;
    for (int i = 0; i < polys.polygonCount && i < DECAL_MAX_POLYGONS; ++i) {
        const int n = polys.vertexCounts[i];
        const VuVec& normal = polys.normals[i];
        // Drops degenerate polygons, slopes steeper than 60 degrees and polygons whose vertices
        // would run past the array.
        if (n >= 3 && normal.y >= kUpright && first + n <= DECAL_MAX_VERTICES) {
            const u8 ground = polys.surfaceTypes[i];
            const u32 burnt = m->size[0] >= kBurntSize ? 1 : 0;
            // The last accepted polygon of a known surface decides the material of the whole mark;
            // other surface types leave it as it was.
            if (ground == 1) m->material = SCORCH_ROAD_CRACKS + burnt;
            else if (ground == 2) m->material = SCORCH_GRASS_CRACKS + burnt;
            else if (ground == 3 || ground == 4) m->material = SCORCH_SAND_CRACKS + burnt;
            // A polygon of 5 corners gives the triangles 0-1-2, 0-2-3 and 0-3-4. Past
            // SCORCH_TRIANGLES the rest is left out.
            for (int k = 1; k + 1 < n && m->triangleCount < SCORCH_TRIANGLES; ++k) {
                const int corner[3] = {first, first + k, first + k + 1};
                const u16 t = m->triangleCount++;
                for (int v = 0; v < 3; ++v) {
                    const VuVec p = polys.vertices[corner[v]].Add(normal.Scale(lift));
                    m->triangles[t][v] = p;
                    const VuVec d = p.Sub(m->centre);
                    // The centre maps to 0.5 and the box edges to 0 and 1; v runs against the z
                    // axis.
                    m->uv[t][v][0] = 0.5f + 0.5f * Dot(d, ax) / m->size[0];
                    m->uv[t][v][1] = 0.5f - 0.5f * Dot(d, az) / m->size[2];
                }
                m->colours[t] = SCORCH_GREY;
            }
        }
        // Skipped polygons must advance this too, or the later ones would read the wrong vertices.
        first += n;
    }
    m->colourIndex = 0;
}

void AddScorchMark(ScorchMarks* store, const VuVec& point, f32 size) {
    // Rejects NaN, infinity, zero and negative sizes, since Build divides by the size.
    if (!store || !std::isfinite(size) || !(size > 0.0f)) return;
    // Varies by a tenth either way: a request of 2 gives 1.8 to 2.2, and 10 always ends at the cap
    // of 4.
    f32 s = (0.9f + 0.2f * VxRandFloat()) * size;
    if (s > SCORCH_SIZE_MOST) s = SCORCH_SIZE_MOST;
    const u32 a = VxRand16();
    const VuVec centre(point.x, point.y + s, point.z);
    if (store->IsNear(centre)) return;
    ScorchMark* m = store->TakeSlot();
    if (!m) return;
    m->centre = centre;
    m->tag = 0;
    // Counted before the flag is set; the other way round the mark would never be counted.
    if (!(m->flags & SCORCH_IN_USE)) ++g_scorchMarkCount;
    m->flags |= SCORCH_IN_USE;
    m->created = g_gameState.frameCounter;
    m->rotation = (f32)a * kUnitsToDegrees;
    m->size[0] = s;
    // The centre sits s above the point, so a depth of s + 2 reaches 2 below it.
    m->size[1] = s + 2.0f;
    m->size[2] = s;
    m->size[3] = 1.0f;
    // Stands unless Build meets a surface type it knows.
    m->material = s < kBurntSize ? SCORCH_ROAD_CRACKS : SCORCH_ROAD_BURNT;
    ScorchMarkFetch(store, m);
    // Without ground the slot is given back, so no empty mark takes up room.
    if (m->triangleCount == 0) Free(m);
}

void ScorchMarkFetch(ScorchMarks* store, ScorchMark* m) {
    // The box: the half width either way across, from the centre down
    // through the ground.
    const f32 s = m->size[0];
    VuVec ax, az;
    Axes(m->rotation, &ax, &az);
    VuMtx d;
    VxMtxSetZero(&d);
    d.m[0] = ax.x * s, d.m[1] = ax.y * s, d.m[2] = ax.z * s;
    d.m[4] = az.x * s, d.m[5] = az.y * s, d.m[6] = az.z * s;
    // Negative, so the box extends downward from the centre.
    d.m[9] = -m->size[1];
    d.m[12] = m->centre.x, d.m[13] = m->centre.y, d.m[14] = m->centre.z, d.m[15] = 1.0f;
    static DecalPolygons polys;  // main thread only
    // The result can be ignored: without a world or ground the polygon count is zeroed, and Build
    // then makes no triangles.
    PhysStaticDecal(d, &polys);
    // Must come before Build, which reads the normals for its slope test and the lift.
    polys.ComputeNormals();
    store->Build(m, polys);
}

// Expects the caller to have begun a triangle list with the mark's material.
void ScorchMarkEmit(const ScorchMark& m) {
    for (u16 i = 0; i < m.triangleCount; ++i)
        for (int v = 0; v < 3; ++v) {
            VxRndrSetVertexColour(m.colours[i]);
            VxRndrSetVertexUV(m.uv[i][v][0], m.uv[i][v][1]);
            VxRndrAddVertex3D(m.triangles[i][v].x, m.triangles[i][v].y, m.triangles[i][v].z);
        }
}

void ScorchMarks::Draw() {
    const VxCamera* cam = VxCameraGetCurrent();
    const VuVec eye = cam ? VuVec(cam->matrix.m[12], cam->matrix.m[13], cam->matrix.m[14]) : VuVec();
    VxMaterial* open = nullptr;
    bool drawing = false;
    for (ScorchMark& m : marks) {
        if (!(m.flags & SCORCH_IN_USE) || m.triangleCount == 0) continue;
        if (!g_gameState.SphereInView(&m.centre, m.radius, -5.0f, 75.0f)) continue;
        VxMaterial* material = GetMaterial(m.material);
        // Neighbouring marks with the same material share a batch. The separate flag is needed
        // because a material may be null, which would otherwise look the same as no open batch.
        if (!drawing || material != open) {
            if (drawing) VxRndrEndPrim();
            VxRndrBeginPrim3D(VX_PRIM_TRIANGLES, 0, material, &VxMtxIdentity);
            open = material;
            drawing = true;
        }
        // At distance 50 this is (50 - 25) x 0.02 = 0.5, giving an alpha of 127.
        f32 t = (m.centre.Sub(eye).Length() - kFadeStart) * kFadeRate;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        // One triangle a frame takes the fade: a mark fades in over frames.
        m.colours[m.colourIndex] = ((u32)((1.0f - t) * 255.0f) << 24) | 0x7F7F7Fu;
        // The modulo cannot divide by zero, as marks without triangles were skipped above.
        m.colourIndex = (u16)((m.colourIndex + 1) % m.triangleCount);
        ScorchMarkEmit(m);
    }
    if (drawing) VxRndrEndPrim();
}

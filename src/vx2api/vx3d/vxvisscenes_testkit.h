#pragma once
// Scenes and cameras for the visibility tests and the culling benchmark,
// without the test framework: many small boxes written by the scene
// writer, a camera placed by eye and target, and a brute-force box code.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxscene_testkit.h"

namespace vistest {

namespace sw = scenewriter;

// n unit-sized boxes on a square grid in the ground plane (y from 0 to 1),
// spacing units apart, centred on the origin, each with its own quad; in
// Z order, so that neighbours are near each other in number.
inline sw::Scene Boxes(u32 n, f32 spacing, u32 materials = 1) {
    sw::Scene s;
    const u32 side = (u32)std::ceil(std::sqrt((f32)n));
    std::vector<scenetest::Vertex> v;
    scenetest::Quad(&v, -0.5f, 0.0f, 0.5f, 1.0f, 0.0f, 0xFFFFFFFFu);
    s.vertexBuffers = {scenetest::VertexBytes(v)};
    s.indexBuffers = {scenetest::IndexBytes({0, 1, 2, 3})};
    for (u32 m = 0; m < materials; ++m) s.materials.push_back(sw::Material{});
    std::vector<u32> cells;
    {
        // The curve's cells in order, once.
        u32 k = 0;
        while (cells.size() < n) {
            u32 c = 0, r = 0;
            for (u32 b = 0; b < 16; ++b) c |= ((k >> (2 * b)) & 1u) << b, r |= ((k >> (2 * b + 1)) & 1u) << b;
            if (c < side && r < side) cells.push_back(r * side + c);
            ++k;
        }
    }
    for (u32 i = 0; i < n; ++i) {
        sw::Object o;
        const f32 x = ((f32)(cells[i] % side) - (f32)(side - 1) * 0.5f) * spacing;
        const f32 z = ((f32)(cells[i] / side) - (f32)(side - 1) * 0.5f) * spacing;
        o.name = "box" + std::to_string(i);
        o.material = i % materials;
        o.primitive = {0, 0, sizeof(scenetest::Vertex), 0, 4, 0, 2};
        o.matrix.m[12] = x;
        o.matrix.m[14] = z;
        o.boxMin = {x - 0.5f, 0.0f, z - 0.5f};
        o.boxMax = {x + 0.5f, 1.0f, z + 0.5f};
        s.objects.push_back(o);
    }
    return s;
}

// Sixteen boxes in two rooms (z below and above 0) joined by an opening,
// with a split tree, a run-length visibility grid of two cells, a fading
// and a swaying object: every kind of visibility data the writer makes
// (the fuzzer's seed).
inline sw::Scene ZonedBoxes() {
    sw::Scene s = Boxes(16, 3.0f);
    s.treeLeafSize = 2;
    s.objects[3].fade = true, s.objects[3].fadeStart = 10, s.objects[3].fadeEnd = 30;
    s.objects[5].swayAmplitude = 4000, s.objects[5].swaySpeed = 300;
    sw::Zone a, b;
    a.planes = {{-1, 0, 0, -8}, {1, 0, 0, -8}, {0, 0, -1, -8}, {0, 0, 1, 0}};
    b.planes = {{-1, 0, 0, -8}, {1, 0, 0, -8}, {0, 0, -1, 0}, {0, 0, 1, -8}};
    for (s16 i = 0; i < 16; ++i) (s.objects[(size_t)i].boxMin.z < 0 ? a : b).objects.push_back(i);
    a.portals = b.portals = {0};
    sw::Portal p;
    p.plane = {0, 0, 1, 0};
    p.vertices = {{-2, 0, 0}, {2, 0, 0}, {2, 3, 0}, {-2, 3, 0}};
    p.zoneA = 0, p.zoneB = 1;
    s.zones = {a, b};
    s.portals = {p};
    s.portalDepth = 4;
    s.zoneWalk = 1;
    s.grid = true;
    s.gridData = {-8, 8, -8, 8, 1.0f / 16, 1.0f / 8, 1, 1, 2, {{0x05, 0x06, 0xAA}, {0x09}}};
    return s;
}

// Puts the objects in the order of a tree split at the middle of each run
// along its box's longest axis, down to leaves of the given size: the
// writer's split tree (which halves runs in the order given) then has
// tight boxes and subtrees of consecutive object numbers.
inline void KdOrder(sw::Scene* s, u32 leaf) {
    struct Job {
        u32 first, count;
    };
    std::vector<Job> jobs{{0, (u32)s->objects.size()}};
    while (!jobs.empty()) {
        const Job j = jobs.back();
        jobs.pop_back();
        if (j.count <= leaf) continue;
        VxVec lo = s->objects[j.first].boxMin, hi = s->objects[j.first].boxMax;
        for (u32 k = j.first; k < j.first + j.count; ++k) {
            const sw::Object& o = s->objects[k];
            lo = {std::fmin(lo.x, o.boxMin.x), std::fmin(lo.y, o.boxMin.y), std::fmin(lo.z, o.boxMin.z)};
            hi = {std::fmax(hi.x, o.boxMax.x), std::fmax(hi.y, o.boxMax.y), std::fmax(hi.z, o.boxMax.z)};
        }
        const f32 ex = hi.x - lo.x, ey = hi.y - lo.y, ez = hi.z - lo.z;
        const int axis = ex >= ey && ex >= ez ? 0 : ey >= ez ? 1 : 2;
        auto key = [axis](const sw::Object& o) {
            return axis == 0 ? o.boxMin.x + o.boxMax.x : axis == 1 ? o.boxMin.y + o.boxMax.y : o.boxMin.z + o.boxMax.z;
        };
        std::stable_sort(s->objects.begin() + j.first, s->objects.begin() + j.first + j.count,
                         [&](const sw::Object& a, const sw::Object& b) { return key(a) < key(b); });
        const u32 half = j.count / 2;
        jobs.push_back({j.first, half});
        jobs.push_back({j.first + half, j.count - half});
    }
}

// A camera-to-world matrix at eye looking at target (y up): rows X, Y, Z
// (forward) and the position.
inline VuMtx LookAt(VxVec eye, VxVec target) {
    VxVec z{target.x - eye.x, target.y - eye.y, target.z - eye.z};
    f32 l = std::sqrt(z.x * z.x + z.y * z.y + z.z * z.z);
    z = {z.x / l, z.y / l, z.z / l};
    const VxVec up = std::fabs(z.y) > 0.99f ? VxVec{0, 0, 1} : VxVec{0, 1, 0};
    VxVec x{up.y * z.z - up.z * z.y, up.z * z.x - up.x * z.z, up.x * z.y - up.y * z.x};
    l = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
    x = {x.x / l, x.y / l, x.z / l};
    const VxVec y{z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x};
    VuMtx m = VxMtxIdentity;
    m.m[0] = x.x, m.m[1] = x.y, m.m[2] = x.z;
    m.m[4] = y.x, m.m[5] = y.y, m.m[6] = y.z;
    m.m[8] = z.x, m.m[9] = z.y, m.m[10] = z.z;
    m.m[12] = eye.x, m.m[13] = eye.y, m.m[14] = eye.z;
    return m;
}

// The code of a box by its eight corners in camera space, independently of
// the culling's planes: 0 when every corner lies beyond one bound (the far
// distance, the near distance, a side of the view), 1 when all lie inside
// the view's sides or, crossing a side, inside the guard band, else 2.
inline u32 BruteCode(const VxVec& c, const VxVec& e, f32 far) {
    const VxCameraState& st = VxCam;
    f32 q[8][3];
    for (int k = 0; k < 8; ++k) {
        const VxVec p{c.x + ((k & 1) ? e.x : -e.x), c.y + ((k & 2) ? e.y : -e.y), c.z + ((k & 4) ? e.z : -e.z)};
        VxVec r;
        VxVecMtxTransform(&r, &p, &st.view);
        q[k][0] = r.x, q[k][1] = r.y, q[k][2] = r.z;
    }
    auto outside = [&](f32 h, f32 t, int plane, int k) {
        const f32 x = q[k][0], y = q[k][1], z = q[k][2];
        switch (plane) {
            case 0: return -x - h * z > 0.0f;
            case 1: return x - h * z > 0.0f;
            case 2: return y - t * z > 0.0f;
            default: return -y - t * z > 0.0f;
        }
    };
    int beyond = 0, nearer = 0;
    for (int k = 0; k < 8; ++k) beyond += q[k][2] > far, nearer += q[k][2] < st.camera.zNear;
    if (beyond == 8 || nearer == 8) return 0;
    bool inside = true;
    for (int p = 0; p < 4; ++p) {
        int out = 0;
        for (int k = 0; k < 8; ++k) out += outside(st.tanH, st.tanV, p, k);
        if (out == 8) return 0;
        if (out) inside = false;
    }
    if (inside) return 1;
    bool crossing = false;
    for (int p = 0; p < 4; ++p) {
        int out = 0;
        for (int k = 0; k < 8; ++k) out += outside(st.guardTanH, st.guardTanV, p, k);
        if (out == 8) return 0;
        if (out) crossing = true;
    }
    return crossing ? 2 : 1;
}

}  // namespace vistest

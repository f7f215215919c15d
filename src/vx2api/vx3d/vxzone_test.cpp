// Zones and portals: the walk on a written scene of a few zones against the
// zones rays from the eye reach, the marks it leaves, the zone of a point,
// the clip sets a portal makes, and the visibility grid's run-length cells.
#include "vx2api/vx3d/vxzone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "vx2api/vx3d/vxvis_testkit.h"
#include "vx2api/vx3d/vxworldsetup.h"

namespace {

namespace sw = scenewriter;

// An axis-aligned box zone: inside when every distance is 0 or below.
sw::Zone BoxZone(f32 x0, f32 x1, f32 z0, f32 z1, std::vector<s16> portals, std::vector<s16> objects = {}) {
    sw::Zone z;
    z.planes = {{-1, 0, 0, x0}, {1, 0, 0, -x1}, {0, -1, 0, 0}, {0, 1, 0, -5}, {0, 0, -1, z0}, {0, 0, 1, -z1}};
    z.portals = std::move(portals);
    z.objects = std::move(objects);
    return z;
}

// A rectangular portal in the plane z = at (x from a to b) or x = at (z
// from a to b), y from y0 to y1; zone B lies on the positive side.
sw::Portal PortalZ(f32 at, f32 a, f32 b, f32 y0, f32 y1, u16 zoneA, u16 zoneB) {
    sw::Portal p;
    p.plane = {0, 0, 1, -at};
    p.vertices = {{a, y0, at}, {b, y0, at}, {b, y1, at}, {a, y1, at}};
    p.zoneA = zoneA, p.zoneB = zoneB;
    return p;
}
sw::Portal PortalX(f32 at, f32 a, f32 b, f32 y0, f32 y1, u16 zoneA, u16 zoneB) {
    sw::Portal p;
    p.plane = {1, 0, 0, -at};
    p.vertices = {{at, y0, a}, {at, y0, b}, {at, y1, b}, {at, y1, a}};
    p.zoneA = zoneA, p.zoneB = zoneB;
    return p;
}

sw::Object Box(VxVec c, f32 h) {
    sw::Object o;
    o.primitive = {0, 0, sizeof(scenetest::Vertex), 0, 4, 0, 2};
    o.matrix.m[12] = c.x, o.matrix.m[13] = c.y, o.matrix.m[14] = c.z;
    o.boxMin = {c.x - h, c.y - h, c.z - h};
    o.boxMax = {c.x + h, c.y + h, c.z + h};
    return o;
}

// Six rooms: 0 holds the camera; 1 ahead through a small opening; 2 behind
// 1 through an opening set to one side; 3 to the right of 0 through an
// opening outside the view ahead; 4 behind the camera; 5 to the right of
// 1. Objects: 0 in room 0, 1 in room 1 in line with the opening, 2 in
// room 1 hidden beside it, 3 in room 2, 4 in room 3, 5 in room 4.
sw::Scene Rooms() {
    sw::Scene s = vistest::Boxes(0, 1.0f);
    s.objects = {Box({0, 2, 5}, 0.5f), Box({0, 2, 15}, 0.5f), Box({-4.3f, 2, 10.8f}, 0.3f),
                 Box({3.5f, 2, 25}, 0.5f), Box({10, 2, 5}, 0.5f), Box({0, 2, -5}, 0.5f)};
    s.zones = {BoxZone(-5, 5, 0, 10, {0, 2, 3}, {0}),  BoxZone(-5, 5, 10, 20, {0, 1, 4}, {1, 2}),
               BoxZone(-5, 5, 20, 30, {1}, {3}),       BoxZone(5, 15, 0, 10, {2}, {4}),
               BoxZone(-5, 5, -10, 0, {3}, {5}),       BoxZone(5, 15, 10, 20, {4})};
    s.portals = {PortalZ(10, -1, 1, 1, 3, 0, 1), PortalZ(20, 3, 4, 1, 3, 1, 2), PortalX(5, 4, 6, 1, 3, 0, 3),
                 PortalZ(0, -1, 1, 1, 3, 4, 0), PortalX(5, 11, 19, 0, 5, 1, 5)};
    s.portalDepth = 8;
    s.zoneWalk = 1;
    return s;
}

// The zones rays from the eye through the screen reach, each ray passing
// from zone to zone through the nearest open portal it goes through.
std::set<s32> RayZones(const VxScene* s, s32 start, const VxVec& eye) {
    std::set<s32> out{start};
    const VuMtx& m = VxCam.camera.matrix;
    for (int iy = 0; iy <= 60; ++iy)
        for (int ix = 0; ix <= 80; ++ix) {
            const f32 sx = -1.0f + ix / 40.0f, sy = -1.0f + iy / 30.0f;
            const f32 cx = sx * VxCam.tanH, cy = sy * VxCam.tanV;
            const VxVec d{cx * m.m[0] + cy * m.m[4] + m.m[8], cx * m.m[1] + cy * m.m[5] + m.m[9], cx * m.m[2] + cy * m.m[6] + m.m[10]};
            s32 z = start, from = -1;
            f32 t0 = 0;
            for (int step = 0; step < 16; ++step) {
                const VxZone& zone = s->zones[z];
                s32 next = -1;
                f32 best = 1e30f;
                for (u8 k = 0; k < zone.portalCount; ++k) {
                    const VxPortal& p = s->portals[zone.portals[k]];
                    const s32 o = p.zoneA == z ? p.zoneB : p.zoneA;
                    if (o == from) continue;
                    const f32 den = p.plane.a * d.x + p.plane.b * d.y + p.plane.c * d.z;
                    if (std::fabs(den) < 1e-6f) continue;
                    const f32 t = -(p.plane.a * eye.x + p.plane.b * eye.y + p.plane.c * eye.z + p.plane.d) / den;
                    if (t <= t0 || t >= best) continue;
                    const VxVec q{eye.x + t * d.x, eye.y + t * d.y, eye.z + t * d.z};
                    f32 lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
                    for (s16 v = 0; v < p.vertexCount; ++v) {
                        const f32 c[3] = {p.vertices[v].x, p.vertices[v].y, p.vertices[v].z};
                        for (int a = 0; a < 3; ++a) lo[a] = std::fmin(lo[a], c[a]), hi[a] = std::fmax(hi[a], c[a]);
                    }
                    const f32 qq[3] = {q.x, q.y, q.z};
                    bool in = true;
                    for (int a = 0; a < 3; ++a) in = in && qq[a] >= lo[a] - 1e-4f && qq[a] <= hi[a] + 1e-4f;
                    if (in) best = t, next = o;
                }
                if (next < 0) break;
                out.insert(next);
                from = z, z = next, t0 = best;
            }
        }
    return out;
}

class ZoneTest : public vistest::VisTest {
protected:
    std::set<s32> Reached(const VxScene* s) {
        std::set<s32> out;
        for (s32 z = 0; z < s->zoneCount; ++z)
            if (s->zones[z].flags & VX_ZONE_REACHED) out.insert(z);
        return out;
    }
    std::vector<int> Marks(const VxScene* s) {
        std::vector<int> out;
        for (s32 i = 0; i < s->instanceCount; ++i) out.push_back(VxZoneObjectMarked((u32)i) ? 1 : 0);
        return out;
    }
    void Frame(VxScene* s, VxVec eye, VxVec target) {
        VxClipSetsReset();
        rig_->Look(eye, target);
        ASSERT_EQ(VxVisibilityUpdate(s), 1);
    }
};

TEST_F(ZoneTest, TheWalkReachesTheZonesRaysFromTheEyeReach) {
    VxScene* s = rig_->Load(Rooms());
    ASSERT_NE(s, nullptr) << (reports_.empty() ? "" : reports_[0]);
    struct View {
        VxVec eye, target;
        std::set<s32> zones;
    };
    const View views[] = {
        {{0, 2, 1}, {0, 2, 30}, {0, 1}},          // the side opening of room 1 is out of line
        {{0, 2, 8}, {3.5f, 2, 20}, {0, 1, 2, 5}},  // near the opening, rooms 2 and 5 show
        {{1, 2, 5}, {10, 2, 5}, {0, 3}},          // facing room 3's opening
        {{0, 2, 15}, {0, 2, -10}, {0, 1, 4}},     // from room 1 back through room 0 to room 4
    };
    for (const View& v : views) {
        Frame(s, v.eye, v.target);
        EXPECT_EQ(s->cameraZone, VxZoneOfPoint(s, &v.eye));
        EXPECT_EQ(Reached(s), RayZones(s, s->cameraZone, v.eye)) << v.eye.x << "," << v.eye.z;
        EXPECT_EQ(Reached(s), v.zones) << v.eye.x << "," << v.eye.z;
    }
    // From the first view: the camera zone's object, the one in line with
    // the opening; not the one beside it, nor those of unreached rooms.
    Frame(s, views[0].eye, views[0].target);
    EXPECT_EQ(Marks(s), (std::vector<int>{1, 1, 0, 0, 0, 0}));
    // The sphere test answers for the camera zone, a reached zone through
    // its clip set, and an unreached zone.
    const VxVec inLine{0, 2, 15}, beside{-4.3f, 2, 10.8f}, far{3.5f, 2, 25};
    EXPECT_EQ(VxZoneSphereVisible(s, &inLine, 0.5f, 0), 1);
    EXPECT_EQ(VxZoneSphereVisible(s, &inLine, 0.2f, 1), 1);
    EXPECT_EQ(VxZoneSphereVisible(s, &beside, 0.2f, 1), 0);
    EXPECT_EQ(VxZoneSphereVisible(s, &far, 0.5f, 2), 0);
    // The set-up's record points at the marks.
    EXPECT_NE(s->setup.zoneVisible.Get(), nullptr);
}

TEST_F(ZoneTest, PortalsNarrowPassOnOrCloseTheView) {
    VxScene* s = rig_->Load(Rooms());
    ASSERT_NE(s, nullptr);
    // A portal wholly inside the view: the next zone's set is the portal's
    // outline, one plane an edge, with the zone it opens.
    Frame(s, {0, 2, 1}, {0, 2, 30});
    ASSERT_GE(s->clipSetCount, 1);
    const VxClipSet* c = (const VxClipSet*)s->clipSets[0].Get();
    EXPECT_EQ(c->zone, 1);
    EXPECT_EQ(c->planeCount, 4);
    for (s16 i = 0; i < c->planeCount; ++i) {
        const VxPlane& p = c->planes[i];
        EXPECT_GT(p.a * 0 + p.b * 2 + p.c * 10 + p.d, 0.0f);  // the opening's centre is inside
    }
    // Standing in the opening's plane, the portal straddles the camera
    // plane: the set passes on unchanged (the whole screen's four planes).
    Frame(s, {0, 2, 10}, {0.01f, 2, 10.5f});
    EXPECT_TRUE(Reached(s).count(0) && Reached(s).count(1));
    bool copied = false;
    for (s32 i = 0; i < s->clipSetCount; ++i) {
        const VxClipSet* k = (const VxClipSet*)s->clipSets[i].Get();
        if (k->planeCount == 4 && k->rect[0] == -1.0f && k->rect[3] == 1.0f && k->rect[4] == 1.0f) copied = true;
    }
    EXPECT_TRUE(copied);
    // A closed portal is never looked through.
    s->portals[0].flags = 0;
    Frame(s, {0, 2, 1}, {0, 2, 30});
    EXPECT_EQ(Reached(s), (std::set<s32>{0}));
    s->portals[0].flags = 1;
    // From a zone of a lower level, a portal is seen from behind when the
    // camera stands on the side of the portal's zone that is the camera's
    // own (here zone A, the negative side): it opens nothing. Named the
    // other way round, the camera is not on its zone's side and it opens.
    s->zones[1].level = 1;
    Frame(s, {0, 2, 1}, {0, 2, 30});
    EXPECT_FALSE(Reached(s).count(1));
    s->portals[0].zoneA = 1, s->portals[0].zoneB = 0;
    Frame(s, {0, 2, 1}, {0, 2, 30});
    EXPECT_TRUE(Reached(s).count(1));
    s->portals[0].zoneA = 0, s->portals[0].zoneB = 1;
    s->zones[1].level = 0;
    // The depth limit stops the walk in the camera's zone.
    VxSceneSetPortalDepth(s, 0);
    Frame(s, {0, 2, 1}, {0, 2, 30});
    EXPECT_EQ(Reached(s), (std::set<s32>{0}));
}

TEST_F(ZoneTest, OverlappingZonesAndTheSwitches) {
    sw::Scene d = Rooms();
    // Room 6 overlaps rooms 0 and 1 around their opening without looking
    // further; a point in both 0 and 6 is given by the portal they share.
    d.zones.push_back(BoxZone(-5, 5, 9, 11, {5}));
    d.portals.push_back(PortalZ(9.5f, -5, 5, 0, 5, 0, 6));
    d.zones[0].portals.push_back(5);
    VxScene* s = rig_->Load(d);
    ASSERT_NE(s, nullptr) << (reports_.empty() ? "" : reports_[0]);
    const VxVec a{0, 2, 9.2f}, b{0, 2, 9.7f}, outside{50, 2, 50};
    EXPECT_EQ(VxZoneOfPoint(s, &a), 0);   // the negative side of the shared portal: zone A
    EXPECT_EQ(VxZoneOfPoint(s, &b), 6);   // the positive side: zone B
    EXPECT_EQ(VxZoneOfPoint(s, &outside), -1);
    // Outside every zone nothing is marked; portal visibility off marks all.
    VxClipSetsReset();
    rig_->Look(outside, {0, 2, 0});
    EXPECT_EQ(VxVisibilityUpdate(s), 0);
    EXPECT_EQ(Marks(s), (std::vector<int>(6, 0)));
    EXPECT_EQ(VxSetPortalVisibility(0), 1);
    EXPECT_EQ(VxVisibilityUpdate(s), 0);
    EXPECT_EQ(Marks(s), (std::vector<int>(6, 1)));
    EXPECT_EQ(VxSetPortalVisibility(1), 0);
    // A scene whose walk is switched off does not inherit another walk's
    // marks: everything passes.
    VxClipSetsReset();
    rig_->Look(outside, {0, 2, 0});
    VxVisibilityUpdate(s);
    s->zoneWalk = 0;
    EXPECT_EQ(VxVisibilityUpdate(s), 0);
    EXPECT_EQ(Marks(s), (std::vector<int>(6, 1)));
    s->zoneWalk = 1;
    // A fixed eye point replaces the camera's position in the lookup.
    const VxVec fixed{0, 2, 15};
    VxZoneSetEyePoint(&fixed);
    VxClipSetsReset();
    rig_->Look({0, 2, 1}, {0, 2, 30});
    EXPECT_EQ(VxVisibilityUpdate(s), 1);
    EXPECT_EQ(s->cameraZone, 1);
    VxZoneSetEyePoint(nullptr);
}

TEST_F(ZoneTest, TheFramesClipSetStoresHoldTheirLimits) {
    // A row of 24 rooms with openings in line: the walk goes 16 rooms deep,
    // the scene lists 16 clip sets, and the frame's area does not overflow.
    sw::Scene d = vistest::Boxes(0, 1.0f);
    for (int i = 0; i < 24; ++i) {
        std::vector<s16> portals;
        if (i > 0) portals.push_back((s16)(i - 1));
        if (i < 23) portals.push_back((s16)i);
        d.zones.push_back(BoxZone(-5, 5, 10.0f * i, 10.0f * (i + 1), portals));
        if (i < 23) d.portals.push_back(PortalZ(10.0f * (i + 1), -4, 4, 0.5f, 4.5f, (u16)i, (u16)(i + 1)));
    }
    d.portalDepth = 100;
    d.zoneWalk = 1;
    VxScene* s = rig_->Load(d);
    ASSERT_NE(s, nullptr) << (reports_.empty() ? "" : reports_[0]);
    Frame(s, {0, 2.5f, 1}, {0, 2.5f, 300});
    EXPECT_EQ(Reached(s).size(), (size_t)VX_ZONE_PATH);
    EXPECT_LE(s->clipSetCount, (s32)VX_SCENE_CLIP_SETS);
    EXPECT_LE(VxClipSetsUsed(), VX_CLIP_AREA_BYTES);
    const VxVec deep{0, 2.5f, 155};
    EXPECT_NE(VxZoneSphereVisible(s, &deep, 0.5f, 15), 0);
}

TEST(ZoneGrid, RunLengthCellsDecode) {
    struct Case {
        std::vector<u8> in;
        u32 out;
        std::vector<u8> want;
    };
    const Case cases[] = {
        {{0x0D, 0x06, 0xAA, 0x03}, 4, {0xFF, 0xFF, 0xFF, 0xAA}},   // 3 of 0xFF, 1 copied, 0 copied
        {{0x08, 0x0A, 0x12, 0x34}, 4, {0, 0, 0x12, 0x34}},         // 2 zeros, 2 copied
        {{0xFD}, 5, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},                // a run past the length stops at it
        {{0x0E, 0x01}, 3, {0x01, 0, 0}},                            // copied bytes past the input stop
    };
    for (const Case& c : cases) {
        std::vector<u8> out(c.out, 0);
        VxGridDecode(out.data(), c.out, c.in.data(), (u32)c.in.size());
        EXPECT_EQ(out, c.want);
    }
    const u8 good[] = {0x0D, 0x06, 0xAA, 0x03};
    EXPECT_EQ(VxGridCodedLength(good, 4, 4), 3u);  // the zero-length run after is not needed
    EXPECT_EQ(VxGridCodedLength(good, 2, 4), 0u);  // the copied byte is missing
    const u8 longRun[] = {0x15};                   // five bytes into a cell of four
    EXPECT_EQ(VxGridCodedLength(longRun, 1, 4), 0u);
}

class GridTest : public ZoneTest {};

TEST_F(GridTest, TheCameraCellsSetIsDecodedOncePerCell) {
    sw::Scene d = vistest::Boxes(16, 2.0f);
    d.boxTree = false;
    d.grid = true;
    sw::Grid& g = d.gridData;
    g.xMin = -10, g.xMax = 10, g.zMin = -10, g.zMax = 10;
    g.xScale = g.zScale = 0.1f;  // 2 x 2 cells
    g.columns = 2;
    g.mode = VX_GRID_RLE;
    g.cellBytes = 2;
    g.cells = {{0x09, 0x00}, {}, {0x06, 0x0F, 0x04}, {0x0A, 0xF0, 0x01}};  // 0xFF 0xFF; all; 0x0F 0x00; 0xF0 0x01
    d.gridData.cells[0] = {0x09};
    VxScene* s = rig_->Load(d);
    ASSERT_NE(s, nullptr) << (reports_.empty() ? "" : reports_[0]);
    u8* codes = rig_->arena.Take<u8>(VX_SCENE_CODE_BUFFER_BYTES);
    struct Step {
        VxVec eye;
        bool hasSet;
        std::vector<u8> bits;
        u32 decodes;
    };
    const Step steps[] = {
        {{-5, 2, -5}, true, {0xFF, 0xFF}, 1},
        {{-4, 2, -6}, true, {0xFF, 0xFF}, 1},  // the same cell: not decoded again
        {{5, 2, -5}, false, {}, 1},            // a null cell sees everything
        {{-5, 2, 5}, true, {0x0F, 0x00}, 2},
        {{5, 2, 5}, true, {0xF0, 0x01}, 3},
    };
    const u32 before = VxGridDecodeCount();
    for (const Step& st : steps) {
        rig_->Look(st.eye, {0, 0, 0});
        VxSceneRenderSetup* r = VxWorldRenderSetup(s, codes, VX_SCENE_CODE_BUFFER_BYTES);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(VxGridHasSet(), st.hasSet ? 1 : 0);
        if (st.hasSet) {
            ASSERT_NE(r->visibilitySet.Get(), nullptr);
            EXPECT_EQ(std::vector<u8>(r->visibilitySet.Get(), r->visibilitySet.Get() + 2), st.bits);
        } else {
            EXPECT_EQ(r->visibilitySet.Get(), nullptr);
        }
        EXPECT_EQ(VxGridDecodeCount() - before, st.decodes);
    }
    // Outside the grid the lookup leaves the record alone.
    rig_->Look({50, 2, 50}, {0, 0, 0});
    VxSceneRenderSetup* r = VxWorldRenderSetup(s, codes, VX_SCENE_CODE_BUFFER_BYTES);
    EXPECT_EQ(r->visibilitySet.Get(), nullptr);
}

TEST_F(GridTest, BadGridsAndPortalsAreRefusedAtLoad) {
    struct Case {
        const char* what;
        void (*edit)(sw::Scene*);
    };
    const Case cases[] = {
        {"cells shorter than the objects", [](sw::Scene* d) { d->gridData.cellBytes = 0; }},
        {"cells longer than the decode buffer", [](sw::Scene* d) { d->gridData.cellBytes = VX_GRID_CELL_MAX + 1; }},
        {"a coded cell that runs out", [](sw::Scene* d) { d->gridData.cells[0] = {0x0A, 0x01}; }},
        {"a coded run past the cell", [](sw::Scene* d) { d->gridData.cells[0] = {0x0D}; }},
        {"no columns", [](sw::Scene* d) { d->gridData.columns = 0; }},
        {"a scale that is not a number", [](sw::Scene* d) { d->gridData.xScale = NAN; }},
        {"a portal of two vertices", [](sw::Scene* d) { d->portals[0].vertices.resize(2); }},
    };
    for (const Case& c : cases) {
        sw::Scene d = Rooms();
        d.grid = true;
        d.gridData.xMin = d.gridData.zMin = -10;
        d.gridData.xMax = d.gridData.zMax = 10;
        d.gridData.columns = 1;
        d.gridData.mode = VX_GRID_RLE;
        d.gridData.cellBytes = 1;
        d.gridData.cells = {{0x05}};
        ASSERT_NE(rig_->Load(d), nullptr) << c.what;
        c.edit(&d);
        reports_.clear();
        EXPECT_EQ(rig_->Load(d), nullptr) << c.what;
        EXPECT_TRUE(Reported("refused")) << c.what;
    }
}

}  // namespace

// Zones, portals and visibility sets.
//
// Interior and city scenes are cut into convex zones (a point is inside
// when its distance to every plane of the zone is 0 or below) joined by
// portals (convex polygons with a plane: the positive side belongs to zone
// B, the negative to zone A). Each frame the walk finds the camera's zone,
// goes through the open portals it can see, narrowing the view volume (a
// clip set) at each, and marks the objects the reached zones list that the
// narrowed volume admits. The per-object clip skips what is not marked.
// Scenes without zones may carry a grid of precomputed visible sets, one a
// ground cell, looked up by the camera position and decoded once a cell.
//
// Stores, all fixed: the marks hold 5000 objects (an object past them is
// never hidden by a zone); a walk goes 16 zones deep and never re-enters a
// zone on its path; a scene lists 16 clip sets a frame and the frame's
// clip sets share one 12288-byte area. When the area is full the walk goes
// on with the wider set it has; a set past the scene's 16 is used but not
// listed, and the sphere test then answers "crossing" for its zone rather
// than "hidden". Main thread, during the frame's preparation.
#include "vx2api/vx3d/vxzone.h"

#include <cmath>
#include <cstring>

#include "vx2api/vx3d/pc/vxscenedisplay.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

// One state for all scenes: the walk leaves its camera plane and zone here for the tests it calls,
// and the grid lookup remembers its last decoded cell.
struct ZoneState {
    int portals = 1;
    int eyeFixed = 0;
    VxVec eye{0, 0, 0};
    s32 cameraZone = -1;
    // The zones from the camera's zone down to the one being walked, indexed by depth. Entries at
    // or past the current depth are leftovers from other branches.
    s16 path[VX_ZONE_PATH];
    // Through the camera position, facing forward. Clip sets hold only side planes, so the tests
    // add this one themselves.
    VxPlane cameraPlane{0, 0, 1, 0};
    // The point that the side planes and the zone search start from: the fixed eye when one is
    // set, else the camera position.
    VxVec eyeNow{0, 0, 0};
    const VxScene* overflowScene = nullptr;   // listed more than 16 sets this frame
    int areaWarned = 0;
    s32 lastCell = -1;
    const VxVisGrid* lastGrid = nullptr;
    int gridHasSet = 0;
    u32 decodes = 0;
};
ZoneState g_zone;

// One bit an object, object i at bit i & 7 of byte i >> 3. A scene's setup.zoneVisible points
// here, so its marks must be used before the next scene's update rewrites them.
alignas(16) u8 g_marks[VX_ZONE_MARK_BYTES];
alignas(16) u8 g_clipArea[VX_CLIP_AREA_BYTES];
u32 g_clipUsed = 0;
// The decoded set of a single cell, shared by all grids. A set-up's visibilitySet may point
// straight at it and changes meaning with the next decode.
alignas(16) u8 g_gridBuffer[VX_GRID_CELL_MAX];

// The sign depends on whose plane it is: clip-set planes face inward, so a negative distance is
// outside, while zone planes face outward and a point inside has 0 or below on each.
f32 Dist(const VxPlane& p, const VxVec& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }

// Takes a zeroed set from the frame's area with its planes directly behind the header. Nothing is
// freed singly; only VxClipSetsReset gives the space back. Null leaves the area as it was, so a
// smaller request may still succeed.
VxClipSet* TakeClipSet(u32 planes) {
    const u32 bytes = (u32)sizeof(VxClipSet) + planes * (u32)sizeof(VxPlane);
    if (g_clipUsed + bytes > VX_CLIP_AREA_BYTES) return nullptr;
    VxClipSet* s = (VxClipSet*)(g_clipArea + g_clipUsed);
    // Rounding up keeps the next header on a 16-byte boundary, for example 100 becomes 112.
    g_clipUsed = (g_clipUsed + bytes + 15) & ~15u;
    std::memset(s, 0, sizeof *s);
    s->planes = (VxPlane*)(s + 1);
    s->planeCount = (s16)planes;
    return s;
}

// The by-component copy of the list, free places holding the camera plane.
void FillGroups(VxClipSet* s) {
    // Each group holds four planes turned on their side: four a, then four b, c and d. Plane 5
    // lands in group 1 at places 1, 5, 9 and 13. Planes past the eighth are only in the list,
    // which is what the tests here read.
    const VxPlane* p = s->planes.Get();
    for (int k = 0; k < 8; ++k) {
        const VxPlane q = k < s->planeCount ? p[k] : g_zone.cameraPlane;
        f32* g = s->group[k / 4];
        g[k % 4] = q.a;
        g[4 + k % 4] = q.b;
        g[8 + k % 4] = q.c;
        g[12 + k % 4] = q.d;
    }
}

// Makes a set findable for VxZoneSphereVisible. One past the limit only records the scene, which
// turns that test's "hidden" into "crossing" for reached zones.
void List(VxScene* scene, VxClipSet* s) {
    if (scene->clipSetCount < 0) scene->clipSetCount = 0;
    if ((u32)scene->clipSetCount >= VX_SCENE_CLIP_SETS) {
        g_zone.overflowScene = scene;
        return;
    }
    scene->clipSets[scene->clipSetCount++] = s;
}

// A plane through the eye with normal n (world), facing inward.
VxPlane ThroughEye(VxVec n) {
    // Unit length makes Dist a true distance, which the sphere test compares with a radius. A zero
    // normal, from an eye in line with a portal edge, stays zero: its distance is 0 everywhere, so
    // it puts no point outside.
    const f32 len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (len > 0.0f) n = {n.x / len, n.y / len, n.z / len};
    const VxVec& e = g_zone.eyeNow;
    return VxPlane{n.x, n.y, n.z, -(n.x * e.x + n.y * e.y + n.z * e.z)};
}

// Builds the four side planes of a screen rectangle, whose bounds run from -1 to 1 across the
// view. The sphere test later finds the set by its zone.
VxClipSet* RectangleSet(f32 x0, f32 y0, f32 x1, f32 y1, s16 zone) {
    VxClipSet* s = TakeClipSet(4);
    if (!s) return nullptr;
    const f32 h = VxCam.tanH, t = VxCam.tanV;
    const VuMtx& m = VxCam.camera.matrix;
    const VxVec X{m.m[0], m.m[1], m.m[2]}, Y{m.m[4], m.m[5], m.m[6]}, Z{m.m[8], m.m[9], m.m[10]};
    // In camera space a point is right of x0 when x - x0 * h * z >= 0. With h = 1 and x0 = -0.5, a
    // point at z = 4 is inside at x = -1 (-1 + 2 = 1) and outside at x = -3 (-3 + 2 = -1).
    const f32 local[4][3] = {{1, 0, -x0 * h}, {-1, 0, x1 * h}, {0, 1, -y0 * t}, {0, -1, y1 * t}};
    VxPlane* p = s->planes.Get();
    for (int i = 0; i < 4; ++i) {
        // The camera matrix's rows are its axes in the world, so this sum turns the normal to
        // world space.
        const f32* n = local[i];
        p[i] = ThroughEye({n[0] * X.x + n[1] * Y.x + n[2] * Z.x, n[0] * X.y + n[1] * Y.y + n[2] * Z.y,
                           n[0] * X.z + n[1] * Y.z + n[2] * Z.z});
    }
    s->rect[0] = x0, s->rect[1] = y0, s->rect[3] = x1, s->rect[4] = y1;
    s->zone = zone;
    FillGroups(s);
    return s;
}

// Builds one plane through the eye and each edge of the portal. Walk uses it only for a portal
// wholly inside the current set: as those planes also pass through the eye, the cone through the
// portal lies within them and they need not be carried along.
VxClipSet* PortalSet(const VxPortal& portal, s16 zone) {
    const s32 n = portal.vertexCount;
    VxClipSet* s = TakeClipSet((u32)n);
    if (!s) return nullptr;
    const VxVec* v = portal.vertices.Get();
    VxVec mid{0, 0, 0};
    for (s32 i = 0; i < n; ++i) mid = {mid.x + v[i].x / n, mid.y + v[i].y / n, mid.z + v[i].z / n};
    const VxVec& e = g_zone.eyeNow;
    VxPlane* p = s->planes.Get();
    for (s32 i = 0; i < n; ++i) {
        const VxVec a{v[i].x - e.x, v[i].y - e.y, v[i].z - e.z};
        const VxVec& w = v[(i + 1) % n];
        const VxVec b{w.x - e.x, w.y - e.y, w.z - e.z};
        VxPlane q = ThroughEye({a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x});
        // The cross product's sign follows the winding and the side the eye is on. Turning each
        // plane towards the polygon's middle makes both irrelevant.
        if (Dist(q, mid) < 0.0f) q = {-q.a, -q.b, -q.c, -q.d};
        p[i] = q;
    }
    s->zone = zone;
    FillGroups(s);
    return s;
}

// The same volume under another zone number, for a portal that cannot narrow it. The copy is
// needed because a set carries a single zone and the sphere test selects by it.
VxClipSet* CopySet(const VxClipSet* from, s16 zone) {
    VxClipSet* s = TakeClipSet((u32)from->planeCount);
    if (!s) return nullptr;
    std::memcpy(s->group, from->group, sizeof s->group);
    std::memcpy(s->rect, from->rect, sizeof s->rect);
    std::memcpy(s->planes.Get(), from->planes.Get(), sizeof(VxPlane) * (u32)from->planeCount);
    s->zone = zone;
    return s;
}

// 0 outside, 1 inside, 2 crossing.
int SphereInSet(const VxClipSet* s, const VxVec& c, f32 r) {
    int inside = 1;
    const VxPlane* p = s->planes.Get();
    for (s16 i = 0; i < s->planeCount; ++i) {
        // For radius 2, a distance of -3 is outside and 1 is crossing. Exactly 2 still counts as
        // inside for a side plane, but as crossing for the camera plane below.
        const f32 d = Dist(p[i], c);
        if (d < -r) return 0;
        if (d < r) inside = 0;
    }
    const f32 d = Dist(g_zone.cameraPlane, c);
    if (d < -r) return 0;
    return inside && d > r ? 1 : 2;
}

// Takes a box as minimum and maximum. It is outside only when a single plane has all eight corners
// behind it, so a box that is out of view past a corner of the volume may still be kept, never the
// reverse.
bool CornersOutside(const VxClipSet* s, const VxVec& lo, const VxVec& hi) {
    const VxPlane* p = s->planes.Get();
    for (s16 i = 0; i < s->planeCount; ++i) {
        int out = 0;
        for (int k = 0; k < 8; ++k) {
            const VxVec q{(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z};
            out += Dist(p[i], q) < 0.0f;
        }
        if (out == 8) return true;
    }
    return false;
}

// Takes a box as centre and half extents. The sum is the box's reach along the normal: for normal
// (0.6, 0.8, 0) and extents (1, 2, 3) it is 2.2, so a centre at -2.5 is outside and one at -2 is
// not.
bool BoxOutside(const VxClipSet* s, const VxVec& c, const VxVec& e) {
    const VxPlane* p = s->planes.Get();
    for (s16 i = 0; i < s->planeCount; ++i)
        if (Dist(p[i], c) < -(std::fabs(p[i].a) * e.x + std::fabs(p[i].b) * e.y + std::fabs(p[i].c) * e.z)) return true;
    return false;
}

void Mark(u32 i) {
    if (i < VX_ZONE_MARK_OBJECTS) g_marks[i >> 3] |= (u8)(1u << (i & 7));
}

// False for an object past the store, so MarkZone goes on to test it and Mark then ignores it.
// VxZoneObjectMarked gives the opposite answer there, which keeps such objects visible.
bool Marked(u32 i) { return i < VX_ZONE_MARK_OBJECTS && (g_marks[i >> 3] & (1u << (i & 7))); }

// Adds to the marks and never clears one, so an object listed by several zones, or a zone reached
// by several paths, is marked if any volume admits it. Missing bounds count as admitted.
void MarkZone(VxScene* scene, const VxZone& z, const VxClipSet* s, bool cameraZone) {
    VxSceneDisplay* d = scene->display.Get();
    const s16* list = z.objects.Get();
    for (s16 k = 0; k < z.objectCount; ++k) {
        const u32 i = (u32)list[k];
        // Without display data the mark is a flag on the instance, and every object of a reached
        // zone gets it untested.
        if (!d) {
            scene->instances[i].flags |= VX_INSTANCE_ZONE_MARK;
            continue;
        }
        if (Marked(i)) continue;
        const u8* exempt = d->zoneExempt.Get();
        const u8 flags = d->objectFlags ? d->objectFlags[i] : 0;
        // The camera's own zone is taken whole, without testing its objects against the view;
        // exempt objects need only their zone to be reached.
        if (cameraZone || (exempt && (exempt[i >> 3] & (1u << (i & 7))))) {
            Mark(i);
            continue;
        }
        const VxVec4* boxes = scene->zoneBoxes.Get();
        // This flag also decides how zoneBoxes is read: as centre and half extents here, as
        // minimum and maximum for the corner test further down.
        if (d->flags & (1u << 14)) {
            if (flags & 1) {
                if ((flags & 8) || !boxes || !BoxOutside(s, *(const VxVec*)&boxes[2 * i], *(const VxVec*)&boxes[2 * i + 1])) Mark(i);
            } else {
                Mark(i);
            }
            continue;
        }
        if (flags & 8) {
            Mark(i);
            continue;
        }
        const VxVec4* spheres = scene->zoneSpheres.Get();
        if (!spheres) {
            Mark(i);
            continue;
        }
        // The sphere settles the clear cases cheaply; only one that crosses a plane is worth the
        // eight-corner test.
        const int code = SphereInSet(s, *(const VxVec*)&spheres[i], spheres[i].w);
        if (code == 1 || (code == 2 && (!boxes || !CornersOutside(s, *(const VxVec*)&boxes[2 * i], *(const VxVec*)&boxes[2 * i + 1]))))
            Mark(i);
    }
}

int PortalTest(const VxScene* scene, const VxPortal& P, const VxClipSet* s, s32 z, s32 o) {
    const VxZone* zones = scene->zones.Get();
    if (zones[z].level < zones[o].level) {
        const f32 side = Dist(P.plane, g_zone.eyeNow);
        if ((P.zoneB == z && side >= 0.0f) || (P.zoneA == z && side < 0.0f)) return 0;
    }
    const VxVec* v = P.vertices.Get();
    const VxPlane* p = s->planes.Get();
    // Counts vertex and plane pairs over the whole set. A four-sided portal against four planes is
    // inside only at 16; one plane with all vertices behind it ends the test at once.
    u32 in = 0;
    for (s16 k = 0; k < s->planeCount; ++k) {
        u32 out = 0;
        for (s16 i = 0; i < P.vertexCount; ++i) {
            if (Dist(p[k], v[i]) >= 0.0f)
                ++in;
            else
                ++out;
        }
        if (P.vertexCount > 0 && out == (u32)P.vertexCount) return 0;
    }
    return in == (u32)P.vertexCount * (u32)s->planeCount ? 1 : 2;
}

// Marks a zone through the volume s and recurses through its portals. The path stops loops, but it
// is no visited list: a zone reached along two paths is walked twice, each time with its own
// volume.
void Walk(VxScene* scene, s32 z, const VxClipSet* s, s32 previous, u32 depth) {
    if (depth >= VX_ZONE_PATH) return;
    for (u32 k = 0; k < depth; ++k)
        if (g_zone.path[k] == z) return;
    g_zone.path[depth] = (s16)z;
    VxZone& zone = scene->zones[z];
    MarkZone(scene, zone, s, z == g_zone.cameraZone);
    zone.flags |= VX_ZONE_REACHED;
    // The depth limit comes after the marking, so a zone at the limit still shows its objects but
    // opens no further portals. A limit of 0 leaves just the camera's zone.
    if ((s32)depth >= scene->portalDepthInUse || zone.portalCount == 0) return;
    for (u8 k = 0; k < zone.portalCount; ++k) {
        const VxPortal& P = scene->portals[zone.portals[k]];
        const s32 o = P.zoneA == z ? P.zoneB : P.zoneA;
        if (o == previous || !(P.flags & VX_PORTAL_OPEN)) continue;
        const int code = PortalTest(scene, P, s, z, o);
        if (code == 0) continue;
        const VxClipSet* next = nullptr;
        if (code == 1) {
            next = PortalSet(P, (s16)o);
        } else {
            // Counts the vertices ahead of the camera. With none the portal is behind it; with
            // some, the projection below would divide by a zero or negative depth, so the volume
            // is passed on unnarrowed.
            s32 front = 0;
            const VxVec* v = P.vertices.Get();
            for (s16 i = 0; i < P.vertexCount; ++i) front += Dist(g_zone.cameraPlane, v[i]) > 0.0f;
            if (front == 0) continue;
            if (front < P.vertexCount) {
                next = CopySet(s, (s16)o);
            } else {
                // Starting with the bounds reversed lets the first vertex set them all. Clamping
                // keeps them on the screen: x = 3 at z = 4 with tanH 0.5 gives 1.5, taken as 1.
                f32 x0 = 1, y0 = 1, x1 = -1, y1 = -1;
                for (s16 i = 0; i < P.vertexCount; ++i) {
                    VxVec q;
                    VxVecMtxTransform(&q, &v[i], &VxCam.view);
                    const f32 sx = std::fmax(-1.0f, std::fmin(1.0f, q.x / (q.z * VxCam.tanH)));
                    const f32 sy = std::fmax(-1.0f, std::fmin(1.0f, q.y / (q.z * VxCam.tanV)));
                    x0 = std::fmin(x0, sx), x1 = std::fmax(x1, sx), y0 = std::fmin(y0, sy), y1 = std::fmax(y1, sy);
                }
                x0 = std::fmax(x0, s->rect[0]), y0 = std::fmax(y0, s->rect[1]);
                x1 = std::fmin(x1, s->rect[3]), y1 = std::fmin(y1, s->rect[4]);
                if (x0 >= x1 || y0 >= y1) continue;
                next = RectangleSet(x0, y0, x1, y1, (s16)o);
            }
        }
        if (!next) {
            // The frame's area is full: go on with the wider set.
            if (!g_zone.areaWarned) {
                g_zone.areaWarned = 1;
                VX_WARNING("zones: the frame's clip sets are used up; zones are walked with wider volumes");
            }
            next = s;
        } else {
            List(scene, (VxClipSet*)next);
        }
        Walk(scene, o, next, z, depth + 1);
    }
}


}  // namespace

int VxSetPortalVisibility(int on) {
    const int was = g_zone.portals;
    g_zone.portals = on ? 1 : 0;
    return was;
}
int VxGetPortalVisibility() { return g_zone.portals; }

// Null returns to the camera's position. A fixed eye moves the zone search and the side planes;
// the view directions and the camera plane stay the camera's.
void VxZoneSetEyePoint(const VxVec* point) {
    g_zone.eyeFixed = point != nullptr;
    if (point) g_zone.eye = *point;
}

// Meant for the start of a frame, before any scene's update: afterwards new sets overwrite the
// memory that earlier clip set pointers refer to.
void VxClipSetsReset() {
    g_clipUsed = 0;
    g_zone.overflowScene = nullptr;
    g_zone.areaWarned = 0;
}
u32 VxClipSetsUsed() { return g_clipUsed; }

// Depth 0 also makes VxZoneSphereVisible answer 1 for every zone.
void VxSceneSetPortalDepth(VxScene* scene, s32 depth) {
    if (scene) scene->portalDepthInUse = depth;
}

int VxZoneObjectMarked(u32 i) { return i >= VX_ZONE_MARK_OBJECTS || (g_marks[i >> 3] & (1u << (i & 7))); }

s32 VxZoneOfPoint(const VxScene* scene, const VxVec* point) {
    if (!scene || !point || scene->zoneCount <= 0 || !scene->zones) return -1;
    s32 held[2] = {-1, -1};
    s32 count = 0;
    const VxZone* zones = scene->zones.Get();
    for (s32 z = 0; z < scene->zoneCount; ++z) {
        const VxZone& zone = zones[z];
        bool inside = true;
        for (u8 k = 0; k < zone.planeCount && inside; ++k) inside = Dist(zone.planes[k], *point) <= 0.0f;
        if (!inside) continue;
        // Zones may overlap, so two candidates are held. A third replaces the first if that has
        // the lower level, otherwise the second: with levels 0 and 2 held, the 0 goes; with equal
        // levels, the second goes.
        if (count < 2) {
            held[count++] = z;
        } else if (zones[held[0]].level < zones[held[1]].level) {
            held[0] = z;
        } else {
            held[1] = z;
        }
        if (count == 2 && !(zones[held[0]].flags & VX_ZONE_KEEP_LOOKING) && !(zones[held[1]].flags & VX_ZONE_KEEP_LOOKING)) break;
    }
    if (count == 0) return -1;
    if (count == 1) return held[0];
    const VxZone& a = zones[held[0]];
    const VxZone& b = zones[held[1]];
    // Two zones holding the point are told apart by a portal they share: the side of its plane
    // decides. Without a shared portal there is no answer.
    for (u8 i = 0; i < a.portalCount; ++i)
        for (u8 j = 0; j < b.portalCount; ++j)
            if (a.portals[i] == b.portals[j]) {
                const VxPortal& p = scene->portals[a.portals[i]];
                return Dist(p.plane, *point) >= 0.0f ? p.zoneB : p.zoneA;
            }
    return -1;
}

// Returns 1 only when a walk was made. A 0 does not tell what the marks hold: they are all set
// when zones are not in use, but all clear when no zone holds the eye.
int VxVisibilityUpdate(VxScene* scene) {
    if (!scene) return 0;
    scene->setup.zoneVisible = g_marks;
    if (!g_zone.portals) {
        std::memset(g_marks, 0xFF, sizeof g_marks);
        if (!scene->display)
            for (s32 i = 0; i < scene->instanceCount; ++i) scene->instances[i].flags |= VX_INSTANCE_ZONE_MARK;
        return 0;
    }
    if (!scene->portalDepth || scene->zoneCount <= 0 || !scene->zoneWalk || !scene->zones) {
        // The marks are shared by every scene: what another scene's walk
        // left must not hide this one's objects.
        std::memset(g_marks, 0xFF, sizeof g_marks);
        return 0;
    }
    scene->clipSetCount = 0;
    std::memset(g_marks, 0, sizeof g_marks);
    if (!scene->display)
        for (s32 i = 0; i < scene->instanceCount; ++i) scene->instances[i].flags &= ~VX_INSTANCE_ZONE_MARK;
    const VuMtx& m = VxCam.camera.matrix;
    VxVec camPos{m.m[12], m.m[13], m.m[14]};
    g_zone.eyeNow = g_zone.eyeFixed ? g_zone.eye : camPos;
    g_zone.cameraZone = VxZoneOfPoint(scene, &g_zone.eyeNow);
    scene->cameraZone = g_zone.cameraZone;
    // Last frame's reached bits must not answer the sphere test of this one.
    for (s32 i = 0; i < scene->zoneCount; ++i) scene->zones[i].flags &= ~VX_ZONE_REACHED;
    if (g_zone.cameraZone < 0) return 0;
    const VxVec z{m.m[8], m.m[9], m.m[10]};
    g_zone.cameraPlane = VxPlane{z.x, z.y, z.z, -(z.x * camPos.x + z.y * camPos.y + z.z * camPos.z)};
    // The whole screen as the first volume. It is not listed, since the sphere test answers for
    // the camera's zone without looking at sets.
    const VxClipSet* first = RectangleSet(-1, -1, 1, 1, VX_CLIP_ZONE_SCREEN);
    if (!first) return 0;
    Walk(scene, g_zone.cameraZone, first, -1, 0);
    return 1;
}

int VxZoneSphereVisible(const VxScene* scene, const VxVec* centre, f32 radius, s32 zone) {
    if (!scene || !centre) return 0;
    // Comes before the range check, so with depth 0 any zone number is accepted.
    if (!scene->portalDepthInUse || zone == scene->cameraZone) return 1;
    if (zone < 0 || zone >= scene->zoneCount || !scene->zones) return 0;
    if (!(scene->zones[zone].flags & VX_ZONE_REACHED)) return 0;
    // A zone may have several sets, one for each way in. The best answer wins: inside over
    // crossing, crossing over outside.
    int best = 0;
    const s32 n = scene->clipSetCount < (s32)VX_SCENE_CLIP_SETS ? scene->clipSetCount : (s32)VX_SCENE_CLIP_SETS;
    for (s32 i = 0; i < n && best != 1; ++i) {
        const VxClipSet* s = (const VxClipSet*)scene->clipSets[i].Get();
        if (!s || s->zone != zone) continue;
        const int code = SphereInSet(s, *centre, radius);
        if (code == 1 || (code == 2 && best == 0)) best = code;
    }
    if (!best && g_zone.overflowScene == scene) best = 2;
    return best;
}

// Each code byte holds a length in its upper six bits and a kind in the lower two: 0 writes zeros,
// 1 writes 0xFF, 2 and 3 copy the bytes that follow. So 9 writes two 0xFF, and 14 copies the next
// three bytes. Lengths are cut to the room left; the result is the number of bytes written.
u32 VxGridDecode(u8* out, u32 outBytes, const u8* in, u32 inBytes) {
    u32 w = 0, r = 0;
    while (w < outBytes && r < inBytes) {
        const u8 c = in[r++];
        u32 count = c / 4u;
        const u32 kind = c % 4u;
        if (count > outBytes - w) count = outBytes - w;
        if (kind == 0 || kind == 1) {
            std::memset(out + w, kind ? 0xFF : 0, count);
        } else {
            if (count > inBytes - r) count = inBytes - r;
            std::memcpy(out + w, in + r, count);
            r += c / 4u;
        }
        w += count;
    }
    return w;
}

// Walks the same codes without writing and returns how many input bytes fill outBytes exactly.
// Where VxGridDecode would cut a run short, this returns 0.
u32 VxGridCodedLength(const u8* in, u32 inBytes, u32 outBytes) {
    u32 w = 0, r = 0;
    while (w < outBytes) {
        if (r >= inBytes) return 0;
        const u8 c = in[r++];
        const u32 count = c / 4u;
        if (count > outBytes - w) return 0;
        if (c % 4u >= 2) {
            if (count > inBytes - r) return 0;
            r += count;
        }
        w += count;
    }
    return r;
}

void VxGridLookup(VxSceneRenderSetup* setup) {
    const VxVisGrid* g = setup ? (const VxVisGrid*)setup->grid.Get() : nullptr;
    if (!g) return;
    const VuMtx& m = VxCam.camera.matrix;
    const f32 x = m.m[12], z = m.m[14];
    // Written as a negated "inside" so that a NaN position also leaves; visibilitySet then keeps
    // what the caller put there.
    if (!(x >= g->xMin && x <= g->xMax && z >= g->zMin && z <= g->zMax)) return;
    const f64 row = std::floor((f64)(z - g->zMin) * g->zScale);
    const f64 column = std::floor((f64)(x - g->xMin) * g->xScale);
    // The maximum edge rounds into the next cell: keep inside the table.
    if (!(row >= 0.0 && row < 2147483647.0 && column >= 0.0 && column < (f64)g->columns)) return;
    // Cells run row by row: row 2, column 3 of a grid 10 wide is cell 23. The 64-bit product
    // cannot wrap before the range check.
    const s64 cell = (s64)row * g->columns + (s64)column;
    if (cell >= g->cellCount) return;
    u8* entry = g->cells[cell].Get();
    setup->visibilitySet = entry;
    g_zone.gridHasSet = entry != nullptr;
    if (g->mode != VX_GRID_RLE || !entry) return;
    setup->visibilitySet = g_gridBuffer;
    // The buffer still holds this cell, so a camera staying within it costs no decode. The grid is
    // compared too, as cell numbers repeat between grids.
    if ((s32)cell == g_zone.lastCell && g == g_zone.lastGrid) return;
    const u32 bytes = (u32)g->cellBytes < VX_GRID_CELL_MAX ? (u32)g->cellBytes : VX_GRID_CELL_MAX;
    // The loader measured every coded cell against the image.
    VxGridDecode(g_gridBuffer, bytes, entry, 0xFFFFFFFFu);
    g_zone.lastCell = (s32)cell;
    g_zone.lastGrid = g;
    ++g_zone.decodes;
}

int VxGridHasSet() { return g_zone.gridHasSet; }
u32 VxGridDecodeCount() { return g_zone.decodes; }

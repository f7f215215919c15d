// Grass instance groups and their draw (see grassgroups.h).
#include "game/editors/grassgroups.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

#include "gameapi/particle/vxparticle.h"
#include "gameapi/rigosdk/geometries/collisionworld.h"
#include "vx2api/vx3d/pc/vxscenefile.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdrawhelp.h"
#include "vx2api/vx3d/vxspecial.h"

namespace {

// The first index is 0 for still and 1 for wind. Slots never move, so a pointer from
// GrassGroupCreate stays valid, but a reset empties the slot behind it.
GrassGroup g_pools[2][GRASS_GROUPS];
GrassDrawSink g_sink = nullptr;

// Guards the three request variables below, the only state here shared with the loader's worker.
std::mutex g_requestLock;
bool g_requestPending = false;
bool g_requestEnter = false;
std::string g_requestFolder;

void DrawFaded(const void* scene, int object, const VuMtx* matrix, f32 opacity) {
    VxHSpecial h{};
    VxSpecialGetByIndex(&h, static_cast<VxScene*>(const_cast<void*>(scene)), object);
    VxSpecialDrawFaded(&h, matrix, opacity);
}

// Needs transforms, count and fadeEndSquared already set. A group with no instances gets its
// centre at the origin.
void Bounds(GrassGroup* g) {
    VxVec lo{0, 0, 0}, hi{0, 0, 0};
    bool any = false, anyTop = false;
    f32 top = 0.0f;
    for (int i = 0; i < g->count; ++i) {
        const VuMtx& m = g->transforms[i];
        const f32 x = m.m[12], y = m.m[13], z = m.m[14];
        // The first instance replaces the zero box, which would otherwise stretch the bounds to
        // the origin.
        if (!any) {
            lo = hi = {x, y, z};
            any = true;
        }
        lo.x = std::fmin(lo.x, x), hi.x = std::fmax(hi.x, x);
        lo.y = std::fmin(lo.y, y);
        lo.z = std::fmin(lo.z, z), hi.z = std::fmax(hi.z, z);
        // An instance that found no ground does not raise the box.
        if (y < GRASS_NO_GROUND) {
            top = anyTop ? std::fmax(top, y) : y;
            anyTop = true;
        }
    }
    // With heights 2, 5 and 2000000 the box runs from 2 to 5. When no instance found ground, it is
    // flat at the lowest height.
    hi.y = anyTop ? top : lo.y;
    g->centre = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
    const f32 hx = (hi.x - lo.x) * 0.5f, hy = (hi.y - lo.y) * 0.5f, hz = (hi.z - lo.z) * 0.5f;
    g->radiusSquared = hx * hx + hy * hy + hz * hz + 1.0f + g->fadeEndSquared;
}

}  // namespace

GrassGroup* GrassGroupCreate(int wind, const GrassClump& c, const VuMtx* transforms) {
    GrassGroup* pool = g_pools[wind ? 1 : 0];
    for (int i = 0; i < GRASS_GROUPS; ++i) {
        GrassGroup& g = pool[i];
        if (g.used) continue;
        g = GrassGroup{};
        g.used = 1;
        g.wind = wind ? 1 : 0;
        // The transforms are borrowed and must outlive the group, since the draw reads them again
        // each time. They are indexed from 0, not from first, so the pointer must already be at
        // the clump's own first transform.
        g.transforms = transforms;
        g.first = c.first;
        g.count = c.count;
        g.collisionWorld = CollisionGetWorld();
        g.scene = Grass()->sets[c.set].scene;
        g.object = (s16)c.object;
        g.collide = c.collide;
        // Kept squared so the draw can reject an instance by distance without a square root.
        g.fadeEndSquared = c.fadeEnd * c.fadeEnd;
        g.fadeSpan = c.fadeEnd - c.fadeStart;
        if (wind) {
            g.windStrength = c.wind;
            g.bendHeight = c.bendHeight;
            g.windConstants[0] = 0.2f;
            g.windConstants[1] = 0.025f;
            g.windConstants[2] = 0.000625f;
        }
        Bounds(&g);
        return &g;
    }
    return nullptr;
}

void GrassGroupsReset(int wind) {
    // The loop switches the current collision world to that of the group being freed, so the
    // caller's world is saved here and put back at the end.
    Geom* previous = CollisionGetWorld();
    for (GrassGroup& g : g_pools[wind ? 1 : 0]) {
        if (!g.used) continue;
        // The groups' scene instances are the drawn transforms: nothing to give back.
        CollisionSetWorld(static_cast<Geom*>(g.collisionWorld));
        g = GrassGroup{};
    }
    CollisionSetWorld(previous);
}

const GrassGroup* GrassGroupAt(int wind, int index) {
    if (index < 0 || index >= GRASS_GROUPS) return nullptr;
    const GrassGroup& g = g_pools[wind ? 1 : 0][index];
    return g.used ? &g : nullptr;
}

int GrassGroupCount(int wind) {
    int n = 0;
    for (const GrassGroup& g : g_pools[wind ? 1 : 0]) n += g.used;
    return n;
}

void GrassSetDrawSink(GrassDrawSink sink) { g_sink = sink; }

void GrassDrawGroups(const VxVec& camera) {
    const GrassDrawSink draw = g_sink ? g_sink : DrawFaded;
    for (const auto& pool : g_pools) {
        for (const GrassGroup& g : pool) {
            if (!g.used || !g.scene || g.object < 0) continue;
            const f32 cx = g.centre.x - camera.x, cy = g.centre.y - camera.y, cz = g.centre.z - camera.z;
            if (cx * cx + cy * cy + cz * cz > g.radiusSquared) continue;
            for (int i = 0; i < g.count; ++i) {
                // A copy, because the last element is changed below and the clump's own transforms
                // must keep their wind strength.
                VuMtx m = g.transforms[i];
                if (m.m[13] >= GRASS_NO_GROUND) continue;
                const f32 dx = m.m[12] - camera.x, dy = m.m[13] - camera.y, dz = m.m[14] - camera.z;
                const f32 d2 = dx * dx + dy * dy + dz * dz;
                // At exactly the fade end the opacity would be 0, so the instance is skipped there
                // too.
                if (d2 >= g.fadeEndSquared) continue;
                f32 opacity = 1.0f;
                // With a fade from 15 to 25 the span is 10, so an instance 20 away gets (25 - 20)
                // / 10 = 0.5, and one 10 away gets 1.5, cut to 1 below. A zero span skips the
                // division and leaves full opacity up to the fade end.
                if (g.fadeSpan > 0.0f) opacity = (std::sqrt(g.fadeEndSquared) - std::sqrt(d2)) / g.fadeSpan;
                if (opacity > 1.0f) opacity = 1.0f;
                // The wind strength rides in the last element for a swaying
                // draw; the plain draw wants the matrix whole.
                m.m[15] = 1.0f;
                draw(g.scene, g.object, &m, opacity);
            }
        }
    }
}

// Holds one request, so a later call replaces one not yet carried out: a level entered and left
// between two draws only clears the grass. The folder is copied, so the caller's string need not
// outlive the call.
void GrassLevelRequest(const char* folder) {
    std::lock_guard<std::mutex> lock(g_requestLock);
    g_requestPending = true;
    g_requestEnter = folder != nullptr;
    g_requestFolder = folder ? folder : "";
}

void GrassWorldDraw() {
    bool pending, enter;
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(g_requestLock);
        pending = g_requestPending;
        enter = g_requestEnter;
        folder = g_requestFolder;
        // Cleared under the same lock as the copies, so a request arriving during the load below
        // stays pending for the next draw. The load itself runs unlocked and does not hold up the
        // worker.
        g_requestPending = false;
    }
    // Entry and exit both drop the old grass first. If the scene, path or load then fails, nothing
    // is rebuilt and the request is not tried again.
    if (pending) {
        GrassClear();
        GrassGroupsReset(0);
        GrassGroupsReset(1);
        char path[512];
        if (enter && g_vxParticlePlacementScene &&
            GrassFileMakePath(path, sizeof path, folder.c_str(), "Level", "gra") &&
            GrassFileLoad(path, g_vxParticlePlacementScene))
            GrassRebuildAll();
    }
    // Checked after the request, so a level's grass is loaded even while there is no camera to
    // draw from.
    if (!VxCameraGetCurrent()) return;
    VxVec camera;
    VxCameraGetPosition(&camera);
    GrassDrawGroups(camera);
}

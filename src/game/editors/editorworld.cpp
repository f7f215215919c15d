// The editors' collision world. The scene manager hands the physics scene's
// static world over as it builds the level's world; the editors keep it
// until the next one (a level without physics hands over none) and cast
// single rays into it on the main thread.
#include "game/editors/editorworld.h"

#include "gameapi/rigosdk/geometries/staticworld.h"
#include "gameapi/rigosdk/toolkit/rigoray.h"

namespace {
Geom* g_world = nullptr;
u32 g_word = 0;
}  // namespace

void EditorSetCollisionWorld(StaticWorld* world, u32 word) {
    g_world = world;
    g_word = word;
}

void EditorSetCollisionGeom(Geom* world) { g_world = world; }
Geom* EditorCollisionWorld() { return g_world; }

bool EditorCastRay(const VuVec& from, const VuVec& delta, VuVec* hit) {
    if (!g_world) return false;
    const f32 length = delta.Length();
    if (!(length > 0.0f)) return false;
    RigoRay ray{from, delta.Scale(1.0f / length), length, 0.0f, length, 0.0f};
    RigoRayHit h{};
    // The geoms fill in the hit point only when asked.
    if (!g_world->RayCast(ray, &h, RIGO_CAST_POINT)) return false;
    if (hit) *hit = VuVec(h.point.x, h.point.y, h.point.z);
    return true;
}

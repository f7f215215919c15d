// The game with a watch on the level's physics world (playrun_kit.h). Once
// the level's frames run it notes the scene manager, the static world and
// its collision group, the scenes' bodies and the physics objects with a
// record by group (3 for both), whether group 7 meets group 0,
// the level's buildings and the projectile pool. At level frame 60 it sets
// off the level's blast (EFX_GENERIC_MED) 2.5 units beside the first
// physics object with energy, for the player's side, and fires a bullet
// from 6 units off at a second one; over the next frames it notes whether
// the first lost energy and whether the bullet ended before its life ran
// out and how far from the second's centre. The run's end says what it saw
// on standard output.
#include <cstdio>

#include "game/shell/gamestate.h"
#include "game/world/managers/physman.h"
#include "game/world/managers/projectileman.h"
#include "game/world/managers/scenemanager.h"
#include "game/world/records/buildings.h"
#include "game/world/records/effectids.h"
#include "game/world/records/explosionnames.h"
#include "game/world/records/projectiledefs.h"
#include "game/world/state/explosions.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/geometries/geom.h"
#include "gameapi/rigosdk/geometries/staticworld.h"
#include "gameapi/rigosdk/toolkit/array.h"
#include "main/playrun_kit.h"

namespace {

constexpr u32 kBlastFrame = 60;
constexpr u32 kShotFrames = 30;
constexpr f32 kBlastAside = 2.5f;  // clear of the prop's surface, inside the blast's reach

int g_manager = 0, g_staticGroup = -1, g_debrisMeetsStatic = -1;
s32 g_group3 = 0, g_otherGroups = 0, g_buildingCount = 0, g_pool = 0;
PhysObj* g_blasted = nullptr;
f32 g_energyBefore = 0.0f, g_energyAfter = 0.0f;
Projectile* g_shot = nullptr;
u32 g_shotFrame = 0;
int g_shotEnded = -1;
VuVec g_shotTarget;
f32 g_shotMiss = -1.0f;  // how far from the target's centre the bullet ended

VuVec At(const RigidBody* b) {
    const VuMtx& m = b->GetTransform();
    return VuVec(m.m[12], m.m[13], m.m[14]);
}

// The records of the world's bodies by their shape's group; the first two
// physics objects with energy, for the blast and the shot.
void Survey(RigoScene* w, PhysObj** first, PhysObj** second) {
    ArrayBuffer<RigidBody*, SCENE_PRESTEP_MOST> list;
    w->GetBodies(&list);
    s32 group3 = 0, other = 0;
    for (s32 i = 0; i < list.count; ++i) {
        RigidBody* b = list.data[i];
        PhysObj* o = b ? PhysBodyOwner(b) : nullptr;
        // Creatures and vehicles put their bodies in groups of their own.
        if (!o || !b->geom || o == &g_sceneDefaultRecord ||
            (o->kind != PHYSOBJ_KIND_MANAGED && o->kind != PHYSOBJ_KIND_PLAIN))
            continue;
        if (b->geom->group == (s8)SCENE_GROUP_BODIES)
            ++group3;
        else
            ++other;
        if (o->kind != PHYSOBJ_KIND_MANAGED || !(o->energy > 0.0f)) continue;
        if (!*first)
            *first = o;
        else if (!*second)
            *second = o;
    }
    if (group3 > g_group3) g_group3 = group3;
    if (other > g_otherGroups) g_otherGroups = other;
}

void WatchWorld() {
    const u32 frame = g_gameState.frameCounter;
    RigoScene* w = PhysWorldGet();
    if (frame == 0 || !w || !g_sceneManager) return;
    g_manager = 1;
    if (StaticWorld* s = w->GetStaticWorld()) g_staticGroup = s->group;
    g_debrisMeetsStatic = w->GroupsCollide((int)SCENE_GROUP_DEBRIS, (int)SCENE_GROUP_STATIC) ? 1 : 0;
    if (g_buildings.instanceCount > g_buildingCount) g_buildingCount = g_buildings.instanceCount;
    if (g_projectileManager) g_pool = g_projectileManager->count;
    PhysObj* first = nullptr;
    PhysObj* second = nullptr;
    Survey(w, &first, &second);
    if (frame == kBlastFrame && first && first->body) {
        g_blasted = first;
        g_energyBefore = first->energy;
        const VuVec at = At(first->body).Add(VuVec(kBlastAside, 0.0f, 0.0f));
        ExplodeAt(&g_explosionRing, 1, &at, EFX_GENERIC_MED);
        if (second && second->body && g_projectileManager) {
            const VuVec target = At(second->body);
            g_shotTarget = target;
            const VuVec from = target.Add(VuVec(0.0f, 0.0f, -6.0f));
            g_shot = g_projectileManager->Fire(PROJ_BULLET, from, VuVec(0.0f, 0.0f, 1.0f), 1, nullptr, 1.0f, 1.0f,
                                               nullptr, nullptr, 0.0f, 0.0f, 0.0f);
            g_shotFrame = frame;
        }
    }
    if (g_blasted && frame == kBlastFrame + 1) g_energyAfter = g_blasted->energy;
    if (g_shot && g_shotEnded < 0 && frame > g_shotFrame) {
        if (!g_shot->Active()) {
            g_shotEnded = (s32)(frame - g_shotFrame);
            const VuMtx& m = g_shot->matrix;
            g_shotMiss = VuVec(m.m[12], m.m[13], m.m[14]).Sub(g_shotTarget).Length();
        }
        else if (frame - g_shotFrame > kShotFrames)
            g_shotEnded = 0;
    }
}

void SayWorld() {
    std::printf("worldrun: manager %d static group %d bodies group3 %d other %d debris-static %d buildings %d pool %d\n",
                g_manager, g_staticGroup, (int)g_group3, (int)g_otherGroups, g_debrisMeetsStatic, (int)g_buildingCount,
                (int)g_pool);
    std::printf("worldrun blast: %d energy %.2f %.2f shot %d miss %.2f\n", g_blasted ? 1 : 0, (double)g_energyBefore,
                (double)g_energyAfter, g_shotEnded, (double)g_shotMiss);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) { return PlayRunMain(argc, argv, WatchWorld, SayWorld); }

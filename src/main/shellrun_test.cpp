// The game with a watch on the shells that come down on buildings
// (playrun_kit.h). On the sample level, from level frame 40:
//
//   shellrun inside     a bullet fired from the middle of the brick
//                       building's lowest section: it goes off at its
//                       muzzle as it is fired: the damage levels of the
//                       section it was in and of the building's farthest
//   shellrun artillery  an artillery shell from the player onto the roof
//                       above the concrete building's top section, given
//                       two seconds' flight: the frames it flew, how far its
//                       landing point lies from the roof, and the damage of
//                       that section and of the building's farthest one
//   shellrun mortar     a mortar shell aimed at the roof above the tower's
//                       top section: it never goes off itself but calls
//                       down a falling mortar from 80 onto the point: where
//                       that ends, and the damage of the top section and of
//                       the tower's foot
//
// Each building's sections are read through the world's own queries
// (BuildingSectionMatrix, SectionDamage). The run's end says what it saw on
// standard output.
#include <cstdio>

#include "game/creatures/base/creature.h"
#include "game/shell/gamestate.h"
#include "game/world/managers/buildingdamage.h"
#include "game/world/managers/projectileman.h"
#include "game/world/records/buildings.h"
#include "game/world/records/projectiledefs.h"
#include "main/playrun_kit.h"

namespace {

constexpr u32 kInsideFrame = 40, kShellFrame = 60;
constexpr f32 kArtilleryFlight = 2.0f;

// One building's section to hit and the section farthest from it.
struct Mark {
    BuildingInstance* building = nullptr;
    u32 section = 0, farthest = 0;
    VuVec centre;  // the hit section's middle
    f32 roof = 0.0f;  // the building's top
};

VuVec Centre(const BuildingInstance* in, u32 s) {
    VuMtx m;
    if (!BuildingSectionMatrix(in, s, &m)) return VuVec();
    return VuVec(m.m[12], m.m[13], m.m[14]);
}

// The lowest (top false) or highest section of building i and the one
// farthest from it.
bool MarkOf(s32 i, bool top, Mark* out) {
    if (i >= g_buildings.instanceCount) return false;
    BuildingInstance* in = &g_buildings.instances[i];
    const BuildingType* t = in->type < g_buildings.typeCount ? &g_buildings.types[in->type] : nullptr;
    const VuMtx* m = BuildingMatrix(in);
    if (!t || !m || t->sectionCount < 2) return false;
    u32 pick = 0;
    for (u32 s = 1; s < t->sectionCount; ++s) {
        const f32 y = Centre(in, s).y, best = Centre(in, pick).y;
        if (top ? y > best : y < best) pick = s;
    }
    const VuVec c = Centre(in, pick);
    u32 far = pick;
    f32 farD = -1.0f;
    for (u32 s = 0; s < t->sectionCount; ++s) {
        const f32 d = Centre(in, s).Sub(c).LengthSq();
        if (d > farD) far = s, farD = d;
    }
    out->building = in;
    out->section = pick;
    out->farthest = far;
    out->centre = c;
    out->roof = m->m[13] + 2.0f * t->halfExtents.y * in->scale[1];
    return true;
}

Mark g_inside, g_artMark, g_mortarMark;
int g_insideMuzzle = -1;       // 1: the bullet had ended at its muzzle as it was fired
f32 g_insideOff = -1.0f;
Projectile* g_artillery = nullptr;
s32 g_artilleryFrames = -1;
f32 g_artilleryOff = -1.0f;
Projectile* g_mortar = nullptr;
Projectile* g_falling = nullptr;
int g_mortarShellEnded = 0, g_fallingFrom = -1;
s32 g_fallingFrames = -1;
f32 g_fallingStartOff = -1.0f, g_fallingOff = -1.0f, g_fallingEndY = 0.0f;
f32 g_mortarTarget[3];

VuVec At(const Projectile* p) { return VuVec(p->matrix.m[12], p->matrix.m[13], p->matrix.m[14]); }

Projectile* FindFalling() {
    ProjectileManager* m = g_projectileManager;
    for (s32 i = 0; m && i < m->count; ++i)
        if (m->pool[i].Active() && m->pool[i].Type() == PROJ_FALLING_MORTAR) return &m->pool[i];
    return nullptr;
}

void Watch() {
    const u32 frame = g_gameState.frameCounter;
    Creature* player = g_gameState.player;
    ProjectileManager* pm = g_projectileManager;
    if (frame == 0 || !player || !pm || g_buildings.instanceCount < 3) return;
    if (frame == kInsideFrame && MarkOf(0, false, &g_inside)) {
        Projectile* p = pm->Fire(PROJ_BULLET, g_inside.centre, VuVec(1.0f, 0.0f, 0.0f), 1, nullptr, 1.0f, 1.0f, nullptr,
                                 nullptr, 0.0f, 0.0f, 0.0f);
        g_insideMuzzle = p && !p->Active() ? 1 : 0;
        if (p) g_insideOff = At(p).Sub(g_inside.centre).Length();
    }
    const VuVec from = player->body.GetPosition().Add(VuVec(0.0f, 3.0f, 0.0f));
    if (frame == kShellFrame && MarkOf(1, true, &g_artMark)) {
        const VuVec aim(g_artMark.centre.x, g_artMark.roof, g_artMark.centre.z);
        VuVec d = aim.Sub(from);
        d.Normalise();
        g_artillery = pm->Fire(PROJ_ARTILLERY_SHELL, from, d, 1, nullptr, 1.0f, 1.0f, nullptr, &aim, kArtilleryFlight,
                               0.0f, 0.0f);
        if (g_artillery) g_artilleryOff = g_artillery->aim.Sub(aim).Length();
    }
    if (frame == kShellFrame && MarkOf(2, true, &g_mortarMark)) {
        g_mortarTarget[0] = g_mortarMark.centre.x;
        g_mortarTarget[1] = g_mortarMark.roof;
        g_mortarTarget[2] = g_mortarMark.centre.z;
        ProjectileTarget t{};
        t.position = g_mortarTarget;
        t.flags = 1;
        VuVec d = VuVec(g_mortarTarget[0], g_mortarTarget[1], g_mortarTarget[2]).Sub(from);
        d.Normalise();
        g_mortar = pm->Fire(PROJ_MORTAR_SHELL, from, d, 1, &t, 1.0f, 1.0f, nullptr, nullptr, 0.0f, 0.0f, 0.0f);
    }
    if (frame <= kShellFrame) return;
    if (g_artillery && g_artilleryFrames < 0 && !g_artillery->Active()) g_artilleryFrames = (s32)(frame - kShellFrame);
    if (g_mortar && !g_mortarShellEnded && !g_mortar->Active()) g_mortarShellEnded = 1;
    const VuVec roof(g_mortarTarget[0], g_mortarTarget[1], g_mortarTarget[2]);
    if (!g_falling && g_fallingFrom < 0) {
        if ((g_falling = FindFalling())) {
            g_fallingFrom = (int)frame;
            const VuVec start = At(g_falling);
            g_fallingStartOff = VuVec(start.x - roof.x, start.y - 80.0f, start.z - roof.z).Length();
        }
    } else if (g_falling && g_fallingFrames < 0 && !g_falling->Active()) {
        g_fallingFrames = (s32)frame - g_fallingFrom;
        g_fallingOff = At(g_falling).Sub(roof).Length();
        g_fallingEndY = At(g_falling).y;
    }
}

// A section's damage level, 0 intact to 3 destroyed.
int Damage(const Mark& m, u32 s) {
    const BuildingInstance* in = m.building;
    if (!in || in->type >= g_buildings.typeCount) return -1;
    return (int)BuildingDamageLevel(&g_buildings.types[in->type], in->SectionDamage(s));
}

void Say() {
    std::printf("shellrun inside: muzzle %d off %.2f section %d farthest %d\n", g_insideMuzzle, (double)g_insideOff,
                Damage(g_inside, g_inside.section), Damage(g_inside, g_inside.farthest));
    std::printf("shellrun artillery: fired %d frames %d aim off %.2f section %d farthest %d\n", g_artillery ? 1 : 0,
                (int)g_artilleryFrames, (double)g_artilleryOff, Damage(g_artMark, g_artMark.section),
                Damage(g_artMark, g_artMark.farthest));
    std::printf("shellrun mortar: fired %d shell ended %d falling %d start off %.2f frames %d off %.2f at y %.2f roof %.2f "
                "section %d farthest %d\n",
                g_mortar ? 1 : 0, g_mortarShellEnded, g_fallingFrom >= 0 ? 1 : 0, (double)g_fallingStartOff,
                (int)g_fallingFrames, (double)g_fallingOff, (double)g_fallingEndY, (double)g_mortarTarget[1],
                Damage(g_mortarMark, g_mortarMark.section),
                Damage(g_mortarMark, g_mortarMark.farthest));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) { return PlayRunMain(argc, argv, Watch, Say); }

// The game with a watch on what one folder asks of another in play (see
// playrun_kit.h), on the sample's lights level with the program's own glue. The
// hooks it watches are wrapped once they are filled, so each line of the
// report says what the running game did through them:
//
//   linkrun wreck    a taxi switched on beside the crate with no energy
//                    left burns, blows up with its car explosion (EFX 42)
//                    and takes some of the crate's energy
//   linkrun oneshots the wreck's tyres and shockwave, each started as an
//                    emitter of its own: the most of them the particle
//                    system ran at once and those still started at the end
//   linkrun lights   the poles the road junction found among the physics
//                    objects and the most lamps drawn on them in a frame
//   linkrun ram      a player-driven taxi sent into the barrel rams it: the
//                    clamps on the barrel's body and those that left it
//                    faster than the clamp's speed
//   linkrun shot     a grenade (a physics shot) fired by a weapon of the
//                    player's: the physics shots and flying records of its
//                    type, and whether the weapon's live-shot cap of one
//                    held its reload back
//   linkrun locators the player's "DAMAGELOCATOR ALL" after a blast beside
//                    it: the locators, its model's nodes, the locators the
//                    hit armed and the effects started on them
//   linkrun guard    a cut-scene character named after the level's placed AI
//                    character "Guard", in the table without a model as a
//                    cut-scene bound before the level leaves it: whether it
//                    has a binding and, once the level's AI data is handed
//                    over, the binding a model
#include <cmath>
#include <cstdio>

#include "chardef/characterdef.h"
#include "chardef/charbasepose.h"
#include "chardef/weapondef.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/draw/creaturedraw.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/renderhooks.h"
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/actors/weaponfire.h"
#include "game/vehicles/base/routenetwork.h"
#include "game/vehicles/base/vehworld.h"
#include "game/vehicles/managers/flowmanager.h"
#include "game/vehicles/managers/vehiclesdd.h"
#include "game/world/managers/projectileman.h"
#include "chardef/pfxids.h"
#include "game/world/records/damageeffects.h"
#include "game/world/records/effectids.h"
#include "game/world/records/explosionnames.h"
#include "game/world/records/physobjtypenames.h"
#include "game/world/records/projectiledefs.h"
#include "game/world/state/explosions.h"
#include "game/world/state/physworld.h"
#include "gameapi/particle/vxparticle.h"
#include "gameapi/particle/vxparticlemem.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/toolkit/array.h"
#include "main/playrun_kit.h"

void LinkRunAddBinding(const char* name);  // linkrun_guard.cpp
int LinkRunBinding(const char* name);

namespace {

constexpr u32 kStartFrame = 20;   // the wreck, the ram and the shot begin
constexpr u32 kHitFrame = 60;     // the blast beside the player
constexpr u32 kEndFrame = 380;    // the wreck has burned out by then
constexpr const char* kGuard = "Guard";

// ---- the wrapped hooks -------------------------------------------------------

void (*g_detonate)(const VehExplosion*);
int g_carExplosions;
void Detonate(const VehExplosion* e) {
    if (e && e->type == EFX_GENERIC_CAR) ++g_carExplosions;
    g_detonate(e);
}

RigidBody* g_barrelBody;
void (*g_clamp)(RigidBody*, f32);
int g_barrelClamps, g_overClamps;
void Clamp(RigidBody* body, f32 speed) {
    g_clamp(body, speed);
    if (!body || body != g_barrelBody || !body->mass) return;
    ++g_barrelClamps;
    if (body->mass->linearVelocity.Length() > speed + 0.01f) ++g_overClamps;
}

int (*g_specialDraw)(ShellSpecial, const VuMtx*);
int g_lampsThisFrame, g_lampsMost;
int SpecialDraw(ShellSpecial special, const VuMtx* matrix) {
    if (g_flowManager && special)
        for (ShellSpecial lamp : g_flowManager->lamps) g_lampsThisFrame += lamp == special ? 1 : 0;
    return g_specialDraw(special, matrix);
}

s32 (*g_fxStart)(const void*, u32, const VuVec&);
int g_effectsStarted;
s32 FxStart(const void* block, u32 effect, const VuVec& point) {
    ++g_effectsStarted;
    return g_fxStart(block, effect, point);
}

// The guard's binding stands in the table as an earlier cut-scene left it
// (the table outlives levels) when the level's AI data is handed over.
void (*g_bindFromAi)();
void BindFromAi() {
    LinkRunAddBinding(kGuard);
    g_bindFromAi();
}

void Setup() {
    if ((g_detonate = g_vehWorldOps.detonate)) {
        VehWorldOps ops = g_vehWorldOps;
        ops.detonate = Detonate;
        VehWorldSetOps(&ops);
    }
    if ((g_clamp = g_vehWorldOps.clampBodySpeed)) {
        VehWorldOps ops = g_vehWorldOps;
        ops.clampBodySpeed = Clamp;
        VehWorldSetOps(&ops);
    }
    if ((g_specialDraw = g_shellRender.specialDraw)) g_shellRender.specialDraw = SpecialDraw;
    if ((g_fxStart = g_creatureDamageFx.start)) g_creatureDamageFx.start = FxStart;
    if ((g_bindFromAi = g_shellFx.cutSceneBindFromAI)) {
        ShellFxHooks fx = g_shellFx;
        fx.cutSceneBindFromAI = BindFromAi;
        ShellSetFxHooks(&fx);
    }
}

// ---- the watch ------------------------------------------------------------------

PhysObj* g_crate;
f32 g_crateBefore = -1.0f, g_crateAfter = -1.0f;
DDVehicle *g_wreck, *g_rammer;
int g_burned;
int g_physicsShots = -1, g_flames = -1, g_capped = -1;
int g_locators = -1, g_nodes = -1, g_armed = 0;
int g_oneShotsMost, g_oneShotsLeft = -1;

// The started emitters of the wreck's two one-shot effects.
int WreckOneShots() {
    const s32 tyres = g_pfxTable[PFX_CAREXPLODETYRES1].handle, shock = g_pfxTable[PFX_SHOCKWAVE].handle;
    int n = 0;
    for (const VxParticleEmitter* e = g_vxParticleMem.started; e; e = e->nextStarted)
        n += (tyres >= 0 && e->type == (u16)tyres) || (shock >= 0 && e->type == (u16)shock) ? 1 : 0;
    return n;
}

VuVec At(const RigidBody* b) {
    const VuMtx& m = b->GetTransform();
    return VuVec(m.m[12], m.m[13], m.m[14]);
}

// A ground vehicle at a point heading along +x or +z, switched on.
DDVehicle* Taxi(const VuVec& at, bool alongZ, bool playerDriven) {
    VuMtx m = VxMtxIdentity;
    if (!alongZ) {
        m.m[0] = 0.0f, m.m[2] = -1.0f;
        m.m[8] = 1.0f, m.m[10] = 0.0f;
    }
    m.m[12] = at.x, m.m[13] = at.y, m.m[14] = at.z;
    const s32 slot = g_vehiclesDD ? g_vehiclesDD->CreateVehicle(DDRIVETYPE_TAXI, &m, false) : -1;
    DDVehicle* v = slot >= 0 ? g_vehiclesDD->GetVehicle((u32)slot) : nullptr;
    if (v) v->SetActive(true, playerDriven);
    return v;
}

void FindProps(PhysObj** crate, RigidBody** barrel) {
    ArrayBuffer<RigidBody*, 1024> list;
    PhysWorldGet()->GetBodies(&list);
    for (s32 i = 0; i < list.count; ++i) {
        PhysObj* o = list.data[i] ? PhysBodyOwner(list.data[i]) : nullptr;
        if (!o || o->kind != PHYSOBJ_KIND_MANAGED) continue;
        if (o->type == PHYSOBJ_TYPE_CRATE) *crate = o;
        if (o->type == PHYSOBJ_TYPE_BARREL) *barrel = list.data[i];
    }
}

// A grenade from a weapon of the player's with room for one live shot: it
// flies as a physics shot, and while it does the weapon does not reload.
void FireGrenade(Creature* player) {
    static WeaponDef w{};
    w.owner = player;
    w.projectile = PROJ_GRENADE;
    w.reloadTime = 1.0f;
    w.SetMaxActiveBullets(1);
    const VuVec from = player->body.GetPosition().Add(VuVec(0.0f, 2.0f, 0.0f));
    WeaponFireProjectile(&w, PROJ_GRENADE, from, VuVec(0.0f, 0.0f, 1.0f), 1, nullptr, 1.0f, 1.0f, nullptr, nullptr, 1,
                         0, 0.0f);
    const ProjectileDef* def = GetProjectileDef(PROJ_GRENADE);
    g_physicsShots = g_flames = 0;
    if (ProjectileManager* m = g_projectileManager) {
        for (const PhysicsShot& s : m->shots) g_physicsShots += (s.flags & 1) && s.def == def ? 1 : 0;
        for (s32 i = 0; i < m->count; ++i) g_flames += m->pool[i].Active() && m->pool[i].Type() == PROJ_GRENADE;
    }
    w.reloadTimer = 0.5f;
    WeaponUpdate(&w, 0.1f);
    g_capped = w.reloadTimer == w.reloadTime ? 1 : 0;
}

void Watch() {
    const u32 frame = g_gameState.frameCounter;
    Creature* player = g_gameState.player;
    if (frame == 0 || !PhysWorldGet() || !player) return;
    if (g_lampsThisFrame > g_lampsMost) g_lampsMost = g_lampsThisFrame;
    g_lampsThisFrame = 0;
    if (frame == kStartFrame) {
        RigidBody* barrel = nullptr;
        FindProps(&g_crate, &barrel);
        g_barrelBody = barrel;
        if (g_crate && g_crate->body) {
            g_crateBefore = g_crate->energy;
            g_wreck = Taxi(At(g_crate->body).Add(VuVec(0.0f, 0.0f, -4.5f)), false, false);
            if (g_wreck) g_wreck->SetEnergy(0.0f);
        }
        if (barrel) g_rammer = Taxi(At(barrel).Add(VuVec(0.0f, 0.0f, -9.0f)), true, true);
        FireGrenade(player);
    }
    // The rammer keeps its speed until it reaches the barrel.
    if (g_rammer && frame > kStartFrame && frame < kStartFrame + 40)
        if (RigidBody* b = g_rammer->GetBody(); b && b->mass) {
            b->Wake();
            b->mass->linearVelocity = VuVec(0.0f, b->mass->linearVelocity.y, 12.0f);
        }
    if (g_wreck && g_wreck->ground && g_wreck->ground->wreckStage > 0) g_burned = 1;
    if (const int n = WreckOneShots(); n > g_oneShotsMost) g_oneShotsMost = n;
    if (frame == kHitFrame) {
        const VuVec at = player->body.GetPosition().Add(VuVec(1.5f, 1.0f, 0.0f));
        ExplodeAt(&g_explosionRing, 2, &at, EFX_GENERIC_MED);
    }
    if (frame == kHitFrame + 2) {
        const DamageEffects* d = player->characterDef ? static_cast<const DamageEffects*>(player->characterDef->damageEffects) : nullptr;
        g_locators = d ? d->locatorCount : -2;
        CharJointObj model;
        g_nodes = charbaseInstanceJointObj(player->animInstance, nullptr, &model) ? model.skeleton.jointCount : -1;
        for (const CreatureLocatorState& s : player->locators) g_armed += s.level > 0.0f ? 1 : 0;
    }
    if (frame == kEndFrame && g_crate) g_crateAfter = g_crate->energy;
    if (frame == kEndFrame) g_oneShotsLeft = WreckOneShots();
}

void Say() {
    std::printf("linkrun wreck: made %d burned %d exploded %d wrecked %d crate %.2f %.2f\n", g_wreck ? 1 : 0, g_burned,
                g_carExplosions, g_wreck && g_wreck->IsWrecked() ? 1 : 0, (double)g_crateBefore, (double)g_crateAfter);
    std::printf("linkrun oneshots: most %d left %d\n", g_oneShotsMost, g_oneShotsLeft);
    const RouteJunction* j = g_vehicleNetwork.junctions && g_vehicleNetwork.junctionCount ? &g_vehicleNetwork.junctions[0] : nullptr;
    std::printf("linkrun lights: poles %d drawn %d\n", j ? (int)j->lightCount : -1, g_lampsMost);
    std::printf("linkrun ram: made %d clamps %d over %d\n", g_rammer ? 1 : 0, g_barrelClamps, g_overClamps);
    std::printf("linkrun shot: physics %d flames %d capped %d\n", g_physicsShots, g_flames, g_capped);
    std::printf("linkrun locators: count %d nodes %d armed %d played %d\n", g_locators, g_nodes, g_armed, g_effectsStarted);
    const int binding = LinkRunBinding(kGuard);
    std::printf("linkrun guard: binding %d model %d\n", binding > 0 ? 1 : 0, binding == 2 ? 1 : 0);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) { return PlayRunMainWithSetup(argc, argv, Setup, Watch, Say); }

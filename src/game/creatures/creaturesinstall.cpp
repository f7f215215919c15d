// The creatures folder's hooks: what the shell, the HUD, the missions and the
// physics objects reach of a creature through the accessors.
#include "game/creatures/creaturesinstall.h"

#include <cstring>

#include "game/creatures/creaturedrawinstall.h"
#include "game/creatures/creatureshellglue.h"

#include "chardef/animinstance.h"
#include "game/creatures/held/creatureadvice.h"
#include "game/creatures/combat/creaturemelee.h"
#include "game/creatures/held/creaturesense.h"
#include "game/shell/recordutil.h"
#include "game/shell/runloop.h"
#include "game/world/records/effectids.h"
#include "game/world/records/pfxloop.h"
#include "game/world/state/explosions.h"
#include "game/world/state/scorchmarks.h"

#include "game/creatures/base/creature.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/base/creaturemove.h"
#include "chardef/charbase.h"
#include "chardef/characterdef.h"
#include "chardef/chargamehooks.h"
#include "game/shell/characterhooks.h"
#include "game/creatures/forms/creatureanim.h"
#include "game/creatures/held/creatureheld.h"
#include "game/creatures/combat/creaturemelee.h"
#include "game/creatures/held/creaturepickup.h"
#include "game/creatures/forms/creatureplace.h"
#include "game/creatures/forms/creatureform.h"
#include "game/creatures/states/creatureformweapons.h"
#include "game/creatures/states/creaturestate.h"
#include "game/creatures/states/creatureupdate.h"
#include "game/creatures/base/creatureworld.h"
#include "game/creatures/manager/creatman.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/creatures/manager/creaturestep.h"
#include "game/creatures/base/creaturecamera.h"
#include "game/creatures/combat/creaturedamage.h"
#include "game/creatures/combat/creatureweapon.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/vehicles/actors/vehicleweapon.h"
#include "game/shell/creatureshooks.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/world/managers/pickups.h"
#include "game/shell/gamestate.h"
#include "game/world/records/physobjowner.h"
#include "game/world/managers/projectileman.h"
#include "game/world/managers/physbreak.h"
#include "game/world/state/physcasts.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/entities/rigidbody.h"

namespace {

int Position(Creature* c, VxVec* out) {
    if (!c) return 0;
    const VuVec p = CreatureGetPosition(c);
    *out = VxVec{p.x, p.y, p.z};
    return 1;
}

u32 FlagWord(Creature* c) { return c->flags; }
s32 StateNumber(Creature* c) { return c->stateNumber; }
u32 SecondFlagWord(Creature* c) { return c->flags2; }
s32 Kind(Creature* c) { return c->characterKind; }
f32 Radius(Creature* c) { return CreatureGetRadius(c); }
f32 Height(Creature* c) { return c->body.height; }

void ScaleVelocity(Creature* c, f32 factor) {
    RigidBody* b = CreatureGetBody(c);
    if (b && b->mass) b->mass->linearVelocity.ScaleAssign(factor);
}

void WorldMatrix(Creature* c, VuMtx* out) { *out = CreatureGetMatrix(c); }

void SelectForm(Creature* c, int selector) { CreatureSelectVehicleForm(c, selector); }

void SetState(Creature* c, s32 state, s32) { CreatureSetState(c, state, nullptr); }

void ChangeFlags(Creature* c, u32 clear, u32 set) { c->flags = (c->flags & ~clear) | set; }

f32 VehicleSpeed(Creature* c) {
    if (!(c->flags & CREATURE_VEHICLE_FORM)) return 0.0f;
    const VehicleForm* f = CreatureGetVehicleForm(c);
    return f ? f->GetSpeed() : 0.0f;
}

PhysObj* ActiveRecord(Creature* c) { return CreatureGetPhysObj(c); }

// Held objects and animation links.
PhysObj* HeldObject(Creature* c) { return c && CreatureHeldAlive(c) ? c->heldObj : nullptr; }

}  // namespace

// A rammed creature is pushed only where a knock-back may take it: driven
// as the player and on foot.
void CreatureRamPush(Creature* c, const VuVec* velocity) {
    if (!c || !velocity || !(c->flags2 & CREATURE_BEHAVIOUR_PLAYER) || CreatureVehicleActive(c)) return;
    CreatureAddVelocity(c, *velocity, 0, 1.0f);
}

// How long it has held what it holds; 0 while it holds nothing.
f32 CreatureHoldValue(Creature* c) { return c && CreatureHeldAlive(c) && c->heldObj ? c->holdTime : 0.0f; }

namespace {
void DropHeld(Creature* c) {
    if (c) CreatureDropHeld(c, 0);
}
void Teleport(Creature* c, const VuMtx* m, int drop) {
    if (c && m) CreatureTeleport(c, *m, drop ? 1 : 0, 0);
}
void DrawLocator(void* creature, const VuMtx* locator, ActivePoi* activation) {
    if (creature && locator) CreatureDrawLocator(static_cast<Creature*>(creature), *locator, activation, VxMtxIdentity);
}

// The world's casts and pushes the creatures use.
int StaticRay(const VuVec* origin, const VuVec* direction, f32 length, VuVec* hit, u32* surface) {
    return PhysRayWithSurface(*origin, *direction, length, hit, surface);
}

void PushBodiesFrom(const VuVec* centre, f32 radius, f32 strength, f32 inner, f32 outer) {
    PhysPushBodiesFrom(*centre, radius, strength, inner, outer);
}

// What the weapon copies ask of their owners: the live projectiles of a
// type an owner fired, the player's creature, and which of its four slots
// a copy is.
int CountLive(int type, const void* owner) {
    return g_physObjWorld.projectileCountLive ? g_physObjWorld.projectileCountLive(type, owner) : 0;
}
const void* PlayerCreature() { return g_gameState.player; }
int WeaponIndex(const void* creature, const void* weapon) {
    const Creature* c = static_cast<const Creature*>(creature);
    for (int i = 0; c && i < CREATURE_WEAPONS; ++i)
        if (&c->weapons[i] == weapon) return i;
    return -1;
}

// A shot handed to the level's projectile manager: a lock-on record becomes
// the projectile's target, and the shot counts among its owner's live shots
// of its type; non-zero when it flew.
u32 FireFrom(s32 type, const VuVec* start, const VuVec* direction, u32 side, const void* owner, const void* target,
             const VuVec* anchor, const VuVec* aim) {
    if (!g_projectileManager || !start || !direction || type < 0 || type >= (s32)PROJECTILE_TYPE_COUNT) return 0;
    ProjectileTarget t{};
    const ProjectileTarget* to = ProjectileTargetOfAim(target, &t);
    VuVec at = *start;
    // The answer is a 32-bit word: the projectile itself waits for the
    // state that fired it (StateTakeFiredProjectile).
    Projectile* p = g_projectileManager->FireFrom((u32)type, &at, *direction, side, to, 1.0f, 1.0f, anchor, aim, 0, 0.0f,
                                                  owner);
    StateNoteFiredProjectile(p);
    return p ? 1u : 0u;
}

// The creatures whose bodies lie within a radius: each body's user word
// names its PhysObj, and a creature's records name their creature.
s32 CreaturesNear(const VuVec* centre, f32 radius, Creature** out, s32 most) {
    RigidBody* bodies[CREATURE_RADIUS_CANDIDATES];
    const s32 n = PhysBodiesInRadius(*centre, radius, bodies, most < CREATURE_RADIUS_CANDIDATES ? most : CREATURE_RADIUS_CANDIDATES);
    s32 found = 0;
    for (s32 i = 0; i < n; ++i) {
        const PhysObj* o = reinterpret_cast<const PhysObj*>(bodies[i]->userWord);
        if (!o || !o->owner || (o->kind != PHYSOBJ_KIND_CREATURE && o->kind != PHYSOBJ_KIND_VEHICLE_FORM)) continue;
        bool seen = false;
        for (s32 k = 0; k < found && !seen; ++k) seen = out[k] == o->owner;
        if (!seen) out[found++] = o->owner;
    }
    return found;
}

// The creature manager as the shell and the mission actors reach it.
int ManagerExists() { return g_creatMan != nullptr; }
void ManagerDropAllHeld() {
    if (g_creatMan) g_creatMan->DropAllHeld(g_creatMan->creatures);
}
void ManagerRemoveAllButPlayer() {
    if (g_creatMan) g_creatMan->RemoveAllButPlayer();
}
void ManagerRemovePlayer(Creature* c) {
    if (!g_creatMan || !c) return;
    g_creatMan->RemoveCreature(c, 0);
    CreatureDestroy(c);
    g_creatMan->ReturnToPool(c);
}
Creature* ManagerCreatePlayer(s32 definition) { return g_creatMan ? g_creatMan->CreateCreature(definition, 1) : nullptr; }
Creature* ManagerSpawn(s32 character, const VxVec* position, s32 heading, const char* script) {
    if (!g_creatMan || !position) return nullptr;
    return g_creatMan->CreateAt(nullptr, VuVec(position->x, position->y, position->z), (u16)heading, character, script);
}
void ManagerRemove(Creature* c) {
    if (g_creatMan) g_creatMan->RemoveCreature(c, 1);
}
void FollowSpline(Creature*, f32 seconds, const char* spline) { CreatureFollowSplineNew(seconds, spline); }
void PlaceInForm(Creature* c, const VuMtx* m, int vehicle) {
    if (c && m) CreaturePlaceInForm(c, *m, vehicle ? 1 : 0, 1);
}
void SwitchForm(Creature* c, int vehicle) {
    if (!c) return;
    if (vehicle) CreatureSwitchToVehicle(c);
    else CreatureSwitchToRobot(c);
}

// The states' pool walks: the creature pool (512) and the loose physics
// objects (128), walked through the physics bodies round the point and
// the creatures' radius search rather than through the quick-cast pools.
void QuickCastQuery(const VuVec& centre, f32 radius, u32 category,
                    bool (*visit)(void* user, Creature* entry, const VuVec& position), void* user) {
    if (category == 128) {
        RigidBody* bodies[CREATURE_RADIUS_CANDIDATES];
        const s32 n = PhysBodiesInRadius(centre, radius, bodies, CREATURE_RADIUS_CANDIDATES);
        for (s32 i = 0; i < n; ++i) {
            const PhysObj* o = PhysBodyOwner(bodies[i]);
            if (!o || o->owner || bodies[i]->IsStatic()) continue;
            const VuMtx& m = bodies[i]->GetTransform();
            if (visit(user, nullptr, VuVec(m.m[12], m.m[13], m.m[14]))) return;
        }
        return;
    }
    if (category != 512 || !g_creatureWorld.creaturesInRadius) return;
    Creature* found[CREATURE_RADIUS_CANDIDATES];
    const s32 n = g_creatureWorld.creaturesInRadius(&centre, radius, found, CREATURE_RADIUS_CANDIDATES);
    for (s32 i = 0; i < n; ++i)
        if (visit(user, found[i], CreatureGetPosition(found[i]))) return;
}

// What the states reach of the held-object code and the vehicle-form helpers.
void DropHeldNoThrow(Creature* c) { CreatureDropHeld(c, 0); }
int LookPoint(Creature* c, VuVec* out) {
    *out = CreatureLookPoint(c);
    return 1;
}

// The state machine's reach into the weapon, aim and death code.
int StateFire(Creature* c, s32 slot, s32 noTarget, s32 mode, f32 scale) {
    return CreatureFireByAnimation(c, slot, (u8)(noTarget != 0), mode, scale) != 0;
}
void StateAcquireTarget(Creature* c) { CreatureAcquireTarget(c); }
WeaponDef* StateWeapon(Creature* c, s32 slot) {
    return c && slot >= 0 && slot < CREATURE_WEAPONS ? &c->weapons[slot] : nullptr;
}
// The lock-on is the HUD's target manager's: without its acquire there is
// no target manager and no aim service.
int StateTargetManager() { return g_shellHud.targetAcquire != nullptr; }
int StateAimTargetPosition(Creature* c, VuVec* out) {
    const AimTargetRecord* r = c ? static_cast<const AimTargetRecord*>(c->aimTarget) : nullptr;
    if (!r || !(r->flags & AIM_TARGET_VALID) || !r->position) return 0;
    *out = VuVec(r->position[0], r->position[1], r->position[2]);
    return 1;
}

// The world's pickups as the creatures drop them, and the player as the
// pickups read it.
int PickupSpawnLink(s32 kind, const VuMtx* matrix) {
    return g_pickupManager && matrix && g_pickupManager->Spawn((u32)kind, *matrix) ? 1 : 0;
}
Creature* PickupPlayerCreature() { return g_gameState.player; }
void PickupPlayerState(Creature* c, PickupPlayer* out) {
    out->position = CreatureGetPosition(c);
    out->radius = CreatureGetRadius(c);
    out->vehicleForm = CreatureVehicleActive(c);
}
f32 PickupPlayerMaxEnergy(Creature* c) { return c->maxEnergy; }

// A ground vehicle form's wheel, by its frame; none past its wheel count.
int WheelPoint(Creature* c, s32 wheel, VuVec* out) {
    const VehicleForm* f = CreatureGetVehicleForm(c);
    VuMtx m;
    if (!f || wheel < 0 || !f->GetWheelMatrix((u32)wheel, &m)) return 0;
    *out = VuVec(m.m[12], m.m[13], m.m[14]);
    return 1;
}

// The model of its current form: its animation instance's offset vector.
int ModeOffset(Creature* c, VuVec* out) {
    const AnimInstance* i = CreatureGetModeInstance(c, 0);
    if (!i) return 0;
    *out = VuVec(i->terrainVec[0], i->terrainVec[1], i->terrainVec[2]);
    return 1;
}

// A blow's building damage: its three building values, the blow's id as
// the serial, no low limit and the blow's level as the high one.
s32 MeleeBuildingDamage(const VuVec& point, f32 a, f32 b, f32 c, u8 id, s32 level, u8 byPlayer) {
    return DamageBuildingsAt(point, a, b, c, id, -1, level, byPlayer != 0) ? 1 : 0;
}

// The sound of an impact entry: the entries are the game's sound ids.
const char* ImpactSoundName(s32 entry) {
    return entry >= 0 && entry < (s32)SFX_COUNT ? g_sfxTable[entry].sample : nullptr;
}

void PfxDirected(s32 row, const VuVec& position, const VuMtx& direction) {
    const VxVec at{position.x, position.y, position.z};
    PfxPlayDirected((u32)row, &at, &direction, 0);
}

// The scorch marks lie at random rotations: the heading and the fall
// speed change nothing.
void Scorch(const VuVec* point, u16, f32 size, f32) {
    if (point) AddScorchMark(&g_scorchMarks, *point, size);
}

// The player's pick-up candidate, with the engine frame it was found in
// and the engine frame now. It counts only in the frame of its stamp, and
// only then is its body known to stand: a stale one is none.
PhysObj* TargetCandidate(Creature* c, u32* stamp, u32* source) {
    const u32 now = EngineFrameCounter();
    if (!c || !c->publishedPickup || c->publishedPickupStamp != now) return nullptr;
    if (stamp) *stamp = c->publishedPickupStamp;
    if (source) *source = now;
    return PhysBodyOwner(c->publishedPickup);
}

// The 16-bit group word of the active body's shape record: its collision
// group (the low byte, refused past the 16 groups) and its family.
void SetBodyGroupWord(Creature* c, u16 word) {
    RigidBody* b = c ? CreatureGetBody(c) : nullptr;
    Geom* g = b ? b->geom : nullptr;
    if (!g) return;
    g->SetGroup(word & 0xFF);
    g->family = (u8)(word >> 8);
}

}  // namespace

void CreaturesInstallHooks() {
    ShellCreatureHooks h{};
    h.position = Position;
    h.flagWord = FlagWord;
    h.secondFlagWord = SecondFlagWord;
    h.characterKind = Kind;
    h.radius = Radius;
    h.height = Height;
    h.scaleVelocity = ScaleVelocity;
    h.worldMatrix = WorldMatrix;
    h.selectVehicleForm = SelectForm;
    h.creatureGetEnergy = CreatureGetEnergy;
    h.creatureSetEnergy = CreatureSetEnergy;
    h.creatureSetState = SetState;
    h.stateId = StateNumber;
    h.refillEnergy = CreatureRefillEnergy;
    h.energyFraction = CreatureGetEnergyFraction;
    h.changeFlags = ChangeFlags;
    h.resetMotion = CreatureResetMoveRequest;
    h.vehicleSpeed = VehicleSpeed;
    h.soundIdsLookup = CreatureMoveSoundsInit;
    h.heldObject = HeldObject;
    h.dropHeld = DropHeld;
    h.teleport = Teleport;
    // The creature manager.
    h.playerSwapStep = PlayerSwapPoll;
    h.playerDebugReadouts = CreatMan::DrawDebugText;
    h.managerExists = ManagerExists;
    h.dropAllHeld = ManagerDropAllHeld;
    h.removeAllButPlayer = ManagerRemoveAllButPlayer;
    h.removePlayer = ManagerRemovePlayer;
    h.createPlayer = ManagerCreatePlayer;
    h.spawnCreature = ManagerSpawn;
    h.removeCreature = ManagerRemove;
    h.followSpline = FollowSpline;
    h.placeInForm = PlaceInForm;
    h.switchForm = SwitchForm;
    h.scaleMaxEnergy = CreatureScaleMaxEnergy;
    h.takeHit = [](Creature* c, const VuVec& point) {
        if (c) CreatureTakeHit(c, point);
    };
    // The missions' vehicle action, handed to the vehicle by the vehicle
    // controls.
    h.setTimedValue = CreatureSetTimedValue;
    // The owner's side of a ground vehicle form's weapons.
    h.formWeaponsStep = CreatureFormWeaponsStep;
    h.formFireRequests = CreatureFormFireRequests;
    h.formTargetPosition = CreatureFormTargetPosition;
    h.formFire = CreatureFormFire;
    h.formAimPoint = CreatureFormAimPoint;
    h.formLockHoldInput = CreatureFormLockHoldInput;
    h.bodyPhysObj = [](Creature* c) -> const PhysObj* { return c ? &c->body.physObj : nullptr; };
    ShellSetCreatureHooks(&h);
    CreatManRegister();
    g_creatureUpdate.edgeCheck = CreatureEdgeCheck;
    // A vehicle form turns back into a robot only where it has room to
    // stand: none of its wheels on ground no robot turns on.
    g_creatureUpdate.roomToStand = [](Creature* c) -> int { return CreatureVehicleHasNoSpecialWheels(c) ? 1 : 0; };
    // The damage locators of the vehicle form are its wheels; the death
    // effect rises from the model of the form it dies in.
    g_creatureWheel = WheelPoint;
    g_creatureModeOffset = ModeOffset;
    // A blow's buildings, sound and flame.
    g_creatureDamageBuildingsAt = MeleeBuildingDamage;
    g_creatureImpactSoundName = ImpactSoundName;
    g_creaturePfxPlayDirected = PfxDirected;
    // "GangSize": the attackers of the ring its slot is in.
    g_creatureGangSize = [](const Creature* c) -> s32 {
        return g_creatMan ? g_creatMan->attackSlots.RingSizeBoth(c->attack.attackSlot) : 0;
    };
    // The player swap shows two empty frames before it waits for the loader.
    g_renderEmptyFrames = RenderEmptyFrames;

    CharGameHooks game = *CharGameGetHooks();
    game.creatureDrawLocator = DrawLocator;
    game.creatureAnimEventPartMode = CreatureAnimEventPartMode;
    game.creatureEventRecord = CreatureEventRecordEntry;
    CharGameSetHooks(&game);

    CreatureWorldLinks w{};
    w.staticRay = StaticRay;
    w.pushBodiesFrom = PushBodiesFrom;
    w.creaturesInRadius = CreaturesNear;
    w.pickupSpawn = PickupSpawnLink;
    w.addScorchMark = Scorch;
    PickupPlayerLinks pickupPlayer{};
    pickupPlayer.player = PickupPlayerCreature;
    pickupPlayer.state = PickupPlayerState;
    pickupPlayer.energy = CreatureGetEnergy;
    pickupPlayer.maxEnergy = PickupPlayerMaxEnergy;
    pickupPlayer.setEnergyAllForms = CreatureSetEnergyAllForms;
    PickupSetPlayerLinks(&pickupPlayer);
    CreatureWorldSetLinks(&w);

    // The state machine: every change of state goes through it.
    g_creatureSetState = CreatureStateMachineSetState;
    g_creatureAnimPlaying = StatePlaying;
    g_creatureStateServices.quickCastQuery = QuickCastQuery;
    g_creatureStateServices.CreatureFindGrabTarget = CreatureFindGrabTarget;
    g_creatureStateServices.CreatureInGrabReach = CreatureInGrabReach;
    g_creatureStateServices.CreatureDropHeld = DropHeldNoThrow;
    g_creatureStateServices.CreatureLookPoint = LookPoint;
    g_creatureStateServices.CreatureFireByAnimation = StateFire;
    g_creatureStateServices.CreatureUpdateAimPoint = CreatureUpdateAimPoint;
    g_creatureStateServices.CreatureAcquireTarget = StateAcquireTarget;
    g_creatureStateServices.creatureWeapon = StateWeapon;
    g_creatureStateServices.targetManagerExists = StateTargetManager;
    g_creatureStateServices.aimServiceOn = StateTargetManager;
    g_creatureStateServices.aimTargetPosition = StateAimTargetPosition;
    g_creatureStateServices.playerAction = [](u32 bits) { g_playerActionWord |= bits; };
    g_creatureStateServices.CreatureDeathVfx = CreatureDeathVfx;
    g_creatureStateServices.CreatureKillNow = CreatureKillNow;
    g_creatureStateServices.CreatureAwardRecoilPoints = [](Creature* c, s32 slot) { CreatureAwardRecoilPoints(slot, c); };
    g_creatureStateServices.CreatureThrownLandingHit = CreatureThrownLandingHit;
    g_creatureStateServices.hudPickupCandidate = [](RigidBody* candidate, u32 stamp) {
        if (g_shellHud.pickupCandidate) g_shellHud.pickupCandidate(candidate, stamp);
    };
    g_creatureStateServices.hudClearTargetIndicator = [] {
        if (g_shellHud.clearTargetIndicator) g_shellHud.clearTargetIndicator();
    };
    // The hit reactions ask the current state how it takes a hit.
    g_creatureHitState.hitResponse = [](Creature* c, s32 kind) -> s32 {
        return c->currentState ? c->currentState->HitResponse(c, kind) : 1;
    };
    // A blast's recoil in a radius reaches a creature whose state lets a
    // level-2 hit through.
    g_creatureCanBeHit = [](Creature* c, s32 level) -> int {
        return !c->currentState || c->currentState->HitResponse(c, level) == 1;
    };
    g_creatureHitState.onHit = [](Creature* c, s32 kind, s32 nudge) {
        if (c->currentState) c->currentState->OnHit(c, kind, nudge);
    };
    g_creatureUpdate.checkTransitions = CreatureStateCheckTransitions;
    g_creatureUpdate.stateUpdate = CreatureStateUpdate;
    g_creatureWeaponLayerQuery = CreatureStateWeaponLayerQuery;
    // The creature update's weapon step: each of the four copies reloads and
    // counts its fire timer down by the frame.
    g_creatureUpdate.weaponUpdate = [](Creature* c) {
        for (WeaponDef& w : c->weapons) WeaponUpdate(&w, GameFrameTime);
    };
    // A creature that died has its script carried on in its "Killed" state.
    g_creatureUpdate.killed = CreatureAiKilled;

    PhysObjWorldOps ops = g_physObjWorld;
    ops.projectileFireFrom = FireFrom;
    PhysObjSetWorldOps(&ops);

    CharGameHooks g = *CharGameGetHooks();
    g.projectileCountLive = CountLive;
    g.playerCreature = PlayerCreature;
    g.creatureWeaponIndex = WeaponIndex;
    CharGameSetHooks(&g);
    ShellCreatureHooks more = g_shellCreature;
    more.scaleMaxEnergy = CreatureScaleMaxEnergy;
    more.speed = [](Creature* c) { return CreatureGetSpeed(c); };
    // The vehicle weapons' pool starts empty as the level loads (it keeps
    // its records in its own storage, so the level's memory is not asked);
    // each frame the lock turn passes to the next weapon and the tracer
    // lines age.
    more.weaponEffectsLoad = [](u8**, u8*) { g_vehicleWeapons.EnterLevel(); };
    more.weaponEffectsUpdate = []() {
        g_vehicleWeapons.NextUsed();
        g_vehicleWeapons.DrawTracers();
    };
    // What the ground vehicles ask of a creature they ram, hold or carry.
    more.ramPush = CreatureRamPush;
    more.holdValue = CreatureHoldValue;
    more.missionFlags = [](Creature* c) { return c ? c->missionMode : 0u; };
    // A creature that takes the wheel of its form: its AI block cleared,
    // driven by the pad as the player.
    more.currentVehicleForm = [](Creature* c) { return c ? CreatureGetVehicleForm(c) : nullptr; };
    more.takeManualControl = [](Creature* c) {
        CreatureClearAi(c);
        c->flags2 |= CREATURE_BEHAVIOUR_PLAYER;
        c->flags3 |= CREATURE_PAD_CONTROL;
    };
    // The game camera follows the player by what it reads of the creature.
    more.cameraTarget = CreatureCameraTarget;
    // The button hints' view of the player's pick-up candidate, the squads
    // the missions form round the player and the group word one mission
    // command writes.
    more.targetCandidate = TargetCandidate;
    more.squadAdd = [](Creature* c, Creature* leader) {
        if (g_creatMan) g_creatMan->SquadAdd(c, leader);
    };
    more.setBodyGroupWord = SetBodyGroupWord;
    // The world's pushes and blasts, the button hints' reads of the player,
    // the mission modules' holds and the manager's searches.
    CreatureShellGlueFill(&more);
    ShellSetCreatureHooks(&more);

    CreaturesDrawInstallHooks();

    // Hits on a creature's bodies go on to the record of its active body;
    // the damage a hit does there reaches the creature as a hit of the
    // impact's kind (its hit parameter) and level (its recoil), a hit it is
    // immune to as a blow without damage.
    for (u32 kind : {PHYSOBJ_KIND_CREATURE, PHYSOBJ_KIND_VEHICLE_FORM}) {
        PhysObjOwnerOps ops = PhysObjOwnerOpsOf(kind);
        ops.activeRecord = ActiveRecord;
        ops.takeDamage = [](Creature* c, f32 damage, u32 hitParam, PhysObj* obj, u32 impactType, u32 recoilType, u32,
                            const PhysBlast*) {
            const VuVec source = obj ? obj->hitPoint : CreatureGetPosition(c);
            CreaturePhysHit(c, damage, (s32)hitParam, source, (s32)impactType, (s32)recoilType, 0, nullptr);
        };
        ops.takeImpact = [](Creature* c, u32 hitParam, PhysObj* obj, u32 impactType, u32 recoilType) {
            const VuVec source = obj ? obj->hitPoint : CreatureGetPosition(c);
            CreaturePhysNudge(c, (s32)hitParam, source, (s32)impactType, (s32)recoilType);
        };
        // A run-over weighs the two characters' masses and takes the
        // vehicle character's first three run-over speeds as its limits.
        ops.runOverValues = [](Creature* c, f32* mass, f32 limits[3]) -> int {
            const CharacterDef* d = c ? c->characterDef : nullptr;
            if (!d) return 0;
            if (mass) *mass = d->mass;
            for (int i = 0; i < 3; ++i) limits[i] = d->runOverRecoilVelocities[i];
            return 1;
        };
        PhysObjSetOwnerOps(kind, &ops);
    }
    // A wrecked minor robot falls apart into the scene manager's loose pieces.
    g_creatureBreakModel = [](AnimInstance* instance, CharacterDef* def) { PhysBreakModel(instance, def); };
    // Robots take their vehicle forms from the level's Vehicles module.
    g_creatManLinks.newForm = VehicleFormNew;
    g_creatManLinks.releaseForm = VehicleFormRelease;
    // The player's field of view and the edge reset ask whether a form flies.
    g_creatureFormIsAircraft = [](const Creature* c) {
        const VehicleForm* f = CreatureGetVehicleForm(c);
        return f && f->IsAircraft();
    };
    // The sounds a creature's character plays stay resident while it lives:
    // its animations' sound events and its extra sounds.
    ShellCharacterHooks sounds = g_shellCharacter;
    sounds.nextSoundEvent = [](const void* character, u16 iterator[4], s32* id) {
        const CharacterDef* d = static_cast<const CharacterDef*>(character);
        return d ? charbaseNextSoundEvent(d->animSet, iterator, id) : 0;
    };
    sounds.extraSoundIds = [](const void* character, u32 out[8]) {
        const CharacterDef* d = static_cast<const CharacterDef*>(character);
        for (int i = 0; d && i < CHARACTER_SOUNDS && i < 8; ++i) out[i] = d->sounds[i] < 0 ? 0xFFFFFFFFu : (u32)d->sounds[i];
    };
    ShellSetCharacterHooks(&sounds);
}

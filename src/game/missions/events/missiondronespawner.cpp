// missiondronespawner: the drone spawner.
//
// Drones are placed at the spawn spline's points in turn (spacing -1) or at
// a running distance along it, farther than minPlayerDistance from the
// player and, in the range-limited mode, within range and out of sight;
// a frame refuses at most eight places and makes at most two sight tests.
// Every drone removed (destroyed or despawned) counts towards the progress,
// so a finite count is done when all of it has been removed.
#include "game/missions/events/missiondronespawner.h"

#include "ai/ainav.h"
#include "chardef/creaturescfg.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/held/creatureadvice.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/events/eventsupport.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/aihooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/locator.h"
#include "game/shell/namehash.h"
#include "game/shell/triggers.h"
#include "game/shell/vfxremap.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/world/records/physobj.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtext.h"
#include "vx2api/vxmath/vxtrig.h"

MISSION_MODULE_CLASS(MissionDroneSpawner, 0x466687f5);

// Hooks into the drone code. Any of them may be unset, so each use below tests the hook first.
// Without the vehicle hook DronePosition fails for every drone, and blips, crowding tests, range
// checks and the mean position then skip them all.
MissionDroneHooks g_missionDroneHooks;

namespace {

constexpr u32 kKeyEven = 0x4d180ba2;
constexpr u32 kEvenValue = 0xb8c8a358;
constexpr u32 kEndless = 0x282f97c9;
constexpr u32 kKeyMaxAlive = 0x3cbb909e;
constexpr u32 kKeyRally = 0x86d9c4ff;
constexpr u32 kKeyFollowModule = 0x4e3f5406;
constexpr u32 kKeyMinDistance = 0xa84ba7df;
constexpr u32 kKeyRange = 0xa09151da;
constexpr u32 kKeyInterval = 0x6dcff980;
constexpr u32 kKeyMessage = 0xa41ec839;
constexpr u32 kKeyMessageRange = 0xd2f28584;
constexpr u32 kKeyAttack = 0xa69a7f34;
constexpr u32 kKeyBodyMask = 0xd9556698;
constexpr u32 kKeyBit1024 = 0xaf6e9ef2;
constexpr u32 kKeyImmune = 0xc5c39fa2;
constexpr u32 kKeyNotImmune = 0x5a39126d;
constexpr u32 kQueryInTrigger = 0xfaed6d2d;
constexpr u32 kQueryTimerBlips = 0x3f51f264;
// The follow mode sits in bits 1 and 2 of spawnerFlags, so module mode 3 is stored as 0x6. Mode 0,
// with no constant here, follows the player.
constexpr u32 kRallyMode = 1, kPathMode = 2, kModuleMode = 3;
constexpr int kRefusals = 8;
constexpr int kViewTests = 2;
// Nodes the rally point's search scans: a new search (the player changed
// path), then a few a frame.
constexpr int kRallySearchNew = 255, kRallySearchOn = 4;

// One argument word that only changes bits of spawnerFlags. HandleKey ors in set first and then
// masks out clear, so a bit named in both would end up off.
struct FlagKey {
    u32 hash;
    u32 set;
    u32 clear;
};
const FlagKey kFlagKeys[] = {
    {0x50aec0ef, 0x8, 0},      {0xe2c45b6e, 0x8 | 0x200, 0}, {0x3f45480f, 0x10, 0},   {0xb9934ef9, 0x40, 0},
    {0xfc563b49, 0x400, 0},    {0x3f51f264, 0x1000, 0},      {0xbb131e63, 0, 0x1000}, {0x069c8b15, 0x2000, 0},
    {0x5a03268b, 0x4000, 0},   {0x57573543, 0x8000, 0},      {0x1578c83a, 0x10000, 0}, {0x156c9b50, 0x40000, 0},
    {0x2eae5ae1, 0, 0x80000},
};

// What a TYPE name stands for: the drive type and weapon set handed to the spawn hook. An unlisted
// name leaves both fields as they were.
struct DroneType {
    const char* name;
    s32 driveType, weaponSet;
};
const DroneType kTypes[] = {{"Jeep", 10, 4},  {"Ward9Drone", 50, 19}, {"CommTruck", 18, -1}, {"Shilka", 13, 1},
                            {"ShilkaTracer", 13, 3}, {"SUV", 49, -1}, {"HUNTSUV", 49, 4}};

// Hashes of the plain-text words, worked out once on the first call of W() and not for every
// argument.
struct Words {
    u32 type = NameHash("TYPE");
    u32 count = NameHash("COUNT");
    u32 spline = NameHash("SPLINE");
    u32 followPlayer = NameHash("FollowPlayer");
    u32 followSpline = NameHash("FollowSpline");
    u32 goalRange = NameHash("goalrange");
    u32 energy = NameHash("ENERGY");
    u32 wanted = NameHash("WantedPoints");
    u32 trigger = NameHash("Trigger");
    u32 location = NameHash("Location");
    u32 object = NameHash("OBJECT");
    u32 deathVfx = NameHash("DEATHVFX");
    u32 finish = NameHash("FINISH");
};
const Words& W() {
    static const Words w;
    return w;
}

const MissionDroneHooks& D() { return g_missionDroneHooks; }

// The end of a path, or null when there is no such point; callers test the result before reading
// through it.
const VxVec* LastPoint(const SpecialEntry* path) { return EventPoint(path, EventPointCount(path) - 1); }

// Sets or clears both the flag bit and the scalar, so the two records of the immunity on the
// physics object stay in step. A null vehicle, or one without a physics object, is left alone.
void SetRangedImmune(DDVehicle* v, bool on) {
    PhysObj* o = v ? v->GetPhysObj() : nullptr;
    if (!o) return;
    if (on) o->flags0 |= PHYSOBJ_F0_IGNORE_HITS;
    else o->flags0 &= ~PHYSOBJ_F0_IGNORE_HITS;
    o->scalars.SetRangedImmune(on ? 1 : 0);
}

}  // namespace

MissionDroneSpawner::MissionDroneSpawner() {
    timeLeft = time;
    spawnPath.closed = 1;
    // The starting energy comes from the "regular" creature type, or is 100 if that type is not
    // found. An ENERGY argument replaces it for drones spawned afterwards.
    const ModCreType* regular = ModCreTypeFind("regular", 0);
    energy = regular ? regular->energyAmount : 100.0f;
}

void MissionDroneSpawner::ApplyArgs() {
    // Each living drone needs a slot in the fixed array, so the limit on living drones cannot
    // exceed the slots.
    if (maxAlive > DRONE_SLOTS) maxAlive = DRONE_SLOTS;
    // Even spacing divides the spline by the drones that can be out together, not by the whole
    // count: 12 drones with 4 alive on a path 200 long stand 50 apart. With none to place the
    // division is skipped.
    const s32 n = count < maxAlive ? count : maxAlive;
    if ((spawnerFlags & 0x1) && n != 0) spacing = spawnPath.totalLength / (f32)n;
}

bool MissionDroneSpawner::HandleKey(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    const Words& w = W();
    char name[64];
    // Clears both mode bits before writing the new mode, since or-ing mode 1 over mode 2 would
    // give mode 3.
    auto setMode = [&](u32 mode) { spawnerFlags = (spawnerFlags & ~0x6u) | (mode << 1); };
    if (hash == w.type) {
        ArgCopyString(value, name, sizeof name);
        for (const DroneType& t : kTypes)
            if (VxStrICmp(t.name, name) == 0) {
                driveType = t.driveType;
                weaponSet = t.weaponSet;
                break;
            }
    } else if (hash == w.count) {
        const u32 literal = HashFromAtLiteral(value);
        // A literal other than the endless one leaves the count unchanged; only a value that is no
        // literal is read as a number.
        if (literal) {
            if (literal == kEndless) count = DRONE_ENDLESS;
        } else {
            count = CutToInt(EventNumber(value));
        }
    } else if (hash == kKeyMaxAlive) {
        maxAlive = CutToInt(EventNumber(value));
    } else if (hash == w.spline) {
        ArgCopyString(value, name, sizeof name);
        // The path is replaced only once a block is obtained, so a failed allocation keeps the old
        // one. The fresh SplinePath loses the constructor's closed setting, which is why it is set
        // again before the path is built.
        if (void* block = ModuleManager::AllocBlock(this)) {
            spawnPath = SplinePath{};
            spawnPath.closed = 1;
            spawnPath.InitByName(name, 0, block, MISSION_MODULE_BLOCK_SIZE);
        }
    } else if (hash == kKeyEven) {
        // Only the wish for even spacing is noted here; ApplyArgs does the division, as it depends
        // on the count, the alive limit and the path length. Any other value is the spacing
        // itself, with -1 choosing point mode.
        if (HashFromAtLiteral(value) == kEvenValue) spawnerFlags |= 0x1;
        else spacing = EventNumber(value);
    } else if (hash == w.followPlayer) {
        setMode(0);
    } else if (hash == w.followSpline) {
        ArgCopyString(value, name, sizeof name);
        followPath = LevelFindSpecialEntry(name);
        setMode(kPathMode);
        // Drones already out are sent along the path at once, because Update does not steer in
        // path mode and would leave them on their old course.
        for (Drone* d : drones)
            if (d && D().followPath) D().followPath(d, followPath);
    } else if (hash == kKeyRally) {
        LocatorTransform t;
        LocatorTransformInit(&t);
        // An unknown locator keeps the previous rally point, though the mode still changes.
        // Elements 12 to 14 of the matrix hold the translation.
        if (LocatorGetTransform(&t, HashFromAtLiteral(value)))
            rallyPoint = VuVec(t.matrix.m[12], t.matrix.m[13], t.matrix.m[14]);
        // Clearing the path state makes RallyStep start a full search for the new point instead of
        // continuing from the old one.
        rallyPathState = AiPathPos{};
        setMode(kRallyMode);
    } else if (hash == kKeyFollowModule) {
        // Only the name is kept. Steer looks the module up each time, so it may be created later
        // or go away.
        followModuleName = HashFromAtLiteral(value);
        setMode(kModuleMode);
    } else if (hash == w.goalRange) {
        goalRange = EventNumber(value);
    } else if (hash == w.energy) {
        energy = EventNumber(value);
    } else if (hash == w.wanted) {
        wantedPoints = EventNumber(value);
    } else if (hash == kKeyMinDistance) {
        minPlayerDistance = EventNumber(value);
    } else if (hash == kKeyRange) {
        const f32 r = EventNumber(value);
        // Kept squared to compare directly with EventDistSq: a range of 300 is stored as 90000.
        // Bit 0x800 turns on the range and sight tests in Spawn and the despawning in Update.
        rangeSq = r * r;
        spawnerFlags |= 0x800;
    } else if (hash == kKeyInterval) {
        spawnInterval = EventNumber(value);
        // Zeroing the timer lets the next Update spawn without waiting out an earlier interval.
        spawnTimer = 0.0f;
    } else if (hash == w.trigger) {
        const u32 literal = HashFromAtLiteral(value);
        trigger = literal ? TriggerFindByHash(literal) : nullptr;
    } else if (hash == w.location) {
        locationStyle = HashFromAtLiteral(value);
    } else if (hash == w.object) {
        objectStyle = HashFromAtLiteral(value);
    } else if (hash == kKeyMessage) {
        ArgCopyString(value, name, sizeof name);
        if (name[0]) message = static_cast<const char*>(VxTextGet(name));
    } else if (hash == kKeyMessageRange) {
        messageRange = EventNumber(value);
    } else if (hash == w.deathVfx) {
        ArgCopyString(value, name, sizeof name);
        const s32 i = VfxRemapIndex(name);
        // 175 doubles as "no effect": OnVehicleRemoved plays nothing for it, so an unknown name is
        // silent.
        deathVfx = i >= 0 ? i : 175;
    } else if (hash == kKeyAttack) {
        if (EventNumber(value) == 0.0f) spawnerFlags &= ~0x20u;
        else spawnerFlags |= 0x20;
    } else if (hash == kKeyBodyMask) {
        // The sense is inverted: a non-zero number gives mask 0 and zero gives 0xFFFF. It reaches
        // only the drones out now, as nothing is remembered for later spawns.
        const u32 mask = CutToInt(EventNumber(value)) != 0 ? 0 : 0xFFFF;
        for (Drone* d : drones)
            if (d && D().vehicle && D().setBodyMask)
                if (DDVehicle* v = D().vehicle(d)) D().setBodyMask(v, mask);
    } else if (hash == kKeyBit1024) {
        // The flag serves drones spawned later, and the loop those already out.
        spawnerFlags |= 0x20000;
        for (Drone* d : drones)
            if (d && D().setBit) D().setBit(d, DRONE_BIT_1024, true);
        return false;  // the base handler reads it too
    } else if (hash == kKeyImmune) {
        // Bit 0x80 is the immunity wanted and 0x100 a request to apply it to living drones, which
        // ApplyImmunity carries out.
        spawnerFlags |= 0x80 | 0x100;
    } else if (hash == kKeyNotImmune) {
        spawnerFlags = (spawnerFlags & ~0x80u) | 0x100;
    } else {
        for (const FlagKey& f : kFlagKeys)
            if (f.hash == hash) {
                spawnerFlags = (spawnerFlags | f.set) & ~f.clear;
                return true;
            }
        return false;
    }
    return true;
}

// Searches round the array from the slot last handed out and returns -1 when all are taken. The
// slot is not reserved: until Spawn fills it, the next call offers the same one.
s32 MissionDroneSpawner::FindFreeSlot() {
    for (int i = 0; i < DRONE_SLOTS; ++i) {
        const s32 k = (nextSlot + i) % DRONE_SLOTS;
        if (!drones[k]) return nextSlot = k;
    }
    return -1;
}

// Gives the drone's position, from the position hook if set and otherwise from the vehicle. A
// drone without a vehicle returns false and leaves out untouched, so callers must check the
// result.
bool MissionDroneSpawner::DronePosition(Drone* d, VxVec* out) const {
    DDVehicle* v = d && D().vehicle ? D().vehicle(d) : nullptr;
    if (!v) return false;
    if (D().position) return D().position(d, out);
    const f32* p = v->GetPosition();
    if (!p) return false;
    *out = VxVec{p[0], p[1], p[2]};
    return true;
}

// Gives a drone its target for the current follow mode, then its goal range. All drones share the
// one rallyPathState in the rally and module modes.
void MissionDroneSpawner::Steer(Drone* d, bool spawning) {
    bool ranged = true;
    switch (FollowMode()) {
    case 0:
        if (D().followPlayer) D().followPlayer(d);
        break;
    case kRallyMode:
        if (D().followTarget) D().followTarget(d, &rallyPoint, &rallyPathState);
        break;
    case kPathMode:
        // The path is handed over once, at spawning, and the goal range with it; a repeat call in
        // this mode does nothing.
        if (spawning && D().followPath) D().followPath(d, followPath);
        ranged = spawning;
        break;
    default:
        if (MissionModule* m = ModuleManager::FindModule(followModuleName, owner)) {
            if (D().followTarget) D().followTarget(d, &m->position, &rallyPathState);
        } else {
            // With the followed module absent there is no target, so the goal range is not sent
            // either and the drone keeps its last orders.
            ranged = false;
        }
        break;
    }
    if (ranged && D().goalRange) D().goalRange(d, goalRange);
}

// Tries places one after another until the count, the alive limit or the slots run out, too many
// places are refused, a spawn fails or an interval has to pass. nextPoint and distance persist
// between calls, so the next frame carries on from there.
void MissionDroneSpawner::Spawn() {
    VxVec p{0.0f, 0.0f, 0.0f};
    const bool havePlayer = EventPlayerPosition(&p);
    const bool pointMode = spacing == -1.0f;
    int refused = 0;
    viewTests = 0;
    while (spawned < count) {
        if (alive >= maxAlive) return;
        const s32 slot = FindFreeSlot();
        if (slot < 0) return;
        VuVec s, f;
        // Point mode faces the drone towards the player. Distance mode faces it along the spline,
        // towards a point 1.0 further on.
        if (pointMode) {
            const VxVec* at = EventPoint(spawnPath.spline, nextPoint);
            if (!at) return;
            s = VuVec(at->x, at->y, at->z);
            f = VuVec(p.x, p.y, p.z);
        } else {
            spawnPath.PositionAt(distance, &s);
            spawnPath.PositionAt(distance + 1.0f, &f);
        }
        VxVec now = p;
        if (havePlayer) EventPlayerPosition(&now);
        // Bit 0x2000 waives the player distance, range and sight tests; in point mode the crowding
        // test still applies.
        const bool unrestricted = (spawnerFlags & 0x2000) != 0;
        const bool far = unrestricted || !havePlayer || EventDistSq(s, now) > minPlayerDistance * minPlayerDistance;
        bool nearEnough = true, visible = false;
        if (!unrestricted && (spawnerFlags & 0x800)) {
            nearEnough = EventDistSq(s, p) <= rangeSq;
            // Each place tried in the range-limited mode uses up a sight test, even one refused
            // for its distance. Once both are spent a place counts as visible and is refused, so
            // this mode adds at most two drones a call.
            if (viewTests < kViewTests) {
                ++viewTests;
                visible = PointVisibleToPlayer(s, 1);
            } else {
                visible = true;
            }
        }
        bool crowded = false;
        // Spline points are reused in turn, so one may still be occupied: a drone within 3.0 (9.0
        // squared) blocks it. The loop runs only for places that passed the other tests.
        if (pointMode && far && nearEnough && !visible)
            for (Drone* d : drones) {
                VxVec q;
                if (d && DronePosition(d, &q) && EventDistSq(q, s) < 9.0f) crowded = true;
            }
        if (!far || !nearEnough || crowded || visible) {
            // Refusals add up over the whole call and a success does not reset them. The eighth
            // returns before the place moves on, so the next call begins with that same place.
            if (++refused >= kRefusals) return;
        } else {
            VuMtx m = VxMtxIdentity;
            VxMtxSetRotateY(&m, VxAngAtan2(f.x - s.x, f.z - s.z));
            m.SetTrans(s);
            Drone* d = D().spawn ? D().spawn(&m, driveType, weaponSet) : nullptr;
            // A failed spawn changes no counter and no place, so the next call tries the same
            // again.
            if (!d) return;
            DDVehicle* v = D().vehicle ? D().vehicle(d) : nullptr;
            if (PhysObj* o = v ? v->GetPhysObj() : nullptr) o->SetEnergySide(energy, 0);
            // These bits are copied once, at spawning. A later change to the spawner's flags
            // reaches only later drones, except for DRONE_BIT_1024, whose key also updates those
            // already out.
            if (D().setBit) {
                D().setBit(d, DRONE_BIT_ATTACKS, spawnerFlags & 0x20);
                D().setBit(d, DRONE_BIT_32, spawnerFlags & 0x40);
                D().setBit(d, DRONE_BIT_128, spawnerFlags & 0x400);
                D().setBit(d, DRONE_BIT_1024, spawnerFlags & 0x20000);
            }
            if ((spawnerFlags & 0x8000) && D().randomiseWeapons) D().randomiseWeapons(d);
            Steer(d, true);
            SetRangedImmune(v, spawnerFlags & 0x80);
            drones[slot] = d;
            ++alive;
            ++spawned;
            // With an interval set, one drone is placed per call. The return also skips the step
            // below, so the next drone is tried at this same place first.
            if (spawnInterval > 0.0f) {
                spawnTimer = spawnInterval;
                return;
            }
        }
        if (pointMode) {
            if (++nextPoint >= spawnPath.PointCount()) nextPoint = 0;
        } else {
            // On a path 200 long with spacing 50 the places are 0, 50, 100 and 150; 200 reaches
            // the length and wraps to 0.
            distance += spacing;
            if (distance >= spawnPath.totalLength) distance = 0.0f;
        }
    }
}

// Draws the blips when bit 0x8 is set, keyed by the vehicle; Update's own loop keys them by the
// drone's slot. Bit 0x1000 swaps the styled blip for one showing a timer module's remaining time.
void MissionDroneSpawner::TrackedBlips() {
    const RadarBlipStyleRecord s = RadarBlipStyle(objectStyle);
    VxVec q;
    for (Drone* d : drones) {
        DDVehicle* v = d && D().vehicle ? D().vehicle(d) : nullptr;
        if (!v || !DronePosition(d, &q)) continue;
        const f32 scale = RadarDistanceScale(q, spawnerFlags & 0x40000);
        if (!(spawnerFlags & 0x1000)) {
            MissionRadarAdd(v, q, s.kind, (spawnerFlags & 0x200) ? 1 : 0, s.colour, scale);
            continue;
        }
        // The timer blip: the share of the timer module's time left,
        // flashing once less than a tenth is left (and with no timer).
        const MissionModule* t = ModuleManager::FindModule(timerTag, owner);
        const f32 share = t ? SafeDivide(t->timeLeft, t->time) : 0.0f;
        MissionRadarTimer(v, q, share, !t || 1.0f - share > 0.9f, scale);
    }
}

// Moves the shared rally place towards the rally point along the player's path, a little each
// frame. It restarts from the player's path and connection when the two paths differ, so the place
// stays on the path the player is using.
void MissionDroneSpawner::RallyStep() {
    AiLevel* level = g_shellAi.levelData ? g_shellAi.levelData() : nullptr;
    const Creature* player = g_gameState.player;
    if (!level || !player) return;
    int budget = kRallySearchOn;
    AiPathPos& place = rallyPathState;
    if (!place.path || place.path != player->ai.path) {
        place.path = player->ai.path;
        place.connection = player->ai.connection;
        budget = kRallySearchNew;
    }
    const VxVec at{rallyPoint.x, rallyPoint.y, rallyPoint.z};
    aiMoveTo(level, &at, &place, place.path, budget);
}

// Carries out a pending immunity change. The request bit stays set until at least one drone with a
// physics object has received it, so a change made while none are out is not lost.
void MissionDroneSpawner::ApplyImmunity() {
    if (!(spawnerFlags & 0x100)) return;
    bool any = false;
    for (Drone* d : drones) {
        DDVehicle* v = d && D().vehicle ? D().vehicle(d) : nullptr;
        if (!v || !v->GetPhysObj()) continue;
        SetRangedImmune(v, spawnerFlags & 0x80);
        any = true;
    }
    if (any) spawnerFlags &= ~0x100u;
}

// Spawning comes first, so new drones get their blips, steering and share in the mean position in
// the same frame. Progress and position are set before BaseUpdate runs.
void MissionDroneSpawner::Update() {
    const f32 dt = GameFrameTime;
    VxVec q;
    // A one-time order to head for the end of the follow path. The bit is dropped only after some
    // drone took it, so it waits while none are out.
    if ((spawnerFlags & 0x10000) && LastPoint(followPath)) {
        const VxVec* end = LastPoint(followPath);
        const VuVec target(end->x, end->y, end->z);
        bool took = false;
        for (Drone* d : drones)
            if (d && DronePosition(d, &q)) {
                if (D().targetPoint) D().targetPoint(d, &target);
                if (D().setBit) D().setBit(d, DRONE_BIT_TO_END, true);
                took = true;
            }
        if (took) spawnerFlags &= ~0x10000u;
    }
    if (spawnPath.IsBound() && spawnTimer <= 0.0f && spawned < count) Spawn();
    if (objectStyle && !(spawnerFlags & 0x8)) {
        const RadarBlipStyleRecord s = RadarBlipStyle(objectStyle);
        for (Drone*& d : drones)
            if (d && DronePosition(d, &q)) MissionRadarAdd(&d, q, s.kind, 1, s.colour, 1.0f);
    }
    if (locationStyle && !(spawnerFlags & 0x8) && LastPoint(followPath)) {
        const RadarBlipStyleRecord s = RadarBlipStyle(locationStyle);
        MissionRadarAdd(this, *LastPoint(followPath), s.kind, (spawnerFlags & 0x80000) ? 1 : 0, s.colour, 1.0f);
    }
    if (message && LastPoint(followPath)) {
        // Bit 0x100000 remembers that a drone was within range last frame. The message therefore
        // shows when the first one arrives, not every frame, and can show again after all have
        // left.
        bool near = false;
        for (Drone* d : drones)
            if (d && DronePosition(d, &q) && EventDistSq(q, *LastPoint(followPath)) < messageRange * messageRange)
                near = true;
        if (near && !(spawnerFlags & 0x100000)) MissionHudSpeechHead(0, message, 4.0f);
        spawnerFlags = near ? (spawnerFlags | 0x100000) : (spawnerFlags & ~0x100000u);
    }
    if (objectStyle && (spawnerFlags & 0x8)) TrackedBlips();
    VxVec p;
    // Drones beyond the range are removed only once the grace time has run out. The slot is not
    // cleared here; OnVehicleRemoved does that and the counting.
    if ((spawnerFlags & 0x800) && despawnGrace <= 0.0f && EventPlayerPosition(&p))
        for (Drone* d : drones)
            if (d && DronePosition(d, &q) && EventDistSq(q, p) > rangeSq && D().remove) D().remove(d);
    if (despawnGrace <= 0.0f) despawnGrace = 0.0f;
    else despawnGrace -= dt;
    for (Drone* d : drones) {
        if (!d) continue;
        // Every mode but the path one is steered anew each frame, because its target can move or
        // change.
        if (FollowMode() != kPathMode) Steer(d, false);
        if (D().setBit) {
            // The pause bit is rewritten each frame as the opposite of 0x4000, so it follows later
            // changes. The stop bit is only switched on here and not taken back when 0x10 is
            // clear.
            D().setBit(d, DRONE_BIT_PAUSES, !(spawnerFlags & 0x4000));
            if (spawnerFlags & 0x10) D().setBit(d, DRONE_BIT_STOP_AT_END, true);
        }
    }
    if (FollowMode() == kRallyMode) RallyStep();
    // An empty count keeps the old progress and avoids dividing by zero. With 3 of 12 removed the
    // result is 0.25.
    if (count != 0) progress = (f32)removed / (f32)count;
    inTrigger = 0;
    VxVec sum{0.0f, 0.0f, 0.0f};
    s32 counted = 0;
    for (Drone* d : drones) {
        if (!d || !DronePosition(d, &q)) continue;
        if (trigger && TriggerContains(trigger, &q)) ++inTrigger;
        sum = VxVec{sum.x + q.x, sum.y + q.y, sum.z + q.z};
        ++counted;
    }
    // The module's position is the mean of its drones, which another spawner in module mode can
    // follow. With none counted it is the origin.
    position = counted ? VuVec(sum.x / counted, sum.y / counted, sum.z / counted) : VuVec(0.0f, 0.0f, 0.0f);
    ApplyImmunity();
    // A negative interval freezes the timer. At zero it keeps falling harmlessly, since Spawn sets
    // it only for a positive interval.
    if (spawnInterval >= 0.0f) spawnTimer -= dt;
    BaseUpdate();
}

// Finds the drone by its vehicle and frees its slot; vehicles of others are ignored. alive drops,
// which makes room for another, but spawned does not, so count limits all drones ever placed and
// not those out together.
void MissionDroneSpawner::OnVehicleRemoved(DDVehicle* vehicle) {
    if (!vehicle || !D().vehicle) return;
    for (Drone*& d : drones) {
        if (!d || D().vehicle(d) != vehicle) continue;
        VxVec at;
        // The position must be read before the slot is cleared, as it comes from the drone.
        if (deathVfx != 175 && DronePosition(d, &at)) VfxRemapPlayAt(nullptr, deathVfx, &at);
        d = nullptr;
        --alive;
        ++removed;
        return;
    }
}

void MissionDroneSpawner::Release() {
    for (Drone*& d : drones) {
        if (d && D().remove) D().remove(d);
        d = nullptr;
    }
    flags &= ~MODULE_LIVE;
    // A zero count fails the test before Spawn, so a later Update places nothing on a path whose
    // block has been given back.
    count = 0;
    ModuleManager::FreeBlocks(this);
}

f32 MissionDroneSpawner::GetValue(const u32* words) {
    const u32 q = words ? words[0] : 0;
    if (q == kQueryInTrigger) return (f32)inTrigger;
    if (q == W().finish) {
        // Counts the drones still held in slots that carry the finished bit; those already removed
        // drop out of the number.
        s32 n = 0;
        for (Drone* d : drones)
            if (d && D().bits && (D().bits(d) & DRONE_BIT_FINISHED)) ++n;
        return (f32)n;
    }
    if (q == kQueryTimerBlips) return (spawnerFlags & 0x1000) ? 1.0f : 0.0f;
    return BaseGetValue(words);
}

// missiondataspark: the data spark.
//
// The objects are gathered on the second update after creation (the
// physics-object manager has placed the level's objects by then): along a
// spline, from the scene objects "LO_" + name, or from the placements of a
// name, and each frame they are counted as lost when their energy runs out,
// when they are removed, or when they are carried more than 30 from where
// they were taken in while the watch timer runs. A lost object comes back
// after respawnTime where it was first taken in.
#include "game/missions/events/missiondataspark.h"

#include <cstdio>

#include "game/creatures/held/creatureadvice.h"
#include "game/creatures/states/creatureupdate.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionmessage.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/modulehooks.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/namehash.h"
#include "game/shell/recordutil.h"
#include "game/shell/triggers.h"
#include "game/shell/vfxremap.h"
#include "game/world/managers/physman.h"
#include "game/world/managers/pickups.h"
#include "game/world/records/effectids.h"
#include "game/world/records/physobj.h"
#include "game/world/state/physquery.h"
#include "gameapi/particle/vxparticleemit.h"
#include "game/world/records/physobjtypenames.h"
#include "vx2api/vxcore/vxstr.h"
#include <cstring>
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

// Watches over a set of physics objects and reports in progress what share of them is lost.
// HandleKey stores the settings and can spawn objects, Update calls SetUp once after a short delay
// to fill the list, and then on each call tests the objects, respawns lost ones, and handles the
// trigger, the pickup and the player's grab. The arrays objects, respawnPoints and respawnTimers
// share one index, and only entries below count are in use. DATASPARK_LOST in an entry's state
// takes it out of play until a respawn writes the entry anew.
MISSION_MODULE_CLASS(MissionDataSpark, 0x2f582893);

namespace {

constexpr u32 kKeyWatch = 0x12cf3f6a;
constexpr u32 kKeyWatchEnd = 0x710c0161;
constexpr u32 kKeyWatchFrom = 0xb17e5ffd;
constexpr u32 kKeyThreshold = 0x70050a2a;
constexpr u32 kKeyRespawn = 0x6dcff980;
constexpr u32 kKeyTrigger = 0xf2163962;
constexpr u32 kKeyPickup = 0x174a9e34;
constexpr u32 kKeyBlipStyle = 0x3037a913;
constexpr u32 kKeyBlipTimer = 0x50aec0ef;
constexpr u32 kKeyGrab = 0x48f49417;
constexpr u32 kKeyFan = 0xc0301ab0;
constexpr u32 kKeyFire = 0xfbb97955;
constexpr u32 kKeyColour = 0xc83fd157;
constexpr u32 kKeyColoured = 0xb035e1c3;
constexpr u32 kKeyRangedImmune = 0x5096e5a1;
constexpr u32 kKeyMeleeTough = 0xabaefc24;
constexpr u32 kKeyThrowOnly = 0x76b03b13;
constexpr u32 kKeyScalesReset = 0x7108519e;
constexpr u32 kQueryBeaten = 0x9cb55b5c;
constexpr u32 kQueryEnergy = 0xf54fbe27;
constexpr u32 kQueryWatch = 0x95a5d336;
constexpr u32 kQueryAllLost = 0x3bb22f68;
constexpr u32 kQueryPicked = 0x4d93bca2;
constexpr u32 kQueryHeld = 0x7d18cff2;
constexpr u32 kPickupKind3 = 0xc9312364;
constexpr u16 kNoHandle = 0xFFFF;
// The leash of 30, squared to compare with EventDistSq.
constexpr f32 kLeashSq = 900.0f;
constexpr s32 kPickSound = 209;
constexpr f32 kTransformBlock = 0.5f;

// Hashes of the plain key words, worked out at run time by NameHash, which is why HandleKey
// compares them with if and not as case labels.
struct Words {
    u32 type = NameHash("TYPE");
    u32 spline = NameHash("SPLINE");
    u32 radius = NameHash("Radius");
    u32 string = NameHash("String");
    u32 placement = NameHash("Placement");
    u32 deathVfx = NameHash("DEATHVFX");
    u32 breakable = NameHash("breakable");
    u32 terrain = NameHash("Terrain");
};
const Words& W() {
    // A local static is built on the first call and shared by the later ones.
    static const Words w;
    return w;
}

// -2 marks a smoke effect not yet looked up. Update emits only for ids of 0 or more, so neither -2
// nor another negative id reaches the particle calls.
s32 g_smoke[3] = {-2, -2, -2};  // looked up once for the program

// Skips blanks, tabs, '=' and ',' and reads what follows: "= 30" gives 30, while a value with
// nothing after those signs gives absent. value must not be null, since it is read at once.
f32 Number(const char* value, f32 absent = 0.0f) {
    f32 v = absent;
    const char* p = value;
    while (*p == ' ' || *p == '=' || *p == ',' || *p == '\t') ++p;
    if (*p) ArgReadFloatOrMax(value, &v);
    return v;
}

VxVec BodyPosition(const RigidBody* body) { return EventBodyPosition(body); }

}  // namespace

// Gives null for an entry whose body is gone, so callers must test the result even when the entry
// is not marked lost.
PhysObj* MissionDataSpark::ObjectOf(const DataSparkObject& o) const { return o.body ? PhysBodyOwner(o.body) : nullptr; }

void MissionDataSpark::ApplyArgs() {
    // Counted down in Update; SetUp runs when it reaches zero.
    setupDelay = 2;
    const char* names[4] = {"FanSparks", "FanSparks2", "FanSmoke", "FanSmoke2"};
    // Fan emits entry 0 at three points around the hub and entries 1 to 3 at its centre, so the
    // order of the names matters.
    for (int i = 0; i < 4; ++i) fanPfx[i] = ParticleFindInSet(names[i], 0);
    burstPfx = ParticleFindInSet("DataSpark", 0);
}

// Only raises immunities and clears none, so dropping a flag later does not reach objects that
// already have it.
void MissionDataSpark::Immunities(PhysObj* obj) const {
    if (sparkFlags & SPARK_RANGED_IMMUNE) obj->scalars.SetRangedImmune(1);
    if (sparkFlags & SPARK_MELEE_WEAPON_IMMUNE) obj->scalars.SetMeleeWeaponImmune(1);
    if (sparkFlags & SPARK_MELEE_IMMUNE) obj->scalars.SetMeleeImmune(1);
}

// yaw is in VxAngle units, where 65536 make a full turn, and not in degrees.
void MissionDataSpark::Spawn(const VxVec& at, f32 yaw) {
    VuMtx m = VxMtxIdentity;
    VxMtxSetRotateY(&m, (VxAngle)yaw);
    m.SetTrans(at);
    SpawnObjectAt(m);
}

// Appends one object of physType. A full list, a missing manager or a failed spawn leaves the list
// as it was.
void MissionDataSpark::SpawnObjectAt(const VuMtx& m) {
    if (count >= DATASPARK_OBJECTS || !g_physManData) return;
    const PhysObjHandle h = PhysMan::SpawnObject(g_physManData, (u32)physType, &m, 1);
    PhysObjInstance* inst = h == kNoHandle ? nullptr : PhysMan::GetInstance(g_physManData, h);
    if (!inst || !inst->body) return;
    inst->release = ModuleManager::OnPhysObjCallback;
    DataSparkObject& o = objects[count];
    o = DataSparkObject{inst->body, h, 0, 0};
    // The spawn position is also where a replacement appears if this object is lost.
    respawnPoints[count] = VuVec(m.m[12], m.m[13], m.m[14]);
    ++count;
    PhysObj* obj = ObjectOf(o);
    if (!obj) return;
    obj->flags0 |= PHYSOBJ_F0_RELEASED;
    // Must follow the ++count above: PreUpdate walks the entries below count and would otherwise
    // miss the new one.
    PreUpdate();
    Immunities(obj);
    if (sparkFlags & SPARK_INVULNERABLE) {
        obj->scalars.SetInvulnerable(1);
        obj->scalars.SetExplosion(0.0f);
        obj->scalars.SetMeleeWeapon(0.0f);
        obj->flags0 |= 0x80;
        obj->flags1 |= 0x80;
    }
}

bool MissionDataSpark::HandleKey(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    const Words& w = W();
    char name[64];
    // Runs f on the objects in the list at this moment. Before SetUp the list may be empty, and
    // then a key that works through this alone changes nothing; objects that join later are not
    // touched either.
    auto eachLive = [&](auto&& f) {
        for (u32 i = 0; i < count; ++i)
            if (!(objects[i].state & DATASPARK_LOST))
                if (PhysObj* obj = ObjectOf(objects[i])) f(obj);
    };
    if (hash == w.type) {
        ArgCopyString(value, name, sizeof name);
        physType = (s32)PhysObjTypeIndex(name);
        return true;
    }
    if (hash == w.spline) {
        ArgCopyString(value, name, sizeof name);
        spline = LevelFindSpecialEntry(name);
        return true;
    }
    if (hash == w.radius) return ArgReadFloatOrMax(value, &radius), true;
    if (hash == w.string || hash == w.placement) {
        ArgCopyString(value, nameText, sizeof nameText);
        // String and Placement share nameText, so the later key wins. The flag tells SetUp whether
        // to search placements or scene objects by that name.
        if (hash == w.placement) sparkFlags |= SPARK_PLACEMENTS;
        else sparkFlags &= ~SPARK_PLACEMENTS;
        return true;
    }
    if (hash == w.deathVfx) {
        ArgCopyString(value, name, sizeof name);
        deathVfx = VfxRemapIndex(name);
        // 175 stands for no effect: OnPhysObjNotice plays nothing for it. An unknown name
        // therefore just turns the death effect off.
        if (deathVfx < 0) deathVfx = 175;
        return false;
    }
    if (hash == w.breakable) return sparkFlags |= SPARK_BREAKABLE, true;
    if (hash == w.terrain) return sparkFlags |= SPARK_TERRAIN, false;
    switch (hash) {
    // timerStart keeps the full length, because Radar shades its blip by the share of time left.
    case kKeyWatch: watchTimer = timerStart = Number(value); return true;
    case kKeyWatchEnd: watchEnd = Number(value); return true;
    case kKeyWatchFrom: {
        ModuleLink link;
        link.Init(HashFromAtLiteral(value), owner);
        // If the named module cannot be found the watch keeps its old values.
        if (!link.Resolve()) return false;
        const u32 q[2] = {0x3cb3a39e, MISSION_QUERY_END};
        watchTimer = timerStart = link.module->GetValue(q);
        return true;
    }
    case kKeyThreshold: energyThreshold = Number(value); return false;
    case kKeyRespawn: respawnTime = Number(value); return false;
    case kKeyTrigger: trigger = TriggerFindByHash(HashFromAtLiteral(value)); return true;
    case kKeyPickup: pickupName = HashFromAtLiteral(value); return false;
    case kKeyBlipStyle: blipStyle = HashFromAtLiteral(value); return true;
    // Any number but zero selects the style that Radar draws as kind 9; zero goes back to no
    // style.
    case kKeyBlipTimer: blipStyle = Number(value) != 0.0f ? 0x3f51f264 : 0; return true;
    case kKeyGrab: grabModule = ModuleManager::FindModule(HashFromAtLiteral(value), owner); return false;
    case kKeyFan:
        ArgCopyString(value, name, sizeof name);
        LevelFindSpecial(&fan, name, 0, false);
        // mode holds one value, so of the fan and fire keys the later one decides what Update
        // runs.
        mode = 1;
        return false;
    case kKeyFire: mode = 2; return false;
    case kKeyColour:
        ArgCopyString(value, name, sizeof name);
        // Red is stored as neither bit set, and each other colour clears its rival's bit, so both
        // are never set together here. An unknown name leaves the colour alone.
        if (VxStrICmp(name, "RED") == 0) sparkFlags &= ~(SPARK_GREEN | SPARK_BLUE);
        else if (VxStrICmp(name, "GREEN") == 0) sparkFlags = (sparkFlags & ~SPARK_BLUE) | SPARK_GREEN;
        else if (VxStrICmp(name, "BLUE") == 0) sparkFlags = (sparkFlags & ~SPARK_GREEN) | SPARK_BLUE;
        return true;
    case kKeyColoured:
        // The key on its own, without a number, counts as 1 and turns colouring on.
        if (Number(value, 1.0f) != 0.0f) sparkFlags |= SPARK_COLOURED;
        else sparkFlags &= ~SPARK_COLOURED;
        return true;
    case kKeyRangedImmune:
        // The flag serves objects that join later, through Immunities; eachLive changes those
        // already in the list.
        sparkFlags |= SPARK_RANGED_IMMUNE;
        eachLive([](PhysObj* o) {
            o->scalars.SetProjectile(0.0f);
            o->scalars.SetArmourP(0.0f);
            o->scalars.SetExplosion(0.0f);
            o->scalars.SetMissile(0.0f);
        });
        return false;
    case kKeyMeleeTough:
        eachLive([](PhysObj* o) {
            o->scalars.SetMeleeNormal(1000.0f);
            o->scalars.SetMeleeCombo(1000.0f);
            o->scalars.SetMeleeSlam(1000.0f);
            o->scalars.SetMeleeWeapon(1000.0f);
        });
        return false;
    case kKeyThrowOnly:
        eachLive([](PhysObj* o) {
            o->scalars.SetInvulnerable(1);
            o->scalars.SetCollision(0.0f);
            o->scalars.SetRunOver(0.0f);
            o->scalars.SetSpecial(0.0f);
            o->scalars.SetThrown(1000.0f);
        });
        // Update emits the smoke only with SPARK_SMOKE set, and clearing SPARK_VIEW_TESTS also
        // turns off the view tests and the health bar.
        sparkFlags = (sparkFlags & ~SPARK_VIEW_TESTS) | SPARK_SMOKE | 0x1a0;
        // The lookup is made once and shared by all modules of this class; g_smoke[0] alone tells
        // whether it has been done.
        if (g_smoke[0] == -2) {
            g_smoke[0] = ParticleFind("BuildSmokeIn114");
            g_smoke[1] = ParticleFind("BuildSmokeIn");
            g_smoke[2] = ParticleFind("MurkanSmoke");
        }
        return false;
    case kKeyScalesReset: eachLive([](PhysObj* o) { o->scalars.Reset(); }); return false;
    case MISSION_SPAWN_AT_KEY: {
        VxVec at;
        f32 yaw;
        // Text that cannot be read spawns nothing, yet the key still counts as handled.
        if (MissionSpawnAtRead(text, &at, &yaw)) Spawn(at, yaw);
        return true;
    }
    // This key and the next clear latches that GetValue reports. Update sets them only at the
    // moment of a pickup or of the last loss, so a cleared latch stays clear until that happens
    // again.
    case 0xe1378b1b: sparkFlags &= ~SPARK_PICKED; return true;
    case 0x6033e358: sparkFlags &= ~SPARK_ALL_LOST_LATCH; return true;
    case 0x22e8ae1f: sparkFlags &= ~SPARK_VIEW_TESTS; return false;
    case 0xc049f72d: sparkFlags |= SPARK_PINNED; return true;
    case 0x62af48bf: sparkFlags |= SPARK_FLAG3_BIT; return true;
    case 0x4a8abdd7: sparkFlags |= SPARK_ENERGY_FLOOR; return false;
    case 0x35f0c242: sparkFlags |= SPARK_QUICKCAST_BITS; return false;
    case 0x130b7c47: sparkFlags |= SPARK_MELEE_WEAPON_IMMUNE; return false;
    case 0x0f895ff3: sparkFlags |= SPARK_MELEE_IMMUNE; return false;
    case 0x8ac684b5: sparkFlags |= SPARK_INVULNERABLE; return false;
    case 0x082fdbce: sparkFlags |= SPARK_PICKABLE; return false;
    default: return false;
    }
}

// Starts an entry afresh with no state bits and readies its object. The final position is left in
// anchor, from which SetUp takes the respawn point.
void MissionDataSpark::TakeIn(DataSparkObject* o, RigidBody* body, u16 handle) {
    *o = DataSparkObject{body, handle, 0, 0};
    PhysObj* obj = ObjectOf(*o);
    if (!obj) return;
    if (sparkFlags & SPARK_PINNED) obj->SetPinned(0.001f, 0, 1);
    if (sparkFlags & SPARK_FLAG3_BIT) obj->flags3 |= 0x02;
    else obj->flags3 &= ~0x02;
    obj->flags0 |= PHYSOBJ_F0_RELEASED;
    obj->flags1 &= ~0x80;
    obj->activeTimer = 0;
    VxVec at = BodyPosition(body);
    if (sparkFlags & SPARK_TERRAIN) {
        f32 len = 1000.0f;
        VuVec hit;
        // Looks up to 1000 straight down and puts the object on what it hits. This comes before
        // anchor is set, so the respawn point lies on the ground too; without a hit the object
        // stays where it is.
        if (PhysRayCastLength(VuVec(at.x, at.y, at.z), VuVec(0.0f, -1.0f, 0.0f), &len, 0xFFFF, 0, &hit)) {
            VuMtx m = EventBodyMatrix(body);
            m.SetTrans(hit);
            EventBodySetTransform(body, m);
            at = VxVec{hit.x, hit.y, hit.z};
        }
    }
    anchor = VuVec(at.x, at.y, at.z);
    Immunities(obj);
    if (!((sparkFlags & SPARK_ENERGY_FLOOR) && energyThreshold != 0.0f)) {
        // maxEnergy is an s16, so the sum is capped: 32700 + 200 becomes 32767 and does not wrap
        // to a negative number. When SPARK_ENERGY_FLOOR is set without a threshold, the extra 200
        // makes up for the floor in PreUpdate: an object of 100 gets 300 and falls once it is
        // under 200.
        obj->maxEnergy = (s16)(obj->maxEnergy + 200 > 32767 ? 32767 : obj->maxEnergy + 200);
        obj->SetEnergy(obj->energy + 200.0f);
    }
    if (sparkFlags & SPARK_INVULNERABLE) obj->scalars.SetInvulnerable(1);
}

// Fills the list from one source: a spline wins over a name. Finding nothing is allowed and leaves
// count at 0, which Update treats as finished.
void MissionDataSpark::SetUp() {
    // Lets GetValue answer from now on; until then it returns 0 for every query.
    setUp = 1;
    RigidBody* bodies[DATASPARK_OBJECTS] = {};
    PhysObjHandle handles[DATASPARK_OBJECTS];
    // The count of spawned objects stops at the first kNoHandle, so the slots have to hold it
    // before a spawner fills some of them.
    for (PhysObjHandle& h : handles) h = kNoHandle;
    s32 n = 0;
    if (spline && g_physMan) {
        const u16 excluded[1] = {16};
        n = g_physMan->ClaimAtPoints(spline, radius, bodies, excluded, 1, DATASPARK_OBJECTS, handles,
                                     ModuleManager::OnPhysObjCallback);
    } else if (nameText[0] && g_physMan) {
        // The spawners fill handles in order and answer nothing of their count.
        if (sparkFlags & SPARK_PLACEMENTS) {
            g_physMan->SpawnFromPlacements(nameText, DATASPARK_OBJECTS, handles);
        } else {
            char text[72];
            std::snprintf(text, sizeof text, "LO_%s", nameText);
            g_physMan->SpawnFromSpecials(text, DATASPARK_OBJECTS, handles);
        }
        while (n < DATASPARK_OBJECTS && handles[n] != kNoHandle) ++n;
        for (s32 i = 0; i < n; ++i) {
            // The spawners give handles only, so the bodies are looked up here; one that cannot be
            // found stays null and is skipped below.
            PhysObjInstance* inst = g_physManData ? PhysMan::GetInstance(g_physManData, handles[i]) : nullptr;
            bodies[i] = inst ? inst->body : nullptr;
        }
    }
    // Guards the arrays against a claim count larger than they hold.
    if (n > DATASPARK_OBJECTS) n = DATASPARK_OBJECTS;
    count = 0;
    for (s32 i = 0; i < n; ++i) {
        // Skipping leaves no gap in objects: with bodies 0 and 2 present they become entries 0 and
        // 1. That is why count and not i is the index on the left.
        if (!bodies[i]) continue;
        TakeIn(&objects[count], bodies[i], handles[i]);
        respawnPoints[count] = anchor;
        ++count;
    }
    // Run at once so that the new objects have their removalTimer set without waiting for another
    // call.
    PreUpdate();
}

void MissionDataSpark::PreUpdate() {
    for (u32 i = 0; i < count; ++i) {
        if (objects[i].state & DATASPARK_LOST) continue;
        PhysObj* obj = ObjectOf(objects[i]);
        if (!obj) continue;
        // Under the floor, 200 of energy counts as destroyed. The -1 makes the energy test in
        // Update see the object as lost.
        if ((sparkFlags & SPARK_ENERGY_FLOOR) && obj->energy < 200.0f) {
            obj->SetEnergy(-1.0f);
            obj->flags0 |= PHYSOBJ_F0_RELEASED;
            obj->detonationTimer = 0;
        }
        // Written back to 10000 on each call for every object still in play; lost ones are left
        // out.
        obj->removalTimer = 10000;
    }
}

// i must be the index of o, since the timer lives in a separate array. The object itself is not
// touched, so a caller that wants it destroyed must also set its energy.
void MissionDataSpark::Lose(DataSparkObject* o, s32 i, const VxVec& at) {
    o->state |= DATASPARK_LOST;
    lastLost = VuVec(at.x, at.y, at.z);
    // The timer starts full, so the next update already tries to respawn; it is a failed try that
    // waits a whole respawnTime.
    respawnTimers[i] = respawnTime;
}

void MissionDataSpark::Radar(const DataSparkObject& o, const VxVec& at, bool expired) {
    struct Style {
        u32 hash;
        s32 kind;
        u32 colour;
    };
    static const Style kStyles[] = {{0x24bd46f5, 6, 0xFF008000},  {0x3f51f264, 9, 0xFF008000},
                                    {0x4a81cc2b, 37, 0xFF808080}, {0x15606dd7, 7, 0xFF008000},
                                    {0xf18038b8, 27, 0xFF808080}, {0xd8a0b909, 7, 0xFF000080},
                                    {0x96a759df, 0, 0xFF000080},  {0xc5328cb1, 0, 0xFF008000}};
    // The default blip, drawn only while no style was chosen. A style hash that is not in the
    // table draws neither this nor a styled one.
    if ((sparkFlags & SPARK_BREAKABLE) && !blipStyle) MissionRadarAdd(o.body, at, 18, 1, 0xFF000080, 1.0f);
    for (const Style& s : kStyles)
        if (blipStyle && s.hash == blipStyle) MissionRadarAdd(o.body, at, s.kind, 1, s.colour, 1.0f);
    if (expired) {
        MissionRadarAdd(this, at, 9, 1, 0xFF000080, 1.0f);
    } else if (watchTimer > 0.0f) {
        // Both spans are held to at least 0.01, so a watch whose start equals its end does not
        // divide by zero.
        const f32 a = watchTimer - watchEnd > 0.01f ? watchTimer - watchEnd : 0.01f;
        const f32 b = timerStart - watchEnd > 0.01f ? timerStart - watchEnd : 0.01f;
        // c falls from 127 at the start of the watch to 0 at its end, and the lowest byte rises
        // from 0 to 127 in step, so the blip's colour shifts as time runs out.
        const u32 c = (u32)CutToInt(a / b * 127.0f) & 0xFF;
        MissionRadarAdd(o.body, at, 7, 1, 0xFF200000 | (c << 8) | ((127 - c) & 0xFF), RadarDistanceScale(at, true));
    }
}

void MissionDataSpark::HealthBar(const DataSparkObject& o, const PhysObj& obj, const VxVec& at) const {
    // Both flags are needed, because DATASPARK_IN_VIEW is only kept up to date by Update when both
    // are set.
    if ((sparkFlags & (SPARK_BREAKABLE | SPARK_VIEW_TESTS)) != (SPARK_BREAKABLE | SPARK_VIEW_TESTS)) return;
    if (!(o.state & DATASPARK_IN_VIEW)) return;
    if (energyThreshold <= 0.0f) {
        MissionStatBar(at, 1.5f, SafeDivide(obj.energy, (f32)obj.maxEnergy), 5, 3, 1.0f, 1);
        return;
    }
    // With a threshold the bar shows only the energy above it. For maxEnergy 1250 and threshold
    // 200 the span is 1000: energy 1250 gives 1.05 - 0.05 = 1, 700 gives 0.45, and 250 already
    // gives an empty bar.
    f32 top = obj.energy - energyThreshold;
    if (top < 0.0f) top = 0.0f;
    f32 span = (f32)obj.maxEnergy - energyThreshold - 50.0f;
    // maxEnergy may lie less than 50 above the threshold; this keeps the divisor positive.
    if (span < 0.01f) span = 0.01f;
    f32 f = top / span - 0.05f;
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    MissionStatBar(at, 1.5f, f, 10, 3, 1.0f, 0);
}

// Ties a scene model to entry 0 only: the fan shows while that object lives and is hidden once it
// is lost.
void MissionDataSpark::Fan() {
    if (count == 0 || !fan) return;
    const VxHSpecial* h = static_cast<const VxHSpecial*>(fan);
    const PhysObj* first = (objects[0].state & DATASPARK_LOST) ? nullptr : ObjectOf(objects[0]);
    VxSpecialSetVisible(h, first ? 1 : 0);
    if (!first) return;
    const VuMtx* placed = VxSpecialGetMatrix(h);
    if (!placed) return;
    VxVec camera;
    VxCameraGetPosition(&camera);
    const VxVec centre{placed->m[12], placed->m[13], placed->m[14]};
    // The limit is squared, about 224 units. Beyond it the fan keeps its last matrix, and neither
    // sparks nor the health bar appear.
    if (EventDistSq(camera, centre) >= 50000.0f) return;
    VuMtx m = *placed;
    VxMtxPreRotateX(&m, (VxAngle)fanAngle);
    // The wrap keeps the angle below 65536 so that it still fits a VxAngle; the loop also copes
    // with a very long frame.
    fanAngle += GameFrameTime * 60000.0f;
    while (fanAngle >= 65536.0f) fanAngle -= 65536.0f;
    const f32 hp = SafeDivide(first->energy, (f32)first->maxEnergy);
    // Sparks grow as energy falls: none at full energy, 120 at half, 240 at zero.
    const s32 sparks = CutToInt((1.0f - hp) * 240.0f);
    // These three start later, below 0.8, 0.7 and 0.5 of full energy. Above those marks the count
    // is zero or negative, and the test in the loop drops it.
    const s32 counts[3] = {CutToInt((0.8f - hp) * 120.0f), CutToInt((0.7f - hp) * 30.0f),
                           CutToInt((0.5f - hp) * 70.0f)};
    for (int i = 0; i < 3; ++i)
        if (counts[i] > 0) EventParticles(fanPfx[i + 1], centre, counts[i]);
    // Three points on a circle of radius 5.5 in the fan's own y-z plane, at about 0, 99 and 236
    // degrees. Taking them through m makes them turn with the fan.
    const VxAngle angles[3] = {0, 18000, 43000};
    for (VxAngle a : angles) {
        const VuVec local(0.0f, 5.5f * VxAngSin(a), 5.5f * VxAngCos(a));
        const VuVec at = local.TransformedBy(m);
        if (sparks > 0) EventParticles(fanPfx[0], at, sparks);
    }
    VxSpecialSetMatrix(h, &m);
    MissionStatBar(centre, 1.5f, hp, 5, 3, 1.0f, 1);
}

void MissionDataSpark::Fire() {
    for (u32 i = 0; i < count; ++i) {
        if (objects[i].state & DATASPARK_LOST || !objects[i].body) continue;
        const VxVec at = BodyPosition(objects[i].body);
        if (!g_gameState.PointInDepthRange(&at)) continue;
        // The offset is in the object's own space, so smoke and fire keep to the same spot on it
        // as it turns.
        const VuVec p = VuVec(-0.5f, 1.0f, -6.0f).TransformedBy(EventBodyMatrix(objects[i].body));
        PfxEmit(PfxFind("PFX_SMOKE"), 30, &p);
        PfxEmit(PfxFind("PFX_FIRE"), 30, &p);
    }
}

void MissionDataSpark::Update() {
    const f32 dt = GameFrameTime;
    if (setupDelay > 0) {
        // From 2 the first call counts to 1 and returns; the second counts to 0, sets up, and goes
        // on with the rest of the update.
        --setupDelay;
        if (setupDelay > 0) return;
        SetUp();
    }
    if (mode == 1) Fan();
    else if (mode == 2) Fire();
    if ((sparkFlags & (SPARK_BREAKABLE | SPARK_VIEW_TESTS)) == (SPARK_BREAKABLE | SPARK_VIEW_TESTS) && count > 0) {
        // One object is tested per update to spread the cost of the visibility check. With 5
        // objects each is refreshed every fifth update, and between tests DATASPARK_IN_VIEW keeps
        // its last answer.
        if (viewCursor >= count) viewCursor = 0;
        DataSparkObject& o = objects[viewCursor];
        if (!(o.state & DATASPARK_LOST) && o.body) {
            const VxVec at = BodyPosition(o.body);
            if (PointVisibleToPlayer(VuVec(at.x, at.y, at.z), 1)) o.state |= DATASPARK_IN_VIEW;
            else o.state &= ~DATASPARK_IN_VIEW;
        }
        ++viewCursor;
    }
    if (count == 0) {
        progress = 0.0f;
        flags |= MODULE_FINISHED;
    } else {
        bool expired = false;
        u32 lost = 0;
        for (u32 i = 0; i < count; ++i) {
            DataSparkObject& o = objects[i];
            // A lost entry or one without an object gives null here and so takes the respawn
            // branch below.
            PhysObj* obj = (o.state & DATASPARK_LOST) ? nullptr : ObjectOf(o);
            if (obj && o.body) {
                const VxVec at = BodyPosition(o.body);
                if (watchTimer > 0.0f) {
                    watchTimer -= dt;
                    // With watchEnd 10, expired holds from 10 down to the update that uses up the
                    // timer. Once watchTimer is no longer positive both the countdown and the
                    // leash test stop.
                    if (watchTimer < watchEnd) expired = true;
                }
                // The stages add up: below 60 one effect is emitted, below 40 two and below 20 all
                // three, each at the same jittered point near the object.
                if ((sparkFlags & SPARK_SMOKE) && watchTimer < 60.0f) {
                    const VxVec j{at.x + VxRandFloat() * 2.0f - 1.0f, at.y + VxRandFloat() * 2.0f,
                                  at.z + VxRandFloat() * 2.0f - 1.0f};
                    if (g_smoke[0] >= 0) VxParticleAddEffectCount(g_smoke[0], &j, nullptr, 32, nullptr, nullptr);
                    if (watchTimer < 40.0f && g_smoke[1] >= 0)
                        VxParticleAddEffectCount(g_smoke[1], &j, nullptr, 32, nullptr, nullptr);
                    if (watchTimer < 20.0f && g_smoke[2] >= 0)
                        VxParticleAddEffectCount(g_smoke[2], &j, nullptr, 32, nullptr, nullptr);
                }
                if (obj->energy <= 0.0f) {
                    Lose(&o, (s32)i, at);
                } else {
                    Radar(o, at, expired);
                    if ((expired || watchTimer > 0.0f) && EventDistSq(at, anchor) > kLeashSq) {
                        // An object that strayed too far is destroyed as well as counted, so that
                        // it does not live on outside the list.
                        obj->SetEnergy(-1.0f);
                        Lose(&o, (s32)i, at);
                    } else {
                        HealthBar(o, *obj, at);
                    }
                }
            } else if (respawnTime >= 0.0f) {
                // Reached only with a respawnTime of zero or more; a negative one means that a
                // lost object stays lost.
                respawnTimers[i] += dt;
                if (respawnTimers[i] >= respawnTime && g_physManData) {
                    VuMtx m = VxMtxIdentity;
                    m.SetTrans(respawnPoints[i]);
                    const PhysObjHandle h = PhysMan::SpawnObject(g_physManData, (u32)physType, &m, 1);
                    PhysObjInstance* inst = h == kNoHandle ? nullptr : PhysMan::GetInstance(g_physManData, h);
                    if (inst && inst->body) {
                        inst->release = ModuleManager::OnPhysObjCallback;
                        // Writing the entry anew clears DATASPARK_LOST and DATASPARK_REPORTED, so
                        // the replacement counts as live and can be reported again when grabbed.
                        o = DataSparkObject{inst->body, h, 0, 0};
                        if (PhysObj* fresh = ObjectOf(o)) fresh->flags0 |= PHYSOBJ_F0_RELEASED;
                    }
                }
                // Reset whether or not the spawn worked, so a failed try is repeated only after
                // another full respawnTime.
                if (respawnTimers[i] >= respawnTime) respawnTimers[i] = 0.0f;
            }
            // Counted after the tests above, so an object lost in this update is included and one
            // just respawned is not.
            if (o.state & DATASPARK_LOST) ++lost;
        }
        // Two lost out of four give 0.5. The value can fall again when an object respawns.
        progress = (f32)lost / (f32)count;
        if (progress >= 1.0f) flags |= MODULE_FINISHED;
    }
    VxVec player;
    const bool havePlayer = EventPlayerPosition(&player);
    // Inside the trigger the player cannot transform while the module runs;
    // the block runs out half a second after he leaves.
    playerInTrigger = !(flags & MODULE_FINISHED) && trigger && havePlayer && TriggerContains(trigger, &player);
    if (playerInTrigger) g_creatureTransformBlock = kTransformBlock;
    if (pickupName && (flags & MODULE_FINISHED)) {
        if (g_pickupManager) {
            VuMtx m = VxMtxIdentity;
            m.SetTrans(lastLost);
            g_pickupManager->Spawn(pickupName == kPickupKind3 ? 3 : 2, m);
        }
        // Cleared so that the pickup appears once, though the module may be finished for many
        // updates. A new pickup key arms it again.
        pickupName = 0;
    }
    QuickCast();
    BaseUpdate();
    // MODULE_FINISHED set further up holds through the pickup step and BaseUpdate. From here on it
    // is kept only if the module's timer is running and has run out.
    if ((flags & MODULE_TIMER_RUNNING) && timer <= 0.0f) flags |= MODULE_FINISHED;
    else flags &= ~MODULE_FINISHED;
    if (sparkFlags & SPARK_PICKABLE) SfxRequest(kPickSound);
    PhysObj* held = g_gameState.player && g_shellCreature.heldObject ? g_shellCreature.heldObject(g_gameState.player)
                                                                     : nullptr;
    bool picked = false;
    // SPARK_HELD keeps this from running again on each update while the same object stays in the
    // player's hands.
    if (!(sparkFlags & SPARK_HELD) && (sparkFlags & SPARK_PICKABLE) && held) {
        for (u32 i = 0; i < count; ++i) {
            DataSparkObject& o = objects[i];
            if ((o.state & DATASPARK_LOST) || !o.body || PhysBodyOwner(o.body) != held) continue;
            sparkFlags |= SPARK_HELD;
            picked = true;
            // An object is reported once however often it is put down and taken up again.
            if (grabModule && !(o.state & DATASPARK_REPORTED)) {
                o.state |= DATASPARK_REPORTED;
                // Only an item counter counts the report.
                if (g_missionModuleHooks.itemCounterCountOne) g_missionModuleHooks.itemCounterCountOne(grabModule);
            }
            // In the player's hands it takes no damage but from where it
            // lands: a hit or a throw, a thousandfold.
            held->scalars.SetInvulnerable(0);
            held->flags0 &= ~0x80;
            held->flags1 &= ~0x80;
            held->scalars.SetRangedImmune(1);
            held->scalars.SetInvulnerable(1);  // every scale but the special one
            held->scalars.SetSpecial(0.0f);
            // These come after SetInvulnerable, which writes the same scales and would undo them.
            held->scalars.SetCollision(1000.0f);
            held->scalars.SetThrown(1000.0f);
            const VxVec at = BodyPosition(o.body);
            u32 handle = 0xFFFFFFFFu;
            if (burstPfx >= 0) {
                VxParticleEmit(&handle, burstPfx, &at, 1);
                const VuMtx& bm = EventBodyMatrix(o.body);
                VxParticleSetEmitMatrix(handle, &bm);
            }
            SfxPlayAt(kPickSound, &at, 1.0f);
        }
    }
    // Letting go allows the next grab to be handled. Without a grabModule the flag stays set, so
    // only the first grab is.
    if (grabModule && !held) sparkFlags &= ~SPARK_HELD;
    // SPARK_PICKED_NOW still holds the previous update's result here, so the latch is set only
    // when a pickup begins. It must be tested before the lines below renew it.
    if (picked && !(sparkFlags & SPARK_PICKED_NOW)) sparkFlags |= SPARK_PICKED;
    if (picked) sparkFlags |= SPARK_PICKED_NOW;
    else sparkFlags &= ~SPARK_PICKED_NOW;
    const bool all = progress >= 1.0f;
    // The same pattern for losing everything: the latch is set when progress first reaches 1, and
    // again only after a respawn has brought it below 1 in between.
    if (all && !(sparkFlags & SPARK_ALL_LOST)) sparkFlags |= SPARK_ALL_LOST_LATCH;
    if (all) sparkFlags |= SPARK_ALL_LOST;
    else sparkFlags &= ~SPARK_ALL_LOST;
}

void MissionDataSpark::Draw() {
    if (!(sparkFlags & SPARK_COLOURED)) return;
    for (u32 i = 0; i < count; ++i) {
        // Once reported as grabbed, an object is no longer recoloured and keeps the bits last
        // written.
        if (objects[i].state & (DATASPARK_LOST | DATASPARK_REPORTED)) continue;
        PhysObj* obj = ObjectOf(objects[i]);
        if (!obj) continue;
        // Copies bits 18 and 19 of sparkFlags to bits 4 and 5 of flags3: a value of 2 becomes
        // 0x20. The other bits of flags3 are kept.
        obj->flags3 = (u8)((obj->flags3 & ~0x30) | (((sparkFlags >> 18) & 0x3) << 4));
        if (obj->activeTimer < 10) obj->KeepAwake(127.0f);
    }
}

// Offers the quick cast on live objects whose flags3 asks for it. Update calls this on every pass
// once the set-up is done, also when the module is finished.
void MissionDataSpark::QuickCast() {
    for (u32 i = 0; i < count; ++i) {
        if (objects[i].state & DATASPARK_LOST || !objects[i].body) continue;
        PhysObj* obj = ObjectOf(objects[i]);
        if (!obj || !(obj->flags3 & PHYSOBJ_F3_QUICKCAST)) continue;
        EventQuickCast(BodyPosition(objects[i].body), 4.0f, 9, 4, objects[i].body, 2);
        if (sparkFlags & SPARK_QUICKCAST_BITS) obj->flags0 = (u8)((obj->flags0 | 0x01) & ~0x02);
    }
}

// Handles an object being removed by something other than this module. Entries already lost are
// skipped, so a loss seen first by Update is not counted twice.
void MissionDataSpark::OnPhysObjNotice(PhysObjInstance* instance) {
    if (!instance) return;
    for (u32 i = 0; i < count; ++i) {
        DataSparkObject& o = objects[i];
        if ((o.state & DATASPARK_LOST) || o.body != instance->body || !o.body) continue;
        // The position has to be read before body is cleared; both Lose and the death effect need
        // it.
        const VxVec at = BodyPosition(o.body);
        Lose(&o, (s32)i, at);
        // The body is going away, so the pointer must not be kept; ObjectOf then answers null for
        // this entry.
        o.body = nullptr;
        if (deathVfx != 175) VfxRemapPlayAt(nullptr, deathVfx, &at);
        return;
    }
}

void MissionDataSpark::Release() {
    for (u32 i = 0; i < count; ++i) {
        DataSparkObject& o = objects[i];
        if (o.state & DATASPARK_LOST) continue;
        EventReleasePhysObj(o.handle);
        // Marks the handle as given back, so a second Release skips it. Objects lost earlier are
        // not released here.
        o.state |= DATASPARK_LOST;
    }
    MissionModule::Release();
}

f32 MissionDataSpark::GetValue(const u32* words) {
    if (!setUp) return 0.0f;
    // Null both for an empty list and for a lost first object, so the queries below tell those
    // cases apart themselves.
    const PhysObj* first = count > 0 && !(objects[0].state & DATASPARK_LOST) ? ObjectOf(objects[0]) : nullptr;
    switch (words ? words[0] : 0) {
    case kQueryBeaten:
        if (count == 0) return 0.0f;
        // Must come before the test of first, which is null for a lost object too and would turn
        // this answer into 0.
        if (objects[0].state & DATASPARK_LOST) return 1.0f;
        if (!first || first->maxEnergy <= 0) return 0.0f;
        // With a threshold of 50 the object counts as beaten at 50 or less, although it still has
        // energy.
        return first->energy <= energyThreshold ? 1.0f : 0.0f;
    case kQueryEnergy:
        return first && first->maxEnergy > 0 ? SafeDivide(first->energy, (f32)first->maxEnergy) : 0.0f;
    case kQueryWatch: return watchTimer;
    // This and the next query read latches, so they stay 1 after a respawn or a drop until their
    // keys clear them.
    case kQueryAllLost: return (sparkFlags & SPARK_ALL_LOST_LATCH) ? 1.0f : 0.0f;
    case kQueryPicked: return (sparkFlags & SPARK_PICKED) ? 1.0f : 0.0f;
    case kQueryHeld: return (sparkFlags & SPARK_HELD) ? 1.0f : 0.0f;
    default: return BaseGetValue(words);
    }
}

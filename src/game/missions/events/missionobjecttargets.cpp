// missionobjecttargets: object targets.
//
// The objects are gathered once, a moment after creation, and kept in the
// world. Each frame an object is done when its energy falls to the
// threshold (0, or 200 for armoured ones; an object already below 0 is
// left alone unless wrecked objects count), when it is outside the area,
// or when it is removed. Without a radar style, objects within 40 units of
// a group's running mean share one blip.
#include "game/missions/events/missionobjecttargets.h"

#include <cstdio>

#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/events/eventsupport.h"
#include "game/missions/events/missionzonebeacon.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/triggers.h"
#include "game/world/managers/physman.h"
#include "game/world/records/physobj.h"
#include "vx2api/vx3d/vxdrawhelp.h"

// Turns the share of tracked physics objects that are done into the module's progress. Update
// counts the start delay down, calls Gather when it runs out, then settles the done flags, which
// GroupForRadar and the blips read later in the same frame. bodies, handles, done and grouped
// share one index, so an entry must keep its slot. OnPhysObjNotice sets done from outside that
// loop, and Release frees only what is not yet done.
MISSION_MODULE_CLASS(MissionObjectTargets, 0x9f00186d);

namespace {

constexpr u32 kKeySpline = 0x3ca47186;
constexpr u32 kKeyString = 0xeda66426;
constexpr u32 kKeyRadius = 0x464db1c7;
constexpr u32 kKeyDelay = 0xb538d092;
constexpr u32 kKeyArea = 0xb505d660;
constexpr u32 kKeyPlacement = 0x39157290;
constexpr u32 kKeyRadar = 0x339f9e9f;
constexpr u32 kKeyRadarOn = 0x50aec0ef;
constexpr u32 kKeyCountWrecked = 0xc73cc615;
constexpr u32 kKeyArmoured = 0x4a8abdd7;
constexpr u32 kKeyNoBeacon = 0xe207fb2e;
constexpr u16 kNoHandle = 0xFFFF;
constexpr u8 kWreckedBit = 0x40;  // of the object's side byte
const u16 kExcluded[5] = {16, 81, 86, 88, 825};

}  // namespace

MissionObjectTargets::MissionObjectTargets() {
    LevelFindSpecial(&beaconModel, "Beacon", 0, false);
    for (u16& h : handles) h = kNoHandle;
}

bool MissionObjectTargets::ClassCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    char name[64];
    switch (hash) {
    case kKeySpline:
    case kKeyArea:
        ArgCopyString(value, name, sizeof name);
        (hash == kKeySpline ? pointList : area) = LevelFindSpecialEntry(name);
        return true;
    case kKeyString: ArgCopyString(value, nameText, sizeof nameText); return true;
    case kKeyRadius: ArgReadFloatOrMax(value, &radius); return true;
    case kKeyDelay: {
        f32 n = 0.0f;
        ArgReadFloatOrMax(value, &n);
        // The argument counts thirtieths of a second, so 3 gives 0.1 s.
        startDelay = n / 30.0f;
        return true;
    }
    case kKeyPlacement:
        if (const PlacementRecord* p = LocatorFind(HashFromAtLiteral(value))) PlacementPosition(p, &beaconPosition);
        return true;
    case kKeyRadar: radarStyle = HashFromAtLiteral(value); return false;
    case kKeyRadarOn: radarOn = 1; return false;
    case kKeyCountWrecked: countWrecked = 1; return true;
    case kKeyArmoured: armoured = 1; return true;
    case kKeyNoBeacon: beaconFlags &= ~0x1u; return true;
    default: return false;
    }
}

void MissionObjectTargets::KeepInWorld() {
    for (u32 i = 0; i < count; ++i)
        if (PhysObj* o = bodies[i] ? PhysBodyOwner(bodies[i]) : nullptr) o->removalTimer = 10000;
}

void MissionObjectTargets::Gather() {
    s32 n = 0;
    PhysObjHandle h[OBJECT_TARGETS];
    // The loop over spawned objects below stops at the first kNoHandle, so unused slots must hold
    // it before the call.
    for (PhysObjHandle& x : h) x = kNoHandle;
    if (pointList && g_physMan) {
        n = g_physMan->ClaimAtPoints(pointList, radius, bodies, kExcluded, 5, OBJECT_TARGETS, h,
                                     ModuleManager::OnPhysObjCallback);
        if (n <= 0)
            n = g_physMan->ClaimNearest(pointList, radius, bodies, kExcluded, 5, OBJECT_TARGETS, h,
                                        ModuleManager::OnPhysObjCallback);
    } else if (nameText[0] && g_physMan && g_physManData) {
        char text[72];
        std::snprintf(text, sizeof text, "LO_%s", nameText);
        g_physMan->SpawnFromSpecials(text, OBJECT_TARGETS, h);
        // The bound is tested before h[n] is read, so 100 spawned objects do not run past the
        // array. A missing instance leaves a null body, which Update counts as done.
        while (n < OBJECT_TARGETS && h[n] != kNoHandle) {
            PhysObjInstance* inst = PhysMan::GetInstance(g_physManData, h[n]);
            bodies[n] = inst ? inst->body : nullptr;
            ++n;
        }
    }
    count = n > 0 ? (u32)(n < OBJECT_TARGETS ? n : OBJECT_TARGETS) : 0;
    for (u32 i = 0; i < count; ++i) handles[i] = h[i];
    KeepInWorld();
    if (armoured)
        for (u32 i = 0; i < count; ++i)
            if (PhysObj* o = bodies[i] ? PhysBodyOwner(bodies[i]) : nullptr) {
                // Energy and maximum rise together, so with the threshold at 200 an object still
                // has to lose its original energy: 100 becomes 300 and is done after losing 100.
                // The 16-bit maximum is capped, so 32700 + 200 gives 32767 instead of wrapping.
                o->maxEnergy = (s16)(o->maxEnergy + 200 > 32767 ? 32767 : o->maxEnergy + 200);
                o->SetEnergy(o->energy + 200.0f);
            }
    progress = 0.0f;
}

void MissionObjectTargets::Update() {
    bool tracking = true;
    // Gather runs in the one frame where the delay crosses zero; afterwards this test fails. Until
    // then progress is held at 0, because an empty list would count as complete.
    if (startDelay > 0.0f) {
        startDelay -= GameFrameTime;
        if (startDelay > 0.0f) {
            progress = 0.0f;
            tracking = false;
        } else {
            Gather();
        }
    }
    if (tracking) {
        if (count == 0) {
            progress = 1.0f;
            flags |= MODULE_FINISHED;
        } else {
            doneCount = 0;
            const f32 threshold = armoured ? 200.0f : 0.0f;
            for (u32 i = 0; i < count; ++i) {
                if (done[i] || !bodies[i]) {
                    ++doneCount;
                    continue;
                }
                PhysObj* o = PhysBodyOwner(bodies[i]);
                if (!o) continue;
                o->flags1 &= ~0x80;
                const VxVec p = EventBodyPosition(bodies[i]);
                // Tested before energy, so an object outside the area is done with its energy
                // untouched. The wrecked bit also finishes an object at energy -5, which the range
                // test below passes over.
                if ((area && !PolygonContainsXZ(area, &p)) || (countWrecked && (o->flags0 & kWreckedBit))) {
                    ++doneCount;
                    done[i] = 1;
                    o->KeepAwake(0.0f);
                    continue;
                }
                o->removalTimer = 10000;
                // Both ends are included: with armour 150 is done and 250 is not. Setting -1
                // afterwards takes the energy out of this range.
                if (o->energy >= 0.0f && o->energy <= threshold) {
                    o->SetEnergy(-1.0f);
                    o->flags0 |= kWreckedBit;
                    o->detonationTimer = 0;
                    ++doneCount;
                    done[i] = 1;
                    o->KeepAwake(0.0f);
                } else if (o->activeTimer < 10) {
                    o->KeepAwake(127.0f);
                }
            }
            progress = (f32)doneCount / (f32)count;
            if (progress >= 1.0f) flags |= MODULE_FINISHED;
        }
    }
    QuickCast();
    BaseUpdate();
    // The bit raised above reaches BaseUpdate but lasts beyond this line only if the timer is
    // running and has reached zero. Progress can therefore be 1 for some frames while the bit is
    // clear.
    if ((flags & MODULE_TIMER_RUNNING) && timer <= 0.0f) flags |= MODULE_FINISHED;
    else flags &= ~MODULE_FINISHED;
    GroupForRadar();
    if (radarOn && progress < 1.0f) {
        const RadarBlipStyleRecord s = radarStyle ? RadarBlipStyle(radarStyle) : RadarBlipStyleRecord{0, 0xFF000080};
        for (u32 i = 0; i < count; ++i)
            if (!done[i] && !grouped[i] && bodies[i])
                MissionRadarAdd(&EventBodyMatrix(bodies[i]), EventBodyPosition(bodies[i]), s.kind, 1, s.colour, 1.0f);
        // Groups form only when no radar style is set, so they use the default kind and colour.
        // The group's address serves as the blip's key. Two members give a scale of 1.05.
        for (const ObjectTargetGroup& g : groups)
            if (g.members > 0)
                MissionRadarAdd(&g, VxVec{g.x, g.y, g.z}, 0, 1, 0xFF000080, (f32)(g.members - 1) * 0.05f + 1.0f);
    }
}

// Takes objects in index order as seeds and lets later groups use only what earlier ones left.
// Once ten groups are made the rest stay ungrouped and get blips of their own in Update.
void MissionObjectTargets::GroupForRadar() {
    for (u8& g : grouped) g = 0;
    for (ObjectTargetGroup& g : groups) g.members = 0;
    // Both counts are unsigned, so a doneCount above count would wrap the subtraction to a large
    // number; the last test catches that.
    if (radarStyle != 0 || count - doneCount <= 1 || count < doneCount) return;
    int made = 0;
    u8 provisional[OBJECT_TARGETS];
    for (u32 i = 0; i < count && made < OBJECT_TARGET_GROUPS; ++i) {
        if (done[i] || grouped[i] || !bodies[i]) continue;
        const VxVec pi = EventBodyPosition(bodies[i]);
        VxVec sum{pi.x, 0.0f, pi.z};
        s32 members = 0;
        for (u8& p : provisional) p = 0;
        for (u32 j = 0; j < count; ++j) {
            if (j == i || done[j] || grouped[j] || !bodies[j]) continue;
            const VxVec pj = EventBodyPosition(bodies[j]);
            const f32 k = 1.0f / (f32)(members + 1);
            const VxVec mean{sum.x * k, sum.y * k, sum.z * k};
            // The mean moves as objects join, so the result depends on index order. On the x axis,
            // a seed at 0 takes one at 30, the mean becomes 15, and one at 100 is then 85 away and
            // stays out.
            if (EventDistSq(pj, mean) > OBJECT_TARGET_GROUP_RANGE * OBJECT_TARGET_GROUP_RANGE) continue;
            sum = VxVec{sum.x + pj.x, sum.y + pj.y, sum.z + pj.z};
            ++members;
            provisional[j] = 1;
        }
        // The seed is marked only after another object has joined it; a lone one must stay
        // unmarked or it would lose its blip.
        if (members == 0) continue;
        grouped[i] = 1;
        for (u32 j = 0; j < count; ++j) grouped[j] |= provisional[j];
        const f32 k = 1.0f / (f32)(members + 1);
        groups[made++] = ObjectTargetGroup{sum.x * k, sum.y * k, sum.z * k, members + 1};
    }
}

void MissionObjectTargets::QuickCast() {
    for (u32 i = 0; i < count; ++i) {
        if (done[i] || !bodies[i]) continue;
        const PhysObj* o = PhysBodyOwner(bodies[i]);
        if (o && (o->flags3 & PHYSOBJ_F3_QUICKCAST)) EventQuickCast(EventBodyPosition(bodies[i]), 4.0f, 9, 4, bodies[i], 2);
    }
}

void MissionObjectTargets::Draw() {
    if (!(beaconFlags & 0x1) || progress < 1.0f || !beaconModel) return;
    EventFaceCamera(beaconPosition, &beaconMatrix);
    VxSpecialDrawFaded(static_cast<const VxHSpecial*>(beaconModel), &beaconMatrix, SafeDivide(timer, timerStart));
}

void MissionObjectTargets::Release() {
    for (u32 i = 0; i < count; ++i) {
        // Objects already done are not released here. Marking the others done makes a second call
        // skip them.
        if (done[i]) continue;
        EventReleasePhysObj(handles[i]);
        done[i] = 1;
    }
    MissionModule::Release();
}

// Only the flag is set; doneCount and progress catch up in the next Update. The null check on
// bodies[i] stops an instance without a body from matching an empty slot.
void MissionObjectTargets::OnPhysObjNotice(PhysObjInstance* instance) {
    if (!instance) return;
    for (u32 i = 0; i < count; ++i)
        if (!done[i] && bodies[i] && bodies[i] == instance->body) {
            done[i] = 1;
            return;
        }
}

// missionpicknodes: the pick-node chain.
//
// Only the current node is tested; 0.05 s after it clears the next one
// becomes current. A destroy node claims the placed object standing within
// 1, 2 or 3 units of it (a later radius may find another) and pins it; the
// object counts as wrecked when its energy falls to the node's share of
// its maximum. The chain holds 24 nodes: a longer spline's further points
// are not nodes.
#include "game/missions/events/missionpicknodes.h"

#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/events/eventsupport.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/gametime.h"
#include "game/shell/levelstate.h"
#include "game/shell/recordutil.h"
#include "game/world/managers/physman.h"
#include "game/world/records/effectids.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/records/physblast.h"
#include "game/world/records/physobj.h"
#include "game/world/state/explosions.h"
#include "game/world/state/physworld.h"
#include "gameapi/particle/vxparticleemit.h"
#include "vx2api/vxmath/vxtrig.h"

// Clears the nodes of a spline strictly in order, testing one node a frame. PickNodeReadLetters
// gives the nodes their kinds and damage fractions, and SetUpNodes combines these with the spline
// points and the shared radius, so the arguments must be read first. Update passes nodes[current]
// to TestReach or TestWreck; success drops pending and starts clearTimer, and its expiry moves
// current on. PreUpdate, the radar and Draw all follow current. OnPhysObjNotice marks objects that
// have gone, and Release passes over those.
MISSION_MODULE_CLASS(MissionPickNodes, 0xa5ad5312);

namespace {

constexpr u32 kKeySpline = 0x3ca47186;
constexpr u32 kKeyRadius = 0x464db1c7;
constexpr u32 kKeyExtra = 0x2f184b7d;
constexpr u32 kKeyAllReach = 0x45778803;
constexpr u32 kKeyIndex = 0xb05d3943;
constexpr u32 kKeyBlast = 0xe477459b;
constexpr u32 kKeyRepeat = 0x456b98da;
constexpr u32 kKeyClear = 0x7d2867c9;
constexpr u32 kQueryLast = 0x746cc7ee;
constexpr u32 kQueryAny = 0x7ba39d24;
constexpr u16 kNoHandle = 0xFFFF;
constexpr f32 kClearTime = 0.05f;

// These index effects and kEffects, so both lists must keep the same order.
enum { NODE2, NODE1, NODE3, PICKUP, TRACER };
const char* const kEffects[5] = {"PickNode2", "PickNode1", "PickNode3", "PickNodePickup", "PickNodeTracer"};

PhysObj* Owner(const PickNode& n) { return n.object ? PhysBodyOwner(n.object) : nullptr; }

}  // namespace

// Writes one entry for an R or D and moves on. "RD50D5D" gives a reach node, then destroy nodes at
// 0.5, 0.05 and 0. Entries the text does not get to keep their former values.
void PickNodeReadLetters(const char* text, u8 letters[PICKNODE_MOST], f32 fractions[PICKNODE_MOST]) {
    int k = 0;
    for (const char* p = text; p && *p && k < PICKNODE_MOST; ++p) {
        if (*p == 'R') {
            letters[k++] = 'R';
        } else if (*p == 'D') {
            int n = 0;
            if (p[1] >= '0' && p[1] <= '9') {
                n = p[1] - '0';
                ++p;
                // A leading 0 ends the number, so "D05" reads as 0 and the 5 is passed over. A
                // third digit is passed over too: "D100" gives 0.1.
                if (n != 0 && p[1] >= '0' && p[1] <= '9') {
                    n = n * 10 + (p[1] - '0');
                    ++p;
                }
            }
            letters[k] = 'D';
            fractions[k++] = (f32)n / 100.0f;
        }
    }
}

bool MissionPickNodes::ClassCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    char buffer[64];
    switch (hash) {
    case kKeySpline:
        ArgCopyString(value, buffer, sizeof buffer);
        path = SplinePath{};
        if (void* block = ModuleManager::AllocBlock(this)) path.InitByName(buffer, 0, block, MISSION_MODULE_BLOCK_SIZE);
        // This is the full number of points and may exceed the node array, so loops that index
        // nodes go by Count(), which stops at 24.
        count = path.PointCount();
        return true;
    case kKeyRadius: ArgReadFloatOrMax(value, &radius); return true;
    case kKeyExtra: ArgReadFloatOrMax(value, &extraReach); return true;
    case kKeyAllReach:
        // Fills the whole array, so this key and the index key overwrite each other's letters and
        // the one read later wins.
        for (u8& l : letters) l = 'R';
        return false;
    case kKeyIndex:
        ArgCopyString(value, buffer, sizeof buffer);
        PickNodeReadLetters(buffer, letters, damageFractions);
        return false;
    case kKeyBlast: {
        f32 n = 0.0f;
        ArgReadFloatOrMax(value, &n);
        // The argument numbers nodes from 1: "1" marks nodes[0], while 0 and 25 fall outside the
        // range and are ignored.
        const s32 i = CutToInt(n) - 1;
        if (i >= 0 && i < PICKNODE_MOST) nodes[i].nodeFlags |= PICKNODE_BLAST;
        return true;
    }
    case kKeyRepeat: chainFlags |= PICKNODE_REPEAT; return true;
    case kKeyClear:
        // Resets only what GetValue reports. The nodes and current stay as they are, so the chain
        // goes on from where it was.
        chainFlags &= ~PICKNODE_CLEARED_SINCE_RESET;
        lastCleared = -1.0f;
        return true;
    default: return false;
    }
}

void MissionPickNodes::ClaimObject(PickNode* node) {
    static const u16 excluded[2] = {16, 140};
    for (f32 r : {1.0f, 2.0f, 3.0f}) {
        RigidBody* body = nullptr;
        PhysObjHandle handle = kNoHandle;
        s32 n = g_physMan ? g_physMan->ClaimAround(node->position, r, &body, excluded, 2, 1, &handle,
                                                   ModuleManager::OnPhysObjCallback)
                          : 0;
        // When nothing could be claimed, a body already within the radius is taken with its
        // owner's handle. A body without an owner keeps kNoHandle, so it is neither pinned here
        // nor released later.
        if (n <= 0) {
            body = nullptr;
            if (PhysBodiesInRadius(node->position, r, &body, 1) > 0 && body) {
                const PhysObj* o = PhysBodyOwner(body);
                handle = o ? o->handle : kNoHandle;
                n = 1;
            }
        }
        // A radius that finds nothing leaves the result of a smaller one in place.
        if (n <= 0 || !body) continue;
        node->object = body;
        node->objectHandle = handle;
        if (handle < kNoHandle)
            if (PhysObj* o = PhysBodyOwner(body)) o->SetPinned(0.001f, 0, 1);
    }
}

// Runs from ApplyArgs and again from Update when the chain repeats, so it has to reset the state
// left by the last round.
void MissionPickNodes::SetUpNodes() {
    for (s32 k = 0; k < Count(); ++k) {
        PickNode& n = nodes[k];
        if (letters[k] != 'R' && letters[k] != 'D') continue;
        const VxVec* p = EventPoint(path.spline, k);
        n.position = VuVec(p->x, p->y, p->z);
        n.radius = radius;
        n.extraReach = extraReach;
        n.pending = 1;
        n.cleared = 0;
        n.object = nullptr;
        n.objectHandle = kNoHandle;
        // Keeps the blast mark, which comes from the arguments and is not read again, and drops
        // the gone and current marks of the last round.
        n.nodeFlags &= PICKNODE_BLAST;
        if (letters[k] == 'R') {
            n.kind = PICKNODE_REACH;
            n.colour = 0x80008080;
        } else {
            n.kind = PICKNODE_DESTROY;
            n.colour = 0x80000080;
            n.damageFraction = damageFractions[k];
            // ClaimObject searches around n.position and writes object and objectHandle, so it
            // must follow the lines that set and reset them.
            ClaimObject(&n);
        }
    }
    current = 0;
    for (int i = 0; i < 5; ++i) effects[i] = ParticleFindInSet(kEffects[i], 0);
    PreUpdate();
}

// Sets the 0x80 bits on objects still waiting or already passed and clears them on the current
// one. Working from current on each call lets the bits follow the chain without a separate step
// when it advances.
void MissionPickNodes::PreUpdate() {
    for (s32 k = 0; k < Count(); ++k) {
        PickNode& n = nodes[k];
        if (n.kind != PICKNODE_DESTROY || !n.object || (n.nodeFlags & PICKNODE_GONE)) continue;
        PhysObj* o = Owner(n);
        if (!o) continue;
        o->removalTimer = 10000;
        if (k != current) {
            o->flags0 |= 0x80;
            o->flags1 |= 0x80;
        } else {
            o->flags0 &= ~0x80;
            o->flags1 &= ~0x80;
        }
    }
}

bool MissionPickNodes::TestReach(PickNode* node) {
    if (node->cleared) return false;
    VxVec p;
    if (!EventPlayerPosition(&p)) return false;
    const f32 r = node->radius + node->extraReach;
    // Compares squares to avoid a root. With radius 10 and extra reach 5 the limit is 225: a
    // player 14 units away clears the node, one at exactly 15 does not.
    if (EventDistSq(node->position, p) >= r * r) return false;
    node->cleared = 1;
    node->clearTimer = kClearTime;
    SfxPlay(207, 1.0f);
    return true;
}

bool MissionPickNodes::TestWreck(PickNode* node) {
    if (node->cleared) return false;
    node->wrecks = 0;
    // A destroy node that found no object, or whose object has gone, clears as soon as it is
    // tested, so the chain is not held up.
    if (!node->object || (node->nodeFlags & PICKNODE_GONE)) {
        node->cleared = 1;
        return true;
    }
    const VxVec at = EventBodyPosition(node->object);
    PhysObj* o = Owner(*node);
    if (o && (o->flags3 & PHYSOBJ_F3_QUICKCAST)) EventQuickCast(at, 4.0f, 9, 4, node->object, 2);
    if (!o) {
        ++node->wrecks;
    } else if ((f32)o->maxEnergy * node->damageFraction >= o->energy) {
        o->SetEnergy(-1.0f);
        ++node->wrecks;
        if (node->nodeFlags & PICKNODE_BLAST) {
            PhysBlast b;
            b.Init();
            b.position = VuVec(at.x, at.y - 5.0f, at.z);
            b.force = 350000.0f;
            b.radius = 200.0f;
            b.damageScale = b.impulseScale = 1.0f;
            b.impactType = 9;
            b.damageMask = b.impulseMask = 0xFFFB;
            b.Apply();
            ExplosionRequest e;
            e.Reset();
            e.position = VuVec(at.x, at.y, at.z);
            e.buildingRadiusMin = e.buildingRadiusMax = 5.0f;
            e.buildingDamageStart = e.buildingDamageEnd = 0.2f;
            ExplosionHitBuildings(&e);
        }
        SfxPlay(208, 1.0f);
    }
    if (node->wrecks == 0) return false;
    node->cleared = 1;
    return true;
}

void MissionPickNodes::Update() {
    // MODULE_DONE is seen at the start of the next Update; the rebuild returns current to 0 and
    // claims the objects again. The cleared mark and lastCleared survive it.
    if ((flags & MODULE_DONE) && (chainFlags & PICKNODE_REPEAT)) {
        SetUpNodes();
        flags &= ~MODULE_DONE;
    }
    const s32 n = Count();
    if (current < n && nodes[current].pending) {
        PickNode& c = nodes[current];
        const bool now = c.kind == PICKNODE_REACH ? TestReach(&c) : c.kind == PICKNODE_DESTROY ? TestWreck(&c) : false;
        if (now) {
            // TestWreck does not start this timer, and without it current would stay on a wrecked
            // node.
            c.clearTimer = kClearTime;
            chainFlags |= PICKNODE_CLEARED_SINCE_RESET;
            c.pending = 0;
            lastCleared = (f32)current;
            EventBurst(effects[PICKUP], VxVec{c.position.x, c.position.y + 3.0f, c.position.z});
        }
    }
    for (s32 k = 0; k < n; ++k) {
        nodes[k].nodeFlags &= ~PICKNODE_CURRENT;
        if (k == current) nodes[k].nodeFlags |= PICKNODE_CURRENT;
    }
    for (s32 k = 0; k < n; ++k) {
        PickNode& d = nodes[k];
        if (d.kind == PICKNODE_DESTROY && d.object && !(d.nodeFlags & PICKNODE_GONE))
            if (PhysObj* o = Owner(d)) o->removalTimer = 10000;
        // Only a cleared node with time left gets here, so it moves current on once. With 0.02 s
        // frames the timer goes 0.03, 0.01, -0.01, and the step comes in the third frame, counting
        // the one that cleared it.
        if (!d.pending && d.clearTimer > 0.0f) {
            d.clearTimer -= GameFrameTime;
            if (d.clearTimer <= 0.0f && current < count) ++current;
        }
    }
    // Shows the current node and the one after it. While a cleared node waits for its timer, only
    // the next has a blip.
    for (s32 k = current; k < n && k <= current + 1; ++k) {
        const PickNode& d = nodes[k];
        if (!d.pending) continue;
        const VxVec* key = EventPoint(path.spline, k);
        MissionRadarAdd(key, d.position, k == current ? 10 : 11, k == current ? 1 : 0, d.colour, d.radius);
    }
    // The factor 20 is 1 / kClearTime, so the bar runs from 1 to 0 over the wait: 0.025 s left
    // gives 0.5. The two values must change together.
    barFraction = current < n ? (nodes[current].pending ? 1.0f : nodes[current].clearTimer * 20.0f) : 0.0f;
    s32 done = 0;
    // Points beyond the 24 nodes count as done from the start, otherwise progress could not reach
    // 1. A spline of 30 points starts at 6 / 30 = 0.2.
    for (s32 k = 0; k < count; ++k) done += k >= n || !nodes[k].pending;
    progress = count > 0 && done > 0 ? (f32)done / (f32)count : 0.0f;
    BaseUpdate();
}

void MissionPickNodes::Draw() {
    const s32 n = Count();
    if (current >= n) return;
    const PickNode& c = nodes[current];
    const bool paused = LevelStateIsPaused() != 0;
    if (c.kind == PICKNODE_REACH && !paused) {
        const VxVec q{c.position.x, c.position.y + 3.0f, c.position.z};
        EventParticles(effects[NODE2], q, 30);
        EventParticles(effects[NODE1], q, 30);
        EventParticles(effects[NODE3], q, 30);
    } else if (c.kind == PICKNODE_DESTROY && c.object && barFraction > 0.0f && MissionHudShown()) {
        const VxVec b0 = EventBodyPosition(c.object);
        const VxVec b{b0.x, b0.y + 1.5f, b0.z};
        VxVec p;
        const PhysObj* o = Owner(c);
        // 22500 is 150 squared, so the marker and energy bar appear only within 150 units of the
        // player.
        if (o && EventPlayerPosition(&p) && EventDistSq(b, p) < 22500.0f) {
            MissionMarker(6, b, 15.0f, 50.0f, 1.0f, 1.0f, 1, 0, 1.0f);
            MissionStatBar(VxVec{b.x, b.y - 4.0f, b.z}, 1.5f, SafeDivide(o->energy, (f32)o->maxEnergy), 10, 3, 1.0f, 1);
        }
    }
    // The tracer runs from the current node to the next, so the last node has none. Returning here
    // also stops its timer while paused.
    if (paused || current + 1 >= n) return;
    if (tracerTimer <= 0.0f) {
        const PickNode& next = nodes[current + 1];
        const VxVec a{c.position.x, c.position.y + 3.0f, c.position.z};
        const VxVec d{next.position.x - c.position.x, next.position.y - c.position.y, next.position.z - c.position.z};
        if (effects[TRACER] >= 0) {
            u32 handle = 0xFFFFFFFFu;
            VxParticleEmit(&handle, effects[TRACER], &a, 1);
            VuMtx m = VxMtxIdentity;
            VxMtxRotateX(&m, VxAngAtan2(VxVecLength(&d), d.y));
            VxMtxRotateY(&m, VxAngAtan2(d.z, -d.x));
            VxParticleSetMatrix(handle, &m);
        }
        // Set even when the effect was not found, so both cases wait 0.4 s before the next try.
        tracerTimer = 0.4f;
    } else {
        tracerTimer -= GameFrameTime;
    }
}

void MissionPickNodes::Release() {
    for (s32 k = 0; k < Count(); ++k) {
        const PickNode& d = nodes[k];
        if (d.kind != PICKNODE_DESTROY || (d.nodeFlags & PICKNODE_GONE) || d.objectHandle == kNoHandle || !g_physManData)
            continue;
        // The handle is checked first because the object may have left the world while the node
        // still holds its number.
        if (PhysMan::IsInUse(g_physManData, d.objectHandle)) PhysMan::Release(g_physManData, d.objectHandle);
    }
    MissionModule::Release();
}

void MissionPickNodes::OnPhysObjNotice(PhysObjInstance* instance) {
    if (!instance) return;
    for (s32 k = 0; k < Count(); ++k)
        if (nodes[k].object && nodes[k].object == instance->body) {
            // The body pointer stays set, so code that uses it must test this bit first. The node
            // clears only when its turn comes.
            nodes[k].nodeFlags |= PICKNODE_GONE;
            return;
        }
}

f32 MissionPickNodes::GetValue(const u32* words) {
    switch (words ? words[0] : 0) {
    // lastCleared is an index and starts at -1, so adding 1 gives 0 for none and 3 after nodes[2].
    case kQueryLast: return lastCleared + 1.0f;
    case kQueryAny: return (chainFlags & PICKNODE_CLEARED_SINCE_RESET) ? 1.0f : 0.0f;
    default: return BaseGetValue(words);
    }
}

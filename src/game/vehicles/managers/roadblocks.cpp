// roadblocks: rows of physics objects with their guards along a mission's
// spline (roadblocks.h).
#include "game/vehicles/managers/roadblocks.h"

#include <cmath>
#include <new>

#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelrecord.h"
#include "game/shell/modules.h"
#include "game/shell/specialentry.h"
#include "game/vehicles/managers/pedestrians.h"
#include "game/vehicles/managers/trafficsettings.h"
#include "game/world/managers/physman.h"
#include "game/world/managers/scenemanager.h"
#include "game/world/state/physworld.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxrand.h"

RoadBlocks* g_roadBlocks = nullptr;

namespace {

constexpr u16 kRayGroup = 11;

// A missing point reads as the origin, so callers check the index against pointCount first.
VuVec PointOf(const SpecialEntry* s, s32 i) {
    const VxVec* p = SpecialEntryPoint(s, (u32)i);
    return p ? VuVec(p->x, p->y, p->z) : VuVec(0.0f, 0.0f, 0.0f);
}

// The ground below a point, cast from 3 m above over 10 m; the point's own
// height when nothing is hit.
f32 GroundHeight(const VuVec& q) {
    f32 length = 10.0f;
    const VuVec from = q.Add(VuVec(0.0f, 3.0f, 0.0f));
    // On a hit length holds the distance travelled down. With q.y at 5 the ray starts at 8 and
    // reaches down to -2; a hit after 4 m gives a ground height of 4.
    if (g_sceneManager && g_sceneManager->RayCastLength(from, VuVec(0.0f, -1.0f, 0.0f), &length, kRayGroup, 0))
        return from.y - length;
    return q.y;
}

// False when there is no player, no position hook or the hook fails; out is then left unwritten,
// and Process passes a null player on.
bool PlayerPosition(VuVec* out) {
    Creature* c = g_gameState.player;
    VxVec p;
    if (!c || !g_shellCreature.position || !g_shellCreature.position(c, &p)) return false;
    *out = VuVec::FromVxVec(p);
    return true;
}

}  // namespace

// Handles the manager no longer has in use are only forgotten, not released again. Segment and
// count are reset last, whatever happened to the objects, so the record can be picked by TrySpawn.
void RoadBlock::Release() {
    for (u32& h : handles) {
        if (h != PHYSOBJ_HANDLE_NONE && PhysMan::IsInUse(g_physManData, (PhysObjHandle)h))
            PhysMan::Release(g_physManData, (PhysObjHandle)h);
        h = PHYSOBJ_HANDLE_NONE;
    }
    segment = -1;
    liveCount = 0;
}

RoadBlocks::RoadBlocks() {
    type = QL_ROADBLOCKS;
    g_roadBlocks = this;
    const LevelRecord* level = g_currentLevel;
    // The comparison ignores case; a missing level or a level without a name falls back to the
    // ordinary type.
    objectType = level && level->name && VxStrICmp(level->name, "AirBase") == 0 ? ROADBLOCK_TYPE_AIRBASE : ROADBLOCK_TYPE;
    RoadBlocksSetPresent(true);
}

RoadBlocks::~RoadBlocks() {
    // Cleared only if it still points here, so destroying an older instance does not unhook a
    // newer one.
    if (g_roadBlocks == this) g_roadBlocks = nullptr;
    RoadBlocksSetPresent(false);
}

void RoadBlocks::ReleaseAll() {
    for (RoadBlock& b : blocks) b.Release();
}

void RoadBlocks::EnterLevel(LevelRecord*, u8**, u8**) {
    ReleaseAll();
    spline = nullptr;
    inUse = 0;
    spawnTimer = ROADBLOCK_SPAWN_TIME;
    enabled = 0;
    // With the name empty and enabled at 0, a request that is still standing counts as new and
    // FollowRequest starts it again.
    splineName[0] = 0;
}

void RoadBlocks::Start(const char* name) {
    VxStrNCpy(splineName, name ? name : "", ROADBLOCK_NAME_SIZE);
    // An unknown name leaves spline null, yet the module counts as enabled: Update then builds
    // nothing, and FollowRequest does not repeat the search each frame.
    spline = LevelFindSpecialEntry(splineName);
    enabled = 1;
    liveCount = 0;
}

void RoadBlocks::Stop() {
    ReleaseAll();
    spline = nullptr;
    splineName[0] = 0;
    liveCount = 0;
    enabled = 0;
}

// Installed as the release callback of each spawned object, so a slot is emptied when the manager
// lets the object go by itself. The segment stays set; the next Update with the module enabled
// sees no live objects and frees the record.
void RoadBlocks::ObjectReleased(PhysObjHandle handle) {
    if (!g_roadBlocks || handle == PHYSOBJ_HANDLE_NONE) return;
    for (RoadBlock& b : g_roadBlocks->blocks)
        for (u32& h : b.handles)
            if (h == handle) {
                h = PHYSOBJ_HANDLE_NONE;
                if (b.liveCount) --b.liveCount;
                return;
            }
}

// The mission's request is a set name; it changes the module only when it
// changes.
void RoadBlocks::FollowRequest() {
    const char* wanted = RoadBlocksActiveSet();
    if (!wanted) wanted = "";
    // The same name needs no work, except when the module is disabled and the name is not empty:
    // then it has to be started.
    if (VxStrCmp(wanted, splineName) == 0 && (enabled || !wanted[0])) return;
    if (wanted[0]) Start(wanted);
    else if (enabled) Stop();
}

void RoadBlocks::Process(ThingContext*, VxPad**) {
    FollowRequest();
    VuVec player;
    const bool present = PlayerPosition(&player);
    Update(present ? &player : nullptr, GameFrameTime);
}

// Runs in a fixed order: recount the live objects and free empty records, drop far roadblocks,
// then try to build one. The counts are taken before building, so a new roadblock shows in them a
// frame later. A null player stops both the distance check and the building.
void RoadBlocks::Update(const VuVec* player, f32 dt) {
    liveCount = 0;
    inUse = 0;
    if (enabled) {
        for (RoadBlock& b : blocks) {
            u8 live = 0;
            for (u32 h : b.handles) {
                PhysObj* o = h != PHYSOBJ_HANDLE_NONE ? PhysMan::ObjectOf(g_physManData, (PhysObjHandle)h) : nullptr;
                if (!o) continue;
                // Refilled each frame while enabled, so the timer does not run down under a
                // standing roadblock.
                o->removalTimer = ROADBLOCK_HOLD_TICKS;
                ++live;
            }
            b.liveCount = live;
            if (live) {
                ++liveCount;
                ++inUse;
            } else if (b.segment >= 0) {
                b.Release();
            }
        }
    }
    // Far roadblocks go, seen or not.
    for (RoadBlock& b : blocks) {
        // The segment is checked against the current spline because its two end points are read
        // next.
        if (!b.InUse() || !spline || !player || b.segment < 0 || b.segment + 1 >= (s32)spline->pointCount) continue;
        const VuVec m = PointOf(spline, b.segment).Add(PointOf(spline, b.segment + 1)).Scale(0.5f);
        // Building stops at 200 m but removal starts only beyond 300 m, so a player moving about
        // near either limit does not make a roadblock come and go.
        if (DistSq(*player, m) <= ROADBLOCK_KEEP_SQ) continue;
        for (u32& h : b.handles) {
            if (h != PHYSOBJ_HANDLE_NONE) PhysMan::Release(g_physManData, (PhysObjHandle)h);
            // Only the handles are cleared here; the record's segment is reset by the recount in
            // the next enabled Update.
            h = PHYSOBJ_HANDLE_NONE;
        }
    }
    if (enabled && spawnTimer <= 0.0f) {
        // The wait restarts before the search, so a search that finds no place also costs 2 s.
        spawnTimer = ROADBLOCK_SPAWN_TIME;
        if (inUse < ROADBLOCK_RECORDS && spline && player)
            for (s32 s = 0; s + 1 < (s32)spline->pointCount; s += 2)
                if (TrySpawn(s, *player)) break;
    } else {
        spawnTimer -= dt;
    }
}

int RoadBlockSpots(f32 length, f32 objectLength, f32 out[ROADBLOCK_OBJECTS]) {
    int k = 0;
    for (f32 t = 0.0f; t < length && k < ROADBLOCK_OBJECTS; ++k) {
        t += ROADBLOCK_STEP;
        // With a length of 14 and objects of 2 the spots are 1.75, 5.5 and 9.25; the next, 13,
        // would end at 15 and becomes -1. That also carries t past the length, so -1 can only be
        // the last entry. Entries after the returned count are not written.
        out[k] = t + objectLength < length ? t : -1.0f;
        t += objectLength;
    }
    return k;
}

bool RoadBlocks::TrySpawn(s32 s, const VuVec& player) {
    if (!spline || s < 0 || s + 1 >= (s32)spline->pointCount) return false;
    const VuVec p0 = PointOf(spline, s), p1 = PointOf(spline, s + 1);
    const VuVec mid = p0.Add(p1).Scale(0.5f);
    const f32 d = DistSq(player, mid);
    // Written as a negated range so that a distance that is not a number is refused too.
    if (!(d >= ROADBLOCK_NEAR_SQ && d <= ROADBLOCK_FAR_SQ)) return false;
    RoadBlock* free = nullptr;
    for (RoadBlock& b : blocks) {
        if (b.InUse() && b.segment == s) return false;
        if (!free && !b.InUse()) free = &b;
    }
    if (!free) return false;
    const VuVec along = p1.Sub(p0);
    const f32 L = along.Length();
    // Points that coincide give no direction, and the division below needs a length above zero.
    if (!(L > 0.0f)) return false;
    const VuVec D = along.Scale(1.0f / L);
    VuVec size(0.0f, 0.0f, 0.0f);
    PhysMan::TypeSize(g_physManData, objectType, &size);
    bool built = false;
    f32 spots[ROADBLOCK_OBJECTS];
    const int steps = RoadBlockSpots(L, size.z, spots);
    for (int k = 0; k < steps; ++k) {
        // Set even if no object follows. InUse looks at liveCount alone, so such a record still
        // counts as free, and the next Update resets it.
        free->segment = s;
        if (spots[k] < 0.0f) continue;
        const f32 t = spots[k];
        VuVec q = p0.Add(D.Scale(t));
        RigidBody* near[1];
        // One entry is enough, as any body within half an object's length rules the spot out.
        if (PhysBodiesInRadius(q, size.z * 0.5f, near, 1) == 0) {
            // The frame's origin is placed half the object's height above the ground.
            q.y = GroundHeight(q) + size.y * 0.5f;
            q.x += 3.0f * VxRandFloat() - 1.5f;
            // The object's frame: forward along the spline, upright, then
            // turned 20 to 40 degrees.
            VuMtx m = VxMtxIdentity;
            VuVec up(0.0f, 1.0f, 0.0f), right;
            right.Cross(up, D);
            // A vertical segment is parallel to up and gives no cross product, so the x axis
            // stands in.
            if (right.Normalise() == 0.0f) right = VuVec(1.0f, 0.0f, 0.0f);
            VuVec upright;
            upright.Cross(D, right);
            m.SetRowX(right);
            m.SetRowY(upright);
            m.SetRowZ(D);
            m.SetTrans(q);
            // 182.04444 angle units make a degree (65536 / 360), and 0x0E39 is 20 degrees. A
            // random value of 0.5 adds 1820 to 3641, giving 5461, or 30 degrees.
            VxMtxPreRotateY(&m, (VxAngle)(0x0E39 - (s32)(VxRandFloat() * 20.0f * -182.04444f)));
            const PhysObjHandle h = PhysMan::SpawnObject(g_physManData, objectType, &m, 1);
            free->handles[k] = h;
            if (h != PHYSOBJ_HANDLE_NONE) {
                if (PhysObjInstance* inst = PhysMan::GetInstance(g_physManData, h)) inst->release = ObjectReleased;
                if (PhysObj* o = PhysMan::ObjectOf(g_physManData, h)) {
                    o->flags0 |= PHYSOBJ_F0_RELEASED;
                    o->flags1 &= (u8)~PHYSOBJ_F1_CANNOT_DIE;
                    o->removalTimer = ROADBLOCK_HOLD_TICKS;
                }
                ++free->liveCount;
                // The guard stands behind it, on the side away from the player.
                VuVec side;
                side.Cross(D, up);
                side.Normalise();
                VuVec fromPlayer = q.Sub(player);
                fromPlayer.Normalise();
                const f32 away = side.x * fromPlayer.x + side.y * fromPlayer.y + side.z * fromPlayer.z;
                // For a segment along +z side is -x. A player at negative x makes away negative,
                // so the guard goes to q minus side, 3 m towards +x.
                VuVec g = away > 0.0f ? q.Add(side.Scale(ROADBLOCK_GUARD_OFFSET)) : q.Sub(side.Scale(ROADBLOCK_GUARD_OFFSET));
                g.y = GroundHeight(g);
                Pedestrians* peds = g_pedestrians;
                // Guards are optional: without a free slot or a pedestrian module the object
                // stands alone and still counts as built.
                const s32 slot = peds ? peds->FindFreeSlot(true) : -1;
                if (slot >= 0 && peds->pool) {
                    Pedestrian* guard = &peds->pool[slot];
                    peds->crowd.playerPresent = true;
                    peds->crowd.player = player;
                    if (guard->InitAsGuard(peds->crowd, (s16)slot, g, ROADBLOCK_GUARD_STATE)) {
                        peds->UpdateCell(guard);
                        ++peds->aliveCount;
                    } else {
                        // Undoes the claim on the pool entry so that a failed guard is not taken
                        // for a living one.
                        guard->flags &= ~PED_ALIVE;
                        guard->slot = -1;
                    }
                }
                built = true;
            }
        }
    }
    return built;
}

void RoadBlocksRegister() {
    // The factory builds the module in memory the caller supplies, which must hold
    // sizeof(RoadBlocks) bytes.
    ThingFactoryRegister(MODULE_ROADBLOCKS, sizeof(RoadBlocks),
                         [](void* memory, u8**, u8**, u32) -> thing* { return new (memory) RoadBlocks(); });
}

// The target manager (see targetmanager.h).
//
// A search asks the world for the quick-cast hits around the aim, keeps
// those of the wanted categories that are in sight and near the reticle on
// screen, and takes the best by aim score (or, driving with a target, the
// last lighter class). The chosen target lives in one of 16 records of the
// pool of its kind of search; a record is released by clearing its in-use
// bit, and a kept record notices its object was reused by the object's id.
#include "game/hud/hud/targetmanager.h"

#include <cmath>
#include <new>

#include "game/hud/base/hudview.h"
#include "game/hud/hud/hud.h"
#include "game/hud/hud/hudwindowlist.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/modules.h"
#include "game/world/records/physobj.h"
#include "vx2api/vx3d/vxcamera.h"

// Finds, keeps and drops targets for creatures, vehicle weapons and homing shots. Acquire
// searches, keeps or replaces the caller's record and, for lock searches, drives the reticle;
// KeepOrPickWith does the same job for shots with an aim cone instead of the screen. Both reach
// the world through the hooks in g_targetWorld, which are tested for null before use. Records
// belong to two pools, callers hold pointers into them, and Release frees a record by one bit.
// Step has to run each frame for the suppression and hold timers to end.
TargetManager* g_targetManager = nullptr;
TargetWorldOps g_targetWorld = {};

namespace {

constexpr f32 kLargest = 3.4028235e38f;
constexpr u32 kVehicleFormBit = 0x40000;

ReticleWindow* Reticle() { return g_hud.windowList ? g_hud.windowList->Reticle() : nullptr; }

bool PlayerPosition(VuVec* out) {
    Creature* p = HudPlayer();
    if (!p) return false;
    if (g_targetWorld.creaturePosition) {
        *out = g_targetWorld.creaturePosition(p);
        return true;
    }
    VxVec v{0.0f, 0.0f, 0.0f};
    if (!g_shellCreature.position || !g_shellCreature.position(p, &v)) return false;
    *out = VuVec(v.x, v.y, v.z);
    return true;
}

bool PlayerDrivingGround() {
    Creature* p = HudPlayer();
    if (!p || !HudPlayerInVehicle()) return false;
    return !(g_shellCreature.vehicleFormIsAircraft && g_shellCreature.vehicleFormIsAircraft(p));
}

// Side 1 (faction B) as the reticle's colour rules read it.
bool PlayerSideB() { return HudPlayer() && !HudFactionA(); }

bool Wanted(u8 categories, u8 required, u8 excluded) {
    // Required 3 accepts categories 7 but not 5, which lacks the bit of value 2; excluded 4 then
    // turns 7 away as well.
    return (categories & required) == required && !(categories & excluded);
}

}  // namespace

VuVec TargetRecord::Position() const {
    // Reads the object's live position through the pointer, so a kept record follows its target.
    return position ? VuVec(position[0], position[1], position[2]) : VuVec(0.0f, 0.0f, 0.0f);
}

TargetManager::TargetManager() {
    type = QL_TARGETMANAGER;
    g_targetManager = this;
}

TargetManager::~TargetManager() {
    if (g_targetManager == this) g_targetManager = nullptr;
}

void TargetManagerRegister() {
    ThingFactoryRegister(MODULE_TARGET_MANAGER, sizeof(TargetManager),
                         [](void* memory, u8**, u8**, u32) -> thing* { return new (memory) TargetManager(); });
}

// Columns are maximum range, minimum range, aim cosine, lock cosine, hold, second range and flag.
// Larger cosines mean narrower cones: 0.5 is 60 degrees off the aim, 0.984 about 10.
// UpdateHomingLock falls back on the last row.
const AimRow kAimRowTable[kAimRows] = {
    {200, 10, 0.5f, 0.5f, 100000, 90, 0},     {200, 10, 0.731f, 0.731f, 100000, 100, 0},
    {200, 10, 0.906f, 0.906f, 100000, 200, 1}, {180, 10, 0.984f, 0.984f, 100000, 130, 0},
    {200, 0, 0.707f, 0.998f, 5, 200, 0},       {200, 0, -1, 0.998f, 5, 200, 0},
    {200, 0, -1, 0.998f, 5, 200, 0},           {200, 0, -1, 0.998f, 5, 200, 0},
    {250, 0, -1, 0.99f, 5, 250, 0},            {250, 10, -1, 0.998f, 5, 250, 0},
    {200, 5, -1, -1, 5, 200, 1},               {200, 5, -1, -1, 5, 200, 1},
    {200, 5, -1, -1, 5, 200, 1},               {250, 10, -1, 0.998f, 5, 250, 0},
    {200, 5, -1, -1, 5, 200, 1},               {260, 5, -1, -1, 5, 260, 1},
    {200, 0, -1, -1, 5, 0, 1},                 {0, 0, 0, 0, 0, 0, 0},
};

// Multiplies the aim score, where the lowest wins, so a small weight makes a class preferred: at
// the same angle, class 6 at 100 units scores the same as a default class at about 4.5.
f32 TargetClassWeight(s32 cls) {
    switch (cls) {
        case 2: return 80.0f;
        case 3: return 15.0f;
        case 6:
        case 7: return 0.2f;
        case 8: return 40.0f;
        case 11: return 10.0f;
        default: return 100.0f;
    }
}

// Cosines of the half-angle: about 43 degrees for class 3, 6 for classes 6 to 8, 30 for the rest.
f32 TargetClassCone(s32 cls) {
    if (cls == 3) return 0.731f;
    if (cls == 6 || cls == 7 || cls == 8) return 0.9945f;
    return 0.866f;
}

// Share of the cone used, times class weight, times squared distance; lower is better. With aim
// cosine 0.5, a default class 20 units away at cosine 0.75 has share 0.5 and scores 0.5 * 100 *
// 400 = 20000.
f32 TargetManager::AimScore(const VuVec& origin, const VuVec& aim, const AimRow& row, const TargetCandidate& c) {
    const f32 dx = c.position.x - origin.x, dy = c.position.y - origin.y, dz = c.position.z - origin.z;
    const f32 len2 = dx * dx + dy * dy + dz * dz;
    const f32 len = std::sqrt(len2);
    // A target at the origin counts as dead ahead, which avoids a division by zero.
    const f32 dot = len > 0.0f ? (dx * aim.x + dy * aim.y + dz * aim.z) / len : 1.0f;
    const f32 span = 1.0f - row.aimCosine;
    f32 share = span != 0.0f ? (1.0f - dot) / span : 1.0f;
    if (share > 1.0f) share = 1.0f;
    return share * TargetClassWeight(c.cls) * len2;
}

bool TargetManager::AimTest(const VuVec& origin, const VuVec& aim, const VuVec& target, TargetRecord* current,
                            const AimRow& row, bool keep) {
    const f32 dx = target.x - origin.x, dy = target.y - origin.y, dz = target.z - origin.z;
    const f32 len2 = dx * dx + dy * dy + dz * dz;
    if (len2 < row.minRange * row.minRange || len2 > row.maxRange * row.maxRange) return false;
    const f32 h = std::sqrt(dx * dx + dz * dz);
    // The angle is taken in the ground plane: height counts for range, not for direction. A target
    // straight above or below gets 0, as if at a right angle.
    const f32 c = h > 0.0f ? (dx * aim.x + dz * aim.z) / h : 0.0f;
    if (!keep) return c > row.aimCosine;
    if (c >= row.aimCosine) return true;
    if (!current) return false;
    // Outside the cone a kept target lives on its hold time, which FillRecord set from the row and
    // which is not refilled on return to the cone.
    if (current->hold > 0.0f) current->hold -= GameFrameTime;
    return current->hold > 0.0f;
}

s32 TargetManager::Choose(const VuVec& origin, const VuVec& aim, const AimRow& row,
                          const TargetCandidate* candidates, int count, bool vehicle, bool hadCurrent) {
    s32 chosen = -1;
    // Here any class lighter than bestScore is taken, and each later one replaces it, since the
    // comparison stays with the old bestScore: with 50, weights 15 then 40 choose the 40.
    if (vehicle && hadCurrent) {
        f32 taken = bestScore;
        for (int i = 0; i < count; ++i) {
            const f32 w = TargetClassWeight(candidates[i].cls);
            if (w < bestScore) {
                chosen = i;
                taken = w;
            }
        }
        if (chosen >= 0) bestScore = taken;
        return chosen;
    }
    f32 best = 3.4028235e38f;
    for (int i = 0; i < count; ++i) {
        const f32 s = AimScore(origin, aim, row, candidates[i]);
        if (s < best) {
            best = s;
            chosen = i;
        }
    }
    if (chosen >= 0) bestScore = best;
    return chosen;
}

// The slot is not claimed here: it stays free until the caller sets kTargetInUse.
TargetRecord* TargetManager::FreeRecord(TargetRecord* pool) {
    for (int i = 0; i < kTargetPoolSize; ++i)
        if (!(pool[i].flags & kTargetInUse)) return &pool[i];
    return nullptr;
}

void TargetManager::Step(f32 dt) {
    // Wraps at 256; the homing check reads the two low bits, and 256 is a multiple of 4, so its
    // rhythm does not break.
    frame = (u16)((frame + 1) & 0xff);
    if (g_targetHold.timer > 0.0f) {
        g_targetHold.timer -= dt;
        if (g_targetHold.timer <= 0.0f) {
            g_targetHold.timer = 0.0f;
            // Both words go, because either one makes Acquire try the current target before
            // searching.
            g_targetHold.on = 0;
            g_targetHold.second = 0;
        }
    }
    if (suppression > 0.0f) suppression -= dt;
}

void TargetManager::Reset() {
    for (TargetRecord& r : poolA) r = TargetRecord{};
    for (TargetRecord& r : poolB) r = TargetRecord{};
    lockId = 0;
    lock = 0;
    frame = 0;
    suppression = 0.0f;
}

// ---- the tests ----------------------------------------------------------------------------

bool TargetManager::InRange(const VuVec& position, const AimRow& row) {
    // Everything measures from the player: without one nothing is in range.
    VuVec p;
    if (!PlayerPosition(&p)) return false;
    const f32 dx = position.x - p.x, dy = position.y - p.y, dz = position.z - p.z;
    return dx * dx + dy * dy + dz * dz <= row.maxRange * row.maxRange;
}

bool TargetNearHint(f32 dx, f32 dy, f32 sizeFactor, bool drivingGround) {
    // Driving widens the window from 25 by 25 to 50 by 125; the size factor stretches the height
    // alone, so a factor of 2 on foot allows 50 up or down.
    const f32 f1 = drivingGround ? 2.0f : 1.0f, f2 = drivingGround ? 5.0f : 1.0f;
    return std::fabs(dx) <= 25.0f * f1 && std::fabs(dy) <= 25.0f * f2 * sizeFactor;
}

bool TargetManager::ScreenProximityTest(const VuVec& position, f32 sizeFactor, const AimRow& row) {
    if (!InRange(position, row)) return false;
    VuVec player;
    // The result needs no test: InRange has just succeeded with the same call.
    PlayerPosition(&player);
    const VxCamera* c = VxCameraGetCurrent();
    if (c && c->fov > 0.0f) {  // else no camera was made current yet
        const f32* m = c->matrix.m;
        // With the player in front of the camera, measuring from the midpoint of the two refuses
        // things behind the camera or close in front of it, before their projection is compared
        // with the hint.
        const f32 mx = (m[12] + player.x) * 0.5f, my = (m[13] + player.y) * 0.5f, mz = (m[14] + player.z) * 0.5f;
        const f32 ahead = (position.x - mx) * m[8] + (position.y - my) * m[9] + (position.z - mz) * m[10];
        if (!(ahead > 0.0f)) return false;
    }
    VuVec screen, hint;
    g_hud.ProjectToScreen(&screen, position);
    g_hud.TargetHintPosition(&hint);
    return TargetNearHint(screen.x - hint.x, screen.y - hint.y, sizeFactor, PlayerDrivingGround());
}

bool TargetManager::LineOfSightBlocked(const VuVec& from, const VuVec& to) {
    f32 distance = 0.0f;
    if (!g_targetWorld.rayCast || !g_targetWorld.rayCast(from, to, &distance)) return false;
    // A hit distance under 0.0001 does not count as an obstacle.
    return !(distance < 0.0001f);
}

f32 TargetManager::LockValue(const TargetRecord& record, const TargetEntry& entry) {
    switch (record.cls) {
        case 1: return record.object ? record.object->energy : 0.0f;
        case 2:
        case 7:
        case 8: return record.object ? record.object->radius : 0.0f;
        case 6:
            return (entry.creature && g_targetWorld.creatureBodyHeight ? g_targetWorld.creatureBodyHeight(entry.creature)
                                                                        : 0.0f) + 1.0f;
        default: return 0.0f;
    }
}

VuVec TargetManager::AimPoint(const TargetEntry& e, f32* sizeFactor) {
    *sizeFactor = 1.0f;
    if (e.cls != 6 || !e.creature) return e.position;
    const u32 state = g_targetWorld.creatureStateWord ? g_targetWorld.creatureStateWord(e.creature) : 0;
    if (state & kVehicleFormBit) return e.position;
    // Creatures outside a vehicle are aimed at by body height: height 2 at y 5 gives the point
    // 6.6. The height is also the size factor, which stretches the screen test; the others keep
    // factor 1.
    const f32 s = g_targetWorld.creatureBodyHeight ? g_targetWorld.creatureBodyHeight(e.creature) : 1.0f;
    VuVec p = g_targetWorld.creaturePosition ? g_targetWorld.creaturePosition(e.creature) : e.position;
    p.y += 0.8f * s;
    *sizeFactor = s;
    return p;
}

PhysObj* TargetManager::EntryObject(const TargetEntry& e) {
    switch (e.cls) {
        case 6: return e.creature && g_targetWorld.creaturePhysObj ? g_targetWorld.creaturePhysObj(e.creature) : nullptr;
        case 1:
        case 2:
        case 3:
        case 4:
        case 7:
        case 8:
        case 11: return e.object;
        default: return nullptr;
    }
}

bool TargetManager::FillRecord(TargetRecord* r, const TargetEntry& e, const AimRow& row, f32 sizeFactor) {
    PhysObj* obj = EntryObject(e);
    if (!obj) return false;
    const f32* position = nullptr;
    const VuVec* velocity = nullptr;
    const u32* idRef = nullptr;
    obj->GetMotionRefs(&position, &velocity, &idRef);
    // No body, or an object that cannot be locked (id 0).
    if (!position || !idRef || *idRef == 0) return false;
    r->position = position;
    r->velocity = velocity;
    r->idRef = idRef;
    r->object = obj;
    // The id is copied while idRef still points at the object's own; a difference later shows that
    // the object was reused.
    r->id = (s32)*idRef;
    r->cls = e.cls;
    r->hold = row.hold;
    r->sizeFactor = sizeFactor;
    r->creature = e.cls == 6 ? e.creature : nullptr;
    r->lockValue = 0.0f;
    return true;
}

// Clears the in-use bit and the caller's pointer. The rest of the record stays until FreeRecord
// hands the slot out again and it is overwritten.
void TargetManager::Release(TargetRecord** current) {
    if (!current || !*current) return;
    (*current)->flags &= ~kTargetInUse;
    *current = nullptr;
}

// ---- the search ---------------------------------------------------------------------------

bool TargetManager::Search(const VuVec& origin, const VuVec& aim, const AimRow& row, TargetRecord** out, u8 lockSearch,
                           u8 vehicle, u8 hadCurrent, u8 required, u8 excluded) {
    TargetRecord* pool = lockSearch ? poolA : poolB;
    TargetRecord* free = FreeRecord(pool);
    if (!free) {
        *out = nullptr;
        return false;
    }
    VuVec centre = origin;
    if (lockSearch) {
        // The query centre moves half the range along the aim while the radius stays: at range 200
        // and a unit aim it is 100 units ahead.
        centre.x += aim.x * row.maxRange * 0.5f;
        centre.y += aim.y * row.maxRange * 0.5f;
        centre.z += aim.z * row.maxRange * 0.5f;
    }
    TargetEntry entries[kTargetQueryMax];
    s32 n = g_targetWorld.query ? g_targetWorld.query(centre, row.maxRange, kTargetPoolMask, entries, kTargetQueryMax) : 0;
    if (n > kTargetQueryMax) n = kTargetQueryMax;
    TargetCandidate candidates[kTargetQueryMax];
    s32 index[kTargetQueryMax];
    f32 sizes[kTargetQueryMax];
    int count = 0;
    for (s32 i = 0; i < n; ++i) {
        const TargetEntry& e = entries[i];
        if (!Wanted(e.categories, required, excluded)) continue;
        f32 size = 1.0f;
        const VuVec point = AimPoint(e, &size);
        // Sight is checked to the aim point; the screen and range tests use the entry's position
        // with its size.
        if (LineOfSightBlocked(origin, point) || !ScreenProximityTest(e.position, size, row)) continue;
        candidates[count] = TargetCandidate{e.position, e.cls};
        // Refused entries leave gaps, so the way back to the entry is stored.
        index[count] = i;
        sizes[count] = size;
        ++count;
    }
    const s32 chosen = Choose(origin, aim, row, candidates, count, vehicle && hadCurrent, hadCurrent);
    if (chosen < 0) return false;
    const TargetEntry& winner = entries[index[chosen]];
    // Filled aside first, so that a failure leaves the pool slot free and the caller's record
    // alone.
    TargetRecord fresh;
    if (!FillRecord(&fresh, winner, row, sizes[chosen])) return false;
    lastWinner = fresh.object;
    if (lockSearch) fresh.lockValue = LockValue(fresh, winner);
    // The same target again: the caller's record stays and no slot is claimed.
    if (*out && (*out)->id == fresh.id) return true;
    Release(out);
    *free = fresh;
    free->flags |= kTargetInUse;
    *out = free;
    return true;
}

bool TargetManager::Keep(TargetRecord** current, const AimRow& row, u8 lockSearch, u8 skipCurrent) {
    if (!*current) return false;
    TargetRecord* r = *current;
    if (skipCurrent || !r->Current()) {
        Release(current);
        return false;
    }
    // A lock search outside a hold also has to stay near the reticle on screen; during a hold, or
    // for the other searches, range is enough.
    const bool pass = !g_targetHold.on && lockSearch && HudPlayer()
                          ? ScreenProximityTest(r->Position(), r->sizeFactor, row)
                          : InRange(r->Position(), row);
    if (!pass) Release(current);
    return pass;
}

void TargetManager::FailLock() {
    if (g_reticle.lockShown) {
        if (ReticleWindow* w = Reticle()) {
            w->mode = 0;
            w->style = g_reticle.white;
            w->BackToPlain();
        }
        g_reticle.lockShown = 0;
    }
    lock = 0;
    lockId = 0;
    // The largest value lets any class count as lighter in the next choice.
    bestScore = kLargest;
}

bool TargetManager::Acquire(const VuVec& origin, const VuVec& aim, s32 rowIndex, TargetRecord** current, u8 lockSearch,
                            u8 vehicleCheck, u8, u8 skipCurrent, u8 required, u8 excluded) {
    if (!current) return false;
    const u32 cam = g_targetWorld.cameraFlags ? g_targetWorld.cameraFlags() : 0;
    // The timer is set anew on each call while the camera asks for it, so suppression outlasts the
    // camera by kTargetSuppressSeconds of Step time.
    if ((cam & kTargetCameraSuppress) || ((cam & kTargetCameraSuppressDriving) && PlayerDrivingGround()))
        suppression = kTargetSuppressSeconds;
    if (rowIndex < 0 || rowIndex >= kAimRows) return false;
    const AimRow row = kAimRowTable[rowIndex];
    searchWord = 0;
    if (suppression > 0.0f) {
        Release(current);
        if (lockSearch) FailLock();
        return false;
    }
    bool held = false;
    // During a hold the current target is tried first, and if it passes there is no search that
    // could replace it.
    if (lockSearch && *current && (g_targetHold.on || g_targetHold.second)) held = Keep(current, row, lockSearch, skipCurrent);
    if (!held) {
        // Starts as null so that Search claims its own record and cannot release the current one.
        TargetRecord* found = nullptr;
        const u8 hadCurrent = lockSearch && *current ? 1 : 0;
        if (Search(origin, aim, row, &found, lockSearch, vehicleCheck, hadCurrent, required, excluded) && found) {
            if (!*current) {
                *current = found;
                held = true;
            } else if ((*current)->id != found->id) {
                // A different target wins: the old record has to be released before its pointer is
                // overwritten, or its slot would stay in use.
                Release(current);
                *current = found;
                held = true;
            } else {
                // The same target was found again: the duplicate goes back to the pool and the
                // older record, with its remaining hold time, is tested.
                Release(&found);
                held = Keep(current, row, lockSearch, skipCurrent);
            }
        } else {
            // No new winner still allows the current target to stay if it passes its own tests.
            held = Keep(current, row, lockSearch, skipCurrent);
        }
        if (!held) {
            if (lockSearch) FailLock();
            return false;
        }
    }
    if (!lockSearch) return true;

    TargetRecord* r = *current;
    const VuVec at = r->Position();
    ReticleWindow* w = Reticle();
    const u8 shownBefore = lock;
    g_reticle.lockShown = 1;
    // A hold frees the target from the lock rectangle, except for a vehicle search while driving
    // on the ground.
    const bool rectTest = !g_targetHold.on || (vehicleCheck && PlayerDrivingGround());
    if (rectTest && w && !w->InLockRect(at)) {
        Release(current);
        FailLock();
        return false;
    }
    r->flags |= kTargetInUse;
    lock = 1;
    // A steady lock skips this; a first lock or a changed id sets the reticle back to plain.
    if (!shownBefore || r->id != lockId) {
        lockId = r->id;
        if (w) w->BackToPlain();
    }
    if (w) {
        w->targetRecord = r;
        const bool sideB = PlayerSideB();
        if (!HudPlayer() || r->cls == 6 || g_targetHold.on || (sideB && (r->cls == 7 || r->cls == 8)))
            w->SetTarget(at);
        else
            w->ReturnToRest();
        if (g_hud.active) {
            const bool red = sideB ? r->cls != 2 : (r->cls != 2 && r->cls != 7 && r->cls != 8);
            if (red) {
                w->mode = 1;
                w->style = g_reticle.red;
            }
        }
    }
    return true;
}

// ---- the homing shots ---------------------------------------------------------------------

bool TargetManager::KeepOrPickWith(const VuVec& position, const VuVec& aim, const AimRow& row, TargetRecord** lockRef,
                                   u8 required, u8 excluded, bool sightCheck) {
    if (!lockRef) return false;
    if (TargetRecord* r = *lockRef) {
        bool ok = r->Current();
        const VuVec at = r->Position();
        // Sight is tested on one frame in four, when the low two bits are 3, so a target behind
        // cover can stay for up to three frames more.
        if (ok && sightCheck && (frame & 3) == 3 && LineOfSightBlocked(position, at)) ok = false;
        if (ok && AimTest(position, aim, at, r, row, true)) return true;
        // Released before picking, because PickForShot clears the pointer first and the slot would
        // stay in use.
        Release(lockRef);
    }
    return PickForShot(position, aim, row, lockRef, required, excluded);
}

bool TargetManager::KeepOrPickChecked(const VuVec& position, const VuVec& aim, const AimRow& row, TargetRecord** lockRef,
                                      u8 required, u8 excluded) {
    return KeepOrPickWith(position, aim, row, lockRef, required, excluded, true);
}

bool TargetManager::KeepOrPick(const VuVec& position, const VuVec& aim, const AimRow& row, TargetRecord** lockRef,
                               u8 required, u8 excluded) {
    return KeepOrPickWith(position, aim, row, lockRef, required, excluded, false);
}

bool TargetManager::PickForShot(const VuVec& position, const VuVec& aim, const AimRow& row, TargetRecord** lockRef,
                                u8 required, u8 excluded) {
    if (!lockRef) return false;
    *lockRef = nullptr;
    // Shots share poolB with the searches that are not lock searches, so both count towards its 16
    // records.
    TargetRecord* free = FreeRecord(poolB);
    if (!free) return false;
    TargetEntry entries[kTargetQueryMax];
    s32 n = g_targetWorld.query ? g_targetWorld.query(position, row.maxRange, kTargetPoolMask, entries, kTargetQueryMax) : 0;
    if (n > kTargetQueryMax) n = kTargetQueryMax;
    s32 best = -1;
    f32 bestScoreHere = kLargest;
    for (s32 i = 0; i < n; ++i) {
        const TargetEntry& e = entries[i];
        if (!Wanted(e.categories, required, excluded)) continue;
        f32 size = 1.0f;
        const VuVec point = AimPoint(e, &size);
        if (LineOfSightBlocked(position, point)) continue;
        if (!AimTest(position, aim, point, nullptr, row, false)) continue;
        const f32 s = AimScore(position, aim, row, TargetCandidate{e.position, e.cls});
        if (s < bestScoreHere) {
            bestScoreHere = s;
            best = i;
        }
    }
    if (best < 0) return false;
    TargetRecord fresh;
    if (!FillRecord(&fresh, entries[best], row, 1.0f)) return false;
    *free = fresh;
    free->flags |= kTargetInUse;
    *lockRef = free;
    return true;
}

bool TargetManager::UpdateHomingLock(const HomingShotView& shot) {
    const AimRow& row = shot.row ? *shot.row : kAimRowTable[kAimRows - 1];
    // Six bits each: required in bits 10 to 15, excluded in bits 16 to 21.
    const u8 required = (u8)((shot.flags >> 10) & 0x3f), excluded = (u8)((shot.flags >> 16) & 0x3f);
    // Kind 9 keeps its target without a sight check; a new pick is still tested for sight.
    if ((shot.kind & 0x7f) == 9) return KeepOrPick(shot.position, shot.direction, row, shot.lock, required, excluded);
    return KeepOrPickChecked(shot.position, shot.direction, row, shot.lock, required, excluded);
}

void TargetLockHold(f32 seconds) {
    g_targetHold.on = 1;
    g_targetHold.timer = seconds;
}

int TargetAcquireForCreature(const VuVec* origin, const VuVec* direction, u32 notPlayer, void** target, int lock,
                             int vehicleCheck, int holding, int lockRequest, int required, int excluded) {
    if (!g_targetManager || !origin || !direction || !target) return 0;
    // The argument named notPlayer goes in as the row index; Acquire refuses one outside the
    // table.
    return g_targetManager->Acquire(*origin, *direction, (s32)notPlayer, reinterpret_cast<TargetRecord**>(target),
                                    (u8)(lock != 0), (u8)(vehicleCheck != 0), (u8)(holding != 0),
                                    (u8)(lockRequest != 0), (u8)required, (u8)excluded)
               ? 1
               : 0;
}

int TargetLockForVehicleWeapon(const VuVec* position, const VuVec* aim, const f32 row[7], u32 required,
                               u32 excluded, int artillery, void** target) {
    if (!g_targetManager || !position || !aim || !row || !target) return 0;
    // The seven words are in the order TargetClassRow writes them. The copy lives on the stack, so
    // the view may hold its address for this call alone.
    const AimRow r = {row[0], row[1], row[2], row[3], row[4], row[5], (s32)row[6]};
    HomingShotView view;
    view.position = *position;
    view.direction = *aim;
    view.row = &r;
    view.lock = reinterpret_cast<TargetRecord**>(target);
    view.kind = artillery ? 9u : 0u;
    // Packed as UpdateHomingLock unpacks it: required 3 and excluded 4 give 0xc00 and 0x40000.
    view.flags = (required & 0x3f) << 10 | (excluded & 0x3f) << 16;
    return g_targetManager->UpdateHomingLock(view) ? 1 : 0;
}

int TargetClassRow(int row, f32 out[7]) {
    if (row < 0 || row >= kAimRows || !out) return 0;
    const AimRow& r = kAimRowTable[row];
    const f32 words[7] = {r.maxRange, r.minRange, r.aimCosine, r.lockCosine, r.hold, r.secondRange, (f32)r.flag};
    for (int i = 0; i < 7; ++i) out[i] = words[i];
    return 1;
}

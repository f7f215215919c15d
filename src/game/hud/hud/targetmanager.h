#pragma once
// The target manager: what an aiming creature locks on to. An origin and an
// aim direction with one row of the aim-cone table are scored against the
// candidates (the nearer to the aim and the lighter the class weight, the
// better); the lock hold keeps a target, the suppression timer drops every
// target for 2 s. Main thread only.
#include "game/hud/windows/reticle.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct AimRow {
    f32 maxRange, minRange, aimCosine, lockCosine, hold, secondRange;
    s32 flag;
};
constexpr int kAimRows = 18;
extern const AimRow kAimRowTable[kAimRows];

// The score's weight and the camera test's cone of a target class.
f32 TargetClassWeight(s32 cls);
f32 TargetClassCone(s32 cls);

// A candidate as the search sees it.
struct TargetCandidate {
    VuVec position;
    s32 cls;
};

// Target records, 16 to a pool.
constexpr u32 kTargetInUse = 0x1;
constexpr int kTargetPoolSize = 16;
struct TargetRecord {
    void* refs[3] = {};
    void* object = nullptr;
    u32 flags = 0;
    f32 lockValue = 0.0f;
    s32 id = 0;
    s32 cls = 0;
    f32 hold = 0.0f;
    f32 sizeFactor = 1.0f;
};

constexpr f32 kTargetSuppressSeconds = 2.0f;

class TargetManager {
public:
    // Score: the share of the row's aim cone off the aim, times the class
    // weight, times the squared distance; lower is better.
    static f32 AimScore(const VuVec& origin, const VuVec& aim, const AimRow& row, const TargetCandidate& c);
    // Within the row's ranges (bounds included) and inside its aim cone on
    // the ground plane; with keep set a target just outside the cone is
    // kept while the record's hold runs down.
    static bool AimTest(const VuVec& origin, const VuVec& aim, const VuVec& target, TargetRecord* current,
                        const AimRow& row, bool keep);
    // The index of the chosen candidate, -1 for none. Normally the lowest
    // score wins (ties keep the first); with the vehicle flag and a current
    // target, the last candidate whose class weight is below the stored
    // best score.
    s32 Choose(const VuVec& origin, const VuVec& aim, const AimRow& row, const TargetCandidate* candidates,
               int count, bool vehicle, bool hadCurrent);
    // A free record of a pool, null when all 16 are in use.
    static TargetRecord* FreeRecord(TargetRecord* pool);

    void Process(f32 dt);
    void Reset();
    void Suppress() { suppression = kTargetSuppressSeconds; }
    bool Suppressed() const { return suppression > 0.0f; }

    TargetRecord poolA[kTargetPoolSize];
    TargetRecord poolB[kTargetPoolSize];
    s32 lockId = 0;
    u8 lock = 0;
    u16 frame = 0;
    f32 bestScore = 3.4028235e38f;
    f32 suppression = 0.0f;
};

extern TargetManager g_targetManager;

// Sets the lock hold for the given time: a lock search keeps its target.
void TargetLockHold(f32 seconds);

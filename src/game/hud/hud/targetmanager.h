#pragma once
// The target manager: what an aiming creature locks on to. An origin and an
// aim direction with one row of the aim-cone table are scored against the
// candidates (the nearer to the aim and the lighter the class weight, the
// better); the lock hold keeps a target, the suppression timer drops every
// target for 2 s. Main thread only.
#include "game/hud/windows/reticle.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/thing.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

class Creature;
struct PhysObj;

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

// A hit of the quick-cast query as the search reads it: the point, the
// target class, the category bits and the object behind it (a creature for
// class 6, else the object's physics record).
struct TargetEntry {
    VuVec position;
    u8 cls = 0;
    u8 categories = 0;
    PhysObj* object = nullptr;
    Creature* creature = nullptr;
};
constexpr int kTargetQueryMax = 64;
constexpr u32 kTargetPoolMask = 0x200;

// What the target manager reads of the world, the camera and the creatures.
// The glue fills it; a null entry is a world without that service: no
// query gives no candidate, no ray cast blocks nothing, no camera flag word
// never suppresses, a creature without its entries stands on foot at its
// entry's point with no body.
struct TargetWorldOps {
    // QuickCastManager::Query: the hits of a sphere in the pools of the mask,
    // at most max of them written; the count.
    s32 (*query)(const VuVec& centre, f32 radius, u32 poolMask, TargetEntry* out, s32 max);
    // SceneManager::RayCast (mode 2): 1 on a hit, its distance written.
    int (*rayCast)(const VuVec& from, const VuVec& to, f32* distance);
    // The active game camera's flag word.
    u32 (*cameraFlags)();
    // The creature's state word (bit 18 in vehicle form), position, the
    // product of its two body-size values, and its active physics record.
    u32 (*creatureStateWord)(Creature* creature);
    VuVec (*creaturePosition)(Creature* creature);
    f32 (*creatureBodyHeight)(Creature* creature);
    PhysObj* (*creaturePhysObj)(Creature* creature);
};
extern TargetWorldOps g_targetWorld;

constexpr u32 kTargetCameraSuppress = 0x200;
constexpr u32 kTargetCameraSuppressDriving = 0x400;

// What a homing shot hands its lock update: its position and direction of
// flight, its own aim row, its lock field, its kind word (kind 9 skips the
// line-of-sight check) and its flags word (bits 10 to 15 the required and
// 16 to 21 the excluded categories).
struct TargetRecord;
struct HomingShotView {
    VuVec position, direction;
    const AimRow* row;
    TargetRecord** lock;
    u32 kind;
    u32 flags;
};

// The screen test's last step: within 25 units of the hint point across and
// 25 times the size factor down; twice across and five times down while
// driving a ground vehicle. Borders count as near.
bool TargetNearHint(f32 dx, f32 dy, f32 sizeFactor, bool drivingGround);

// Target records, 16 to a pool.
constexpr u32 kTargetInUse = AIM_TARGET_VALID;
constexpr int kTargetPoolSize = 16;
// The record's fields are the shell's AimTargetRecord: the creatures and
// the vehicle weapons read the records they hold through that layout.
struct TargetRecord : AimTargetRecord {
    // Its object still carries the id it had at lock time.
    bool Current() const { return idRef && *idRef == (u32)id; }
    VuVec Position() const;
};

constexpr f32 kTargetSuppressSeconds = 2.0f;

// The thing of the level's module set; one, reachable through
// g_targetManager while it exists.
class TargetManager : public thing {
public:
    TargetManager();
    ~TargetManager() override;
    void Process(ThingContext*, VxPad**) override { Step(GameFrameTime); }
    void Reset() override;

    // Keeps or replaces the record *current refers to for an origin, an aim
    // direction and an aim row; true while a target is held. A lock search
    // (lock set) drives the reticle; a plain one only picks.
    bool Acquire(const VuVec& origin, const VuVec& aim, s32 row, TargetRecord** current, u8 lock, u8 vehicleCheck,
                 u8 cameraTest, u8 skipCurrent, u8 required, u8 excluded);
    // The player is within the row's maximum range of the position.
    static bool InRange(const VuVec& position, const AimRow& row);
    // In range, in front of the camera, and near the reticle's hint point on
    // screen (wider and taller while driving a ground vehicle).
    static bool ScreenProximityTest(const VuVec& position, f32 sizeFactor, const AimRow& row);
    // A ray from one point to the other hits the scene (a hit nearer than
    // 0.0001 counts as clear).
    static bool LineOfSightBlocked(const VuVec& from, const VuVec& to);
    static f32 LockValue(const TargetRecord& record, const TargetEntry& entry);
    // The entry's aim point and size factor (a creature on foot aims at its
    // body's middle).
    static VuVec AimPoint(const TargetEntry& entry, f32* sizeFactor);
    // The entry's physics record, null for a class that cannot be locked.
    static PhysObj* EntryObject(const TargetEntry& entry);
    // Fills a record from an entry: motion references, id, class, hold.
    static bool FillRecord(TargetRecord* record, const TargetEntry& entry, const AimRow& row, f32 sizeFactor);
    static void Release(TargetRecord** current);

    // The homing shots' keep-or-pick, with and without the one-frame-in-four
    // line-of-sight check, and the pick itself.
    bool KeepOrPickChecked(const VuVec& position, const VuVec& aim, const AimRow& row, TargetRecord** lock,
                           u8 required, u8 excluded);
    bool KeepOrPick(const VuVec& position, const VuVec& aim, const AimRow& row, TargetRecord** lock, u8 required,
                    u8 excluded);
    // The homing shot's lock after the call (written back to its lock field);
    // true while it holds one.
    bool UpdateHomingLock(const HomingShotView& shot);
    bool PickForShot(const VuVec& position, const VuVec& aim, const AimRow& row, TargetRecord** lock, u8 required,
                     u8 excluded);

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

    void Step(f32 dt);
    void Suppress() { suppression = kTargetSuppressSeconds; }
    bool Suppressed() const { return suppression > 0.0f; }

    TargetRecord poolA[kTargetPoolSize];
    TargetRecord poolB[kTargetPoolSize];
    s32 lockId = 0;
    u8 lock = 0;
    u16 frame = 0;
    f32 bestScore = 3.4028235e38f;
    f32 suppression = 0.0f;
    u32 searchWord = 0;
    PhysObj* lastWinner = nullptr;

private:
    bool Search(const VuVec& origin, const VuVec& aim, const AimRow& row, TargetRecord** out, u8 lock,
                u8 vehicle, u8 hadCurrent, u8 required, u8 excluded);
    bool Keep(TargetRecord** current, const AimRow& row, u8 lock, u8 skipCurrent);
    void FailLock();
    bool KeepOrPickWith(const VuVec& position, const VuVec& aim, const AimRow& row, TargetRecord** lock,
                        u8 required, u8 excluded, bool sightCheck);
};

extern TargetManager* g_targetManager;
void TargetManagerRegister();  // the module's factory

// Sets the lock hold for the given time: a lock search keeps its target.
void TargetLockHold(f32 seconds);

// The lock-on search as a creature asks for it: its not-player word picks
// the aim row (0 for the player), then the lock, vehicle-check, holding
// and lock-request bits and the required and excluded categories; 1 while
// a target is held. No target manager: 0, and the record is left alone.
int TargetAcquireForCreature(const VuVec* origin, const VuVec* direction, u32 notPlayer, void** target, int lock,
                             int vehicleCheck, int holding, int lockRequest, int required, int excluded);
// A vehicle weapon's lock, kept or picked as a homing shot's is: its
// position and aim, its row copy (the seven words of an aim row), the
// categories wanted and refused, and the artillery without the sight check
// on the held lock. *target is the held record in and out; 1 while one is
// held. No target manager: 0, and the record is left alone.
int TargetLockForVehicleWeapon(const VuVec* position, const VuVec* aim, const f32 row[7], u32 required,
                               u32 excluded, int artillery, void** target);
// Row 0..17 of the aim-cone table as the vehicle weapons copy it: maximum
// and minimum range, aim and lock cosines, hold, second range and flag.
// 0 for a row outside the table.
int TargetClassRow(int row, f32 out[7]);

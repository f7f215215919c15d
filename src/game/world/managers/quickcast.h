#pragma once
// QuickCastManager: the per-frame target pools near the camera.
//
// At the start of each frame (its process pass, first of the modules) the
// twelve pools are emptied and every module registers its current targets,
// spheres and discs, through its quick-cast pass. Queries during the frame
// test a shape against the pools a bit mask selects and leave their hits in
// the manager's hit list; nothing is kept from one frame to the next.
//
// Main thread only.
#include "game/shell/thing.h"
#include "vx2api/vxmath/vxvec.h"

constexpr int QUICKCAST_POOLS = 12;
constexpr int QUICKCAST_HITS = 256;
constexpr int QUICKCAST_CANDIDATES = 128;
constexpr f32 QUICKCAST_RANGE_SQUARED = 12100.0f;  // 110 x 110
constexpr f32 QUICKCAST_WIDE_RANGE_SQUARED = 32400.0f;  // 180 x 180, kinds 6 and 7
constexpr u8 QUICKCAST_SPHERE = 0;
constexpr u8 QUICKCAST_DISC = 1;

// Entries each pool holds, by pool index.
extern const u32 g_quickCastPoolSizes[QUICKCAST_POOLS];

struct QuickCastEntry {
    VuVec position;
    VuVec normal;  // discs only
    u8 pool;
    u8 shape;
    u8 kind;
    u8 flag;
    f32 radius;
    const void* owner;
};

struct QuickCastHit {
    VuVec point;
    VuVec normal;
    f32 distance;
    const QuickCastEntry* entry;
};

class QuickCastManager : public thing {
public:
    explicit QuickCastManager(u8** cursor, u8** end);
    ~QuickCastManager() override;
    void Process(ThingContext* context, VxPad** pads) override;
    void Reset() override;

    // The frame's start without the pass: range back to the default, every
    // pool empty. Process does this, then runs every module's pass.
    void BeginFrame();

    void Add(const VuVec& position, f32 radius, u32 pool, u32 kind, const void* owner, u32 flag);
    void AddDisc(const VuVec& position, const VuVec& normal, f32 radius, u32 pool, u32 kind, const void* owner,
                 u32 flag);
    u32 Query(const VuVec& centre, f32 radius, u32 poolMask, const void* leaveOut);
    u32 QueryColumn(const VuVec& point, u32 poolMask, const void* leaveOut);
    u32 QuerySegment(const VuVec& start, const VuVec& direction, f32 length, u32 poolMask, const void* leaveOut);
    u32 GatherNear(const VuVec& point, f32 radius, u32 poolMask, const void* leaveOut);
    u32 QueryCandidates(const VuVec& start, const VuVec& direction, f32 length);
    void ResetRange() { rangeSquared = defaultRangeSquared; }
    void SetDefaultRange() { defaultRangeSquared = QUICKCAST_RANGE_SQUARED; }

    // The camera position registrations are measured from; Process takes the
    // current render camera's.
    VuVec cameraPosition;
    f32 rangeSquared = QUICKCAST_RANGE_SQUARED;
    f32 defaultRangeSquared = QUICKCAST_RANGE_SQUARED;
    u32 counts[QUICKCAST_POOLS] = {};
    QuickCastEntry* entries[QUICKCAST_POOLS] = {};
    u32 hitCount = 0;
    u32 candidateCount = 0;
    QuickCastHit hits[QUICKCAST_HITS] = {};
    const QuickCastEntry* candidates[QUICKCAST_CANDIDATES] = {};

private:
    QuickCastEntry* Slot(const VuVec& position, u32 pool, u32 kind);
    void Fill(const VuVec& position, const VuVec& normal, u8 shape, f32 radius, u32 pool, u32 kind,
              const void* owner, u32 flag);
    void AddHit(const VuVec& point, const VuVec& normal, f32 distance, const QuickCastEntry* entry);
};

extern QuickCastManager* g_quickCastManager;

void QuickCastManagerRegister();

#pragma once
// The particle placements (VxParticlePlacement) and the list operations
// around the effect sets: reset, start of the pending placements, release and
// discard of a set, start and delete of one placement, the removal of one
// type slot. See parlist.cpp.
#include <cstddef>

#include "gameapi/particle/vxparticle.h"

constexpr int PAR_MAX_PLACEMENTS = 512;
constexpr u32 PAR_HANDLE_FREE = 0xFFFFFFFFu;
constexpr u32 PAR_HANDLE_PENDING = 99999;   // placed, not started
constexpr int PAR_SLOT_GENERAL = 0;
constexpr int PAR_SLOT_CHAR = 1;
constexpr int PAR_SLOT_FIRST_LEVEL = 2;

// One placed emitter (84 bytes).
struct VxParticlePlacement {
    VxVec position;
    s32 typeIndex;        // -1 when the named type was not found (an orphan)
    u32 handle;           // PAR_HANDLE_FREE, PAR_HANDLE_PENDING or the emitter's
    u16 rotZ, rotY;
    u16 emitRotZ, emitRotY, emitRotX;
    f32 startOffset;      // seconds
    char typeName[VX_PARTICLE_NAME_SIZE];
    s32 switchType;       // 0 none, 1 global switch
    s32 switchId;         // -1 none
    f32 switchValue;
    u16 reflectAngle[2];
    f32 planeOffset;
    f32 bounceFactor;
    u16 groupId;          // test switch number
    u16 basePriority;
    u8 dynamicPriority;
    u8 listSlot;
    u8 detailMask;        // bit 0 low, 1 medium, 2 high
    u8 unused;
};
static_assert(sizeof(VxParticlePlacement) == 84, "placement layout");
static_assert(offsetof(VxParticlePlacement, startOffset) == 32, "placement start delay");
static_assert(offsetof(VxParticlePlacement, groupId) == 76, "placement test switch");
// The positioner's name for the same record.
using ParInstance = VxParticlePlacement;

extern ParInstance ParInstances[PAR_MAX_PLACEMENTS];
extern s32 ParPlacementCount;   // entries whose handle is not free
extern s32 ParOrphanCount;      // of the last load

// The positioner's state that the lists use: its cursor, its current
// placement and type, the zone set of new level placements, the slots of the
// last loads.
struct ParEditorState {
    VxVec cursor;
    s32 currentPlacement;   // -1 none
    s32 currentType;        // -1 none
    void* levelZoneSet;
    s32 generalSlot, charSlot, levelSlot;
    s32 lastTaken;          // the placement entry taken last by a load
};
extern ParEditorState g_parEditor;

// Frees every placement and clears the set words and the orphan count
// (start-up); ParListResetAll is the positioner's name for it.
void VxParticleListsReset();
void ParListResetAll();
void ParListStartPending(s32 slot);
void ParListRelease(s32 slot);
void ParListDiscard(s32 slot);
// The next free placement entry after the last one taken, -1 when full.
s32 ParPlacementTake();
void ParPlacementStart(s32 index);
void ParPlacementDelete(s32 index);
void ParPlacementStartAll();
void ParPlacementSelectNearest(f32 limit);
// Removes one type slot: its placements and emitters move to another type of
// the same name (set 1 preferred) or are released.
void ParTypeRemove(s32 typeIndex);
// Whether an entry holds a running emitter (neither free nor pending).
inline bool ParPlacementRunning(const ParInstance* p) {
    return p->handle != PAR_HANDLE_FREE && p->handle != PAR_HANDLE_PENDING;
}

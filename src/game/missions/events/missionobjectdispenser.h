#pragma once
// The object dispenser: keeps physics objects of one type alive at spawn
// places of a level point list, refills a slot three seconds after its
// object is lost, and counts the objects destroyed or, in unlock mode, the
// ones the player has picked up (missionobjectdispenser.cpp).
#include "game/missions/events/argcommandmodule.h"
#include "vx2api/vxmath/vxmtx.h"

class RigidBody;
struct SpecialEntry;

constexpr int DISPENSER_SLOTS = 15;
constexpr s32 DISPENSER_NO_TYPE = 1087;

struct DispenserSlot {
    VuMtx spawnMatrix = VxMtxIdentity;
    RigidBody* body = nullptr;
    u16 handle = 0xFFFF;
    u8 empty = 1;
    u8 unlocked = 0;
    f32 respawnTimer = 0.0f;
    s32 pairIndex = 0;
};

class MissionObjectDispenser : public MissionArgCommandModule {
public:
    void ApplyArgs() override;
    void Update() override;
    void Release() override;
    f32 GetValue(const u32* words) override { return (void)words, 0.0f; }
    void OnPhysObjNotice(PhysObjInstance* instance) override;
    bool ClassCommand(const char* text, u32 hash) override;

    void Spawn(DispenserSlot* slot);
    void Lose(DispenserSlot* slot);

    u32 slotCount = 0;
    u32 destroyedCount = 0;
    u32 unlockedCount = 0;
    DispenserSlot slots[DISPENSER_SLOTS];
    const SpecialEntry* pointList = nullptr;
    s32 aliveCount = 3;
    s32 objectType = DISPENSER_NO_TYPE;
    s32 total = -1;
    s32 spawnedCount = 0;
    u8 randomMode = 0;
    u8 unlockMode = 0;
};

#pragma once
// The jet formations: up to six V formations of up to five aircraft fly
// along level splines; one aircraft of a formation at a time breaks away
// for an attack run across the player and rejoins its slot. A shot-down
// aircraft hurls its black box to a drop point through a hurled-objects
// module, or its loss is counted by an item counter; a formation with no
// aircraft left is cleared and counted (missionjetformations.cpp).
#include "game/missions/manager/missionmodule.h"
#include "game/world/state/splinepath.h"

class DDVehicle;
class MissionJetFormations;
struct JetFormation;
struct VehicleWeaponSet;

constexpr int JET_FORMATIONS = 6;
constexpr int FORMATION_JETS = 5;
constexpr int JET_PATHS = 10;
constexpr int JET_DROP_POINTS = 288;
constexpr u8 JET_NEAR_BLIP = 0x4;
constexpr u8 JET_BLACK_BOX_THROWN = 0x8;

struct FormationJet {
    DDVehicle* vehicle = nullptr;
    VehicleWeaponSet* weaponSet = nullptr;
    JetFormation* formation = nullptr;
    s32 state = 0;  // 0 in formation, 1 attack run
    f32 speed = 150.0f;
    f32 heightOffset = 0.0f;
    s16 attackDelay = 1280;
    s16 attackStart = 0;
    s16 fireCooldown = 0;
    u16 vehicleIndex = 0xFFFF;
    s16 attackTimer = 0;
    u8 slot = 0;
    u8 jetFlags = 0;

    void Update();
    VuVec SlotPoint() const;
    void FollowFormation();
    void TryStartAttack();
    void AttackRun();
    void TryFire();
    bool InFiringCone(const VuVec& p) const;
    void Fire(const VuVec& p);
    void DropBlackBox();
};

struct PendingFormation {
    char pathName[32] = {};
    SplinePath* path = nullptr;
    f32 startDistance = 0.0f;
    s32 jetCount = 0;
    s32 driveType = 0;
    f32 altitude = 20.0f;
    f32 speed = 150.0f;
    f32 energy = 150.0f;
    f32 fireInterval = 0.1f;
    u16 attackDelayBase = 15;
    u16 attackDelayRandom = 5;
    u8 homing = 0;
};
// One pending record for the whole program: keys given to one module and a
// commit given to another build the formation in the second.
extern PendingFormation g_pendingFormation;

struct JetFormation {
    FormationJet jets[FORMATION_JETS];
    SplinePath* path = nullptr;
    MissionJetFormations* owner = nullptr;
    f32 altitude = 0.0f;
    f32 distance = 0.0f;
    f32 speed = 0.0f;
    f32 fireInterval = 0.0f;
    f32 energy = 0.0f;
    u8 jetCount = 0;
    u8 alive = 0;
    u8 previousAlive = 0;
    u8 attackers = 0;
    u8 attackDelayBase = 0, attackDelayRandom = 0;
    u8 homing = 0;

    void Fill(const PendingFormation& pending, u8 nearBlips);
    void Update();
    void Clear();
};

class MissionJetFormations : public MissionModule {
public:
    void Draw() override;
    void Update() override;
    void ParseArg(const char* text) override;
    f32 GetValue(const u32* words) override;
    bool ClassCommand(const char* text, u32 hash) override;

    void Commit();
    SplinePath* GetPath(const char* name);
    void ReportLosses(const JetFormation& f);
    VuVec TakeDropPoint(const VuVec& q);

    MissionModule* reportModule = nullptr;
    MissionModule* hurledModule = nullptr;
    u32 reportName = 0, hurledName = 0;  // to notice a linked slot reused
    u8* pathBlock = nullptr;
    u32 pathBlockUsed = 0;
    SplinePath* dropPath = nullptr;
    s32 pathCount = 0;
    JetFormation formations[JET_FORMATIONS];
    SplinePath paths[JET_PATHS];
    u8 formationsDone = 0;
    u32 usedDropPoints[JET_DROP_POINTS / 32] = {};
    u8 nearBlips = 0;

    MissionModule* Linked(MissionModule* m, u32 name) const;
};

#pragma once
// The sub-mission hub: the level's 100 Vyrium cubes and its four
// sub-mission nodes, bought with cubes, with the progress kept in the
// level record and saved with the game (missionhub.cpp).
#include "game/missions/events/argcommandmodule.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/shellhandles.h"

struct SpecialEntry;
class BuildingInstance;

constexpr int HUB_CUBES = 100;
constexpr int HUB_NODES = 4;
constexpr s32 HUB_PRICE_STEP = 20;
constexpr u32 HUB_ACTIVE = 0x1;

// The play state's flag words the hub reads.
constexpr u32 HUB_FLAG_ACCEPTED = 0x80;
constexpr u32 HUB_FLAG_BOUGHT = 0x8000;
constexpr u32 HUB_FLAG_REVEAL = 0x10000;

enum SubMissionState : u32 { SUBMISSION_NOT_FOUND = 0, SUBMISSION_FOUND = 1, SUBMISSION_BOUGHT = 2, SUBMISSION_COMPLETED = 3 };

struct HubCubeSpot {
    BuildingInstance* building;
    s16 face;
    u16 spin;
};

// A sub-mission's two bits of a states word; set writes both.
u32 SubMissionGetState(u32 states, int n);
void SubMissionSetState(u32* states, int n, u32 state);
// Collects cube i of a progress block once: its bit, the block's count and
// the play state's count, and one cube for the bonus content.
void CubeProgressCollect(SubMissionProgress* progress, int i);

class MissionSubMissionHub : public MissionArgCommandModule {
public:
    MissionSubMissionHub();
    void ApplyArgs() override;
    void Draw() override;
    void Update() override;
    f32 GetValue(const u32* words) override;
    MissionSubMissionHub* AsSubMissionHub() override { return this; }
    bool ClassCommand(const char* text, u32 hash) override;

    // Whether the player at P is inside node i (reach as the update takes it).
    bool InsideNode(int i, const VxVec& p, f32 reach) const;
    void SetState(int i, u32 state);
    u32 State(int i) const { return SubMissionGetState(hubProgress.states, i); }

    const SpecialEntry* cubeList = nullptr;
    const SpecialEntry* nodeList = nullptr;
    ShellSpecial cubeModel = nullptr;
    ShellSpecial frameModel = nullptr;
    ShellSpecial sideModels[6] = {};
    s32 current = 0;
    s32 startRequest = 0;
    f32 offerDelay = 0.0f;
    f32 startDelay = 0.1f;
    f32 fade = 0.0f;
    s32 enabled = 0;
    SubMissionProgress hubProgress = {};
    HubCubeSpot cubeSpots[HUB_CUBES] = {};
    u32 hubFlags = HUB_ACTIVE;
    u32 kinds[HUB_NODES] = {};
    s32 kindCount = 0;
    s32 cubesCollected = 0;
    s32 cubesRequired = HUB_PRICE_STEP;
    s32 nodeAngle = 0;
    s32 effects[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    u8 notReady = 1;
    u8 showAll = 0;
};

void MissionSubMissionHubInstall();

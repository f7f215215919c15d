#pragma once
// The meteor strike: up to eight meteors fall on points of a level point
// list at scripted times, each launched two seconds before its time, and
// strike with an explosion, a shake, a scorch mark and fires; a named
// module is told where each struck (missionmeteorstrike.cpp).
#include "game/missions/events/argcommandmodule.h"
#include "game/shell/shellhandles.h"
#include "vx2api/vxmath/vxmtx.h"

struct ModCreType;
struct SpecialEntry;

constexpr int METEOR_COUNT = 8;
constexpr int METEOR_FIRES = 16;

struct Meteor {
    VuMtx matrix;
    VuVec impact;
    VuVec position;
    VuVec start;
    VuVec direction;
    ModCreType* creatureType;
    f32 time;
    f32 elapsed;
    f32 speed;
    u8 landed;
    u8 launched;
};

struct MeteorFire {
    f32 x, y, z;
    f32 burnTime;
};

class MissionMeteorStrike : public MissionArgCommandModule {
public:
    MissionMeteorStrike();
    void Draw() override;
    void Update() override;
    bool ClassCommand(const char* text, u32 hash) override;

    bool Launch(Meteor* m);
    void Scorch(const VuVec& impact, f32 burnTime, f32 size, int fireCount);
    void Strike(Meteor* m);

    u32 unusedHash = 0;
    u32 targetModule = 0;
    s32 count = 0;
    s32 launchedCount = 0;
    s32 smokeEffect = -1;
    const SpecialEntry* pointList = nullptr;
    ShellSpecial meteorModel = nullptr;
    Meteor meteors[METEOR_COUNT] = {};
    s32 fireEffect = -1;
    s32 fireSmokeEffect = -1;
    MeteorFire fires[METEOR_FIRES] = {};
};

#pragma once
// The ice cannon: a boss beam weapon at the first point of a two-point
// spline that charges as its ice melts and fires lightning beams through up
// to three objects (missionicecannon.cpp).
#include "game/missions/events/argcommandmodule.h"
#include "game/shell/shellhandles.h"
#include "vx2api/vxmath/vxmtx.h"

enum IceCannonState : s32 {
    ICE_CANNON_RESTART = 0,
    ICE_CANNON_HELD = 1,
    ICE_CANNON_CHARGING = 2,
    ICE_CANNON_FREEZING = 3,
    ICE_CANNON_CHARGED = 4,
};

class MissionIceCannon : public MissionArgCommandModule {
public:
    MissionIceCannon();
    void ApplyArgs() override;
    void Draw() override;
    void Update() override;
    void Release() override;
    bool ClassCommand(const char* text, u32 hash) override;

    // The aim: the frames turned towards the aim point by the charge.
    void Aim(bool followPlayer);
    // The beam of this frame, from Draw.
    void Beam();
    // Up to three casts from p towards to, each from one unit past the last
    // hit; the hits, each blasted when asked.
    s32 Casts(VuVec p, const VuVec& to, f32 step, bool blast);
    // Ice layer k's opacity (0, 1, 2).
    f32 IceOpacity(int k) const;

    VuVec aimTarget;
    VuVec source;
    VuVec restAim;
    VuVec wantDir;
    VuVec aimDir = VuVec(0.0f, 0.0f, 1.0f);
    f32 charge = 0.0f;
    f32 chargeTimer = 0.0f;
    f32 chargeTime = 0.0f;
    f32 recoil = 0.0f;
    char cannonName[64] = {};
    const struct SpecialEntry* spline = nullptr;
    f32 shotDelay = 0.3f;
    f32 shotCharge = 0.3f;
    f32 beamTimer = 0.0f;
    f32 cooldown = 0.0f;
    VuMtx aimFrame = VxMtxIdentity;
    ShellSpecial cannon = nullptr;
    ShellSpecial ice[3] = {};
    s32 state = ICE_CANNON_HELD;
    VuMtx cannonFrame = VxMtxIdentity;
    VuMtx iceFrame = VxMtxIdentity;
    ShellSpecial boltSpecial = nullptr;
    s32 hitPfx = -1;
    u8 shotDone = 0;
    u8 bossBar = 0;
    // What the last beam's ray hit: forward blasts and backward marks.
    s32 forwardHits = 0;
    s32 backwardHits = 0;
};

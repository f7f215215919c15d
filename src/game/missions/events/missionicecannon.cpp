// missionicecannon: the ice cannon.
//
// FREEZE drains the charge to nothing (the ice grows back), after which
// the cannon charges again over the given time along a quarter cosine; the
// three ice layers fade one after another as it does. Charged and aimed at
// the player within a thousandth, it fires a beam every two to four seconds
// after a build-up scaled by the charge. A beam's ray blasts up to three
// objects forward and marks up to three on the way back.
#include "game/missions/events/missionicecannon.h"

#include <cstdio>

#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/events/eventsupport.h"
#include "game/missions/manager/missionfactory.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/namehash.h"
#include "game/shell/recordutil.h"
#include "game/shell/specialentry.h"
#include "game/world/records/effectids.h"
#include "game/world/records/physblast.h"
#include "game/world/state/physquery.h"
#include "vx2api/vx3d/vxdrawhelp.h"
#include "vx2api/vx3d/vxlightning.h"
#include "vx2api/vx3d/vxobjdraw.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

// Drives a weapon whose charge decides how fast it turns, how its ice looks and whether it may
// fire. Commands choose a state, and Update advances the charge for that state, aims, and starts a
// shot by setting the beam timer. Draw shows the models and runs the beam, including its ray
// casts, so a shot started in Update takes effect in the next Draw. ApplyArgs needs the spline and
// cannon name to have been parsed, and Release gives back the visibility of the level objects it
// hid.
MISSION_MODULE_CLASS(MissionIceCannon, 0xda169108);

namespace {

constexpr u32 kKeyCharged = 0x912f5ffa;
constexpr s32 kBeamSound = 199;
constexpr f32 kBeamLength = 300.0f;
constexpr int kCasts = 3;

struct Words {
    u32 string = NameHash("String");
    u32 spline = NameHash("SPLINE");
    u32 freeze = NameHash("FREEZE");
    u32 boss = NameHash("Boss");
};
// The names are hashed once, on the first call, and kept for later ones.
const Words& W() {
    static const Words w;
    return w;
}

const VxHSpecial* H(ShellSpecial s) { return static_cast<const VxHSpecial*>(s); }

// A zero vector comes back as zero instead of being divided by its length, which happens when the
// target lies exactly on the source.
VuVec Unit(const VxVec& v) {
    VuVec u(v.x, v.y, v.z);
    if (u.LengthSq() > 0.0f) u.Normalise();
    return u;
}

void Blast(const VuVec& at, const VuVec& dir) {
    PhysBlast b;
    b.Init();
    // The centre is pulled a quarter unit back against the beam and raised by half a unit: a hit
    // at (0, 0, 50) with the beam along +Z blasts at (0, 0.5, 49.75).
    b.position = VuVec(at.x - dir.x * 0.25f, at.y - dir.y * 0.25f + 0.5f, at.z - dir.z * 0.25f);
    b.force = 250000.0f;
    b.radius = 5.0f;
    b.damageScale = 1.0f;
    b.impulseScale = 1.0f;
    b.impactType = 0x24;
    b.side = 2;
    b.Apply();
}

}  // namespace

MissionIceCannon::MissionIceCannon() {
    hitPfx = ParticleFindInSet("PickNodePickup", 0);
    boltSpecial = EventBeamLook();
}

void MissionIceCannon::ApplyArgs() {
    const VxVec* a = EventPoint(spline, 0);
    const VxVec* b = EventPoint(spline, 1);
    // A missing spline point leaves the member as it was.
    if (a) source = VuVec(a->x, a->y, a->z);
    if (b) restAim = VuVec(b->x, b->y, b->z);
    aimTarget = restAim;
    // The level's own copy is hidden because Draw renders the model at cannonFrame; the ice layers
    // below are handled the same way.
    if (LevelFindSpecial(&cannon, cannonName, 0, false) && cannon) VxSpecialSetVisible(H(cannon), 0);
    for (int k = 0; k < 3; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "ICE_0%i", k + 1);
        if (LevelFindSpecial(&ice[k], name, 0, false) && ice[k]) VxSpecialSetVisible(H(ice[k]), 0);
    }
    // Snapped straight to the rest aim.
    wantDir = Unit(VxVec{restAim.x - source.x, restAim.y - source.y, restAim.z - source.z});
    aimDir = wantDir;
    VuMtx m = VxMtxIdentity;
    VxMtxSetZAxis(&m, &aimDir);
    // Aim reads the current direction back from this frame's Z axis, so it has to hold the rest
    // aim before the call below builds the cannon and ice frames from it.
    aimFrame = m;
    Aim(false);
}

// Each layer covers a third of the charge, and 3.0003 is the inverse of 0.3333. At charge 0.5,
// layer 0 clamps to opacity 0, layer 1 gives about 0.5, and layer 2 is still below its start and
// stays at 1.
f32 MissionIceCannon::IceOpacity(int k) const {
    f32 d = (charge - (f32)k * 0.3333f) * 3.0003f;
    if (d < 0.0f) d = 0.0f;
    if (d > 1.0f) d = 1.0f;
    return 1.0f - d;
}

void MissionIceCannon::Draw() {
    if (cannon) VxSpecialDraw(H(cannon), &cannonFrame);
    for (int k = 0; k < 3; ++k)
        if (ice[k]) VxSpecialDrawFaded(H(ice[k]), &iceFrame, IceOpacity(k));
    Beam();
}

void MissionIceCannon::Release() {
    // Cleared whether or not this cannon had asked for the bar.
    MissionHudSetFlag(kMissionHudBarBit1, false);
    if (cannon) VxSpecialSetVisible(H(cannon), 1);
    for (ShellSpecial s : ice)
        if (s) VxSpecialSetVisible(H(s), 1);
    MissionModule::Release();
}

bool MissionIceCannon::ClassCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    const Words& w = W();
    if (hash == w.string) {
        ArgCopyString(value, cannonName, sizeof cannonName);
    } else if (hash == w.spline) {
        char name[64];
        ArgCopyString(value, name, sizeof name);
        spline = LevelFindSpecialEntry(name);
    } else if (hash == w.freeze) {
        // The charge is left alone here, so the drain in Update starts from whatever it is now.
        ArgReadFloatOrMax(value, &chargeTime);
        chargeTimer = 0.0f;
        state = ICE_CANNON_FREEZING;
    } else if (hash == kKeyCharged) {
        state = ICE_CANNON_CHARGED;
    } else if (hash == w.boss) {
        // From here on Update feeds the charge to the ally health bar as its value.
        bossBar = 1;
        MissionHudShowAllyHealth(10, 1);
        MissionHudSetFlag(kMissionHudBarBit1, true);
    } else {
        return false;
    }
    return true;
}

// Turns aimFrame one step from its present direction towards the target and derives both model
// frames from it. The step is 0.2 times the charge, so at charge 0.5 a tenth of the way and at 0
// none. aimDir is the direction before this step, and Update's aim test, the recoil and the beam
// use that value.
void MissionIceCannon::Aim(bool followPlayer) {
    VxVec player;
    aimTarget = restAim;
    if (followPlayer && EventPlayerPosition(&player)) aimTarget = VuVec(player.x, player.y, player.z);
    wantDir = Unit(VxVec{aimTarget.x - source.x, aimTarget.y - source.y, aimTarget.z - source.z});
    aimDir = Unit(VxVec{aimFrame.m[8], aimFrame.m[9], aimFrame.m[10]});
    const VuVec z = VuVecLerpLimited(aimDir, wantDir, 0.2f * charge, 0.25f);
    aimFrame = VxMtxIdentity;
    VxMtxSetZAxis(&aimFrame, &z);
    cannonFrame = aimFrame;
    iceFrame = aimFrame;
    // The two models share one aim but are turned about X by 270 and 180 degrees respectively.
    // This has to come before SetTrans, which places them.
    VxMtxPreRotateX(&cannonFrame, 49152);
    VxMtxPreRotateX(&iceFrame, 32768);
    // Recoil slides both models back along the aim by that many units: 1 puts them one unit behind
    // the source.
    const VxVec at{source.x - aimDir.x * recoil, source.y - aimDir.y * recoil, source.z - aimDir.z * recoil};
    cannonFrame.SetTrans(at);
    iceFrame.SetTrans(at);
}

void MissionIceCannon::Update() {
    const f32 dt = GameFrameTime;
    SfxRequest(kBeamSound);
    if (bossBar) MissionHudSetAllyHealth(charge, 1);
    shotDelay = 0.3f;
    switch (state) {
    case ICE_CANNON_RESTART:
        charge = chargeTimer = 0.0f;
        state = ICE_CANNON_CHARGING;
        break;
    case ICE_CANNON_HELD: charge = 0.0f; break;
    case ICE_CANNON_CHARGING: {
        if (chargeTimer < chargeTime) chargeTimer += dt;
        const f32 f = SafeDivide(chargeTimer, chargeTime);
        // The sine taken from a quarter turn onwards is a cosine, so the charge starts slowly and
        // ends fast: halfway through the time it is 1 - 0.707 = 0.293, and at two thirds it is
        // 0.5.
        charge = 1.0f - VxAngSin((VxAngle)(16384.0f * f + 16384.0f));
        // A charge time of zero or less counts as finished at once. Setting the charge to exactly
        // 1 also removes any overshoot of the timer's last step.
        if (f >= 1.0f || chargeTime <= 0.0f) {
            state = ICE_CANNON_CHARGED;
            charge = 1.0f;
        }
        break;
    }
    case ICE_CANNON_FREEZING:
        SeekFloat(&charge, 0.0f, SEEK_1_0);
        MissionHudFlashAllyHealth(1);
        // The seek nears zero gradually, so the last 0.05 is cut off. The restart state then takes
        // one more update before charging begins.
        if (charge < 0.05f) {
            state = ICE_CANNON_RESTART;
            chargeTimer = charge = 0.0f;
        }
        break;
    case ICE_CANNON_CHARGED: break;
    default: charge = 0.0f; break;
    }
    // Must come before the test below, which compares the two directions Aim has just written.
    Aim(true);
    const f32 agree = wantDir.x * aimDir.x + wantDir.y * aimDir.y + wantDir.z * aimDir.z;
    // A dot product of 0.999 allows about 2.6 degrees of error.
    if (agree > 0.999f && charge > 0.99f) {
        // The cooldown runs down only while the cannon is charged and on target; looking away
        // pauses it.
        if (cooldown > 0.0f) {
            cooldown -= dt;
        } else {
            shotCharge -= dt * charge;
            if (shotCharge <= 0.0f) {
                cooldown = VxRandFloat() * 2.0f + 2.0f;
                // Re-arms the ray casts; Beam sets this again once it has made them.
                shotDone = 0;
                shotCharge = shotDelay;
                // Half a second to one second of beam.
                beamTimer = VxRandFloat() * 0.5f + 0.5f;
                recoil = charge;
            }
        }
    } else {
        // Losing the target or the charge restarts the build-up, but leaves the cooldown where it
        // stood.
        shotCharge = shotDelay;
    }
    SeekFloat(&recoil, 0.0f, Seek0_15);
    if (state == ICE_CANNON_CHARGED) MissionRadarAdd(&source, source, 9, 1, 0xFFFFFFFF, 1.0f);
    else MissionRadarAdd(&source, source, 0, 1, 0xFF0000FF, 1.0f);
    progress = charge;
    BaseUpdate();
}

// Walks a ray from p towards the given point, restarting past each hit. The step is signed along
// aimDir: with the aim on +Z, a hit at z = 50 continues from 51 for a step of 1 and from 49 for
// -1, so the return pass needs the negative one. The result is the number of hits, 0 to 3.
s32 MissionIceCannon::Casts(VuVec p, const VuVec& to, f32 step, bool blast) {
    s32 hits = 0;
    for (int i = 0; i < kCasts; ++i) {
        VuVec d(to.x - p.x, to.y - p.y, to.z - p.z);
        f32 len = d.Length();
        // Reaching the end point exactly would leave no direction to cast in and a division by
        // zero below.
        if (len <= 0.0f) break;
        d.ScaleAssign(1.0f / len);
        VuVec hit;
        // A miss leaves the ray as it was: the casts after it miss as well.
        if (!PhysRayCastLength(p, d, &len, 0xFFFF, 0, &hit)) break;
        EventBurst(hitPfx, hit);
        if (blast) Blast(hit, aimDir);
        ++hits;
        p = VuVec(hit.x + step * aimDir.x, hit.y + step * aimDir.y, hit.z + step * aimDir.z);
    }
    return hits;
}

void MissionIceCannon::Beam() {
    if (beamTimer <= 0.0f) {
        beamTimer = 0.0f;
        return;
    }
    // Read before the timer is lowered. A new beam has at least 0.5 s, so its first phase is 1 or
    // more and the casts below go off in the first drawn frame.
    const f32 phase = 2.0f * beamTimer;
    beamTimer -= GameFrameTime;
    const VuVec start(source.x + 3.0f * aimDir.x, source.y + 3.0f * aimDir.y, source.z + 3.0f * aimDir.z);
    const VuVec end(start.x + kBeamLength * aimDir.x, start.y + kBeamLength * aimDir.y,
                    start.z + kBeamLength * aimDir.z);
    SfxPlayAtPitched(kBeamSound, &source, 1.0f, 1.0f);
    // The falling half of the fade would go below nothing while the phase is
    // above 1: the beam is held at full strength there instead.
    f32 a = phase < 0.5f ? phase * 2.0f * 127.0f : (1.0f - 2.0f * (phase - 0.5f)) * 127.0f;
    if (phase > 1.0f) a = 127.0f;
    if (a < 0.0f) a = 0.0f;
    // The strength goes into the top byte over a fixed grey: 127 gives 0x7F7F7F7F.
    const u32 colour = ((u32)CutToInt(a) << 24) | 0x7F7F7F;
    for (int i = 0; i < 2; ++i) VxRndrAddLightning(1, &start, &end, &aimDir, 1.5f, 2.0f, 0.015f, 1.0f, colour);
    // The beam is drawn for its whole time, but its rays are cast once per shot.
    if (phase < 0.5f || shotDone) return;
    shotDone = 1;
    // The return ray ends 5 units behind the start, which is 2 units behind the source.
    const VuVec back(start.x - 5.0f * aimDir.x, start.y - 5.0f * aimDir.y, start.z - 5.0f * aimDir.z);
    forwardHits = Casts(start, end, 1.0f, true);
    backwardHits = Casts(end, back, -1.0f, false);
}

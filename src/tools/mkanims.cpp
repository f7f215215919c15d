// Animations of characters of boxes, the player robot's here (the crowd's
// civilian keys its own, mkpeds.cpp). The robot is seven boxes, each a
// joint of its own with no parent (the model of its scene), so a pose gives
// every part its whole place in the model: a part turns about its own pivot (a
// shoulder, a hip), the upper body (chest, head and arms) then turns about
// the waist, the whole robot about its feet, and last it is moved. The
// feet stay on the ground by themselves: the body drops by what the more
// raised leg takes from the hips' height.
//
// Poses are keyed at a few frames and filled in linearly, one key a frame;
// every angle goes through the engine's sine table and every sum is plain
// float arithmetic, so the same sources give the same bytes. The keys are
// written as plain 16-bit values (exact for a still component) in a
// quaternion block, turned into the animation's own handedness (the pose
// step mirrors Z).
#include "tools/mkanims.h"

#include <cmath>

#include "chardef/charbasewriter.h"
#include "tools/mkchars.h"
#include "vx2api/vxanim/animwriter.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxquat.h"
#include "vx2api/vxmath/vxtrig.h"

namespace mkdata {

namespace {

enum Part { kPelvis, kChest, kHead, kArmL, kArmR, kLegL, kLegR, kParts };

using Pose = AnimPose;
using Key = AnimKey;
using Anim = AnimKeys;

// The robot's parts in its model's order, each its own kind of part.
AnimRig RobotRig() {
    return {PlayerModelParts(),
            {ANIM_PART_PELVIS, ANIM_PART_UPPER, ANIM_PART_UPPER, ANIM_PART_ARM_L, ANIM_PART_ARM_R, ANIM_PART_LEG_L,
             ANIM_PART_LEG_R},
            2.55f,
            1.2f,
            1.6f};
}

VxAngle Degrees(f32 d) { return (VxAngle)(s32)(d * 65536.0f / 360.0f); }

bool Arm(AnimPartKind k) { return k == ANIM_PART_ARM_L || k == ANIM_PART_ARM_R; }
bool Leg(AnimPartKind k) { return k == ANIM_PART_LEG_L || k == ANIM_PART_LEG_R; }

VxVec Pivot(const AnimRig& rig, AnimPartKind kind, const VxVec& at) {
    if (Arm(kind)) return {at.x, rig.shoulder, 0.0f};
    if (Leg(kind)) return {at.x, rig.hip, 0.0f};
    return at;
}

void Move(VuMtx* m, const VxVec& d) { m->m[12] += d.x, m->m[13] += d.y, m->m[14] += d.z; }

// Turns m about the point p by the given rotation.
template <typename Turn>
void About(VuMtx* m, const VxVec& p, Turn turn) {
    Move(m, {-p.x, -p.y, -p.z});
    turn(m);
    Move(m, p);
}

struct Angles {
    f32 armL, armR, rollL, rollR, legL, legR, lean, twist, fall, up, forward;
};

Angles Lerp(const Pose& a, const Pose& b, f32 t) {
    auto mix = [t](f32 x, f32 y) { return x + (y - x) * t; };
    return {mix((f32)a.armL, (f32)b.armL), mix((f32)a.armR, (f32)b.armR), mix((f32)a.rollL, (f32)b.rollL),
            mix((f32)a.rollR, (f32)b.rollR), mix((f32)a.legL, (f32)b.legL), mix((f32)a.legR, (f32)b.legR),
            mix((f32)a.lean, (f32)b.lean), mix((f32)a.twist, (f32)b.twist), mix((f32)a.fall, (f32)b.fall),
            mix(a.up, b.up), mix(a.forward, b.forward)};
}

Angles At(const Anim& a, int frame) {
    const std::vector<Key>& k = a.keys;
    if (frame <= k.front().frame) return Lerp(k.front().pose, k.front().pose, 0.0f);
    for (size_t i = 1; i < k.size(); ++i)
        if (frame <= k[i].frame)
            return Lerp(k[i - 1].pose, k[i].pose, (f32)(frame - k[i - 1].frame) / (f32)(k[i].frame - k[i - 1].frame));
    return Lerp(k.back().pose, k.back().pose, 0.0f);
}

// The part's matrix in the model for a pose.
VuMtx PartMatrix(const AnimRig& rig, AnimPartKind kind, const VxVec& at, const Angles& p) {
    VuMtx m = VxMtxIdentity;
    m.SetTrans(at);
    const VxVec pivot = Pivot(rig, kind, at);
    const bool left = kind == ANIM_PART_ARM_L || kind == ANIM_PART_LEG_L;
    if (Arm(kind)) {
        const f32 pitch = left ? p.armL : p.armR, roll = left ? -p.rollL : p.rollR;
        About(&m, pivot, [&](VuMtx* x) {
            VxMtxRotateX(x, Degrees(pitch));
            VxMtxRotateZ(x, Degrees(roll));
        });
    } else if (Leg(kind)) {
        About(&m, pivot, [&](VuMtx* x) { VxMtxRotateX(x, Degrees(left ? p.legL : p.legR)); });
    }
    if (kind == ANIM_PART_UPPER || Arm(kind))
        About(&m, {0.0f, rig.waist, 0.0f}, [&](VuMtx* x) {
            VxMtxRotateX(x, Degrees(-p.lean));
            VxMtxRotateY(x, Degrees(p.twist));
        });
    About(&m, {0.0f, 0.0f, 0.0f}, [&](VuMtx* x) { VxMtxRotateX(x, Degrees(p.fall)); });
    const f32 legs = std::abs(p.legL) > std::abs(p.legR) ? std::abs(p.legL) : std::abs(p.legR);
    const f32 drop = rig.hip * (1.0f - VxAngCos(Degrees(legs)));
    Move(&m, {0.0f, p.up - drop, -p.forward});
    return m;
}

// The guard the swings start and end in: fists up in front.
Pose Guard() {
    Pose p;
    p.armL = p.armR = 45;
    p.rollL = p.rollR = 10;
    return p;
}

Pose Crouch(s32 legs, s32 lean) {
    Pose p;
    p.legL = legs, p.legR = -legs;
    p.lean = lean;
    return p;
}

std::vector<Anim> Anims() {
    std::vector<Anim> out;
    {  // a slow breath, the arms hanging a little out
        Pose a, b;
        a.rollL = a.rollR = 6;
        b.rollL = b.rollR = 9, b.lean = 3;
        out.push_back({"idle", 40, true, {{0, a}, {20, b}, {40, a}}});
    }
    {  // legs and arms swing against each other
        Pose a, b;
        a.legL = 25, a.legR = -25, a.armL = -20, a.armR = 20, a.rollL = a.rollR = 5;
        b.legL = -25, b.legR = 25, b.armL = 20, b.armR = -20, b.rollL = b.rollR = 5;
        out.push_back({"walk", 24, true, {{0, a}, {12, b}, {24, a}}});
    }
    {
        Pose a, b;
        a.legL = 45, a.legR = -45, a.armL = -40, a.armR = 40, a.lean = 12;
        b.legL = -45, b.legR = 45, b.armL = 40, b.armR = -40, b.lean = 12;
        out.push_back({"run", 16, true, {{0, a}, {8, b}, {16, a}}});
    }
    {
        Pose crouch = Crouch(30, 15), stretch;
        crouch.armL = crouch.armR = -30;
        stretch.armL = stretch.armR = 160, stretch.up = 0.2f;
        out.push_back({"jump_launch", 8, false, {{0, Pose{}}, {3, crouch}, {7, stretch}}});
        Pose tuck;
        tuck.legL = tuck.legR = 40, tuck.armL = tuck.armR = 60, tuck.lean = 5;
        Pose tuck2 = tuck;
        tuck2.legL = tuck2.legR = 30, tuck2.armL = tuck2.armR = 70;
        out.push_back({"jump_cycle", 12, true, {{0, tuck}, {6, tuck2}, {12, tuck}}});
        Pose land = Crouch(30, 15);
        land.armL = land.armR = 40;
        out.push_back({"jump_land", 8, false, {{0, land}, {7, Pose{}}}});
    }
    {  // a straight right: wound back, thrown, held, back to the guard
        Pose wind = Guard(), hit = Guard();
        wind.armR = -20, wind.twist = -15;
        hit.armR = 90, hit.rollR = 0, hit.twist = 25, hit.lean = 8, hit.forward = 0.4f;
        out.push_back({"punch1", 14, false, {{0, Guard()}, {4, wind}, {6, hit}, {10, hit}, {13, Guard()}}});
    }
    {  // a left hook: the arm swings in from the side
        Pose wind = Guard(), hit = Guard();
        wind.rollL = 70, wind.armL = 60, wind.twist = 20;
        hit.rollL = 20, hit.armL = 85, hit.twist = -30, hit.lean = 8, hit.forward = 0.3f;
        out.push_back({"punch2", 14, false, {{0, Guard()}, {4, wind}, {6, hit}, {10, hit}, {13, Guard()}}});
    }
    {  // both fists raised high and brought down hard
        Pose raise = Guard(), hit = Guard();
        raise.armL = raise.armR = 165, raise.rollL = raise.rollR = 5, raise.lean = -8;
        hit.armL = hit.armR = 80, hit.rollL = hit.rollR = 0, hit.lean = 25, hit.forward = 0.5f;
        out.push_back({"punch3", 18, false, {{0, Guard()}, {6, raise}, {9, hit}, {13, hit}, {17, Guard()}}});
    }
    {  // folded up into a crouch for the car, and out of it
        Pose folded = Crouch(60, 60);
        folded.armL = folded.armR = 90, folded.up = -0.3f;
        out.push_back({"transform_in", 16, false, {{0, Pose{}}, {15, folded}}});
        out.push_back({"transform_out", 16, false, {{0, folded}, {15, Pose{}}}});
    }
    {  // knocked back and recovered
        Pose back;
        back.lean = -20, back.armL = back.armR = -30, back.rollL = back.rollR = 20, back.forward = -0.3f;
        out.push_back({"recoil", 12, false, {{0, Pose{}}, {3, back}, {11, Pose{}}}});
    }
    {  // staggers, then falls flat on its back
        Pose stagger, down;
        stagger.lean = -10, stagger.rollL = stagger.rollR = 40;
        down.fall = 90, down.rollL = down.rollR = 60, down.up = 0.3f;
        out.push_back({"die", 30, false, {{0, Pose{}}, {8, stagger}, {20, down}, {29, down}}});
    }
    return out;
}

struct Slot {
    const char* group;
    const char* anim;
};
// The slots the player's states ask for, each with its animation; the
// combo's later blows share the second and third swings.
const Slot kSlots[] = {
    {"idle", "idle"},
    {"walk", "walk"},
    {"run", "run"},
    {"jump_launch", "jump_launch"},
    {"jump_cycle", "jump_cycle"},
    {"jump_land", "jump_land"},
    {"punchcombo1", "punch1"},
    {"punchcombo2a", "punch2"},
    {"punchcombo2b", "punch2"},
    {"punchcombo3a", "punch3"},
    {"punchcombo3b", "punch3"},
    {"punchcombo3c", "punch3"},
    {"punchcombo3d", "punch3"},
    {"transformintovehicle", "transform_in"},
    {"transformoutofvehicle", "transform_out"},
    {"recoil1", "recoil"},
    {"recoil2", "recoil"},
    {"death1", "die"},
};

// The hit level each swing strikes with, by its animation, and the frames
// it hurts in: the blow's own frames, not its wind-up, and not the last
// frame the fist stays out.
struct Strike {
    const char* anim;
    const char* fist;
    const char* level;
    int first, last;
};
const Strike kStrikes[] = {
    {"punch1", "RIGHTFIST", "NORMALMIN", 6, 9},
    {"punch2", "LEFTFIST", "NORMALMED", 6, 9},
    {"punch3", "RIGHTFIST", "NORMALMAX", 9, 12},
    {"punch3", "LEFTFIST", "NORMALMAX", 9, 12},
};

// The fists' points: the arms' locators (a part's locator number is its
// joint's).
const char* FistPoi(const char* fist) { return fist[0] == 'L' ? "LeftFist" : "RightFist"; }

const Anim* Find(const std::vector<Anim>& anims, const char* name) {
    for (const Anim& a : anims)
        if (std::string(a.name) == name) return &a;
    return nullptr;
}

}  // namespace

std::vector<u8> AnimWrite(const AnimRig& rig, const AnimKeys& a) {
    const std::vector<ModelPart>& parts = rig.parts;
    animwriter::Block b;
    b.tag = VX_ANIM_TAG_ANI4;
    b.keyCount = (u16)a.frames;
    b.frameCount = (u16)a.frames;
    b.flags = VX_ANIM_FLAG_QUAT | VX_ANIM_FLAG_QUAT_W;
    for (size_t j = 0; j < parts.size() && j < rig.kinds.size(); ++j) {
        std::vector<f32> t[3], r[4];
        VxQuat last = {0.0f, 0.0f, 0.0f, 1.0f};
        for (int f = 0; f < a.frames; ++f) {
            VuMtx m = PartMatrix(rig, rig.kinds[j], parts[j].at, At(a, f));
            VxAnimMirrorZ(&m);
            VxQuat q;
            VxQuatFromMtx(&m, &q);
            VxQuatSameHemisphere(&last, &q);  // the keys move along the shorter way
            last = q;
            t[0].push_back(m.m[12]), t[1].push_back(m.m[13]), t[2].push_back(m.m[14]);
            r[0].push_back(q.x), r[1].push_back(q.y), r[2].push_back(q.z), r[3].push_back(q.w);
        }
        animwriter::Joint joint;
        joint.mask = VX_ANIM_HAS_ROTATION | VX_ANIM_HAS_TRANSLATION;
        for (int c = 0; c < 3; ++c) joint.t[c] = animwriter::Encode(t[c], VX_ANIM_CODE_WORD16);
        for (int c = 0; c < 4; ++c) joint.r[c] = animwriter::Encode(r[c], VX_ANIM_CODE_WORD16);
        b.joints.push_back(joint);
    }
    return animwriter::WriteBlock(b);
}

std::vector<AnimFile> PlayerAnimFiles() {
    VxSineTableInit();  // the turns of the poses read it; the tool may not have filled it yet
    std::vector<AnimFile> files;
    const AnimRig rig = RobotRig();
    for (const Anim& a : Anims()) files.push_back({a.name, AnimWrite(rig, a)});
    return files;
}

void PlayerAnimDefinition(CharDefWriter* w) {
    w->Line("DEFINEPOI", {"LeftFist", std::to_string((int)kArmL)});
    w->Line("DEFINEPOI", {"RightFist", std::to_string((int)kArmR)});
    const std::vector<Anim> anims = Anims();
    for (const Slot& s : kSlots) {
        const Anim* a = Find(anims, s.anim);
        w->AnimGroup(s.group).AnimEntry(s.group, s.anim);
        if (a && !a->loop) w->Line("HOLD");
        for (const Strike& k : kStrikes)
            if (std::string(k.anim) == s.anim)
                w->Line("ACTIVATEPOI", {FistPoi(k.fist), std::to_string(k.first), std::to_string(k.last), "GENERAL",
                                        k.fist, k.level});
        w->EndAnimEntry().EndAnimGroup();
    }
}

void PlayerTransformModelGroups(CharDefWriter* w) {
    for (const Slot& s : {Slot{"transformfromrobot", "transform_in"}, Slot{"transformfromvehicle", "transform_out"}})
        w->AnimGroup(s.group).AnimEntry(s.group, s.anim).Line("HOLD").EndAnimEntry().EndAnimGroup();
}

std::vector<SwingMark> PlayerSwings() {
    const std::vector<Anim> anims = Anims();
    std::vector<SwingMark> out;
    for (const Strike& k : kStrikes) {
        const char* group = "";
        for (const Slot& s : kSlots)
            if (std::string(s.anim) == k.anim) {
                group = s.group;
                break;
            }
        const Anim* a = Find(anims, k.anim);
        out.push_back({group, k.anim, k.fist, k.first, k.last, a ? a->frames : 0});
    }
    return out;
}

}  // namespace mkdata

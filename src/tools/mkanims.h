#pragma once
// The player robot's generated animations: poses of its box parts keyed by
// hand (by the same writer as any other character of boxes, AnimWrite),
// written one file per animation through the animation writer, and
// the definition lines that bind them to the animation slots the player
// uses, with the melee events of the swings (see mkanims.cpp). The enemy
// robot of the sample is the same character and plays the same files.
#include <string>
#include <vector>

#include "tools/mkchars.h"
#include "vx2api/vxcore/vxtypes.h"

class CharDefWriter;

namespace mkdata {

// One animation file: its name as the definition names it (the file is the
// name with the first-animation suffix in the model's folder) and its bytes.
struct AnimFile {
    std::string name;
    std::vector<u8> bytes;
};
std::vector<AnimFile> PlayerAnimFiles();

// A generated animation: poses keyed at a few frames and filled in
// linearly, one key a frame. Degrees (whole numbers, so the angles are
// exact) and metres; forward is where the character faces, up is up.
struct AnimPose {
    s32 armL = 0, armR = 0;    // pitch about the shoulder: + raises the arm forward
    s32 rollL = 0, rollR = 0;  // the arm out to its side
    s32 legL = 0, legR = 0;    // pitch about the hip: + swings the foot forward
    s32 lean = 0;              // the upper body forward about the waist
    s32 twist = 0;             // the upper body turned: + brings the right shoulder forward
    s32 fall = 0;              // the whole body backwards about its feet
    f32 up = 0.0f, forward = 0.0f;
};
struct AnimKey {
    int frame;
    AnimPose pose;
};
struct AnimKeys {
    const char* name;
    int frames;
    bool loop;  // a looping animation's last key (at frames) is its first frame again
    std::vector<AnimKey> keys;
};

// A character of boxes as its animations move it: its parts in the model's
// order (a joint each, with no parent), what each part is, and the heights
// its arms, legs and upper body turn about.
enum AnimPartKind { ANIM_PART_PELVIS, ANIM_PART_UPPER, ANIM_PART_ARM_L, ANIM_PART_ARM_R, ANIM_PART_LEG_L, ANIM_PART_LEG_R };
struct AnimRig {
    std::vector<ModelPart> parts;
    std::vector<AnimPartKind> kinds;
    f32 shoulder, hip, waist;
};
// The animation file of keyed poses for a rig.
std::vector<u8> AnimWrite(const AnimRig& rig, const AnimKeys& keys);
constexpr const char* kAnimFileSuffix = ".an3";

// The robot's fist points, one locator each (a part's locator is its
// joint's origin), and the groups of its animation slots with their
// entries, playback and events, written into an open CHARACTER block.
void PlayerAnimDefinition(CharDefWriter* w);
// The transform model's own groups, after the robot's: the change from the
// robot (folding up) and from the vehicle (unfolding), each held at its end.
void PlayerTransformModelGroups(CharDefWriter* w);

// The frames in which a swing's fist hurts: the event window of the
// definition, in the animation's frames.
struct SwingMark {
    const char* group;  // the first slot that plays the swing
    const char* anim;
    const char* fist;   // "LEFTFIST" or "RIGHTFIST"
    int first, last;
    int frames;         // the swing's length
};
std::vector<SwingMark> PlayerSwings();

}  // namespace mkdata

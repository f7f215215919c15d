#pragma once
// The player robot's generated animations: poses of its box parts keyed by
// hand, written one file per animation through the animation writer, and
// the definition lines that bind them to the animation slots the player
// uses, with the melee events of the swings (see mkanims.cpp). The enemy
// robot of the sample is the same character and plays the same files.
#include <string>
#include <vector>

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

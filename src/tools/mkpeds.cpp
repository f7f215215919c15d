// The sample's civilian: a person of boxes a little under two metres tall,
// in a blue coat, so that the crowd on the footpaths stands out from the
// robots and the buildings. Its character list entry has the three groups
// the crowd plays (walk, run, standing), each with one entry playing one
// of its own generated animations (the robot's writer, mkanims.cpp): its
// legs and arms swing as it walks and runs, and it stands with its arms
// at its sides. The files take names of their own, so that no other
// character's animations of the same group names are read for them.
#include "tools/mkpeds.h"

#include "chardef/charbasewriter.h"
#include "vx2api/vxmath/vxtrig.h"

namespace mkdata {

namespace {

struct PedAnim {
    const char* group;
    AnimKeys keys;
};

// At the definition's 24 frames a second a walking step of some 0.6 m and
// a running one of some 1.15 m keep the feet near the ground's speed at
// the definition's own walking and running speeds.
std::vector<PedAnim> PedAnims() {
    std::vector<PedAnim> out;
    {
        AnimPose a, b;
        a.legL = 20, a.legR = -20, a.armL = -15, a.armR = 15, a.rollL = a.rollR = 4;
        b.legL = -20, b.legR = 20, b.armL = 15, b.armR = -15, b.rollL = b.rollR = 4;
        out.push_back({"walk", {"ped_walk", 22, true, {{0, a}, {11, b}, {22, a}}}});
    }
    {
        AnimPose a, b;
        a.legL = 40, a.legR = -40, a.armL = -35, a.armR = 35, a.rollL = a.rollR = 6, a.lean = 10;
        b.legL = -40, b.legR = 40, b.armL = 35, b.armR = -35, b.rollL = b.rollR = 6, b.lean = 10;
        out.push_back({"run", {"ped_run", 12, true, {{0, a}, {6, b}, {12, a}}}});
    }
    {  // a slow breath, the arms hanging
        AnimPose a, b;
        a.rollL = a.rollR = 3;
        b.rollL = b.rollR = 5, b.lean = 2;
        out.push_back({"standing", {"ped_standing", 48, true, {{0, a}, {24, b}, {48, a}}}});
    }
    return out;
}

}  // namespace

std::vector<ModelPart> PedestrianModelParts() {
    constexpr u32 kCoat = 0xFF30508Cu, kTrousers = 0xFF383838u, kSkin = 0xFFC89678u;
    return {
        {"Body", {0.22f, 0.32f, 0.14f}, {0.0f, 1.22f, 0.0f}, kCoat},
        {"Head", {0.11f, 0.12f, 0.11f}, {0.0f, 1.68f, 0.0f}, kSkin},
        {"ArmL", {0.06f, 0.3f, 0.06f}, {-0.29f, 1.2f, 0.0f}, kCoat},
        {"ArmR", {0.06f, 0.3f, 0.06f}, {0.29f, 1.2f, 0.0f}, kCoat},
        {"LegL", {0.08f, 0.45f, 0.08f}, {-0.11f, 0.45f, 0.0f}, kTrousers},
        {"LegR", {0.08f, 0.45f, 0.08f}, {0.11f, 0.45f, 0.0f}, kTrousers},
    };
}

// The shoulders at the arms' tops, the hips at the legs' tops, where the
// body sits on them.
AnimRig PedestrianRig() {
    return {PedestrianModelParts(),
            {ANIM_PART_UPPER, ANIM_PART_UPPER, ANIM_PART_ARM_L, ANIM_PART_ARM_R, ANIM_PART_LEG_L, ANIM_PART_LEG_R},
            1.5f,
            0.9f,
            0.9f};
}

std::vector<AnimFile> PedestrianAnimFiles() {
    VxSineTableInit();  // the poses' turns read it
    const AnimRig rig = PedestrianRig();
    std::vector<AnimFile> files;
    for (const PedAnim& a : PedAnims()) files.push_back({a.keys.name, AnimWrite(rig, a.keys)});
    return files;
}

std::string PedestrianCreaturesCfg(const char* name) {
    CharDefWriter w;
    w.Character(name).Line("PATH", {kPedestrianModelFolder}).Line("OBJECT", {kPedestrianModelScene});
    for (const PedAnim& a : PedAnims())
        w.AnimGroup(a.group).AnimEntry(a.group, a.keys.name).EndAnimEntry().EndAnimGroup();
    w.EndCharacter();
    return w.Text();
}

}  // namespace mkdata

// The sample's civilian: a person of boxes a little under two metres tall,
// in a blue coat, so that the crowd on the footpaths stands out from the
// robots and the buildings. Its character list entry has the three groups
// the crowd plays (walk, run, standing), each with one entry; none carries
// animation data, so a pedestrian keeps its model's rest pose while it
// walks at its definition's own speeds.
#include "tools/mkpeds.h"

#include "chardef/charbasewriter.h"

namespace mkdata {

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

std::string PedestrianCreaturesCfg(const char* name) {
    CharDefWriter w;
    w.Character(name).Line("PATH", {kPedestrianModelFolder}).Line("OBJECT", {kPedestrianModelScene});
    for (const char* group : {"walk", "run", "standing"})
        w.AnimGroup(group).AnimEntry(group, group, "", true).EndAnimEntry().EndAnimGroup();
    w.EndCharacter();
    return w.Text();
}

}  // namespace mkdata

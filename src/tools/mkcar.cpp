// The player robot's car: a low body and a cabin the colours of the robot,
// sized to the car's chassis box (1.875 wide, 1 tall, 5.25 long about its
// centre), and the wheel box its vehicle draws at each wheel: the wheels
// stand where the car's own set-up mounts them (0.75 out from the middle,
// 1.4375 fore and aft, 0.3 under the centre), their radius the set-up's.
#include "tools/mkcar.h"

#include "chardef/charbasewriter.h"

namespace mkdata {

std::vector<ModelPart> CarModelParts() {
    constexpr u32 kBody = 0xFF806818u, kDark = 0xFF604C10u;
    return {
        {"CarBody", {0.9f, 0.3f, 2.55f}, {0.0f, -0.05f, 0.0f}, kBody},
        {"CarCabin", {0.75f, 0.25f, 1.1f}, {0.0f, 0.5f, 0.3f}, kDark},
    };
}

std::string CarModelName(const char* robot) { return std::string(robot) + "Car"; }

std::string CarModelBlock(const char* robot) { return ModelCharacterBlock(CarModelName(robot)); }

std::string CarModelCfg(const char* robot) {
    CharDefWriter w;
    w.Character(CarModelName(robot).c_str()).Line("PATH", {kPlayerModelFolder}).Line("OBJECT", {kCarModelScene});
    w.AnimGroup("idle").AnimEntry("idle", "idle", "", true).EndAnimEntry().EndAnimGroup();
    w.EndCharacter();
    return w.Text();
}

ModelPart CarWheelPart() { return {kCarWheelObject, {0.12f, 0.332f, 0.332f}, {0.0f, 0.0f, 0.0f}, 0xFF202020u}; }

}  // namespace mkdata

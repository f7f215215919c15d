// The sample's cars. The player robot's car: a low body and a cabin the
// colours of the robot, sized to the car's chassis box (1.875 wide, 1 tall,
// 5.25 long about its centre), and the wheel box its vehicle draws at each
// wheel: the wheels stand where the car's own set-up mounts them (0.75 out
// from the middle, 1.4375 fore and aft, 0.3 under the centre), their radius
// the set-up's. The police car and the taxi take the same body sized to
// their own chassis boxes.
#include "tools/mkcar.h"

#include "chardef/charbasewriter.h"

namespace mkdata {

namespace {

// A tyre's half width on the cars' wheels.
constexpr f32 kTyreHalfWidth = 0.12f;
constexpr u32 kTyre = 0xFF202020u;

// The colour's red, green and blue at three quarters: a cabin's glass.
u32 Darker(u32 colour) {
    u32 out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) out |= (((colour >> shift) & 0xFFu) * 3 / 4) << shift;
    return out;
}

}  // namespace

std::vector<ModelPart> CarBodyParts(const char* body, const char* cabin, VxVec half, u32 bodyColour, u32 cabinColour) {
    return {
        {body, {half.x - 0.0375f, 0.3f, half.z - 0.075f}, {0.0f, -0.05f, 0.0f}, bodyColour},
        {cabin, {half.x - 0.1875f, 0.25f, 1.1f}, {0.0f, 0.5f, 0.3f}, cabinColour},
    };
}

std::vector<ModelPart> CarModelParts() {
    return CarBodyParts("CarBody", "CarCabin", {0.9375f, 0.5f, 2.625f}, 0xFF806818u, 0xFF604C10u);
}

std::vector<ModelPart> TrafficCarParts(const TrafficCarLook& car) {
    return CarBodyParts(car.object, car.object, car.chassisHalf, car.colour, Darker(car.colour));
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

ModelPart CarWheelPart() { return {kCarWheelObject, {kTyreHalfWidth, 0.332f, 0.332f}, {0.0f, 0.0f, 0.0f}, kTyre}; }

// The police car's wheels are the smaller (radius 0.35): their tyres keep
// the player car's width there.
ModelPart TrafficWheelPart() {
    return {kTrafficWheelObject, {kTyreHalfWidth / 0.35f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, kTyre};
}

}  // namespace mkdata

#pragma once
// The sample's cars: the player robot's car form (the vehicle model the
// robot shows while it drives, a character of its own named as the robot's
// vehicle model is looked up, and the wheel model the car's vehicle draws at
// each wheel's frame through the level's wheel skin) and the level's police
// car and taxi (their bodies and wheel drawn through the level's object
// skins of their drive types), all of one body and one wheel, see mkcar.cpp.
#include <string>
#include <vector>

#include "tools/mkchars.h"

namespace mkdata {

// A car body's boxes about its vehicle's chassis centre, sized to the
// chassis box's half extents: a low body in one colour and a cabin in the
// other.
std::vector<ModelPart> CarBodyParts(const char* body, const char* cabin, VxVec chassisHalf, u32 bodyColour,
                                    u32 cabinColour);
// The player car's boxes, the model's joints.
std::vector<ModelPart> CarModelParts();
constexpr const char* kCarModelScene = "wexboltcar";
std::string CarModelName(const char* robot);
// Its CREATURE block and its creatures.cfg entry (one "idle" group with an
// entry of no animation data: the car keeps its rest pose).
std::string CarModelBlock(const char* robot);
std::string CarModelCfg(const char* robot);

// The wheel: a box about its own centre, as wide as a tyre and as tall as
// the car's wheels, kept hidden in the level's scene under this name and
// named by the level's wheel skin of the robot's car.
constexpr const char* kCarWheelObject = "WexBoltWheel";
constexpr const char* kCarWheelSkin = "WEXBOLTWHEEL";
ModelPart CarWheelPart();

// The level's managed cars, each drawn by its ground vehicle through the
// object skin its drive type names: the body one hidden object of the
// level's scene, in a plain colour of its own.
struct TrafficCarLook {
    const char* skin;    // the drive type's body skin
    const char* object;  // the level scene's object
    VxVec chassisHalf;   // the drive type's chassis box
    u32 colour;
};
constexpr TrafficCarLook kTrafficCars[] = {
    {"POLICECAR", "PoliceCarBody", {0.9375f, 0.5f, 2.40625f}, 0xFF2848B0u},
    {"TAXI", "TaxiBody", {1.0f, 0.5f, 2.5f}, 0xFFE8B818u},
};
std::vector<ModelPart> TrafficCarParts(const TrafficCarLook& car);
// Their wheel skin: both drive types scale the wheel model by each wheel's
// radius, so the model is a wheel of radius 1.
constexpr const char* kTrafficWheelObject = "GenericWheel2";
constexpr const char* kTrafficWheelSkin = "GENERICWHEEL2";
ModelPart TrafficWheelPart();

}  // namespace mkdata

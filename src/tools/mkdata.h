#pragma once
// The sample data folder's maker: every file of a small data folder in the
// game's own formats, made from code, the shader library and built-in font
// in data/ and a free font of the system, with the writers that sit beside
// the game's readers. Deterministic: the same sources give the same bytes.
#include <string>
#include <vector>

#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

namespace mkdata {

struct Options {
    std::string sourceData;  // the repository's data folder (shaders, fonts)
    std::string titleTtf = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
    // Also the high-resolution pak (kHiresPak): its presence turns the
    // game's high-resolution mode on, and with it shadow maps.
    bool hires = false;
};

struct File {
    std::string name;  // relative, '/' between folders
    std::vector<u8> bytes;
};

// The sample level and what the pixel tests look for in it.
constexpr const char* kLevelName = "Sample";
constexpr const char* kLevelPath = "levels\\sample";
constexpr const char* kIntroCutScene = "Intro";  // the sample level's cut-scene
constexpr const char* kIntroSound = "SFX_INTRO_SWEEP";  // the sound its effect plays
constexpr const char* kSceneName = "sample";
// The sample level with the road junction's traffic lights in a second
// scene, in a folder of its own (started by name, not offered by the
// frontend).
constexpr const char* kLightsLevel = "SampleLights";
constexpr const char* kLightsPath = "levels\\samplelights";
constexpr const char* kJunctionScene = "junction";
constexpr const char* kMainConfig = "Brindlemark.cfg";
// The high-resolution pak the start-up looks for beside the data.
constexpr const char* kHiresPak = "Korvane_Hi.dat";
// The frontend level the game starts on, and the first story level of each
// faction, which stand on the sample level's data.
constexpr const char* kFrontEndLevel = "FrontEnd";
constexpr const char* kFrontEndPath = "levels\\FrontEnd";
constexpr const char* kFrontEndScene = "frontend";
constexpr const char* kCubeTurnCutScene = "CubeRotate";  // the cube's page turn, which the frontend asks for
constexpr const char* kFirstLevelA = "DemoTranquility";
constexpr const char* kFirstLevelB = "Qatar";
// The character the sample levels start the player as (a robot of its own
// kind, so that it takes the robots' states).
constexpr const char* kPlayerCharacter = "WexBolt";
constexpr const char* kPedestrianCharacter = "Ped_civvy_sample";
constexpr const char* kPicturesFolder = "pictures";  // empty; the screenshots' place
// Clear colour of the level (the sky behind everything) as the frame's clear
// word holds it: red in the low byte, then green, blue and alpha.
constexpr u32 kSkyColour = 0x80907050;
// The sample's VFX sequence, which the remap plays for VFX_GENERIC_MIN.
constexpr const char* kVfxImpact = "SampleImpact";
// The side of the square the level's route networks lie in.
constexpr f32 kRoadWorldSize = 400.0f;

// Every file of the folder, in name order. 0 with why when a source is
// missing or a writer refuses.
int Build(const Options& options, std::vector<File>* out, std::string* why);

// Writes the files under folder (made as needed), each through the atomic
// writer, and the empty pictures folder: 1 when all were written.
int Write(const std::string& folder, const std::vector<File>& files, std::string* why);

}  // namespace mkdata

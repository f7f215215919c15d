#pragma once
// The hurled objects: up to twenty objects thrown up from a matrix, which
// tumble, fall under the scene's gravity while drifting to a landing point,
// trail meteorite particles and explode there; a linked data spark takes a
// physics object in for each one landed (missionhurledobjects.cpp).
#include "game/missions/manager/missionmodule.h"
#include "vx2api/vxmath/vxmtx.h"

class MissionDataSpark;
struct LodModelSet;

constexpr int HURLED_OBJECTS = 20;
constexpr u8 HURLED_IN_FLIGHT = 0x1;
constexpr u32 HURLED_LANDED_TYPE = 928;

struct HurledObject {
    VuMtx matrix = VxMtxIdentity;
    VuVec landing = VuVec(0.0f, 0.0f, 0.0f);
    f32 riseSpeed = 0.0f;
    const LodModelSet* skin = nullptr;
    s16 spinX = 0, spinY = 0;
    u8 objectFlags = 0;
};

class MissionHurledObjects : public MissionModule {
public:
    void Draw() override;
    void Update() override;
    void Release() override;
    void ParseArg(const char* text) override;
    f32 GetValue(const u32* words) override;
    bool ClassCommand(const char* text, u32 hash) override;

    void Launch(const VuMtx& start, const VuVec& landing, s32 skin);
    // One frame of an object's flight; true when it comes down.
    bool Fly(HurledObject* o);
    void Land(const VuVec& landing);
    // The linked data spark while it is still that module.
    MissionDataSpark* Spark() const;

    s32 inFlight = 0;
    HurledObject objects[HURLED_OBJECTS];
    MissionModule* sparkModule = nullptr;
    u32 sparkName = 0;  // the linked module's name, to notice its slot reused
};

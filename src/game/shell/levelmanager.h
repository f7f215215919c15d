#pragma once
// The level manager: the module that owns the level's real-time light set
// and moves the level record's lighting settings into the level state (and
// back to their defaults at exit); the start screen module with its "press
// start" page and the cheat entry; and the path and light-set name helpers
// the light-set code calls.
#include "game/shell/thing.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct RtlLightSet;

constexpr int LEVEL_LIGHT_NAME_SIZE = 256;

class LevelManager : public thing {
public:
    const void* lightSet = nullptr;  // null when none was loaded

    LevelManager(u8** cursor, u8* limit);
    ~LevelManager() override;
    void Load(LevelRecord* record, u8** cursor, u8** end) override { (void)record, (void)cursor, (void)end; }
    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;
    void ExitLevel(LevelRecord* record, int flag) override;
    void Process(ThingContext* context, VxPad** pads) override;
    // With reuse 0 the light set is cleared and, when the light-set code
    // has room, "<data path>/<light-set name>.rtl" is loaded.
    void LoadLightSet(int reuse, u8** cursor, u8* limit);
};

class StartScreen : public thing {
public:
    StartScreen() { type = 0; }
    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;
    void ExitLevel(LevelRecord* record, int flag) override;
    void PreProcess(ThingContext* context, VxPad** pads) override;
};

extern LevelManager* g_levelManager;
extern u8 g_startScreenConfirmTaken;

// The current record's path ending in "/" (or "\"), in a shared buffer.
const char* LevelPathWithSlash();
// The current record's default scene name ("_360" after it with the
// next-generation data), in a shared buffer.
const char* LevelLightSetName();
const RtlLightSet* LevelManagerLightSet();
// The light-set code's lights for the renderer: up to three directional
// lights, the ambient colour, and a specular light in mode 1 (no direction)
// or 2 (the intensity and the direction (0.57735, 0.57735, 0.57735)).
// Without a specular light the given direction is kept for later.
void LevelLightsApply(const VxVec* directions, const f32 (*colours)[3], int count, const f32* ambient,
                      const f32* specular, f32 specularIntensity, int specularMode);
// The direction LevelLightsApply kept; false when none was.
bool LevelLightsKeptDirection(VxVec* out);

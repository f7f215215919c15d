#pragma once
// The level state's steps through the start-up and the level cycle, and the
// per-frame steps that need the level being played (see levelcycle.cpp).
#include "vx2api/vxcore/vxtypes.h"

struct LevelRecord;
struct ThingContext;
struct VxPad;

// Start-up.
void LevelStateStart(u8** cursor, u8** end);
void LevelStateCreateGlobalThings(u8** cursor, u8** end);
void LevelStateGlobalInitPass();
void LevelStateSetDefaultFont(int flag);

// The level cycle.
void LevelStateLoadPass(LevelRecord* record, u8** cursor, u8** end);
void LevelStateEnter(u8** cursor, u8** end);
void PhysObjArenaStep();
void LevelStateEnterLevelPass(LevelRecord* record, u8** cursor, u8** end);
void LevelStateExitLevelPass(LevelRecord* record, int flag);
void LevelStateExit();

// Per frame.
void LevelStateUpdateTimers();
void LevelStateDrawShadowScenes();
// The level's timers back to 0 and the things' reset pass (its answer).
int LevelStateResetTimers();
// The things' process pass, held by the frame-step hold while paused.
void LevelStateProcess(ThingContext* context, VxPad** pads, u32 pausedOrCutScene);
void LevelStateDraw2Pass();
void LevelStateDrawDisplayPass();
void LevelStateDrawFxPass();

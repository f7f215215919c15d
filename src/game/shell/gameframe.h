#pragma once
// One frame of play: processing (input, timers, the thing passes, HUD and
// GUI), then rendering (world, post effects, deferred draws, particles,
// overlay, controller screen), between the engine's frame begin and end.
#include "game/shell/framestate.h"
#include "game/shell/shellhandles.h"
#include "vx2api/vxcore/vxtypes.h"

struct VxPad;
struct ThingContext;

constexpr u32 PAD_START = 0x800;
constexpr u32 PAD_SELECT = 0x100;
constexpr u32 PAD_ACCEPT = 0x40;
constexpr int KEY_END = 0xCF;
constexpr int KEY_RCONTROL = 0x9D;

extern u8 g_inFrame;
extern ThingContext* g_processContext;
extern u32 g_publishedPad;            // pad 0's pressed word of this frame
extern f32 g_frameTimeConstant;       // the nominal frame period
extern ShellCameraCache g_cameraCache;
// The process exit that Right Control + End asks for (the program's is the
// PC layer's shut-down and exit with code 0).
extern void (*g_shellQuit)(int code);

void GameFrame();
void FrameProcess();
void FrameInput(int block);
void UpdateSunLight();
void RenderWorld(int a, int b, u32 clearFlags);
void DrawWorldScenes();
void PostEffects(int a, int b);
void FogZoneBlend();
// The level's fog from the blended record (or, while the editors run, the
// editor's record as it stands) into the level state, and to the renderer
// when it changed.
void LevelFogUpdate();
void DrawOverlay(int a, int b);
void DebugPauseMenu();
// Whether this frame's menu state holds (a menu, a dialog, the frontend...).
bool FrameMenuState();

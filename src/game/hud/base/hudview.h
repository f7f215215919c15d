#pragma once
// What the HUD reads of the game around it: the frame times its windows run
// on, the player as the panels show it, and whether the game camera flies a
// scripted path.
//
// Three times serve the HUD: the game frame time (GameFrameTime, where
// nothing else is said), the game frame time of the frame before
// (g_hudPrevFrameTime: window transitions, faders, the mission timer) and
// the engine's own measured frame time (the screen fade). HudFrameTimesStep
// moves the previous time on once a frame, at the start of HUD::Update.
//
// The player is read through the creature folder's entries of the shell's
// creature table; while that folder is not there every answer is the one a
// HUD without a player gives (no player, full health, robot form, speed 0).
#include "vx2api/vxcore/vxtypes.h"

class Creature;

extern f32 g_hudPrevFrameTime;

void HudFrameTimesStep();
void HudFrameTimesReset();  // both times 0 (tests, level entry)
f32 HudEngineFrameTime();

Creature* HudPlayer();
// Bit 18 (0x40000) of the player's state word: the player is in a vehicle form.
bool HudPlayerInVehicle();
// The player's energy over its maximum energy, 0 when either is 0; 1.0
// without a player or a creature folder.
f32 HudPlayerHealthFraction();
// The speed of the player's current vehicle form; 0 in robot form.
f32 HudPlayerVehicleSpeed();
// Play-state flag 0x2: the player plays faction A.
bool HudFactionA();
// Every mission of the chapter done: the tracked objectives the level has
// (at least one) all completed.
bool HudChapterMissionsDone();
// A scripted camera path runs (the game camera's, through the shell's fx
// table; none without the fx folder). While it runs the pause applies no
// pause set and the chapter-complete screen does not pause the game.
bool HudCameraPathRunning();

#pragma once
// The view's light gatherer: the lights of the level's set that reach the
// camera, kept in one object record between frames and handed to the
// renderer's lighting state once the level's lighting update has gathered
// them (see rtlgather.cpp).
#include "gameapi/rtl/rtllightset.h"
#include "gameapi/rtl/rtlsearch.h"
#include "vx2api/vxcore/vxtypes.h"

// Searches the set (or only the dynamic lights when null) around a position
// into the view's record, at the given scale.
void LightGatherSearch(const RtlLightSet* set, const VxVec* position, f32 scale);
// The share of the way the gathered shadow direction moves at each search
// (1.0 snaps); a value outside 0..1 is clamped.
f32 LightGatherBlend();
void LightGatherSetBlend(f32 blend);
// The gathered lights, strongest first, to the renderer's lighting state.
void LightGatherPrepare();
// The gathered ambient colour (black before the first search).
void LightGatherAmbient(f32 colour[3]);
// The view's record, for tests and for code that saves the lighting.
const RtlObjectLight* LightGatherRecord();
// Forgets what was gathered (a new level).
void LightGatherReset();

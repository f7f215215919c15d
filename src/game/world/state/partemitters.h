#pragma once
// The PART system's frame: the clock, the collection of scaled variants,
// the emitter pass that throws PARTs on each emitter's on/off schedule, and
// the instance pass; bursts thrown at once by game code. See
// partemitters.cpp.
#include "game/world/records/parttypes.h"
#include "vx2api/vxmath/vxmtx.h"

// One frame of the PART system (frame time 0 while the game is paused).
void PartUpdate(f32 frameTime);
// Throws at once the PARTs a rate (0 or less: the type's) gives over a
// duration from the point, turned by the orientation (null: none).
void PartEmitBurst(s32 type, const VxVec* position, f32 rate, f32 duration, const VuMtx* orientation);
// The emitter pass alone (PartUpdate's third step).
void PartEmitterPass(f32 frameTime);

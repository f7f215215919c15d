#pragma once
// The particle system's frame: the one-time set-up that carves the pools
// from the game's memory and makes the nine materials, the per-frame update
// (clocks, events, switches, resizes, emission), the draw pass of a layer,
// the clock check at the engine's frame end, the lending of the chunk
// memory to the shell and the baked-table housekeeping. See
// vxparticlecore.cpp.
#include "gameapi/particle/vxparticlemem.h"

struct VxMaterial;

constexpr f32 VX_PARTICLE_CLOCK_LIMIT = 900.0f;  // a clock past this is rebased
constexpr f32 VX_PARTICLE_CLOCK_REBASE = 800.0f;
constexpr f32 VX_PARTICLE_BAKED_IDLE = 5.0f;     // an undrawn baked table goes back after this
constexpr int VX_PARTICLE_COLLECT_EVERY = 6;     // frames between two looks at one type slot
constexpr int VX_PARTICLE_MAX_EMISSIONS = 100;   // per emitter and frame
constexpr int VX_PARTICLE_MAX_CYCLE_STEPS = 100;

// Sets the system up once: the pools from the cursor (chunks, render groups,
// event records), the nine materials over the particle texture, the "null"
// type, and the clock check at the engine's frame end. The counts are the
// game's (normal and glass chunks, emitters, type slots); emitters and type
// slots are bounded by the fixed tables. 0 when the memory does not hold the
// pools (nothing is set up then).
int VxParticleSystemInit(u8** cursor, u8* end, const char* texture, s32 normalChunks, s32 glassChunks,
                         s32 emitters, s32 typeSlots);
// Forgets everything (the tables, the pools, the settings): tests and shut-down.
void VxParticleSystemReset();
// Lays the chunks out in their region again (the one the set-up chose when
// the cursor is null) and clears the groups, events and chunk stacks.
void VxParticleInitChunks(u8** cursor);
// The chunks' region, which the shell lends itself for large loads.
u8* VxParticleChunkRegion(u32* size);
// While lent nothing is emitted, updated or drawn. Lending drops every
// particle first; the return lays the chunks out again.
void VxParticleLendMemory();
void VxParticleReturnMemory();
// Gives every baked table back to the pool.
void VxParticleDropBakedTables();

// A dynamic material over a base's texture with a blend code and the depth
// and cull words of the particle materials; null for a null base.
VxMaterial* VxParticleMakeMaterial(VxMaterial* base, u32 secondWordFlag, u32 blendCode, u32 a, u32 b);
// The material of a blend mode (0 to 8), null before the set-up.
VxMaterial* VxParticleMaterial(int blendMode);

// The per-frame update, from the shell's render step with the pause state.
void VxParticleUpdate(u32 paused);
// Draws one draw list (the shell draws layers 1 and then 0).
void VxParticleDraw(u32 reserved, s32 layer);
// The mode a type's chains are drawn with: the wrapping mode with a repeat
// box, the glass-chunk mode for the glass blend, else 0.
s32 VxParticleDrawMode(const VxParticleType* type);
// Once a frame at the engine's frame end: rebases a clock that ran long.
void VxParticleCheckClocks();
// Recomputes an emitter's bounds of its live particles.
void VxParticleEmitterBounds(VxParticleEmitter* emitter);

// The debris stage: two screen scale factors and one material of class 14
// once, an empty render stage each frame after that.
void VxParticleDebrisInit();
void VxParticleDebrisStage();

#pragma once
// The rules that keep an effect type consistent when one of its fields
// changes: the derived particle count, the paired radii, sort-type and
// blend-mode changes with their conversions and restarts, and the envelopes
// and gradients written back from the editor's gradient items. See
// partype.cpp.
#include "gameapi/particle/vxparticle.h"

// A key of an envelope or gradient as the editor's gradient items give it
// back: position, the value (0..1) or the colour channels (0..1).
struct ParKey {
    f32 position;
    f32 value;
    f32 red, green, blue;
};

constexpr int PAR_MIN_KEYS = 2;

// The particle count of a type as its rate, life, times and ghosts give it.
s16 ParTypeCountOf(const VxParticleType* type);
// Recomputes a type's count and hands it to its running emitters.
void ParTypeUpdateCount(s32 typeIndex);
// The points in use: up to and including the first whose time is 1.0.
int ParEnvelopeUsedPoints(const VxParticlePoint* points);
int ParGradientUsedPoints(const VxParticleColourPoint* points);

VxAngle ParDegreesToAngle(f32 degrees);   // trunc(degrees x 65536 / 360)
f32 ParAngleToDegrees(f32 angle);

void ParTypeSetCutOffRadius(VxParticleType* type, f32 radius);
void ParTypeSetCutOnRadius(VxParticleType* type, f32 radius);
// The Z angles of the Improved Radial start and variation vectors limit each
// other.
void ParTypeSetStartZAngle(VxParticleType* type, f32 angle);
void ParTypeSetVariationZAngle(VxParticleType* type, f32 angle);

// A sort-type change: vector conversions, the current placement's emitter
// takes the new generator. The current placement may be -1.
void ParTypeSetSortType(s32 typeIndex, u8 sortType, s32 currentPlacement);
// A blend-mode change: the placement's priority, the glass draw flag and,
// into or out of glass, the restart of every emitter of the type.
void ParTypeSetBlendMode(s32 typeIndex, u8 blendMode, s32 currentPlacement);
// A draw-flag change restarts the current placement's emitter.
void ParTypeSetDrawFlag(s32 typeIndex, u8 drawFlag, s32 currentPlacement);
// A sound slot's sound or control, with the emitters' marks recomputed.
void ParTypeSetSound(s32 typeIndex, int slot, s32 soundIndex);
void ParTypeSetSoundControl(s32 typeIndex, int slot, s32 control);

// Envelopes and gradients from keys; applied only for 2 to 8 keys (1 when
// done). Points beyond the keys keep their values.
int ParTypeSetColourGradient(VxParticleType* type, const ParKey* keys, int count);
int ParTypeSetAlphaEnvelope(VxParticleType* type, const ParKey* keys, int count);
// Width and height from shown values between the two sizes.
int ParTypeSetSizeEnvelopes(VxParticleType* type, const ParKey* width, int widthCount, const ParKey* height,
                            int heightCount, f32 minSize, f32 maxSize);
int ParTypeSetRotationEnvelope(VxParticleType* type, const ParKey* keys, int count, f32 minDegrees,
                               f32 maxDegrees);
void ParTypeSetJibber(VxParticleType* type, const f32 values[4]);
void ParTypeDefaultCollisionEnvelope(VxParticleType* type);
void ParTypeCopyWidthToHeight(VxParticleType* type);
void ParTypeCopyHeightToWidth(VxParticleType* type);

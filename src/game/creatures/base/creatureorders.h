#pragma once
// The orders mission code gives a creature: the follow-spline order that
// the AI's FollowSpline carries out, a placement facing a direction, and
// the presets of its transform distances. See creatureorders.cpp.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

class Creature;
struct CreatureFollowOrder;
struct CreatureMissionSettings;
struct SpecialEntry;

// Stores the spline, range, search flag and speed of the order; the
// follow target is kept.
void CreatureSetFollowSpline(CreatureFollowOrder* order, const SpecialEntry* spline, f32 range, u8 search, f32 speed);
// Put at a position facing a direction turned flat (the identity facing
// +z when it has no flat length), dropped to the ground with dropToGround.
void CreatureTeleportFacing(Creature* creature, const VuVec& position, const VuVec& facing, int dropToGround,
                            int unused);
// The four transform distances: preset 1 all 0, preset 2 FLT_MAX, 0,
// FLT_MAX, 0, any other 65, 35, 40, 0.
void CreatureSetSettingsPreset(CreatureMissionSettings* settings, s32 preset);

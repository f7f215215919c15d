#pragma once
// The game's flight and spline actions: hovering round the player and
// firing, a free spot on a ring round the player, flying off, the two-leg
// approach to the player, following the creature's spline, the landing run
// and lining up with a spline (see flightactions.cpp).
#include "ai/airun.h"
#include "vx2api/vxmath/vxvec.h"

class Creature;

int AiActHoverAttack(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActHoverAvoid(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActFlyAway(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActFlyToPlayer(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActFollowSpline(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActFollowLandingSpline(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActApproachSpline(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);

// The landing run's point at progress t from the origin O toward the spline
// point S: O + t (S - O), lowered by a tenth of the run's length times the
// sine of t half-turns; and its speed at t.
VuVec LandingPathPoint(const VuVec& origin, const VuVec& point, f32 t);
f32 LandingSpeed(f32 speed, f32 t);

#pragma once
// Movement modes and steering: the routines that turn a character's
// movement request into its steer target each frame, the corner limits at
// bends, obstacle avoidance and the formation group steps (see aisteer.cpp).
#include "ai/airun.h"

constexpr int AI_AVOID_BODIES_MAX = 20;
constexpr int AI_AVOID_CANDIDATES_MAX = 192;
constexpr f32 AI_CORNER_MARGIN = 0.05f;

void aiFollowPath(AiLevel* level, AiCharacter* ch, AiBody* body, f32 dt);
void aiFollowPathKeepTarget(AiLevel* level, AiCharacter* ch, AiBody* body, f32 dt);
void aiCircleTarget(AiLevel* level, AiCharacter* ch, AiBody* body);
void aiWander(AiLevel* level, AiCharacter* ch, AiBody* body, f32 dt);
void aiMoveDirect(AiLevel* level, AiCharacter* ch, AiBody* body, f32 dt);
int aiCornerLimits(AiLevel* level, AiCharacter* ch, AiBody* body, AiConnection* connection, AiConnection* next);
void aiAvoidObstacles(AiLevel* level, int count, AiBody** bodies);

typedef int (*AiGroupStep)(AiGroup* group, AiGroupSlot* slot, AiGroupSlot* previous, AiBody* leader);
void aiGroupForEach(AiGroup* group, AiGroupStep step);
int aiGroupWanderStep(AiGroup* group, AiGroupSlot* slot, AiGroupSlot* previous, AiBody* leader);
int aiGroupFollowStep(AiGroup* group, AiGroupSlot* slot, AiGroupSlot* previous, AiBody* leader);

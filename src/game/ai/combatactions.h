#pragma once
// The game's combat actions: engaging an opponent with shots and melee
// combos, retreating, attacking a point of interest, the wall-leaning and
// random-aim gunners, engaging with a pickup, single attacks, blocking and
// special moves (see combatactions.cpp).
#include "ai/airun.h"

class Creature;

int AiActEngageOpponent(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActRetreat(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActAttackPOI(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActEngageTrackPos(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActEngageOpponentWL(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActEngageWLRandom(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActEngageOpponentWithPickup(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActDoAttack(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActSetBlocking(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActSpecialMove(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);

// Melee plan word bits.
constexpr u16 MELEE_PLANNED = 0x3;
constexpr u16 MELEE_DONE = 0xC;
constexpr u16 MELEE_FINISHER = 0x80;
constexpr u16 MELEE_KICK = 0x100;

// One step of a melee combo: 1 while it runs, 0 once it is over.
int CreatureMeleeCombo(Creature* c, Creature* opponent, u16* plan);

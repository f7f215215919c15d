#pragma once
// What the AI asks of a creature: its named values, its melee mood, the
// transform advice (TransformAdvice in creature.h), whether a point is in
// the player's sight, the registration in the quick-cast target pools each
// frame.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

class Creature;

constexpr f32 CREATURE_ADVICE_AGE = 4.0f;      // seconds a new creature keeps its form
constexpr f32 CREATURE_MELEE_RETURN = 10.0f;   // seconds after low energy the melee mood returns
constexpr f32 CREATURE_VIEW_CUBE = 5.0f;       // half-size of the sight test's cube

// 1 with the value for a known name (any case), else 0 and out untouched.
int CreatureNamedValue(Creature* c, const char* name, f32* out);
bool CreatureWantsMelee(Creature* c);
// Its attack slot's wants-melee bit from its melee mood.
class AttackSlots;
void CreatureUpdateMeleeWish(AttackSlots* slots, Creature* c);
// The transform order of the flag word: 1 transform now, 2 stay.
u32 CreatureTransformOrder(const Creature* c);
bool PointVisibleToPlayer(const VuVec& point, u8 checkLine);
// Whether a computer-driven robot keeps its vehicle form, by its advice.
struct TransformAdvice;
bool CreatureKeepVehicle(const TransformAdvice& advice, const Creature* c);
// The advice's frame: blocks whose reason has passed go, the meter moves,
// a robot held in its vehicle form is briefly immune, the hold runs down.
void TransformAdviceStep(TransformAdvice* advice, Creature* c);
void CreatureQuickCastRegister(Creature* c);
// The ring size of the attack ring a creature's slot is in (the AI's
// attack slots install it); null: 0.
typedef s32 (*CreatureGangSizeFunc)(const Creature* c);
extern CreatureGangSizeFunc g_creatureGangSize;

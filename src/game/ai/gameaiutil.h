#pragma once
// What the game's conditions and actions share: the creature behind an AI
// body, the argument readers, the per-action record laid over the action
// scratch, the input request bits, and the vehicle-form drive calls.
#include <cstring>
#include <type_traits>

#include "ai/aibuiltin.h"
#include "ai/airun.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

class Creature;
struct VehicleForm;
struct SpecialEntry;

// Input request bits the actions set (the same bits the pad gives).
constexpr u32 REQ_ATTACK = 0x2;
constexpr u32 REQ_THROW = 0x4;
constexpr u32 REQ_FIRE_LEFT = 0x8;
constexpr u32 REQ_FIRE_RIGHT = 0x10;
constexpr u32 REQ_STRAFE_MOVE = 0x20;
constexpr u32 REQ_TRANSFORM = 0x40;
constexpr u32 REQ_TRANSFORM_SECOND = 0x80;
constexpr u32 REQ_DODGE = 0x100;
constexpr u32 REQ_BLOCK = 0x200;
constexpr u32 REQ_BLOCK_HELD = 0x400;
constexpr u32 REQ_PICKUP = 0x800;
constexpr u32 REQ_SLAM = 0x1000;
constexpr u32 REQ_KICK = 0x2000;
constexpr u32 REQ_FINISHER = 0x4000;
constexpr u32 REQ_JUMP = 0x8000;
constexpr u32 REQ_JUMP_SLAM = 0x10000;
constexpr u32 REQ_SPECIAL = 0x40000;
constexpr u32 REQ_ALL_WEAPONS = 0x80000;
constexpr u32 REQ_SPECIAL_CHARGE = 0x100000;
constexpr u32 REQ_FLAIL = 0x200000;
constexpr u32 REQ_SONIC_BOOM = 0x400000;
constexpr u32 REQ_FLAME_SPECIAL = 0x800000;

// Creature flag bits the actions read.
constexpr u32 AIC_VEHICLE_MODE = 0x40000;     // flags: driving its vehicle form
constexpr u32 AIC_TRANSFORMING = 0x1c0;       // flags
constexpr u32 AIC_STRAFE = 0x100;             // moveModeFlags
constexpr u32 AIC_FOLLOWING_SPLINE = 0x20000; // moveModeFlags
constexpr u32 AIC_REACHED_SPLINE_END = 0x10000;
constexpr u32 AIC_STICK_TO_KEY = 0x40000;     // moveModeFlags
constexpr u32 AIC_SLEEP = 0x300000;           // moveModeFlags

constexpr f32 GAMEAI_TINY = 1.1920929e-7f;

// The creature that owns the body; null for a body of anything else.
Creature* GameAiCreature(const AiBody* body);
inline Creature* GameAiSelf(AiCharacter* ch) { return ch ? GameAiCreature(ch->body) : nullptr; }
inline Creature* GameAiOpponent(AiCharacter* ch) { return ch ? GameAiCreature(ch->opponent) : nullptr; }

// The value of a "key=" word: the text right after the key, found anywhere
// in the argument (case ignored); null when the argument lacks the key.
inline const char* GameAiKey(const char* arg, const char* key) { return aiArgAt(arg, key, (int)std::strlen(key)); }
inline bool GameAiIs(const char* arg, const char* word) { return aiArgIs(arg, word) != 0; }
inline bool GameAiHas(const char* arg, const char* key) { return aiArgHas(arg, key) != 0; }

// An argument's value (aiEvalArg); 0 for a value that is not finite, so
// that no clock, range or speed of an action starts from NaN.
f32 GameAiEval(AiCharacter* ch, AiCharacter* scriptCh, const char* text);

// The action's own record over the scratch: all zero when the action starts.
template <typename T>
T& GameAiRecord(AiCharacter* sc) {
    static_assert(sizeof(T) <= sizeof(AiActionScratch::game), "the record must fit the action scratch");
    static_assert(std::is_trivially_copyable_v<T>, "the scratch is cleared as bytes");
    return *reinterpret_cast<T*>(sc->scratch.game);
}

// The network place a character keeps of itself.
AiPathPos GameAiPlaceOf(const AiCharacter* ch);
// An empty place (no path, no connection).
AiPathPos GameAiNoPlace();

// The game clock.
f32 GameAiClock();
// Points.
VuVec GameAiVu(const VxVec& v);
VxVec GameAiVx(const VuVec& v);
f32 GameAiDistSq(const VxVec& a, const VxVec& b);
f32 GameAiDistSqXZ(const VxVec& a, const VxVec& b);
// The point 35 ahead from the start toward the point.
VuVec GameAiLookAhead(const VuVec& from, const VuVec& toward);

// The vehicle-form drive: the AI drive switch, the halt, a drive toward a
// point, and a drive target with a look point (an aircraft takes the two
// speeds, a ground vehicle the drive mode and range). Nothing without a
// vehicle.
bool GameAiFormIsAircraft(const VehicleForm* form);
void GameAiFormSetAIDrive(VehicleForm* form, bool on);
void GameAiFormSetHalt(VehicleForm* form, bool on);
void GameAiFormDriveTo(VehicleForm* form, const VuVec& point, f32 speed, u32 mode, f32 range);
void GameAiFormSetDriveTarget(VehicleForm* form, const VuVec& target, const VuVec& look, f32 speed, f32 second,
                              u32 groundMode, f32 groundRange);
// The selected form (the second when the selector is 1 and it exists).
VehicleForm* GameAiForm(Creature* c);

// A level spline's point count (0 without one) and point i (false outside it).
s32 GameAiSplineCount(const SpecialEntry* spline);
bool GameAiSplinePoint(const SpecialEntry* spline, s32 index, VuVec* out);

// Whether the creature's character definition has all the ability bits
// (first ability word).
bool GameAiHasAbility(const Creature* c, u32 bits);

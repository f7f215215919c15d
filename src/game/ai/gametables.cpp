// The game's condition and action tables, its hooks and settings.
//
// Every condition and action here works on the creature that owns the
// acting character's body; a character without one (a director) gets the
// row's default: 0, the largest float or finished. The combat, positioning,
// movement, flight and spline rows live in their own modules; this file
// keeps the general rows and the two tables.
#include "game/ai/gametables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ai/aihooks.h"
#include "ai/ailevel.h"
#include "ai/airun.h"
#include "chardef/charactermem.h"
#include "chardef/characterdef.h"
#include "game/ai/combatactions.h"
#include "game/ai/flightactions.h"
#include "game/ai/gameaiutil.h"
#include "game/ai/moveactions.h"
#include "game/ai/positionactions.h"
#include "game/ai/scripts.h"
#include "ai/attackslots.h"
#include "game/creatures/manager/creatman.h"
#include "game/creatures/held/creatureadvice.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/held/creaturepickup.h"
#include "game/creatures/held/creaturesense.h"
#include "game/creatures/states/creaturestate.h"
#include "game/creatures/combat/creatureweapon.h"
#include "game/frontend/menus/gamemenu.h"
#include "game/fx/cutplayer.h"
#include "game/fx/cutscenemanager.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/missionkeylocation.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/guihooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelrecord.h"
#include "game/shell/modules.h"
#include "game/shell/namehash.h"
#include "game/shell/soundmgr.h"
#include "game/shell/thing.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "game/world/records/impactscalars.h"
#include "game/world/records/physobj.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr f32 kMax = AI_FLT_MAX;
// Closes the run of words that SetupModule stores for one Module condition, so that the reader of
// the run can tell where its arguments end.
constexpr u32 kQueryEnd = 0xc08d034b;
// Used in two ways: PickupAvailable is content with one of the three bits, while the Pickup case
// of the Ability condition asks for all three.
constexpr u32 kPickupAbilities = ABILITY_PICKUP_POLE | ABILITY_PICKUP_BLOCK | ABILITY_PICKUP_SMALL;

// Taking a bool turns a masked word into exactly 1 or 0. Without it a test such as flags & 0x400
// would reach the script as 1024, and a comparison with 1 would fail.
f32 B(bool v) { return v ? 1.0f : 0.0f; }
Creature* Player() { return g_gameState.player; }
bool VehicleMode(const Creature* c) { return (c->flags & AIC_VEHICLE_MODE) != 0; }
// True while one of two animation slots plays. RobotForm and CarForm both test it, so during the
// change neither of them answers 1.
bool ChangingForm(const Creature* c) {
    const s32 slot = CreaturePlayingSlot(c);
    return slot == 70 || slot == 69;
}
// Joins the two ability words into one 64-bit mask, the second in the upper half: bit 0x200 of
// abilities2 becomes bit 41. The widening must come before the shift, since a 32-bit value cannot
// be shifted by 32. A creature without a definition has no abilities.
u64 Abilities(const Creature* c) {
    const CharacterDef* d = c->characterDef;
    return d ? ((u64)d->abilities | ((u64)d->abilities2 << 32)) : 0;
}
f32 MeleeScale(Creature* c) { return CreatureGetPhysObj(c)->scalars.Scale(IMPACTSCALAR_MELEENORMAL); }
// Fills both outputs only when a key location is current; on false they stay unset, so callers put
// this test before they use them.
bool KeyLocation(VuVec* centre, f32* radius) {
    MissionKeyLocation* k = MissionKeyLocationCurrent();
    if (!k) return false;
    *centre = k->keyPoint;
    *radius = k->radius;
    return true;
}

// The distance between the two creatures less both radii; in the ground
// plane with xz.
f32 Between(Creature* c, Creature* o, bool xz) {
    // The answer goes below zero when the creatures overlap: centres 5 apart with radii of 3 and 3
    // give -1. Scripts that compare with a small distance therefore also match touching creatures.
    VuVec d = CreatureGetPosition(o).Sub(CreatureGetPosition(c));
    if (xz) d.y = 0.0f;
    return d.Length() - CreatureGetRadius(c) - CreatureGetRadius(o);
}

// ---- set-ups ----

AiWord SetupMessage(AiLevel*, const char* arg, AiScript*) {
    // The message's address itself becomes the setup word, which CondMessage casts back. The
    // message must therefore stay at its address for as long as a bound script holds the word.
    // Without a pool or an argument the word is 0 and the condition reads 0.
    AiMessagePool* pool = ScriptsMessagePool();
    return (AiWord)(pool && arg ? aiMessageFind(pool, arg, nullptr) : nullptr);
}
AiWord SetupPole(AiLevel*, const char* arg, AiScript*) { return GameAiIs(arg, "pole") ? 1 : 0; }
AiWord SetupAbility(AiLevel*, const char* arg, AiScript*) { return (AiWord)GameAiAbilityNumber(arg); }
AiWord SetupFlag(AiLevel*, const char* arg, AiScript*) { return (AiWord)GameAiFlagNumber(arg); }
AiWord SetupZero(AiLevel*, const char*, AiScript*) { return 0; }
AiWord SetupThird(AiLevel*, const char* arg, AiScript*) { return GameAiIs(arg, "ThirdScaleOnLargeCreature") ? 1 : 0; }
AiWord SetupForceOnMelee(AiLevel*, const char* arg, AiScript*) { return GameAiHas(arg, "forceonmelee") ? 1 : 0; }
// Turns the argument into a stored query: one hash per word, split at commas, blanks and tabs,
// then the end mark. The address of the first hash is the setup word, so "Race, Lap 2" is stored
// as three hashes and the mark. CondModule takes the first as the module and the rest as its
// arguments, which requires AddQueryWord to place them one after another.
AiWord SetupModule(AiLevel*, const char* arg, AiScript*) {
    if (!arg) return 0;
    u32* first = nullptr;
    char word[64];
    const char* p = arg;
    while (*p) {
        while (*p == ',' || *p == ' ' || *p == '\t') ++p;
        int n = 0;
        while (p[n] && p[n] != ',' && p[n] != ' ' && p[n] != '\t') ++n;
        // After the separators are skipped, a word of length 0 can only mean the end of the text.
        // Leaving here keeps trailing blanks from adding the hash of an empty word.
        if (n == 0) break;
        // A word is cut to 63 characters to leave room for the terminator, while p still moves on
        // by the full length, so the tail of a long word is not taken for a word of its own.
        const int k = n < (int)sizeof word - 1 ? n : (int)sizeof word - 1;
        std::memcpy(word, p, (size_t)k);
        word[k] = 0;
        p += n;
        u32* at = ModuleManager::AddQueryWord(MissionWordHash(word));
        // Later words go to the same store, so the address of the first one has to be kept; it
        // stays null, and the setup word 0, when the argument holds nothing but separators.
        if (!first) first = at;
    }
    ModuleManager::AddQueryWord(kQueryEnd);
    return (AiWord)first;
}

// ---- conditions ----
#define COND(name) f32 name(AiLevel*, AiCharacter* sc, AiCharacter* ch, const char* arg, AiWord setup)
// All conditions share one signature, and this silences the parameters a row leaves unread. The
// macro is undefined after the last condition because the actions below define it anew for their
// own parameters.
#define UNUSED (void)sc, (void)ch, (void)arg, (void)setup

COND(CondMessage) {
    UNUSED;
    const AiMessage* m = reinterpret_cast<const AiMessage*>(setup);
    // The setup word is the pointer SetupMessage found, so the value is read live at each test and
    // a SetMessage action shows up at the next one.
    return m ? m->value : 0.0f;
}
COND(CondPlayerSpeed) {
    UNUSED;
    return Player() ? CreatureGetSpeed(Player()) : 0.0f;
}
COND(CondTransToCar) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    return c ? B(c->transformAdvice.ToVehicle(c)) : 0.0f;
}
COND(CondTransToRobot) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    return c ? B(c->transformAdvice.ToRobot(c)) : 0.0f;
}
COND(CondRemainAsCar) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    return c ? B(c->transformAdvice.RemainVehicle(c)) : 0.0f;
}
COND(CondRemainAsRobot) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    return c ? B(c->transformAdvice.RemainRobot(c)) : 0.0f;
}
COND(CondTransformMeter) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    if (!c) return 0.0f;
    const TransformAdvice& a = c->transformAdvice;
    // The share of the meter that has passed: 3 of 12 gives 0.25. Testing the total first avoids a
    // division by zero. The ratio is not capped, so an elapsed time above the total gives more
    // than 1.
    return a.meterElapsed > 0.0f && a.meterTotal > 0.0f ? a.meterElapsed / a.meterTotal : 0.0f;
}
COND(CondUseTransformMeter) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    return c ? B(c->transformAdvice.adviceFlags & 0x1) : 0.0f;
}
COND(CondSpeed) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    return c ? CreatureGetSpeed(c) : 0.0f;
}
COND(CondRobotForm) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    return c ? B(!VehicleMode(c) && !ChangingForm(c)) : 0.0f;
}
COND(CondCarForm) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    return c ? B(VehicleMode(c) && !ChangingForm(c)) : 0.0f;
}
// Either of the two bits in 0xC0 marks a forced form, and bit 0x20 then says which: flags 0x60
// force the car, flags 0x40 the robot. With neither set, bit 0x10 asks for the car just while the
// creature follows a spline.
COND(CondForceCar) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    if (!c) return 0.0f;
    const u8 f = c->transformAdvice.adviceFlags;
    if (f & 0xC0) return B(f & 0x20);
    return B((f & 0x10) && (c->moveModeFlags & AIC_FOLLOWING_SPLINE));
}
COND(CondForceRobot) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    if (!c) return 0.0f;
    const u8 f = c->transformAdvice.adviceFlags;
    // The counterpart of ForceCar: while a bit of 0xC0 is set exactly one of the two conditions
    // holds. The spline case of ForceCar has no equal here.
    return B((f & 0xC0) && !(f & 0x20));
}
COND(CondTransforming) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    // The mask covers three bits, and one of them is enough.
    return c ? B(c->flags & AIC_TRANSFORMING) : 0.0f;
}
COND(CondPickupAvailable) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    if (!c || !c->characterDef || !(c->characterDef->abilities & kPickupAbilities)) return 0.0f;
    // After a pickup the answer stays 0 for 8 on the game clock, even with a candidate in reach,
    // so the creature does not take one object right after another.
    if (GameAiClock() - c->combatMemory.lastPickupTime < 8.0f) return 0.0f;
    return B(c->combatMemory.pickupCandidate != nullptr);
}
COND(CondHasPickup) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    if (!c) return 0.0f;
    // Something held counts in either of two forms, a carried object or a held body. With the
    // argument "pole" the setup word is 1, and the held object's hold type must also be 1.
    const bool holds = c->carrying || c->heldBody;
    if (!setup) return B(holds);
    const PhysObj* o = c->heldObj;
    return B(holds && o && (o->flags2 & PHYSOBJ_F2_HOLD_TYPE) == 1);
}
// Shared by the PickupHot, CurrentUser and OnRoofTime rows, which answer 0 whoever asks.
COND(CondZero) {
    UNUSED;
    return 0.0f;
}
COND(CondBeenStruck) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    // A hit counts until it is cleared. ClearLastHitBy copies the hit's clock into
    // struckClearedAt: with a hit at 12.5 both are then 12.5 and the strict comparison gives 0,
    // until a hit at 14 makes it 1 again. A clock of 0 stands for no hit so far.
    return c ? B(c->lastHitClock != 0.0f && c->lastHitClock > c->aiMemory.struckClearedAt) : 0.0f;
}
COND(CondBeenStruckTime) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    // No hit yet reads as the longest possible time, so a test for a recent hit fails; 0 would
    // look like a hit at this moment.
    if (!c || c->lastHitClock == 0.0f) return kMax;
    return GameAiClock() - c->lastHitClock;
}
COND(CondMoodForMelee) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    return c ? B(CreatureWantsMelee(c)) : 0.0f;
}
COND(CondWalkToLocatorTime) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    // The field holds the clock at which the timer ends, not a duration. Set to 8 at clock 50 it
    // holds 58, reads 5 at clock 53 and stays at 0 from 58 on. The largest float means no end and
    // is passed on as it is, since taking the clock off it would be pointless.
    if (!c || c->aiMemory.walkToLocatorTime >= kMax) return kMax;
    return std::max(0.0f, c->aiMemory.walkToLocatorTime - GameAiClock());
}
COND(CondAbility) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    if (!c || !c->characterDef) return 0.0f;
    const CharacterDef* d = c->characterDef;
    const u64 a = Abilities(c);
    const u32 form = c->specialState.mode;
    const s32 kind = c->characterKind;
    // The numbers are the 1-based places of the names in GameAiAbilityNumber, so the two lists
    // must change together. An unknown name arrives as 0 and falls to the default.
    switch ((int)setup) {
    case 1: return B(a & ABILITY_BLOCK);
    case 2: return B((d->abilities & kPickupAbilities) == kPickupAbilities);
    case 3: return B(a & Ability2(0x200));
    case 4: return B(a & ABILITY_SPECIAL_BLOCK);
    case 5: return B(a & Ability2(0x800));
    case 6: return B(a & ABILITY_CAN_ELECTROCUTE);
    case 7: return B(a & ABILITY_SPECIAL_FLAME);
    // For Draxmoor and Corvath the ability bit alone does not settle cases 8, 9, 10 and 14: the
    // special mode must match as well. Draxmoor charges in mode 0, flails in mode 1 and flames in
    // mode 2; Corvath shoots in mode 0 and charges in mode 1. Other kinds need just the bit.
    case 8: return B((a & ABILITY_DRAXMOOR_FLAME) && (kind != KIND_DRAXMOOR || form == 2));
    case 9:
        if (kind == KIND_CORVATH && form != 1) return 0.0f;
        if (kind == KIND_DRAXMOOR && form != 0) return 0.0f;
        return B(a & ABILITY_SPECIAL_CHARGE);
    case 10: return B((a & ABILITY_SHOOT_MAD) && (kind != KIND_CORVATH || form == 0));
    case 11: return B(a & ABILITY_SONIC_BOOM);
    case 12: return B(a & ABILITY_SPECIAL_PICKUP);
    case 13: return B(a & Ability2(0x80));
    case 14: return B((a & ABILITY_SPECIAL_FLAIL) && (kind != KIND_DRAXMOOR || form == 1));
    default: return 0.0f;
    }
}
// The kinds whose special mode scripts may read and write as a phase. SpecialPhase and
// SetSpecialPhase share this test, so a phase that can be set can also be read back.
bool PhaseKind(const Creature* c) { return c->characterKind == 16 || c->characterKind == 22 || c->characterKind == 23; }
COND(CondSpecialPhase) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    return c && PhaseKind(c) ? (f32)c->specialState.mode : 0.0f;
}
COND(CondOnGround) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    // A creature in vehicle mode gets 0 here even when its wheels touch the ground.
    return c ? B(!VehicleMode(c) && !(c->airFlags & CREATURE_AIRBORNE)) : 0.0f;
}
COND(CondGetFlag) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    if (!c) return 0.0f;
    const u32 m = c->moveModeFlags;
    switch ((int)setup) {
    // Flags 1 to 4 are the low four bits of the hit events: number 3 tests bit 0x4. The numbers
    // come from GameAiFlagNumber and must follow its order.
    case 1: case 2: case 3: case 4: return B(c->hitEventFlags & (1u << ((int)setup - 1)));
    case 5: return B(m & 0x400);
    case 6: return B(m & 0x800);
    case 7: return B(m & 0x1000);
    // This flag is a two-bit number, not a switch, so it can read 0 to 3: with 0x4000 set and
    // 0x2000 clear it gives 2.
    case 8: return (f32)((m >> 13) & 3);
    case 9: return B(m & 0x8000);
    case 10: return B(m & 0x10000);
    case 11: return B(m & 0x20000);
    default: return 0.0f;
    }
}
COND(CondPlayerHurtingTime) {
    UNUSED;
    Creature* p = Player();
    if (!p) return kMax;
    return GameAiClock() - p->lastHitClock;
}
COND(CondYawToSplinePoint) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    if (!c) return 0.0f;
    // Just after the approach time is stamped the answer is 65536, far outside the real range of
    // -180 to 180 degrees, so a script's test for a small angle cannot pass during that first 0.1.
    if (c->splineApproachTime != 0.0f && GameAiClock() - c->splineApproachTime < 0.1f) return 65536.0f;
    const SpecialEntry* s = static_cast<const SpecialEntry*>(c->aiSpline);
    VuVec point;
    if (!GameAiSplinePoint(s, c->splineIndex, &point)) return 0.0f;
    const VuVec at = CreatureGetPosition(c);
    const s32 to = (s32)VxAngAtan2(-(point.x - at.x), -(point.z - at.z));
    const s32 facing = (s32)c->heading + c->aimAngleX;
    // Angles run 65536 to the turn, and cutting the difference to a signed 16-bit number picks the
    // short way round. A target at 1000 seen from a facing of 65000 differs by -64000, which wraps
    // to 1536, or about 8.4 degrees; without the cut it would read as almost a full turn the other
    // way.
    const s16 d = (s16)(u16)(to - facing);
    return (f32)d * 360.0f / 65536.0f;
}
COND(CondAge) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    return c ? c->ageTime : 0.0f;
}
COND(CondGetEnergy) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    return c ? CreatureGetEnergyFraction(c) : 0.0f;
}
COND(CondDistanceToOrigin) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    return c ? CreatureGetPosition(c).Sub(c->spawnPosition).Length() : 0.0f;
}
COND(CondDistanceToOpponentY) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    Creature* o = GameAiOpponent(ch);
    if (!c || !o) return kMax;
    return std::fabs(CreatureGetPosition(o).y - CreatureGetPosition(c).y);
}
COND(CondHasActivePOI) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    return c ? B(c->combatMemory.interestFlags & 0x1) : 0.0f;
}
bool HoldsToken(Creature* c) {
    // A slot below 0 means the creature has none, and the range test must come before the slot
    // indexes the manager's array.
    if (!g_creatMan || c->attack.attackSlot < 0 || c->attack.attackSlot >= ATTACK_SLOTS) return false;
    return (g_creatMan->attackSlots.slots[c->attack.attackSlot].tokenFlags & ATTACK_TOKEN) != 0;
}
COND(CondCanApproach) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    return c ? B(HoldsToken(c)) : 0.0f;
}
f32 OpponentDistance(AiCharacter* ch, bool third) {
    Creature* c = GameAiSelf(ch);
    Creature* o = GameAiOpponent(ch);
    if (!c || !o) return kMax;
    f32 d = Between(c, o, false);
    // If either creature has size 2, a gap of 30 reads as about 10, so distances written for
    // ordinary creatures also suit large ones. The scaling applies when the script gives
    // ThirdScaleOnLargeCreature, which SetupThird turns into 1.
    if (third && ((c->characterDef && c->characterDef->size == 2) || (o->characterDef && o->characterDef->size == 2)))
        d *= 0.333f;
    return d;
}
COND(CondDistanceBetweenOpponent) {
    UNUSED;
    return OpponentDistance(ch, setup != 0);
}
COND(CondDistanceBetweenOpponent2D) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    Creature* o = GameAiOpponent(ch);
    return c && o ? Between(c, o, true) : kMax;
}
COND(CondOpponentOverlapTime) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    return c ? c->contactTime : 0.0f;
}
// Asking this can change the creature: for the first group of kinds an answer of 1 also stamps the
// time of the move. A script that tests it twice in a row therefore gets 1 and then 0, and should
// act on the first answer.
COND(CondCanOperateSpecialMove) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    if (!c || VehicleMode(c)) return 0.0f;
    const s32 k = c->characterKind;
    if (k == 18 || k == 19 || k == 26 || k == 27) {
        const f32 now = GameAiClock();
        // Three things must hold before the distance counts: more than 10 on the clock since the
        // last granted move, an attack slot, and the attack token in it.
        if (now - c->aiMemory.lastSpecialMoveTime <= 10.0f || c->attack.attackSlot < 0 || !HoldsToken(c)) return 0.0f;
        const f32 d = OpponentDistance(ch, false);
        // The move is granted from 20 to 45, both ends included. Without an opponent the distance
        // is the largest float, which fails here too.
        if (d < 20.0f || d > 45.0f) return 0.0f;
        // Stamped after the tests above have passed, so a refusal does not start the wait of 10
        // anew.
        c->aiMemory.lastSpecialMoveTime = now;
        return 1.0f;
    }
    if (k == 22 || k == 23) {
        const u32 phase = c->specialState.mode;
        // For these two kinds phase 1 needs an opponent nearer than 45, phases 2 to 4 pass at any
        // distance, and the rest fail.
        if (phase == 1) return B(OpponentDistance(ch, false) < 45.0f);
        return B(phase >= 2 && phase <= 4);
    }
    return B(CreatureSpecialMoveReady(c));
}
COND(CondOutsideKeyLocation) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    VuVec centre;
    f32 r;
    if (!c || !(c->moveModeFlags & AIC_STICK_TO_KEY) || !KeyLocation(&centre, &r)) return 0.0f;
    VuVec d = CreatureGetPosition(c).Sub(centre);
    d.y = 0.0f;
    // The answer is a signed distance, not a yes or no: with a radius of 20, standing 26 away
    // gives 6 and standing 15 away gives -5. Height is left out. A creature not bound to the key
    // location gets 0, the same as one on its edge.
    return d.Length() - r;
}
COND(CondStickToKeyLocation) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    VuVec centre;
    f32 r;
    // KeyLocation is called here for its answer alone; the centre and radius it fills are not
    // used.
    return c ? B((c->moveModeFlags & AIC_STICK_TO_KEY) && KeyLocation(&centre, &r)) : 0.0f;
}
COND(CondBlockRequest) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    if (!c) return kMax;
    // With "forceonmelee" no dice are rolled: the answer is 1 while the creature's normal melee
    // scalar is 0, which SetPhysicsState immunetomelee=1 brings about.
    if (setup) return B(MeleeScale(c) == 0.0f);
    const f32 now = GameAiClock();
    // At most one roll is made in each 2 on the clock, and until then the answer is 0. Without
    // this a condition tested on each frame would roll so often that even a small block chance
    // soon came true. A roll time of 0 means none was made yet.
    if (c->aiMemory.blockRollTime != 0.0f && now - c->aiMemory.blockRollTime < 2.0f) return 0.0f;
    // Stamped before the result is known, so a failed roll starts the wait as well.
    c->aiMemory.blockRollTime = now;
    return B(c->characterDef && VxRandFloat() < c->characterDef->blockChance);
}
COND(CondLOSTimer) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    return c ? c->targetAge : kMax;
}
COND(CondAwake) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    if (!c) return kMax;
    // Both sleep bits must be clear to count as awake; WakeUp clears the two together.
    return B(!(c->moveModeFlags & AIC_SLEEP));
}
COND(CondAPIMenuActive) {
    UNUSED;
    return B(GameMenuIsOpen());
}
COND(CondModule) {
    UNUSED;
    const u32* words = reinterpret_cast<const u32*>(setup);
    if (!words) return 0.0f;
    // The first stored word names the module and the address of the next one is handed on as its
    // argument list, which runs up to the end mark set by SetupModule.
    return ModuleManager::GetModuleValue(words[0], sc, words + 1);
}
#undef COND
#undef UNUSED

// ---- general actions ----
#define ACT(name) int name(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt)
// The actions share one signature too. Each answers 1 when it is finished and 0 when it wants to
// be run again, and first is set on the opening call, which is when a lasting action reads its
// arguments.
#define UNUSED (void)level, (void)sc, (void)ch, (void)args, (void)count, (void)first, (void)dt

ACT(ActSetMessage) {
    UNUSED;
    const char* name = nullptr;
    f32 v = 0.0f;
    int mode = 0;  // 0 set, 1 increment, -1 decrement
    for (int i = 0; i < count; ++i) {
        // Values are worked out for the acting character, or for the script's own character when
        // there is none, so a director can set messages too.
        if (const char* n = aiArgValue(args[i], "name")) name = n;
        else if (const char* a = aiArgValue(args[i], "value")) v = aiParamValue(ch ? ch : sc, a);
        else if (const char* b = aiArgValue(args[i], "increment")) v = aiParamValue(ch ? ch : sc, b), mode = 1;
        else if (const char* d = aiArgValue(args[i], "decrement")) v = aiParamValue(ch ? ch : sc, d), mode = -1;
    }
    AiMessagePool* pool = ScriptsMessagePool();
    if (!name || !*name || !pool) return 1;
    AiMessage* m = aiMessageFind(pool, name, nullptr);
    if (!m) return 1;
    // For a message at 5, increment=2 leaves 7, decrement=2 leaves 3 and value=2 leaves 2.
    if (mode == 1) m->value += v;
    else if (mode == -1) m->value -= v;
    else m->value = v;
    return 1;
}
ACT(ActWakeUp) {
    UNUSED;
    if (Creature* c = GameAiSelf(ch)) c->moveModeFlags &= ~AIC_SLEEP;
    return 1;
}
ACT(ActSetPhysicsState) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    PhysObj* o = CreatureGetPhysObj(c);
    for (int i = 0; i < count; ++i) {
        const char* a = args[i];
        if (const char* v = GameAiKey(a, "static=")) {
            if (GameAiEval(ch, sc, v) != 0.0f) o->SetPinned(kMax, 0, 1);
            else o->Unpin();
        } else if (const char* v2 = GameAiKey(a, "immunetoshots=")) {
            // These scalars are stored as an index into a table of factors, so the wanted factor
            // is looked up first: 0 cancels the impact, 1 lets it through in full. Shots cover
            // three impact kinds and melee four, and the kinds of a group are set together.
            const u8 idx = GameAiEval(ch, sc, v2) != 0.0f ? ImpactScalars::IndexOf(0.0f) : ImpactScalars::IndexOf(1.0f);
            for (int k : {IMPACTSCALAR_PROJECTILE, IMPACTSCALAR_MISSILE, IMPACTSCALAR_ARMOURP}) o->scalars.SetIndex(k, idx);
        } else if (const char* v3 = GameAiKey(a, "immunetothrown=")) {
            // The thrown scalar takes the factor itself, not an index as the others do.
            o->scalars.SetThrown(GameAiEval(ch, sc, v3) != 0.0f ? 0.0f : 1.0f);
        } else if (const char* v4 = GameAiKey(a, "immunetomelee=")) {
            const u8 idx = GameAiEval(ch, sc, v4) != 0.0f ? ImpactScalars::IndexOf(0.0f) : ImpactScalars::IndexOf(1.0f);
            for (int k : {IMPACTSCALAR_MELEENORMAL, IMPACTSCALAR_MELEECOMBO, IMPACTSCALAR_MELEESLAM, IMPACTSCALAR_MELEEWEAPON})
                o->scalars.SetIndex(k, idx);
        }
    }
    return 1;
}
ACT(ActClearLastHitBy) {
    UNUSED;
    if (Creature* c = GameAiSelf(ch)) {
        c->lastAttacker = nullptr;
        c->hitterPosition = VuVec(0.0f, 0.0f, 0.0f);
        c->hitterPosition.w = 1.0f;
        // Setting the cleared clock to the last hit's own clock, and not to the present time,
        // makes BeenStruck answer 0 while BeenStruckTime goes on counting from that hit.
        c->aiMemory.struckClearedAt = c->lastHitClock;
    }
    return 1;
}
ACT(ActSetStrafe) {
    UNUSED;
    if (Creature* c = GameAiSelf(ch)) {
        // Strafing is turned off by a single argument "false"; no argument, or another word, turns
        // it on.
        if (count == 1 && GameAiIs(args[0], "false")) c->moveModeFlags &= ~AIC_STRAFE;
        else c->moveModeFlags |= AIC_STRAFE;
    }
    return 1;
}
ACT(ActSetSpecialPhase) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    // The strafe flag is set for each creature that runs this action, whereas the phase below is
    // written just for the kinds PhaseKind accepts.
    c->moveModeFlags |= AIC_STRAFE;
    for (int i = 0; i < count; ++i)
        if (const char* v = aiArgValue(args[i], "Val"))
            if (PhaseKind(c)) c->specialState.mode = (u32)(s32)GameAiEval(ch, sc, v);
    return 1;
}
ACT(ActDropCurrentPickup) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    // Runs in two steps. While something is carried the drop is requested again on each call, and
    // once it is gone the action still waits for bit 0x400 of flags4 to clear, so the script does
    // not move on in the middle of the drop.
    if (c->carrying) {
        c->inputRequests |= 0x40;  // the drop request
        return 0;
    }
    return (c->flags4 & 0x400) ? 0 : 1;
}
ACT(ActSetWalkToLocatorTimer) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    for (int i = 0; i < count; ++i)
        c->aiMemory.walkToLocatorTime = GameAiIs(args[i], "max") ? kMax : GameAiClock() + GameAiEval(ch, sc, args[i]);
    return 1;
}
ACT(ActBeenHitHard) {
    UNUSED;
    // The low byte of the mode flags is a hit counter, and the bits above it are flags. The sum is
    // masked so that a full counter wraps without a carry: 0x1FF becomes 0x100, where a plain
    // increment would give 0x200 and lose the strafe flag.
    if (Creature* c = GameAiSelf(ch)) c->moveModeFlags = (c->moveModeFlags & ~0xFFu) | ((c->moveModeFlags + 1) & 0xFF);
    return 1;
}
ACT(ActSetTransformMeter) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    for (int i = 0; i < count; ++i)
        if (const char* v = GameAiKey(args[i], "value=")) c->transformAdvice.meterElapsed = GameAiEval(ch, sc, v);
    return 1;
}
ACT(ActSetFlag) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    for (int i = 0; i < count; ++i) {
        const char* a = args[i];
        // Saves the low four hit-event bits so that a later TakeHitRestore can bring them back.
        // The upper bits are left as they are at the restore: with 5 saved and 0x3A now, the
        // result is 0x35.
        if (GameAiIs(a, "TakeHitSave")) {
            c->aiMemory.savedHitEvents = c->hitEventFlags & 0xF;
            continue;
        }
        if (GameAiIs(a, "TakeHitRestore")) {
            c->hitEventFlags = (u8)((c->hitEventFlags & ~0xFu) | c->aiMemory.savedHitEvents);
            continue;
        }
        const char* eq = std::strchr(a, '=');
        if (!eq) continue;
        char name[32];
        // The name before the equals sign is cut to 31 characters, which leaves room for the
        // terminator in the 32-byte buffer.
        const int n = std::min((int)(eq - a), (int)sizeof name - 1);
        std::memcpy(name, a, (size_t)n);
        name[n] = 0;
        const bool on = GameAiEval(ch, sc, eq + 1) != 0.0f;
        const int f = GameAiFlagNumber(name);
        auto set = [&](u32& word, u32 bit) { word = on ? (word | bit) : (word & ~bit); };
        // Uses the same numbering and bits as CondGetFlag. Flags 7 and 8 have no branch here, so
        // scripts can read them but not set them, and an unknown name, number 0, changes nothing.
        if (f >= 1 && f <= 4) {
            // The hit events are worked on in a 32-bit copy because the helper takes a reference
            // to a 32-bit word; the result is narrowed when it is stored back.
            u32 w = c->hitEventFlags;
            set(w, 1u << (f - 1));
            c->hitEventFlags = (u8)w;
        } else if (f == 5) set(c->moveModeFlags, 0x400);
        else if (f == 6) set(c->moveModeFlags, 0x800);
        else if (f == 9) set(c->moveModeFlags, 0x8000);
        else if (f == 10) set(c->moveModeFlags, 0x10000);
        else if (f == 11) set(c->moveModeFlags, 0x20000);
    }
    return 1;
}
ACT(ActSetEnergy) {
    UNUSED;
    bool onPlayer = false, inc = false, set = false, abs = false;
    f32 v = 0.0f;
    for (int i = 0; i < count; ++i) {
        const char* a = args[i];
        if (GameAiIs(a, "player")) onPlayer = true;
        else if (const char* x = aiArgValue(a, "inc")) inc = true, v = GameAiEval(ch, sc, x);
        else if (const char* y = aiArgValue(a, "set")) set = true, v = GameAiEval(ch, sc, y);
        else if (const char* z = aiArgValue(a, "abs")) abs = true, v = GameAiEval(ch, sc, z);
    }
    Creature* c = onPlayer ? Player() : GameAiSelf(ch);
    if (!c || !std::isfinite(v)) return 1;
    const f32 maxE = c->maxEnergy;
    f32 e = CreatureGetEnergy(c);
    // inc and set are fractions of the maximum, abs is plain energy. With a maximum of 200 and 150
    // left, inc=-0.25 gives 100, set=0.5 gives 100 and abs=30 gives 30. If several are given, inc
    // goes before set and set before abs.
    if (inc) e += v * maxE;
    else if (set) e = v * maxE;
    else if (abs) e = v;
    else return 1;
    // The clamp keeps the result from 0 to the maximum, so inc=0.5 at 150 of 200 ends at 200 and
    // not 250. The energy is written to all forms so that a change of form does not bring the old
    // value back.
    CreatureSetEnergyAllForms(c, std::clamp(e, 0.0f, maxE));
    return 1;
}
ACT(ActSetMinAggression) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    if (c && count > 0) c->combatMemory.minAggression = GameAiEval(ch, sc, args[count - 1]);
    return 1;
}
ACT(ActIncreasePlayerHealth) {
    UNUSED;
    Creature* p = Player();
    if (!p || count <= 0) return 1;
    const char* a = args[count - 1];
    const f32 pct = GameAiIs(a, "max") ? 100.0f : (f32)std::atof(a);
    // Written as a negated comparison so that NaN is refused along with negative numbers. A word
    // that is not a number reads as 0 and adds nothing.
    if (!(pct >= 0.0f) || !std::isfinite(pct)) return 1;
    // The percentage is of the maximum, not of what is left: 25 at 120 of 200 gives 170.
    const f32 e = std::min(p->maxEnergy, CreatureGetEnergy(p) + pct * 0.01f * p->maxEnergy);
    CreatureSetEnergyAllForms(p, e);
    return 1;
}
ACT(ActStandStill) {
    UNUSED;
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    // The creature's own position becomes the goal, at speed 0 and with no mode, which replaces an
    // earlier move request that would otherwise carry it on.
    const VxVec at = GameAiVx(CreatureGetPosition(c));
    aiSetMoveRequest(ch, &at, 0.0f, nullptr, AI_MODE_NONE, 0.0f);
    return 1;
}

// Lies over the action scratch, which is all zero when the action starts, so both fields begin as
// no. It must stay small and trivially copyable, as GameAiRecord checks when compiled.
struct CutsceneRecord {
    u8 untilFinished;
    u8 started;
};
ACT(ActPlayCutscene) {
    UNUSED;
    CutSceneManager* m = g_cutSceneManager;
    CutsceneRecord& r = GameAiRecord<CutsceneRecord>(sc);
    if (!m) return 1;
    // The words are read and the scene is triggered on the first call alone; later calls just
    // wait. What the wait needs to know is kept in the record, since local variables do not last
    // from one call to the next.
    if (first) {
        const char* name = nullptr;
        bool stop = false, reset = false, noHold = false, loop = false;
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            if (const char* n = aiArgValue(a, "name")) name = n;
            else if (GameAiHas(a, "LoopCutScene")) loop = true;
            else if (GameAiHas(a, "looped") || GameAiHas(a, "nohold")) noHold = true;
            else if (GameAiHas(a, "untilfinished")) r.untilFinished = 1;
            else if (GameAiHas(a, "reset")) reset = true;
            else if (GameAiHas(a, "pause")) g_gameState.cutSceneWord |= 1;
            else if (GameAiHas(a, "stop")) stop = true;
        }
        if (!name || GameAiIs(name, "dummy")) return 1;
        CutsceneInstance* inst = m->GetInstance(name);
        if (!inst) return 1;
        // A stop ends the scene and the action at once, before the settings and the trigger below.
        if (stop) {
            CutsceneFinish(inst);
            return 1;
        }
        // Rewinding, releasing the hold and setting the loop come before the trigger, so the scene
        // starts with them in place.
        if (reset) CutsceneRewind(inst);
        if (noHold) CutsceneSetHold(inst, 0);
        if (loop) inst->flags |= CUTI_LOOP;
        m->Trigger(name, 0, 1);
        r.started = 1;
        // Without "untilfinished" the wait is for the manager's playing flag, which is not tied to
        // this scene. With it, control goes on to the test of the instance itself, already on this
        // first call.
        if (!r.untilFinished) return (m->flags & CUTSCENE_PLAYING) ? 0 : 1;
    }
    if (r.untilFinished) {
        // Finished once the instance says so; a level without it has none to wait for.
        CutsceneInstance* inst = nullptr;
        // The record keeps no pointer to the scene, so the instance is looked up by name again on
        // each call.
        for (int i = 0; i < count && !inst; ++i)
            if (const char* n = aiArgValue(args[i], "name")) inst = m->GetInstance(n);
        return !inst || CutsceneIsFinished(inst) ? 1 : 0;
    }
    return (m->flags & CUTSCENE_PLAYING) ? 0 : 1;
}
ACT(ActActivateGUI) {
    UNUSED;
    if (count > 0 && g_shellGui.openWindow) g_shellGui.openWindow(args[0], 1);
    return 1;
}
ACT(ActInitFrontEnd) {
    UNUSED;
    // The front end is created just when the shell says that there is none yet, so running the
    // action twice does not make a second one. Missing hooks make it do nothing.
    if (g_shellGui.exists && !g_shellGui.exists() && g_shellGui.create) g_shellGui.create(1);
    return 1;
}
ACT(ActKill) {
    UNUSED;
    // The creature is marked here and not destroyed inside the call.
    if (Creature* c = GameAiSelf(ch)) c->flags2 |= 0x400;
    return 1;
}
ACT(ActFadeIn) {
    UNUSED;
    f32 t = 1.0f;
    for (int i = 0; i < count; ++i)
        if (const char* v = aiArgValue(args[i], "time")) t = GameAiEval(ch, sc, v);
    if (g_shellHud.fadeIn && std::isfinite(t)) g_shellHud.fadeIn(t);
    return 1;
}
ACT(ActNothing) {
    UNUSED;
    return 1;
}
ACT(ActCreateModule) {
    UNUSED;
    // The first two words are required, and the rest go to the module as its own arguments. The
    // name of the state that runs the action is passed along, or null when there is no state.
    if (count >= 2)
        MissionModuleCreate(args[0], args[1], sc, sc && sc->state ? sc->state->name : nullptr, args + 2, count - 2);
    return 1;
}
ACT(ActDestroyModule) {
    UNUSED;
    // The name goes through the same hash as the first word of a Module condition, so both refer
    // to one module by the same number.
    if (count >= 1) ModuleManager::DestroyModule(MissionWordHash(args[0]), sc);
    return 1;
}
ACT(ActDestroyAllModules) {
    UNUSED;
    bool kept = false, foreign = false;
    for (int i = 0; i < count; ++i) {
        const u32 h = HashFromAtLiteral(args[i]);
        // A hash of 0 is ruled out before the comparison, so an argument that yields no hash
        // cannot match.
        if (h && h == NameHash("includeprotected")) kept = true;
        if (h && h == NameHash("includeforeign")) foreign = true;
    }
    ModuleManager::DestroyAll(sc, kept, foreign);
    return 1;
}
ACT(ActSendToModule) {
    UNUSED;
    if (count >= 1) ModuleManager::SendToModule(MissionWordHash(args[0]), sc, count - 1, args + 1, nullptr);
    return 1;
}
ACT(ActSetDeathPoint) {
    UNUSED;
    Scripts* s = Scripts::Instance();
    if (!s || count < 1) return 1;
    // Only a script character known as a director has a place to save a state; for others the
    // index is negative and the action ends without effect.
    const int d = s->DirectorIndex(sc);
    if (d < 0) return 1;
    // The word "null" clears the saved state, and another word is looked up among the states of
    // the running script.
    Scripts::SaveState(d, GameAiIs(args[0], "null") ? nullptr : aiFindState(args[0], sc->script));
    return 1;
}
ACT(ActSetMusic) {
    UNUSED;
    SoundMgr* m = static_cast<SoundMgr*>(g_soundManager.load());
    if (m && count > 0) m->MusicCommand(args[0]);
    return 1;
}
ACT(ActCreatureBGLoadSync) {
    UNUSED;
    CharacterBGLoader* l = CharacterBGLoaderGet();
    // Either the loader or a running character job is enough to hold the script at this action.
    // Both are read atomically, since they can change on another thread.
    const bool busy = (l && l->busy.load()) || g_characterJobRunning.load();
    return busy ? 0 : 1;
}
#undef ACT
#undef UNUSED

// ---- hooks ----

int HookTypeIndex(const char* name) {
    if (!name) return -1;
    // The answer for all types is 64, one past the highest index the loop below can return, so it
    // cannot be mistaken for a single character.
    if (VxStrICmp(name, "Everyone") == 0) return 64;
    const LevelRecord* r = g_currentLevel;
    if (!r) return -1;
    // The record's count is limited to the size of its name array, and the loop also stops at 64
    // to keep that number free.
    const u32 n = std::min<u32>(r->levelCharacterNameCount, LEVEL_CHARACTER_NAMES);
    for (u32 i = 0; i < n && i < 64; ++i)
        if (r->levelCharacterNames[i] && VxStrICmp(r->levelCharacterNames[i], name) == 0) return (int)i;
    return -1;
}
int HookPlacementType(const char* name) {
    CharacterDefTable* t = CharacterDefTableGet();
    // This index is a place in the character definition table, not in the level's name list that
    // HookTypeIndex searches, so the two numbers must not be mixed.
    return t && name ? CharacterDefIndex(t, name) : -1;
}
f32 HookMoveSpeed(AiBody* body) {
    Creature* c = GameAiCreature(body);
    if (!c || !c->characterDef || !body->ai) return 0.0f;
    // The answer is the distance for one frame: a run speed of 6 at a frame time of 1/30 gives
    // 0.2. The walk field is the one HookSpeedWord sets, 0 for running and 1 for walking; other
    // values mean no movement.
    if (body->ai->walk == 0) return GameFrameTime * c->characterDef->runSpeed;
    if (body->ai->walk == 1) return GameFrameTime * c->characterDef->walkSpeed;
    return 0.0f;
}
int HookSpeedWord(AiCharacter* ch, const char* word) {
    if (!ch || !word) return 0;
    // The comma sets the speed and then answers 1, which tells the caller that the word was a
    // speed word.
    if (VxStrICmp(word, "RUN") == 0) return ch->walk = 0, 1;
    if (VxStrICmp(word, "WALK") == 0) return ch->walk = 1, 1;
    return 0;
}
const CharacterDef* DefOfType(int typeId) {
    // Covers the -1 that the type lookups give for an unknown name, so the four view and hearing
    // hooks below answer 0 for it.
    if (typeId < 0) return nullptr;
    CharacterDefTable* t = CharacterDefTableGet();
    return t ? CharacterDefGet(t, typeId) : nullptr;
}
f32 HookView(int id) {
    const CharacterDef* d = DefOfType(id);
    return d ? (f32)d->viewDistance : 0.0f;
}
f32 HookHear(int id) {
    const CharacterDef* d = DefOfType(id);
    return d ? (f32)d->hearDistance : 0.0f;
}
f32 HookMaxHeight(int id) {
    const CharacterDef* d = DefOfType(id);
    return d ? (f32)d->maxViewHeight : 0.0f;
}
f32 HookMinHeight(int id) {
    const CharacterDef* d = DefOfType(id);
    return d ? (f32)d->minViewHeight : 0.0f;
}
AiBody* HookBodyByName(const char* name) {
    if (!name || !Player()) return nullptr;
    for (const char* n : {"player", "player1", "player_1"})
        if (VxStrICmp(name, n) == 0) return &Player()->aiBody;
    return nullptr;
}
int HookSymbol(AiCharacter* ch, const char* name, f32* value) {
    Creature* c = GameAiSelf(ch);
    return c ? CreatureNamedValue(c, name, value) : 0;
}

// The entries are matched by position. Several hooks have the same signature, so two of them
// swapped would still compile and would quietly give the wrong range or height.
const AiGameHooks kHooks = {HookTypeIndex, HookPlacementType, HookMoveSpeed, HookSpeedWord, HookView,
                            HookHear,      HookMaxHeight,     HookMinHeight, HookSymbol,    HookBodyByName};

// The jump arc of a "Requires Jump" connection in the debug view: a
// parabola from one end node to the other, as high at its middle as a
// quarter of the jump's length, in debug lines.
void DrawJumpArc(AiLevel*, AiPath* path, AiConnection* c, u32) {
    constexpr int kSegments = 8;
    constexpr u32 kArcColour = 0xFFFFFF00u;
    // The connection's ends are indices into the path's nodes and are tested against the count
    // before they are used.
    if (!path || !c || c->a >= path->nodeCount || c->b >= path->nodeCount) return;
    const VxVec& a = path->nodes[c->a].position;
    const VxVec& b = path->nodes[c->b].position;
    const f32 dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const f32 rise = 0.25f * std::sqrt(dx * dx + dy * dy + dz * dz);
    auto at = [&](int i) {
        const f32 t = (f32)i / kSegments;
        // The term 4t(1-t) is 0 at both ends and 1 at the middle. For a jump 20 long the rise is
        // 5: the arc is 3.75 above the straight line at a quarter of the way and 5 above it
        // halfway.
        return VxVec{a.x + dx * t, a.y + dy * t + 4.0f * rise * t * (1.0f - t), a.z + dz * t};
    };
    for (int i = 0; i < kSegments; ++i) {
        const VxVec p = at(i), q = at(i + 1);
        VxRndrDebugLine3D(p.x, p.y, p.z, q.x, q.y, q.z, kArcColour);
    }
}

}  // namespace

// Gives the name's place counted from 1, with 0 left for an unknown name or null. CondAbility
// switches on these numbers, so a new name belongs at the end, with a case of its own there.
int GameAiAbilityNumber(const char* name) {
    static const char* const kNames[] = {"Block",           "Pickup",          "SpecialThrow",
                                         "SpecialBlock",    "SpecialSapEnergy", "SpecialElectrocute",
                                         "SpecialFlameAttack", "SpecialDraxmoorFlame", "SpecialCharge",
                                         "SpecialShootLikeAMadMan", "SpecialSonicBoom", "SpecialPickup",
                                         "SpecialReelIn",   "SpecialFlail"};
    for (int i = 0; i < (int)(sizeof kNames / sizeof kNames[0]); ++i)
        if (name && VxStrICmp(name, kNames[i]) == 0) return i + 1;
    return 0;
}

// The numbers are shared by CondGetFlag and ActSetFlag: moving a name would make scripts read and
// write another bit.
int GameAiFlagNumber(const char* name) {
    static const char* const kNames[] = {"TakeHitPhysics", "TakeHitMelee",   "TakeHitReflect",  "TakeHit",
                                         "StuckEscape",    "TempBlock",      "StuckByPickup",   "StuckByObstacle",
                                         "ForceDummy",     "ReachedSplineEnd", "FollowingSpline"};
    for (int i = 0; i < (int)(sizeof kNames / sizeof kNames[0]); ++i)
        if (name && VxStrICmp(name, kNames[i]) == 0) return i + 1;
    return 0;
}

// Each row joins a script word to its test and, where the argument can be worked out beforehand,
// to the set-up whose result the test receives. The row of nulls ends the table. The size is fixed
// by GAMEAI_CONDITIONS, so a new row needs that constant raised as well.
const AiConditionDef g_gameAiConditions[GAMEAI_CONDITIONS + 1] = {
    {"Message", CondMessage, SetupMessage},
    {"PlayerSpeed", CondPlayerSpeed, nullptr},
    {"TolsTransToCar", CondTransToCar, nullptr},
    {"TolsTransToRobot", CondTransToRobot, nullptr},
    {"TolsRemainAsCar", CondRemainAsCar, nullptr},
    {"TolsRemainAsRobot", CondRemainAsRobot, nullptr},
    {"TransformMeter", CondTransformMeter, nullptr},
    {"UseTransformMeter", CondUseTransformMeter, nullptr},
    {"Speed", CondSpeed, nullptr},
    {"RobotForm", CondRobotForm, nullptr},
    {"CarForm", CondCarForm, nullptr},
    {"SecondaryForm", CondCarForm, nullptr},
    {"ForceCar", CondForceCar, nullptr},
    {"ForceRobot", CondForceRobot, nullptr},
    {"Transforming", CondTransforming, nullptr},
    {"PickupAvailable", CondPickupAvailable, nullptr},
    {"HasPickup", CondHasPickup, SetupPole},
    {"PickupHot", CondZero, nullptr},
    {"BeenStruck", CondBeenStruck, nullptr},
    {"BeenStruckTime", CondBeenStruckTime, nullptr},
    {"MoodForMelee", CondMoodForMelee, nullptr},
    {"WalkToLocatorTime", CondWalkToLocatorTime, nullptr},
    {"Ability", CondAbility, SetupAbility},
    {"SpecialPhase", CondSpecialPhase, nullptr},
    {"OnGround", CondOnGround, nullptr},
    {"CurrentUser", CondZero, SetupZero},
    {"GetFlag", CondGetFlag, SetupFlag},
    {"PlayerHurtingTime", CondPlayerHurtingTime, nullptr},
    {"YawToSplinePoint", CondYawToSplinePoint, nullptr},
    {"OnRoofTime", CondZero, nullptr},
    {"Age", CondAge, nullptr},
    {"GetEnergy", CondGetEnergy, nullptr},
    {"DistanceToOrigin", CondDistanceToOrigin, nullptr},
    {"DistanceToOpponentY", CondDistanceToOpponentY, nullptr},
    {"HasActivePOI", CondHasActivePOI, nullptr},
    {"CanApproach", CondCanApproach, nullptr},
    {"DistanceBetweenOpponent", CondDistanceBetweenOpponent, SetupThird},
    {"DistanceBetweenOpponent2D", CondDistanceBetweenOpponent2D, nullptr},
    {"OpponentOverlapTime", CondOpponentOverlapTime, nullptr},
    {"CanOperateSpecialMove", CondCanOperateSpecialMove, nullptr},
    {"OutsideKeyLocation", CondOutsideKeyLocation, nullptr},
    {"StickToKeyLocation", CondStickToKeyLocation, nullptr},
    {"BlockRequest", CondBlockRequest, SetupForceOnMelee},
    {"LOSTimer", CondLOSTimer, nullptr},
    {"Awake", CondAwake, nullptr},
    {"APIMenuActive", CondAPIMenuActive, nullptr},
    {"Module", CondModule, SetupModule},
    {nullptr, nullptr, nullptr},
};

// Laid out like the conditions, with a null row at the end and a size that must follow
// GAMEAI_ACTIONS. Rows whose functions begin with AiAct come from the other action modules.
const AiActionDef g_gameAiActions[GAMEAI_ACTIONS + 1] = {
    {"SetMessage", ActSetMessage},
    {"WakeUp", ActWakeUp},
    {"EngageOpponent", AiActEngageOpponent},
    {"EngageOpponentWithPickup", AiActEngageOpponentWithPickup},
    {"EngageOpponentWL", AiActEngageOpponentWL},
    {"EngageWLRandom", AiActEngageWLRandom},
    {"EngageTrackPos", AiActEngageTrackPos},
    {"Retreat", AiActRetreat},
    {"DoAttack", AiActDoAttack},
    {"SetBlocking", AiActSetBlocking},
    {"SpecialMove", AiActSpecialMove},
    {"AttackPOI", AiActAttackPOI},
    {"CloseStrafe", AiActCloseStrafe},
    {"MoveSideways", AiActMoveSideways},
    {"SetLocator", AiActGameSetLocator},
    {"GoToOrigin", AiActGameGoToOrigin},
    {"GoToKeyLocation", AiActGoToKeyLocation},
    {"SpawnIntro", AiActSpawnIntro},
    {"Transform", AiActTransform},
    {"CarDrive", AiActCarDrive},
    {"SpecialCharge", AiActSpecialCharge},
    {"CorvathShoot", AiActCorvathShoot},
    {"GoToNearestNode", AiActGoToNearestNode},
    {"HoverAttack", AiActHoverAttack},
    {"HoverAvoid", AiActHoverAvoid},
    {"FollowSpline", AiActFollowSpline},
    {"FollowLandingSpline", AiActFollowLandingSpline},
    {"FlyAway", AiActFlyAway},
    {"FlyToPlayer", AiActFlyToPlayer},
    {"ApproachSpline", AiActApproachSpline},
    {"SetPhysicsState", ActSetPhysicsState},
    {"ClearLastHitBy", ActClearLastHitBy},
    {"SetStrafe", ActSetStrafe},
    {"SetSpecialPhase", ActSetSpecialPhase},
    {"DropCurrentPickup", ActDropCurrentPickup},
    {"SetWalkToLocatorTimer", ActSetWalkToLocatorTimer},
    {"BeenHitHard", ActBeenHitHard},
    {"SetTransformMeter", ActSetTransformMeter},
    {"SetFlag", ActSetFlag},
    {"SetEnergy", ActSetEnergy},
    {"SetMinAggression", ActSetMinAggression},
    {"IncreasePlayerHealth", ActIncreasePlayerHealth},
    {"StandStill", ActStandStill},
    {"PlayCutscene", ActPlayCutscene},
    {"ActivateGUI", ActActivateGUI},
    {"InitFrontEnd", ActInitFrontEnd},
    {"Kill", ActKill},
    {"FadeIn", ActFadeIn},
    {"DrawConditionsFromThisScript", ActNothing},
    {"CreateModule", ActCreateModule},
    {"DestroyModule", ActDestroyModule},
    {"DestroyAllModules", ActDestroyAllModules},
    {"SendToModule", ActSendToModule},
    {"SetDeathPoint", ActSetDeathPoint},
    {"SetMusic", ActSetMusic},
    {"CreatureBGLoadSync", ActCreatureBGLoadSync},
    {nullptr, nullptr},
};

// Puts the game's tables, hooks and settings in place. Names in a script are matched against the
// tables, so this has to run before scripts are loaded and bound.
void GameAiInstallTables() {
    aiSetConditionTable(g_gameAiConditions);
    aiSetActionTable(g_gameAiActions);
    aiSetGameHooks(&kHooks);
    AiSettings* s = aiSettings();
    s->defaultHalfHeight = 5.0f;
    s->arrivalTolerance = 0.5f;
    s->avoidStep = 0.5f;
    s->moveAwayStep = 0.5f;
    int n = 0;
    const AiConnectionKind* kinds = aiConnectionKinds(&n);
    // The registered kinds are searched first, so a second call of this function does not add the
    // jump connection again.
    bool have = false;
    for (int i = 0; i < n; ++i)
        if (VxStrICmp(kinds[i].name, "Requires Jump") == 0) have = true;
    if (!have) aiRegisterConnectionKind("Requires Jump", 0x4000000, DrawJumpArc, 0);
}

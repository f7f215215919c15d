// The built-in conditions and actions.
//
// Two static tables of the engine's own rows (49 conditions, 54 actions), in
// the order scripts have always seen them; the game's tables are searched
// first and may shadow a row by its name. A condition answers a float for
// the character (the neutral value of its row when what it measures is
// missing: 0, -1, -180 or the largest float); an action answers 1 when it is
// finished and 0 to be called again next frame, and finishes at once without
// effect when it lacks the character, body or placement it works on.
//
// Arguments are words: key=value words are found by a case-insensitive
// substring search, the value starting the key's length plus one character
// after the key (so mintime=2 and mintime:2 both give 2), never past the
// word's end; values go through aiEvalArg. Unknown words are ignored.
#include "ai/aibuiltin.h"

#include <cstring>
#include <initializer_list>

#include "ai/aimath.h"
#include "ai/ailevel.h"
#include "ai/aimoveact.h"
#include "ai/airun.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

// Finds key anywhere in arg, ignoring case, and answers a pointer into arg itself, so nothing is
// copied and the result lives only as long as the word does. Null means that arg or key was null
// or that the key does not occur.
const char* aiArgAt(const char* arg, const char* key, int offset) {
    if (!arg || !key) return nullptr;
    const char* at = VxStrIStr(arg, key);
    if (!at) return nullptr;
    int n = VxStrLen(at);
    // The offset is held to the length left from the key onward. With offset 6, "state=Run" gives
    // "Run", while a bare "state" has only 5 characters left and gives the empty string at its
    // end. A key without a value is therefore found but empty, not null.
    return at + (offset < n ? offset : n);
}

// The added one steps over whatever single character follows the key; it is not checked to be an
// equals sign or a colon.
const char* aiArgValue(const char* arg, const char* key) {
    return key ? aiArgAt(arg, key, VxStrLen(key) + 1) : nullptr;
}

// Compares the whole word, ignoring case, where aiArgHas accepts the text anywhere inside it. Use
// this one for plain words that contain each other, such as Clockwise and AntiClockwise.
int aiArgIs(const char* arg, const char* word) { return arg && word && VxStrICmp(arg, word) == 0 ? 1 : 0; }
int aiArgHas(const char* arg, const char* key) { return arg && key && VxStrIStr(arg, key) ? 1 : 0; }

namespace {

// Ranges answer this when there is nothing to measure, so that a missing target reads as farther
// away than any real one and a test for nearness fails.
constexpr f32 kMax = AI_FLT_MAX;

// Packs a float's bits into the setup word, which for other conditions carries a pointer.
// WordFloat is the inverse and takes the low 32 bits; the two must stay a pair. Copying the bytes
// keeps fractions that a numeric cast would drop.
AiWord FloatWord(f32 f) {
    u32 bits;
    memcpy(&bits, &f, 4);
    return bits;
}
f32 WordFloat(AiWord w) {
    u32 bits = (u32)w;
    f32 f;
    memcpy(&f, &bits, 4);
    return f;
}

AiBody* BodyOf(AiCharacter* ch) { return ch ? ch->body : nullptr; }
// The character that runs the script holds the script's state (timer, locator, trigger area,
// interrupt). When none is given, the character being tested stands in for it.
AiCharacter* Script(AiCharacter* scriptCh, AiCharacter* ch) { return scriptCh ? scriptCh : ch; }

// A locator resolved at setup wins. With a zero setup word the script character's current locator
// is used, so the same condition can follow whatever locator the script has chosen by then.
AiLocator* LocatorOf(AiCharacter* scriptCh, AiCharacter* ch, AiWord setup) {
    if (setup) return reinterpret_cast<AiLocator*>(setup);
    AiCharacter* s = Script(scriptCh, ch);
    return s ? s->currentLocator : nullptr;
}

f32 Distance(const VxVec* a, const VxVec* b) { return VxVecDistNoDiff(a, b); }
f32 DistanceXZ(const VxVec* a, const VxVec* b) { return VxVecDistXZ(a, b, nullptr); }

bool InArea(AiLevel* level, const AiBody* body, const AiTriggerArea* area) {
    // The area's index in the level is also its bit in the body's areaMask: index 5 tests the mask
    // shifted right by 5. An index below 0 or above 63 answers false, which also keeps the shift
    // within 64 bits.
    int i = aiTriggerAreaIndex(level, area);
    return body && i >= 0 && i < 64 && ((body->areaMask >> i) & 1);
}

// Looks the node up in the network's current path on every call, so the answer follows a change of
// current path. Answers -1 when the node, level, network or current path is missing.
int NodeIndexInCurrent(AiLevel* level, AiWord setup) {
    if (!setup || !level || !level->network || !level->network->current) return -1;
    return aiNodeIndex(level->network->current, reinterpret_cast<AiNode*>(setup));
}

// ---- conditions ----

f32 CondAlwaysTrue(AiLevel*, AiCharacter*, AiCharacter*, const char*, AiWord s) { return WordFloat(s); }
// With an argument the condition answers that number instead of 1: "0.5" is parsed once here, and
// CondAlwaysTrue unpacks the same 0.5 at each evaluation.
AiWord SetupAlwaysTrue(AiLevel*, const char* arg, AiScript*) {
    return FloatWord(arg && *arg ? (f32)VxAtoF(arg) : 1.0f);
}

// The body is only checked for being there; the distance is taken from the character's own
// position. CondLocatorRangeY reads the body's position instead.
f32 CondLocatorRange(AiLevel*, AiCharacter* sc, AiCharacter* ch, const char*, AiWord s) {
    AiLocator* loc = LocatorOf(sc, ch, s);
    if (!loc || !BodyOf(ch)) return kMax;
    return Distance(&ch->position, &loc->position);
}
f32 CondLocatorRangeXZ(AiLevel*, AiCharacter* sc, AiCharacter* ch, const char*, AiWord s) {
    AiLocator* loc = LocatorOf(sc, ch, s);
    if (!loc || !BodyOf(ch)) return kMax;
    return DistanceXZ(&ch->position, &loc->position);
}
f32 CondLocatorRangeY(AiLevel*, AiCharacter* sc, AiCharacter* ch, const char*, AiWord s) {
    AiLocator* loc = LocatorOf(sc, ch, s);
    if (!loc || !BodyOf(ch)) return 0.0f;
    // Signed height: positive when the body is above the locator. The missing case answers 0,
    // which a script cannot tell from standing level with it.
    return ch->body->position.y - loc->position.y;
}
f32 CondTimer(AiLevel*, AiCharacter* sc, AiCharacter* ch, const char*, AiWord) {
    AiCharacter* s = Script(sc, ch);
    return s ? s->stateTime : 0.0f;
}
f32 CondRandom(AiLevel*, AiCharacter*, AiCharacter*, const char*, AiWord) { return VxRandFloat(); }
f32 CondGotLocator(AiLevel*, AiCharacter* sc, AiCharacter* ch, const char*, AiWord) {
    AiCharacter* s = Script(sc, ch);
    return s && s->currentLocator ? 1.0f : 0.0f;
}
f32 CondGotLocatorSet(AiLevel*, AiCharacter* sc, AiCharacter* ch, const char*, AiWord) {
    AiCharacter* s = Script(sc, ch);
    return s && s->currentLocatorSet ? 1.0f : 0.0f;
}
f32 CondCurrentLocatorIs(AiLevel*, AiCharacter* sc, AiCharacter* ch, const char*, AiWord setup) {
    AiCharacter* s = Script(sc, ch);
    return s && setup && s->currentLocator == reinterpret_cast<AiLocator*>(setup) ? 1.0f : 0.0f;
}
f32 CondInTriggerArea(AiLevel* level, AiCharacter* sc, AiCharacter* ch, const char*, AiWord setup) {
    AiCharacter* s = Script(sc, ch);
    // The area comes from the argument or, failing that, from the script character, but the body
    // tested is always that of ch. The two differ when one character runs a script about another.
    const AiTriggerArea* area = setup ? reinterpret_cast<AiTriggerArea*>(setup) : (s ? s->triggerArea : nullptr);
    return InArea(level, BodyOf(ch), area) ? 1.0f : 0.0f;
}

// Answers a squared distance, or -1 when there is no player or point. A real square is never
// negative, so NearestPlayer can use the sign to tell a missing player from one at distance zero.
f32 PlayerDistSq(AiLevel* level, AiBody* player, const VxVec* p, bool xz) {
    if (!level || !player || !p) return -1.0f;
    return xz ? VxVecDistSqXZ(&player->position, p, nullptr) : VxVecDistSqNoDiff(&player->position, p);
}
f32 NearestPlayer(AiLevel* level, const VxVec* p, bool xz) {
    if (!level || !p) return kMax;
    f32 best = -1.0f;
    for (AiBody* player : {level->player1, level->player2}) {
        f32 d = PlayerDistSq(level, player, p, xz);
        // The first player found is taken because best is still negative; a second one must be
        // nearer. Squares of 25 and 9 leave 9, and the single root below answers 3. With only a
        // square of 16 the answer is 4.
        if (d >= 0.0f && (best < 0.0f || d < best)) best = d;
    }
    return best < 0.0f ? kMax : VxSqrt(best);
}

// Measures to player1 only, even when player2 is closer; CondNearestPlayerRange considers both.
f32 CondPlayerRange(AiLevel* level, AiCharacter*, AiCharacter* ch, const char*, AiWord) {
    AiBody* b = BodyOf(ch);
    if (!level || !level->player1 || !b) return kMax;
    return Distance(&level->player1->position, &b->position);
}
f32 CondNearestPlayerRange(AiLevel* level, AiCharacter*, AiCharacter* ch, const char*, AiWord) {
    AiBody* b = BodyOf(ch);
    return b ? NearestPlayer(level, &b->position, false) : kMax;
}
f32 CondNearestPlayerXZRange(AiLevel* level, AiCharacter*, AiCharacter* ch, const char*, AiWord) {
    AiBody* b = BodyOf(ch);
    return b ? NearestPlayer(level, &b->position, true) : kMax;
}

bool CharacterInNode(AiLevel* level, AiCharacter* c, AiWord setup) {
    int index = NodeIndexInCurrent(level, setup);
    // The test for a negative index comes first so that the "not found" value can never match a
    // character whose currentNode holds the same number.
    return c && index >= 0 && c->currentNode == index;
}
// Zero selects player1 and any other value player2. A player body that has no AI character gives
// null, which the callers turn into a plain "no".
AiCharacter* PlayerAi(AiLevel* level, int which) {
    if (!level) return nullptr;
    AiBody* b = which ? level->player2 : level->player1;
    return b ? b->ai : nullptr;
}

f32 CondInLevelNode(AiLevel* level, AiCharacter*, AiCharacter* ch, const char*, AiWord s) {
    return CharacterInNode(level, ch, s) ? 1.0f : 0.0f;
}
f32 CondPlayerInLevelNode(AiLevel* level, AiCharacter*, AiCharacter*, const char*, AiWord s) {
    return CharacterInNode(level, PlayerAi(level, 0), s) ? 1.0f : 0.0f;
}
f32 CondEitherPlayerInLevelNode(AiLevel* level, AiCharacter*, AiCharacter*, const char*, AiWord s) {
    return CharacterInNode(level, PlayerAi(level, 0), s) || CharacterInNode(level, PlayerAi(level, 1), s) ? 1.0f : 0.0f;
}
f32 CondNodeRange(AiLevel*, AiCharacter*, AiCharacter* ch, const char*, AiWord s) {
    AiBody* b = BodyOf(ch);
    if (!s || !b) return kMax;
    return Distance(&reinterpret_cast<AiNode*>(s)->position, &b->position);
}
f32 CondGotTriggerArea(AiLevel*, AiCharacter* sc, AiCharacter* ch, const char*, AiWord) {
    AiCharacter* s = Script(sc, ch);
    return s && s->triggerArea ? 1.0f : 0.0f;
}
f32 CondPlayerInTriggerArea(AiLevel* level, AiCharacter*, AiCharacter*, const char*, AiWord s) {
    return level && InArea(level, level->player1, reinterpret_cast<AiTriggerArea*>(s)) ? 1.0f : 0.0f;
}
f32 CondPlayer2InTriggerArea(AiLevel* level, AiCharacter*, AiCharacter*, const char*, AiWord s) {
    return level && InArea(level, level->player2, reinterpret_cast<AiTriggerArea*>(s)) ? 1.0f : 0.0f;
}
f32 CondEitherPlayerInTriggerArea(AiLevel* level, AiCharacter*, AiCharacter*, const char*, AiWord s) {
    const AiTriggerArea* a = reinterpret_cast<AiTriggerArea*>(s);
    return level && (InArea(level, level->player1, a) || InArea(level, level->player2, a)) ? 1.0f : 0.0f;
}
f32 CondBaddyInTriggerArea(AiLevel*, AiCharacter*, AiCharacter*, const char*, AiWord s) {
    // Reads a flag kept on the area itself, not the area mask of a body, so ch plays no part.
    // CondGoodyInTriggerArea does the same with the ally flag.
    return s && (reinterpret_cast<AiTriggerArea*>(s)->flags & AI_AREA_ENEMY) ? 1.0f : 0.0f;
}
f32 CondGoodyInTriggerArea(AiLevel*, AiCharacter*, AiCharacter*, const char*, AiWord s) {
    return s && (reinterpret_cast<AiTriggerArea*>(s)->flags & AI_AREA_ALLY) ? 1.0f : 0.0f;
}
f32 CondOpponentInTriggerArea(AiLevel* level, AiCharacter*, AiCharacter* ch, const char*, AiWord s) {
    return ch && InArea(level, ch->opponent, reinterpret_cast<AiTriggerArea*>(s)) ? 1.0f : 0.0f;
}
f32 CondGotOpponent(AiLevel*, AiCharacter*, AiCharacter* ch, const char*, AiWord) {
    return ch && ch->opponent ? 1.0f : 0.0f;
}
f32 CondOpponentIsAThreat(AiLevel*, AiCharacter*, AiCharacter* ch, const char*, AiWord) {
    return ch && ch->opponent && (ch->moveFlags & AI_MOVE_THREAT) ? 1.0f : 0.0f;
}
f32 CondOpponentOnSamePath(AiLevel*, AiCharacter*, AiCharacter* ch, const char*, AiWord) {
    // Requires a path on this side before comparing, otherwise two characters with no path at all
    // would count as sharing one.
    return ch && ch->opponent && ch->opponent->ai && ch->path && ch->opponent->ai->path == ch->path ? 1.0f : 0.0f;
}
f32 CondOpponentRange(AiLevel*, AiCharacter*, AiCharacter* ch, const char*, AiWord) {
    // Answers the range stored in the character and measures nothing here, so it is only as recent
    // as the last update of that field. CondNearestOpponentRange works the same way.
    return ch && ch->opponent ? ch->opponentRange : kMax;
}
f32 CondNearestOpponentRange(AiLevel*, AiCharacter*, AiCharacter* ch, const char*, AiWord) {
    return ch && ch->nearestOpponent ? ch->nearestOpponentRange : kMax;
}
f32 CondYawToOpponent(AiLevel*, AiCharacter*, AiCharacter* ch, const char*, AiWord) {
    AiBody* b = BodyOf(ch);
    // The neutral answer is -180 degrees, the far end of the turn, so a missing opponent does not
    // read as straight ahead, which is 0.
    if (!b || !ch->opponent) return -180.0f;
    VxVec d = {ch->opponent->position.x - b->position.x, 0.0f, ch->opponent->position.z - b->position.z}, r;
    // Turning the flat offset back by the body's own yaw makes the angle relative to where the
    // body faces. Height was left at zero above, so a target on a ledge gives the same yaw as one
    // on the ground.
    VxVecRotateY(&r, &d, -(VxAngle)b->yaw);
    // A full turn is 65536 angle units; 16384 units become 90 degrees.
    return (f32)aiAngleOf(r.x, r.z) * (360.0f / 65536.0f);
}
f32 CondOpponentBelow(AiLevel*, AiCharacter*, AiCharacter* ch, const char*, AiWord) {
    AiBody* b = BodyOf(ch);
    // The opponent must be more than 0.1 lower, so small differences on nearly level ground do not
    // count: with the body at height 5, an opponent at 4.95 answers 0 and one at 4.8 answers 1.
    return b && ch->opponent && ch->opponent->position.y < b->position.y - 0.1f ? 1.0f : 0.0f;
}
f32 CondOriginRange(AiLevel* level, AiCharacter*, AiCharacter* ch, const char*, AiWord) {
    AiPlacement* p = aiCharacterPlacement(level, ch);
    // Without a placement this answers 0, as if the character stood at its origin, while the
    // opponent and player versions below answer the largest float. A script that sends characters
    // home when far away thus leaves unplaced ones alone.
    return p ? Distance(&ch->position, &p->origin) : 0.0f;
}
f32 CondOpponentToOrigin(AiLevel* level, AiCharacter*, AiCharacter* ch, const char*, AiWord) {
    AiPlacement* p = aiCharacterPlacement(level, ch);
    return p && ch->opponent ? Distance(&ch->opponent->position, &p->origin) : kMax;
}
f32 CondPlayerToOrigin(AiLevel* level, AiCharacter*, AiCharacter* ch, const char*, AiWord) {
    AiPlacement* p = aiCharacterPlacement(level, ch);
    return p && level->player1 ? Distance(&level->player1->position, &p->origin) : kMax;
}
f32 CondOpponentToLocator(AiLevel*, AiCharacter* sc, AiCharacter* ch, const char*, AiWord s) {
    AiLocator* loc = LocatorOf(sc, ch, s);
    return loc && ch && ch->opponent ? Distance(&ch->opponent->position, &loc->position) : kMax;
}
f32 CondOpponentToLocatorXZ(AiLevel*, AiCharacter* sc, AiCharacter* ch, const char*, AiWord s) {
    AiLocator* loc = LocatorOf(sc, ch, s);
    return loc && ch && ch->opponent ? DistanceXZ(&ch->opponent->position, &loc->position) : kMax;
}
f32 CondOpponentToLocatorY(AiLevel*, AiCharacter* sc, AiCharacter* ch, const char*, AiWord s) {
    AiLocator* loc = LocatorOf(sc, ch, s);
    return loc && ch && ch->opponent ? ch->opponent->position.y - loc->position.y : kMax;
}
f32 CondPlayerToLocator(AiLevel* level, AiCharacter* sc, AiCharacter* ch, const char*, AiWord s) {
    AiLocator* loc = LocatorOf(sc, ch, s);
    return loc && level && level->player1 ? Distance(&level->player1->position, &loc->position) : kMax;
}
f32 CondNearestPlayerToLocator(AiLevel* level, AiCharacter* sc, AiCharacter* ch, const char*, AiWord s) {
    AiLocator* loc = LocatorOf(sc, ch, s);
    return loc ? NearestPlayer(level, &loc->position, false) : kMax;
}
f32 OnPathOf(const AiCharacter* c) { return c && (c->pathFlags & AI_PATH_INSIDE) ? 1.0f : 0.0f; }
f32 CondOnPath(AiLevel*, AiCharacter*, AiCharacter* ch, const char*, AiWord) { return OnPathOf(ch); }
f32 CondPlayerOnPath(AiLevel* level, AiCharacter*, AiCharacter*, const char*, AiWord) {
    return OnPathOf(PlayerAi(level, 0));
}
f32 CondOpponentOnPath(AiLevel*, AiCharacter*, AiCharacter* ch, const char*, AiWord) {
    return ch && ch->opponent ? OnPathOf(ch->opponent->ai) : 0.0f;
}
f32 CondTimeOffPath(AiLevel*, AiCharacter*, AiCharacter* ch, const char*, AiWord) {
    return ch ? ch->timeOffPath : 0.0f;
}
f32 CondPathBlocked(AiLevel*, AiCharacter*, AiCharacter* ch, const char*, AiWord) {
    return ch && (ch->moveFlags & AI_MOVE_BLOCKED) ? 1.0f : 0.0f;
}
f32 CondInterruptID(AiLevel*, AiCharacter* sc, AiCharacter*, const char*, AiWord) {
    // Uses sc without falling back to ch, unlike the timer and locator conditions; -1 stands for
    // no script character.
    return sc ? (f32)sc->interruptId : -1.0f;
}
// Resolves the name to a body once, at setup, when the game supplies the hook. A zero word is not
// an error: CondIAm still has the text to compare.
AiWord SetupIAm(AiLevel*, const char* arg, AiScript*) {
    const AiGameHooks* h = aiGameHooks();
    return (h->bodyByName && arg) ? (AiWord)h->bodyByName(arg) : 0;
}
f32 CondIAm(AiLevel*, AiCharacter*, AiCharacter* ch, const char* arg, AiWord s) {
    AiBody* b = BodyOf(ch);
    if (!b) return 0.0f;
    if (s && b == reinterpret_cast<AiBody*>(s)) return 1.0f;
    // Reached when setup gave no body or a different one. The body's own name then decides,
    // ignoring case, so the condition works without the game's lookup.
    return b->name && arg && VxStrICmp(b->name, arg) == 0 ? 1.0f : 0.0f;
}
f32 CondStuckTime(AiLevel*, AiCharacter*, AiCharacter* ch, const char*, AiWord) {
    AiBody* b = BodyOf(ch);
    return b ? b->stuckTime : 0.0f;
}
f32 CondParam(AiLevel*, AiCharacter* sc, AiCharacter* ch, const char* arg, AiWord) {
    // The argument is evaluated anew each time, so an expression that depends on the characters is
    // followed as it changes.
    return aiEvalArg(ch, sc, arg);
}

// ---- actions ----

constexpr u8 kTimed = 0x1;
// These flags live in the action's scratch and carry its progress from one call to the next:
// kTimed means actionTime is a countdown in use, kFrames that actionFrames is. With neither set,
// Idle and the facing actions have no end of their own.
constexpr u8 kFrames = 0x2;

// mintime, maxtime and a bare time; the time drawn between the bounds when
// none was given.
void ReadTime(AiCharacter* sc, AiCharacter* ch, char** args, int count, const char* extraKey, f32* extra) {
    // Meant for an action's first call. It only ever adds kTimed, so it relies on the scratch
    // flags being clear when the action starts.
    AiActionScratch& s = sc->scratch;
    f32 lo = 0.0f, hi = 0.0f;
    for (int i = 0; i < count; ++i) {
        const char* a = args[i];
        if (!a) continue;
        // Keys are tried before the fallback because any word that matches none of them is
        // evaluated as a bare time. That is why an action with a further key, such as faceoffset,
        // has to pass it in as extraKey.
        if (const char* v = aiArgValue(a, "mintime")) lo = aiEvalArg(ch, sc, v);
        else if (const char* v2 = aiArgValue(a, "maxtime")) hi = aiEvalArg(ch, sc, v2);
        else if (extraKey && aiArgHas(a, extraKey)) *extra = aiEvalArg(ch, sc, aiArgValue(a, extraKey));
        else {
            s.actionTime = aiEvalArg(ch, sc, a);
            s.actionFlags |= kTimed;
        }
    }
    // A bare time wins over the bounds, whatever the order of the words: "3 mintime=1 maxtime=2"
    // stays at 3. The draw needs maxtime above mintime; a lone mintime leaves the action untimed.
    if (!(s.actionFlags & kTimed) && hi > lo) {
        s.actionTime = RandRange(lo, hi);
        s.actionFlags |= kTimed;
    }
}

int ActIdle(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    AiActionScratch& s = sc->scratch;
    if (first) {
        f32 lo = 0.0f, hi = 0.0f, frames = 0.0f;
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            if (!a) continue;
            if (const char* v = aiArgValue(a, "mintime")) lo = aiEvalArg(ch, sc, v);
            else if (const char* v2 = aiArgValue(a, "maxtime")) hi = aiEvalArg(ch, sc, v2);
            else if (const char* v3 = aiArgValue(a, "frames")) frames = aiEvalArg(ch, sc, v3);
            else {
                s.actionTime = aiEvalArg(ch, sc, a);
                s.actionFlags |= kTimed;
            }
        }
        // A frame count takes precedence over any time. It is tested after conversion to a whole
        // number, so a fraction that converts to 0 leaves the timed branch in charge.
        int n = aiToInt(frames);
        if (n != 0) {
            // The count is stored in one byte, so it is clamped first: 300 becomes 255 instead of
            // wrapping to 44, and a negative count becomes 0, which ends the action on the next
            // call.
            s.actionFrames = (u8)(n < 0 ? 0 : (n > 255 ? 255 : n));
            // Assigned, not added, so that a bare time read in the loop no longer counts and later
            // calls take only the frames branch.
            s.actionFlags = kFrames;
        } else if (!(s.actionFlags & kTimed) && hi > lo) {
            s.actionTime = RandRange(lo, hi);
            s.actionFlags |= kTimed;
        }
        // The first call only reads the arguments and uses up no time or frame. With frames=1 this
        // call answers 0 and the next one counts down to 0 and finishes; even a time of 0 takes a
        // second call.
        return 0;
    }
    if (s.actionFlags & kFrames) {
        if (s.actionFrames > 0) --s.actionFrames;
        return s.actionFrames == 0 ? 1 : 0;
    }
    // Idle without a usable time or frame count goes on for ever; something other than this action
    // has to move the script along.
    if (!(s.actionFlags & kTimed)) return 0;
    if (s.actionTime > 0.0f) s.actionTime -= dt;
    if (s.actionTime <= 0.0f) {
        s.actionTime = 0.0f;
        return 1;
    }
    return 0;
}

// Only requests the change by setting pendingState; the running state is untouched here. Unlike
// most actions it never reports itself finished, not even on the call that makes the request.
int ActSetState(AiLevel*, AiCharacter* sc, AiCharacter*, char** args, int count, int first, f32) {
    if (first && count >= 1) {
        sc->pendingState = aiFindState(args[0], sc->script);
        // Cleared before the options are read, so the choice of an earlier SetState does not carry
        // over into this one.
        sc->runFlags &= ~AI_RUN_KEEP_BLOCKED;
        for (int i = 1; i < count; ++i)
            if (aiArgIs(args[i], "KeepBlockedMessages")) sc->runFlags |= AI_RUN_KEEP_BLOCKED;
    }
    return 0;
}

// Sets the script's state timer, which CondTimer reads. Without arguments it goes to 0; with them
// it can start at a given or random value. Only keyed words count here, so a bare number is passed
// over.
int ActResetTimer(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32) {
    if (!first) return 1;
    if (count == 0) {
        sc->stateTime = 0.0f;
        return 1;
    }
    f32 lo = 0.0f, hi = 0.0f, t = 0.0f;
    for (int i = 0; i < count; ++i) {
        const char* a = args[i];
        if (!a) continue;
        if (const char* v = aiArgValue(a, "mintime")) lo = aiEvalArg(ch, sc, v);
        else if (const char* v2 = aiArgValue(a, "maxtime")) hi = aiEvalArg(ch, sc, v2);
        else if (const char* v3 = aiArgValue(a, "time")) t = aiEvalArg(ch, sc, v3);
    }
    // The plain time is used only when both bounds are 0; otherwise the start value is drawn
    // between them and time= is ignored.
    sc->stateTime = (lo == 0.0f && hi == 0.0f) ? t : RandRange(lo, hi);
    return 1;
}

int ActSetCircleDirection(AiLevel*, AiCharacter*, AiCharacter* ch, char** args, int count, int first, f32) {
    if (!first || !ch) return 1;
    for (int i = 0; i < count; ++i) {
        // Words take effect in the order written: "Clockwise Reverse" sets the flag and then flips
        // it, ending anticlockwise. Whole-word comparison is needed because AntiClockwise contains
        // Clockwise.
        const char* a = args[i];
        if (aiArgIs(a, "Clockwise")) ch->moveFlags |= AI_MOVE_CLOCKWISE;
        else if (aiArgIs(a, "AntiClockwise")) ch->moveFlags &= ~AI_MOVE_CLOCKWISE;
        else if (aiArgIs(a, "Reverse")) ch->moveFlags ^= AI_MOVE_CLOCKWISE;
        else if (aiArgIs(a, "Random")) {
            if (VxRandFloat() >= 0.5f) ch->moveFlags |= AI_MOVE_CLOCKWISE;
            else ch->moveFlags &= ~AI_MOVE_CLOCKWISE;
        }
    }
    return 1;
}

// Shared by the facing actions. The target is set again on each call, while a missing one leaves
// faceTarget as it was; the countdown runs either way. Unlike Idle, the first call already uses up
// dt, so a time no longer than one frame finishes at once.
int Face(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt, const VxVec* at) {
    AiActionScratch& s = sc->scratch;
    if (first) ReadTime(sc, ch, args, count, nullptr, nullptr);
    // The character keeps this pointer, not a copy, so it follows a moving target and must point
    // at something that outlives the call.
    if (ch && at) ch->faceTarget = const_cast<VxVec*>(at);
    if (!(s.actionFlags & kTimed)) return 0;
    if (s.actionTime > 0.0f) s.actionTime -= dt;
    return s.actionTime <= 0.0f ? 1 : 0;
}

int ActFacePlayer(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    const VxVec* at = level && level->player1 ? &level->player1->position : nullptr;
    return Face(level, sc, ch, args, count, first, dt, at);
}

int ActFaceOpponent(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    AiActionScratch& s = sc->scratch;
    if (first) ReadTime(sc, ch, args, count, "faceoffset", &s.actionFaceOffset);
    const VxVec* at = nullptr;
    AiBody* b = BodyOf(ch);
    // The opponent also needs an AI character of its own to be faced; otherwise no target is set
    // and only the time runs.
    if (b && ch->opponent && ch->opponent->ai) {
        at = &ch->opponent->position;
        if (s.actionFaceOffset != 0.0f) {
            VxVec d = {at->x - b->position.x, 0.0f, at->z - b->position.z};
            VxVecNormalise(&d, &d);
            // Moves the aim sideways, at right angles to the line between the two on the ground.
            // From the origin with the opponent at (0, 0, 10) and an offset of 2, the direction is
            // (0, 0, 1) and the point (2, 0, 10). It is kept in the scratch because faceTarget
            // goes on pointing at it after this function returns.
            s.actionFacePoint = {at->x + d.z * s.actionFaceOffset, at->y, at->z - d.x * s.actionFaceOffset};
            at = &s.actionFacePoint;
        }
    }
    // Passes 0 for first because the arguments were read above. Reading them again without the
    // faceoffset key would take that word for a bare time and make the action timed.
    return Face(level, sc, ch, args, count, 0, dt, at);
}

enum FlagWord { MOVE_FLAGS, BODY_FLAGS, BODY_FLAGS2 };
// One on/off action: the word its bit lives in, the bit, and whether the sense is turned round.
// With inverse set, the plain action clears the bit and "false" sets it.
struct FlagRow {
    const char* name;
    FlagWord word;
    u32 bit;
    bool inverse;
};
// The row numbers in the AI_FLAG_ACTION list below index this table, so a row added or moved here
// must be matched there; nothing checks that the two agree.
const FlagRow kFlagRows[] = {
    {"IgnoreWallSplines", MOVE_FLAGS, AI_MOVE_IGNORE_WALLS, false},
    {"CheckWallSplines", MOVE_FLAGS, AI_MOVE_CHECK_WALLS, false},
    {"RequiresLOS", MOVE_FLAGS, AI_MOVE_NEEDS_LOS, false},
    {"NoTerrain", BODY_FLAGS2, AI_BODY2_NO_TERRAIN, false},
    {"FlatTerrain", BODY_FLAGS2, AI_BODY2_FLAT_TERRAIN, false},
    {"ShadowTerrain", BODY_FLAGS2, AI_BODY2_SHADOW_TERRAIN, false},
    {"DontUseShadowTerrain", BODY_FLAGS2, AI_BODY2_NO_SHADOW_TERRAIN, false},
    {"DontPush", BODY_FLAGS2, AI_BODY2_DONT_PUSH, false},
    {"CanSeeBehind", BODY_FLAGS2, AI_BODY2_SEE_BEHIND, false},
    {"NoLosCheck", BODY_FLAGS2, AI_BODY2_NO_LOS_CHECK, false},
    {"SetFullPathSearch", BODY_FLAGS2, AI_BODY2_FULL_SEARCH, true},
    {"NoShadows", BODY_FLAGS, AI_BODY_NO_SHADOWS, false},
};

// Does its work on the first call only. The action switches on by default, and the word "false" in
// any position switches it off; other words have no effect.
int FlagAction(AiCharacter* ch, char** args, int count, int first, int row) {
    if (!first || !ch) return 1;
    const FlagRow& r = kFlagRows[row];
    // Move flags sit on the character and need no body; the other two words belong to the body,
    // and without one the action ends without a change.
    u32* word = r.word == MOVE_FLAGS ? &ch->moveFlags
                                     : (ch->body ? (r.word == BODY_FLAGS ? &ch->body->flags : &ch->body->flags2) : nullptr);
    if (!word) return 1;
    bool set = true;
    for (int i = 0; i < count; ++i)
        if (aiArgIs(args[i], "false")) set = false;
    if (r.inverse) set = !set;
    if (set) *word |= r.bit;
    else *word &= ~r.bit;
    // Checking wall splines also turns on ignoring them, but switching the check off again leaves
    // the ignore bit set. The word is compared as well as the bit, since bits of the other flag
    // words may have the same value.
    if (r.bit == AI_MOVE_CHECK_WALLS && r.word == MOVE_FLAGS && set) ch->moveFlags |= AI_MOVE_IGNORE_WALLS;
    return 1;
}

#define AI_FLAG_ACTION(fn, row) \
    int fn(AiLevel*, AiCharacter*, AiCharacter* ch, char** a, int n, int first, f32) { return FlagAction(ch, a, n, first, row); }
AI_FLAG_ACTION(ActIgnoreWallSplines, 0)
AI_FLAG_ACTION(ActCheckWallSplines, 1)
AI_FLAG_ACTION(ActRequiresLOS, 2)
AI_FLAG_ACTION(ActNoTerrain, 3)
AI_FLAG_ACTION(ActFlatTerrain, 4)
AI_FLAG_ACTION(ActShadowTerrain, 5)
AI_FLAG_ACTION(ActDontUseShadowTerrain, 6)
AI_FLAG_ACTION(ActDontPush, 7)
AI_FLAG_ACTION(ActCanSeeBehind, 8)
AI_FLAG_ACTION(ActNoLosCheck, 9)
AI_FLAG_ACTION(ActSetFullPathSearch, 10)
AI_FLAG_ACTION(ActNoShadows, 11)
#undef AI_FLAG_ACTION

enum Sense { VIEW, HEAR, MAX_HEIGHT, MIN_HEIGHT };

// Sets one of the body's four sense fields in two steps: first the default, then the argument on
// top. No argument and the word "default" therefore both restore the default.
int SenseAction(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, Sense which) {
    AiBody* b = BodyOf(ch);
    if (!first || !b) return 1;
    const AiGameHooks* h = aiGameHooks();
    AiPlacement* p = aiCharacterPlacement(level, ch);
    f32* field = which == VIEW ? &b->viewDistance
                 : which == HEAR ? &b->hearDistance
                 : which == MAX_HEIGHT ? &b->maxViewHeight : &b->minViewHeight;
    f32 (*hook)(int) = which == VIEW ? h->viewDistance
                       : which == HEAR ? h->hearDistance
                       : which == MAX_HEIGHT ? h->maxViewHeight : h->minViewHeight;
    // The default comes from the character's placement if it has one, then from the game's hook
    // for the body's type, then 1. The hook is not asked when a placement exists.
    if (p) *field = which == VIEW ? p->viewDistance
                    : which == HEAR ? p->hearDistance
                    : which == MAX_HEIGHT ? p->maxViewHeight : p->minViewHeight;
    else if (hook) *field = hook(b->typeId);
    else *field = 1.0f;
    if (count > 0 && args[0] && !aiArgIs(args[0], "default")) *field = aiEvalArg(ch, sc, args[0]);
    return 1;
}

int ActSetViewDistance(AiLevel* l, AiCharacter* s, AiCharacter* c, char** a, int n, int f, f32) { return SenseAction(l, s, c, a, n, f, VIEW); }
int ActSetMaxViewHeight(AiLevel* l, AiCharacter* s, AiCharacter* c, char** a, int n, int f, f32) { return SenseAction(l, s, c, a, n, f, MAX_HEIGHT); }
int ActSetMinViewHeight(AiLevel* l, AiCharacter* s, AiCharacter* c, char** a, int n, int f, f32) { return SenseAction(l, s, c, a, n, f, MIN_HEIGHT); }
int ActSetHearDistance(AiLevel* l, AiCharacter* s, AiCharacter* c, char** a, int n, int f, f32) { return SenseAction(l, s, c, a, n, f, HEAR); }

int ActSetMoveRadius(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32) {
    AiBody* b = BodyOf(ch);
    if (!first || !b) return 1;
    // The default is twice the body's radius, so a body of radius 0.5 gets a move radius of 1. An
    // argument other than "default" replaces it.
    ch->moveRadius = 2.0f * b->radius;
    if (count > 0 && args[0] && !aiArgIs(args[0], "default")) ch->moveRadius = aiEvalArg(ch, sc, args[0]);
    return 1;
}

// Stands in the table for words that scripts may use but that need no work here: they are accepted
// and finish at once.
int ActDone(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32) { return 1; }

int ActResetToOrigin(AiLevel* level, AiCharacter*, AiCharacter* ch, char**, int, int, f32) {
    AiBody* b = BodyOf(ch);
    AiPlacement* p = aiCharacterPlacement(level, ch);
    // Only bodies with the home-leash flag are moved. The body's position jumps straight to the
    // origin; the position kept in the character is not written here.
    if (b && p && (b->flags & AI_BODY_HOME_LEASH)) b->position = p->origin;
    return 1;
}

int ActSetInterrupt(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32) {
    if (!first) return 1;
    int priority = 0, id = 0;
    f32 time = 0.0f;
    const char* state = nullptr;
    for (int i = 0; i < count; ++i) {
        const char* a = args[i];
        if (!a) continue;
        // Each word serves the first key it contains and no other, so the order of these tests is
        // part of the format. Keys left out keep 0.
        if (const char* v = aiArgValue(a, "priority")) priority = aiToInt(aiEvalArg(ch, sc, v));
        else if (const char* v2 = aiArgValue(a, "id")) id = aiToInt(aiEvalArg(ch, sc, v2));
        else if (const char* v3 = aiArgValue(a, "state")) state = v3;
        else if (const char* v4 = aiArgValue(a, "time")) time = aiEvalArg(ch, sc, v4);
    }
    // Without a state nothing is changed, whatever else was given. The test for an empty string is
    // needed because "state" without a value yields one instead of null.
    if (state && *state) aiSetInterruptState(sc, priority, id, state, time);
    return 1;
}

int ActClearInterrupt(AiLevel*, AiCharacter* sc, AiCharacter*, char** args, int count, int first, f32) {
    if (!first) return 1;
    const char* state = nullptr;
    for (int i = 0; i < count; ++i)
        if (const char* v = aiArgValue(args[i], "state")) state = v;
    // Clears the interrupt only if its state is the one named, so a script cannot drop an
    // interrupt that has since been replaced by another. The names are compared with VxStrCmp, not
    // with the case-insensitive comparison used for other words.
    if (state && sc->interruptState && sc->interruptState->name && VxStrCmp(state, sc->interruptState->name) == 0) {
        sc->interruptTime = 0.0f;
        sc->interruptState = nullptr;
        sc->interruptPriority = 0;
        sc->interruptId = 0;
    }
    return 1;
}

int ActSetIgnoreAntinodes(AiLevel*, AiCharacter*, AiCharacter* ch, char** args, int count, int first, f32) {
    if (!first) return 1;
    AiBody* b = BodyOf(ch);
    bool on = true;
    const AiGameHooks* h = aiGameHooks();
    for (int i = 0; i < count; ++i) {
        const char* a = args[i];
        if (!a) continue;
        // The value starts 10 characters in: 9 for "character" and 1 for the separator. The named
        // body replaces the character's own; if the hook is missing or finds nobody, b becomes
        // null and no body is changed, not even the caller's.
        if (const char* name = aiArgAt(a, "character", 10)) b = h->bodyByName ? h->bodyByName(name) : nullptr;
        else if (aiArgIs(a, "FALSE")) on = false;
    }
    if (!b) return 1;
    if (on) b->flags2 |= AI_BODY2_NO_AVOID;
    else b->flags2 &= ~AI_BODY2_NO_AVOID;
    return 1;
}

// Reads its arguments as pairs of a parameter name and a value and writes the script character's
// own copy, leaving the script's defaults alone. It does not look at first, so each call applies
// the changes, and inc= or dec= would add up if it were called again.
int ActSetParam(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int, f32) {
    AiScript* script = sc->script;
    if (!script) return 1;
    AiPlacement* p = aiCharacterPlacement(level, ch ? ch : sc);
    int i = 0;
    // A pair needs two words, so a name at the very end without a value is passed over.
    while (i + 1 < count) {
        int slot = -1;
        for (int k = 0; k < AI_SCRIPT_PARAMS; ++k)
            if (script->paramNames[k] && args[i] && VxStrICmp(script->paramNames[k], args[i]) == 0) slot = k;
        if (slot < 0) {
            // An unknown name skips one word, not two, so reading can fall back into step: in "Foo
            // Speed 3" the unknown Foo is dropped and Speed still gets 3.
            ++i;
            continue;
        }
        const char* v = args[i + 1];
        f32& param = sc->params[slot];
        // The default is the placement's value if it overrides this slot, else the script's.
        // Otherwise "inc=0.5" turns 2 into 2.5, "dec=0.5" turns it into 1.5, and a plain value
        // replaces it.
        if (aiArgIs(v, "default")) param = p && aiPlacementOverrides(p, slot) ? p->params[slot] : script->paramDefaults[slot];
        else if (const char* inc = aiArgAt(v, "inc=", 4)) param += aiEvalArg(ch, sc, inc);
        else if (const char* dec = aiArgAt(v, "dec=", 4)) param -= aiEvalArg(ch, sc, dec);
        else param = aiEvalArg(ch, sc, v);
        i += 2;
    }
    return 1;
}

int ActSetReturnToState(AiLevel*, AiCharacter* sc, AiCharacter*, char** args, int count, int first, f32) {
    if (!first) return 1;
    const char* name = nullptr;
    for (int i = 0; i < count; ++i)
        if (const char* v = aiArgValue(args[i], "state")) name = v;
    // Without a name the state running now is remembered, so a script can mark its place before
    // moving elsewhere and have ReturnToState bring it back.
    sc->returnToState = name ? aiFindState(name, sc->script) : sc->state;
    return 1;
}

int ActReturnToState(AiLevel*, AiCharacter* sc, AiCharacter*, char**, int, int, f32) {
    if (sc->returnToState) {
        sc->pendingState = sc->returnToState;
        // The remembered state is good for one return; a second ReturnToState without a new
        // SetReturnToState changes nothing. As with SetState, only pendingState is set here.
        sc->returnToState = nullptr;
    }
    return 1;
}

}  // namespace

// Each row pairs a test with the setup function that makes its word, and the two must agree on the
// type: the tests cast the word back to a locator, area, node, body or float unchecked.
// PreviousResult has no function of its own, so a reader of the table must handle a null one. The
// last row of nulls marks the end.
const AiConditionDef g_aiBuiltinConditions[AI_BUILTIN_CONDITIONS + 1] = {
    {"PreviousResult", nullptr, nullptr},
    {"AlwaysTrue", CondAlwaysTrue, SetupAlwaysTrue},
    {"LocatorRange", CondLocatorRange, aiSetupLocatorArg},
    {"LocatorRangeXZ", CondLocatorRangeXZ, aiSetupLocatorArg},
    {"LocatorRangeY", CondLocatorRangeY, aiSetupLocatorArg},
    {"Timer", CondTimer, nullptr},
    {"Random", CondRandom, nullptr},
    {"GotLocator", CondGotLocator, nullptr},
    {"GotLocatorSet", CondGotLocatorSet, nullptr},
    {"CurrentLocatorIs", CondCurrentLocatorIs, aiSetupLocatorArg},
    {"InTriggerArea", CondInTriggerArea, aiSetupAreaArg},
    {"PlayerRange", CondPlayerRange, nullptr},
    {"NearestPlayerRange", CondNearestPlayerRange, nullptr},
    {"NearestPlayerXZRange", CondNearestPlayerXZRange, nullptr},
    {"InLevelNode", CondInLevelNode, aiSetupNodeArg},
    {"PlayerInLevelNode", CondPlayerInLevelNode, aiSetupNodeArg},
    {"EitherPlayerInLevelNode", CondEitherPlayerInLevelNode, aiSetupNodeArg},
    {"NodeRange", CondNodeRange, aiSetupNodeArg},
    {"GotTriggerArea", CondGotTriggerArea, nullptr},
    {"PlayerInTriggerArea", CondPlayerInTriggerArea, aiSetupAreaArg},
    {"Player2InTriggerArea", CondPlayer2InTriggerArea, aiSetupAreaArg},
    {"EitherPlayerInTriggerArea", CondEitherPlayerInTriggerArea, aiSetupAreaArg},
    {"BaddyInTriggerArea", CondBaddyInTriggerArea, aiSetupAreaArg},
    {"GoodyInTriggerArea", CondGoodyInTriggerArea, aiSetupAreaArg},
    {"OpponentInTriggerArea", CondOpponentInTriggerArea, aiSetupAreaArg},
    {"GotOpponent", CondGotOpponent, nullptr},
    {"OpponentIsAThreat", CondOpponentIsAThreat, nullptr},
    {"OpponentOnSamePath", CondOpponentOnSamePath, nullptr},
    {"OpponentRange", CondOpponentRange, nullptr},
    {"NearestOpponentRange", CondNearestOpponentRange, nullptr},
    {"YawToOpponent", CondYawToOpponent, nullptr},
    {"OpponentBelow", CondOpponentBelow, nullptr},
    {"OriginRange", CondOriginRange, nullptr},
    {"OpponentToOrigin", CondOpponentToOrigin, nullptr},
    {"PlayerToOrigin", CondPlayerToOrigin, nullptr},
    {"OpponentToLocator", CondOpponentToLocator, aiSetupLocatorArg},
    {"OpponentToLocatorXZ", CondOpponentToLocatorXZ, aiSetupLocatorArg},
    {"OpponentToLocatorY", CondOpponentToLocatorY, aiSetupLocatorArg},
    {"PlayerToLocator", CondPlayerToLocator, aiSetupLocatorArg},
    {"NearestPlayerToLocator", CondNearestPlayerToLocator, aiSetupLocatorArg},
    {"OnPath", CondOnPath, nullptr},
    {"PlayerOnPath", CondPlayerOnPath, nullptr},
    {"OpponentOnPath", CondOpponentOnPath, nullptr},
    {"TimeOffPath", CondTimeOffPath, nullptr},
    {"PathBlocked", CondPathBlocked, nullptr},
    {"InterruptID", CondInterruptID, nullptr},
    {"IAm", CondIAm, SetupIAm},
    {"StuckTime", CondStuckTime, nullptr},
    {"Param", CondParam, nullptr},
    {nullptr, nullptr, nullptr},
};

// Rows with an aiAct prefix are defined outside this file; the rest are the functions above. The
// size is fixed by AI_BUILTIN_ACTIONS plus the closing null row: too many rows will not compile,
// while too few leave extra null rows at the end, so change the constant together with the table.
const AiActionDef g_aiBuiltinActions[AI_BUILTIN_ACTIONS + 1] = {
    {"Idle", ActIdle},
    {"SetState", ActSetState},
    {"ResetTimer", ActResetTimer},
    {"RetreatFromNearestOpponent", aiActRetreatFromNearestOpponent},
    {"RetreatFromOpponent", aiActRetreatFromOpponent},
    {"MoveAwayFromPlayer", aiActMoveAwayFromPlayer},
    {"MoveAwayFromPlayer2", aiActMoveAwayFromPlayer2},
    {"SetCircleDirection", ActSetCircleDirection},
    {"Circle", aiActCircle},
    {"CircleOpponent", aiActCircleOpponent},
    {"CirclePlayer", aiActCirclePlayer},
    {"FollowPlayer", aiActFollowPlayer},
    {"MoveAwayFromOpponent", aiActMoveAwayFromOpponent},
    {"FollowOpponent", aiActFollowOpponent},
    {"FacePlayer", ActFacePlayer},
    {"FaceOpponent", ActFaceOpponent},
    {"FaceLocator", aiActFaceLocator},
    {"IgnoreWallSplines", ActIgnoreWallSplines},
    {"CheckWallSplines", ActCheckWallSplines},
    {"NoTerrain", ActNoTerrain},
    {"FlatTerrain", ActFlatTerrain},
    {"ShadowTerrain", ActShadowTerrain},
    {"DontUseShadowTerrain", ActDontUseShadowTerrain},
    {"DontPush", ActDontPush},
    {"CanSeeBehind", ActCanSeeBehind},
    {"RequiresLOS", ActRequiresLOS},
    {"SetFullPathSearch", ActSetFullPathSearch},
    {"SetViewDistance", ActSetViewDistance},
    {"SetMaxViewHeight", ActSetMaxViewHeight},
    {"SetMinViewHeight", ActSetMinViewHeight},
    {"SetHearDistance", ActSetHearDistance},
    {"SetMoveRadius", ActSetMoveRadius},
    {"GoToNode", aiActGoToNode},
    {"GoToNodeRandom", aiActGoToNodeRandom},
    {"GoToOrigin", aiActGoToOrigin},
    {"GoToLocator", aiActGoToLocator},
    {"SetLocator", aiActSetLocator},
    {"SetRespawnLocator", aiActSetRespawnLocator},
    {"FollowPath", aiActFollowPath},
    {"MoveAwayFromNode", aiActMoveAwayFromNode},
    {"OverrideAnimation", ActDone},
    {"BlockPath", aiActBlockPath},
    {"PathConnectionObstacle", aiActPathConnectionObstacle},
    {"PathConnectionMaxLength", aiActPathConnectionMaxLength},
    {"NoLosCheck", ActNoLosCheck},
    {"ResetToOrigin", ActResetToOrigin},
    {"SetInterrupt", ActSetInterrupt},
    {"ClearInterrupt", ActClearInterrupt},
    {"SetIgnoreAntinodes", ActSetIgnoreAntinodes},
    {"NoShadows", ActNoShadows},
    {"SetParam", ActSetParam},
    {"SetReturnToState", ActSetReturnToState},
    {"ReturnToState", ActReturnToState},
    {"NotifyStateChange", ActDone},
    {nullptr, nullptr},
};

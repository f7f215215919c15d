// The built-in movement actions.
//
// Each member reads its arguments on its first call (the game's
// action-argument hook sees every word first and claims "RUN" and "WALK"),
// fills the character's movement request and renews it on every later call;
// the request's mode routine does the moving. The keep-away, flee or circle
// distance most members hand on is the acting character's moveArg, which
// arguments set and which stays from one action to the next. The per-action
// scratch of the script owner keeps the chosen locator or node, the place
// built for a node target, the face point and the wait time.
#include "ai/aimoveact.h"

#include <cstring>

#include "ai/aimath.h"
#include "ai/aibuiltin.h"
#include "ai/ainav.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

// Turns the words of a script action into a request to aiSetMoveRequest or aiRequestFollow: a
// goal, a place on the network, a mode and a distance. The exported functions mostly choose a
// target and leave the rest to the helpers that the opponent, player and node variants share. The
// call with first set has to come before the others, because it stores in sc->scratch the locator,
// node, flags and times they read. Scratch belongs to sc, while the body moved is that of ch. A
// return of 1 stands for arrival, a time run out or something needed that is absent; 0 means carry
// on.
constexpr u8 kOnGround = 1;
constexpr u8 kXzRange = 2;
constexpr u8 kFaceOpponent = 4;
constexpr u8 kIgnorePath = 8;
constexpr u8 kMustReach = 16;

// These bits live in the same actionFlags byte as the locator flags above and reuse their values,
// so a bit has meaning only within the action that set it. Follow masks with the first two before
// it calls aiRequestFollow.
constexpr u8 kOptOffPath = 1;     // follow options, as aiRequestFollow takes them
constexpr u8 kOptNoRadius = 2;
constexpr u8 kFacing = 4;
constexpr u8 kRandomSide = 8;

// With no hook installed nothing is claimed. Callers skip a claimed word, which keeps it from
// being evaluated as a distance and written to moveArg.
bool Claimed(AiCharacter* ch, const char* arg) {
    const AiGameHooks* h = aiGameHooks();
    return h->actionArgument && h->actionArgument(ch, arg);
}

bool HasOwner(AiCharacter* ch) { return ch && ch->body && ch->body->owner; }
bool OnNetwork(AiCharacter* ch) { return HasOwner(ch) && ch->path && ch->connection; }

// The nearest network point and place that a target's own tracking keeps.
void TargetPlace(AiBody* target, VxVec* point, AiPathPos* place) {
    *place = {};
    place->pathCursor = AI_NONE8;
    AiCharacter* t = target->ai;
    // A target without an AI record, or not on a path, gives its raw position and a place with no
    // path or connection.
    if (!t || !t->path) {
        *point = target->position;
        return;
    }
    *point = t->pathPoint;
    place->path = t->path;
    place->connection = t->connection;
    place->direction = t->connectionDir;
    place->flags = t->pathFlags & AI_PATH_INSIDE;
    place->t = t->pathT;
    place->offset = t->pathOffset;
}

// Arrival within the keep-away distance, then the wait (GoToLocator step 5).
int ArriveAndWait(AiCharacter* sc, AiCharacter* ch, const VxVec& goal, f32 dt, u8 flags) {
    AiActionScratch& s = sc->scratch;
    AiBody* b = ch->body;
    // With kXzRange height is left out, so a character directly above or below the goal counts as
    // there.
    f32 d2 = (flags & kXzRange) ? VxVecDistSqXZ(&ch->position, &goal, nullptr) : VxVecDistSqNoDiff(&ch->position, &goal);
    // This frame's travel is part of the reach, so a fast character does not step over the goal
    // between two tests. With dt 0.02, speed 6, tolerance 0.1 and moveArg 0.2 the reach is 0.42,
    // and d2 has to be below 0.1764.
    f32 reach = dt * b->speed + aiSettings()->arrivalTolerance + ch->moveArg;
    if (d2 >= reach * reach) return 0;
    // faceTarget holds an address, not a copy: it tracks the opponent as it moves, and the scratch
    // point has to stay valid while it is set.
    if ((flags & kFaceOpponent) && ch->opponent) ch->faceTarget = &ch->opponent->position;
    else ch->faceTarget = &s.actionFacePoint;
    if (s.actionTime <= 0.0f) return 1;
    // The wait ends on the call after the time reaches 0: with 0.03 left and dt 0.02, two calls
    // leave 0.01 and then 0, and the third returns 1. A character pushed out of reach keeps its
    // remaining time, since the range test returns first.
    s.actionTime -= dt;
    if (s.actionTime < 0.0f) s.actionTime = 0.0f;
    return 0;
}

// Fills the time only when it is exactly 0, so a waittime word wins over mintime and maxtime. A
// minimum of 1 and a maximum of 3 draw from 1 to 3; a maximum not above the minimum gives the
// token 0.01. The callers do not clear these three fields, so what the scratch holds at the first
// call counts too.
void WaitTime(AiActionScratch& s) {
    if (s.actionTime == 0.0f) s.actionTime = s.actionMax > s.actionMin ? RandRange(s.actionMin, s.actionMax) : 0.01f;
}

void RequestLocator(AiCharacter* ch, const AiLocator* loc, u8 flags) {
    AiPathPos place = aiLocatorPlace(loc);
    aiSetMoveRequest(ch, &loc->position, 0.0f, &place, (flags & kIgnorePath) ? AI_MODE_DIRECT : AI_MODE_PATH, ch->moveArg);
}

// ---- node targets ----

AiNode* NodeTarget(AiLevel* level, AiCharacter* sc, AiCharacter* ch, const char* name) {
    AiNode* n = aiFindNode(level, ch->path, name);
    // The place built below needs a connection, so a node without links is refused before links[0]
    // is read.
    if (!n || n->linkCount == 0) return nullptr;
    int index = aiNodeIndex(ch->path, n);
    AiPathPos& p = sc->scratch.actionPlace;
    p = {};
    p.path = ch->path;
    p.connection = n->links[0];
    p.direction = 0;
    p.pathCursor = AI_NONE8;
    // A place is a connection and a fraction along it, and a node lies at one end. For a link
    // whose a is 1, node 1 gets t 0 and the node at the other end gets t 1.
    p.t = n->links[0]->a == index ? 0.0f : 1.0f;
    p.flags = AI_PLACE_INSIDE;
    sc->scratch.actionNode = n;
    return n;
}

// Height is ignored, and the test is strict, so a node of radius 0 never holds anyone.
bool InsideNode(const AiCharacter* ch, const AiNode* n) {
    return VxVecDistSqXZ(&ch->position, &n->position, nullptr) < n->radiusSq;
}

// The last unclaimed word wins: "2" then "5" leaves 5. Callers start at 1 because args[0] is the
// node's name. With no further words the distance of an earlier action stays in force.
void Distances(AiCharacter* sc, AiCharacter* ch, char** args, int from, int count) {
    for (int i = from; i < count; ++i)
        if (args[i] && !Claimed(ch, args[i])) ch->moveArg = aiEvalArg(ch, sc, args[i]);
}

// The name is read only when first is set; later calls take the node from the scratch, so they may
// pass null. The inside test also runs on the first call, so an action begun inside the node ends
// at once, with its request already placed.
int GoToNodeCommon(AiLevel* level, AiCharacter* sc, AiCharacter* ch, const char* name, int first) {
    if (first) {
        if (!NodeTarget(level, sc, ch, name)) return 1;
    }
    AiNode* n = sc->scratch.actionNode;
    if (!n) return 1;
    aiSetMoveRequest(ch, &n->position, 0.0f, &sc->scratch.actionPlace, AI_MODE_PATH, ch->moveArg);
    return InsideNode(ch, n) ? 1 : 0;
}

// ---- follow, circle, move away ----

u8 FollowOptions(AiCharacter* sc, AiCharacter* ch, char** args, int count) {
    u8 opts = 0;
    for (int i = 0; i < count; ++i) {
        const char* a = args[i];
        if (!a || Claimed(ch, a)) continue;
        // The option words are tested first because whatever remains is evaluated as the distance:
        // "ignore_radius" and "3" give kOptNoRadius and a moveArg of 3.
        if (aiArgIs(a, "ignore_radius")) opts |= kOptNoRadius;
        else if (aiArgIs(a, "can_go_off_path")) opts |= kOptOffPath;
        else ch->moveArg = aiEvalArg(ch, sc, a);
    }
    return opts;
}

int Follow(AiCharacter* sc, AiCharacter* ch, AiBody* target, char** args, int count, int first) {
    if (!ch || !ch->body) return 1;
    if (first) sc->scratch.actionFlags = FollowOptions(sc, ch, args, count);
    // A missing target does not end the action. It idles and picks the target up on a later call,
    // which is why the words are read before this test.
    if (!target) return 0;
    aiRequestFollow(ch->body, target, sc->scratch.actionFlags & (kOptOffPath | kOptNoRadius), ch->moveArg);
    return 0;
}

// Clockwise words, facing and the radius; the centre words are the caller's.
void CircleWords(AiCharacter* sc, AiCharacter* ch, const char* a, bool* currentDist) {
    // The side is a bit of the character, not of the scratch, so it outlasts the action, and
    // REVERSE flips whatever the last circle left. currentdist is only noted here, because the
    // centre may not be known until all words are read.
    if (aiArgIs(a, "ANTICLOCKWISE")) ch->moveFlags &= ~AI_MOVE_CLOCKWISE;
    else if (aiArgIs(a, "CLOCKWISE")) ch->moveFlags |= AI_MOVE_CLOCKWISE;
    else if (aiArgIs(a, "REVERSE")) ch->moveFlags ^= AI_MOVE_CLOCKWISE;
    else if (aiArgIs(a, "facing")) sc->scratch.actionFlags |= kFacing;
    else if (aiArgIs(a, "currentdist")) *currentDist = true;
    else ch->moveArg = aiEvalArg(ch, sc, a);
}

// Circles a body, as opposed to the fixed point of aiActCircle. The opponent parameter decides
// only whether RANDOM is taken here as a side word.
int CircleBody(AiCharacter* sc, AiCharacter* ch, AiBody* target, char** args, int count, int first, bool opponent) {
    if (!ch || !ch->body) return 1;
    AiActionScratch& s = sc->scratch;
    if (first) {
        bool currentDist = false;
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            if (!a || Claimed(ch, a)) continue;
            if (aiArgIs(a, "can_go_off_path")) s.actionFlags |= kOptOffPath;
            else if (opponent && aiArgIs(a, "RANDOM")) s.actionFlags |= kRandomSide;
            else CircleWords(sc, ch, a, &currentDist);
        }
        // Done after the loop, so RANDOM overrides CLOCKWISE and ANTICLOCKWISE wherever they
        // stand. The draw is made once, and the side holds for the whole action.
        if (s.actionFlags & kRandomSide) {
            if (VxRandFloat() < 0.5f) ch->moveFlags &= ~AI_MOVE_CLOCKWISE;
            else ch->moveFlags |= AI_MOVE_CLOCKWISE;
        }
        // Measured once and after the words, so it replaces a distance given as a number.
        if (currentDist && target) ch->moveArg = VxVecDistNoDiff(&ch->body->position, &target->position);
    }
    if (!target) return 0;
    VxVec centre;
    AiPathPos place;
    // Looked up anew on each call, so the centre moves with the target.
    TargetPlace(target, &centre, &place);
    // Off the path the centre is the target's real position rather than its nearest network point;
    // the place handed on is still the network one.
    if (s.actionFlags & kOptOffPath) centre = target->position;
    f32 stop = target->ai ? target->ai->moveRadius : 0.0f;
    aiSetMoveRequest(ch, &centre, stop, &place, AI_MODE_CIRCLE, ch->moveArg);
    if (s.actionFlags & kFacing) ch->faceTarget = &target->position;
    return 0;
}

// Flees from the target's point on the network and keeps the distance in moveArg, where later
// actions find it. With a body present it returns 0 on every call, so it does not end by itself.
int MoveAwayFrom(AiCharacter* sc, AiCharacter* ch, AiBody* target, char** args, int count, int first) {
    if (!ch || !ch->body) return 1;
    AiActionScratch& s = sc->scratch;
    if (first)
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            if (!a || Claimed(ch, a)) continue;
            if (aiArgIs(a, "face")) s.actionFlags |= kFacing;
            else ch->moveArg = aiEvalArg(ch, sc, a);
        }
    if (!target) return 0;
    VxVec point;
    AiPathPos place;
    TargetPlace(target, &point, &place);
    f32 stop = target->ai ? target->ai->moveRadius : 0.0f;
    aiSetMoveRequest(ch, &point, stop, &place, AI_MODE_AWAY, ch->moveArg);
    if (s.actionFlags & kFacing) ch->faceTarget = &target->position;
    return 0;
}

// Unlike MoveAwayFrom, this flees from the raw position with no network place. Its distance sits
// in actionMin, starting at 1 for each action, so moveArg is left as it was for the next one.
int Retreat(AiCharacter* sc, AiCharacter* ch, AiBody* target, char** args, int count, int first) {
    if (!ch || !ch->body) return 1;
    AiActionScratch& s = sc->scratch;
    if (first) {
        s.actionMin = 1.0f;
        for (int i = 0; i < count; ++i)
            if (args[i] && !Claimed(ch, args[i])) s.actionMin = aiEvalArg(ch, sc, args[i]);
    }
    if (!target) return 0;
    aiSetMoveRequest(ch, &target->position, 0.0f, nullptr, AI_MODE_AWAY, s.actionMin);
    return 0;
}

// A null level gives a null target, which Follow and MoveAwayFrom treat as nothing to do yet.
AiBody* Player(AiLevel* level, int which) { return level ? (which ? level->player2 : level->player1) : nullptr; }

}  // namespace

// The first call reads the words, places the request and works out the face point; it returns 0
// even if the character already stands at the goal. Later calls renew the request and test for
// arrival.
int aiActGoToLocator(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    if (!OnNetwork(ch)) return 1;
    AiActionScratch& s = sc->scratch;
    if (first) {
        // The default when no name word is given.
        s.actionLocator = sc->currentLocator;
        s.actionFlags = 0;
        // These apply only to names that come after them, since aiLocatorName gets their values as
        // they stand when the name is reached.
        int personal = 0, indexed = 0, random = 0;
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            if (!a || Claimed(ch, a)) continue;
            bool teleport = aiArgHas(a, "teleport");
            if (teleport || aiArgHas(a, "name")) {
                if (i + 1 >= count || !args[i + 1]) continue;
                char name[160];
                // Stepping i here consumes the name, so it is neither offered to the game's hook
                // nor evaluated as a distance.
                aiLocatorName(name, sizeof name, args[++i], ch->body, indexed, personal, random);
                // A name that is not found clears the default too, so unless a later name succeeds
                // the action ends below instead of heading for currentLocator.
                s.actionLocator = aiFindLocator(level, name);
                if (teleport && s.actionLocator) {
                    // Returns before any request is made, and the words after the name are not
                    // read.
                    ch->body->position = s.actionLocator->position;
                    return 1;
                }
            } else if (aiArgHas(a, "personal")) {
                personal = 1;
            } else if (aiArgHas(a, "indexed")) {
                indexed = 1;
            } else if (const char* r = aiArgValue(a, "random")) {
                // The cast drops the fraction, so 2.9 becomes 2.
                random = aiToInt(aiEvalArg(ch, sc, r));
            } else if (const char* w = aiArgValue(a, "waittime")) {
                s.actionTime = aiEvalArg(ch, sc, w);
            } else if (const char* lo = aiArgValue(a, "mintime")) {
                s.actionMin = aiEvalArg(ch, sc, lo);
            } else if (const char* hi = aiArgValue(a, "maxtime")) {
                s.actionMax = aiEvalArg(ch, sc, hi);
            } else if (const char* g = aiArgValue(a, "goalrange")) {
                ch->moveArg = aiEvalArg(ch, sc, g);
            } else if (aiArgIs(a, "on_ground")) {
                s.actionFlags |= kOnGround;
            } else if (aiArgIs(a, "xz_rangecheck")) {
                s.actionFlags |= kXzRange;
            } else if (aiArgIs(a, "face_opponent")) {
                s.actionFlags |= kFaceOpponent;
            } else if (aiArgIs(a, "ignore_path")) {
                s.actionFlags |= kIgnorePath;
            } else if (aiArgIs(a, "must_reach_destination")) {
                s.actionFlags |= kMustReach;
            } else {
                ch->moveArg = aiEvalArg(ch, sc, a);
            }
        }
        // Has to follow the loop, as the three time words may come in any order.
        WaitTime(s);
        const AiLocator* loc = s.actionLocator;
        if (!loc) return 1;
        RequestLocator(ch, loc, s.actionFlags);
        // The face point lies one unit ahead of the locator along its yaw: a locator at (5, 0, 5)
        // with yaw 0 gives (5, 0, 6).
        VxVec ahead = {0.0f, 0.0f, 1.0f}, turned;
        VxVecRotateY(&turned, &ahead, loc->yaw);
        VxVecAdd(&s.actionFacePoint, &loc->position, &turned);
        return 0;
    }
    const AiLocator* loc = s.actionLocator;
    if (!loc) return 1;
    RequestLocator(ch, loc, s.actionFlags);
    // Turns to the opponent during the walk as well; without this flag facing is set only on
    // arrival.
    if ((s.actionFlags & kFaceOpponent) && ch->opponent) ch->faceTarget = &ch->opponent->position;
    // In the air neither arrival nor the wait counts, so a jump over the goal does not finish the
    // action.
    if ((s.actionFlags & kOnGround) && !ch->body->onGround) return 0;
    return ArriveAndWait(sc, ch, loc->position, dt, s.actionFlags);
}

// Runs only for a character with a placement and the AI_BODY_HOME_LEASH flag; others get 1 at
// once.
int aiActGoToOrigin(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    AiPlacement* p = aiCharacterPlacement(level, ch);
    if (!ch || !ch->body || !p || !(ch->body->flags & AI_BODY_HOME_LEASH)) return 1;
    AiActionScratch& s = sc->scratch;
    if (first) {
        // The range starts afresh here, so an earlier action's distance does not carry over. The
        // 0.2, or what the words put in its place, then stays for later actions.
        ch->moveArg = 0.2f;
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            if (!a || Claimed(ch, a)) continue;
            if (const char* w = aiArgValue(a, "waittime")) s.actionTime = aiEvalArg(ch, sc, w);
            else if (const char* lo = aiArgValue(a, "mintime")) s.actionMin = aiEvalArg(ch, sc, lo);
            else if (const char* hi = aiArgValue(a, "maxtime")) s.actionMax = aiEvalArg(ch, sc, hi);
            else if (const char* g = aiArgValue(a, "goalrange")) ch->moveArg = aiEvalArg(ch, sc, g);
            else if (aiArgIs(a, "xz_rangecheck")) s.actionFlags |= kXzRange;
            else ch->moveArg = aiEvalArg(ch, sc, a);
        }
        WaitTime(s);
        s.actionFacePoint = p->origin;
    }
    aiSetMoveRequest(ch, &p->origin, 0.0f, &p->place, AI_MODE_PATH, ch->moveArg);
    if (first) return 0;
    return ArriveAndWait(sc, ch, p->origin, dt, s.actionFlags & kXzRange);
}

int aiActFollowOpponent(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32) {
    // ch is tested here because this argument is evaluated before Follow makes its own check.
    return Follow(sc, ch, ch ? ch->opponent : nullptr, args, count, first);
}

int aiActFollowPlayer(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32) {
    return Follow(sc, ch, Player(level, 0), args, count, first);
}

// Circles a point fixed on the first call, which does not move with the character. It still ends
// at once when the level has no player1, though the player is not the centre.
int aiActCircle(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32) {
    if (!ch || !ch->body) return 1;
    if (!level || !level->player1) return 1;
    AiActionScratch& s = sc->scratch;
    if (first) {
        bool currentDist = false;
        AiPlacement* placement = aiCharacterPlacement(level, ch);
        s.actionFacePoint = ch->body->position;   // the centre: by default where the character stands
        s.actionPlace = {};
        s.actionPlace.path = ch->path;
        s.actionPlace.connection = ch->connection;
        s.actionPlace.direction = ch->connectionDir;
        s.actionPlace.pathCursor = AI_NONE8;
        s.actionPlace.t = ch->pathT;
        s.actionPlace.offset = ch->pathOffset;
        // Kept so that current_position can undo an earlier locator= or origin word.
        AiPathPos own = s.actionPlace;
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            if (!a || Claimed(ch, a)) continue;
            const char* loc = VxStrIStr(a, "locator=");
            if (loc) {
                // The 8 skips "locator=". An unknown name leaves the centre chosen so far.
                AiLocator* l = aiFindLocator(level, loc + 8);
                if (l) {
                    s.actionFacePoint = l->position;
                    s.actionPlace = aiLocatorPlace(l);
                }
            } else if (aiArgHas(a, "current_position")) {
                s.actionFacePoint = ch->body->position;
                s.actionPlace = own;
            } else if (aiArgIs(a, "origin")) {
                if (placement) {
                    s.actionFacePoint = placement->origin;
                    s.actionPlace = placement->place;
                }
            } else {
                CircleWords(sc, ch, a, &currentDist);
            }
        }
        // Waits for the final centre, as a locator may be named after currentdist. A body at (0,
        // 0, 0) and a locator at (3, 0, 4) give 5; the default centre gives 0.
        if (currentDist) ch->moveArg = VxVecDistNoDiff(&ch->body->position, &s.actionFacePoint);
    }
    aiSetMoveRequest(ch, &s.actionFacePoint, 0.0f, &s.actionPlace, AI_MODE_CIRCLE, ch->moveArg);
    if (s.actionFlags & kFacing) ch->faceTarget = &s.actionFacePoint;
    return 0;
}

int aiActCirclePlayer(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32) {
    // A missing player ends this action, whereas aiActCircleOpponent returns 0 and waits for an
    // opponent.
    if (!level || !level->player1) return 1;
    return CircleBody(sc, ch, level->player1, args, count, first, false);
}

int aiActCircleOpponent(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32) {
    return CircleBody(sc, ch, ch ? ch->opponent : nullptr, args, count, first, true);
}

int aiActMoveAwayFromOpponent(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32) {
    return MoveAwayFrom(sc, ch, ch ? ch->opponent : nullptr, args, count, first);
}

int aiActMoveAwayFromPlayer(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32) {
    return MoveAwayFrom(sc, ch, Player(level, 0), args, count, first);
}

int aiActMoveAwayFromPlayer2(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32) {
    return MoveAwayFrom(sc, ch, Player(level, 1), args, count, first);
}

int aiActRetreatFromOpponent(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32) {
    return Retreat(sc, ch, ch ? ch->opponent : nullptr, args, count, first);
}

int aiActRetreatFromNearestOpponent(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first,
                                    f32) {
    // Read on each call, so the character flees from whoever is nearest at that moment, even if
    // that changes during the action.
    return Retreat(sc, ch, ch ? ch->nearestOpponent : nullptr, args, count, first);
}

int aiActGoToNode(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32) {
    if (!ch || !ch->body || !ch->path || !ch->connection) return 1;
    // With no words there is no node to seek: nothing is requested and the action does not end by
    // itself.
    if (count == 0) return 0;
    if (first) Distances(sc, ch, args, 1, count);
    return GoToNodeCommon(level, sc, ch, args[0], first);
}

// Each word is a node name, so no distance can be given and moveArg stays as an earlier action
// left it. The draw happens once; later calls pass a null name and use the stored node.
int aiActGoToNodeRandom(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32) {
    if (!ch || !ch->body || !ch->path || !ch->connection) return 1;
    if (count == 0) return 0;
    const char* name = nullptr;
    if (first) {
        int i = (int)(VxRandFloat() * (f32)count);
        // Guards the index against a draw of 1. With three names, 0.7 gives 2.1 and so index 2,
        // while 1.0 would give 3 and is held to 2.
        if (i > count - 1) i = count - 1;
        name = args[i];
    }
    return GoToNodeCommon(level, sc, ch, name, first);
}

int aiActMoveAwayFromNode(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32) {
    if (!ch || !ch->body || !ch->path || !ch->connection) return 1;
    if (count == 0) return 0;
    if (first) {
        Distances(sc, ch, args, 1, count);
        if (!NodeTarget(level, sc, ch, args[0])) return 1;
    }
    AiNode* n = sc->scratch.actionNode;
    if (!n) return 1;
    aiSetMoveRequest(ch, &n->position, 0.0f, &sc->scratch.actionPlace, AI_MODE_AWAY, ch->moveArg);
    if (first) return 0;
    return InsideNode(ch, n) ? 1 : 0;
}

int aiActFollowPath(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    if (!ch || !ch->body) return 1;
    AiActionScratch& s = sc->scratch;
    if (first) {
        f32 lo = 0.0f, hi = 0.0f;
        s.actionTime = 0.0f;
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            if (!a || Claimed(ch, a)) continue;
            if (const char* v = aiArgAt(a, "mintime", 8)) lo = aiEvalArg(ch, sc, v);
            else if (const char* v2 = aiArgAt(a, "maxtime", 8)) hi = aiEvalArg(ch, sc, v2);
            else s.actionTime = aiEvalArg(ch, sc, a);
        }
        // A range replaces a single duration: mintime=2 and maxtime=5 draw from 2 to 5. With only
        // maxtime the lower end is 0, and a maximum not above the minimum is ignored.
        if (hi > lo) s.actionTime = RandRange(lo, hi);
        // The choice is recorded now because actionTime is counted down and could not later tell a
        // spent duration from none.
        s.actionFlags = s.actionTime > 0.0f ? 1 : 0;   // a duration of 0 or less wanders for ever
        // Drops the link kept from an earlier walk, so this one starts without it.
        ch->wanderLink = nullptr;
    }
    aiSetMoveRequest(ch, nullptr, 0.0f, nullptr, AI_MODE_WANDER, ch->moveArg);
    if (!(s.actionFlags & 1)) return 0;
    // The first call counts as well: 0.05 with dt 0.02 goes to 0.03, 0.01 and -0.01, so the third
    // call returns 1.
    s.actionTime -= dt;
    return s.actionTime < 0.0f ? 1 : 0;
}

// Movement modes and steering.
//
// A character holds one movement request a frame (a target, its place on the
// network, a stop and a keep-away distance, and a mode). The run time calls
// the mode's routine here, which leaves the point to head for this frame
// (steerTarget) and a stop distance:
//   1 path following: choose the cheapest way from the current connection to
//     the target's (going on or turning back, to either end of the target
//     connection, over the path costs and the character's route), enter the
//     connections it already stands in, and head for the next way point,
//     held inside the corridors at bends by the corner limits;
//   3 circling, 4 wandering from link to link, 7 straight to the target.
// A request that cannot be served makes the character stand (steer to its
// own position) or walk to the last node it can reach, with the path-blocked
// and access-denied bits telling the script why.
//
// The avoidance pass then bends the final move targets of up to 20 bodies
// around the level's obstacles and the one-frame run-time obstacles (at most
// 192 in all), always detouring the same way round until a timer lets the
// choice flip. Formation groups move slots along the network that their
// members follow.
#include "ai/aisteer.h"

#include <cstring>

#include "ai/aimath.h"
#include "ai/ainav.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

// Angles here run 65536 to a full turn, so 1820 is about ten degrees. ScaledStep gives a full step
// from this angle on and a shorter one below it.
constexpr VxAngle kTenDegrees = 1820;
// 65536 / (2 * pi), which turns radians into angle units.
constexpr f32 kRadToAng = 10430.378f;

// Heading for its own position with no stop distance leaves the character nothing to cover this
// frame.
void Stand(AiCharacter* ch, AiBody* body) {
    ch->steerTarget = body->position;
    ch->stopDistance = 0.0f;
}

void SteerTo(AiCharacter* ch, const VxVec& p) {
    ch->steerTarget = p;
    ch->stopDistance = 0.0f;
}

// The movement request as it stood before aiSnapTarget. When a path exit has to be taken, it is
// put back first, so that the change of path and the second snap start from the request as given
// and not from the snapped one.
struct Request {
    VxVec target;
    f32 stop;
    f32 distance;
    AiPathPos place;
};

Request SaveRequest(const AiCharacter* ch) { return {ch->moveTarget, ch->moveStop, ch->moveDistance, ch->movePathPos}; }
void RestoreRequest(AiCharacter* ch, const Request& r) {
    ch->moveTarget = r.target;
    ch->moveStop = r.stop;
    ch->moveDistance = r.distance;
    ch->movePathPos = r.place;
}

bool Shares(const AiConnection* c, int node) { return c->a == node || c->b == node; }

// Returns the node where two connections meet, or -1 when they do not touch. If they share both
// ends, c's end A is returned.
int SharedNode(const AiConnection* c, const AiConnection* d) {
    if (c->a == d->a || c->a == d->b) return c->a;
    if (c->b == d->a || c->b == d->b) return c->b;
    return -1;
}

// The words of mode 1: bit 29 does not count; the deny bits stop; other bits
// must meet the access mask.
enum WordVerdict { WORD_FREE, WORD_ACCESS, WORD_DENIED, WORD_NO_ACCESS };
// The order of the tests matters: a word with a deny bit is refused even if another of its bits is
// in the access mask. Of the remaining bits, a single one in common with the mask is enough.
WordVerdict Judge(u32 word, u32 access) {
    word &= ~AI_DIR_OBSTACLE;
    if (word == 0) return WORD_FREE;
    if (word & AI_DIR_DENY) return WORD_DENIED;
    return (word & access) ? WORD_ACCESS : WORD_NO_ACCESS;
}

bool InCorridor(AiLevel* level, AiCharacter* ch, AiBody* body, const VxVec* p, AiConnection* c) {
    return aiInCorridor(level, p, ch->path, c, 0, ch->connection, ch->route, body->slot, nullptr, body->radius, 1) != 0;
}

// Steer to a way point unless, seen from the body, it lies beyond a corner
// limit; then to the limit.
void SteerWithLimits(AiLevel* level, AiCharacter* ch, AiBody* body, AiConnection* c, AiConnection* next,
                     const VxVec& way, const VxVec& shared, bool plainWhenNone) {
    // Without limits the choice depends on the caller: path following goes to the shared node,
    // since its way point lies outside the current corridor, while wandering passes the same point
    // twice.
    if (!aiCornerLimits(level, ch, body, c, next)) {
        SteerTo(ch, plainWhenNone ? shared : way);
        return;
    }
    // The limits form a window of bearings seen from the body, from B up to A. With B at 1000 and
    // A at 5000, a way point at 3000 is headed for directly, one at 500 gives way to B and one at
    // 7000 to A. A limit whose flag is not set leaves its side open.
    VxAngle aw = aiAngleOf(way.x - body->position.x, way.z - body->position.z);
    if (ch->moveFlags & AI_MOVE_CORNER_B) {
        VxAngle ab = aiAngleOf(ch->cornerLimitB.x - body->position.x, ch->cornerLimitB.z - body->position.z);
        if (VxAngDiff(aw, ab) < 0) {
            SteerTo(ch, ch->cornerLimitB);
            ch->moveFlags |= AI_MOVE_TO_NODE;
            return;
        }
    }
    if (ch->moveFlags & AI_MOVE_CORNER_A) {
        VxAngle aa = aiAngleOf(ch->cornerLimitA.x - body->position.x, ch->cornerLimitA.z - body->position.z);
        if (VxAngDiff(aw, aa) > 0) {
            SteerTo(ch, ch->cornerLimitA);
            ch->moveFlags |= AI_MOVE_TO_NODE;
            return;
        }
    }
    SteerTo(ch, way);
}

// Arrival in the keep-away distance: stand, or (for a snapped target with
// path exits in use) change path through the exit and snap again.
void Arrive(AiLevel* level, AiCharacter* ch, AiBody* body, int snapped, const Request& saved) {
    // Even after the change of path the character stands for this frame; the new place takes
    // effect on the next call.
    if (snapped == 1 && (ch->trackFlags & AI_TRACK_EXITS)) {
        RestoreRequest(ch, saved);
        aiChangePathByExit(level, ch, body);
        aiSnapTarget(ch, body);
    }
    Stand(ch, body);
}

struct Way {
    bool found;
    int end;         // the target connection's end to head for
    int direction;   // the current connection's travel direction
};

// Compares up to four ways: through the node ahead or the node behind, each to either end of T.
// The cost of a way is the rest of the current connection, plus aiPathCost between the nodes, plus
// the part of T from that end to the target. found stays false when closed directions, the dead
// end or the route rule all of them out.
Way ChooseWay(AiCharacter* ch, AiConnection* T, int route) {
    AiPath* path = ch->path;
    AiConnection* c = ch->connection;
    int dir = ch->connectionDir;
    // The position can project beyond either end of the connection; unclamped, one of the two
    // partial costs would be negative.
    f32 t = ch->pathT < 0.0f ? 0.0f : (ch->pathT > 1.0f ? 1.0f : ch->pathT);
    // With cost 20, t 0.25 and direction 0, going on costs 15 and turning back costs 5. In
    // direction 1 the two values change places.
    f32 toAhead = dir == 0 ? (1.0f - t) * c->cost : t * c->cost;
    f32 toBehind = dir == 0 ? t * c->cost : (1.0f - t) * c->cost;
    int ahead = aiNodeAhead(c, dir), behind = aiNodeBehind(c, dir);
    f32 tt = ch->movePathPos.t;
    f32 fromEnd[2] = {tt * T->cost, (1.0f - tt) * T->cost};   // from T's end A, end B to the target
    int ends[2] = {T->a, T->b};
    // When T is not on the route, the route has to be left to get there. An end that lies on the
    // route but is no exit from it is ruled out by giving it the maximum cost, which consider then
    // skips.
    if (route != AI_NONE8 && !aiRouteHas(T->routes, route))
        for (int i = 0; i < 2; ++i) {
            const AiNode& n = path->nodes[ends[i]];
            if (aiRouteHas(n.routes, route) && !aiRouteHas(n.routeExits, route)) fromEnd[i] = AI_FLT_MAX;
        }
    Way best = {false, 0, 0};
    f32 bestCost = AI_FLT_MAX;
    auto consider = [&](int start, f32 toStart, int end, int travel) {
        if (fromEnd[end] >= AI_FLT_MAX) return;
        f32 between = aiPathCost(path, start, ends[end], route, 0);
        if (between >= AI_FLT_MAX) return;
        f32 total = toStart + between + fromEnd[end];
        // Only a strictly lower cost replaces the best way, so on equal costs the way considered
        // first stays: going on before turning back, and end A before end B.
        if (!best.found || total < bestCost) {
            best = {true, ends[end], travel};
            bestCost = total;
        }
    };
    // Through a dead end the way on comes back along this connection: it is
    // the way back at a higher cost, and at the dead end itself the same
    // cost, where taking it would hold the character there for good.
    bool deadEnd = path->nodes[ahead].linkCount == 1;
    if (!(c->dir[dir] & AI_DIR_CLOSED) && !deadEnd) {
        consider(ahead, toAhead, 0, dir);
        consider(ahead, toAhead, 1, dir);
    }
    // Turning back travels the connection the other way, so that direction's own word decides
    // whether it is open.
    if (!(c->dir[1 - dir] & AI_DIR_CLOSED)) {
        consider(behind, toBehind, 0, 1 - dir);
        consider(behind, toBehind, 1, 1 - dir);
    }
    return best;
}

}  // namespace

// Works in stages, each of which may settle the frame and return: snap the target to the network,
// test for arrival, choose a way and enter the connections already reached, then steer by the
// state of the current and the next connection. The steps after the snap rely on movePathPos,
// which must name a connection on the character's own path.
void aiFollowPath(AiLevel* level, AiCharacter* ch, AiBody* body, f32) {
    if (!ch || !body) return;
    // Must come before aiSnapTarget, or there would be no original request left to restore for an
    // exit.
    Request saved = SaveRequest(ch);
    int snapped = aiSnapTarget(ch, body);
    if (snapped < 0) {
        Stand(ch, body);
        return;
    }
    VxVec toTarget;
    VxVecSub(&toTarget, &ch->moveTarget, &body->position);
    f32 d2 = VxVecLengthSq(&toTarget);
    f32 dy = toTarget.y;
    bool held = false;
    // A body with an attach word skips the early arrival test as long as either end node of its
    // connection is not attached.
    if (body->attachWord != 0xFFFF && ch->connection && ch->path)
        held = !ch->path->nodes[ch->connection->a].attached || !ch->path->nodes[ch->connection->b].attached;
    // The height band keeps a character from arriving at a target on a level above or below it. A
    // keep-away distance of zero means there is no such test.
    if (!held && ch->moveDistance != 0.0f && dy > -0.5f && dy < 0.5f && d2 < ch->moveDistance * ch->moveDistance) {
        if (snapped == 0) {
            Stand(ch, body);
            return;
        }
        // Unlike Arrive, this does not stand after taking the exit: the rest of the routine goes
        // on with the new path and the newly snapped target.
        if (ch->trackFlags & AI_TRACK_EXITS) {
            RestoreRequest(ch, saved);
            aiChangePathByExit(level, ch, body);
            aiSnapTarget(ch, body);
        }
    }
    // Read only now because the exit branch above may have changed both the path and the target's
    // place.
    AiConnection* T = ch->movePathPos.connection;
    // Node numbers and connections have meaning only within one path, so a target on another path
    // cannot be steered to from here.
    if (!ch->path || !ch->connection || !T || ch->movePathPos.path != ch->path) {
        Stand(ch, body);
        return;
    }
    // As soon as the position is within the target's corridor the character takes that connection,
    // which makes the search for a way below unnecessary. The direction is away from the end
    // shared with the old connection.
    if (ch->connection != T && InCorridor(level, ch, body, &ch->position, T))
        aiEnterConnection(ch, &ch->position, T, Shares(ch->connection, T->a) ? 0 : 1);

    int route = ch->route;
    if (ch->connection != T) {
        // One bit for each route that has failed in this search. It starts empty on each call, so
        // a route that failed in an earlier frame is tried again.
        ch->routesTried = 0;
        Way way;
        for (;;) {
            if (route != AI_NONE8) ch->moveFlags |= AI_MOVE_TRY_ROUTE;
            way = ChooseWay(ch, T, route);
            if (way.found) {
                ch->moveFlags &= ~AI_MOVE_TRY_ROUTE;
                break;
            }
            if (!(ch->moveFlags & AI_MOVE_TRY_ROUTE)) break;
            // The route allowed no way: try the next one the connection has.
            ch->routesTried |= (u16)(1u << route);
            aiChooseRoute(ch);
            route = ch->route;
            // Ends the search when aiChooseRoute has no route to give or gives one already tried;
            // without the second test the loop could go round the same routes for ever.
            if (route == AI_NONE8 || (ch->routesTried & (1u << route))) break;
        }
        if (!way.found) {
            Stand(ch, body);
            return;
        }
        AiConnection* c = ch->connection;
        // aiNextLink below is handed only the character, so the end to head for and the travel
        // direction are stored on it before the first call.
        ch->destinationNode = (u8)way.end;
        // Entering the same connection with the opposite direction is how the character turns
        // back.
        aiEnterConnection(ch, &ch->position, c, way.direction);
        // Run ahead over the connections the character already stands in.
        bool firstStep = true;
        // The node count bounds the run, so a ring of overlapping corridors cannot keep it going.
        for (int guard = 0; guard < ch->path->nodeCount; ++guard) {
            int ndir = 0;
            AiConnection* link = aiNextLink(ch, &ndir);
            if (!link) {
                if (firstStep) {
                    // With no link to follow, T itself may be the connection to enter. Both
                    // directions are judged together here, so a deny bit on either one keeps the
                    // character out, which is stricter than Judge with its single word.
                    u32 words = (T->dir[0] | T->dir[1]) & ~AI_DIR_OBSTACLE;
                    bool allows = !(words & AI_DIR_DENY) &&
                                  (!(words & ~AI_DIR_DENY) || (words & ch->accessMask));
                    if (allows && InCorridor(level, ch, body, &ch->position, T))
                        aiEnterConnection(ch, &ch->position, T, Shares(ch->connection, T->a) ? 0 : 1);
                }
                break;
            }
            firstStep = false;
            // T is left to the steps below, which look at its route and its access before heading
            // into it.
            if (link == ch->connection || link == T || !InCorridor(level, ch, body, &ch->position, link)) break;
            aiEnterConnection(ch, &ch->position, link, ndir);
            // If the connection was not taken, aiNextLink would be asked from the same place
            // again, so the run stops.
            if (ch->connection != link) break;
        }
    }

    AiConnection* c = ch->connection;
    int dir = ch->connectionDir;
    u32 word = c->dir[dir];
    // The connection under the character has itself been denied. It walks back to the node it came
    // from, and blockWord keeps the word that caused this for the script.
    if (word & AI_DIR_DENY) {
        SteerTo(ch, ch->path->nodes[aiNodeBehind(c, dir)].position);
        ch->moveFlags |= AI_MOVE_BLOCKED;
        ch->blockWord = word;
        return;
    }
    // A target connection that is not on the route does not count as reached even when the
    // character is on it; the way then goes on through the next link.
    bool offRoute = route != AI_NONE8 && !aiRouteHas(T->routes, route);
    if (c == T && !offRoute) {
        if ((ch->pathFlags & AI_PATH_INSIDE) && ch->moveDistance != 0.0f) {
            // This test has no height band, unlike the one near the start: within the corridor of
            // the target's own connection the full distance alone decides.
            if (d2 < ch->moveDistance * ch->moveDistance) {
                Arrive(level, ch, body, snapped, saved);
                return;
            }
            VxVec back;
            VxVecSub(&back, &body->position, &ch->moveTarget);
            VxVecNormalise(&back, &back);
            VxVec at;
            // Heads for the nearest point on the keep-away circle. With the target at z 10, the
            // body at z 0 and a distance of 3, back points towards lower z and the steer target is
            // at z 7.
            VxVecAddScaled(&at, &ch->moveTarget, &back, ch->moveDistance);
            ch->steerTarget = at;
            // The stop distance is kept only if it is smaller than the keep-away distance;
            // otherwise the character would halt before reaching the circle.
            ch->stopDistance = ch->moveDistance > ch->moveStop ? ch->moveStop : 0.0f;
            return;
        }
        ch->steerTarget = ch->moveTarget;
        ch->stopDistance = ch->moveStop;
        return;
    }

    // The next connection from the node ahead.
    int ahead = aiNodeAhead(c, dir);
    AiConnection* next = nullptr;
    int ndir = 0;
    // When T starts at the node ahead it is taken directly, provided the route includes T or may
    // be left at this node. Otherwise next stays null and the character walks to the node and
    // reports itself blocked.
    if (Shares(T, ahead) && T != c) {
        if (route == AI_NONE8 || aiRouteHas(T->routes, route) || aiRouteHas(ch->path->nodes[ahead].routeExits, route))
            next = T;
        ndir = T->a == ahead ? 0 : 1;
    } else {
        next = aiNextLink(ch, &ndir);
    }
    const VxVec& aheadPos = ch->path->nodes[ahead].position;
    // No way on: walk up to the node ahead and stand once within one unit of it. The blocked bit
    // is set during the walk too, so the script need not wait for the arrival.
    if (!next) {
        SteerTo(ch, aheadPos);
        if (VxVecDistSqNoDiff(&body->position, &aheadPos) < 1.0f) Stand(ch, body);
        ch->moveFlags |= AI_MOVE_BLOCKED;
        return;
    }
    u32 nword = next->dir[ndir];
    switch (Judge(nword, ch->accessMask)) {
    // A denied connection stops the character where it is, but one it merely lacks access to lets
    // it walk up to the node first, as far as the near side of the closed way.
    case WORD_DENIED:
        Stand(ch, body);
        ch->moveFlags |= AI_MOVE_BLOCKED;
        ch->blockWord = nword;
        return;
    case WORD_NO_ACCESS:
        SteerTo(ch, aheadPos);
        if (VxVecDistSqNoDiff(&body->position, &aheadPos) < 1.0f) Stand(ch, body);
        ch->moveFlags |= AI_MOVE_DENIED | AI_MOVE_BLOCKED;
        ch->blockWord = nword;
        return;
    case WORD_ACCESS:
        // Records that passage depended on the access mask, as opposed to a connection free to
        // everyone.
        ch->trackFlags |= AI_TRACK_ACCESS_USED;
        break;
    case WORD_FREE:
        break;
    }
    // The target itself is the way point only if its connection comes next; until then it is the
    // node ahead.
    VxVec way = ch->moveTarget;
    if (next != T) {
        way = aheadPos;
        ch->moveFlags |= AI_MOVE_TO_NODE;
    }
    // A way point the current corridor holds is in reach; one beyond the bend
    // (the target on the next connection) is reached through the corner
    // limits, so the character never cuts across off the network.
    if (InCorridor(level, ch, body, &way, c)) {
        SteerTo(ch, way);
        return;
    }
    SteerWithLimits(level, ch, body, c, next, way, aheadPos, true);
}

// aiFollowPath may move the target when snapping it to the network. This puts the caller's point
// back afterwards; the stop distance, the keep-away distance and the place stay as path following
// left them.
void aiFollowPathKeepTarget(AiLevel* level, AiCharacter* ch, AiBody* body, f32 dt) {
    if (!ch) return;
    VxVec target = ch->moveTarget;
    aiFollowPath(level, ch, body, dt);
    ch->moveTarget = target;
}

// Takes the point on the circle at the body's present bearing and adds half a unit along the
// tangent. Because the point is worked out anew from the bearing on each call, the small outward
// error of the straight step does not add up.
void aiCircleTarget(AiLevel*, AiCharacter* ch, AiBody* body) {
    if (!ch || !body) return;
    f32 R = ch->moveStop > ch->moveDistance ? ch->moveStop : ch->moveDistance;
    VxAngle a = aiAngleOf(body->position.x - ch->moveTarget.x, body->position.z - ch->moveTarget.z);
    VxVec on = {0.0f, 0.0f, R}, p;
    VxVecRotateY(&p, &on, a);
    VxVecAdd(&p, &p, &ch->moveTarget);
    // 16384 is a quarter turn. With radius 4 and the body straight along +z from the target, the
    // point is (0, 4) in x and z, and the steer target is (0.5, 4), or (-0.5, 4) with the
    // clockwise flag.
    VxAngle tangent = (ch->moveFlags & AI_MOVE_CLOCKWISE) ? a - 16384 : a + 16384;
    VxVec step = {0.0f, 0.0f, 0.5f}, s;
    VxVecRotateY(&s, &step, tangent);
    VxVecAdd(&ch->steerTarget, &p, &s);
    ch->moveFlags |= AI_MOVE_CIRCLING;
    ch->stopDistance = 0.0f;
}

// The chosen link is kept in wanderLink over several frames, until the character stands in its
// corridor. Choosing afresh each frame would make it waver between the ways out of a node.
void aiWander(AiLevel* level, AiCharacter* ch, AiBody* body, f32) {
    if (!ch || !body || !ch->path || !ch->connection) return;
    AiPath* path = ch->path;
    AiConnection* c = ch->connection;
    int ahead = aiNodeAhead(c, ch->connectionDir);
    const AiNode& n = path->nodes[ahead];
    // The character may have changed connection since the choice; a link that does not touch the
    // node ahead can no longer be the next one.
    if (ch->wanderLink && !Shares(ch->wanderLink, ahead)) ch->wanderLink = nullptr;
    if (!ch->wanderLink && n.linkCount > 0) {
        int route = ch->route;
        // Starts at a random link and goes once round the list, so the first one that qualifies is
        // taken and none is looked at twice. The linkCount test above keeps the remainder from
        // dividing by zero.
        u32 k0 = VxRand() % n.linkCount;
        for (u32 i = 0; i < n.linkCount; ++i) {
            AiConnection* link = n.links[(k0 + i) % n.linkCount];
            if (link == c) continue;
            if (route != AI_NONE8 && !aiRouteHas(link->routes, route) && !aiRouteHas(n.routeExits, route)) continue;
            int away = link->a == ahead ? 0 : 1;
            // Wandering takes only connections whose word is entirely zero. Even the obstacle bit,
            // which Judge ignores, rules a link out, and the access mask is not consulted.
            if (link->dir[away] != 0) continue;
            ch->wanderLink = link;
            ch->wanderDir = (u8)away;
            break;
        }
    }
    if (!ch->wanderLink) {
        SteerTo(ch, n.position);
        if (VxVecDistSqXZ(&body->position, &n.position, nullptr) < n.radiusSq) {
            // A dead end: turn back along the same connection.
            aiEnterConnection(ch, &ch->position, c, 1 - ch->connectionDir);
            // The direction has just been reversed, so the node ahead is now the other end of the
            // connection; reading it before aiEnterConnection would give the dead end again.
            int back = aiNodeAhead(ch->connection, ch->connectionDir);
            ch->destinationNode = (u8)back;
            SteerTo(ch, path->nodes[back].position);
        }
        return;
    }
    AiConnection* link = ch->wanderLink;
    int far = aiOtherEnd(link, ahead);
    const VxVec& farPos = path->nodes[far].position;
    ch->moveFlags |= AI_MOVE_TO_NODE;
    // Until the position lies in the next corridor the character stays on its connection and
    // rounds the bend by the corner limits.
    if (!InCorridor(level, ch, body, &ch->position, link)) {
        SteerWithLimits(level, ch, body, c, link, farPos, farPos, false);
        return;
    }
    aiEnterConnection(ch, &ch->position, link, ch->wanderDir);
    ch->destinationNode = (u8)far;
    SteerTo(ch, farPos);
    // Clearing the choice makes the next call pick a link at the new node ahead.
    ch->wanderLink = nullptr;
}

// Ignores paths, corridors and direction words altogether. A keep-away distance of zero means it
// heads for the target without standing off.
void aiMoveDirect(AiLevel*, AiCharacter* ch, AiBody* body, f32) {
    if (!ch || !body) return;
    f32 d2 = VxVecDistSqNoDiff(&ch->moveTarget, &body->position);
    if (ch->moveDistance > 0.0f && d2 < ch->moveDistance * ch->moveDistance) Stand(ch, body);
    else SteerTo(ch, ch->moveTarget);
}

namespace {

// A straight corridor edge in the ground plane, running from near the shared node to near the
// other one. An edge that is not valid meets nothing in Intersect.
struct Edge {
    bool valid;
    f32 x0, z0, x1, z1;
};

// The outer tangent of a connection seen from node S towards node X, on one
// side (+1 or -1 of S->X's lateral axis), moved inwards by the margin.
Edge EdgeLine(const AiNode& S, const AiNode& X, int side, f32 margin) {
    Edge e = {false, 0, 0, 0, 0};
    f32 dx = X.position.x - S.position.x, dz = X.position.z - S.position.z;
    f32 L = VxSqrt(dx * dx + dz * dz);
    f32 rS = S.radius - margin, rX = X.radius - margin;
    rS = rS > 0.0f ? rS : 0.0f;
    rX = rX > 0.0f ? rX : 0.0f;
    // If one circle lies within the other, or both centres coincide, there is no outer tangent.
    if (L <= 0.0f || VxFAbs(rX - rS) >= L) return e;
    // The sine of the tilt of the tangent. With reduced radii 2 and 5 and a length of 10, s is 0.3
    // and co about 0.954, so on side +1 the edge runs from (1.91, -0.6) to (4.77, 8.5) before it
    // is turned to the connection's yaw. Equal radii give an edge parallel to the centre line.
    f32 s = (rX - rS) / L;
    f32 co = VxSqrt(1.0f - s * s);
    VxAngle yaw = aiAngleOf(dx, dz);
    VxVec a = {side * rS * co, 0.0f, -rS * s}, b = {side * rX * co, 0.0f, L - rX * s}, wa, wb;
    VxVecRotateY(&wa, &a, yaw);
    VxVecRotateY(&wb, &b, yaw);
    e = {true, S.position.x + wa.x, S.position.z + wa.z, S.position.x + wb.x, S.position.z + wb.z};
    return e;
}

// Edges meet only if the crossing lies within both segments, that is with t and u from 0 to 1.
// Parallel edges, even overlapping ones, count as not meeting. The height is supplied by the
// caller because the edges have none.
bool Intersect(const Edge& p, const Edge& q, VxVec* out, f32 y) {
    if (!p.valid || !q.valid) return false;
    f32 rx = p.x1 - p.x0, rz = p.z1 - p.z0, sx = q.x1 - q.x0, sz = q.z1 - q.z0;
    f32 den = rx * sz - rz * sx;
    if (den == 0.0f) return false;
    f32 qx = q.x0 - p.x0, qz = q.z0 - p.z0;
    f32 t = (qx * sz - qz * sx) / den;
    f32 u = (qx * rz - qz * rx) / den;
    if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f) return false;
    *out = {p.x0 + rx * t, y, p.z0 + rz * t};
    return true;
}

}  // namespace

// Finds where the inset edges of two neighbouring corridors cross and keeps the result for this
// pair of connections, since it depends on nodes and body radius and not on the position. Returns
// whether there is a limit at all.
int aiCornerLimits(AiLevel* level, AiCharacter* ch, AiBody* body, AiConnection* c, AiConnection* next) {
    if (!ch || !body || !c || !next || !ch->path) return 0;
    const u32 bits = AI_MOVE_CORNER_A | AI_MOVE_CORNER_B;
    if (ch->cornerPair[0] == c && ch->cornerPair[1] == next) {
        ch->moveFlags = (ch->moveFlags & ~bits) | (ch->cornerFlags & bits);
        return (ch->cornerFlags & bits) != 0;
    }
    ch->moveFlags &= ~bits;
    ch->cornerPair[0] = c;
    ch->cornerPair[1] = next;
    // Cleared before the early returns below, so that a pair without limits is remembered as such
    // too.
    ch->cornerFlags = 0;
    AiPath* path = ch->path;
    int S = SharedNode(c, next);
    if (S < 0) return 0;
    int X = aiOtherEnd(c, S), Y = aiOtherEnd(next, S);
    // If the far node of the next connection already lies in the current corridor, there is no
    // bend to cut.
    if (aiInCorridor(level, &path->nodes[Y].position, path, c, 0, nullptr, AI_NONE8, body->slot, nullptr,
                     body->radius, 1))
        return 0;
    f32 margin = body->radius + AI_CORNER_MARGIN;
    const AiNode& s = path->nodes[S];
    f32 y = s.position.y;
    Edge cPlus = EdgeLine(s, path->nodes[X], 1, margin), cMinus = EdgeLine(s, path->nodes[X], -1, margin);
    Edge nPlus = EdgeLine(s, path->nodes[Y], 1, margin), nMinus = EdgeLine(s, path->nodes[Y], -1, margin);
    // Both edges are drawn outwards from the shared node, so one side of the walker is the minus
    // side of the connection behind and the plus side of the one in front. Going from (0, 0) to
    // (0, 20) and on to (20, 20) with reduced radii of 2, the edges x = 2 and z = 18 cross at (2,
    // 18), which is limit A; the outer edges do not cross, so there is no B.
    if (Intersect(cMinus, nPlus, &ch->cornerLimitA, y)) ch->cornerFlags |= AI_MOVE_CORNER_A;
    if (Intersect(cPlus, nMinus, &ch->cornerLimitB, y)) ch->cornerFlags |= AI_MOVE_CORNER_B;
    ch->moveFlags |= ch->cornerFlags;
    return ch->cornerFlags != 0;
}

namespace {

// The detour direction keeps its way round until the timer lets it flip.
VxAngle DetourTurn(AiCharacter* ch, AiBody* body, const AiObstacle* o, VxAngle delta) {
    if (ch->detourTimer <= 0.0f) {
        if (delta >= 1) ch->moveFlags |= AI_MOVE_DETOUR_CW;
        else ch->moveFlags &= ~AI_MOVE_DETOUR_CW;
    } else {
        bool leftNetwork = (ch->pathFlags & AI_PATH_WAS_INSIDE) && !(ch->pathFlags & AI_PATH_INSIDE);
        // While the timer runs the way round changes only if it has failed: the character has just
        // left the network or has been stuck for over a second. Setting the timer to 2 then rules
        // out another flip until it falls below 1 again.
        if ((leftNetwork || body->stuckTime > 1.0f) && ch->detourTimer < 1.0f) {
            ch->moveFlags ^= AI_MOVE_DETOUR_CW;
            ch->detourTimer = 2.0f;
        }
    }
    if (ch->moveFlags & AI_MOVE_DETOUR_CW) {
        // For example, -10000 becomes 55536 with the flag set, and without it 10000 becomes
        // -55536: the same bearing, reached from the other side.
        if (delta < 0) delta += 65536;
    } else if (delta > 0) {
        delta -= 65536;
    }
    // For an obstacle not marked fixed the timer is raised at each contact, so the choice stays
    // put while the body keeps meeting it.
    if (!(o->flags & AI_OBST_FIXED) && ch->detourTimer < 1.0f) ch->detourTimer = 1.0f;
    return delta;
}

void AvoidCircle(AiCharacter* ch, AiBody* body, const AiObstacle* o, f32 r) {
    f32 ox = ch->moveOutput.x - o->position.x, oz = ch->moveOutput.z - o->position.z;
    // Nothing to do while the output lies outside the circle. The test on r also protects the
    // division by r below.
    if (!(r > 0.0f) || r * r < ox * ox + oz * oz) return;
    VxAngle a = aiAngleOf(body->position.x - o->position.x, body->position.z - o->position.z);
    VxAngle b = aiAngleOf(ch->steerTarget.x - o->position.x, ch->steerTarget.z - o->position.z);
    VxAngle delta = DetourTurn(ch, body, o, VxAngDiff(b, a));
    // Turns the longest step along the rim into an angle. With avoidStep 1 and r 2 it is half a
    // radian, about 5215 units, so a body on the far side goes round in several short moves.
    VxAngle limit = aiToInt(aiSettings()->avoidStep / r * kRadToAng);
    if (delta > limit) delta = limit;
    if (delta < -limit) delta = -limit;
    VxVec on = {0.0f, 0.0f, r}, p;
    VxVecRotateY(&p, &on, a + delta);
    ch->moveOutput = {o->position.x + p.x, ch->steerTarget.y, o->position.z + p.z};
    body->flags2 |= AI_BODY2_AVOIDED;
}

// Gives a point relative to the obstacle's centre and turned against its yaw, so that the half
// sizes lie along x and z. The height is dropped; FromFrame takes the obstacle's own.
VxVec ToFrame(const AiObstacle* o, const VxVec& p) {
    VxVec d = {p.x - o->position.x, 0.0f, p.z - o->position.z}, r;
    VxVecRotateY(&r, &d, -o->yaw);
    return r;
}

void FromFrame(AiCharacter* ch, AiBody* body, const AiObstacle* o, const VxVec& local) {
    VxVec w;
    VxVecRotateY(&w, &local, o->yaw);
    ch->moveOutput = {o->position.x + w.x, o->position.y, o->position.z + w.z};
    body->flags2 |= AI_BODY2_AVOIDED;
}

// The first angle decides which way the step goes, the second how long it is. At 910 units, half
// of ten degrees, the step is half its length, so the body slows into line with its target and
// does not swing past it.
VxVec ScaledStep(VxVec step, VxAngle signedDelta, VxAngle sizeDelta) {
    if (signedDelta < 0) step = {-step.x, -step.y, -step.z};
    VxAngle m = sizeDelta < 0 ? -sizeDelta : sizeDelta;
    if (m < kTenDegrees) VxVecScale(&step, &step, (f32)m / (f32)kTenDegrees);
    return step;
}

void AvoidEllipse(AiCharacter* ch, AiBody* body, const AiObstacle* o, f32 r) {
    f32 hx = o->halfX, hz = o->halfZ, m = ch->moveRadius;
    if (hx <= 0.0f || hz <= 0.0f) {
        AvoidCircle(ch, body, o, r);
        return;
    }
    VxVec out = ToFrame(o, ch->moveOutput);
    f32 d2 = out.x * out.x + out.z * out.z;
    if (d2 >= r * r) return;
    // Scaling x by this ratio turns the bearing into the ellipse's own parameter, the one grown
    // puts into sine and cosine. With hx 2 and hz 4, the point (1.41, 2.83) becomes (2.83, 2.83)
    // and gives 8192, an eighth of a turn.
    f32 k = hz / hx;
    auto bearing = [&](const VxVec& p) { return aiAngleOf(p.x * k, p.z); };
    auto grown = [&](VxAngle a) {
        VxVec e = {hx * VxAngSin(a), 0.0f, hz * VxAngCos(a)}, u;
        VxVecNormalise(&u, &e);
        // Moves the rim point outwards along the line from the centre by the move radius.
        VxVecAddScaledIn(&e, &u, m);
        return e;
    };
    VxVec g = grown(bearing(out));
    // The radius test above is only a quick reject; this one compares the output with the grown
    // rim in its own direction.
    if (d2 >= g.x * g.x + g.z * g.z) return;
    VxAngle ab = bearing(ToFrame(o, body->position));
    VxAngle as = bearing(ToFrame(o, ch->steerTarget));
    VxAngle delta = DetourTurn(ch, body, o, VxAngDiff(as, ab));
    // The tangent of the ellipse at the body's parameter, pointing towards growing bearings;
    // ScaledStep reverses it for a negative delta.
    VxVec step = ScaledStep({hx * VxAngCos(ab), 0.0f, -hz * VxAngSin(ab)}, delta, delta);
    VxVec p = grown(ab);
    VxVecAdd(&p, &p, &step);
    FromFrame(ch, body, o, p);
}

void AvoidRectangle(AiCharacter* ch, AiBody* body, const AiObstacle* o) {
    f32 hx = o->halfX, hz = o->halfZ, m = ch->moveRadius;
    VxVec out = ToFrame(o, ch->moveOutput);
    if (!(VxFAbs(out.x) < hx + m && VxFAbs(out.z) < hz + m)) return;
    VxVec lb = ToFrame(o, body->position), ls = ToFrame(o, ch->steerTarget);
    VxAngle ab = aiAngleOf(lb.x, lb.z), as = aiAngleOf(ls.x, ls.z);
    VxAngle raw = VxAngDiff(as, ab);
    // The side tests below need the bearing within half a turn on either side of zero.
    VxAngle w = VxAngAdd(ab, 0);
    // The bearing of the corner splits the turn into four sides. For a square it is 8192 and each
    // side gets a quarter turn; for a longer rectangle the shares follow its shape.
    VxAngle c = aiAngleOf(hx, hz);
    f32 X = hx + m, Z = hz + m;
    VxVec point, step;
    // Each side gives a point on the grown outline and a unit step along it. The steps all lead
    // towards growing bearings: +x on the +z side, -z on the +x side, and so on round.
    if (w > -c && w <= c) {
        point = {X * VxAngSin(w), 0.0f, Z};
        step = {1.0f, 0.0f, 0.0f};
    } else if (w > c && w <= 32768 - c) {
        point = {X, 0.0f, Z * VxAngCos(w)};
        step = {0.0f, 0.0f, -1.0f};
    } else if (w > c - 32768 && w <= -c) {
        point = {-X, 0.0f, Z * VxAngCos(w)};
        step = {0.0f, 0.0f, 1.0f};
    } else {
        point = {X * VxAngSin(w), 0.0f, -Z};
        step = {-1.0f, 0.0f, 0.0f};
    }
    VxAngle delta = DetourTurn(ch, body, o, raw);
    // The length comes from the raw angle because the detour can turn a small one into nearly a
    // full turn. A raw angle of -910 becomes 64626 on the other way round: the step goes forwards,
    // but at half length.
    step = ScaledStep(step, delta, raw);
    VxVecAdd(&point, &point, &step);
    FromFrame(ch, body, o, point);
}

// An attached obstacle counts only while its object is visible; if the game has set no visibility
// hook, it counts as visible.
bool Usable(const AiObstacle* o) {
    if (!o->active) return false;
    if (!o->attached) return true;
    const AiSceneHooks* h = aiSceneHooks();
    return !h->visible || h->visible(o->object);
}

}  // namespace

// Changes moveOutput in place, so each obstacle sees the output as the ones before it have bent
// it. Meant for one call a frame with all bodies together, as the one-frame obstacles are gone
// afterwards.
void aiAvoidObstacles(AiLevel* level, int count, AiBody** bodies) {
    const AiObstacle* candidates[AI_AVOID_CANDIDATES_MAX];
    int n = 0;
    if (level)
        for (s32 i = 0; i < level->obstacleCount && n < AI_AVOID_CANDIDATES_MAX; ++i)
            if (Usable(&level->obstacles[i])) candidates[n++] = &level->obstacles[i];
    AiObstacle* pool = aiRuntimeObstacles();
    // Run-time obstacles come after those of the level, so they are the ones left out when the
    // table is full.
    for (int i = 0; i < AI_RUNTIME_OBSTACLES && n < AI_AVOID_CANDIDATES_MAX; ++i)
        if (Usable(&pool[i])) candidates[n++] = &pool[i];
    if (count > AI_AVOID_BODIES_MAX) count = AI_AVOID_BODIES_MAX;
    for (int b = 0; bodies && b < count; ++b) {
        AiBody* body = bodies[b];
        if (!body || !body->ai || (body->flags2 & (AI_BODY2_NO_AVOID | AI_BODY2_PAD))) continue;
        AiCharacter* ch = body->ai;
        f32 low = body->position.y + body->lowHeight, high = body->position.y + body->highHeight;
        for (int i = 0; i < n; ++i) {
            const AiObstacle* o = candidates[i];
            // A body does not avoid the obstacle attached to its own model.
            if (o->object && o->object == body->model) continue;
            // The mask has one bit for each slot. The bound keeps the shift in range, and a body
            // with a higher slot cannot be exempted this way.
            if (body->slot < 64 && ((o->ignoreTypes >> body->slot) & 1)) continue;
            f32 r = o->radius + ch->moveRadius;
            f32 dx = ch->moveOutput.x - o->position.x, dz = ch->moveOutput.z - o->position.z;
            // A cheap box test on the output, together with a test that the height spans of body
            // and obstacle overlap, before the work for the exact shape.
            if (VxFAbs(dx) > r || VxFAbs(dz) > r || low > o->top || o->bottom > high) continue;
            switch (o->shape) {
            case AI_SHAPE_ELLIPSE: AvoidEllipse(ch, body, o, r); break;
            case AI_SHAPE_RECTANGLE: AvoidRectangle(ch, body, o); break;
            default: AvoidCircle(ch, body, o, r); break;
            }
        }
    }
    // Done after the last body, so that every body of this pass has met the same obstacles.
    for (int i = 0; i < AI_RUNTIME_OBSTACLES; ++i)
        if (pool[i].flags & AI_OBST_ONE_FRAME) pool[i] = {};
}

// ---- formation groups ----

namespace {

// Travel from end B to end A is half a turn from the connection's yaw. The sum may exceed a full
// turn, so it is compared through VxAngDiff.
s32 ConnHeading(const AiConnection* c, int direction) { return (s32)c->yaw + (direction ? 32768 : 0); }

int SlotAhead(const AiGroupSlot* s) { return aiNodeAhead(s->place.connection, s->place.direction); }

// A group follows its leader's route. Without a leader, a character or a route, any link is
// allowed.
bool RouteLets(AiBody* leader, const AiPath* path, const AiConnection* link, int node) {
    AiCharacter* lc = leader ? leader->ai : nullptr;
    int route = lc ? lc->route : AI_NONE8;
    return route == AI_NONE8 || aiRouteHas(link->routes, route) || aiRouteHas(path->nodes[node].routeExits, route);
}

// Keeps a slot behind the one in front: on the same connection it copies that slot's next link,
// and once that slot has moved on it follows onto its connection. This counts on the two being no
// more than one connection apart.
void FollowOn(AiGroupSlot* s, const AiGroupSlot* p) {
    if (p->place.connection == s->place.connection) s->nextLink = p->nextLink;
    else s->nextLink = p->place.connection;
}

f32 SegmentDistSqXZ(const AiPath* path, const AiConnection* c, const VxVec& q) {
    const VxVec& a = path->nodes[c->a].position;
    const VxVec& b = path->nodes[c->b].position;
    f32 abx = b.x - a.x, abz = b.z - a.z, aqx = q.x - a.x, aqz = q.z - a.z;
    f32 len = abx * abx + abz * abz;
    // Clamped, so beyond an end the distance is measured to the end node; a connection of no
    // length is treated as its end A.
    f32 t = len > 0.0f ? (aqx * abx + aqz * abz) / len : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    f32 dx = aqx - abx * t, dz = aqz - abz * t;
    return dx * dx + dz * dz;
}

// Keeps the slot's t in step with its position.
void SlotPlaceT(AiGroupSlot* s) {
    const AiPath* path = s->place.path;
    const AiConnection* c = s->place.connection;
    const VxVec& a = path->nodes[c->a].position;
    const VxVec& b = path->nodes[c->b].position;
    f32 abx = b.x - a.x, abz = b.z - a.z;
    f32 len = abx * abx + abz * abz;
    // Deliberately left unclamped: aiGroupFollowStep recognises a slot that has passed its last
    // node by a t above 1 or below 0.
    s->place.t = len > 0.0f ? ((s->position.x - a.x) * abx + (s->position.z - a.z) * abz) / len : 0.0f;
}

// Turns towards the connection's direction by at most maxTurn, then moves ahead along the new
// heading. Without a leader or a speed hook the distance is 0 and the slot only turns.
void Advance(AiGroup* g, AiGroupSlot* s, AiBody* leader) {
    VxAngle target = ConnHeading(s->place.connection, s->place.direction);
    VxAngle diff = VxAngDiff(target, s->heading);
    if (diff > g->maxTurn) diff = g->maxTurn;
    if (diff < -g->maxTurn) diff = -g->maxTurn;
    s->heading += diff;
    const AiGameHooks* h = aiGameHooks();
    f32 d = (h->moveSpeed && leader) ? h->moveSpeed(leader) : 0.0f;
    VxVec step = {0.0f, 0.0f, d}, w;
    VxVecRotateY(&w, &step, s->heading);
    VxVecAdd(&s->position, &s->position, &w);
    if (leader) s->position.y = leader->position.y;
    SlotPlaceT(s);
}

constexpr u32 kLeaderBits = AI_BODY2_CAN_LEAD | AI_BODY2_ACTIVE;

// Reverses the whole group at once: each slot faces back along its own connection, the order of
// the slots is read from the other end, and a new leader is sought from that end. The leader stays
// null if no member qualifies.
void TurnRound(AiGroup* g) {
    for (int i = 0; i < g->slotCount; ++i) {
        AiGroupSlot& s = g->slots[i];
        s.nextLink = nullptr;
        s.heading += 32768;
        s.place.direction ^= 1;
    }
    g->flags ^= AI_GROUP_REVERSED;
    bool backwards = (g->flags & AI_GROUP_REVERSED) != 0;
    g->leader = nullptr;
    for (int k = 0; k < g->memberCount; ++k) {
        AiBody* b = g->members[backwards ? g->memberCount - 1 - k : k];
        if (!b || (b->flags2 & kLeaderBits) != kLeaderBits || b->noAreaTest) continue;
        // A body without an owner may lead only while the group runs reversed.
        if (!backwards && !b->owner) continue;
        g->leader = b;
        break;
    }
}

// Steps 1 and 3 to 6, after the link choice.
int SlotStep(AiGroup* g, AiGroupSlot* s, AiBody* leader, bool waitForTurns) {
    const AiPath* path = s->place.path;
    int n = SlotAhead(s);
    if (s->nextLink) {
        int away = s->nextLink->a == n ? 0 : 1;
        if (s->nextLink->dir[away] == 0) {
            s->nextDir = (u8)away;
            VxAngle d = VxAngDiff(ConnHeading(s->nextLink, s->nextDir),
                                  ConnHeading(s->place.connection, s->place.direction));
            if (d < 0) s->flags |= AI_SLOT_PIVOT_NEG;
            else s->flags &= ~AI_SLOT_PIVOT_NEG;
        }
    }
    // The pivot lies turnWidth to the side of the turn. At heading 0 a next link at 16384 gives a
    // positive difference, so the pivot is on the +x side.
    f32 w = (s->flags & AI_SLOT_PIVOT_NEG) ? -g->turnWidth : g->turnWidth;
    VxVec side = {w, 0.0f, 0.0f}, pivot;
    VxVecRotateY(&pivot, &side, s->heading);
    VxVecAdd(&pivot, &pivot, &s->position);
    if (!(s->flags & AI_SLOT_TURNING)) {
        // A next link equal to the current one is the sign to turn round, which happens once the
        // slot is within the node's radius.
        if (s->nextLink == s->place.connection) {
            const AiNode& node = path->nodes[n];
            if (VxVecDistSqXZ(&s->position, &node.position, nullptr) < node.radiusSq) {
                TurnRound(g);
                return 1;
            }
        } else if (s->nextLink && SegmentDistSqXZ(path, s->nextLink, pivot) <= g->turnWidth * g->turnWidth) {
            s->flags |= AI_SLOT_TURNING;
        }
    }
    if (!(s->flags & AI_SLOT_TURNING)) {
        // The group flag comes from the previous pass. While any slot is turning, the others wait,
        // so the formation keeps its spacing in the bend.
        if (waitForTurns && (g->flags & AI_GROUP_TURNING)) return 0;
        Advance(g, s, leader);
        return 0;
    }
    VxAngle target = ConnHeading(s->nextLink, s->nextDir);
    VxAngle diff = VxAngDiff(target, s->heading);
    // The last part of the turn lands exactly on the new heading, and only then does the slot's
    // place move to the next connection.
    if (diff >= -g->maxTurn && diff <= g->maxTurn) {
        s->flags &= ~AI_SLOT_TURNING;
        s->place.connection = s->nextLink;
        s->place.direction = s->nextDir;
        s->nextLink = nullptr;
        s->heading += diff;
    } else {
        s->heading += diff > 0 ? g->maxTurn : -g->maxTurn;
    }
    VxVec back = {w, 0.0f, 0.0f}, r;
    VxVecRotateY(&r, &back, s->heading);
    // The pivot was worked out with the old heading, so the slot swings round it at a constant
    // distance. With width 2, a slot at (0, 0) and heading 0 has its pivot at (2, 0); after a
    // quarter turn it stands at (2, 2).
    VxVecSub(&s->position, &pivot, &r);
    SlotPlaceT(s);
    return 0;
}

}  // namespace

// Runs the step over the active slots from the front of the formation, which is the last slot when
// the group is reversed. Each step gets the slot in front of it, already updated in this pass, or
// null for the first one.
void aiGroupForEach(AiGroup* g, AiGroupStep step) {
    if (!g || !step || !(g->flags & AI_GROUP_FORMATION)) return;
    bool reversed = (g->flags & AI_GROUP_REVERSED) != 0;
    AiGroupSlot* previous = nullptr;
    bool turning = false;
    AiBody* leader = g->leader;
    for (int k = 0; k < g->slotCount && k < AI_GROUP_SLOTS; ++k) {
        AiGroupSlot* s = &g->slots[reversed ? g->slotCount - 1 - k : k];
        if (!s->active) continue;
        int stop = step(g, s, previous, leader);
        if (s->flags & AI_SLOT_TURNING) turning = true;
        previous = s;
        // A turn round has already changed the remaining slots and the leader; going on would step
        // them in the old order.
        if (stop) break;
    }
    if (turning) g->flags |= AI_GROUP_TURNING;
    else g->flags &= ~AI_GROUP_TURNING;
}

// Only the front slot chooses, at random; the others follow the slot ahead of them.
int aiGroupWanderStep(AiGroup* g, AiGroupSlot* s, AiGroupSlot* p, AiBody* leader) {
    if (!g || !s || !s->place.connection || !s->place.path) return 0;
    if (!s->nextLink) {
        if (p) {
            FollowOn(s, p);
        } else {
            const AiPath* path = s->place.path;
            int n = SlotAhead(s);
            const AiNode& node = path->nodes[n];
            if (node.linkCount) {
                u32 k0 = VxRand() % node.linkCount;
                for (u32 i = 0; i < node.linkCount; ++i) {
                    AiConnection* link = node.links[(k0 + i) % node.linkCount];
                    int far = aiOtherEnd(link, n);
                    if (link == s->place.connection || !RouteLets(leader, path, link, n)) continue;
                    // The node at the far end must be wider than the turn, or the group could not
                    // swing round there.
                    if (path->nodes[far].radius <= g->turnWidth) continue;
                    if (link->dir[link->a == n ? 0 : 1] != 0) continue;
                    s->nextLink = link;
                    break;
                }
            }
            if (!s->nextLink) s->nextLink = s->place.connection;   // turn round here
        }
    }
    return SlotStep(g, s, leader, true);
}

// The front slot heads for the leader's action place, and the others follow it. Unlike wandering,
// it does not turn the group round when no link is found.
int aiGroupFollowStep(AiGroup* g, AiGroupSlot* s, AiGroupSlot* p, AiBody* leader) {
    if (!g || !s || !s->place.connection || !s->place.path) return 0;
    const AiPath* path = s->place.path;
    if (!s->nextLink) {
        if (p) {
            FollowOn(s, p);
        } else if (g->leader && g->leader->ai) {
            const AiPathPos& goal = g->leader->ai->scratch.actionPlace;
            if (goal.path == path && goal.connection && path->nextHop) {
                // The goal is reduced to the nearer end of its connection; at exactly 0.5 that is
                // end A.
                int target = goal.t <= 0.5f ? goal.connection->a : goal.connection->b;
                int n = SlotAhead(s);
                // The table gives an index into the links of node n and not a node number, so it
                // is checked against linkCount before use.
                u8 hop = path->nextHop[n][target];
                if (hop != AI_NONE8 && hop < path->nodes[n].linkCount) {
                    AiConnection* link = path->nodes[n].links[hop];
                    if (link->dir[link->a == n ? 0 : 1] == 0) s->nextLink = link;
                }
            }
        }
    }
    if (!s->nextLink) {
        bool past = s->place.direction == 0 ? s->place.t > 1.0f : s->place.t < 0.0f;
        // With nowhere to go past its node, the slot stops the pass, so the slots behind it do not
        // close up on it.
        if (past) return 1;
        Advance(g, s, leader);
        return 0;
    }
    return SlotStep(g, s, leader, true);
}

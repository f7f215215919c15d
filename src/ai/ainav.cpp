// Navigation on the path network.
//
// A connection's corridor is the convex hull of its two end nodes' circles
// in the ground plane (each radius less the mover's, unless that would leave
// less than 0.05: the node then keeps its full radius and the corridor is
// narrow), with a height range: a node's own inside its circle, interpolated
// between the tangent chords of the hull. Everything a character knows of
// where it is (its path, connection, direction, t along the connection and
// lateral offset, the node it stands in, the nearest point of the network)
// comes from corridor tests made by aiUpdatePathPosition once a frame: first
// its own connection, then the links of its two end nodes, then a budget of
// nodes of its path (or of all paths) from a cursor kept between frames.
//
// Search passes stamp the connections they test, so a pass never tests one
// twice; a rotating clear of one node's links per pass keeps a connection
// from staying stamped when the 8-bit stamp wraps.
//
// Costs walk the path's next-hop table (or a route's) from node to node and
// stop after as many steps as the path has nodes, so a table whose hops run
// in a circle reports the destination unreachable instead of walking
// forever. A route is left through its cheapest gateway; the second leg may
// not use the route's own connections. Each node caches its last two plain
// costs.
#include "ai/ainav.h"

#include <cstring>
#include <initializer_list>

#include "ai/aimath.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

// Result of one corridor test, in the connection's own frame: z runs from node a to node b and x
// is the signed sideways offset. t is not clamped, so a point inside a's circle but behind its
// centre has a negative t, and one beyond b's centre has t above 1.
struct Corridor {
    bool inside;
    bool narrow;
    f32 t;
    f32 offset;
    f32 edgeDistSq;   // squared distance to the corridor when outside
    VxVec edge;       // nearest point of the corridor when outside
};

// Sets narrow but never clears it, so one flag initialised to false can gather the answer for both
// ends. With a mover of 0.5, a node of radius 2 gives 1.5, while one of 0.52 stays at 0.52 and
// marks the corridor narrow.
f32 EffectiveRadius(f32 r, f32 m, bool* narrow) {
    if (r <= m + 0.05f) {
        *narrow = true;
        return r;
    }
    return r - m;
}

// Undoes the rotation by minus yaw that TestCorridor applies, and adds a's position in the ground
// plane. The height y is already a world height and passes through unrotated.
void ToWorld(const AiNode& a, VxAngle yaw, f32 x, f32 z, f32 y, VxVec* out) {
    VxVec local = {x, 0.0f, z}, w;
    VxVecRotateY(&w, &local, yaw);
    out->x = a.position.x + w.x;
    out->y = y;
    out->z = a.position.z + w.z;
}

f32 Clamp(f32 v, f32 lo, f32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The corridor test proper; the end nodes are expected refreshed.
void TestCorridor(const AiPath* path, const AiConnection* c, const VxVec* p, f32 m, bool wantEdge, Corridor* out) {
    const AiNode& A = path->nodes[c->a];
    const AiNode& B = path->nodes[c->b];
    bool narrow = false;
    f32 rA = EffectiveRadius(A.radius, m, &narrow);
    f32 rB = EffectiveRadius(B.radius, m, &narrow);
    f32 L = c->length;
    // Moves the point into the connection's frame, with a at the origin and b at (0, L). The
    // height is left out here and tested on its own further down.
    VxVec d = {p->x - A.position.x, 0.0f, p->z - A.position.z}, local;
    VxVecRotateY(&local, &d, -(VxAngle)c->yaw);
    f32 x = local.x, z = local.z;
    out->narrow = narrow;
    out->t = z / L;
    out->offset = x;

    // Which part of the hull the point lies against: a circle (centre along
    // the connection at cz) or the middle band between the tangent lines.
    int part;       // 0 circle of A, 1 circle of B, 2 middle
    f32 s = 0.0f, co = 1.0f, zA = 0.0f, zB = L;
    // When the radii differ by at least the length, the larger circle holds the smaller one and
    // there are no tangent lines; the hull is that circle alone. This also keeps the arcsine below
    // within its domain.
    if (VxFAbs(rB - rA) >= L) {
        part = rB > rA ? 1 : 0;
    } else {
        VxAngle theta = VxAngAsin((rB - rA) / L);
        s = VxAngSin(theta);
        co = VxAngCos(theta);
        // These are the z values where the tangent lines touch each circle. For radii 1 and 3 with
        // length 10, s is 0.2, so zA is -0.2 and zB is 10 - 0.6 = 9.4; the middle band is shifted
        // towards the smaller end.
        zA = -rA * s;
        zB = L - rB * s;
        part = z <= zA ? 0 : (z >= zB ? 1 : 2);
    }
    f32 bottom, top, outside;   // outside: XZ distance past the edge (<= 0 inside)
    f32 ex = x, ez = z;
    if (part < 2) {
        const AiNode& N = part ? B : A;
        f32 r = part ? rB : rA;
        f32 cz = part ? L : 0.0f;
        f32 dz = z - cz;
        f32 dist = VxSqrt(x * x + dz * dz);
        outside = dist - r;
        // The nearest point of a circle lies on the line to its centre, so the offset is scaled by
        // r / dist. With r = 2 and dist = 5 the point is 3 outside and its offset shrinks to two
        // fifths.
        if (outside > 0.0f && dist > 0.0f) {
            ex = x * r / dist;
            ez = cz + dz * r / dist;
        }
        bottom = N.bottom;
        top = N.top;
    } else {
        f32 ax = VxFAbs(x);
        // Signed distance to the tangent line on the point's side; taking the absolute x lets one
        // formula serve both sides. At b's centre (x = 0, z = L) it gives minus rB, as a tangent
        // to that circle must.
        outside = ax * co - z * s - rA;
        if (outside > 0.0f) {
            // The outward normal is (co, -s), with x mirrored on the negative side. Stepping back
            // along it by the distance outside lands on the tangent line, hence the plus sign for
            // z.
            f32 nx = x < 0.0f ? -co : co;
            ex = x - outside * nx;
            ez = z + outside * s;
        }
        // The heights blend between the tangent points, not between the centres, so they meet each
        // circle's own range without a jump. With zA = -0.2 and zB = 9.4, z = 4.6 gives f = 0.5.
        f32 f = (zB > zA) ? (z - zA) / (zB - zA) : 0.0f;
        bottom = A.bottom + (B.bottom - A.bottom) * f;
        top = A.top + (B.top - A.top) * f;
    }
    // Points exactly on the edge or on a height limit count as inside.
    bool inXZ = outside <= 0.0f;
    bool inY = p->y >= bottom && p->y <= top;
    out->inside = inXZ && inY;
    // The edge costs extra work, so it is worked out only on request. Without wantEdge a point
    // outside also reports distance 0, so edgeDistSq must not be read then.
    if (!out->inside && wantEdge) {
        f32 ey = Clamp(p->y, bottom, top);
        // A point over or under the corridor is measured by height alone. One that is 3 past the
        // edge and 4 above the range gives 9 + 16 = 25.
        f32 dxz = inXZ ? 0.0f : outside;
        f32 dy = p->y - ey;
        out->edgeDistSq = dxz * dxz + dy * dy;
        ToWorld(A, (VxAngle)c->yaw, ex, ez, ey, &out->edge);
    } else {
        out->edgeDistSq = 0.0f;
        out->edge = *p;
    }
}

// Must run before a corridor test: refreshing an attached node also renews the length and yaw of
// its connections, which the test reads. Repeated calls are cheap, as aiRefreshNode returns at
// once for a node whose refreshed bit is set.
void RefreshEnds(AiLevel* level, AiPath* path, const AiConnection* c) {
    if (path->nodes[c->a].attached) aiRefreshNode(level, path, c->a);
    if (path->nodes[c->b].attached) aiRefreshNode(level, path, c->b);
}

// Tests and marks in one step: the first call in a pass returns false and later ones return true,
// until aiStampPath starts the next pass.
bool Stamped(AiPath* path, AiConnection* c) {
    if (c->stamp == path->stamp) return true;
    c->stamp = path->stamp;
    return false;
}

// Overwrites the flags as a whole and sets direction 0, from a to b, since a corridor test does
// not tell which way something is heading. The search cursors in the place are left alone.
void WritePlace(AiPathPos* place, AiPath* path, AiConnection* c, const Corridor& k) {
    place->path = path;
    place->connection = c;
    place->direction = 0;
    place->flags = (u16)(AI_PLACE_INSIDE | (k.narrow ? AI_PLACE_NARROW : 0));
    place->t = k.t;
    place->offset = k.offset;
}

// Measures in three dimensions to the line between the node centres and ignores the radii, so it
// ranks connections by closeness to their middle, not to their corridor's edge. A connection of
// zero length is measured to node a.
f32 SegmentDistSq(const AiPath* path, const AiConnection* c, const VxVec* p) {
    const VxVec& a = path->nodes[c->a].position;
    const VxVec& b = path->nodes[c->b].position;
    VxVec ab, ap;
    VxVecSub(&ab, &b, &a);
    VxVecSub(&ap, p, &a);
    f32 len = VxVecLengthSq(&ab);
    f32 t = len > 0.0f ? Clamp(VxVecDot(&ap, &ab) / len, 0.0f, 1.0f) : 0.0f;
    VxVec q;
    VxVecAddScaled(&q, &a, &ab, t);
    return VxVecDistSqNoDiff(p, &q);
}

// aiNavigate's inline test (mover radius 0, no route rule).
bool NavTest(AiLevel* level, AiPath* path, AiConnection* c, const VxVec* p, AiPathPos* place) {
    // In a search that stops at its first hit, a stamped connection must already have missed, so
    // false is the right answer for it.
    if (Stamped(path, c)) return false;
    RefreshEnds(level, path, c);
    Corridor k;
    TestCorridor(path, c, p, 0.0f, false, &k);
    if (!k.inside) return false;
    WritePlace(place, path, c, k);
    return true;
}

// The first corridor in link order that holds the point wins, even where several overlap near the
// node.
bool NavTestNode(AiLevel* level, AiPath* path, int node, const VxVec* p, AiPathPos* place) {
    const AiNode& n = path->nodes[node];
    for (u32 k = 0; k < n.linkCount; ++k)
        if (NavTest(level, path, n.links[k], p, place)) return true;
    return false;
}

// A connection off the route is allowed only where it meets the connection
// the character comes from at an exit of the route.
bool RouteAllows(const AiPath* path, const AiConnection* c, const AiConnection* from, int route) {
    // The rule binds only a character that has a route and comes from a connection; otherwise any
    // connection may be tried, as may those on the route itself.
    if (route == AI_NONE8 || !from || aiRouteHas(c->routes, route)) return true;
    for (int end : {(int)c->a, (int)c->b})
        if ((end == from->a || end == from->b) && aiRouteHas(path->nodes[end].routeExits, route)) return true;
    return false;
}

// One bit per node in words of 32: node 37 is bit 5 of word 1. The range check also lets callers
// pass a currentNode of -1, meaning none.
void MarkOccupied(AiPath* path, int node) {
    if (node >= 0 && node < 256) path->occupied[node >> 5] |= 1u << (node & 31);
}

// Falls back to the first path while no current one is set; null means there is no path at all.
AiPath* CurrentPath(AiLevel* level) {
    if (!level || !level->network || level->network->pathCount == 0) return nullptr;
    return level->network->current ? level->network->current : level->network->paths[0];
}

// Try the connections linked to a node, each in the direction away from it.
bool TryNodeLinks(AiLevel* level, AiBody* body, AiCharacter* ch, int node, f32* best) {
    const AiNode& n = ch->path->nodes[node];
    for (u32 k = 0; k < n.linkCount; ++k) {
        AiConnection* c = n.links[k];
        if (Stamped(ch->path, c)) continue;
        // Direction 0 runs from a to b, so leaving from a gives 0 and leaving from b gives 1. A
        // miss is not without effect: through best it may already have switched the character to
        // this connection.
        if (aiTryConnection(level, body, ch, c, c->a == node ? 0 : 1, best)) return true;
    }
    return false;
}

f32 WalkCost(AiPath* path, int from, int to, int route, u32 excluded);

// Cheapest way to a node off the route: along the route to a gateway, then over the plain table to
// the destination. Gateways costing 4 + 6 and 3 + 9 give 10. The first leg ends on the route and
// the second uses none, so neither leg comes back into this function.
f32 ViaGateways(AiPath* path, int from, int to, int route) {
    const AiRoute& r = path->routes[route];
    f32 best = AI_FLT_MAX;
    for (u32 i = 0; i < r.gatewayCount; ++i) {
        int g = r.gateways[i];
        if (r.local[g] >= r.nodeCount) continue;   // a gateway off its own route leads nowhere
        f32 a = g == from ? 0.0f : aiPathCost(path, from, g, route, 0);
        if (a >= AI_FLT_MAX) continue;
        // The mask holds this route's bit, so a second leg that would run over one of the route's
        // own connections counts as unreachable.
        f32 b = g == to ? 0.0f : aiPathCost(path, g, to, AI_NONE8, 1u << route);
        if (b >= AI_FLT_MAX) continue;
        if (a + b < best) best = a + b;
    }
    return best;
}

// Adds up connection costs along the hops from one node to the other. A hop is an index into the
// current node's links, not a node number, so the link lists must keep the order the tables were
// built for.
f32 WalkCost(AiPath* path, int from, int to, int route, u32 excluded) {
    const AiRoute* r = route != AI_NONE8 ? &path->routes[route] : nullptr;
    int cur = from;
    f32 total = 0.0f;
    const AiConnection* previous = nullptr;
    if (r && r->local[to] >= r->nodeCount) {
        f32 via = ViaGateways(path, from, to, route);
        return via >= AI_FLT_MAX ? AI_FLT_MAX : total + via;
    }
    for (u32 step = 0; step < path->nodeCount; ++step) {
        u8 hop;
        if (r) {
            // Route tables are indexed by the route's own numbering; local translates a path node,
            // and a value of nodeCount or more means the node is not on the route.
            u8 lc = r->local[cur], lt = r->local[to];
            if (lc >= r->nodeCount || lt >= r->nodeCount) return AI_FLT_MAX;
            hop = r->nextHop[lc][lt];
        } else {
            hop = path->nextHop[cur][to];
        }
        if (hop == AI_NONE8 || hop >= path->nodes[cur].linkCount) return AI_FLT_MAX;
        const AiConnection* c = path->nodes[cur].links[hop];
        // The table holds a single hop for each pair of nodes, so an excluded connection ends the
        // walk; no detour is looked for.
        if (c->routes & excluded) return AI_FLT_MAX;
        if (c == previous) return total;
        cur = aiOtherEnd(c, cur);
        total += c->cost;
        if (cur == to) return total;
        previous = c;
    }
    return AI_FLT_MAX;   // the hops run in a circle
}

}  // namespace

void aiStampPath(AiPath* path) {
    if (!path) return;
    // Stamp 0 is skipped, 255 being followed by 1, so a connection whose stamp was cleared to 0
    // can never look tested.
    if (++path->stamp == 0) path->stamp = 1;
    if (path->nodeCount == 0) return;
    // On a path of 40 nodes each connection is cleared at least once in 40 passes, long before the
    // same stamp value returns after 255. Clearing happens before the pass tests anything, so it
    // cannot cause a second test within the pass.
    path->rotor = (u8)((path->rotor + 1) % path->nodeCount);
    const AiNode& n = path->nodes[path->rotor];
    for (u32 k = 0; k < n.linkCount; ++k) n.links[k]->stamp = 0;
}

// Tests a single connection for a caller that runs its own search. A nonzero ignoreStamp neither
// reads nor sets the stamp, so the call leaves a running pass undisturbed. out is written only
// when the result is 1.
int aiInCorridor(AiLevel* level, const VxVec* point, AiPath* path, AiConnection* c, int, AiConnection* from,
                 int route, int, AiPathPos* out, f32 moverRadius, int ignoreStamp) {
    if (!point || !path || !c) return 0;
    // The stamp comes before the route rule, so a connection the route refuses is also marked and
    // not tried again in this pass.
    if (!ignoreStamp && Stamped(path, c)) return 0;
    if (!RouteAllows(path, c, from, route)) return 0;
    RefreshEnds(level, path, c);
    Corridor k;
    TestCorridor(path, c, point, moverRadius, false, &k);
    if (!k.inside) return 0;
    if (out) WritePlace(out, path, c, k);
    return 1;
}

// Finds the connection whose corridor holds the point and returns 1, or 0 if none was found within
// the budget. place is input and output: its connection is tried first and its cursors let the
// next call go on where this one stopped, so the caller should keep the same place between calls.
int aiNavigate(AiLevel* level, const VxVec* point, AiPathPos* place, AiPath* hint, int budget, int fullSearch,
               f32* bestDistance) {
    if (!place || !point) return 0;
    // Cleared before the early exits, so a place from an earlier hit does not go on claiming to be
    // inside after a failed call.
    place->flags &= ~AI_PLACE_INSIDE;
    AiNetwork* net = level ? level->network : nullptr;
    if (!net || net->pathCount == 0) return 0;
    AiPath* path = place->path ? place->path : (hint ? hint : CurrentPath(level));
    // Only a place without a path gets here. An old connection or node cursor would index into
    // some other path, so both are dropped.
    if (path != place->path) {
        place->path = path;
        place->connection = nullptr;
        place->nodeCursor = 0;
    }
    aiStampPath(path);
    if (AiConnection* c = place->connection) {
        // Tries the nearby corridors in order of likelihood: the one held last, then the links of
        // the node behind it, then those of the node ahead.
        AiPathPos hit = *place;
        if (NavTest(level, path, c, point, &hit) ||
            NavTestNode(level, path, aiNodeBehind(c, place->direction), point, &hit) ||
            NavTestNode(level, path, aiNodeAhead(c, place->direction), point, &hit)) {
            hit.pathCursor = place->pathCursor;
            hit.nodeCursor = place->nodeCursor;
            *place = hit;
            return 1;
        }
    }
    if (!fullSearch) {
        int n = path->nodeCount;
        if (n == 0) return 0;
        // Capped at the node count so that no node is visited twice in a call. With a budget of 4
        // on a path of 10 nodes, successive calls cover 0 to 3, 4 to 7, then 8, 9, 0 and 1.
        int scan = budget < n ? budget : n;
        for (int i = 0; i < scan; ++i) {
            int node = place->nodeCursor % n;
            place->nodeCursor = (u16)((node + 1) % n);
            AiPathPos hit = *place;
            if (NavTestNode(level, path, node, point, &hit)) {
                *place = hit;
                return 1;
            }
        }
        return 0;
    }
    // A cursor of AI_NONE8 means no full search has left its mark yet, so the scan begins at the
    // place's own path.
    int pi = place->pathCursor == AI_NONE8 ? path->index : place->pathCursor;
    if (pi >= net->pathCount) pi = 0;
    AiPath* p = net->paths[pi];
    int ni = place->nodeCursor < p->nodeCount ? place->nodeCursor : 0;
    const int startPath = pi, startNode = ni;
    AiPath* bestPath = nullptr;
    AiConnection* bestConn = nullptr;
    // The place's path was stamped above; stamping it again would allow the connections that just
    // missed to be tested once more.
    if (p != path) aiStampPath(p);
    // Stops after budget nodes, or once the cursors are back where they
    // started (at the latest after every path was visited once).
    int switches = 0;
    for (int scanned = 0; scanned < budget;) {
        p = net->paths[pi];
        // A path whose box does not hold the point is passed over whole and uses none of the
        // budget.
        bool inBox = p->nodeCount > 0 && aiPointInPath(p, point);
        if (inBox) {
            AiPathPos hit = *place;
            if (NavTestNode(level, p, ni, point, &hit)) {
                hit.pathCursor = (u8)pi;
                hit.nodeCursor = (u16)((ni + 1) % p->nodeCount);
                *place = hit;
                return 1;
            }
            // The caller seeds bestDistance with the largest squared distance it accepts, and only
            // something closer replaces it. Passing null turns the nearest-connection fallback
            // off.
            if (bestDistance) {
                const AiNode& n = p->nodes[ni];
                for (u32 k = 0; k < n.linkCount; ++k) {
                    f32 d = SegmentDistSq(p, n.links[k], point);
                    if (d < *bestDistance) {
                        *bestDistance = d;
                        bestPath = p;
                        bestConn = n.links[k];
                    }
                }
            }
            ++scanned;
            ++ni;
        }
        if (!inBox || ni >= p->nodeCount) {
            ni = 0;
            pi = (pi + 1) % net->pathCount;
            aiStampPath(net->paths[pi]);
            if (++switches > net->pathCount) break;
        }
        if (pi == startPath && ni == startNode) break;
    }
    place->pathCursor = (u8)pi;
    place->nodeCursor = (u16)ni;
    // No corridor held the point, but a near connection was seen. The place takes it over while
    // the inside flag stays clear and the result stays 0, so callers must check the result before
    // treating the place as a hit.
    if (bestConn) {
        Corridor k;
        TestCorridor(bestPath, bestConn, point, 0.0f, false, &k);
        place->path = bestPath;
        place->connection = bestConn;
        place->direction = 0;
        place->t = k.t;
        place->offset = k.offset;
    }
    return 0;
}

// Moves nothing: it locates the point within a single path, without the search over all paths and
// without the nearest-connection fallback.
int aiMoveTo(AiLevel* level, const VxVec* point, AiPathPos* place, AiPath* hint, int budget) {
    return aiNavigate(level, point, place, hint, budget, 0, nullptr);
}

// Setting the same path again changes nothing, so progress on it survives. For another path, the
// connection, route, node and cursor fields are reset, because they would otherwise point into the
// old one. Any caller that needs the cursors afterwards must save them first.
void aiSetPath(AiCharacter* ch, AiPath* path) {
    if (!ch || ch->path == path) return;
    ch->path = path;
    ch->connection = nullptr;
    ch->connectionDir = 0;
    ch->nodeCursor = 0;
    ch->pathCursor = AI_NONE8;
    ch->routeMask = 0;
    ch->currentNode = -1;
    ch->route = AI_NONE8;
    ch->nextRoute = 0;
    ch->destinationNode = AI_NONE8;
    if (!path) return;
    // A route is open to the character when their type masks share a bit; bit r of routeMask then
    // stands for route r.
    for (u32 r = 0; r < path->routeCount && r < AI_ROUTES_SELECTABLE; ++r)
        if (path->routes[r].typeMask & ch->typeMask) ch->routeMask |= (u16)(1u << r);
}

// Hands out the routes of the current connection in turn. With routes 0 and 2 usable out of three
// and nextRoute 1, it picks 2 and stores 3; the next call finds 3 out of range, starts at 0 and
// picks 0. If nothing is usable the present route stays as it is.
void aiChooseRoute(AiCharacter* ch) {
    if (!ch || !ch->connection || !ch->path) return;
    u32 usable = ch->connection->routes & ch->routeMask;
    if (!usable) return;
    int n = ch->path->routeCount < AI_ROUTES_SELECTABLE ? ch->path->routeCount : AI_ROUTES_SELECTABLE;
    if (n == 0) return;
    int start = ch->nextRoute < n ? ch->nextRoute : 0;
    for (int i = 0; i < n; ++i) {
        int r = (start + i) % n;
        if (!((usable >> r) & 1)) continue;
        ch->route = (u8)r;
        ch->nextRoute = (u8)(r + 1);
        return;
    }
}

// Makes c the character's connection if its direction word allows it, and settles the route when
// the character is inside. A refused entry leaves the old connection in place, so callers must
// compare ch->connection with c afterwards. A null connection clears connection and route.
void aiEnterConnection(AiCharacter* ch, const VxVec* point, AiConnection* c, int direction) {
    if (!ch) return;
    if (!c || !ch->body || !ch->path) {
        ch->connection = nullptr;
        ch->route = AI_NONE8;
        ch->nextRoute = 0;
        return;
    }
    direction = direction ? 1 : 0;
    // The ordinary frame of a character staying where it is: connectionEntered and the route must
    // not be reset, so nothing is touched.
    if (c == ch->connection && direction == ch->connectionDir && (ch->pathFlags & AI_PATH_INSIDE) &&
        !(ch->pathFlags & AI_PATH_ENTERED))
        return;
    u32 word = c->dir[direction];
    // The route is chosen again for the connection the character still holds, not for c, which it
    // may not enter.
    if (word & (AI_DIR_BLOCKED | AI_DIR_HIDDEN | AI_DIR_BROKEN)) {
        aiChooseRoute(ch);
        return;
    }
    // A word of 0 is open to all; otherwise one shared bit with the character's access mask is
    // enough. Word 4 against mask 3 is refused, against mask 6 it is let through.
    if (word != 0 && !(word & ch->accessMask)) return;
    if (c != ch->connection || direction != ch->connectionDir) {
        ch->connection = c;
        ch->connectionDir = (u8)direction;
        ch->connectionEntered = 0;
        const AiNode& a = ch->path->nodes[c->a];
        VxVec d = {point->x - a.position.x, 0.0f, point->z - a.position.z}, local;
        VxVecRotateY(&local, &d, -(VxAngle)c->yaw);
        // Worked out here because this entry may also come from a miss, where the character is
        // outside the corridor; t can then lie below 0 or above 1.
        ch->pathOffset = local.x;
        ch->pathT = local.z / c->length;
        ch->pathFlags &= ~AI_PATH_ENTERED;
    }
    // Runs only inside the corridor, so being merely nearest to a connection picks no route. A
    // route that also covers the new connection is kept; otherwise the next one in turn is taken,
    // and it stays AI_NONE8 if none is usable.
    if ((ch->pathFlags & AI_PATH_INSIDE) && !(ch->pathFlags & AI_PATH_ENTERED)) {
        if (ch->route != AI_NONE8 && !aiRouteHas(c->routes, ch->route)) ch->route = AI_NONE8;
        if (ch->route == AI_NONE8) aiChooseRoute(ch);
        ch->pathFlags |= AI_PATH_ENTERED;
    }
}

// Returns 1 if the character is inside c's corridor. On a miss it returns 0, but when best is
// given and this corridor is the closest so far, the character is moved to the connection and
// pathPoint to the corridor's edge. A direction below 0 keeps the current one. Stamps are the
// caller's business.
int aiTryConnection(AiLevel* level, AiBody* body, AiCharacter* ch, AiConnection* c, int direction, f32* best) {
    if (!ch || !c || !ch->path) return 0;
    if (direction < 0) direction = ch->connectionDir;
    if (!RouteAllows(ch->path, c, ch->connection, ch->route)) return 0;
    RefreshEnds(level, ch->path, c);
    f32 m = body ? body->radius : 0.0f;
    Corridor k;
    TestCorridor(ch->path, c, &ch->position, m, true, &k);
    if (k.inside) {
        // Inside first: entering a connection inside its corridor is what
        // picks a route for it.
        ch->pathFlags |= AI_PATH_INSIDE | (k.narrow ? AI_PATH_NARROW : 0);
        aiEnterConnection(ch, &ch->position, c, direction);
        // The entry may have been refused. t and offset then still belong to the old connection
        // and must not take values measured along c.
        if (ch->connection == c) {
            ch->pathT = k.t;
            ch->pathOffset = k.offset;
        }
        ch->pathPoint = ch->position;
        ch->currentNode = -1;
        for (int end : {(int)c->a, (int)c->b}) {
            const AiNode& n = ch->path->nodes[end];
            // Uses the node's full radius, not the one reduced by the body. Where the two circles
            // overlap, node a wins, and only that one is marked occupied.
            if (VxVecDistSqXZ(&ch->position, &n.position, nullptr) <= n.radiusSq) {
                ch->currentNode = (s16)end;
                MarkOccupied(ch->path, end);
                break;
            }
        }
        return 1;
    }
    if (best && k.edgeDistSq < *best) {
        *best = k.edgeDistSq;
        aiEnterConnection(ch, &ch->position, c, direction);
        ch->pathPoint = k.edge;
        ch->currentNode = -1;
    }
    return 0;
}

// Places the character on the network for this frame: its own connection first, then the
// neighbouring links, then budgeted nodes. One running best links all the tries, so on a miss
// pathPoint ends at the closest edge met. Returns 1 only for a corridor that holds the character.
int aiUpdatePathPosition(AiLevel* level, AiBody* body, AiCharacter* ch, int budget, int search) {
    if (!ch) return 0;
    if (body) ch->position = body->position;
    // Last frame's answer is read before the flags are cleared, so that WAS_INSIDE and INSIDE
    // together show a crossing of the edge.
    bool was = (ch->pathFlags & AI_PATH_INSIDE) != 0;
    ch->pathFlags &= (u16)~(AI_PATH_INSIDE | AI_PATH_WAS_INSIDE | AI_PATH_ENTERED | AI_PATH_NARROW);
    if (was) ch->pathFlags |= AI_PATH_WAS_INSIDE;
    AiNetwork* net = level ? level->network : nullptr;
    if (!net || net->pathCount == 0) {
        aiSetPath(ch, nullptr);
        ch->connection = nullptr;
        ch->route = AI_NONE8;
        return 0;
    }
    if (!ch->path) {
        aiSetPath(ch, CurrentPath(level));
        ch->connection = nullptr;
        ch->route = AI_NONE8;
        ch->nodeCursor = 0;
        ch->pathCursor = 0;
    }
    aiStampPath(ch->path);
    f32 best = AI_FLT_MAX;
    if (AiConnection* c = ch->connection) {
        // aiTryConnection does not look at stamps, so the connection is marked by hand; otherwise
        // the links of its end nodes would test it a second time.
        c->stamp = ch->path->stamp;
        if (aiTryConnection(level, body, ch, c, -1, &best)) return 1;
        bool pad = body && (body->flags2 & AI_BODY2_PAD);
        // Outside its own corridor a character looks further only if its body carries the pad
        // flag, or if the caller asks for a search while holdWord and connectionEntered are both
        // 0. Otherwise it keeps the connection it has left.
        if (!pad && !(search && ch->holdWord == 0 && ch->connectionEntered == 0)) return 0;
        // The direction is copied, like c, because a miss on the links behind may already have
        // switched the character to another connection; the node ahead must still be that of the
        // old one.
        int dir = ch->connectionDir;
        if (TryNodeLinks(level, body, ch, aiNodeBehind(c, dir), &best)) return 1;
        if (TryNodeLinks(level, body, ch, aiNodeAhead(c, dir), &best)) return 1;
    }
    if (!(ch->trackFlags & AI_TRACK_ALL_PATHS)) {
        AiPath* path = ch->path;
        int n = path->nodeCount;
        if (n == 0) return 0;
        // The budget is spent from the cursor on, so a small budget still covers the whole path
        // over several frames.
        int scan = budget < n ? budget : n;
        for (int i = 0; i < scan; ++i) {
            int node = ch->nodeCursor % n;
            ch->nodeCursor = (u16)((node + 1) % n);
            if (TryNodeLinks(level, body, ch, node, &best)) return 1;
        }
        return 0;
    }
    // Every path whose box holds the character, from the cursors on.
    AiPath* savedPath = ch->path;
    // Visiting another path goes through aiSetPath, which wipes these, so they are kept for the
    // case that nothing closer turns up.
    AiConnection* savedConn = ch->connection;
    u8 savedDir = ch->connectionDir;
    AiPath* bestPath = nullptr;
    AiConnection* bestConn = nullptr;
    u8 bestDir = 0;
    int pi = ch->pathCursor == AI_NONE8 || ch->pathCursor >= net->pathCount ? ch->path->index : ch->pathCursor;
    int ni = ch->nodeCursor < net->paths[pi]->nodeCount ? ch->nodeCursor : 0;
    const int startPath = pi, startNode = ni;
    int switches = 0;
    for (int scanned = 0; scanned < budget;) {
        AiPath* p = net->paths[pi];
        bool inBox = p->nodeCount > 0 && aiPointInPath(p, &ch->position);
        if (inBox) {
            // The path already being tracked is not stamped again, so connections tested above are
            // skipped. The scan runs on the local pi and ni, since aiSetPath resets the cursors in
            // the character.
            if (p != ch->path) {
                aiSetPath(ch, p);   // a new path drops the connection and the route
                aiStampPath(p);
            }
            f32 before = best;
            bool hit = TryNodeLinks(level, body, ch, ni, &best);
            ++scanned;
            ++ni;
            if (hit) {
                ch->pathCursor = (u8)pi;
                ch->nodeCursor = (u16)(ni % p->nodeCount);
                return 1;
            }
            // A drop in best means this node brought a closer corridor. The state is copied now
            // because the next change of path would erase it.
            if (best < before) {
                bestPath = ch->path;
                bestConn = ch->connection;
                bestDir = ch->connectionDir;
            }
        }
        if (!inBox || ni >= p->nodeCount) {
            ni = 0;
            pi = (pi + 1) % net->pathCount;
            if (++switches > net->pathCount) break;
        }
        if (pi == startPath && ni == startNode) break;
    }
    ch->pathCursor = (u8)pi;
    ch->nodeCursor = (u16)ni;
    // Nothing held the character: go back to the closest connection seen, or to the old one if
    // none came closer.
    AiPath* keepPath = bestPath ? bestPath : savedPath;
    AiConnection* keepConn = bestPath ? bestConn : savedConn;
    u8 keepDir = bestPath ? bestDir : savedDir;
    if (ch->path != keepPath) {
        // aiSetPath resets both cursors, which would make the next frame scan the same nodes
        // again. It also clears the connection, hence the order: path first, then cursors, then
        // connection and direction.
        u8 pc = ch->pathCursor;
        u16 nc = ch->nodeCursor;
        aiSetPath(ch, keepPath);
        ch->pathCursor = pc;
        ch->nodeCursor = nc;
    }
    ch->connection = keepConn;
    ch->connectionDir = keepDir;
    return 0;
}

// Per-frame entry for tracking, which also runs the clock for the time spent off the network.
// AI_MOVE_HOLD_TRACK skips the position search for a single call, as it is cleared at the end;
// whoever wants to hold longer must set it again each frame.
void aiTrackPath(AiLevel* level, AiBody* body, AiCharacter* ch, int search, f32 dt) {
    if (!ch) return;
    if (!(ch->moveFlags & AI_MOVE_HOLD_TRACK)) {
        if (!ch->path) {
            if (body) ch->pathPoint = body->position;
        } else {
            // A budget of 0 only rules out the scan of further nodes; the own connection and,
            // where the search is allowed, its neighbouring links are still tested.
            int budget = (body && (body->flags & AI_BODY_TRACK_NONE)) ? 0 : 1;
            aiUpdatePathPosition(level, body, ch, budget, search);
        }
        if (ch->pathFlags & AI_PATH_INSIDE) ch->timeOffPath = 0.0f;
        else ch->timeOffPath += dt;
    } else {
        // Even without a search, attached end nodes must follow their objects and the node the
        // character stands in must stay marked, as the update would have done.
        if (ch->path && ch->connection) RefreshEnds(level, ch->path, ch->connection);
        if (ch->path) MarkOccupied(ch->path, ch->currentNode);
        ch->timeOffPath = 0.0f;
    }
    ch->moveFlags &= ~AI_MOVE_HOLD_TRACK;
}

// Returns the cost between two nodes, or AI_FLT_MAX when there is no way. Plain costs are answered
// from the two entries cached in the start node; changed hops or connection costs do not show in a
// cached answer until newer destinations push it out.
f32 aiPathCost(AiPath* path, int from, int to, int route, u32 excluded) {
    if (!path || !path->nextHop || from < 0 || to < 0 || from >= path->nodeCount || to >= path->nodeCount)
        return AI_FLT_MAX;
    if (from == to) return 0.0f;
    if (route == AI_NONE8) {
        // The answer depends on the mask, which the cache does not record, so it must be neither
        // read from nor written to the cache.
        if (excluded) return WalkCost(path, from, to, route, excluded);
        AiNode& n = path->nodes[from];
        if (n.costDest[0] == to) return n.cost[0];
        if (n.costDest[1] == to) return n.cost[1];
        f32 c = WalkCost(path, from, to, route, 0);
        // The newer entry moves to slot 1 and drops the older one. Unreachable results are stored
        // too, so a hopeless search is not walked again each time.
        n.costDest[1] = n.costDest[0];
        n.cost[1] = n.cost[0];
        n.costDest[0] = (u8)to;
        n.cost[0] = c;
        return c;
    }
    // A route can only be used from a node that lies on it. The destination may lie off it;
    // WalkCost then goes by the gateways.
    if (route < 0 || route >= path->routeCount || !aiRouteHas(path->nodes[from].routes, route)) return AI_FLT_MAX;
    if (path->routes[route].nodeCount == 0) return AI_FLT_MAX;
    return WalkCost(path, from, to, route, excluded);
}

// Picks the link to take at the node ahead towards destinationNode, and reports the direction that
// leads away from that node. Null means no destination or no permitted way on; callers must handle
// it, as it also covers a node ahead that is off the character's route.
AiConnection* aiNextLink(AiCharacter* ch, int* direction) {
    if (!ch || !ch->path || !ch->connection || ch->destinationNode == AI_NONE8) return nullptr;
    AiPath* path = ch->path;
    int dest = ch->destinationNode;
    if (dest >= path->nodeCount || !path->nextHop) return nullptr;
    int ahead = aiNodeAhead(ch->connection, ch->connectionDir);
    const AiNode& node = path->nodes[ahead];
    AiConnection* plain = nullptr;
    u8 hop = path->nextHop[ahead][dest];
    if (hop != AI_NONE8 && hop < node.linkCount) plain = node.links[hop];
    AiConnection* link = nullptr;
    int route = ch->route;
    if (route == AI_NONE8 || route >= path->routeCount) {
        link = plain;
    } else {
        const AiRoute& r = path->routes[route];
        if (!aiRouteHas(node.routes, route) || r.nodeCount == 0 || r.local[ahead] >= r.nodeCount) return nullptr;
        // At an exit the plain hop is taken only if it really leaves the route; if it stays on it,
        // the route's own table decides.
        if (aiRouteHas(node.routeExits, route) && plain && !aiRouteHas(plain->routes, route)) {
            link = plain;
        } else {
            int target = -1;
            if (r.local[dest] < r.nodeCount) {
                target = dest;
            } else {
                // The destination is off the route, so aim for the gateway with the lowest sum of
                // both legs, the same rule as in ViaGateways, but here the gateway itself is
                // needed.
                f32 best = AI_FLT_MAX;
                for (u32 i = 0; i < r.gatewayCount; ++i) {
                    int g = r.gateways[i];
                    if (r.local[g] >= r.nodeCount) continue;
                    f32 a = aiPathCost(path, ahead, g, route, 0);
                    f32 b = a < AI_FLT_MAX ? aiPathCost(path, g, dest, AI_NONE8, 1u << route) : AI_FLT_MAX;
                    if (a < AI_FLT_MAX && b < AI_FLT_MAX && a + b < best) {
                        best = a + b;
                        target = g;
                    }
                }
            }
            if (target < 0) return nullptr;
            u8 rh = r.nextHop[r.local[ahead]][r.local[target]];
            if (rh == AI_NONE8 || rh >= node.linkCount) return nullptr;
            link = node.links[rh];
        }
    }
    if (link && direction) *direction = link->a != ahead ? 1 : 0;
    return link;
}

// Brings a node attached to a scene object up to date: visibility first, then position and
// heights, then the geometry of its links. The refreshed bit makes it do the work once until that
// bit is cleared again.
void aiRefreshNode(AiLevel*, AiPath* path, int index) {
    if (!path || index < 0 || index >= path->nodeCount) return;
    AiNode& n = path->nodes[index];
    const AiSceneHooks* h = aiSceneHooks();
    if (!n.attached || !h->matrix) return;
    u32 bit = 1u << (index & 31);
    if (path->refreshed[index >> 5] & bit) return;
    path->refreshed[index >> 5] |= bit;
    // Without a visibility hook the object counts as visible.
    bool visible = h->visible ? h->visible(n.object) != 0 : true;
    if ((n.flags & AI_NODE_HIDDEN) && visible) {
        n.flags &= ~AI_NODE_HIDDEN;
        for (u32 k = 0; k < n.linkCount; ++k) {
            AiConnection* c = n.links[k];
            // A link stays hidden while its other end is, so it reopens only when the second of
            // the two nodes comes back.
            if (path->nodes[aiOtherEnd(c, index)].flags & AI_NODE_HIDDEN) continue;
            c->dir[0] &= ~AI_DIR_HIDDEN;
            c->dir[1] &= ~AI_DIR_HIDDEN;
        }
    }
    if (!visible) {
        n.flags |= AI_NODE_HIDDEN;
        for (u32 k = 0; k < n.linkCount; ++k) {
            n.links[k]->dir[0] |= AI_DIR_HIDDEN;
            n.links[k]->dir[1] |= AI_DIR_HIDDEN;
        }
        // A hidden node keeps its last position, and its links keep their last length and yaw.
        return;
    }
    VuMtx m;
    h->matrix(n.object, &m);
    VxVec old = n.position;
    VxVecMtxTransform(&n.position, &n.objectOffset, &m);
    n.bottom = n.position.y + n.bottomRel;
    n.top = n.position.y + n.topRel;
    // Each link is worked out from both ends as they stand. If both are attached, the first
    // refresh still sees the other end's old position, and the second one, made by RefreshEnds,
    // puts that right.
    for (u32 k = 0; k < n.linkCount; ++k) {
        AiConnection* c = n.links[k];
        const AiNode& a = path->nodes[c->a];
        const AiNode& b = path->nodes[c->b];
        f32 dx = b.position.x - a.position.x, dz = b.position.z - a.position.z;
        f32 len = VxSqrt(dx * dx + dz * dz);
        // The length is used as a divisor for t, so two nodes at the same spot get a tiny length
        // instead of zero.
        c->length = len > 0.0f ? len : 0.00001f;
        c->yaw = (u16)aiAngleOf(dx, dz);
        if (c->maxGap != 0.0f) {
            // The gap is what remains between the circles. With radii 1 and 1 and maxGap 2, the
            // link breaks once the length exceeds 4 and mends when the nodes come closer again. A
            // maxGap of 0 switches the check off.
            if (a.radius + b.radius + c->maxGap < c->length) {
                c->dir[0] |= AI_DIR_BROKEN;
                c->dir[1] |= AI_DIR_BROKEN;
            } else {
                c->dir[0] &= ~AI_DIR_BROKEN;
                c->dir[1] &= ~AI_DIR_BROKEN;
            }
        }
    }
    bool moved = old.x != n.position.x || old.y != n.position.y || old.z != n.position.z;
    // An object in the middle of an animation counts as moving even in a frame where its node
    // stayed on the spot.
    if (!moved && h->animating && h->animating(n.object)) moved = true;
    if (moved) n.flags |= AI_NODE_MOVED;
    else n.flags &= ~AI_NODE_MOVED;
}

// Spreads the search over calls: each one probes a few entries from a cursor and keeps the best in
// the character. The result is therefore the nearest seen so far and may lag until the cursor has
// gone round.
int aiNearestNode(AiCharacter* ch, AiPath* path, const VxVec* point) {
    if (!ch || !path || !point || path->nodeCount == 0) return AI_NONE8;
    bool exits = path->exitCount > 0 && (ch->trackFlags & AI_TRACK_EXITS);
    int count = exits ? path->exitCount : path->nodeCount;
    // Cursor and nearestNode index the list in use, exits or nodes; this turns such an index into
    // a node number.
    auto nodeOf = [&](int i) { return exits ? (int)path->exits[i].node : i; };
    if (ch->exitCursor >= count) ch->exitCursor = 0;
    // Neither field is reset when the character changes path, so an index too large for the
    // present list is dropped here.
    if (ch->nearestNode != AI_NONE8 && ch->nearestNode >= count) ch->nearestNode = AI_NONE8;
    // The kept entry is measured again on each call, because the point may have moved since it was
    // chosen.
    f32 best = ch->nearestNode != AI_NONE8
                   ? VxVecDistSqNoDiff(point, &path->nodes[nodeOf(ch->nearestNode)].position)
                   : AI_FLT_MAX;
    int start = ch->exitCursor;
    for (int k = 0; k < AI_NEAREST_PROBES; ++k) {
        int i = ch->exitCursor;
        f32 d = VxVecDistSqNoDiff(point, &path->nodes[nodeOf(i)].position);
        if (ch->nearestNode == AI_NONE8 || d < best) {
            best = d;
            ch->nearestNode = (u8)i;
        }
        ch->exitCursor = (u8)((i + 1) % count);
        if (exits && ch->exitCursor == start) break;
    }
    return ch->nearestNode == AI_NONE8 ? AI_NONE8 : nodeOf(ch->nearestNode);
}

// Looks at the exits in one go, unlike aiNearestNode, and keeps nothing between calls. Either
// output may be null; the distance is squared.
int aiNearestExit(AiPath* path, const VxVec* point, int* node, f32* distanceSq) {
    if (!path || !point || path->exitCount == 0) return 0;
    int bestNode = -1;
    f32 best = AI_FLT_MAX;
    for (u32 i = 0; i < path->exitCount; ++i) {
        int n = path->exits[i].node;
        f32 d = VxVecDistSqNoDiff(point, &path->nodes[n].position);
        if (bestNode < 0 || d < best) {
            best = d;
            bestNode = n;
        }
    }
    if (node) *node = bestNode;
    if (distanceSq) *distanceSq = best;
    return 1;
}

// Moves the character to another path through the exit at the nearer end of its connection. The
// new path starts without a connection, so the next aiUpdatePathPosition has to find one. Returns
// 1 only if the path changed.
int aiChangePathByExit(AiLevel* level, AiCharacter* ch, AiBody* body) {
    if (!level || !level->network || !ch || !ch->path || !ch->connection || !body) return 0;
    AiPath* path = ch->path;
    const AiConnection* c = ch->connection;
    const AiNode& a = path->nodes[c->a];
    const AiNode& b = path->nodes[c->b];
    f32 da = VxVecDistSqNoDiff(&body->position, &a.position) - a.radius;
    f32 db = VxVecDistSqNoDiff(&body->position, &b.position) - b.radius;
    const AiNode& n = da < db ? a : b;
    if (n.exit == AI_NONE8 || n.exit >= path->exitCount) return 0;
    u16 g = path->exits[n.exit].group;
    if (g >= level->network->groupCount) return 0;
    const AiPathGroup& group = level->network->groups[g];
    AiPath* to = nullptr;
    // The path that holds the move target is preferred whenever this exit leads to it; only then
    // is the choice made by distance.
    for (u32 i = 0; i < group.count; ++i)
        if (group.paths[i] == ch->movePathPos.path) to = group.paths[i];
    if (!to) {
        f32 best = AI_FLT_MAX;
        for (u32 i = 0; i < group.count; ++i) {
            int node;
            f32 d;
            // Otherwise the path wins whose closest exit lies nearest to the target, so a chain of
            // paths is crossed one exit at a time.
            if (aiNearestExit(group.paths[i], &ch->moveTarget, &node, &d) && (!to || d < best)) {
                best = d;
                to = group.paths[i];
            }
        }
    }
    if (!to || to == ch->path) return 0;
    aiSetPath(ch, to);
    return 1;
}

// Returns 0 if the target already has a place on the character's path, 1 if it was moved to a
// node, and -1 if no usable node was found; in that last case the target is unchanged.
int aiSnapTarget(AiCharacter* ch, AiBody*) {
    if (!ch || !ch->path) return -1;
    if (ch->movePathPos.path == ch->path && ch->movePathPos.connection) return 0;
    int node = aiNearestNode(ch, ch->path, &ch->moveTarget);
    if (node == AI_NONE8) return -1;
    const AiNode& n = ch->path->nodes[node];
    if (n.linkCount == 0) return -1;
    ch->moveTarget = n.position;
    ch->moveStop = 0.0f;
    // Stops 1 unit inside the node's circle but never asks for less than 1: radius 3 gives 2,
    // radius 1.5 gives 1.
    ch->moveDistance = n.radius - 1.0f > 1.0f ? n.radius - 1.0f : 1.0f;
    AiPathPos& p = ch->movePathPos;
    p.path = ch->path;
    p.connection = n.links[0];
    bool isA = p.connection->a == node;
    // Direction 1 runs from b to a, so the place heads into the node at whichever end it lies,
    // with t at that same end.
    p.direction = isA ? 1 : 0;
    p.t = isA ? 0.0f : 1.0f;
    p.offset = 0.0f;
    return 1;
}

// Gives an intermediate point while the target lies on another connection. Returns 0 once both
// share one, when the target can be approached directly.
int aiNextNodePosition(AiCharacter* ch, VxVec* out) {
    if (!ch || !ch->path || ch->connection == ch->movePathPos.connection) return 0;
    int dir = 0;
    AiConnection* link = aiNextLink(ch, &dir);
    if (!link) return 0;
    // The direction leads away from the node ahead, so the end picked here is the one the link
    // leaves from: the node ahead itself.
    if (out) *out = ch->path->nodes[dir ? link->b : link->a].position;
    return 1;
}

// Finds a point a given distance along the network from a position, shifted sideways. Flag bit 1
// (value 2) reads the distance as a fraction of the connection's length; bit 0 (value 1) reads the
// width as a fraction of the corridor's half width.
void aiPointAlongPath(AiCharacter* ch, const VxVec* from, const VxVec* direction, f32 distance, f32 width,
                      u32 flags, VxVec* out) {
    if (!out) return;
    if (!ch || !ch->path || !ch->connection || !from || !direction) {
        // With no connection to follow, the body's own position is the answer; without a body, out
        // keeps its value, so the caller should set it beforehand.
        if (ch && ch->body) *out = ch->body->position;
        return;
    }
    AiPath* path = ch->path;
    AiConnection* c = ch->connection;
    // Order the ends by the direction: s first, e second.
    VxVec ab;
    VxVecSub(&ab, &path->nodes[c->b].position, &path->nodes[c->a].position);
    bool forward = VxVecDot(&ab, direction) >= 0.0f;
    int s = forward ? c->a : c->b, e = forward ? c->b : c->a;
    VxVec se, sp;
    VxVecSub(&se, &path->nodes[e].position, &path->nodes[s].position);
    VxVecSub(&sp, from, &path->nodes[s].position);
    f32 len = VxVecLength(&se);
    // The starting position is projected onto the connection, so a character standing off the
    // centre line still measures its distance along it.
    f32 along = len > 0.0f ? VxVecDot(&sp, &se) / len : 0.0f;
    along += (flags & 2) ? distance * c->length : distance;
    if (along > len) {
        // Run on into the link of the far end that best follows the direction.
        const AiNode& far = path->nodes[e];
        AiConnection* next = nullptr;
        f32 bestDot = -AI_FLT_MAX;
        for (u32 k = 0; k < far.linkCount; ++k) {
            AiConnection* l = far.links[k];
            // A link that is blocked or closed in either direction is left out, whichever way it
            // would be travelled.
            if (l == c || ((l->dir[0] | l->dir[1]) & (AI_DIR_BLOCKED | AI_DIR_CLOSED))) continue;
            VxVec d;
            VxVecSub(&d, &path->nodes[aiOtherEnd(l, e)].position, &far.position);
            VxVecNormalise(&d, &d);
            f32 dot = VxVecDot(&d, direction);
            if (dot > bestDot) {
                bestDot = dot;
                next = l;
            }
        }
        if (next) {
            // Only the remainder counts on the next link: with a length of 10 and 13 to go, the
            // point lies 3 into it. One link is followed at most; anything beyond its end, or
            // beyond e when no link fits, is cut off by the clamp below.
            along -= len;
            c = next;
            s = e;
            e = aiOtherEnd(next, s);
            VxVecSub(&se, &path->nodes[e].position, &path->nodes[s].position);
            len = VxVecLength(&se);
        }
    }
    along = Clamp(along, 0.0f, len);
    f32 t = len > 0.0f ? along / len : 0.0f;
    // The half width blends between the two radii: radius 2 at the start and 4 at the end give 2.5
    // at t = 0.25. Limiting the shift to it keeps the point between the two sides.
    f32 half = path->nodes[s].radius * (1.0f - t) + path->nodes[e].radius * t;
    f32 lateral = (flags & 1) ? width * half : width;
    lateral = Clamp(lateral, -half, half);
    VxVec dir;
    VxVecNormalise(&dir, &se);
    VxVecAddScaled(out, &path->nodes[s].position, &se, t);
    // (dir.z, -dir.x) is at right angles to the run, so heading along +z a positive width moves
    // the point towards +x.
    out->x += dir.z * lateral;
    out->z -= dir.x * lateral;
}

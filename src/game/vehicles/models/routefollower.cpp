// routefollower: attaching, the decision memory, the link decisions, the
// pedestrian step and the vehicle track (routefollower.h says how a user
// drives one).
//
// A link joins a point of one spline to the point of another that lies at
// the same place: passing the linking point, a follower goes on from the
// target point instead. So the point after a linking point whose link is
// taken is the point after the target (or, when the target links on too and
// that link is taken, after its target).
#include "game/vehicles/models/routefollower.h"

#include <cmath>

#include "vx2api/vxmath/vxrand.h"

namespace {

constexpr u32 kDecision = 0x1;
constexpr u32 kAgeShift = 1;
constexpr u32 kAgeMask = 0x3 << kAgeShift;
constexpr u32 kAgeFresh = 2;

struct Place {
    u16 spline;
    u16 point;
};

f32 DistXZ(const VuVec& a, const VxVec& b) {
    const f32 dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

VuVec Up() { return VuVec(0.0f, 1.0f, 0.0f); }

// The nearest point to p over every spline that is not terminal and has
// more than four points, for a network without a grid: horizontally, and
// with dir only within radius among points whose travel does not oppose it.
bool SearchAll(const RouteNetwork* net, const VuVec* p, const VuVec* dir, f32 radius, u16 exclude, u16* outSpline,
               u16* outPoint) {
    f32 best = 3.4028235e38f;
    bool found = false;
    for (u32 s = 0; s < net->splineCount; ++s) {
        const RouteSpline& r = net->splines[s];
        if (s == exclude || r.Terminal() || r.pointCount < ROUTE_GRID_MIN_POINTS || !r.points) continue;
        for (u32 i = 0; i < r.pointCount; ++i) {
            const VuVec at = RoutePointPosition(r, (u16)i);
            const f32 d = DistXZ(at, *p);
            if (!(d < best) || (dir && !(d <= radius))) continue;
            if (dir) {
                const VuVec travel = RouteTravelDirection(r.points[i].heading);
                if (VxVecDot(&travel, dir) < 0.0f) continue;
            }
            best = d;
            *outSpline = (u16)s;
            *outPoint = (u16)i;
            found = true;
        }
    }
    return found;
}

// The network Attach and its kin search: the footpaths for kind 0, the
// roads otherwise.
RouteNetwork* AttachNetwork(u32 kind) { return RouteNetwork::Get(kind == ROUTE_PEDESTRIAN ? ROUTE_PEDESTRIAN : ROUTE_VEHICLE, 0); }

}  // namespace

RouteNetwork* RouteFollower::Network() const { return RouteNetwork::Get(kind, spareIndex); }

bool RouteFollower::AttachToPoint(const VuVec* from, const RouteSpline* s, u16 splineIndex, u16 pointIndex) {
    if (!s || !s->points || pointIndex >= s->pointCount) return false;
    const u16 heading = s->points[pointIndex].heading;
    toPoint = RoutePointPosition(*s, pointIndex);
    fromPoint = from ? *from : toPoint;
    lane = s->lane;
    spline = splineIndex;
    point = pointIndex;
    fromSide = toSide = RouteSideVector(heading);
    fromDirection = toDirection = RouteTravelDirection(heading);
    linkChance = ROUTE_LINK_CHANCE;
    flags &= (u8)~(ROUTE_FOLLOW_END | ROUTE_FOLLOW_CHANGED);
    if (kind != ROUTE_PEDESTRIAN) {
        farPoint = toPoint;
        farLane = s->lane;
        lane2 = s->lane2;
    }
    return true;
}

bool RouteFollower::Attach(const VuVec* p, bool excludeOwn) {
    RouteNetwork* net = AttachNetwork(kind);
    if (!p || !net || !net->splineCount) return false;
    const u16 exclude = excludeOwn ? spline : ROUTE_NONE;
    u16 s = 0, i = 0;
    const bool found = net->grid ? RouteNetwork::NearestPoint(net, p, &s, &i, exclude)
                                 : SearchAll(net, p, nullptr, 0.0f, exclude, &s, &i);
    return found && AttachToPoint(p, &net->splines[s], s, i);
}

bool RouteFollower::AttachAhead(const VuVec* p, const VuVec* dir, f32 radius, bool excludeOwn) {
    RouteNetwork* net = AttachNetwork(kind);
    if (!p || !dir || !net || !net->splineCount) return false;
    const u16 exclude = excludeOwn ? spline : ROUTE_NONE;
    u16 s = 0, i = 0;
    const bool found = net->grid ? RouteNetwork::NearestPointAhead(net, p, dir, radius, &s, &i, exclude)
                                 : SearchAll(net, p, dir, radius, exclude, &s, &i);
    return found && AttachToPoint(p, &net->splines[s], s, i);
}

bool RouteFollower::AttachToNode(const RouteNode* n) {
    RouteNetwork* net = AttachNetwork(kind);
    const RouteSpline* s = net && n ? net->Spline(n->spline) : nullptr;
    if (!s || n->point >= s->pointCount) return false;
    VuVec from;
    RouteNetwork::NodePosition(kind == ROUTE_PEDESTRIAN ? ROUTE_PEDESTRIAN : ROUTE_VEHICLE, n, &from, 0);
    return AttachToPoint(&from, s, n->spline, n->point);
}

void RouteFollower::AgeMemory() {
    for (RouteDecision& m : memory) {
        const u32 age = (m.flags & kAgeMask) >> kAgeShift;
        if (age > 0) m.flags = (m.flags & ~kAgeMask) | (age - 1) << kAgeShift;
    }
}

bool RouteFollower::Recall(u16 s, u16 link, bool* decision) {
    for (RouteDecision& m : memory)
        if ((m.flags & kAgeMask) && m.spline == s && m.link == link) {
            m.flags = (m.flags & ~kAgeMask) | kAgeFresh << kAgeShift;
            *decision = (m.flags & kDecision) != 0;
            return true;
        }
    return false;
}

void RouteFollower::Remember(u16 s, u16 link, bool decision) {
    for (RouteDecision& m : memory)
        if (!(m.flags & kAgeMask)) {
            m.spline = s;
            m.link = link;
            m.flags = (decision ? kDecision : 0) | kAgeFresh << kAgeShift;
            return;
        }
}

// What both decisions settle before their own rule: no link (no), a
// remembered decision, a red link for a follower that obeys lights (no,
// not remembered, so green is taken at the next ask), the spline's last
// point (yes). Open: the rule decides, and the caller remembers it.
RouteFollower::Settled RouteFollower::Settle(RouteNetwork* net, u16 s, u16 i, Open* open) {
    RouteSpline* sp = net ? net->Spline(s) : nullptr;
    const RouteLink* link = sp ? sp->LinkAt(i) : nullptr;
    if (!link) return SETTLED_NO;
    open->spline = sp;
    open->link = link;
    open->key = sp->points[i].link & 0xFF;
    bool decision;
    if (Recall(s, open->key, &decision)) return decision ? SETTLED_YES : SETTLED_NO;
    if ((flags & ROUTE_FOLLOW_LIGHTS) && link->Red()) return SETTLED_NO;
    if (i + 1 == sp->pointCount) return SETTLED_YES;
    return SETTLED_OPEN;
}

bool RouteFollower::ByChance() const {
    const f32 r = VxRandFloat();
    return r <= linkChance && linkChance > 0.0f;
}

bool RouteFollower::DecideOnFoot(RouteNetwork* net, u16 s, u16 i, const VuVec* goal) {
    Open o;
    const Settled settled = Settle(net, s, i, &o);
    if (settled != SETTLED_OPEN) return settled == SETTLED_YES;
    bool decision;
    if (goal) {
        const RouteSpline& t = *o.link->target;
        const VuVec after = RoutePointPosition(t, t.Next(o.link->point));
        const VuVec next = RoutePointPosition(*o.spline, o.spline->Next(i));
        decision = DistXZ(next, *goal) > DistXZ(after, *goal);
    } else {
        decision = ByChance();
    }
    Remember(s, o.key, decision);
    return decision;
}

bool RouteFollower::DecideByVehicle(RouteNetwork* net, u16 s, u16 i, const VuVec* goal) {
    Open o;
    const Settled settled = Settle(net, s, i, &o);
    if (settled != SETTLED_OPEN) return settled == SETTLED_YES;
    const RouteSpline& t = *o.link->target;
    const RouteSpline* sp = o.spline;
    const u16 c = sp->Next(i);
    const VuVec across = RouteTravelDirection(t.points[t.Next(o.link->point)].heading);
    const VuVec side = RouteSideVector(sp->points[c].heading);
    bool decision;
    if (VxVecDot(&across, &side) * turnBias < 0.0f || lane - ROUTE_LANE_MARGIN > std::fabs(lane * turnBias)) {
        decision = false;
    } else if (goal) {
        const VuVec toGoal = VuVec::FromVxVec(*goal).Sub(RoutePointPosition(*sp, c));
        const VuVec ahead = RouteTravelDirection(sp->points[c].heading);
        decision = VxVecDot(&toGoal, &across) > VxVecDot(&toGoal, &ahead);
    } else {
        decision = ByChance();
    }
    Remember(s, o.key, decision);
    return decision;
}

namespace {

// Where a follower goes on from a point whose link it takes: the link's
// target, and the target's target when that link is taken too.
Place Resolve(RouteFollower* f, RouteNetwork* net, Place at, const VuVec* goal) {
    for (int hop = 0; hop < 2; ++hop) {
        const RouteLink* link = net->splines[at.spline].LinkAt(at.point);
        if (!link || !f->DecideByVehicle(net, at.spline, at.point, goal)) break;
        at = Place{link->TargetIndex(), link->point};
    }
    return at;
}

// The point after a point, along the links the follower takes.
Place Successor(RouteFollower* f, RouteNetwork* net, Place at, const VuVec* goal) {
    at = Resolve(f, net, at, goal);
    return Place{at.spline, net->splines[at.spline].Next(at.point)};
}

}  // namespace

void RouteFollower::Advance(const VuVec* goal, bool forward) {
    RouteNetwork* net = Network();
    RouteSpline* sp = net ? net->Spline(spline) : nullptr;
    if (!sp || point >= sp->pointCount) return;
    AgeMemory();
    flags &= (u8)~ROUTE_FOLLOW_CHANGED;
    u16 nextSpline = spline;
    const RouteSpline* ns = sp;
    u16 n = forward ? sp->Next(point) : sp->Previous(point);
    if (const RouteLink* link = sp->LinkAt(n)) {
        if (DecideOnFoot(net, spline, n, goal)) {
            ns = link->target;
            nextSpline = link->TargetIndex();
            n = link->point;
            lane = ns->lane;
            flags |= ROUTE_FOLLOW_CHANGED;
        }
    } else if (forward && n + 1 == sp->pointCount && sp->Terminal()) {
        flags |= ROUTE_FOLLOW_END;
    }
    const u16 here = sp->points[point].heading, there = ns->points[n].heading;
    fromPoint = RoutePointPosition(*sp, point);
    fromSide = RouteSideVector(here);
    fromDirection = RouteTravelDirection(here);
    toPoint = RoutePointPosition(*ns, n);
    toSide = RouteSideVector(there);
    toDirection = RouteTravelDirection(there);
    spline = nextSpline;
    point = n;
}

void RouteFollower::Track(const VuVec* position, f32 nearDist, f32 farDist, const VuVec* goal) {
    RouteNetwork* net = Network();
    RouteSpline* sp = net ? net->Spline(spline) : nullptr;
    if (!position || !sp || point >= sp->pointCount) return;
    AgeMemory();

    // The two points behind, the current one and two ahead; the vehicle is
    // on the last of them that it has passed.
    Place candidates[5];
    candidates[2] = Place{spline, point};
    candidates[1] = Place{spline, sp->Previous(point)};
    candidates[0] = Place{spline, sp->Previous(candidates[1].point)};
    candidates[3] = Successor(this, net, candidates[2], goal);
    candidates[4] = Successor(this, net, candidates[3], goal);
    int chosen = -1;
    VuVec d;
    VuVec at;
    for (int k = 0; k < 5; ++k) {
        const RouteSpline& r = net->splines[candidates[k].spline];
        const VuVec p = RoutePointPosition(r, candidates[k].point);
        const VuVec travel = RouteTravelDirection(r.points[candidates[k].point].heading);
        const VuVec off = position->Sub(p);
        if (VxVecDot(&off, &travel) >= 0.0f) {
            chosen = k;
            d = travel;
            at = p;
        }
    }
    if (chosen < 0) return;
    const Place here = candidates[chosen];
    const RouteSpline& cs = net->splines[here.spline];
    spline = here.spline;
    point = here.point;
    const VuVec off = position->Sub(at);
    fromPoint = at.Add(d.Scale(VxVecDot(&off, &d)));
    fromDirection = d;
    fromSide.Cross(Up(), d);
    fromSide.w = 1.0f;
    lane = cs.lane;
    lane2 = cs.lane2;

    // The first segment runs from the position on the road to the next point.
    Place walk = Successor(this, net, here, goal);
    const VuVec end = RoutePointPosition(net->splines[walk.spline], walk.point);
    const VuVec toEnd = end.Sub(fromPoint);
    const f32 first = VxVecDot(&toEnd, &d);
    f32 nearLeft = nearDist, farLeft = farDist;
    bool nearFound = false, farFound = false;
    VuVec reached = end;
    VuVec reachedSide = RouteSideVector(net->splines[walk.spline].points[walk.point].heading);
    farLane = lane;
    if (farLeft >= first) {
        farLeft -= first;
    } else {
        farPoint = fromPoint.Add(d.Scale(farLeft));
        farSide = fromSide;
        farLeft = 0.0f;
        farFound = true;
    }
    // A near distance that ends exactly at a segment's end gives that end
    // (taken on as 0 it would leave the near point at the vehicle).
    if (nearLeft > first) {
        nearLeft -= first;
    } else {
        toPoint = fromPoint.Add(d.Scale(nearLeft));
        nearLeft = 0.0f;
        nearFound = true;
    }

    // Then point by point along the links taken, for as far as the far
    // distance reaches (and never more than ROUTE_WALK_POINTS_MAX points).
    for (int steps = 0; farLeft > 0.0f; ++steps) {
        walk = Resolve(this, net, walk, goal);
        const RouteSpline& r = net->splines[walk.spline];
        const SplinePoint& p = r.points[walk.point];
        const VuVec pos = RoutePointPosition(r, walk.point);
        const VuVec travel = RouteTravelDirection(p.heading);
        const f32 segment = (f32)p.length * ROUTE_HEIGHT_UNIT;
        farLane = r.lane;
        if (steps == ROUTE_WALK_POINTS_MAX) {
            farPoint = pos;
            farSide = RouteSideVector(p.heading);
            farFound = true;
            break;
        }
        if (nearLeft > segment || nearLeft <= 0.0f) {
            nearLeft -= segment;
        } else {
            toPoint = pos.Add(travel.Scale(nearLeft));
            nearLeft = 0.0f;
            nearFound = true;
        }
        if (farLeft < segment) {
            farPoint = pos.Add(travel.Scale(farLeft));
            farSide = RouteSideVector(p.heading);
            farFound = true;
            break;
        }
        farLeft -= segment;
        walk.point = r.Next(walk.point);
        reached = RoutePointPosition(r, walk.point);
        reachedSide = RouteSideVector(r.points[walk.point].heading);
    }
    // A far distance that ran out exactly at the end of a segment.
    if (!farFound) {
        farPoint = reached;
        farSide = reachedSide;
    }
    if (!nearFound) toPoint = fromPoint;
}

void RouteFollower::InitForVehicles() {
    kind = ROUTE_VEHICLE;
    farPoint = VuVec(0.0f, 0.0f, 0.0f);
    farSide = VuVec(0.0f, 0.0f, 1.0f);
    farLane = 0.0f;
    lane2 = 0.0f;
    spareLanes[0] = spareLanes[1] = 0.0f;
    turnBias = 0.0f;
}

void RouteFollower::CopyFrom(const RouteFollower& s) {
    toPoint = s.toPoint;
    fromPoint = s.fromPoint;
    fromSide = s.fromSide;
    toSide = s.toSide;
    fromDirection = s.fromDirection;
    toDirection = s.toDirection;
    lane = s.lane;
    linkChance = s.linkChance;
    spline = s.spline;
    point = s.point;
    kind = s.kind;
    flags = (u8)((flags & ~7u) | (s.flags & 7u));
    spareIndex = s.spareIndex;
    laneCounter = s.laneCounter;
    for (int i = 0; i < ROUTE_MEMORY_SLOTS; ++i) memory[i] = s.memory[i];
}

bool RouteFollower::AttachToSpareStart() {
    RouteNetwork* net = Network();
    if (!net || !net->splines || net->splineCount == 0) return false;
    return AttachToPoint(nullptr, &net->splines[0], 0, 0);
}

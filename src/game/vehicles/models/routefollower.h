#pragma once
// A cursor on a route network (base/routenetwork.h): pedestrians step it
// from point to point along the footpaths; vehicles track it along the
// roads, where it projects the vehicle onto the road and gives two
// look-ahead points, the vehicle's target and its next point.
//
// How a user drives one:
// 1. Own a RouteFollower (it lives with its owner; nothing is freed), set
//    kind (ROUTE_PEDESTRIAN, ROUTE_VEHICLE, or ROUTE_SPARE with spareIndex),
//    set ROUTE_FOLLOW_LIGHTS in flags to stop at red links, and for vehicles
//    turnBias (the side toward which links may be taken: its sign against
//    the link's side, 0 lets any through).
// 2. Attach it once: by position (Attach), by position and heading
//    (AttachAhead), at a node (AttachToNode) or at a known point
//    (AttachToPoint). False means nothing lay within reach and the follower
//    is unchanged.
// 3. Every frame: a pedestrian calls Advance when it reaches toPoint and
//    walks from fromPoint to toPoint; ROUTE_FOLLOW_END says a terminal
//    footpath ended, ROUTE_FOLLOW_CHANGED that the step took a link. A
//    vehicle calls Track with its position and two distances and drives to
//    toPoint (the near point) with farPoint beyond it.
// At each point with a link the follower decides whether to branch: never
// onto a red link when it obeys lights; always at the last point of a
// spline; else toward the goal when one is given, or by linkChance. A
// decision is remembered (8 slots) for as long as each step or track asks
// for it again, so the follower does not change its mind from frame to
// frame; one call that does not ask lets it go.
//
// Main thread only. A follower on an empty network (or a spare one, which is
// never loaded) does nothing.
#include "game/vehicles/base/routenetwork.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

constexpr u8 ROUTE_FOLLOW_END = 0x1;      // a terminal footpath's last point was reached
constexpr u8 ROUTE_FOLLOW_CHANGED = 0x2;  // the last step took a link
constexpr u8 ROUTE_FOLLOW_LIGHTS = 0x4;   // obeys traffic lights (set by the owner)
constexpr int ROUTE_MEMORY_SLOTS = 8;
constexpr f32 ROUTE_LINK_CHANCE = 0.5f;   // after attaching
constexpr f32 ROUTE_LANE_MARGIN = 5.0f;   // of the vehicles' lane test
// Points a look-ahead walk passes at the most: links that lead round in a
// circle of short or empty segments end the walk there.
constexpr int ROUTE_WALK_POINTS_MAX = 1024;

struct RouteDecision {
    u16 spline = 0;
    u16 link = 0;
    u32 flags = 0;    // bit 0 the decision, bits 1 and 2 its age (0 a free slot)
};

struct RouteFollower {
    VuVec toPoint;         // pedestrians: the point walked to; vehicles: the near look-ahead point
    VuVec fromPoint;       // pedestrians: the point just left; vehicles: the position on the road
    VuVec fromSide;        // side vector at the from point
    VuVec toSide;
    VuVec fromDirection;   // travel direction at the from point
    VuVec toDirection;
    f32 lane = 0.0f;       // the current spline's lane value
    f32 linkChance = ROUTE_LINK_CHANCE;
    u16 spline = 0;
    u16 point = 0;
    u32 kind = ROUTE_PEDESTRIAN;
    u8 flags = 0;
    u8 spareIndex = 0;
    s8 laneCounter = 0;    // spare networks only
    RouteDecision memory[ROUTE_MEMORY_SLOTS];
    // The vehicle part.
    VuVec farPoint;
    VuVec farSide;
    f32 farLane = 0.0f;
    f32 lane2 = 0.0f;      // the current spline's second lane value
    f32 spareLanes[2] = {0.0f, 0.0f};
    f32 turnBias = 0.0f;

    // A vehicle's follower: on the roads, its vehicle part cleared.
    void InitForVehicles();
    // The base part of another follower (points, sides, directions, lane,
    // link chance, place, network, the three low flag bits, spare network,
    // lane counter and the decision memory); the vehicle part stays.
    void CopyFrom(const RouteFollower& source);
    // At the first point of the spare network's first spline. False when
    // that network holds none.
    bool AttachToSpareStart();
    // The network this follower walks: kind 0 the footpaths, kind 2 its
    // spare slot, any other the roads.
    RouteNetwork* Network() const;
    // Puts the follower on point of spline s (index spline), coming from
    // from. False when the point does not exist.
    bool AttachToPoint(const VuVec* from, const RouteSpline* s, u16 spline, u16 point);
    // At the nearest point to p (of the footpaths for kind 0, the roads
    // otherwise), passing over the current spline when excludeOwn is set.
    bool Attach(const VuVec* p, bool excludeOwn);
    // The same within radius among points whose travel does not oppose dir.
    bool AttachAhead(const VuVec* p, const VuVec* dir, f32 radius, bool excludeOwn);
    // At the node's spline point, coming from the node's position.
    bool AttachToNode(const RouteNode* n);
    // One pedestrian step forward or back, toward goal when one is given.
    void Advance(const VuVec* goal, bool forward);
    // Projects a vehicle at position onto the road and sets toPoint, farPoint,
    // farSide and farLane nearDist and farDist along it, toward goal when one
    // is given.
    void Track(const VuVec* position, f32 nearDist, f32 farDist, const VuVec* goal);

    // The decision memory (public for the owners' tests of their rules).
    void AgeMemory();
    bool Recall(u16 spline, u16 link, bool* decision);
    void Remember(u16 spline, u16 link, bool decision);
    // Whether to take the link at point i of spline s: on foot and by
    // vehicle (see the opening comment).
    bool DecideOnFoot(RouteNetwork* net, u16 s, u16 i, const VuVec* goal);
    bool DecideByVehicle(RouteNetwork* net, u16 s, u16 i, const VuVec* goal);

private:
    enum Settled { SETTLED_NO, SETTLED_YES, SETTLED_OPEN };
    struct Open {
        const RouteSpline* spline = nullptr;
        const RouteLink* link = nullptr;
        u16 key = 0;
    };
    Settled Settle(RouteNetwork* net, u16 s, u16 i, Open* open);
    bool ByChance() const;
};

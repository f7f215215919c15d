#pragma once
// Route networks: the level's road and footpath graphs, which traffic,
// pedestrians, patrols, aircraft on roads and scripted vehicles follow.
//
// A level has two: the footpaths (kind ROUTE_PEDESTRIAN, "PSpline.rn") and
// the roads (kind ROUTE_VEHICLE, "VSpline.rn"), loaded from the level's data
// folder while the level loads and kept in level memory until the next one.
// Kind ROUTE_SPARE names one of four further slots by a one-byte id; none is
// ever loaded, so a spare request finds nothing.
//
// - A spline is a run of points; a point has a position (x, z, and a height
//   in hundredths above the spline's base height), a heading and the length
//   to the next point. Travel at a point runs along RouteTravelDirection of
//   its heading; RouteSideVector is square to it. After the last point a
//   spline goes on at point 0 unless a link takes it elsewhere.
// - A point may carry a link (low byte of its link word, ROUTE_NONE none):
//   a follower passing it may branch onto another spline at the link's
//   target point. The traffic lights set a link's red flag; a follower that
//   obeys lights does not take a red link.
// - A terminal spline (ROUTE_SPLINE_TERMINAL) is never found by the
//   nearest-point searches.
// - Nodes are free points tied to a spline point: spawn and destination
//   points. Junctions group the links the traffic lights switch
//   (routejunction.h). Markers are kept as read.
//
// What a user calls (main thread, once the level has loaded):
// - RouteNetwork::Get(kind, id) for the network itself (null for a spare);
//   its arrays and counts may be read freely, and Spline() checks an index.
// - RouteNetwork::NearestPoint / NearestPointAhead for the point nearest a
//   position (within one grid cell, RouteSearchRadius()).
// - RouteNetwork::NodesInBand / NodesInRing fill the network's result list
//   (at most 16 nodes), read with GetResults; NodePosition and NodeDirection
//   place a node.
// - To move along a network, use a RouteFollower (models/routefollower.h).
// The program calls RouteNetworksReset, RouteNetwork::SetWorldSize (the
// level-local WorldRoadNetworkSize) and RouteNetwork::Load; tests and tools
// read an image with RouteFileRead (routefile.h) and write files with
// routewriter.h.
//
// The grid: 32 x 32 cells over the world square (centred on the origin,
// side the world size), 16 entries a cell, each a run of consecutive points
// of one spline in that cell. Splines with fewer than 5 points, terminal
// splines, points outside the square, spline 767 and later and points 2048
// and later stay out of it (the entry has no room for them).
#include "game/vehicles/base/routejunction.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

constexpr u16 ROUTE_NONE = 0xFFFF;
constexpr int ROUTE_RESULTS_MAX = 16;
constexpr int ROUTE_SPARE_NETWORKS = 4;
constexpr u8 ROUTE_SPARE_NONE = 0xFF;
constexpr u32 ROUTE_FILE_VERSION = 0x19030700;

constexpr int ROUTE_GRID_SIDE = 32;
constexpr int ROUTE_GRID_CELLS = ROUTE_GRID_SIDE * ROUTE_GRID_SIDE;
constexpr int ROUTE_GRID_CELL_ENTRIES = 16;
constexpr u32 ROUTE_GRID_EMPTY = 0x2FF;       // spline field of an empty entry
constexpr u32 ROUTE_GRID_POINTS = 2048;       // point indexes an entry holds
constexpr int ROUTE_GRID_MIN_POINTS = 5;
constexpr f32 ROUTE_SEARCH_FRACTION = 0.03125f;  // of the world size: one cell

constexpr u8 ROUTE_SPLINE_TERMINAL = 0x1;
constexpr u16 ROUTE_LINK_RED = 0x8000;
constexpr u16 ROUTE_LINK_SPLINE = 0x7FFF;
constexpr f32 ROUTE_HEIGHT_UNIT = 0.01f;      // heights and lengths in hundredths
constexpr u8 ROUTE_NODE_VARIANT_DEFAULT = 2;

enum RouteKind : u32 { ROUTE_PEDESTRIAN = 0, ROUTE_VEHICLE = 1, ROUTE_SPARE = 2 };

struct SplinePoint {
    f32 x;
    f32 z;
    u16 length;   // to the next point, hundredths
    u16 heading;
    u16 link;     // low byte: a link of this spline; ROUTE_NONE none
    s16 height;   // hundredths above the spline's base height
};

struct RouteSpline;

struct RouteLink {
    RouteSpline* target;
    u16 point;    // on the target spline
    u16 spline;   // the target's index in bits 0..14, the red flag in bit 15

    u16 TargetIndex() const { return spline & ROUTE_LINK_SPLINE; }
    bool Red() const { return (spline & ROUTE_LINK_RED) != 0; }
    void SetRed(bool red) { spline = (u16)(red ? spline | ROUTE_LINK_RED : spline & ROUTE_LINK_SPLINE); }
};

struct RouteSpline {
    SplinePoint* points = nullptr;
    RouteLink* links = nullptr;
    u16 pointCount = 0;
    u8 linkCount = 0;
    u8 flags = 0;
    f32 lane = 1.0f;        // followers' lane value; the junction queries' radius
    f32 baseHeight = 0.0f;
    f32 lane2 = 0.0f;       // the vehicle followers' second lane value
    u16* extra = nullptr;   // one word a point, only when loaded with keepExtra

    bool Terminal() const { return (flags & ROUTE_SPLINE_TERMINAL) != 0; }
    // The link of point i, or null (no link, or i outside).
    const RouteLink* LinkAt(u16 i) const;
    RouteLink* LinkAt(u16 i);
    u16 Next(u16 i) const { return (u16)(i + 1 < pointCount ? i + 1 : 0); }
    u16 Previous(u16 i) const { return (u16)(i > 0 ? i - 1 : (pointCount ? pointCount - 1 : 0)); }
};

struct RouteNode {
    f32 x = 0.0f;
    f32 z = 0.0f;
    u8 kind = 0;      // bits 0..3
    u8 variant = ROUTE_NODE_VARIANT_DEFAULT;
    u16 spline = ROUTE_NONE;
    u16 point = ROUTE_NONE;
    s16 height = 0;   // hundredths above its spline's base height
};

struct RouteMarker {
    u16 first = 0;    // the file's value x 10, truncated
    u16 zero0 = 0;
    u16 second = 0;
    u16 zero1 = 0;
};

// The position of a point: (x, base height + height x 0.01, z).
VuVec RoutePointPosition(const RouteSpline& spline, u16 point);
// The travel direction of a heading: (0, 0, 1) turned about the up axis by
// heading + 49152.
VuVec RouteTravelDirection(u16 heading);
// (sin heading, 0, cos heading).
VuVec RouteSideVector(u16 heading);

struct RouteNetwork {
    RouteSpline* splines = nullptr;
    RouteNode* nodes = nullptr;
    RouteNode* results[ROUTE_RESULTS_MAX] = {};
    RouteJunction* junctions = nullptr;
    RouteMarker* markers = nullptr;
    u32* grid = nullptr;   // ROUTE_GRID_CELLS x ROUTE_GRID_CELL_ENTRIES; null when not built
    u16 splineCount = 0;
    u16 nodeCount = 0;
    u16 resultCount = 0;
    u16 junctionCount = 0;
    u16 markerCount = 0;

    // The spline of an index, or null outside.
    const RouteSpline* Spline(u16 index) const { return splines && index < splineCount ? &splines[index] : nullptr; }
    RouteSpline* Spline(u16 index) { return splines && index < splineCount ? &splines[index] : nullptr; }
    // The link of point i of spline s, or null.
    RouteLink* LinkAt(u16 s, u16 i);
    void Clear() { *this = RouteNetwork{}; }
    // Builds the search grid into cells (ROUTE_GRID_CELLS x
    // ROUTE_GRID_CELL_ENTRIES words, the world size set) and sets grid; file
    // names the network in the one warning about points left out of it.
    void BuildGrid(u32* cells, const char* file);

    // The world square shared by both networks (WorldRoadNetworkSize): half
    // of size and the search radius size / 32. A size that is not a number
    // above 0 is refused with a warning.
    static void SetWorldSize(f32 size);
    // Loads "<data folder>\<name>.rn" into net from the level heap: true when
    // the file held at least one spline. Then builds the grid (unless
    // keepExtra), clears the results and sets up the junctions' lights. A
    // missing file leaves the network empty without a word; a damaged one is
    // refused whole with one warning naming it. (The reader: routefile.cpp.)
    static bool Load(const char* name, RouteNetwork* net, bool keepExtra);
    // The same from a loader's cursor (the level loader's worker).
    static bool Load(const char* name, RouteNetwork* net, bool keepExtra, u8** cursor, u8* limit);

    // Kind 0 the footpaths, kind 2 the spare slot of id (none is loaded),
    // any other kind the roads.
    static RouteNetwork* Get(u32 kind, u8 id);
    // Up to 16 nodes whose horizontal distance from centre lies in
    // [inner, outer], scanned cyclically from a random node.
    static void NodesInBand(u32 kind, const VuVec* centre, f32 inner, f32 outer, u8 id);
    // Up to 16 nodes, in index order, within ra of a (horizontally) and
    // farther than rb from b.
    static void NodesInRing(u32 kind, const VuVec* a, f32 ra, const VuVec* b, f32 rb, u8 id);
    // The last range query's results and, when outCount is given, their
    // number (null and 0 without a network).
    static RouteNode** GetResults(u32 kind, u16* outCount, u8 id);
    // A node's position and the travel direction at its spline point; false
    // (out untouched for the direction) when the node names no point.
    static bool NodePosition(u32 kind, const RouteNode* n, VuVec* out, u8 id);
    static bool NodeDirection(u32 kind, const RouteNode* n, VuVec* out, u8 id);
    // The point nearest p (in three dimensions) within the search radius, in
    // p's cell or else its four edge neighbours; exclude names a spline to
    // pass over (ROUTE_NONE none). False without a grid or a point.
    static bool NearestPoint(const RouteNetwork* net, const VuVec* p, u16* outSpline, u16* outPoint, u16 exclude);
    // As NearestPoint within radius, counting only points whose travel
    // direction does not oppose dir.
    static bool NearestPointAhead(const RouteNetwork* net, const VuVec* p, const VuVec* dir, f32 radius,
                                  u16* outSpline, u16* outPoint, u16 exclude);
};

extern RouteNetwork g_pedestrianNetwork;  // PSpline
extern RouteNetwork g_vehicleNetwork;     // VSpline

// Clears both networks and the spare slots. The level load calls it before
// the networks load, and the end of a level cycle after the level heap is
// given back.
void RouteNetworksReset();
f32 RouteWorldSize();
f32 RouteWorldHalf();
f32 RouteSearchRadius();
// The version word of the last file read (ROUTE_FILE_VERSION is current).
u32 RouteFileVersionRead();
void RouteFileVersionSet(u32 version);

#pragma once
// The writer of ".rn" files beside their reader: the tests, the fuzz
// target's seeds and the sample level make their networks with it. It
// writes the current version, a descriptor for each of the six record types
// with every field the reader knows, and the records in the reader's order.
#include <string>
#include <vector>

#include "game/vehicles/base/routenetwork.h"

struct RouteWriterLink {
    u16 spline;
    u16 point;
};

struct RouteWriterSpline {
    std::vector<SplinePoint> points;   // written as they stand (link ROUTE_NONE for none)
    std::vector<RouteWriterLink> links;
    std::vector<f32> pointValues;      // tag 27, one a point, when the file has them
    f32 lane = 1.0f;
    f32 baseHeight = 0.0f;
    f32 lane2 = 0.0f;
    bool terminal = false;
};

struct RouteWriterJunction {
    u8 kind = JUNCTION_CROSSROADS;
    RouteJunctionEntry entries[JUNCTION_ENTRIES] = {};
    VxVec approachPoints[JUNCTION_APPROACHES] = {};
    VxVec approachDirections[JUNCTION_APPROACHES] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    f32 radius = 0.0f;
};

struct RouteWriterMarker {
    f32 first = 0.0f;
    u16 second = 0;
};

struct RouteWriterFile {
    u32 version = ROUTE_FILE_VERSION;
    u32 headerExtra = 0;        // bytes after the version word (the header's size is 4 + this)
    bool pointValues = false;   // every point record carries tag 27
    s32 unknownField = 0;       // above 0: every record starts with a field of tag 40 this long
    std::vector<RouteWriterSpline> splines;
    std::vector<RouteNode> nodes;
    std::vector<RouteWriterJunction> junctions;
    std::vector<RouteWriterMarker> markers;
};

// count points evenly from (x0, y, z0) to (x1, y, z1), both ends included.
std::vector<VxVec> RouteWriterLine(f32 x0, f32 z0, f32 x1, f32 z1, int count, f32 y = 0.0f);
// The heading whose travel direction is along (dx, dz).
u16 RouteHeadingOf(f32 dx, f32 dz);
// A spline through the given points (y is the height above baseHeight):
// each point's heading and length run to the next; the last one's to the
// first when closed, else it keeps the heading before it and length 0.
RouteWriterSpline RouteWriterPolyline(const std::vector<VxVec>& points, bool closed, f32 baseHeight = 0.0f);
// An open road through the points with its two lane values.
RouteWriterSpline RouteWriterRoad(const std::vector<VxVec>& points, f32 lane, f32 lane2);
// Sets the link word of point and appends the link; false when the spline
// already has 255 links or point lies outside.
bool RouteWriterAddLink(RouteWriterSpline* spline, u16 point, u16 targetSpline, u16 targetPoint);

// The file's bytes.
std::vector<u8> RouteFileImage(const RouteWriterFile& file);
// Writes the file to a data-folder name through the atomic writer: 1 when
// every byte made it.
int RouteFileSave(const char* name, const RouteWriterFile& file);

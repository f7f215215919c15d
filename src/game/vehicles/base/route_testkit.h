#pragma once
// Shared by the route tests: the town network written with the writer, a
// block of level memory, warnings kept rather than printed, and a fixture
// that reads a written file into a network.
//
// The town: four roads round the square from (-100, 0) to (100, 100), each
// a spline of points 10 apart whose last point links to the next road's
// first (they lie at the same place), so the four make a loop east, north,
// west and south; a road across the middle from (0, 0) north to (0, 100),
// linked from point 10 of the south road and linking at its end to point 10
// of the north road; a short road of three points and a terminal lane of
// six. Three nodes sit on points, one is free; a T-junction stands at
// (0, 0) with the turn-off as its first entry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/vehicles/base/routefile.h"
#include "game/vehicles/base/routewriter.h"
#include "game/vehicles/base/vehworld.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

namespace routetest {

constexpr f32 kWorld = 400.0f;
enum TownSpline : u16 { SOUTH = 0, EAST = 1, NORTH = 2, WEST = 3, MIDDLE = 4, SHORT = 5, LANE = 6 };

inline std::vector<std::string> g_warnings;
inline void KeepWarning(const char* text) { g_warnings.push_back(text ? text : ""); }

inline std::vector<VxVec> Line(f32 x0, f32 z0, f32 x1, f32 z1, int points) {
    return RouteWriterLine(x0, z0, x1, z1, points);
}

inline RouteWriterFile Town() {
    RouteWriterFile f;
    auto road = [&](const std::vector<VxVec>& points) { f.splines.push_back(RouteWriterRoad(points, 3.0f, 1.5f)); };
    road(Line(-100, 0, 100, 0, 21));
    road(Line(100, 0, 100, 100, 11));
    road(Line(100, 100, -100, 100, 21));
    road(Line(-100, 100, -100, 0, 11));
    road(Line(0, 0, 0, 100, 11));
    road(Line(150, 0, 150, 20, 3));
    road(Line(-60, -50, -10, -50, 6));
    f.splines[LANE].terminal = true;
    f.splines[SOUTH].baseHeight = 2.0f;
    RouteWriterAddLink(&f.splines[SOUTH], 20, EAST, 0);
    RouteWriterAddLink(&f.splines[SOUTH], 10, MIDDLE, 0);
    RouteWriterAddLink(&f.splines[EAST], 10, NORTH, 0);
    RouteWriterAddLink(&f.splines[NORTH], 20, WEST, 0);
    RouteWriterAddLink(&f.splines[WEST], 10, SOUTH, 0);
    RouteWriterAddLink(&f.splines[MIDDLE], 10, NORTH, 10);

    RouteNode n;
    n.x = -50, n.z = 0, n.spline = SOUTH, n.point = 5, n.height = 150;
    f.nodes.push_back(n);
    n.x = -50, n.z = 100, n.spline = NORTH, n.point = 15, n.height = 0, n.kind = 3, n.variant = 7;
    f.nodes.push_back(n);
    n.x = 0, n.z = 50, n.spline = MIDDLE, n.point = 5, n.kind = 1, n.variant = 0;
    f.nodes.push_back(n);
    f.nodes.push_back(RouteNode{70.0f, 70.0f});

    RouteWriterJunction j;
    j.kind = JUNCTION_T;
    j.entries[0] = {SOUTH, 1};
    j.entries[1] = {MIDDLE, 0};
    j.approachPoints[0] = {-10, 0, 0};
    j.approachPoints[1] = {10, 0, 0};
    j.approachPoints[2] = {0, 0, 10};
    j.approachDirections[0] = {1, 0, 0};
    j.approachDirections[1] = {-1, 0, 0};
    j.approachDirections[2] = {0, 0, -1};
    f.junctions.push_back(j);
    f.markers.push_back({12.34f, 7});
    return f;
}

// A block of level memory, 16-byte aligned.
class Memory {
public:
    explicit Memory(size_t size) : block_(new u8[size + 16]) {
        base_ = reinterpret_cast<u8*>(((uintptr_t)block_.get() + 15) & ~(uintptr_t)15);
        limit_ = base_ + size;
        cursor = base_;
    }
    u8* base() const { return base_; }
    u8* limit() const { return limit_; }
    u8* cursor;

private:
    std::unique_ptr<u8[]> block_;
    u8* base_;
    u8* limit_;
};

}  // namespace routetest

class RouteTest : public ::testing::Test {
protected:
    void SetUp() override {
        VxSineTableInit();
        RouteNetworksReset();
        RouteNetwork::SetWorldSize(routetest::kWorld);
        VehWorldSetLinks(nullptr);
        VxRandSetSeed(0x5EED);
        routetest::g_warnings.clear();
        savedSink_ = VxReportGetSink();
        VxReportSetSink([](VxReportKind, const char*) {});
        VxWarningHook = routetest::KeepWarning;
    }
    void TearDown() override {
        VxWarningHook = nullptr;
        VxReportSetSink(savedSink_);
        VehWorldSetLinks(nullptr);
        RouteNetworksReset();
    }
    RouteFileResult ReadImage(const std::vector<u8>& image, RouteNetwork* net = &g_vehicleNetwork,
                              bool keepExtra = false) {
        return RouteFileRead(image.data(), image.size(), "VSpline.rn", net, keepExtra, &memory_.cursor,
                             memory_.limit());
    }
    RouteFileResult Read(const RouteWriterFile& f, RouteNetwork* net = &g_vehicleNetwork, bool keepExtra = false) {
        image_ = RouteFileImage(f);
        return ReadImage(image_, net, keepExtra);
    }

    routetest::Memory memory_{4u << 20};
    std::vector<u8> image_;
    VxReportSink savedSink_ = nullptr;
};

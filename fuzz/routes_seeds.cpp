// Writes the seed inputs of the route network target with the ".rn" writer,
// each behind the mode byte the harness reads first (bit 0 keep the
// per-point values, bit 1 the footpaths, bit 2 the fake poles and
// quick-cast counts): a ring of roads with a turn-off, nodes, a T-junction
// and a marker; a crossroads; an unlit junction; the ring in an older
// version and with fields the reader does not know; kept per-point values;
// footpaths with a terminal path; a circle of empty segments; and the ring
// cut short.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "game/vehicles/base/routewriter.h"

namespace {

std::vector<VxVec> Line(f32 x0, f32 z0, f32 x1, f32 z1, int points) { return RouteWriterLine(x0, z0, x1, z1, points); }

RouteWriterFile Ring() {
    RouteWriterFile f;
    const f32 corners[5][2] = {{-60, -60}, {60, -60}, {60, 60}, {-60, 60}, {-60, -60}};
    for (int k = 0; k < 4; ++k)
        f.splines.push_back(RouteWriterPolyline(Line(corners[k][0], corners[k][1], corners[k + 1][0], corners[k + 1][1], 13),
                                                false));
    f.splines.push_back(RouteWriterPolyline(Line(0, -60, 0, 60, 13), false));
    for (u16 k = 0; k < 4; ++k) RouteWriterAddLink(&f.splines[k], 12, (u16)((k + 1) % 4), 0);
    RouteWriterAddLink(&f.splines[0], 6, 4, 0);
    RouteWriterAddLink(&f.splines[4], 12, 2, 6);
    f.splines[1].lane = 7.0f;
    for (u16 k = 0; k < 5; ++k) {
        RouteNode n;
        n.x = f.splines[k].points[3].x, n.z = f.splines[k].points[3].z, n.spline = k, n.point = 3, n.kind = (u8)k;
        f.nodes.push_back(n);
    }
    RouteWriterJunction j;
    j.kind = JUNCTION_T;
    j.entries[0] = {0, 1};
    j.entries[1] = {4, 0};
    j.approachPoints[0] = {-8, 0, -60};
    j.approachPoints[1] = {8, 0, -60};
    j.approachPoints[2] = {0, 0, -52};
    j.approachDirections[0] = {1, 0, 0};
    j.approachDirections[1] = {-1, 0, 0};
    j.approachDirections[2] = {0, 0, -1};
    f.junctions.push_back(j);
    f.markers.push_back({3.5f, 2});
    return f;
}

RouteWriterFile Crossing(u8 kind) {
    RouteWriterFile f;
    f.splines.push_back(RouteWriterPolyline(Line(-40, 0, 40, 0, 9), false));
    f.splines.push_back(RouteWriterPolyline(Line(0, -40, 0, 40, 9), false));
    RouteWriterJunction j;
    j.kind = kind;
    for (u16 e = 0; e < 8; ++e) {
        RouteWriterAddLink(&f.splines[e % 2], e / 2, (u16)(1 - e % 2), 4);
        j.entries[e] = {(u16)(e % 2), (u16)(e / 2)};
    }
    const VxVec points[4] = {{-20, 0, 0}, {20, 0, 0}, {0, 0, -20}, {0, 0, 20}};
    const VxVec dirs[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int a = 0; a < 4; ++a) j.approachPoints[a] = points[a], j.approachDirections[a] = dirs[a];
    f.junctions.push_back(j);
    return f;
}

RouteWriterFile Footpaths() {
    RouteWriterFile f;
    f.splines.push_back(RouteWriterPolyline(Line(-30, 10, 30, 10, 7), false));
    f.splines.push_back(RouteWriterPolyline(Line(30, 10, 30, 40, 6), false));
    f.splines[1].terminal = true;
    RouteWriterAddLink(&f.splines[0], 6, 1, 0);
    f.nodes.push_back(RouteNode{0.0f, 10.0f, 1, 2, 0, 3, 25});
    return f;
}

RouteWriterFile Circle() {
    RouteWriterFile f;
    for (u16 k = 0; k < 2; ++k) {
        RouteWriterSpline s = RouteWriterPolyline(Line(5, 5, 5, 5, 5), false);
        RouteWriterAddLink(&s, 4, (u16)(1 - k), 0);
        RouteWriterAddLink(&s, 0, (u16)(1 - k), 4);
        f.splines.push_back(s);
    }
    return f;
}

bool Put(const std::string& folder, const std::string& name, u8 mode, const RouteWriterFile& f, size_t cut = 0) {
    std::vector<u8> bytes = RouteFileImage(f);
    if (cut && cut < bytes.size()) bytes.resize(bytes.size() - cut);
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put((char)mode);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    return (bool)out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_routes_seeds OUT_DIR\n");
        return 2;
    }
    const std::string out = argv[1];
    RouteWriterFile old = Ring();
    old.version = 0x19030600;
    RouteWriterFile unknown = Ring();
    unknown.unknownField = 6;
    unknown.headerExtra = 8;
    RouteWriterFile kept = Ring();
    kept.pointValues = true;
    kept.splines[2].pointValues = {1.5f, 2.25f, 100.0f};
    const bool ok = Put(out, "seed_ring", 4, Ring()) && Put(out, "seed_crossing", 4, Crossing(JUNCTION_CROSSROADS)) &&
                    Put(out, "seed_unlit", 4, Crossing(JUNCTION_UNLIT)) && Put(out, "seed_old_version", 0, old) &&
                    Put(out, "seed_unknown_fields", 4, unknown) && Put(out, "seed_kept_values", 1, kept) &&
                    Put(out, "seed_footpaths", 2, Footpaths()) && Put(out, "seed_circle", 0, Circle()) &&
                    Put(out, "seed_ring_cut", 0, Ring(), 5);
    return ok ? 0 : 1;
}

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include <unistd.h>

#include "game/shell/configwriter.h"
#include "game/shell/levelfolders.h"
#include "game/vehicles/base/route_testkit.h"
#include "platform/os/osfile.h"
#include "vx2api/vxcore/vxfile.h"

using namespace routetest;

namespace {

// The rule of the nearest-point search without the grid: the nearest
// eligible point (not terminal, at least 5 points, inside the square, not
// excluded) closer than the start in p's cell (clamped), or else in its
// four edge neighbours; and with dir only points whose travel does not
// oppose it.
bool BruteNearest(const RouteNetwork& net, const VuVec& p, f32 startSq, const VuVec* dir, u16 exclude, u16* s,
                  u16* i) {
    const f32 half = RouteWorldHalf();
    auto band = [&](f32 v) { return (int)std::floor(v / half * 16.0f + 16.0f); };
    auto clamp = [](int v) { return v < 0 ? 0 : v > 31 ? 31 : v; };
    const int col = clamp(band(p.x)), row = clamp(band(p.z));
    for (int ring = 0; ring < 2; ++ring) {
        f32 best = startSq;
        bool found = false;
        for (u16 k = 0; k < net.splineCount; ++k) {
            const RouteSpline& r = net.splines[k];
            if (k == exclude || r.Terminal() || r.pointCount < 5) continue;
            for (u16 j = 0; j < r.pointCount; ++j) {
                const int c = band(r.points[j].x), w = band(r.points[j].z);
                if (c < 0 || c > 31 || w < 0 || w > 31) continue;
                const int manhattan = std::abs(c - col) + std::abs(w - row);
                if (manhattan != ring) continue;
                const VuVec at = RoutePointPosition(r, j);
                const VuVec travel = RouteTravelDirection(r.points[j].heading);
                if (dir && VxVecDot(&travel, dir) < 0.0f) continue;
                if (DistSq(at, p) < best) {
                    best = DistSq(at, p);
                    *s = k, *i = j;
                    found = true;
                }
            }
        }
        if (found) return true;
    }
    return false;
}

// A network of wandering splines, seeded.
RouteWriterFile Wander(u32 seed, int splines) {
    RouteWriterFile f;
    u32 r = seed;
    for (int k = 0; k < splines; ++k) {
        std::vector<VxVec> pts;
        VxVec at = {(VxRandFloatSeed(&r) - 0.5f) * 380.0f, 0.0f, (VxRandFloatSeed(&r) - 0.5f) * 380.0f};
        const int n = 3 + (int)(VxRandFloatSeed(&r) * 12.0f);
        for (int i = 0; i < n; ++i) {
            pts.push_back({at.x, VxRandFloatSeed(&r) * 4.0f, at.z});
            at.x += (VxRandFloatSeed(&r) - 0.5f) * 16.0f;
            at.z += (VxRandFloatSeed(&r) - 0.5f) * 16.0f;
        }
        RouteWriterSpline s = RouteWriterPolyline(pts, false, VxRandFloatSeed(&r) * 3.0f);
        s.terminal = VxRandFloatSeed(&r) < 0.1f;
        f.splines.push_back(s);
    }
    for (int i = 0; i < 60; ++i) {
        RouteNode n;
        n.x = (VxRandFloatSeed(&r) - 0.5f) * 400.0f;
        n.z = (VxRandFloatSeed(&r) - 0.5f) * 400.0f;
        f.nodes.push_back(n);
    }
    return f;
}

}  // namespace

// Every field the writer puts down comes back, the links point at their
// targets, the defaults of what the file leaves out hold, and the cursor
// moves past what the network took.
TEST_F(RouteTest, TheTownReadsAsWritten) {
    const RouteWriterFile town = Town();
    u8* before = memory_.cursor;
    ASSERT_EQ(Read(town), ROUTE_FILE_LOADED);
    const RouteNetwork& net = g_vehicleNetwork;
    EXPECT_TRUE(g_warnings.empty());
    EXPECT_GT(memory_.cursor, before);
    EXPECT_EQ(RouteFileVersionRead(), ROUTE_FILE_VERSION);
    ASSERT_EQ(net.splineCount, town.splines.size());
    for (u16 k = 0; k < net.splineCount; ++k) {
        SCOPED_TRACE(k);
        const RouteSpline& r = net.splines[k];
        const RouteWriterSpline& w = town.splines[k];
        ASSERT_EQ(r.pointCount, w.points.size());
        EXPECT_EQ(r.linkCount, w.links.size());
        EXPECT_EQ(r.lane, w.lane);
        EXPECT_EQ(r.lane2, w.lane2);
        EXPECT_EQ(r.baseHeight, w.baseHeight);
        EXPECT_EQ(r.Terminal(), w.terminal);
        EXPECT_EQ(r.extra, nullptr);
        EXPECT_EQ(std::memcmp(r.points, w.points.data(), w.points.size() * sizeof(SplinePoint)), 0);
        for (size_t l = 0; l < w.links.size(); ++l) {
            EXPECT_EQ(r.links[l].TargetIndex(), w.links[l].spline);
            EXPECT_EQ(r.links[l].target, &net.splines[w.links[l].spline]);
            EXPECT_EQ(r.links[l].point, w.links[l].point);
            EXPECT_FALSE(r.links[l].Red());
        }
    }
    ASSERT_EQ(net.nodeCount, 4);
    EXPECT_EQ(net.nodes[1].kind, 3);
    EXPECT_EQ(net.nodes[1].variant, 7);
    EXPECT_EQ(net.nodes[0].height, 150);
    EXPECT_EQ(net.nodes[3].spline, ROUTE_NONE);
    EXPECT_EQ(net.nodes[3].variant, ROUTE_NODE_VARIANT_DEFAULT);
    ASSERT_EQ(net.junctionCount, 1);
    const RouteJunction& j = net.junctions[0];
    EXPECT_EQ(j.kind, JUNCTION_T);
    EXPECT_EQ(j.entries[0].spline, SOUTH);
    EXPECT_EQ(j.entries[0].link, 1);
    EXPECT_EQ(j.approachPoints[2].z, 10.0f);
    EXPECT_EQ(j.approachDirections[1].x, -1.0f);
    EXPECT_EQ(j.approachDirections[3].z, 1.0f);  // the default direction
    EXPECT_EQ(j.lightCount, 0);                  // no physics-object manager
    ASSERT_EQ(net.markerCount, 1);
    EXPECT_EQ(net.markers[0].first, 123);
    EXPECT_EQ(net.markers[0].second, 7);
    EXPECT_NE(net.grid, nullptr);
    EXPECT_EQ(net.resultCount, 0);
}

// The header may be longer than its two words; fields the reader does not
// know are skipped by their size in every record; a file of an older
// version has no node variants (0 for kind 1, 2 for the others); with
// keepExtra the points keep their tag-27 values (x 10, truncated) and no
// grid is built.
TEST_F(RouteTest, HeaderLengthUnknownFieldsVersionAndKeptValues) {
    struct Case {
        const char* name;
        std::function<void(RouteWriterFile*)> change;
        bool keepExtra;
        std::function<void(const RouteNetwork&)> check;
    };
    const Case cases[] = {
        {"header of 12 bytes", [](RouteWriterFile* f) { f->headerExtra = 8; }, false,
         [](const RouteNetwork& n) { EXPECT_EQ(n.splines[EAST].pointCount, 11); }},
        {"an unknown field of 6 bytes in every record", [](RouteWriterFile* f) { f->unknownField = 6; }, false,
         [](const RouteNetwork& n) {
             EXPECT_EQ(n.splines[MIDDLE].points[10].link, 0);
             EXPECT_EQ(n.nodes[2].point, 5);
             EXPECT_EQ(n.markers[0].second, 7);
         }},
        {"an older version", [](RouteWriterFile* f) { f->version = 0x19030600; }, false,
         [](const RouteNetwork& n) {
             EXPECT_EQ(n.nodes[1].variant, 2);  // kind 3
             EXPECT_EQ(n.nodes[2].variant, 0);  // kind 1
             EXPECT_EQ(RouteFileVersionRead(), 0x19030600u);
         }},
        {"kept per-point values",
         [](RouteWriterFile* f) {
             f->pointValues = true;
             f->splines[EAST].pointValues = {1.25f, 2.0f, 3.99f};
         },
         true,
         [](const RouteNetwork& n) {
             ASSERT_NE(n.splines[EAST].extra, nullptr);
             EXPECT_EQ(n.splines[EAST].extra[0], 12);
             EXPECT_EQ(n.splines[EAST].extra[2], 39);
             EXPECT_EQ(n.splines[EAST].extra[3], 0);
             EXPECT_EQ(n.grid, nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RouteNetworksReset();
        RouteWriterFile f = Town();
        c.change(&f);
        ASSERT_EQ(Read(f, &g_vehicleNetwork, c.keepExtra), ROUTE_FILE_LOADED);
        EXPECT_TRUE(g_warnings.empty());
        c.check(g_vehicleNetwork);
    }
}

// A file with no splines reads nothing more and leaves the network empty.
TEST_F(RouteTest, NoSplinesIsAnEmptyNetwork) {
    RouteWriterFile f;
    f.nodes.push_back(RouteNode{});
    u8* before = memory_.cursor;
    EXPECT_EQ(Read(f), ROUTE_FILE_EMPTY);
    EXPECT_EQ(g_vehicleNetwork.splineCount, 0);
    EXPECT_EQ(g_vehicleNetwork.nodeCount, 0);
    EXPECT_EQ(memory_.cursor, before);
    EXPECT_TRUE(g_warnings.empty());
}

// A damaged file is refused whole: one warning that names it, the network
// empty and the level memory's cursor where it was.
TEST_F(RouteTest, DamagedFilesAreRefusedWhole) {
    auto image = [](std::function<void(RouteWriterFile*)> change) {
        RouteWriterFile f = Town();
        change(&f);
        return RouteFileImage(f);
    };
    auto patch = [](std::vector<u8> bytes, size_t at, s32 value) {
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    const std::vector<u8> town = RouteFileImage(Town());
    // Offsets of the descriptor words: the type count at 8, the spline
    // count at 12, its first field's tag and size at 16 and 20.
    struct Case {
        const char* name;
        std::vector<u8> bytes;
        const char* says;
    };
    static const f32 nan = std::nanf("");
    const Case cases[] = {
        {"a link to a spline past the last", image([](RouteWriterFile* f) { f->splines[EAST].links[0].spline = 7; }),
         "leads to spline 7"},
        {"a link past its target's points", image([](RouteWriterFile* f) { f->splines[EAST].links[0].point = 21; }),
         "leads to point 21"},
        {"a point naming a link it lacks", image([](RouteWriterFile* f) { f->splines[WEST].points[3].link = 1; }),
         "names link 1"},
        {"a node on a spline past the last", image([](RouteWriterFile* f) { f->nodes[0].spline = 9; }),
         "names spline 9"},
        {"a node past its spline's points", image([](RouteWriterFile* f) { f->nodes[0].point = 21; }),
         "names point 21"},
        {"a junction of kind 3", image([](RouteWriterFile* f) { f->junctions[0].kind = 3; }), "kind 3"},
        {"a junction entry past its spline's links", image([](RouteWriterFile* f) { f->junctions[0].entries[1] = {SOUTH, 40}; }),
         "names link 40"},
        {"a junction entry past the splines", image([](RouteWriterFile* f) { f->junctions[0].entries[0] = {900, 0}; }),
         "names spline 900"},
        {"a point that is not a number", image([](RouteWriterFile* f) { f->splines[0].points[4].x = nan; }), "is nan"},
        {"a point far out", image([](RouteWriterFile* f) { f->splines[0].points[4].z = 2.0e6f; }), "is 2e+06"},
        {"an endless lane value", image([](RouteWriterFile* f) { f->splines[2].lane = INFINITY; }), "is inf"},
        {"a junction's approach", image([](RouteWriterFile* f) { f->junctions[0].approachPoints[1].y = nan; }),
         "approach point 1"},
        {"256 links on a spline",
         image([](RouteWriterFile* f) {
             for (int i = 0; i < 256; ++i) f->splines[EAST].links.push_back({0, 0});
         }),
         "links (at most 255)"},
        {"11 record types", patch(town, 8, 11), "11 record types"},
        {"a negative record count", patch(town, 12, -1), "-1 records"},
        {"40000 splines", patch(town, 12, 40000), "40000 splines"},
        {"an unknown field of negative size", patch(patch(town, 16, 77), 20, -4), "has size -4"},
        {"a header past the end", patch(town, 0, 1 << 30), "the header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RouteNetworksReset();
        g_warnings.clear();
        u8* before = memory_.cursor;
        EXPECT_EQ(ReadImage(c.bytes), ROUTE_FILE_REFUSED);
        ASSERT_EQ(g_warnings.size(), 1u);
        EXPECT_NE(g_warnings[0].find("VSpline.rn refused"), std::string::npos) << g_warnings[0];
        EXPECT_NE(g_warnings[0].find(c.says), std::string::npos) << g_warnings[0];
        EXPECT_EQ(g_vehicleNetwork.splineCount, 0);
        EXPECT_EQ(g_vehicleNetwork.splines, nullptr);
        EXPECT_EQ(memory_.cursor, before);
    }

    // Cut anywhere, the town is refused, once each time.
    for (size_t n = 0; n < town.size(); ++n) {
        g_warnings.clear();
        std::vector<u8> cut(town.begin(), town.begin() + (long)n);
        ASSERT_EQ(ReadImage(cut), ROUTE_FILE_REFUSED) << n;
        ASSERT_EQ(g_warnings.size(), 1u) << n;
        ASSERT_EQ(g_vehicleNetwork.splines, nullptr);
    }
}

// What does not fit the level memory is refused the same way.
TEST_F(RouteTest, ALevelMemoryTooSmallRefusesTheFile) {
    const std::vector<u8> town = RouteFileImage(Town());
    Memory small(6000);
    EXPECT_EQ(RouteFileRead(town.data(), town.size(), "VSpline.rn", &g_vehicleNetwork, false, &small.cursor,
                            small.limit()),
              ROUTE_FILE_REFUSED);
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_NE(g_warnings[0].find("level memory"), std::string::npos) << g_warnings[0];
    EXPECT_EQ(small.cursor, small.base());
    EXPECT_EQ(g_vehicleNetwork.splines, nullptr);
}

// A data folder of the test's own, its level folder "lvl", while it lives.
struct LevelFolder {
    const std::string dir;
    explicit LevelFolder(const std::string& name)
        : dir((std::filesystem::temp_directory_path() / (name + std::to_string(getpid()))).string()) {
        std::filesystem::create_directories(dir + "/lvl");
        VxFileInit();
        OsPathCacheFlush();
        VxFileSetDataPath(dir.c_str());
        LevelDataSetDataPath("lvl");
    }
    ~LevelFolder() {
        LevelDataSetDataPath("");
        VxFileSetDataPath("");
        std::filesystem::remove_all(dir);
    }
};

// The level's files: "<data folder>\<name>.rn" loads; a missing one leaves
// the network empty without a word; a damaged one is refused with its name.
TEST_F(RouteTest, LoadReadsTheLevelsDataFolder) {
    LevelFolder folder("routes_");
    ASSERT_EQ(RouteFileSave("lvl\\VSpline.rn", Town()), 1);
    std::vector<u8> bad = RouteFileImage(Town());
    bad.resize(bad.size() - 3);
    ASSERT_EQ(ConfigFileSave("lvl\\PSpline.rn", bad.data(), (u32)bad.size()), 1);
    OsPathCacheFlush();

    EXPECT_TRUE(RouteNetwork::Load("VSpline", &g_vehicleNetwork, false, &memory_.cursor, memory_.limit()));
    EXPECT_EQ(g_vehicleNetwork.splineCount, 7);
    EXPECT_TRUE(g_warnings.empty());
    EXPECT_FALSE(RouteNetwork::Load("Missing", &g_pedestrianNetwork, false, &memory_.cursor, memory_.limit()));
    EXPECT_TRUE(g_warnings.empty());
    u8* before = memory_.cursor;
    EXPECT_FALSE(RouteNetwork::Load("PSpline", &g_pedestrianNetwork, false, &memory_.cursor, memory_.limit()));
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_NE(g_warnings[0].find("lvl\\PSpline.rn refused"), std::string::npos) << g_warnings[0];
    EXPECT_EQ(g_pedestrianNetwork.splineCount, 0);
    EXPECT_EQ(memory_.cursor, before);

    RouteNetworksReset();
    EXPECT_EQ(g_vehicleNetwork.splineCount, 0);
    EXPECT_EQ(g_vehicleNetwork.grid, nullptr);
}

// A level heap that holds the records and the grid loads the network: the
// file is read through a buffer of the reader's own, never into the heap.
// An entry the junction's kind does not control, and one of no spline, are
// not checked.
TEST_F(RouteTest, LoadNeedsRoomForTheRecordsAndTheGridOnly) {
    RouteWriterFile town = Town();
    for (int i = 0; i < 40; ++i) town.splines.push_back(RouteWriterPolyline(RouteWriterLine(-90, i, 90, i, 8), false));
    town.junctions[0].entries[5] = {SOUTH, 40};  // a T-junction switches entries 0 and 1
    town.junctions[0].entries[1] = {ROUTE_NONE, 0};
    const std::vector<u8> image = RouteFileImage(town);
    Memory big(1 << 20);
    ASSERT_EQ(RouteFileRead(image.data(), image.size(), "VSpline.rn", &g_vehicleNetwork, false, &big.cursor, big.limit()),
              ROUTE_FILE_LOADED);
    const size_t records = (size_t)(big.cursor - big.base());
    ASSERT_GT(image.size(), 4096u);  // more than one buffer's worth
    RouteNetworksReset();
    LevelFolder folder("routemem_");
    ASSERT_EQ(RouteFileSave("lvl\\VSpline.rn", town), 1);
    OsPathCacheFlush();
    Memory exact(records);
    ASSERT_TRUE(RouteNetwork::Load("VSpline", &g_vehicleNetwork, false, &exact.cursor, exact.limit()))
        << (g_warnings.empty() ? std::string() : g_warnings[0]);
    EXPECT_EQ(exact.cursor, exact.base() + records);
    EXPECT_NE(g_vehicleNetwork.grid, nullptr);
    EXPECT_EQ(g_vehicleNetwork.junctions[0].entries[5].link, 40);
    EXPECT_TRUE(g_warnings.empty());
    RouteNetworksReset();
    Memory less(records - 16);
    EXPECT_FALSE(RouteNetwork::Load("VSpline", &g_vehicleNetwork, false, &less.cursor, less.limit()));
    EXPECT_EQ(less.cursor, less.base());
}

// The world size: refused when it is not a number above 0; without one the
// network has no grid (one warning) and nothing is found by position.
TEST_F(RouteTest, WorldSizeSetsTheSquareAndTheSearchRadius) {
    EXPECT_EQ(RouteWorldHalf(), 200.0f);
    EXPECT_EQ(RouteSearchRadius(), 12.5f);
    for (f32 bad : {0.0f, -5.0f, std::nanf(""), INFINITY}) {
        g_warnings.clear();
        RouteNetwork::SetWorldSize(bad);
        EXPECT_EQ(g_warnings.size(), 1u);
        EXPECT_EQ(RouteWorldSize(), kWorld);
    }

    // A network without a grid (here read with keepExtra) finds nothing by
    // position.
    RouteNetwork gridless;
    ASSERT_EQ(Read(Town(), &gridless, true), ROUTE_FILE_LOADED);
    const VuVec p(0.0f, 0.0f, 0.0f);
    u16 s, i;
    EXPECT_FALSE(RouteNetwork::NearestPoint(&gridless, &p, &s, &i, ROUTE_NONE));
}

// Nearest-point searches answer as the rule does when followed point by
// point: on the town, on wandering networks of many splines (overlapping
// cells, terminal and short splines), with and without a direction and an
// excluded spline, and for positions outside the square (clamped to the
// border cells).
TEST_F(RouteTest, NearestPointAnswersAsABruteForceSearch) {
    int found = 0;
    for (u32 seed : {1u, 2u, 3u}) {
        RouteNetworksReset();
        ASSERT_EQ(Read(seed == 1 ? Town() : Wander(seed, 60)), ROUTE_FILE_LOADED);
        const RouteNetwork& net = g_vehicleNetwork;
        u32 r = seed * 7919;
        for (int q = 0; q < 400; ++q) {
            const VuVec p((VxRandFloatSeed(&r) - 0.5f) * 460.0f, VxRandFloatSeed(&r) * 3.0f,
                          (VxRandFloatSeed(&r) - 0.5f) * 460.0f);
            const VuVec dir = RouteTravelDirection((u16)(VxRandFloatSeed(&r) * 65535.0f));
            const u16 exclude = q % 3 == 0 ? (u16)(q % net.splineCount) : ROUTE_NONE;
            u16 s = 0, i = 0, bs = 0, bi = 0;
            const f32 rr = RouteSearchRadius() * RouteSearchRadius();
            const bool a = RouteNetwork::NearestPoint(&net, &p, &s, &i, exclude);
            ASSERT_EQ(a, BruteNearest(net, p, rr, nullptr, exclude, &bs, &bi)) << seed << " " << q;
            if (a) {
                EXPECT_TRUE(s == bs && i == bi) << seed << " " << q;
            }
            found += a;
            const bool b = RouteNetwork::NearestPointAhead(&net, &p, &dir, 9.0f, &s, &i, exclude);
            ASSERT_EQ(b, BruteNearest(net, p, 81.0f, &dir, exclude, &bs, &bi)) << seed << " " << q;
            if (b) {
                EXPECT_TRUE(s == bs && i == bi) << seed << " " << q;
            }
        }
    }
    EXPECT_GT(found, 100);

    // The town's short road and terminal lane are never found, even standing
    // on them; a position far outside is clamped into the border cells.
    RouteNetworksReset();
    ASSERT_EQ(Read(Town()), ROUTE_FILE_LOADED);
    u16 s = 0, i = 0;
    const VuVec onShort(150.0f, 0.0f, 10.0f), onLane(-30.0f, 0.0f, -50.0f), far(-5000.0f, 0.0f, 0.0f);
    EXPECT_FALSE(RouteNetwork::NearestPoint(&g_vehicleNetwork, &onShort, &s, &i, ROUTE_NONE));
    EXPECT_FALSE(RouteNetwork::NearestPoint(&g_vehicleNetwork, &onLane, &s, &i, ROUTE_NONE));
    EXPECT_FALSE(RouteNetwork::NearestPoint(&g_vehicleNetwork, &far, &s, &i, ROUTE_NONE));
    const VuVec corner(-100.0f, 2.5f, 3.0f);
    ASSERT_TRUE(RouteNetwork::NearestPoint(&g_vehicleNetwork, &corner, &s, &i, ROUTE_NONE));
    EXPECT_EQ(s, SOUTH);  // its base height is 2, nearer in three dimensions than the west road's end
    EXPECT_EQ(i, 0);
}

// The grid: a run crossing a cell border gives one entry a cell; a cell
// keeps 16 runs and drops the rest; points outside the square stay out of
// it with one warning.
TEST_F(RouteTest, TheGridHoldsRunsOfPointsByCell) {
    RouteWriterFile f;
    // 12.5 a cell: one spline along z = 1 from x = 0.5 to 24.5 crosses from
    // column 16 into column 17.
    f.splines.push_back(RouteWriterPolyline(Line(0.5f, 1.0f, 24.5f, 1.0f, 7), false));
    // 17 splines zigzagging through the cell of (-6, 6), each in and out.
    for (int k = 0; k < 17; ++k) {
        std::vector<VxVec> pts = {{-6, 0, 6}, {-6, 0, 20}, {-6, 0, 30}, {-6, 0, 40}, {-6, 0, 50}};
        f.splines.push_back(RouteWriterPolyline(pts, false));
    }
    // One spline half outside the square.
    f.splines.push_back(RouteWriterPolyline(Line(150.0f, 50.0f, 250.0f, 50.0f, 11), false));
    ASSERT_EQ(Read(f), ROUTE_FILE_LOADED);
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_NE(g_warnings[0].find("6 points lie outside"), std::string::npos) << g_warnings[0];
    const u32* grid = g_vehicleNetwork.grid;
    auto cell = [&](int col, int row) { return grid + (size_t)(row * 32 + col) * 16; };
    const u32* c16 = cell(16, 16);
    const u32* c17 = cell(17, 16);
    EXPECT_EQ(c16[0], 0u | 0u << 10 | 2u << 21);  // points 0..2, x below 12.5
    EXPECT_EQ(c17[0], 0u | 3u << 10 | 6u << 21);
    EXPECT_EQ(c16[1] & 0x3FF, ROUTE_GRID_EMPTY);
    const u32* busy = cell(15, 16);
    int held = 0;
    for (int k = 0; k < 16; ++k) held += (busy[k] & 0x3FF) != ROUTE_GRID_EMPTY;
    EXPECT_EQ(held, 16);
    EXPECT_EQ(busy[15] & 0x3FF, 16u);  // spline 17 found no room
    // The half inside the square is found, the outside half is not: just
    // outside, the search is clamped into the border cell and finds x = 190
    // there, not the point at x = 200 one unit away.
    u16 s, i;
    const VuVec inside(190.0f, 0.0f, 50.0f), outside(201.0f, 0.0f, 50.0f);
    ASSERT_TRUE(RouteNetwork::NearestPoint(&g_vehicleNetwork, &inside, &s, &i, ROUTE_NONE));
    EXPECT_EQ(i, 4);
    ASSERT_TRUE(RouteNetwork::NearestPoint(&g_vehicleNetwork, &outside, &s, &i, ROUTE_NONE));
    EXPECT_EQ(i, 4);
}

// Range queries answer as a scan of every node does: the band in a random
// order of at most 16, the ring in index order; a band of 0 to 0 holds only
// nodes exactly at the centre; a spare network finds nothing.
TEST_F(RouteTest, NodeQueriesAnswerAsAScanOfEveryNode) {
    RouteWriterFile f = Wander(9, 10);
    f.nodes.push_back(RouteNode{10.0f, -20.0f});
    f.nodes.push_back(RouteNode{10.0f, -20.0f});
    ASSERT_EQ(Read(f), ROUTE_FILE_LOADED);
    const RouteNetwork& net = g_vehicleNetwork;
    auto dist = [](const RouteNode* n, const VuVec& c) { return std::hypot(n->x - c.x, n->z - c.z); };
    u32 r = 99;
    for (int q = 0; q < 200; ++q) {
        const VuVec c((VxRandFloatSeed(&r) - 0.5f) * 400.0f, 5.0f, (VxRandFloatSeed(&r) - 0.5f) * 400.0f);
        const f32 inner = VxRandFloatSeed(&r) * 100.0f, outer = inner + VxRandFloatSeed(&r) * 200.0f;
        RouteNetwork::NodesInBand(ROUTE_VEHICLE, &c, inner, outer, 0);
        u16 count = 99;
        RouteNode** got = RouteNetwork::GetResults(ROUTE_VEHICLE, &count, 0);
        int inBand = 0;
        for (u16 k = 0; k < net.nodeCount; ++k) inBand += dist(&net.nodes[k], c) >= inner && dist(&net.nodes[k], c) <= outer;
        ASSERT_EQ(count, std::min(inBand, 16));
        std::set<RouteNode*> distinct(got, got + count);
        EXPECT_EQ(distinct.size(), count);
        for (u16 k = 0; k < count; ++k) EXPECT_TRUE(dist(got[k], c) >= inner && dist(got[k], c) <= outer);

        const VuVec b((VxRandFloatSeed(&r) - 0.5f) * 400.0f, 0.0f, (VxRandFloatSeed(&r) - 0.5f) * 400.0f);
        const f32 ra = VxRandFloatSeed(&r) * 300.0f, rb = VxRandFloatSeed(&r) * 150.0f;
        RouteNetwork::NodesInRing(ROUTE_VEHICLE, &c, ra, &b, rb, 0);
        got = RouteNetwork::GetResults(ROUTE_VEHICLE, &count, 0);
        std::vector<RouteNode*> expect;
        for (u16 k = 0; k < net.nodeCount && expect.size() < 16; ++k)
            if (dist(&net.nodes[k], c) <= ra && dist(&net.nodes[k], b) > rb) expect.push_back(&net.nodes[k]);
        ASSERT_EQ(std::vector<RouteNode*>(got, got + count), expect);
    }
    const VuVec centre(10.0f, 99.0f, -20.0f);
    RouteNetwork::NodesInBand(ROUTE_VEHICLE, &centre, 0.0f, 0.0f, 0);
    EXPECT_EQ(net.resultCount, 2);
    RouteNetwork::NodesInBand(ROUTE_SPARE, &centre, 0.0f, 1000.0f, 0);
    u16 count = 7;
    EXPECT_EQ(RouteNetwork::GetResults(ROUTE_SPARE, &count, 3), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(RouteNetwork::Get(ROUTE_SPARE, 0xFF), nullptr);
}

// A node is placed at its position above its spline's base height, and
// faces its spline point's travel; a free node has no direction.
TEST_F(RouteTest, NodesArePlacedOnTheirSplines) {
    ASSERT_EQ(Read(Town()), ROUTE_FILE_LOADED);
    const RouteNetwork& net = g_vehicleNetwork;
    VuVec at, dir(9, 9, 9);
    EXPECT_TRUE(RouteNetwork::NodePosition(ROUTE_VEHICLE, &net.nodes[0], &at, 0));
    EXPECT_FLOAT_EQ(at.y, 2.0f + 1.5f);
    EXPECT_EQ(at.x, -50.0f);
    EXPECT_TRUE(RouteNetwork::NodeDirection(ROUTE_VEHICLE, &net.nodes[0], &dir, 0));
    EXPECT_NEAR(dir.x, 1.0f, 1e-4f);  // the south road runs east
    EXPECT_NEAR(dir.z, 0.0f, 1e-4f);
    EXPECT_TRUE(RouteNetwork::NodeDirection(ROUTE_VEHICLE, &net.nodes[2], &dir, 0));
    EXPECT_NEAR(dir.z, 1.0f, 1e-4f);
    EXPECT_FALSE(RouteNetwork::NodePosition(ROUTE_VEHICLE, &net.nodes[3], &at, 0));
    EXPECT_EQ(at.x, 70.0f);
    dir = VuVec(9, 9, 9);
    EXPECT_FALSE(RouteNetwork::NodeDirection(ROUTE_VEHICLE, &net.nodes[3], &dir, 0));
    EXPECT_EQ(dir.x, 9.0f);
}

// A heading's travel direction and side vector are square, and the writer's
// headings travel from each point toward the next.
TEST_F(RouteTest, HeadingsTravelTowardTheNextPoint) {
    for (u32 h = 0; h < 65536; h += 4099) {
        const VuVec d = RouteTravelDirection((u16)h), s = RouteSideVector((u16)h);
        EXPECT_NEAR(VxVecDot(&d, &s), 0.0f, 1e-5f);
        EXPECT_NEAR(d.Length(), 1.0f, 1e-4f);
    }
    const f32 dirs[][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {0.6f, -0.8f}};
    for (const auto& v : dirs) {
        const VuVec d = RouteTravelDirection(RouteHeadingOf(v[0], v[1]));
        EXPECT_NEAR(d.x, v[0], 2e-3f);
        EXPECT_NEAR(d.z, v[1], 2e-3f);
    }
}

// Replays the route target's kept corpus (seeds and past findings) through
// the harness the fuzz target runs, and checks that the seeds read as they
// were written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../../../fuzz/routes_harness.h"
#include "game/vehicles/base/route_testkit.h"

namespace {

// Binary mode keeps the bytes free of newline translation. A file that cannot be opened gives an
// empty string.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string Corpus() { return std::string(BM_TESTDATA_DIR) + "/fuzz/routes"; }

}  // namespace

// The inputs have no expected result here: the test relies on RunOne getting through each one,
// with the trace naming the file at fault.
TEST_F(RouteTest, EveryKeptRouteInputRunsCleanly) {
    routesfuzz::Setup();
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(Corpus())) {
        if (!e.is_regular_file()) continue;
        const std::string bytes = ReadFile(e.path());
        SCOPED_TRACE(e.path().string());
        routesfuzz::RunOne(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
        ++count;
    }
    // Without a minimum, an empty or half-copied corpus folder would pass having run little or
    // nothing.
    EXPECT_GE(count, 9);
}

TEST_F(RouteTest, TheRouteSeedsReadAsWritten) {
    struct Case {
        const char* seed;
        RouteFileResult result;
        u16 splines, nodes, junctions;
    };
    // The refused seed expects 0 in each count because a refusal leaves the network cleared.
    const Case cases[] = {
        {"seed_ring", ROUTE_FILE_LOADED, 5, 5, 1},        {"seed_crossing", ROUTE_FILE_LOADED, 2, 0, 1},
        {"seed_unknown_fields", ROUTE_FILE_LOADED, 5, 5, 1}, {"seed_footpaths", ROUTE_FILE_LOADED, 2, 1, 0},
        {"seed_circle", ROUTE_FILE_LOADED, 2, 0, 0},       {"seed_ring_cut", ROUTE_FILE_REFUSED, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        // Each seed starts from reset networks, so counts left by the one before cannot satisfy
        // this one.
        RouteNetworksReset();
        const std::string bytes = ReadFile(Corpus() + "/" + c.seed);
        // The image starts at the second byte, so a seed needs at least two; this also stops on a
        // seed that could not be read.
        ASSERT_GT(bytes.size(), 1u);
        const std::vector<u8> image(bytes.begin() + 1, bytes.end());
        EXPECT_EQ(ReadImage(image), c.result);
        EXPECT_EQ(g_vehicleNetwork.splineCount, c.splines);
        EXPECT_EQ(g_vehicleNetwork.nodeCount, c.nodes);
        EXPECT_EQ(g_vehicleNetwork.junctionCount, c.junctions);
    }
}

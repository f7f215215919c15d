// Graph files through the file layer, in a data folder of the test's own.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstring>
#include <string>
#include <vector>

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpak.h"
#include "vx2api/vxmath/vxgraph.h"

namespace {

typedef std::vector<u8> Bytes;

std::vector<std::string> gWarnings;

// Gives each test a fresh data folder of its own, with no current pak, and collects warnings in
// gWarnings. Put and Get move raw bytes through the file layer, so tests can build damaged files
// and compare saved ones byte for byte.
class VxGraphFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, which is why the template is a writable
        // array.
        char tmpl[] = "/tmp/vxgraphXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        gWarnings.clear();
        VxReportSetSink([](VxReportKind, const char* t) { gWarnings.emplace_back(t); });
        VxFileInit();
        VxPakSetCurrent(nullptr);
        VxFileSetDataPath((dir + "/").c_str());
    }
    void TearDown() override {
        // The data path is dropped before the folder it names is deleted.
        VxFileSetDataPath("");
        VxReportSetSink(nullptr);
        VxGraphFreeTables();
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // Returns nothing because the ASSERT macros need a void function. An empty byte list still
    // creates the file, but skips the write call.
    static void Put(const char* name, const Bytes& bytes) {
        VxFileHandle h = VxFileOpen(name, VX_FILE_MODE_CREATE);
        ASSERT_NE(h, 0);
        if (!bytes.empty()) {
            ASSERT_EQ(VxFileWrite(h, bytes.data(), (int)bytes.size()), (int)bytes.size());
        }
        VxFileClose(h);
    }
    // 1024 bytes hold the largest file read back here, the 496 bytes of a graph with its table. A
    // failed load comes back as an empty list, so tests that need the file check for that.
    static Bytes Get(const char* name) {
        Bytes b(1024);
        int n = VxFileLoadBuffer(name, b.data(), (int)b.size());
        b.resize(n > 0 ? n : 0);
        return b;
    }
    std::string dir;
};

// The y range, offset and extra value are set to distinct numbers so that a field dropped or
// swapped on the way through a file shows up in a byte comparison.
VxGraph Sample() {
    VxGraph g;
    VxGraphInit(&g);
    g.kind = VX_GRAPH_LINEAR;
    g.count = 4;
    const float xs[4] = {0, 0.25f, 0.7f, 1}, ys[4] = {0.1f, 0.9f, 0.3f, 1};
    for (int i = 0; i < 4; i++) g.x[i] = xs[i], g.y[i] = ys[i];
    g.yRange = 4.0f, g.xOffset = 0.125f, g.extra = -2.5f;
    return g;
}

// The encoder's own bytes serve as the expected file content. EXPECT is used since ASSERT cannot
// appear in a function that returns a value.
Bytes Encoded(const VxGraph& g) {
    Bytes b(4 + VX_GRAPH_RECORD_SIZE);
    EXPECT_EQ(VxGraphEncode(&g, b.data(), (u32)b.size()), b.size());
    return b;
}

TEST_F(VxGraphFileTest, GraphAloneRoundTripsThroughBothReaders) {
    VxGraph g = Sample();
    // The folder is created as Curves, written to as curves and read as CURVES with a backslash:
    // the file layer has to match names regardless of case and slash direction.
    ASSERT_EQ(VxFileMakeDir((dir + "/Curves").c_str()), 1);
    ASSERT_EQ(VxGraphSaveRecord(&g, "curves/Fall.grf"), 1);
    EXPECT_EQ(Get("CURVES\\FALL.GRF"), Encoded(g));
    EXPECT_EQ(VxFileExists("curves/fall.grf.tmp"), 0);  // renamed, not copied

    VxGraph back;
    VxGraphInit(&back);
    VxFileHandle h = VxFileOpen("curves/fall.grf", VX_FILE_MODE_READ);
    ASSERT_NE(h, 0);
    ASSERT_EQ(VxGraphRead(&back, h), 1);
    VxFileClose(h);
    EXPECT_EQ(std::memcmp(&back, &g, sizeof g), 0);

    // Starting 8 bytes in shows that the result lands at the cursor, not at the start of the
    // memory. The 248 bytes left are enough for the whole 96-byte file.
    alignas(4) u8 arena[256];
    u8* cursor = arena + 8;
    u8* end = arena + sizeof arena;
    VxGraph* loaded = VxGraphFromBuffer("curves/fall.grf", &cursor, &end);
    // The version word comes first in the file, yet the record ends up at the cursor itself, so
    // the cursor advances by 92 bytes and not by 96.
    ASSERT_EQ(loaded, reinterpret_cast<VxGraph*>(arena + 8));
    EXPECT_EQ(cursor, arena + 8 + VX_GRAPH_RECORD_SIZE);
    EXPECT_EQ(end, arena + sizeof arena);
    EXPECT_EQ(std::memcmp(loaded, &g, sizeof g), 0);
    EXPECT_TRUE(gWarnings.empty());
}

TEST_F(VxGraphFileTest, GraphWithTableRoundTrips) {
    VxGraph g = Sample();
    float table[VX_GRAPH_TABLE_SIZE];
    // VxGraphSave builds its own table from the same graph, so this one must match it bit for bit.
    vxgraphGenerateLookupTable(&g, table, VX_GRAPH_TABLE_SIZE);
    ASSERT_EQ(VxGraphSave(&g, "Speed.grf"), 1);
    Bytes file = Get("SPEED.GRF");
    Bytes want(4 + VX_GRAPH_RECORD_SIZE + 4 * VX_GRAPH_TABLE_SIZE);
    ASSERT_EQ(VxGraphEncodeWithTable(&g, table, want.data(), (u32)want.size()), want.size());
    EXPECT_EQ(file, want);

    // Room for the 496-byte file is needed, even though only the 400 bytes of the table remain in
    // use afterwards.
    alignas(4) u8 arena[600];
    u8* cursor = arena;
    u8* end = arena + sizeof arena;
    float* loaded = VxGraphTableFromBuffer("speed.grf", &cursor, &end);
    ASSERT_EQ(loaded, reinterpret_cast<float*>(arena));
    EXPECT_EQ(cursor, arena + 4 * VX_GRAPH_TABLE_SIZE);
    EXPECT_EQ(std::memcmp(loaded, table, sizeof table), 0);
    // The ends are 0.1 * 4 and 1 * 4. The graph's x offset of 0.125 does not shift them.
    EXPECT_FLOAT_EQ(loaded[0], 0.1f * 4.0f);  // the first point, times the y range
    EXPECT_FLOAT_EQ(loaded[99], 4.0f);
    EXPECT_TRUE(gWarnings.empty());
}

TEST_F(VxGraphFileTest, HandleStreamsHoldGraphsOneAfterAnother) {
    VxGraph a = Sample(), b, c;
    VxGraphInit(&b);
    c = a;
    // The fourth point stays in the arrays although the count is now 3; the byte comparison below
    // expects it to survive as well.
    c.kind = VX_GRAPH_BSPLINE, c.count = 3;
    VxFileHandle h = VxFileOpen("set.bin", VX_FILE_MODE_CREATE);
    ASSERT_NE(h, 0);
    for (const VxGraph* g : {&a, &b, &c}) ASSERT_EQ(VxGraphWrite(g, h), 1);
    VxFileClose(h);

    // The earlier 340-byte form follows the three, read by the same reader.
    // Its version 1 is not the version 1 of a graph with a table.
    Bytes old(4 + VX_GRAPH_OLD_RECORD_SIZE, 0);
    old[0] = 1;
    old[4 + 56] = VX_GRAPH_CATMULL_ROM;
    // More points than a graph can hold; the reader takes the first 8.
    old[4 + 57] = 20;
    for (int i = 0; i < VX_GRAPH_OLD_MAX_POINTS; i++) {
        float x = i / 31.0f;
        std::memcpy(&old[4 + 60 + 4 * i], &x, 4);
        std::memcpy(&old[4 + 188 + 4 * i], &x, 4);
    }
    float yRange = 6.0f;
    // The y range is the fourth float of the tail at 316, hence 12 bytes further on.
    std::memcpy(&old[4 + 316 + 12], &yRange, 4);
    // Takes the 288 bytes of the three graphs, appends the 344 of the old form and writes the file
    // anew.
    Bytes all = Get("set.bin");
    all.insert(all.end(), old.begin(), old.end());
    Put("set.bin", all);

    h = VxFileOpen("set.bin", VX_FILE_MODE_READ);
    ASSERT_NE(h, 0);
    // Each read must stop exactly at the end of its body, or the next version word would be taken
    // from the wrong place.
    for (const VxGraph* g : {&a, &b, &c}) {
        VxGraph back;
        VxGraphInit(&back);
        ASSERT_EQ(VxGraphRead(&back, h), 1);
        EXPECT_EQ(std::memcmp(&back, g, sizeof back), 0);
    }
    VxGraph back;
    ASSERT_EQ(VxGraphRead(&back, h), 1);
    EXPECT_EQ(back.kind, VX_GRAPH_CATMULL_ROM);
    EXPECT_EQ(back.count, VX_GRAPH_MAX_POINTS);
    EXPECT_EQ(back.x[7], 7 / 31.0f);
    EXPECT_EQ(back.yRange, 6.0f);
    EXPECT_TRUE(gWarnings.empty());

    VxGraph kept = back;
    EXPECT_EQ(VxGraphRead(&back, h), 0);  // at the end: no version word
    // Counted before the calls with handle 0 below, so that only the read at the end of the file
    // is included.
    EXPECT_EQ(gWarnings.size(), 1u);
    VxFileClose(h);
    EXPECT_EQ(VxGraphRead(&back, 0), 0);
    EXPECT_EQ(VxGraphWrite(&a, 0), 0);
    EXPECT_EQ(std::memcmp(&back, &kept, sizeof back), 0);
}

enum Reader { READ, FROM_BUFFER, TABLE_FROM_BUFFER };

// Runs one reader on name and checks that it failed without touching its
// output or the cursor.
void ExpectRefused(Reader reader, const char* name, int room) {
    // The copy is taken up front, so that the final comparison catches even a partly filled graph.
    VxGraph g = Sample(), before = g;
    // With the cursor 4 bytes in, the usual room of 1000 ends at 1004, inside the 1024 bytes.
    alignas(4) u8 arena[1024];
    u8* cursor = arena + 4;
    u8* end = cursor + room;
    switch (reader) {
    case READ: {
        VxFileHandle h = VxFileOpen(name, VX_FILE_MODE_READ);
        ASSERT_NE(h, 0);
        EXPECT_EQ(VxGraphRead(&g, h), 0);
        VxFileClose(h);
        break;
    }
    case FROM_BUFFER: EXPECT_EQ(VxGraphFromBuffer(name, &cursor, &end), nullptr); break;
    case TABLE_FROM_BUFFER: EXPECT_EQ(VxGraphTableFromBuffer(name, &cursor, &end), nullptr); break;
    }
    EXPECT_EQ(std::memcmp(&g, &before, sizeof g), 0);
    EXPECT_EQ(cursor, arena + 4);
    EXPECT_EQ(end, arena + 4 + room);
}

TEST_F(VxGraphFileTest, TruncatedDamagedAndForeignFilesAreRefusedWithAWarning) {
    VxGraph g = Sample();
    Bytes alone = Encoded(g);
    Bytes withTable(4 + VX_GRAPH_RECORD_SIZE + 4 * VX_GRAPH_TABLE_SIZE);
    float table[VX_GRAPH_TABLE_SIZE] = {};
    VxGraphEncodeWithTable(&g, table, withTable.data(), (u32)withTable.size());
    // Both helpers take the bytes by value, so one good file can supply many damaged variants.
    auto cut = [](Bytes b, size_t n) { b.resize(n); return b; };
    auto poke = [](Bytes b, size_t at, u8 v) { b[at] = v; return b; };
    Bytes oldShort(200, 0);  // version 0 announces 340 bytes
    Bytes oldOne(4 + VX_GRAPH_OLD_RECORD_SIZE, 0);
    // Version 1 with a valid count of 4 makes a well-formed old body, so it can only be refused
    // for its form, not for its content.
    oldOne[0] = 1, oldOne[4 + 57] = 4;

    struct Case {
        const char* what;
        Bytes file;  // written as the data folder's BAD.GRF
        Reader reader;
        int room;    // bytes between cursor and end
    };
    // In the two cases without room, the result alone would fit: 95 bytes hold the 92-byte record
    // and 495 the 400-byte table. The room has to cover the whole file, because that is loaded at
    // the cursor first.
    const Case cases[] = {
        {"record cut short", cut(alone, 50), READ, 1000},
        {"record cut short", cut(alone, 50), FROM_BUFFER, 1000},
        {"version word cut short", cut(alone, 3), READ, 1000},
        {"version word cut short", cut(alone, 3), FROM_BUFFER, 1000},
        {"empty file", Bytes(), READ, 1000},
        {"empty file", Bytes(), FROM_BUFFER, 1000},
        {"old form cut short", oldShort, READ, 1000},
        {"nine points", poke(alone, 5, 9), READ, 1000},
        {"nine points", poke(alone, 5, 9), FROM_BUFFER, 1000},
        {"negative count", poke(alone, 5, 0xff), READ, 1000},
        {"negative count", poke(alone, 5, 0xff), FROM_BUFFER, 1000},
        {"one point", poke(alone, 5, 1), FROM_BUFFER, 1000},
        {"table cut short", cut(withTable, withTable.size() - 1), TABLE_FROM_BUFFER, 1000},
        {"table file taken for a record", withTable, FROM_BUFFER, 1000},
        {"record taken for a table file", alone, TABLE_FROM_BUFFER, 1000},
        {"old form taken for a record", Bytes(344, 0), FROM_BUFFER, 1000},
        {"old form of version 1 taken for a record", oldOne, FROM_BUFFER, 1000},
        {"old form of version 1 taken for a table file", oldOne, TABLE_FROM_BUFFER, 1000},
        {"no room at the cursor", alone, FROM_BUFFER, (int)alone.size() - 1},
        {"no room at the cursor", withTable, TABLE_FROM_BUFFER, (int)withTable.size() - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put("bad.grf", c.file);
        // Cleared after Put, so only what the reader itself reports counts.
        gWarnings.clear();
        ExpectRefused(c.reader, "bad.grf", c.room);
        EXPECT_FALSE(gWarnings.empty());
    }
    // The handle reader is left out because ExpectRefused needs the file to open before it can
    // read.
    for (Reader r : {FROM_BUFFER, TABLE_FROM_BUFFER}) {
        gWarnings.clear();
        ExpectRefused(r, "missing.grf", 1000);
        EXPECT_EQ(VxFileGetError(), VX_FILE_ERR_MISSING);
        EXPECT_FALSE(gWarnings.empty());
    }
}

// Host file size limit for the duration of a scope: writes past it fail.
struct FileSizeLimit {
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. The signal is
    // therefore ignored before the limit drops, and a write past it fails with an error instead.
    // Only the soft limit is lowered, so it can be raised again without privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit r = saved;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        // The reverse order: the old limit is back before the signal can end the process again.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, oldHandler);
    }
    rlimit saved;
    sighandler_t oldHandler;
};

TEST_F(VxGraphFileTest, FailedSavesLeaveTheOldFile) {
    // The replacement differs from the saved graph, so a file that was overwritten after all would
    // not compare equal.
    VxGraph g = Sample(), other;
    VxGraphInit(&other);
    typedef int (*Saver)(const VxGraph*, const char*);
    const Saver savers[] = {VxGraphSave, VxGraphSaveRecord};
    enum Failure { TEMP_NAME_TAKEN, DISK_FULL };
    for (Saver save : savers)
        for (Failure failure : {TEMP_NAME_TAKEN, DISK_FULL}) {
            SCOPED_TRACE(testing::Message() << (save == VxGraphSave ? "with table" : "alone") << ", " << (failure == DISK_FULL ? "disk full" : "temp name taken"));
            ASSERT_EQ(save(&g, "keep.grf"), 1);
            Bytes before = Get("keep.grf");
            ASSERT_FALSE(before.empty());
            gWarnings.clear();
            int result;
            if (failure == TEMP_NAME_TAKEN) {
                // A folder under the temporary name keeps the writer from creating its file there.
                // It is removed right after the save, since the next round starts with a save that
                // must succeed.
                ASSERT_EQ(VxFileMakeDir((dir + "/KEEP.GRF.TMP").c_str()), 1);
                result = save(&other, "keep.grf");
                ASSERT_EQ(system(("rmdir '" + dir + "/KEEP.GRF.TMP'").c_str()), 0);
            } else {
                // 40 bytes are less than either form needs, 96 or 496. The limit applies to the
                // whole process, so its scope closes before anything else is written.
                FileSizeLimit limit(40);
                result = save(&other, "keep.grf");
            }
            EXPECT_EQ(result, 0);
            EXPECT_FALSE(gWarnings.empty());
            EXPECT_EQ(Get("keep.grf"), before);
        }
    // A name that leaves the data folder is refused by the file layer.
    gWarnings.clear();
    EXPECT_EQ(VxGraphSaveRecord(&g, "..\\outside.grf"), 0);
    EXPECT_FALSE(gWarnings.empty());
    EXPECT_EQ(VxGraphSave(nullptr, "keep.grf"), 0);
}

}  // namespace

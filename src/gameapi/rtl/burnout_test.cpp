/*
 * Builds burnout sets in memory, turns them into file bytes with the writer, puts those bytes
 * where the loader finds them and compares what comes back. Bad and overlong files are made by
 * hand from a good image, by overwriting its header words or by cutting or adding bytes. Selection
 * is tested through a cursor hook that returns a global position, so a test moves the cursor by
 * assigning that global. The fixture installs the hook again and resets cursor and set before each
 * test, which lets a test drop the hooks without harm to the next.
 */
#include "gameapi/rtl/burnout.h"

#include "gameapi/rtl/burnoutwriter.h"
#include "gameapi/rtl/rtl_testkit.h"

namespace {

VxVec g_cursor;
int Cursor(VxVec* out) {
    *out = g_cursor;
    return 1;
}

class BurnoutTest : public RtlTest {
protected:
    void SetUp() override {
        RtlTest::SetUp();
        // Value-initialised, so the cursor is the one hook set and the others are null.
        RtlHooks h{};
        h.editorCursor = Cursor;
        RtlSetHooks(&h);
        g_cursor = {0, 0, 0};
        BurnoutSetInit(&set_);
    }
    // A set of n spots at x = 1, 2, 3, ... and values of its own.
    static BurnoutSet Sample(int n) {
        BurnoutSet s;
        BurnoutSetInit(&s);
        s.threshold = 0.7f;
        s.intensity = 1.2f;
        s.flare = 0.3f;
        // The transitions differ from the defaults (2.0 against 1.0, 1.5 against 0.5, 0.25 against
        // 0.0), so a test can tell a value that was read from a default left in place.
        s.normalRate = 2.0f;
        s.overshootAmount = 1.5f;
        s.overdarkCap = 0.25f;
        for (int i = 0; i < n; ++i) {
            BurnoutSpot& p = s.spots[i];
            p.inUse = 1;
            // The x value names the slot a spot came from, which shows after loading where each
            // spot went.
            p.position = {(f32)(i + 1), 0.5f, -2.0f};
            p.threshold = 0.1f * i;
            p.intensity = 1.0f + i;
            p.flare = 0.5f;
            p.radius = 3.0f;
            p.falloff = 0.25f;
        }
        s.usedCount = (u32)n;
        return s;
    }
    void PutBytes(const char* name, const std::vector<u8>& b) { Put(name, b.data(), b.size()); }
    std::vector<u8> Image(const BurnoutSet& s, s32 version) {
        std::vector<u8> b(BURNOUT_FILE_WRITE_MAX);
        // The writer runs before the resize, while the buffer still has its full size. A version
        // it refuses gives size 0 and so an empty image.
        b.resize(BurnoutWriteImage(&s, version, b.data(), (u32)b.size()));
        return b;
    }
    BurnoutSet set_;
};

TEST_F(BurnoutTest, ANewSetHasTheDefaults) {
    EXPECT_EQ(set_.normalRate, 1.0f);
    EXPECT_EQ(set_.overshootRate, 4.0f);
    EXPECT_EQ(set_.overshootCutIn, 0.2f);
    EXPECT_EQ(set_.overshootAmount, 0.5f);
    EXPECT_EQ(set_.overbrightCap, 1.9f);
    EXPECT_EQ(set_.overdarkCap, 0.0f);
    EXPECT_EQ(set_.defaultRadius, 1.0f);
    EXPECT_EQ(set_.defaultFalloff, 0.2f);
    EXPECT_EQ(set_.selected, -1);
    EXPECT_EQ(set_.usedCount, 0u);
    for (const BurnoutSpot& s : set_.spots) EXPECT_EQ(s.inUse, 0u);
}

TEST_F(BurnoutTest, EveryVersionReadsBack) {
    const BurnoutSet sample = Sample(3);
    for (s32 version = 1; version <= 4; ++version) {
        SCOPED_TRACE(version);
        PutBytes("v.bur", Image(sample, version));
        // Without this reset, values read from the version before could pass the checks of the
        // next one.
        BurnoutSetInit(&set_);
        ASSERT_EQ(BurnoutLoad("v.bur", &set_), 1);
        EXPECT_EQ(set_.usedCount, 3u);
        EXPECT_EQ(set_.changed, 1u);
        EXPECT_EQ(set_.threshold, 0.7f);
        EXPECT_EQ(set_.flare, 0.3f);
        // Compares the free slots too. This works because the sample fills slots 0 to 2 without a
        // gap, the same slots the loader fills.
        EXPECT_EQ(std::memcmp(set_.spots, sample.spots, sizeof sample.spots), 0);
        // Version 1 has no transitions: the defaults.
        EXPECT_EQ(set_.normalRate, version == 1 ? 1.0f : 2.0f);
        EXPECT_EQ(set_.overshootAmount, version == 1 ? 0.5f : 1.5f);
        EXPECT_EQ(set_.overdarkCap, version == 1 ? 0.0f : 0.25f);
    }
    // A version 2 file keeps the overshoot amount plus 1.0.
    std::vector<u8> v2 = Image(Sample(0), 2);
    f32 stored;
    // 20 skips the two header words and the three level floats, 12 the three transitions before
    // the overshoot amount. The sample's 1.5 is stored as 2.5.
    std::memcpy(&stored, v2.data() + 20 + 12, 4);
    EXPECT_EQ(stored, 2.5f);
}

TEST_F(BurnoutTest, SaveWritesVersionFourOfTheSpotsInUse) {
    BurnoutSet s = Sample(3);
    // usedCount still says 3; the writer counts the inUse flags and so writes 2.
    s.spots[1].inUse = 0;   // a free slot between two used ones
    ASSERT_EQ(BurnoutSave("out.bur", &s), 1);
    ASSERT_EQ(BurnoutLoad("out.bur", &set_), 1);
    EXPECT_EQ(set_.usedCount, 2u);
    EXPECT_EQ(set_.spots[0].position.x, 1.0f);
    EXPECT_EQ(set_.spots[1].position.x, 3.0f);   // into the first free slot
    EXPECT_EQ(set_.spots[2].inUse, 0u);
    std::vector<u8> b = Image(s, 4);
    EXPECT_EQ(b.size(), 8u + 12 + 24 + 2 * 32);
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(b[4], 2);
    // A file that cannot be written reports failure.
    EXPECT_EQ(BurnoutSave("no\\such\\folder\\out.bur", &s), 0);
    EXPECT_EQ(BurnoutWriteImage(&s, 5, b.data(), (u32)b.size()), 0u);
}

TEST_F(BurnoutTest, FortySpotsKeepTheFirstThirtyTwo) {
    // The writer holds 32; a longer file is made by hand.
    std::vector<u8> b = Image(Sample(32), 4);
    // The last 32 bytes are the record of the last spot, at x = 32.
    std::vector<u8> spot(b.end() - 32, b.end());
    for (int i = 0; i < 8; ++i) {
        // The low byte of 32.0 is 0, so each added spot has a slightly different x and would fail
        // the exact check on slot 31 if it replaced the last kept spot.
        spot[0] = (u8)(0x40 + i);   // changes the first float of the position
        b.insert(b.end(), spot.begin(), spot.end());
    }
    b[4] = 40;
    PutBytes("forty.bur", b);
    ASSERT_EQ(BurnoutLoad("forty.bur", &set_), 1);
    EXPECT_EQ(set_.usedCount, 32u);
    EXPECT_EQ(set_.spots[31].position.x, 32.0f);
    EXPECT_TRUE(Reported("40 spots, only 32 are kept"));
}

TEST_F(BurnoutTest, BadFilesAreRefusedWithTheSpotsFree) {
    struct Case {
        const char* what;
        s32 version;
        s32 count;      // written over the count word
        size_t cut;     // bytes dropped from the end
        const char* report;
    } cases[] = {
        {"version 5", 5, 2, 0, "version 5"},
        {"version 0", 0, 2, 0, "version 0"},
        {"truncated spot", 4, 2, 1, "2 spots do not fit"},
        {"count past the bytes", 3, 3, 0, "3 spots do not fit"},
        {"negative count", 4, -1, 0, "-1 spots do not fit"},
        {"no header", 4, 2, 101, "hold no version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports_.clear();
        // The writer refuses versions 0 and 5, so those cases start from a version 4 image and get
        // their version word below.
        std::vector<u8> b = Image(Sample(2), c.version >= 1 && c.version <= 4 ? c.version : 4);
        std::memcpy(b.data(), &c.version, 4);
        std::memcpy(b.data() + 4, &c.count, 4);
        // The version 4 image of two spots has 8 + 12 + 24 + 64 = 108 bytes; cutting 101 leaves 7,
        // one short of the two header words.
        b.resize(b.size() - c.cut);
        PutBytes("bad.bur", b);
        // Starts with five spots in use, so the checks show that a refused load frees them.
        BurnoutSet s = Sample(5);
        EXPECT_EQ(BurnoutLoad("bad.bur", &s), 0);
        EXPECT_EQ(s.usedCount, 0u);
        for (const BurnoutSpot& p : s.spots) EXPECT_EQ(p.inUse, 0u);
        EXPECT_EQ(s.selected, -1);
        EXPECT_EQ(s.threshold, 0.7f) << "the defaults are kept";
        EXPECT_TRUE(Reported(c.report));
    }
    BurnoutSet s = Sample(5);
    EXPECT_EQ(BurnoutLoad("missing.bur", &s), 0);
    EXPECT_EQ(s.usedCount, 0u);
}

TEST_F(BurnoutTest, TheNearestSpotToTheCursorIsSelected) {
    BurnoutSet s = Sample(0);
    auto place = [&](int i, VxVec p) {
        s.spots[i].inUse = 1;
        s.spots[i].position = p;
    };
    place(2, {3, 0, 0});
    place(5, {0, 4, 0});
    place(7, {-3, 0, 0});   // as near as spot 2: the lower index wins
    // A negative limit takes a spot at any distance; a positive one is compared with the squared
    // distance.
    BurnoutSelectNearest(-1.0f, &s);
    EXPECT_EQ(s.selected, 2);
    BurnoutSelectNearest(5.0f, &s);   // squared distances 9 and 16 are not below 5
    EXPECT_EQ(s.selected, -1);
    BurnoutSelectNearest(9.5f, &s);
    EXPECT_EQ(s.selected, 2);
    g_cursor = {0, 4, 0};
    BurnoutSelectNearest(-1.0f, &s);
    EXPECT_EQ(s.selected, 5);
    // On the selected spot the selection stays, even with a nearer spot.
    place(9, {0, 4, 0});
    BurnoutSelectNearest(-1.0f, &s);
    EXPECT_EQ(s.selected, 5);
    g_cursor = {0, 4, 0.5f};
    BurnoutSelectNearest(-1.0f, &s);
    EXPECT_EQ(s.selected, 5);   // spot 5 and spot 9 tie: the lower index
    // Loading selects the spot nearest the cursor.
    g_cursor = {2.9f, 0.5f, -2.0f};
    // The sample's spots stand at x = 1 to 4 on the cursor's y and z, so x = 3 in slot 2 is
    // nearest to 2.9.
    PutBytes("s.bur", Image(Sample(4), 4));
    ASSERT_EQ(BurnoutLoad("s.bur", &s), 1);
    EXPECT_EQ(s.selected, 2);
    // Without an editor there is no cursor and no selection.
    RtlSetHooks(nullptr);
    BurnoutSelectNearest(-1.0f, &s);
    EXPECT_EQ(s.selected, -1);
}

TEST_F(BurnoutTest, ThePathTakesTheDefaultsForEmptyParts) {
    char path[64];
    ASSERT_EQ(BurnoutMakePath(path, sizeof path, nullptr, "", nullptr), 1);
    EXPECT_STREQ(path, ".\\burnout.bur");
    ASSERT_EQ(BurnoutMakePath(path, sizeof path, "misc", "general", ""), 1);
    EXPECT_STREQ(path, "misc\\general.bur");
    // The path has 16 characters and a terminator, too many for 8 bytes.
    EXPECT_EQ(BurnoutMakePath(path, 8, "misc", "general", "bur"), 0);
}

}  // namespace

/*
 * Checks the clock against a fake performance counter, the settings record and wind through their
 * globals and setters, and relocation on a small hand-built image. The relocation tests share a
 * fixture that rebuilds a valid 64-byte block and counts the warnings given; the refusal test then
 * spoils one word at a time. Clock and settings are global, so those tests set them up again when
 * they finish.
 */
#include "vx2api/vxcore/vxtime.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/os/osthread.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

TEST(VxTimer, TicksSecondsAndDiff) {
    // Starting the counter at 5000 shows that ticks are measured from VxTimeInit: without the
    // subtraction the first timer would read 5000, not 0.
    OsPerfSetFake(1, 5000, 2500000);
    VxTimeInit();
    VxTimer t;
    VxTimerStart(&t);
    EXPECT_EQ(t.low, 0u);
    EXPECT_EQ(t.high, 0u);
    OsPerfAdvance(2500000);
    VxTimerStart(&t);
    EXPECT_DOUBLE_EQ(VxTimerSeconds(&t), 1.0);
    EXPECT_DOUBLE_EQ(VxTimerMicroseconds(&t), 1000000.0);
    u32 lo, hi;
    VxTimeGetFrequency(&lo, &hi);
    EXPECT_EQ(lo, 2500000u);
    EXPECT_EQ(hi, 0u);

    // A frequency with a non-zero high word converts exactly.
    OsPerfSetFake(1, 0, 0x300000000ull);
    // Needed again because the frequency is cached; the advance of 3 * 2^32 ticks then equals one
    // second and fills only the high word.
    VxTimeInit();
    OsPerfAdvance(0x300000000ull);
    VxTimerStart(&t);
    EXPECT_EQ(t.high, 3u);
    EXPECT_DOUBLE_EQ(VxTimerSeconds(&t), 1.0);
    OsPerfSetFake(0, 0, 0);
    VxTimeInit();

    // 2^32 minus 1, which forces a borrow from the high word.
    VxTimer a{0, 1}, b{1, 0}, r;
    VxTimerDiff(&r, &a, &b);
    EXPECT_EQ(r.low, 0xFFFFFFFFu);
    EXPECT_EQ(r.high, 0u);
}

TEST(VxSysState, InitialValuesAndFrameRateModes) {
    VxSysStateInit();
    EXPECT_EQ(VxGetLanguage(), 1);
    EXPECT_EQ(VxGetWidescreen(), 0);
    EXPECT_FLOAT_EQ(VxSys.targetFrameRate, 60.0f);
    EXPECT_EQ(VxWindGetTexture(&VxSys.wind), -1);
    EXPECT_EQ(VxSetFrameRateMode(3), 5);
    EXPECT_FLOAT_EQ(VxSys.targetFrameRate, 30.0f);
    EXPECT_EQ(VxSetFrameRateMode(9), 3);  // stored, rate kept
    EXPECT_FLOAT_EQ(VxSys.targetFrameRate, 30.0f);
    // Writing the field alone does not move the rate; the mode call that follows picks it up.
    VxSys.hz50 = 1;
    VxSetFrameRateMode(2);
    EXPECT_FLOAT_EQ(VxSys.targetFrameRate, 50.0f);
    VxSetFrameRateMode(6);
    EXPECT_FLOAT_EQ(VxSys.targetFrameRate, 25.0f);
    VxSetLanguage(3);
    EXPECT_EQ(VxGetLanguage(), 3);
    VxSysStateInit();

    VxWind w;
    VxWindInit(&w);
    // Cancels the divisor of 256, so phase advances by dt itself: 1.25 wraps to 0.25.
    w.speed = 256.0f;
    VxWindUpdate(&w, 1.25f);
    EXPECT_FLOAT_EQ(w.phase, 0.25f);
    EXPECT_FLOAT_EQ(w.fastTime, 6.25f);
}

// A block in low memory laid out as the loaders see it.
struct Image {
    u8* base;
    u32 size;
    void Word(u32 at, s32 v) { std::memcpy(base + at, &v, 4); }
    u32 Read(u32 at) const { u32 v; std::memcpy(&v, base + at, 4); return v; }
};

class VxFixupTest : public ::testing::Test {
protected:
    // Each entry holds its slot's offset less its own, so the entry at 44 stores 8 - 44 = -36. The
    // three slots cover a forward target, a null and a backward target.
    void SetUp() override {
        img.size = 64;
        img.base = static_cast<u8*>(VX_MEM_ALLOC(img.size));
        // Table at 40: {3 entries} naming slots 8, 12 and 16.
        img.Word(0, 40);
        img.Word(40, 3);
        img.Word(44, 8 - 44);
        img.Word(48, 12 - 48);
        img.Word(52, 16 - 52);
        img.Word(8, 8);     // -> 16
        img.Word(12, 0);    // stays zero
        img.Word(16, -12);  // -> 4
        VxReportSetSink([](VxReportKind, const char*) { ++warnings; });
        warnings = 0;
    }
    void TearDown() override {
        VxReportSetSink(nullptr);
        VX_MEM_FREE(img.base);
    }
    Image img{};
    // Static because the sink lambda captures nothing and so has no fixture object to count in.
    static int warnings;
};
int VxFixupTest::warnings;

TEST_F(VxFixupTest, RelocatesSelfRelativeWordsAndLeavesZero) {
    EXPECT_EQ(VxFixupPointers(img.base, img.size), img.base + 4);
    EXPECT_EQ(img.Read(8), (u32)(uintptr_t)(img.base + 16));
    EXPECT_EQ(img.Read(12), 0u);
    EXPECT_EQ(img.Read(16), (u32)(uintptr_t)(img.base + 4));
    EXPECT_EQ(warnings, 0);
}

TEST_F(VxFixupTest, RefusesAnythingOutsideTheBlockAndWritesNothing) {
    struct Case { const char* what; u32 at; s32 value; };
    // Each row changes one word of the valid image. For example, 62 leaves no room for a four-byte
    // count in 64 bytes, 64 - 52 at entry 52 names slot 64, and 0 at entry 48 makes the entry name
    // itself.
    const Case cases[] = {
        {"table offset past the end", 0, 62},
        {"negative table offset", 0, -4},
        {"count overruns", 40, 1000},
        {"slot past the end", 52, 64 - 52},
        {"slot before the block", 44, -100},
        {"slot inside the table", 48, 0},
        {"unaligned slot", 48, 13 - 48},
        {"slot listed twice", 52, 8 - 52},
        {"target past the end", 8, 100},
        {"target before the block", 16, -20},
    };
    for (const Case& c : cases) {
        // The framework has already run SetUp once and will run TearDown at the end, so freeing
        // first keeps every allocation paired with one release.
        TearDown();
        SetUp();
        img.Word(c.at, c.value);
        u8 before[64];
        std::memcpy(before, img.base, 64);
        EXPECT_EQ(VxFixupPointers(img.base, img.size), nullptr) << c.what;
        // The last rows fail on the third entry, after valid ones, so an unchanged block shows
        // that no slot is written before all have passed.
        EXPECT_EQ(std::memcmp(before, img.base, 64), 0) << c.what;
        EXPECT_GE(warnings, 1) << c.what;
    }
    // Four bytes cannot hold both the header word and the second word whose address is returned.
    EXPECT_EQ(VxFixupPointers(img.base, 4), nullptr);
}

}  // namespace

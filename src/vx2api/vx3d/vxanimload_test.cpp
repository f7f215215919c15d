// Animation files written by the test into a data folder of its own, loaded
// into an arena below 4 GB: the three forms, where the cursor ends, and
// files refused whole.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "vx2api/vx3d/vxanimload.h"
#include "vx2api/vxanim/animwriter.h"
#include "vx2api/vxanim/vxanim.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "vx2api/vxcore/vxpak.h"

namespace aw = animwriter;

namespace {

// Builds small animation files in memory with the writer helpers, saves them through the file
// layer and loads them back at deliberately misaligned cursors. The fixture gives each test a
// fresh temporary folder, an arena refilled with a pattern and an emptied list of reports. Valid
// files are checked by exact address, cursor position and contents, damaged ones by a null result,
// an aligned cursor and at least one report. The expected offsets count from the arena's base, so
// they hold only while that base lies on a 16-byte boundary.
constexpr u32 kArena = 64 * 1024;

// Puts the word together low byte first, so the bytes 00 00 40 00 give 0x00400000 whatever the
// host's byte order.
u32 Get32(const std::vector<u8>& b, size_t at) {
    return (u32)b[at] | (u32)b[at + 1] << 8 | (u32)b[at + 2] << 16 | (u32)b[at + 3] << 24;
}
void Put32(std::vector<u8>& b, size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (u8)(v >> (8 * i));
}
u32 Word(const u8* p, int i) {
    u32 v;
    memcpy(&v, p + 4 * i, 4);
    return v;
}

// The same joint is entered twice, which is why the tests expect a joint count of 2.
aw::Block OneJoint(u32 tag) {
    aw::Block b;
    b.tag = tag;
    b.constants = {40, 80};
    aw::Joint j;
    j.mask = VX_ANIM_HAS_TRANSLATION;
    j.t[0] = aw::Constant(0);
    j.t[1] = aw::Constant(1);
    j.t[2] = aw::Constant(0);
    b.joints = {j, j};
    return b;
}

// One object with one constant channel: sampling gives 3.5 without depending on neighbouring keys.
aw::CurveAnim Constant35() {
    aw::CurveAnim a;
    a.frameCount = 10.0f;
    a.objectCount = 1;
    a.channelsPerObject = 1;
    aw::Curve c;
    c.type = 0;
    c.constant = 3.5f;
    a.channels = {c};
    return a;
}

// The report sink is a lambda without captures, so it cannot reach the fixture object; the reports
// go to a static list instead, which has to be cleared for each test.
class AnimLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/vxanimloadXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        VxReportSetSink([](VxReportKind, const char* t) { Warnings().emplace_back(t); });
        Warnings().clear();
        VxFileInit();
        VxPakSetCurrent(nullptr);
        VxFileSetDataPath((dir_ + "/").c_str());
        // Allocated once and shared by the tests in this process; the fill below wipes what an
        // earlier test loaded.
        static u8* arena = static_cast<u8*>(VxLowHeapAlloc(kArena));
        arena_ = arena;
        memset(arena_, 0xEE, kArena);
    }
    void TearDown() override {
        VxFileSetDataPath("");
        VxReportSetSink(nullptr);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    static std::vector<std::string>& Warnings() {
        static std::vector<std::string> w;
        return w;
    }
    // Takes a name relative to the data path set in SetUp. A failed ASSERT leaves only this
    // function, and the calling test goes on.
    static void Put(const char* name, const std::vector<u8>& bytes) {
        VxFileHandle h = VxFileOpen(name, VX_FILE_MODE_CREATE);
        ASSERT_NE(h, 0);
        ASSERT_EQ(VxFileWrite(h, bytes.data(), (int)bytes.size()), (int)bytes.size());
        VxFileClose(h);
    }
    std::string dir_;
    u8* arena_ = nullptr;
};

TEST_F(AnimLoad, ThreeFormsLoadWhereTheyLieAndTheCursorMovesPastThem) {
    std::vector<u8> ani5 = aw::WriteBlock(OneJoint(VX_ANIM_TAG_ANI5));
    ani5.resize(1000, 0);  // padding after the fix-up table is kept as it is
    const std::vector<u8> ani4 = aw::WriteBlock(OneJoint(VX_ANIM_TAG_ANI4));
    const std::vector<u8> old = aw::WriteCurveImage(Constant35(), 0x00400000u);
    Put("a5.ani", ani5);
    Put("a4.ani", ani4);
    Put("old.ani", old);
    u8* const end = arena_ + kArena;

    // A cursor 8 past a 16-byte boundary: the block goes to the next one and
    // the animation starts at its second word.
    u8* cursor = arena_ + 8;
    void* block = nullptr;
    void* a5 = VxAnimLoadAt("a5.ani", &cursor, end, &block);
    ASSERT_NE(a5, nullptr);
    EXPECT_EQ(a5, arena_ + 20);
    EXPECT_EQ(block, a5);
    // The block starts at 16, its 1000 bytes end at 1016, and the self-relocating form adds 4
    // more, giving 1020.
    EXPECT_EQ(cursor, arena_ + 20 + 1000);
    EXPECT_EQ(Word((const u8*)a5, 0), VX_ANIM_TAG_ANI5);
    EXPECT_EQ(VxAnimJointCount(a5), 2);
    // 996 is the 1000 bytes of the file less the first word, which lies before the animation.
    EXPECT_EQ(VxAnimCheckRelocated(a5, 996), 1);

    u8* at4 = (u8*)(((uintptr_t)cursor + 15) & ~(uintptr_t)15);
    void* a4 = VxAnimLoadAt("a4.ani", &cursor, end, &block);
    ASSERT_NE(a4, nullptr);
    EXPECT_EQ(a4, at4);
    EXPECT_EQ(block, at4);
    // This block is handed out from its first word, on a 16-byte boundary, so the extra 4 bytes
    // are not added.
    EXPECT_EQ(cursor, at4 + ani4.size());
    EXPECT_EQ(VxAnimJointCount(a4), 2);
    EXPECT_EQ(VxAnimCheckRelocated(a4, (u32)ani4.size()), 1);

    // The oldest form: words 0 to 2 become the size, the block's address
    // and the relocated animation.
    u8* atOld = (u8*)(((uintptr_t)cursor + 15) & ~(uintptr_t)15);
    void* ao = VxAnimLoad("old.ani", &cursor, end);
    ASSERT_NE(ao, nullptr);
    EXPECT_EQ(cursor, atOld + old.size());
    EXPECT_EQ(Word(atOld, 0), (u32)old.size());
    EXPECT_EQ(Word(atOld, 1), (u32)(uintptr_t)atOld);
    EXPECT_EQ(Word(atOld, 2), (u32)(uintptr_t)ao);
    VxAnimSeekRec seek;
    VxAnimSeek(ao, 2.0f, &seek);
    EXPECT_FLOAT_EQ(VxAnimCurveChannel((const VxAnimCurveHeader*)ao, 0, 0, &seek), 3.5f);

    // A block read by the caller itself goes through the same conversion.
    u8* own = (u8*)(((uintptr_t)cursor + 15) & ~(uintptr_t)15);
    memcpy(own, ani4.data(), ani4.size());
    EXPECT_EQ(VxAnimRelocate((u32)ani4.size(), own), own);
    EXPECT_EQ(VxAnimJointCount(own), 2);
}

TEST_F(AnimLoad, MissingAndOversizedFiles) {
    Put("big.ani", aw::WriteBlock(OneJoint(VX_ANIM_TAG_ANI4)));
    u8* cursor = arena_ + 3;
    // Starts non-null, so the null expected below proves that a failed load writes it.
    void* block = arena_;
    EXPECT_EQ(VxAnimLoadAt("none.ani", &cursor, arena_ + kArena, &block), nullptr);
    EXPECT_EQ(cursor, arena_ + 16);  // aligned, nothing kept
    EXPECT_EQ(block, nullptr);
    // Too large for the room left: the arena counts as full.
    u8* end = arena_ + 32 + 8;
    cursor = arena_ + 17;
    EXPECT_EQ(VxAnimLoad("big.ani", &cursor, end), nullptr);
    EXPECT_EQ(cursor, end);
}

// Each case damages one thing in a copy of a valid file, so a refusal can be traced to that one
// check.
TEST_F(AnimLoad, MalformedFilesAreRefusedWholeAndNothingIsKept) {
    const std::vector<u8> ani5 = aw::WriteBlock(OneJoint(VX_ANIM_TAG_ANI5));
    const std::vector<u8> ani4 = aw::WriteBlock(OneJoint(VX_ANIM_TAG_ANI4));
    const std::vector<u8> old = aw::WriteCurveImage(Constant35(), 0x00400000u);
    struct Case {
        const char* name;
        std::vector<u8> bytes;
    };
    std::vector<Case> cases;
    {
        std::vector<u8> b = ani5;
        Put32(b, 0, (u32)b.size() + 64);  // fix-up table past the end
        cases.push_back({"fix-up table outside", b});
    }
    {
        std::vector<u8> b = ani5;
        const u32 table = Get32(b, 0);
        // The table's first word is its slot count; the slots follow from byte 4, where the next
        // case writes.
        Put32(b, table, 100000);  // more slots than the file holds
        cases.push_back({"fix-up count too large", b});
    }
    {
        std::vector<u8> b = ani5;
        const u32 table = Get32(b, 0);
        Put32(b, table + 4, 0x40000000u);  // a slot far outside
        cases.push_back({"fix-up slot outside", b});
    }
    {
        std::vector<u8> b = ani4;
        Put32(b, 4, (u32)Get32(b, 4) | 0x7F00u);  // a joint count the tables cannot hold
        cases.push_back({"joint count too large", b});
    }
    cases.push_back({"tagged block cut short", std::vector<u8>(ani4.begin(), ani4.begin() + 40)});
    {
        std::vector<u8> b = old;
        // Word 1 still holds the saved base 0x00400000, so the animation's offset works out at 100
        // bytes past the end of the image.
        Put32(b, 8, 0x00400000u + (u32)b.size() + 100);  // animation beyond the image
        cases.push_back({"old animation outside", b});
    }
    cases.push_back({"too small", std::vector<u8>{1, 2, 3}});
    for (const Case& c : cases) {
        Put("bad.ani", c.bytes);
        // Emptied for each case, so a report from an earlier one cannot satisfy the last check.
        Warnings().clear();
        u8* cursor = arena_ + 40;
        void* block = arena_;
        EXPECT_EQ(VxAnimLoadAt("bad.ani", &cursor, arena_ + kArena, &block), nullptr) << c.name;
        // 40 aligned up to 16 is 48: only the alignment remains of a refused load.
        EXPECT_EQ(cursor, arena_ + 48) << c.name;
        EXPECT_EQ(block, nullptr) << c.name;
        EXPECT_FALSE(Warnings().empty()) << c.name << ": refused without a word";
    }
}

}  // namespace

/*
 * Checks the exact text of error and warning reports as the hook and the sink receive it. A
 * fixture swaps in a sink that stores reports in a vector, and tests that need a hook install one
 * that does the same. Each test then sends reports through a prolog or a macro and compares the
 * stored strings. Hooks and sink are global to the program, so the fixture puts them back after
 * every test.
 */
#include "vx2api/vxcore/vxerror.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Captured {
    VxReportKind kind;
    // A copy, because the reporter formats into a buffer on its own stack that is gone once the
    // call returns.
    std::string text;
};
std::vector<Captured> g_sink;
std::vector<std::string> g_hook;

class VxErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_sink.clear();
        g_hook.clear();
        VxReportSetSink([](VxReportKind k, const char* t) { g_sink.push_back({k, t}); });
    }
    void TearDown() override {
        // Null brings back standard error. Without this, reports from later tests would still land
        // in these vectors.
        VxReportSetSink(nullptr);
        VxErrorHook = nullptr;
        VxWarningHook = nullptr;
    }
};

TEST_F(VxErrorTest, WarningAndErrorPairsFormatPrefixMessageAndLineFeed) {
    VxWarningHook = [](const char* t) { g_hook.emplace_back(t); };
    VxWarningProlog("rigoset.cpp", 163)("Set Overflow");
    ASSERT_EQ(g_sink.size(), 1u);
    EXPECT_EQ(g_sink[0].kind, VX_REPORT_WARNING);
    EXPECT_EQ(g_sink[0].text, "VxWarning - rigoset.cpp(163) : Set Overflow\n");
    ASSERT_EQ(g_hook.size(), 1u);
    EXPECT_EQ(g_hook[0], g_sink[0].text);

    VxErrorProlog("rigoset.cpp", 163)("Set Overflow");
    ASSERT_EQ(g_sink.size(), 2u);
    EXPECT_EQ(g_sink[1].kind, VX_REPORT_ERROR);
    EXPECT_EQ(g_sink[1].text, "VxError - rigoset.cpp(163) : Set Overflow\n");
    EXPECT_EQ(g_hook.size(), 1u);  // the error hook is not set
}

TEST_F(VxErrorTest, SecondPrologReplacesThePlaceAndFormatsArguments) {
    VxErrorProlog("first.cpp", 1);
    // The place is kept once per thread, so the later prolog overwrites file and line before the
    // reporter reads them.
    VxReporter r = VxErrorProlog("second.cpp", 22);
    EXPECT_TRUE(g_sink.empty());  // a prolog alone shows nothing
    r("%d of %s", 3, "four");
    ASSERT_EQ(g_sink.size(), 1u);
    EXPECT_EQ(g_sink[0].text, "VxError - second.cpp(22) : 3 of four\n");
}

TEST_F(VxErrorTest, LongMessagesAreCutAtTheMessageBuffer) {
    std::string longText(5000, 'x');
    VX_WARNING("%s", longText.c_str());
    ASSERT_EQ(g_sink.size(), 1u);
    const std::string& t = g_sink[0].text;
    EXPECT_EQ(t.back(), '\n');
    // Counts what lies between the prefix and the final line feed. Of the 1024 bytes one goes to
    // the terminator, leaving 1023; the line feed is added in the larger text buffer, so a cut
    // message still ends its line.
    size_t start = t.find(") : ") + 4;
    size_t xs = t.size() - 1 - start;
    EXPECT_EQ(xs, (size_t)VX_REPORT_MESSAGE_SIZE - 1);
}

TEST_F(VxErrorTest, ThePlaceIsNamedFromTheSourceTreesTop) {
    // The cut is made at the last "src/" that starts the path or follows a slash, which is why
    // "mysrc/" stays whole. Without such a cut, leading "./" and "../" steps are dropped.
    struct Case {
        const char* file;
        const char* shown;
    } const cases[] = {
        {"../../src/vx2api/vxcore/vxfile.cpp", "src/vx2api/vxcore/vxfile.cpp"},
        {"/home/me/brindlemark/src/pc/pcapi.cpp", "src/pc/pcapi.cpp"},
        {"src/pc/vxpad.cpp", "src/pc/vxpad.cpp"},
        {"./tool.cpp", "tool.cpp"},
        {"../../a/b.cpp", "a/b.cpp"},
        {"mysrc/x.cpp", "mysrc/x.cpp"},
        {"", ""},
    };
    for (const Case& c : cases) {
        g_sink.clear();
        VxWarningProlog(c.file, 5)("x");
        ASSERT_EQ(g_sink.size(), 1u);
        EXPECT_EQ(g_sink[0].text, std::string("VxWarning - ") + c.shown + "(5) : x\n") << c.file;
    }
}

// A hook (or a sink) that reports again gets its own report; the outer one
// still reaches the sink whole, with its own place.
TEST_F(VxErrorTest, AReportFromInsideTheHookKeepsTheOuterMessage) {
    VxWarningHook = [](const char* text) {
        g_hook.emplace_back(text);
        // The outer text is stored first, so the size is 1 just once; the nested call finds 2 and
        // the recursion ends. The hook runs before the sink, so the inner report reaches the sink
        // ahead of the outer one.
        if (g_hook.size() == 1) VxWarningProlog("hook.cpp", 9)("inner %d", 2);
    };
    VxWarningProlog("outer.cpp", 3)("outer %d", 1);
    ASSERT_EQ(g_sink.size(), 2u);
    EXPECT_EQ(g_sink[0].text, "VxWarning - hook.cpp(9) : inner 2\n");
    EXPECT_EQ(g_sink[1].text, "VxWarning - outer.cpp(3) : outer 1\n");
    ASSERT_EQ(g_hook.size(), 2u);
    EXPECT_EQ(g_hook[0], "VxWarning - outer.cpp(3) : outer 1\n");
}

}  // namespace

TEST_F(VxErrorTest, ALoadersFileLeadsTheReportsMadeWhileItIsInHand) {
    VxWarningProlog("a.cpp", 1)("before");
    {
        VxReportFileScope outer("levels\\sample\\sample_pc.gsc");
        VxWarningProlog("a.cpp", 2)("a length of %d does not fit", 9);
        VxWarningProlog("a.cpp", 3)("levels\\sample\\sample_pc.gsc is short");  // names it already
        {
            // The inner name replaces the outer one rather than adding to it, and the destructor
            // puts the outer one back.
            VxReportFileScope inner("gui\\fonts\\Main_pc.fnt");
            VxWarningProlog("a.cpp", 4)("no header");
        }
        {
            VxReportFileScope none(nullptr);
            EXPECT_EQ(VxReportFile(), nullptr);
        }
        EXPECT_STREQ(VxReportFile(), "levels\\sample\\sample_pc.gsc");
    }
    EXPECT_EQ(VxReportFile(), nullptr);
    VxWarningProlog("a.cpp", 5)("after");
    ASSERT_EQ(g_sink.size(), 5u);
    EXPECT_EQ(g_sink[0].text, "VxWarning - a.cpp(1) : before\n");
    EXPECT_EQ(g_sink[1].text, "VxWarning - a.cpp(2) : levels\\sample\\sample_pc.gsc: a length of 9 does not fit\n");
    EXPECT_EQ(g_sink[2].text, "VxWarning - a.cpp(3) : levels\\sample\\sample_pc.gsc is short\n");
    EXPECT_EQ(g_sink[3].text, "VxWarning - a.cpp(4) : gui\\fonts\\Main_pc.fnt: no header\n");
    EXPECT_EQ(g_sink[4].text, "VxWarning - a.cpp(5) : after\n");
}

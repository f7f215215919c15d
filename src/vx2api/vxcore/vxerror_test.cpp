#include "vx2api/vxcore/vxerror.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Captured {
    VxReportKind kind;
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
    size_t start = t.find(") : ") + 4;
    size_t xs = t.size() - 1 - start;
    EXPECT_EQ(xs, (size_t)VX_REPORT_MESSAGE_SIZE - 1);
}

}  // namespace

/*
 * Runs both expression evaluators over tables of short texts and compares the results with worked
 * values. A fixture diverts engine reports into a list for the length of each test, so a case can
 * check how many warnings an evaluation raised as well as its value. The list is shared by the
 * whole file and emptied before each test.
 */
#include "vx2api/vxcore/vxexpr.h"

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_reports;

class VxExprTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_reports.clear();
        VxReportSetSink([](VxReportKind, const char* t) { g_reports.emplace_back(t); });
    }
    void TearDown() override { VxReportSetSink(nullptr); }
};

TEST_F(VxExprTest, FloatCases) {
    // "1.5.5" is 1 + 0.5 + 0.5, since a second point restarts the fraction at tenths; "2*)" is 2 *
    // 0.
    struct { const char* text; f32 want; } cases[] = {
        {"1+2*3", 7.0f},  {"-(1)", -1.0f},   {"2*", 2.0f},     {"8/2", 4.0f},
        {"", 1.0f},       {"(1+2)*4", 12.0f}, {"1.5", 1.5f},   {"1.5.5", 2.0f},
        {" 3 \t- 1", 2.0f}, {"2;*5", 2.0f},  {"4#+1", 4.0f},   {"2*)", 0.0f},
        {"name+1", 1.0f}, {"--3", 3.0f},     {".25", 0.25f},   {"10-4-3", 3.0f},
        {"(2+3", 5.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(VxExprEvalFloat(c.text), c.want) << c.text;
    EXPECT_FLOAT_EQ(VxExprEvalFloat(nullptr), 1.0f);
}

TEST_F(VxExprTest, FloatResolverSeesEachName) {
    // Static because the resolver is a plain function pointer, so the lambda cannot capture a
    // local.
    static std::vector<std::string> seen;
    seen.clear();
    auto resolve = [](const char* name, f32* f, s32* i) {
        seen.emplace_back(name);
        EXPECT_EQ(i, nullptr);
        *f = VxStrICmp(name, "WIDTH") == 0 ? 640.0f : 2.0f;
    };
    EXPECT_FLOAT_EQ(VxExprEvalFloatSym("width/half_1", resolve), 320.0f);
    EXPECT_EQ(seen, (std::vector<std::string>{"width", "half_1"}));
}

TEST_F(VxExprTest, IntCases) {
    // "1+1==1" is 1 + (1==1), hence 2.
    struct { const char* text; s32 want; } cases[] = {
        {"2<3", 1},     {"1+1==1", 2},  {"2&&3", 1},    {"0&&3", 0},   {"0||0", 0},
        {"0||7", 1},    {"$1F", 31},    {"$ff+1", 256}, {"7%3", 1},    {"~0", -1},
        {"!5", 0},      {"!0", 1},      {"3=3", 1},     {"3!=3", 0},   {"2<=2", 1},
        {"3>=4", 0},    {"5>4", 1},     {"6|1", 7},     {"6&3", 2},    {"6^3", 5},
        {"-(2+3)*2", -10}, {"2*", 2},   {"", 1},        {"1+x", 1},    {"10/3", 3},
        {"4 ; 5", 4},   {"1 # 2", 1},   {"2147483647+1", (s32)0x80000000},
        {"-2147483648/-1", (s32)0x80000000}, {"-2147483648%-1", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(VxExprEvalInt(c.text), c.want) << c.text;
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(VxExprTest, IntDivideByZeroGivesZeroWithWarning) {
    EXPECT_EQ(VxExprEvalInt("7/0"), 0);
    // The remainder gives 0 and evaluation carries on, so the 3 is still added.
    EXPECT_EQ(VxExprEvalInt("7%(1-1)+3"), 3);
    ASSERT_EQ(g_reports.size(), 2u);
    EXPECT_NE(g_reports[0].find("divides by zero"), std::string::npos);
}

TEST_F(VxExprTest, DeepNestingIsBoundedNotACrash) {
    std::string deep(100000, '(');
    deep += "1";
    EXPECT_EQ(VxExprEvalInt(deep.c_str()), 0);
    std::string minus(100000, '-');
    // The refused factor also ends the expression, so the remaining minus signs are not taken as
    // subtractions.
    EXPECT_FLOAT_EQ(VxExprEvalFloat(minus.c_str()), 0.0f);
    // One warning for each evaluation, however many levels were refused.
    EXPECT_EQ(g_reports.size(), 2u);
    // Within the limit nesting works as usual.
    std::string ok = std::string(50, '(') + "3" + std::string(50, ')') + "*2";
    EXPECT_EQ(VxExprEvalInt(ok.c_str()), 6);
}

}  // namespace

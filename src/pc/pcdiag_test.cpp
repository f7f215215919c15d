/*
 * Checks what reports leave behind in message boxes, standard error, the log file and the exit
 * code, and how CPUID words turn into a vendor and an SSE flag. The report tests install the sink
 * first, so that VX_ERROR and VX_WARNING travel through it to the runtime-error and warning
 * functions. Box answers are preset, and the boxes shown are counted and read back afterwards. The
 * debugger probe and the log switch are process-wide, so the tests that change them set them back.
 */
#include "pc/pcdiag.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pc/pc_testkit.h"

namespace {

using PcDiagTest = PcTest;

TEST_F(PcDiagTest, FatalErrorShowsItsBoxAndExitsWith3) {
    // The call never returns, so it runs in a child process. The pattern is matched against what
    // the child wrote to standard error, and the box text has to appear there.
    EXPECT_EXIT(VxPcFatalError(&VxPcDiag, "no shaders on %s", "this card"),
                ::testing::ExitedWithCode(3), "Fatal Error!.*no shaders on this card");
}

// Stands in for the debugger probe; a nonzero answer sends VxPcRuntimeError into its box branch.
int DebuggerAttached() { return 1; }

TEST_F(PcDiagTest, RuntimeErrorWithoutADebuggerIsSaidAndGoesOn) {
    VxPcInstallReportSink();
    // The game goes on with no box, even one that would answer Abort: the
    // error line names the source file and line of the report.
    OsMessageBoxPresetAnswer(OS_IDABORT);
    ::testing::internal::CaptureStderr();
    // Should a box open after all, the preset Abort would end the test program with code 3, so the
    // mistake could not pass quietly.
    VX_ERROR("bad count %d", 7);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(OsMessageBoxCount(), 0);
    EXPECT_NE(err.find("VXERROR: VxError - "), std::string::npos) << err;
    EXPECT_NE(err.find("pcdiag_test.cpp("), std::string::npos) << err;
    // The report text ends with its own newline, and Output then adds "\r\n", which gives the
    // three characters at the end.
    EXPECT_NE(err.find(") : bad count 7\n\r\n"), std::string::npos) << err;
    // The preset was never used up and would otherwise answer the next box that some later test
    // opens.
    OsMessageBoxClearPresets();
}

TEST_F(PcDiagTest, RuntimeErrorUnderADebuggerShowsItsBox) {
    VxPcInstallReportSink();
    VxPcDiagSetDebuggerProbe(DebuggerAttached);
    // Ignore goes on and writes the error line.
    OsMessageBoxPresetAnswer(OS_IDIGNORE);
    ::testing::internal::CaptureStderr();
    VX_ERROR("bad count %d", 7);
    std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(OsMessageBoxCount(), 1);
    EXPECT_STREQ(OsMessageBoxCaption(0), "Vx2Api Runtime Error!");
    EXPECT_EQ(OsMessageBoxFlags(0), OS_MB_ABORTRETRYIGNORE | OS_MB_ICONERROR);
    std::string box = OsMessageBoxText(0);
    EXPECT_EQ(box.rfind("Important. Do not ignore!\n\nVxError - ", 0), 0u) << box;
    // The first of the three newlines belongs to the report text, the other two to the box's
    // format.
    EXPECT_NE(box.find(") : bad count 7\n\n\n(Your application has generated an error message)\n\n"),
              std::string::npos) << box;
    // The error line is written after the box is answered, so Ignore must still reach it.
    EXPECT_NE(err.find("VXERROR: VxError - "), std::string::npos) << err;
    // Abort ends the program with code 3.
    EXPECT_EXIT(
        {
            OsMessageBoxPresetAnswer(OS_IDABORT);
            VX_ERROR("fatal in the end");
        },
        ::testing::ExitedWithCode(3), "");
    VxPcDiagSetDebuggerProbe(nullptr);
    // Warnings never show a box.
    OsMessageBoxClearLog();
    ::testing::internal::CaptureStderr();
    VX_WARNING("Set Overflow");
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(OsMessageBoxCount(), 0);
    EXPECT_NE(err.find("VXWARNING: VxWarning - "), std::string::npos) << err;
    EXPECT_NE(err.find(") : Set Overflow\n\r\n"), std::string::npos) << err;
}

TEST_F(PcDiagTest, LogStartsWithItsLineAndTakesReportsWhenEnabled) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // VxPcLogOpen uses the bare name "Log.txt", so the working directory decides where the file
    // lands.
    ASSERT_EQ(chdir(root_.c_str()), 0);
    OsPathCacheFlush();
    VxPcInstallReportSink();

    VxPcLogOpen();  // switched off: no file
    EXPECT_FALSE(std::filesystem::exists(root_ / "Log.txt"));
    // Opening marks the diagnostics active even with the switch off; this clears that mark before
    // the real run.
    VxPcLogClose();

    // The switch must be on before the open, which otherwise returns without creating a file.
    VxPcLogEnable(1);
    VxPcLogOpen();
    ::testing::internal::CaptureStderr();
    VX_WARNING("first warning");
    VX_ERROR("first error");
    ::testing::internal::GetCapturedStderr();
    VxPcLogClose();
    VxPcLogClose();  // a second close does nothing
    VxPcLogEnable(0);
    VX_WARNING("after close");  // not in the log

    std::ifstream in(root_ / "Log.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string log = text.str();
    EXPECT_EQ(log.rfind("-- Log Started --\n\n", 0), 0u) << log;
    EXPECT_NE(log.find("VXWARNING: VxWarning - "), std::string::npos);
    EXPECT_NE(log.find("first warning\n\r\n"), std::string::npos);
    EXPECT_NE(log.find("VXERROR: VxError - "), std::string::npos);
    EXPECT_EQ(log.find("after close"), std::string::npos);
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(PcCpuTest, VendorAndSseFromTheIdWords) {
    // The vendor text is spread over words 1, 3 and 2 in that order: "GenuineIntel" becomes "Genu"
    // in word 1, "ineI" in word 3 and "ntel" in word 2.
    auto leaf0 = [](const char* vendor, u32 maxLeaf, u32 out[4]) {
        out[0] = maxLeaf;
        std::memcpy(&out[1], vendor, 4);
        std::memcpy(&out[3], vendor + 4, 4);
        std::memcpy(&out[2], vendor + 8, 4);
    };
    // Bit 25 of the fourth word of leaf 1 (EDX) is the SSE flag.
    const u32 sseBit = 1u << 25;
    // The SSE flag needs an Intel or AMD vendor, a highest leaf of at least 1 and the bit itself.
    // The sseUsable argument can clear it for AMD only, and Cyrix gets 0 even with the bit set.
    struct Case {
        const char* vendor;
        u32 maxLeaf;
        u32 edx;
        int sseUsable;
        int code;
        int sse;
    } cases[] = {
        {"GenuineIntel", 1, sseBit, 1, VX_PC_CPU_INTEL, 1},
        {"GenuineIntel", 1, 0, 1, VX_PC_CPU_INTEL, 0},
        {"AuthenticAMD", 1, sseBit, 1, VX_PC_CPU_AMD, 1},
        {"AuthenticAMD", 1, sseBit, 0, VX_PC_CPU_AMD, 0},  // the system does not run SSE
        {"CyrixInstead", 1, sseBit, 1, VX_PC_CPU_CYRIX, 0},
        {"SomeOtherCPU", 1, sseBit, 1, VX_PC_CPU_OTHER, 0},
        {"GenuineIntel", 0, sseBit, 1, VX_PC_CPU_INTEL, 0},  // no leaf 1
    };
    for (const Case& c : cases) {
        u32 l0[4], l1[4] = {0, 0, 0, c.edx};
        leaf0(c.vendor, c.maxLeaf, l0);
        // Left uninitialised, since VxPcCpuFromIds clears the whole record before filling it.
        VxPcCpuInfo info;
        VxPcCpuFromIds(&info, 1, l0, l1, c.sseUsable);
        EXPECT_STREQ(info.vendorText, c.vendor);
        EXPECT_EQ(info.vendor, c.code) << c.vendor;
        EXPECT_EQ(info.sse, c.sse) << c.vendor;
    }
    VxPcCpuInfo none;
    // Without CPUID the function returns before it reads either leaf, so null is accepted for
    // both.
    VxPcCpuFromIds(&none, 0, nullptr, nullptr, 1);
    EXPECT_STREQ(none.vendorText, "__No_CPUID__");
    EXPECT_EQ(none.vendor, 0);
    EXPECT_EQ(none.sse, 0);

    VxPcDetectCpu();  // the real processor
    if (OsCpuHasCpuid()) {
        // Holds for whatever processor runs the test, because the vendor text is always three
        // words of four characters.
        EXPECT_EQ(std::strlen(VxPcCpu.vendorText), 12u);
    }
    EXPECT_EQ(VxPcQueryNvidia(), nullptr);  // no display-driver library here
}

}  // namespace

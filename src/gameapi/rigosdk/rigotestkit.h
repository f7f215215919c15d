#pragma once
// Test helpers shared by the kit's tests: a kit heap in a fresh low block and
// a capture of error and warning reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameapi/rigosdk/engine/rigoheap.h"
#include "platform/os/oslowmem.h"
#include "vx2api/vxcore/vxasan.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxtrig.h"

// The sine table is filled once, as start-up does.
class RigoKitEnv : public ::testing::Environment {
public:
    void SetUp() override { VxSineTableInit(); }
};
inline ::testing::Environment* const g_rigoKitEnv =
    ::testing::AddGlobalTestEnvironment(new RigoKitEnv);

struct RigoReport {
    VxReportKind kind;
    std::string text;
};

inline std::vector<RigoReport>& RigoReports() {
    static std::vector<RigoReport> reports;
    return reports;
}

// Counts the reports whose text holds what.
inline int RigoReportCount(VxReportKind kind, const char* what) {
    int n = 0;
    for (const RigoReport& r : RigoReports()) {
        if (r.kind == kind && r.text.find(what) != std::string::npos) ++n;
    }
    return n;
}

class RigoKitTest : public ::testing::Test {
protected:
    static constexpr size_t kBlock = 1 << 20;

    void SetUp() override {
        RigoReports().clear();
        VxReportSetSink([](VxReportKind k, const char* t) { RigoReports().push_back({k, t}); });
        m_block = static_cast<u8*>(OsLowMemReserve(kBlock));
        ASSERT_NE(m_block, nullptr);
        m_cursor = m_block;
        m_end = m_block + kBlock;
        ASSERT_EQ(RigoHeapInit(&m_cursor, &m_end), 0);
    }
    void TearDown() override {
        VX_UNPOISON(m_block, kBlock);
        OsLowMemRelease(m_block, kBlock);
        VxReportSetSink(nullptr);
    }

    u8* m_block = nullptr;
    VxPtr32<u8> m_cursor;
    VxPtr32<u8> m_end;
};

#pragma once
// Test helpers shared by the kit's tests: a kit heap in a fresh low block and
// a capture of error and warning reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "gameapi/rigosdk/toolkit/rigoray.h"
#include "platform/os/oslowmem.h"
#include "vx2api/vxcore/vxasan.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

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

// Test helpers shared by the kit's tests.
namespace rigotest {

// A ray from o along d (normalised), its whole length usable.
inline RigoRay Ray(VuVec o, VuVec d, f32 length, f32 radius = 0.0f) {
    RigoRay r{};
    r.origin = o;
    VxVecNormalise(&r.direction, &d);
    r.direction.w = 1.0f;
    r.length = length;
    r.fullLength = length;
    r.radius = radius;
    return r;
}

inline void ExpectVec(const VuVec& v, f32 x, f32 y, f32 z, f32 tol = 1e-5f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

}  // namespace rigotest

class RigoKitTest : public ::testing::Test {
protected:
    static constexpr size_t kBlock = 1 << 20;
    // Fixtures that need a larger kit heap say so here.
    virtual size_t HeapBytes() const { return kBlock; }

    void SetUp() override {
        RigoReports().clear();
        VxReportSetSink([](VxReportKind k, const char* t) { RigoReports().push_back({k, t}); });
        m_bytes = HeapBytes();
        m_block = static_cast<u8*>(OsLowMemReserve(m_bytes));
        ASSERT_NE(m_block, nullptr);
        m_cursor = m_block;
        m_end = m_block + m_bytes;
        ASSERT_EQ(RigoHeapInit(&m_cursor, &m_end), 0);
    }
    void TearDown() override {
        VX_UNPOISON(m_block, m_bytes);
        OsLowMemRelease(m_block, m_bytes);
        VxReportSetSink(nullptr);
    }

    size_t m_bytes = 0;

    u8* m_block = nullptr;
    VxPtr32<u8> m_cursor;
    VxPtr32<u8> m_end;
};

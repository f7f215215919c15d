#pragma once
// Shared by the animation tests and the character library's: low memory for
// images that hold pointer words, a capture of warnings, and plain reference
// maths written independently of the engine's (quaternions, matrices, the Z
// mirror).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "vx2api/vxanim/vxanim.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxlowheap.h"

namespace animtest {

// Bytes copied into low memory (every address fits a pointer word).
class LowBytes {
public:
    LowBytes() = default;
    explicit LowBytes(const std::vector<u8>& bytes, size_t extra = 0) { Assign(bytes, extra); }
    ~LowBytes() { VxLowHeapFree(m_data); }
    LowBytes(const LowBytes&) = delete;
    LowBytes& operator=(const LowBytes&) = delete;
    void Assign(const std::vector<u8>& bytes, size_t extra = 0) {
        VxLowHeapFree(m_data);
        m_size = bytes.size();
        m_data = static_cast<u8*>(VxLowHeapAlloc(m_size + extra + 16));
        if (!bytes.empty()) std::memcpy(m_data, bytes.data(), m_size);
    }
    u8* data() const { return m_data; }
    u32 size() const { return (u32)m_size; }
    std::vector<u8> Copy() const { return std::vector<u8>(m_data, m_data + m_size); }

private:
    u8* m_data = nullptr;
    size_t m_size = 0;
};

// An animation image in low memory, made ready as the loaders do.
struct LoadedAnim {
    LowBytes bytes;
    void* anim = nullptr;
    explicit LoadedAnim(const std::vector<u8>& image) : bytes(image) {
        void* at = bytes.data();
        anim = VxAnimFromMemory(bytes.size(), &at);
    }
};

// Warnings and errors while a test runs.
inline std::vector<std::string>& Reports() {
    static std::vector<std::string> r;
    return r;
}
inline void CaptureReports() {
    Reports().clear();
    VxReportSetSink([](VxReportKind, const char* text) { Reports().push_back(text); });
}
inline void ReleaseReports() { VxReportSetSink(nullptr); }
inline int ReportsWith(const std::string& part) {
    int n = 0;
    for (const std::string& s : Reports())
        if (s.find(part) != std::string::npos) ++n;
    return n;
}

// ---- reference maths (double precision, row vectors: p' = p M)

struct Q {
    double x, y, z, w;
};
inline Q Mul(const Q& a, const Q& b) {  // Hamilton product a (x) b
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
inline Q Normalised(const Q& q) {
    double l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / l, q.y / l, q.z / l, q.w / l};
}
inline double Dot(const Q& a, const Q& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Normalised linear blend on the shorter arc.
inline Q Nlerp(const Q& a, Q b, double t) {
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Normalised({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}
// True spherical blend on the shorter arc.
inline Q Slerp(const Q& a, Q b, double t) {
    double d = Dot(a, b);
    if (d < 0) b = {-b.x, -b.y, -b.z, -b.w}, d = -d;
    if (d > 0.9999) return Nlerp(a, b, t);
    double th = std::acos(d), s = std::sin(th);
    double wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}
// Rotation about X, then Y, then Z by angles in radians.
inline Q FromEuler(double ax, double ay, double az) {
    Q qx = {std::sin(ax / 2), 0, 0, std::cos(ax / 2)};
    Q qy = {0, std::sin(ay / 2), 0, std::cos(ay / 2)};
    Q qz = {0, 0, std::sin(az / 2), std::cos(az / 2)};
    return Mul(qz, Mul(qy, qx));
}
// The engine's 16-bit turn units, truncated, back to radians.
inline double TurnUnits(double radians) { return (double)(s32)(radians * 10430.378) * (2 * M_PI / 65536.0); }

struct M4 {
    double m[16];
};
inline M4 Identity() {
    M4 r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
    return r;
}
// The matrix that rotates row vectors by q.
inline M4 FromQuat(const Q& q) {
    M4 r = Identity();
    double x = q.x, y = q.y, z = q.z, w = q.w;
    // Transpose of the column-vector rotation matrix.
    r.m[0] = 1 - 2 * (y * y + z * z), r.m[4] = 2 * (x * y - z * w), r.m[8] = 2 * (x * z + y * w);
    r.m[1] = 2 * (x * y + z * w), r.m[5] = 1 - 2 * (x * x + z * z), r.m[9] = 2 * (y * z - x * w);
    r.m[2] = 2 * (x * z - y * w), r.m[6] = 2 * (y * z + x * w), r.m[10] = 1 - 2 * (x * x + y * y);
    return r;
}
inline M4 Mul(const M4& a, const M4& b) {
    M4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[4 * i + j] += a.m[4 * i + k] * b.m[4 * k + j];
    return r;
}
inline void Mirror(M4* m) {
    for (int e : {2, 6, 8, 9, 11, 14}) m->m[e] = -m->m[e];
}
inline void ExpectMatrix(const VuMtx& got, const M4& want, double tol, const std::string& what) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], want.m[i], tol) << what << " element " << i;
}

}  // namespace animtest

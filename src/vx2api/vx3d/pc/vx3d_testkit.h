#pragma once
// Shared by the renderer's tests: a headless device in VxPcDev whose objects
// live in low memory, the reports the test raised, and low-memory arenas for
// the memory cursors the start-up functions take.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "pc/d3dcalls.h"
#include "pc/d3dcore.h"
#include "platform/d3d9/d3d9headless.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "vx2api/vxcore/vxmem.h"

// Device objects made in low memory while it lives, as the renderer's
// 32-bit pointer words need (pixel tests on a device of their own).
struct VxLowDeviceObjects {
    VxLowDeviceObjects() { D3dSetObjectMemory(VxLowHeapAlloc, VxLowHeapFree); }
    ~VxLowDeviceObjects() { D3dSetObjectMemory(nullptr, nullptr); }
};

// The shader library's text from a data folder (the repository's data/).
inline std::string VxShaderLibraryText(const std::string& dataDir) {
    const testsupport::Bytes b = testsupport::ReadFileBytes(dataDir + "/shaders/vx2shaderlib.hlsl");
    return std::string(b.begin(), b.end());
}

// A block below 4 GB with a cursor walking it.
class VxLowArena {
public:
    explicit VxLowArena(u32 size) : size_(size) {
        base_ = static_cast<u8*>(VxMemAlloc(size, "testkit", __LINE__));
        cursor = base_;
    }
    ~VxLowArena() { VxMemFree(base_, "testkit", __LINE__); }
    VxLowArena(const VxLowArena&) = delete;
    VxLowArena& operator=(const VxLowArena&) = delete;
    // count value-initialised Ts at the next 16-byte boundary.
    template <class T>
    T* Take(u32 count = 1) {
        u8* p = (u8*)(((uintptr_t)cursor + 15) & ~(uintptr_t)15);
        cursor = p + sizeof(T) * count;
        EXPECT_LE(cursor, End());
        T* t = (T*)p;
        for (u32 i = 0; i < count; ++i) new (&t[i]) T();
        return t;
    }
    u8* Base() const { return base_; }
    u8* End() const { return base_ + size_; }
    u32 Used() const { return (u32)(cursor - base_); }
    u8* cursor;

private:
    u8* base_;
    u32 size_;
};

// Reports go to reports_ instead of standard error.
class VxReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        current_ = this;
        VxReportSetSink(Capture);
    }
    void TearDown() override {
        VxReportSetSink(nullptr);
        current_ = nullptr;
    }
    static void Capture(VxReportKind, const char* text) {
        if (current_) current_->reports_.push_back(text);
    }
    // 1 when a report holding the text was raised.
    int Reported(const char* text) const {
        for (const std::string& r : reports_)
            if (r.find(text) != std::string::npos) return 1;
        return 0;
    }
    std::vector<std::string> reports_;
    static inline VxReportTest* current_ = nullptr;
};

// A bare headless device in VxPcDev (640 x 480), without the PC start-up.
class VxDeviceTest : public VxReportTest {
protected:
    void SetUp() override {
        VxReportTest::SetUp();
        VxPcDev = VxPcDevice{};
        VxPcShaderLevel = 4;
        D3dSetObjectMemory(VxLowHeapAlloc, VxLowHeapFree);
        D3dHeadlessSetDesc(nullptr);
        D3dHeadlessKeepCallLogs(true);  // Log() reads the device's calls
        VxPcDev.d3d = D3d9Create(D3D_SDK_VERSION);
        D3dPresentParameters pp{};
        pp.backBufferWidth = 640;
        pp.backBufferHeight = 480;
        pp.backBufferFormat = D3DFMT_X8R8G8B8;
        pp.swapEffect = D3DSWAPEFFECT_DISCARD;
        pp.windowed = 1;
        ASSERT_EQ(VxPcDev.d3d->CreateDevice(0, D3DDEVTYPE_HAL, &window_, D3DCREATE_MIXED_VERTEXPROCESSING, &pp,
                                            &VxPcDev.device),
                  D3D_OK);
        VxPcDev.device->GetDeviceCaps(&VxPcDev.caps);
        D3dHeadlessClearCallLog(VxPcDev.device);
    }
    void TearDown() override {
        d3dRelease(&VxPcDev.device);
        d3dRelease(&VxPcDev.d3d);
        VxPcDev = VxPcDevice{};
        VxReportTest::TearDown();
    }
    std::vector<std::string> Log(const char* prefix = "") { return D3dHeadlessCallTexts(VxPcDev.device, prefix); }
    void ClearLog() { D3dHeadlessClearCallLog(VxPcDev.device); }
    std::string Id(D3d9Unknown* object) { return "#" + std::to_string(D3dHeadlessObjectId(VxPcDev.device, object)); }
    int window_ = 0;
};

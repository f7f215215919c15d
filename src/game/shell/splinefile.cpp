// splinefile: the level's "\Spline.dat" reader.
//
// The whole file is read to the top of the free memory and looked over
// through a checked span before anything is laid out: every count is
// tested against the bytes that follow it, and the table, names and points
// are placed from the cursor only when all of them fit below that image.
// A name that fills its 32 bytes gets a terminator of its own (16 bytes
// more) rather than running into its points.
#include "game/shell/splinefile.h"

#include <cstring>

#include "game/shell/levelfolders.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxspan.h"

namespace {

constexpr u32 kAlign = 16;
constexpr u32 kPointBytes = 12;
constexpr u32 kSplineHeader = SPLINE_NAME_SIZE + 4;  // name and point count

const SpecialEntry* g_splines = nullptr;
s32 g_splineCount = 0;

uintptr_t Up16(uintptr_t v) { return (v + kAlign - 1) & ~(uintptr_t)(kAlign - 1); }

s32 ReadS32(const u8* p) {
    s32 v;
    std::memcpy(&v, p, 4);
    return v;
}

bool NameTerminated(const u8* name) { return std::memchr(name, 0, SPLINE_NAME_SIZE) != nullptr; }

// Bytes of level memory one spline's name and points take from a cursor.
uintptr_t Advance(uintptr_t at, const u8* name, s32 points) {
    at += NameTerminated(name) ? SPLINE_NAME_SIZE : SPLINE_NAME_SIZE + 1;
    return Up16(at) + (uintptr_t)points * kPointBytes;
}

}  // namespace

void SplineFileClear() {
    g_splines = nullptr;
    g_splineCount = 0;
}

const SpecialEntry* SplineTable() { return g_splines; }
s32 SplineCount() { return g_splineCount; }

bool SplineFileRead(const void* image, u64 size, u8** cursor, u8* limit) {
    SplineFileClear();
    if (!image || !cursor || !*cursor || !limit) return false;
    VxSpan span = VxSpanMake(image, size, "Spline.dat");
    const u8* bytes = static_cast<const u8*>(image);
    if (!VxSpanHoldsRange(&span, 0, 4)) return VX_SPAN_REFUSE(&span, "no spline count in %llu bytes", (unsigned long long)size);
    s32 n = ReadS32(bytes);
    if (n < 0 || (u64)n > (size - 4) / kSplineHeader)
        return VX_SPAN_REFUSE(&span, "%d splines cannot lie in %llu bytes", n, (unsigned long long)size);

    // First the whole file is checked and its layout measured.
    const uintptr_t start = Up16((uintptr_t)*cursor);
    uintptr_t at = Up16(start + (uintptr_t)n * sizeof(SpecialEntry));
    s64 offset = 4;
    for (s32 i = 0; i < n; ++i) {
        if (!VxSpanHoldsRange(&span, offset, kSplineHeader))
            return VX_SPAN_REFUSE(&span, "spline %d header at %lld", i, (long long)offset);
        s32 m = ReadS32(bytes + offset + SPLINE_NAME_SIZE);
        if (m < 0 || m > SPLINE_POINTS_MAX)
            return VX_SPAN_REFUSE(&span, "spline %d has %d points (0..%d)", i, m, SPLINE_POINTS_MAX);
        if (!VxSpanHoldsRange(&span, offset + kSplineHeader, (s64)m * kPointBytes))
            return VX_SPAN_REFUSE(&span, "spline %d: %d points pass the end", i, m);
        at = Advance(at, bytes + offset, m);
        offset += kSplineHeader + (s64)m * kPointBytes;
    }
    if (start > (uintptr_t)limit || at > (uintptr_t)limit) {
        VX_WARNING("Spline.dat: %d splines need %llu bytes of level memory, %lld are free", n,
                   (unsigned long long)(at - start), (long long)((uintptr_t)limit - start));
        return false;
    }

    // Then it is laid out.
    SpecialEntry* table = reinterpret_cast<SpecialEntry*>(start);
    std::memset(table, 0, (size_t)n * sizeof(SpecialEntry));
    at = Up16(start + (uintptr_t)n * sizeof(SpecialEntry));
    offset = 4;
    for (s32 i = 0; i < n; ++i) {
        const u8* name = bytes + offset;
        s32 m = ReadS32(name + SPLINE_NAME_SIZE);
        char* nameCopy = reinterpret_cast<char*>(at);
        std::memcpy(nameCopy, name, SPLINE_NAME_SIZE);
        if (!NameTerminated(name)) nameCopy[SPLINE_NAME_SIZE] = 0;
        uintptr_t points = Up16(at + (NameTerminated(name) ? SPLINE_NAME_SIZE : SPLINE_NAME_SIZE + 1));
        std::memcpy(reinterpret_cast<void*>(points), name + kSplineHeader, (size_t)m * kPointBytes);
        table[i].pointCount = (u16)m;
        table[i].stride = SPECIAL_ENTRY_STRIDE;
        table[i].name = nameCopy;
        table[i].points = reinterpret_cast<const VxVec*>(points);
        at = points + (uintptr_t)m * kPointBytes;
        offset += kSplineHeader + (s64)m * kPointBytes;
    }
    *cursor = reinterpret_cast<u8*>(at);
    g_splines = table;
    g_splineCount = n;
    return true;
}

bool SplineFileLoad(u8** cursor, u8* limit) {
    SplineFileClear();
    if (!cursor || !*cursor || !limit) return false;
    char name[VX_FILE_NAME_MAX];
    if (!LevelDataFileName(name, (int)sizeof name, "Spline.dat")) return false;
    s64 size = VxFileSize(name);
    if (size <= 0) return false;
    u8* start = reinterpret_cast<u8*>(Up16((uintptr_t)*cursor));
    if (start >= limit || size > limit - start) {
        VX_WARNING("%s: %lld bytes do not fit the free level memory", name, (long long)size);
        return false;
    }
    // The image sits at the top of the free memory while it is read.
    u8* image = reinterpret_cast<u8*>((uintptr_t)(limit - size) & ~(uintptr_t)(kAlign - 1));
    if (image < start) image = start;
    int n = VxFileLoadBuffer(name, image, (int)(limit - image));
    if (n <= 0) {
        VX_WARNING("%s could not be read", name);
        return false;
    }
    return SplineFileRead(image, (u64)n, cursor, image);
}

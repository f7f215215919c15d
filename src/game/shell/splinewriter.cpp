// splinewriter: "\Spline.dat" files, little-endian as the reader takes them.
#include "game/shell/splinewriter.h"

#include <cstring>

#include "game/shell/configwriter.h"
#include "game/shell/splinefile.h"

namespace {

void Put(std::vector<u8>* out, const void* p, size_t n) {
    const u8* b = static_cast<const u8*>(p);
    out->insert(out->end(), b, b + n);
}

// Shifts the value out from the low byte up, so the order in the file does not hang on the host's:
// 0x01020304 goes out as 04 03 02 01.
void PutS32(std::vector<u8>* out, s32 v) {
    u8 b[4] = {(u8)v, (u8)(v >> 8), (u8)(v >> 16), (u8)(v >> 24)};
    Put(out, b, 4);
}

void PutF32(std::vector<u8>* out, f32 f) {
    u32 v;
    std::memcpy(&v, &f, 4);
    PutS32(out, (s32)v);
}

}  // namespace

// Each spline takes 36 bytes and 12 more a point, after the 4-byte count: one spline of two points
// makes 4 + 36 + 24 = 64 bytes.
std::vector<u8> SplineFileImage(const std::vector<SplineWriterEntry>& splines) {
    std::vector<u8> out;
    PutS32(&out, (s32)splines.size());
    for (const SplineWriterEntry& s : splines) {
        // Cleared first, so a short name is padded; one of 32 characters or more fills the field
        // and leaves no NUL.
        char name[SPLINE_NAME_SIZE] = {};
        std::memcpy(name, s.name.data(), s.name.size() < sizeof name ? s.name.size() : sizeof name);
        Put(&out, name, sizeof name);
        PutS32(&out, (s32)s.points.size());
        for (const VxVec& p : s.points) {
            PutF32(&out, p.x);
            PutF32(&out, p.y);
            PutF32(&out, p.z);
        }
    }
    return out;
}

int SplineFileSave(const char* name, const std::vector<SplineWriterEntry>& splines) {
    if (!name) return 0;
    std::vector<u8> image = SplineFileImage(splines);
    return ConfigFileSave(name, image.data(), (u32)image.size());
}

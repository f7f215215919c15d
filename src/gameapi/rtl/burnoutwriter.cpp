// Writing burnout files: the version, the count of the spots in use, the
// level defaults, the transitions (not in version 1; version 2 adds 1.0 to
// the overshoot amount) and the spots, little-endian, through the editors'
// binary file stream, which replaces the old file only once every byte is
// written.
#include "gameapi/rtl/burnoutwriter.h"

#include <cstring>

#include "gameapi/rtl/rtlwriter.h"

namespace {

u8* PutU32(u8* p, u32 v) {
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
    p[2] = (u8)(v >> 16);
    p[3] = (u8)(v >> 24);
    return p + 4;
}

u8* PutF32(u8* p, f32 v) {
    u32 bits;
    std::memcpy(&bits, &v, 4);
    return PutU32(p, bits);
}

}  // namespace

u32 BurnoutWriteImage(const BurnoutSet* set, s32 version, void* out, u32 capacity) {
    if (!set || !out || version < 1 || version > BURNOUT_VERSION) return 0;
    u32 used = 0;
    for (const BurnoutSpot& s : set->spots) used += s.inUse ? 1 : 0;
    const u32 size = 8 + 12 + (version >= 2 ? 24 : 0) + used * BURNOUT_FILE_SPOT_SIZE;
    if (capacity < size) return 0;
    u8* p = static_cast<u8*>(out);
    p = PutU32(p, (u32)version);
    p = PutU32(p, used);
    p = PutF32(p, set->threshold);
    p = PutF32(p, set->intensity);
    p = PutF32(p, set->flare);
    if (version >= 2) {
        p = PutF32(p, set->normalRate);
        p = PutF32(p, set->overshootRate);
        p = PutF32(p, set->overshootCutIn);
        p = PutF32(p, version == 2 ? set->overshootAmount + 1.0f : set->overshootAmount);
        p = PutF32(p, set->overbrightCap);
        p = PutF32(p, set->overdarkCap);
    }
    for (const BurnoutSpot& s : set->spots) {
        if (!s.inUse) continue;
        p = PutF32(p, s.position.x);
        p = PutF32(p, s.position.y);
        p = PutF32(p, s.position.z);
        p = PutF32(p, s.threshold);
        p = PutF32(p, s.intensity);
        p = PutF32(p, s.flare);
        p = PutF32(p, s.radius);
        p = PutF32(p, s.falloff);
    }
    return size;
}

int BurnoutSave(const char* path, const BurnoutSet* set) {
    u8 image[BURNOUT_FILE_WRITE_MAX];
    const u32 size = BurnoutWriteImage(set, BURNOUT_VERSION, image, sizeof image);
    if (!size) return 0;
    return RtlFileWrite(path, image, size, "Burnout file");
}

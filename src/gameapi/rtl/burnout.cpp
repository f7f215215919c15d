// Burnout sets and the burnout file.
//
// A burnout set is the glare a level puts on bright spots: level-wide
// threshold, intensity and flare, six rates and caps for how the exposure
// follows the light, and up to 32 spots with their own values and reach. The
// burnout editor is its only user; it keeps one set, loads it from and saves
// it to a small file.
//
// The file, little-endian: version (1 to 4), spot count, the three level
// defaults, from version 2 on the six transitions (version 2 stored the
// overshoot amount plus 1.0; version 1 gets the defaults), then 32 bytes a
// spot: position, threshold, intensity, flare, radius, fall-off. The count
// is checked against the file's bytes before a spot is read, and a file too
// short for it, of another version or with a negative count, is refused with
// the spots left free. Spots past 32 are dropped with a warning.
#include "gameapi/rtl/burnout.h"

#include <cstdio>
#include <cstring>

#include "gameapi/rtl/rtlhooks.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxspan.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

constexpr s64 kHeaderOld = 8 + 12;     // version, count, level defaults
constexpr s64 kTransitions = 6 * 4;

u32 GetU32(const u8* p) { return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24); }

f32 GetF32(const u8* p) {
    const u32 bits = GetU32(p);
    f32 v;
    std::memcpy(&v, &bits, 4);
    return v;
}

void FreeSpots(BurnoutSet* set) {
    std::memset(set->spots, 0, sizeof set->spots);
    set->usedCount = 0;
    set->selected = -1;
}

void DefaultTransitions(BurnoutSet* set) {
    set->normalRate = 1.0f;
    set->overshootRate = 4.0f;
    set->overshootCutIn = 0.2f;
    set->overshootAmount = 0.5f;
    set->overbrightCap = 1.9f;
    set->overdarkCap = 0.0f;
}

}  // namespace

void BurnoutSetInit(BurnoutSet* set) {
    if (!set) return;
    std::memset(set, 0, sizeof *set);
    DefaultTransitions(set);
    set->selected = -1;
    set->defaultRadius = 1.0f;
    set->defaultFalloff = 0.2f;
}

int BurnoutReadImage(BurnoutSet* set, const void* bytes, u64 size) {
    if (!set) return 0;
    FreeSpots(set);
    VxSpan span = VxSpanMake(bytes, size, "Burnout file");
    if (!VxSpanHoldsRange(&span, 0, 8)) {
        VX_SPAN_REFUSE(&span, "%llu bytes hold no version and count", (unsigned long long)size);
        return 0;
    }
    const u8* p = span.data;
    const s32 version = (s32)GetU32(p);
    const s32 count = (s32)GetU32(p + 4);
    if (version < 1 || version > BURNOUT_VERSION) {
        VX_SPAN_REFUSE(&span, "version %d (1 to %d are read)", version, BURNOUT_VERSION);
        return 0;
    }
    const s64 header = kHeaderOld + (version >= 2 ? kTransitions : 0);
    if (count < 0 || !VxSpanHoldsRange(&span, header, (s64)count * BURNOUT_FILE_SPOT_SIZE)) {
        VX_SPAN_REFUSE(&span, "%d spots do not fit in %llu bytes", count, (unsigned long long)size);
        return 0;
    }
    set->threshold = GetF32(p + 8);
    set->intensity = GetF32(p + 12);
    set->flare = GetF32(p + 16);
    if (version >= 2) {
        const u8* t = p + kHeaderOld;
        set->normalRate = GetF32(t);
        set->overshootRate = GetF32(t + 4);
        set->overshootCutIn = GetF32(t + 8);
        set->overshootAmount = GetF32(t + 12);
        set->overbrightCap = GetF32(t + 16);
        set->overdarkCap = GetF32(t + 20);
        if (version == 2) set->overshootAmount -= 1.0f;
    } else {
        DefaultTransitions(set);
    }
    const int kept = count < BURNOUT_MAX_SPOTS ? count : BURNOUT_MAX_SPOTS;
    if (count > BURNOUT_MAX_SPOTS)
        VX_WARNING("Burnout file: %d spots, only %d are kept", count, BURNOUT_MAX_SPOTS);
    for (int k = 0; k < kept; ++k) {
        const u8* s = p + header + (s64)k * BURNOUT_FILE_SPOT_SIZE;
        BurnoutSpot& spot = set->spots[k];
        spot.inUse = 1;
        spot.position = {GetF32(s), GetF32(s + 4), GetF32(s + 8)};
        spot.threshold = GetF32(s + 12);
        spot.intensity = GetF32(s + 16);
        spot.flare = GetF32(s + 20);
        spot.radius = GetF32(s + 24);
        spot.falloff = GetF32(s + 28);
    }
    set->usedCount = (u32)kept;
    BurnoutSelectNearest(-1.0f, set);
    set->changed = 1;
    return 1;
}

int BurnoutLoad(const char* path, BurnoutSet* set) {
    if (!set) return 0;
    FreeSpots(set);
    if (!path) return 0;
    VxFileHandle h = VxFileOpen(path, VX_FILE_MODE_READ);
    if (!h) return 0;
    const s64 size = VxFileHandleSize(h);
    if (size < 0 || size > (s64)BURNOUT_FILE_MAX) {
        VxFileClose(h);
        VX_WARNING("Burnout file %s refused: %lld bytes", path, (long long)size);
        return 0;
    }
    u8* data = static_cast<u8*>(VX_MEM_ALLOC((u32)size + 1));
    int got = data ? VxFileRead(h, data, (int)size) : 0;
    VxFileClose(h);
    const int ok = data ? BurnoutReadImage(set, data, got > 0 ? (u64)got : 0) : 0;
    if (data) VX_MEM_FREE(data);
    return ok;
}

void BurnoutSelectNearest(f32 limit, BurnoutSet* set) {
    if (!set) return;
    VxVec cursor;
    const RtlHooks* hooks = RtlGetHooks();
    if (!hooks->editorCursor || !hooks->editorCursor(&cursor)) {
        set->selected = -1;
        return;
    }
    const s32 sel = set->selected;
    if (sel >= 0 && sel < BURNOUT_MAX_SPOTS && set->spots[sel].inUse &&
        VxVecDistSqNoDiff(&cursor, &set->spots[sel].position) == 0.0f)
        return;
    set->selected = -1;
    f32 best = 0.0f;
    for (int i = 0; i < BURNOUT_MAX_SPOTS; ++i) {
        if (!set->spots[i].inUse) continue;
        const f32 d = VxVecDistSqNoDiff(&cursor, &set->spots[i].position);
        if (limit >= 0.0f && !(d < limit)) continue;
        if (set->selected < 0 || d < best) {
            set->selected = i;
            best = d;
        }
    }
}

int BurnoutMakePath(char* out, int size, const char* folder, const char* name, const char* extension) {
    if (!out || size < 1) return 0;
    auto part = [](const char* given, const char* fallback) { return given && *given ? given : fallback; };
    const int n = std::snprintf(out, (size_t)size, "%s\\%s.%s", part(folder, BURNOUT_DEFAULT_FOLDER),
                                part(name, BURNOUT_DEFAULT_NAME), part(extension, BURNOUT_DEFAULT_EXTENSION));
    return n >= 0 && n < size ? 1 : 0;
}

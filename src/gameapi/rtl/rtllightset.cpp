// Light sets and the ".rtl" file.
//
// A level's real-time lights live in one RtlLightSet: 128 light records and
// 32 fog-zone records behind a version word, stored on disc exactly as they
// lie in memory. The level manager hands LightSetLoad a memory cursor; the
// set is placed there and the grid behind it, and both stay until the level's
// memory goes.
//
// Versions. 5 is what the editors write. Older files are upgraded in place as
// they load: version 2 had one global fog (zone 0 becomes a sphere of radius
// 10 at the origin, the others are switched off); versions 2 and 3 held 64
// lights, so their zones move from behind light 64 to behind light 128; up to
// version 4 there were no alternate settings or modifiers. Every light then
// gets a serial number (one 16-bit counter for the program, never 0), a
// multiplier of at least 1.0 and the reference to its set. Version 1 and
// unknown versions get only that last step.
//
// What a file is trusted with. A file is read into the cleared set and
// checked before anything follows a word of it: it must hold the whole image
// its version has (11,396 bytes for versions 2 and 3, 20,356 for the others)
// and no more than 20,356 (128 lights); every alternate and parent link must
// name one of the 128 lights or none, a light in use must be answered by
// the lights it links to (its alternate names it as its parent and the other
// way round), and following the links from any light must end (a cycle would loop for ever in the animation and the
// editor). A
// file that fails is refused with a warning and the level gets a cleared set,
// as for a missing file. A modifier index past the table is only reported:
// its light reads the last modifier, as the editor shows it.
//
// The grid. 16 x 16 cells (fewer along the shorter side) over the bounding
// rectangle of the lights' reach on the two horizontal axes, X and Z. A light
// reaches the square of its radius around its position; it is listed in every
// cell that square overlaps. Camera-relative lights, and lights whose reach
// is not a finite square, are listed in every cell. The light search looks at
// one cell instead of 128 lights.
#include "gameapi/rtl/rtllightset.h"

#include <cmath>
#include <cstring>

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxspan.h"
#include "vx2api/vxmath/vxvec.h"

RtlModifier g_rtlModifiers[RTL_MAX_MODIFIERS] = {{"default", 1.0f}};
int g_rtlModifierCount = 1;

namespace {

constexpr u32 kSetSize = sizeof(RtlLightSet);
constexpr u32 kFlagWordSize = 4;
// Reach squares are widened by this much (relative, then absolute) when
// cells are filled, so that rounding never leaves a light out of a cell
// holding a point it reaches; a light too many in a cell costs only a test.
constexpr f32 kReachSlack = 1.0e-4f;

RtlLightSet* g_current;
u16 g_serial;

u8* AlignUp(u8* p, uintptr_t align) {
    return reinterpret_cast<u8*>(((uintptr_t)p + align - 1) & ~(align - 1));
}

bool LinkOk(u8 link) { return link == RTL_NO_LINK || link < RTL_MAX_LIGHTS; }

// Whether following one kind of link from every light ends within the table.
bool ChainsEnd(const RtlLightSet* set, bool alternates, int* cycleAt) {
    for (int i = 0; i < RTL_MAX_LIGHTS; ++i) {
        int at = i;
        for (int steps = 0; at != RTL_NO_LINK; ++steps) {
            if (steps > RTL_MAX_LIGHTS) {
                *cycleAt = i;
                return false;
            }
            const RtlLight& l = set->lights[at];
            at = alternates ? l.firstAlternate : l.parent;
        }
    }
    return true;
}

// The upgrades of older versions and the checks; false refuses the file.
bool Prepare(RtlLightSet* set, u64 bytes, const char* name) {
    const VxSpan span = VxSpanMake(set, bytes, "Light set");
    if (!VxSpanHoldsRange(&span, 0, 4))
        return VX_SPAN_REFUSE(&span, "%s: %llu bytes hold no version", name, (unsigned long long)bytes);
    const u32 version = set->version;
    const bool old = version == 2 || version == 3;
    const u64 need = old ? RTL_OLD_IMAGE_SIZE : kSetSize;
    if (!VxSpanHoldsRange(&span, 0, (s64)need))
        return VX_SPAN_REFUSE(&span, "%s: version %u needs %llu bytes, the file has %llu", name, version,
                              (unsigned long long)need, (unsigned long long)bytes);
    if (old) {
        u8* base = reinterpret_cast<u8*>(set);
        RtlFogZone* zones = reinterpret_cast<RtlFogZone*>(base + 4 + RTL_OLD_LIGHTS * sizeof(RtlLight));
        if (version == 2) {
            zones[0].zoneType = RTL_FOG_SPHERICAL;
            zones[0].radius = 10.0f;
            zones[0].centre = {0.0f, 0.0f, 0.0f};
            for (int z = 1; z < RTL_MAX_FOG_ZONES; ++z) zones[z].zoneType = RTL_FOG_UNUSED;
        }
        std::memmove(set->fogZones, zones, sizeof set->fogZones);
        std::memset(&set->lights[RTL_OLD_LIGHTS], 0, (RTL_MAX_LIGHTS - RTL_OLD_LIGHTS) * sizeof(RtlLight));
    }
    if (version >= 2 && version <= 4) {
        for (RtlLight& l : set->lights) {
            l.firstAlternate = RTL_NO_LINK;
            l.parent = RTL_NO_LINK;
            l.modifier = 0;
        }
    }
    for (int i = 0; i < RTL_MAX_LIGHTS; ++i) {
        const RtlLight& l = set->lights[i];
        if (!LinkOk(l.firstAlternate) || !LinkOk(l.parent)) {
            return VX_SPAN_REFUSE(&span, "%s: light %d links to %u and %u, past the %d lights", name, i,
                                  l.firstAlternate, l.parent, RTL_MAX_LIGHTS);
        }
    }
    int cycleAt = 0;
    if (!ChainsEnd(set, true, &cycleAt) || !ChainsEnd(set, false, &cycleAt))
        return VX_SPAN_REFUSE(&span, "%s: the alternate settings of light %d link in a cycle", name, cycleAt);
    // Each link of a light in use is answered by the one back: its first
    // alternate, a light in use, names it as its parent and the other way
    // round (the editor follows both). Lights not in use keep whatever links
    // they were left with; nothing follows them.
    auto answered = [&](int i, u8 link, bool alternate) {
        if (link == RTL_NO_LINK) return true;
        const RtlLight& other = set->lights[link];
        return other.type != RTL_NONE && (alternate ? other.parent : other.firstAlternate) == i;
    };
    for (int i = 0; i < RTL_MAX_LIGHTS; ++i) {
        const RtlLight& l = set->lights[i];
        if (l.type != RTL_NONE && (!answered(i, l.firstAlternate, true) || !answered(i, l.parent, false)))
            return VX_SPAN_REFUSE(&span, "%s: light %d links to %u and %u, which do not link back", name, i,
                                  l.firstAlternate, l.parent);
    }
    int badModifiers = 0;
    for (RtlLight& l : set->lights) {
        if (l.type != RTL_NONE && l.modifier >= g_rtlModifierCount) ++badModifiers;
        l.serial = LightSetNextSerial();
        if (!(l.multiplier >= 1.0f)) l.multiplier = 1.0f;  // also a NaN
        l.set = &set->lights[0];
    }
    if (badModifiers)
        VX_WARNING("Light set %s: %d lights name a modifier past the %d there are; they take the last one", name,
                   badModifiers, g_rtlModifierCount);
    set->version = RTL_VERSION;
    return true;
}

bool Finite(f32 v) { return std::isfinite(v); }

// A coordinate in cells to a cell index: -1 below, count at or above the end
// (a NaN counts as below).
int CellIndex(f32 cells, int count) {
    if (!(cells >= 0.0f)) return -1;
    if (cells >= (f32)count) return count;
    return (int)cells;
}

int ClampCell(int i, int count) { return i < 0 ? 0 : (i >= count ? count - 1 : i); }

bool EveryCell(const RtlLight& l) {
    return l.type == RTL_CAMDIR || !Finite(l.position.x) || !Finite(l.position.z) || !Finite(l.radius);
}

// The cell rectangle a light lists itself in.
void LightCells(const RtlLightGrid* g, const RtlLight& l, int* x0, int* x1, int* z0, int* z1) {
    if (EveryCell(l)) {
        *x0 = 0, *x1 = g->across - 1, *z0 = 0, *z1 = g->down - 1;
        return;
    }
    const f32 r = std::fabs(l.radius) * (1.0f + kReachSlack) + kReachSlack;
    *x0 = ClampCell(CellIndex((l.position.x - r - g->originX) * g->scale, g->across), g->across);
    *x1 = ClampCell(CellIndex((l.position.x + r - g->originX) * g->scale, g->across), g->across);
    *z0 = ClampCell(CellIndex((l.position.z - r - g->originZ) * g->scale, g->down), g->down);
    *z1 = ClampCell(CellIndex((l.position.z + r - g->originZ) * g->scale, g->down), g->down);
}

// Places the grid behind the set and advances the cursor past it; without a
// grid only the cleared flag word is placed.
void BuildGrid(RtlLightSet* set, u8** cursor, u8* end, const char* name) {
    RtlLightGrid* g = LightSetGrid(set);
    u8* afterFlag = reinterpret_cast<u8*>(g) + kFlagWordSize;
    g->flags = 0;
    *cursor = afterFlag;

    bool any = false;
    f32 minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    for (const RtlLight& l : set->lights) {
        if (l.type == RTL_NONE || EveryCell(l)) continue;
        const f32 r = std::fabs(l.radius);
        const f32 lx = l.position.x - r, hx = l.position.x + r, lz = l.position.z - r, hz = l.position.z + r;
        if (!any) {
            minX = lx, maxX = hx, minZ = lz, maxZ = hz;
            any = true;
        } else {
            minX = lx < minX ? lx : minX;
            maxX = hx > maxX ? hx : maxX;
            minZ = lz < minZ ? lz : minZ;
            maxZ = hz > maxZ ? hz : maxZ;
        }
    }
    if (!any) return;
    const f32 width = maxX - minX, depth = maxZ - minZ;
    const f32 longer = width > depth ? width : depth;
    const f32 shorter = width > depth ? depth : width;
    if (!(longer > 0.0f) || !Finite(longer)) return;
    const f32 scale = (f32)RTL_GRID_SIDE / longer;
    if (!Finite(scale)) return;
    f32 shortCells = (f32)RTL_GRID_SIDE * shorter / longer + 1.0f;
    const int shortCount = shortCells >= (f32)RTL_GRID_SIDE ? RTL_GRID_SIDE : (int)shortCells;

    RtlLightGrid head;
    head.flags = RTL_GRID_BUILT;
    head.across = width >= depth ? RTL_GRID_SIDE : shortCount;
    head.down = width >= depth ? shortCount : RTL_GRID_SIDE;
    head.scale = scale;
    head.originX = minX;
    head.originZ = minZ;

    u8 counts[RTL_GRID_MAX_CELLS] = {};
    for (const RtlLight& l : set->lights) {
        if (l.type == RTL_NONE) continue;
        int x0, x1, z0, z1;
        LightCells(&head, l, &x0, &x1, &z0, &z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) ++counts[z * head.across + x];
    }
    const int cells = head.across * head.down;
    u32 offset = sizeof(RtlLightGrid);
    for (int c = 0; c < cells; ++c) {
        head.cellOffset[c] = offset;
        offset += 1u + counts[c];
    }
    u8* gridEnd = reinterpret_cast<u8*>(g) + offset;
    if (end && gridEnd > end) {
        VX_WARNING("Light set %s: no room for its grid (%u bytes); every light is searched", name, offset);
        return;
    }
    std::memcpy(g, &head, sizeof head);
    u8* base = reinterpret_cast<u8*>(g);
    for (int c = 0; c < cells; ++c) base[head.cellOffset[c]] = 0;
    for (int i = 0; i < RTL_MAX_LIGHTS; ++i) {
        const RtlLight& l = set->lights[i];
        if (l.type == RTL_NONE) continue;
        int x0, x1, z0, z1;
        LightCells(&head, l, &x0, &x1, &z0, &z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                u8* cell = base + head.cellOffset[z * head.across + x];
                cell[1 + cell[0]++] = (u8)i;
            }
    }
    *cursor = gridEnd;
}

// Places a cleared set at the cursor; null when it does not fit.
RtlLightSet* Place(u8** cursor, u8* end, const char* name) {
    if (!cursor || !*cursor) {
        VX_WARNING("Light set %s: no memory cursor", name);
        return nullptr;
    }
    u8* at = AlignUp(*cursor, 4);
    if (end && (at > end || (u64)(end - at) < kSetSize + kFlagWordSize)) {
        VX_WARNING("Light set %s: no room for the set (%u bytes)", name, kSetSize + kFlagWordSize);
        return nullptr;
    }
    RtlLightSet* set = reinterpret_cast<RtlLightSet*>(at);
    std::memset(set, 0, kSetSize);
    return set;
}

RtlLightSet* Finish(RtlLightSet* set, bool accepted, u64 bytes, u8** cursor, u8* end, const char* name) {
    if (accepted && !Prepare(set, bytes, name)) accepted = false;
    if (!accepted) std::memset(set, 0, kSetSize);
    BuildGrid(set, cursor, end, name);
    g_current = set;
    return set;
}

}  // namespace

RtlLightSet* LightSetLoad(const char* name, u8** cursor, u8* end) {
    if (!name) name = "";
    RtlLightSet* set = Place(cursor, end, name);
    if (!set) return nullptr;
    bool accepted = false;
    int got = 0;
    const s64 size = VxFileSize(name);
    if (size > (s64)kSetSize) {
        VX_WARNING("Light set %s refused: %lld bytes is more than %d lights", name, (long long)size, RTL_MAX_LIGHTS);
    } else if (size > 0) {
        got = VxFileLoadBuffer(name, set, (int)kSetSize);
        if (got <= 0) VX_WARNING("Light set %s: cannot be read", name);
        accepted = got > 0;
    } else if (size == 0) {
        VX_WARNING("Light set %s refused: the file is empty", name);
    }
    return Finish(set, accepted, (u64)got, cursor, end, name);
}

RtlLightSet* LightSetLoadImage(const void* bytes, u64 size, u8** cursor, u8* end) {
    const char* name = "image";
    RtlLightSet* set = Place(cursor, end, name);
    if (!set) return nullptr;
    bool accepted = false;
    if (!bytes) {
        VX_WARNING("Light set %s refused: no bytes", name);
    } else if (size > kSetSize) {
        VX_WARNING("Light set %s refused: %llu bytes is more than %d lights", name, (unsigned long long)size,
                   RTL_MAX_LIGHTS);
    } else {
        std::memcpy(set, bytes, (size_t)size);
        accepted = true;
    }
    return Finish(set, accepted, size, cursor, end, name);
}

RtlLightSet* LightSetCurrent() { return g_current; }
void LightSetForget() { g_current = nullptr; }

RtlLightGrid* LightSetGrid(const RtlLightSet* set) {
    if (!set) return nullptr;
    return reinterpret_cast<RtlLightGrid*>(reinterpret_cast<uintptr_t>(set) + kSetSize);
}

u8* LightSetExtentEnd(const RtlLightSet* set) {
    RtlLightGrid* g = LightSetGrid(set);
    if (!g) return nullptr;
    u8* base = reinterpret_cast<u8*>(g);
    if (g->flags != RTL_GRID_BUILT) return base + kFlagWordSize;
    u32 end = sizeof(RtlLightGrid);
    const int cells = g->across * g->down;
    for (int c = 0; c < cells && c < RTL_GRID_MAX_CELLS; ++c) {
        const u32 cellEnd = g->cellOffset[c] + 1u + base[g->cellOffset[c]];
        if (cellEnd > end) end = cellEnd;
    }
    return base + end;
}

void RtlLightTurnedDirection(VxVec* out, const s16 angles[2]) {
    const VxVec forward{0.0f, 0.0f, 1.0f};
    VxVecRotateX(out, &forward, angles[0]);
    VxVecRotateY(out, out, angles[1]);
}

const u8* LightGridCell(const RtlLightSet* set, const VxVec* position) {
    const RtlLightGrid* g = LightSetGrid(set);
    if (!g || !position || g->flags != RTL_GRID_BUILT) return nullptr;
    const int x = CellIndex((position->x - g->originX) * g->scale, g->across);
    const int z = CellIndex((position->z - g->originZ) * g->scale, g->down);
    if (x < 0 || x >= g->across || z < 0 || z >= g->down) return nullptr;
    return reinterpret_cast<const u8*>(g) + g->cellOffset[z * g->across + x];
}

u16 LightSetNextSerial() {
    if (++g_serial == 0) ++g_serial;
    return g_serial;
}

f32 RtlModifierWeight(int index) {
    int count = g_rtlModifierCount;
    if (count < 1) return 1.0f;
    if (count > RTL_MAX_MODIFIERS) count = RTL_MAX_MODIFIERS;
    if (index < 0) index = 0;
    if (index >= count) index = count - 1;
    return g_rtlModifiers[index].weight;
}

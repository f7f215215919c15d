// physobjcache: the cache file's reader and writer (see physobjcache.h).
//
// The reader takes the whole file into memory at the top of the free level
// heap and reads it through the checked span; the records it makes go at
// the cursor, below the image. Every count is measured against the bytes
// left before anything is made, and a failure puts the cursor back, so a
// refused cache leaves nothing behind. A schema is kept as where its pairs
// lie in the image, so it may list any number of fields.
#include "game/world/records/physobjcache.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "game/shell/levelfolders.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelstate.h"
#include "game/world/records/physobjtype.h"
#include "game/world/records/physobjtypenames.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxspan.h"

namespace {

// Field ids.
constexpr s32 kEnd = 2;
constexpr s32 kCentre = 3;
constexpr s32 kRadius = 4;
constexpr s32 kAreaGroups = 5;
constexpr s32 kGroupKind = 6;
constexpr s32 kGroupCount = 7;
constexpr s32 kOffsets = 8;
constexpr s32 kRotation = 9;
constexpr s32 kType = 10;

constexpr s32 kGroupMost = 32767;     // a group keeps its count in an i16
constexpr f32 kCoordinateMax = 1.0e6f;
constexpr u32 kStampBytes = 16;

// The bytes a known field reads; 0 for an id the reader does not know.
s32 KnownSize(s32 id) {
    switch (id) {
        case kCentre: return 12;
        case kRadius: return 4;
        case kAreaGroups: case kGroupKind: case kGroupCount: case kType: return 2;
        case kOffsets: return 6;
        case kRotation: return 4;
        default: return 0;
    }
}

// A kind's schema: where its pairs lie in the image, and the bytes one of
// its records takes as the reader reads it.
struct Schema {
    s64 pairs = 0;
    s32 count = 0;
    s64 recordSize = 0;
};

// One record's values, as any schema may fill them.
struct Values {
    f32 centre[3] = {0.0f, 0.0f, 0.0f};
    f32 radius = 0.0f;
    u32 count = 0;
    u32 kindOrType = 0;
    u16 offsets[3] = {0, 0, 0};
    u8 rotation[4] = {0, 0, 0, 0};
};

struct Reader {
    VxSpan span;
    s64 at;
    const char* file;
    const char* why = nullptr;
    bool warned = false;  // one warning for the odd values of a file

    bool Fail(const char* text) {
        if (!why) why = text;
        return false;
    }
    bool Take(s64 n) {
        if (!VxSpanHoldsRange(&span, at, n)) return Fail("it ends early");
        return true;
    }
    s32 S32At(s64 p) const {
        s32 v;
        std::memcpy(&v, span.data + p, 4);
        return v;
    }
    bool I32(s32* out) {
        if (!Take(4)) return false;
        *out = S32At(at);
        at += 4;
        return true;
    }
    u16 U16() {
        u16 v;
        std::memcpy(&v, span.data + at, 2);
        at += 2;
        return v;
    }
    f32 F32() {
        f32 v;
        std::memcpy(&v, span.data + at, 4);
        at += 4;
        return v;
    }
    void Odd(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (warned) return;
        warned = true;
        char text[160];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        VX_WARNING("%s: %s", file, text);
    }
    // Whether n records of a schema lie in what is left.
    bool Holds(const Schema& s, s64 n) const { return VxSpanHoldsRange(&span, at, n * s.recordSize); }
    bool ReadSchema(s32 kind, Schema* s) {
        s->pairs = at;
        s->count = 0;
        s->recordSize = 0;
        for (;;) {
            s32 size, id;
            if (!I32(&size) || !I32(&id)) return false;
            if (id == kEnd) return true;  // the i32 count ahead of the records, whatever its size says
            const s32 known = KnownSize(id);
            if (!known && size < 0) return Fail("a schema field has a size below 0");
            if (known && known != size) Odd("kind %d: field %d is given %d bytes: it is read as its own", kind, id, size);
            ++s->count;
            s->recordSize += known ? known : size;
        }
    }
    // A count of records of a schema, each measured against what is left.
    bool Count(const Schema& s, s32 most, s32* out) {
        if (!I32(out)) return false;
        if (*out < 0 || *out > most) return Fail("a record count is out of range");
        if (!VxSpanHoldsRange(&span, at, (s64)*out * s.recordSize)) return Fail("a record count passes its end");
        return true;
    }
    // One record; the count ahead of it has measured its bytes.
    void Record(const Schema& s, Values* v) {
        for (s32 i = 0; i < s.count; ++i) {
            const s32 size = S32At(s.pairs + 8 * i), id = S32At(s.pairs + 8 * i + 4);
            switch (id) {
                case kCentre: for (f32& c : v->centre) c = F32(); break;
                case kRadius: v->radius = F32(); break;
                case kAreaGroups: case kGroupCount: v->count = U16(); break;
                case kGroupKind: case kType: v->kindOrType = U16(); break;
                case kOffsets: for (u16& o : v->offsets) o = U16(); break;
                case kRotation: for (u8& r : v->rotation) r = span.data[at++]; break;
                default: at += size; break;
            }
        }
    }
};

bool Sane(f32 v) { return std::isfinite(v) && v <= kCoordinateMax && v >= -kCoordinateMax; }

// The writer's byte image.
struct Writer {
    u8* out;
    u32 capacity;
    u32 at = 0;
    void Put(const void* p, u32 n) {
        if (out && at + n <= capacity) std::memcpy(out + at, p, n);
        at += n;
    }
    void I32(s32 v) { Put(&v, 4); }
    void U16(u16 v) { Put(&v, 2); }
    void F32(f32 v) { Put(&v, 4); }
    void U8(u8 v) { Put(&v, 1); }
    // A record's fields as a schema lists them; a field the reader does not
    // know is its size of filler bytes.
    void Record(const PhysCacheSchema& schema, int kind, const Values& v) {
        for (s32 i = 0; i < schema.fieldCount[kind]; ++i) {
            const PhysCacheField& f = schema.fields[kind][i];
            switch (f.id) {
                case kCentre: for (f32 c : v.centre) F32(c); break;
                case kRadius: F32(v.radius); break;
                case kAreaGroups: case kGroupCount: U16((u16)v.count); break;
                case kGroupKind: case kType: U16((u16)v.kindOrType); break;
                case kOffsets: for (u16 o : v.offsets) U16(o); break;
                case kRotation: for (u8 r : v.rotation) U8(r); break;
                default: for (s32 b = 0; b < f.size; ++b) U8(0xEE); break;
            }
        }
    }
};

bool Written(const PhysCacheSchema& schema, const PhysArea& a, s32 g) {
    return a.groups && a.groups[g] && (schema.everyGroup || a.groups[g]->kind == PHYS_GROUP_PLACED);
}

u32 Write(const PhysAreaSet* set, const PhysCacheSchema& schema, u8* out, u32 capacity) {
    Writer w{out, capacity};
    w.I32((s32)PHYS_CACHE_MAGIC);
    w.I32(schema.kinds);
    for (s32 k = 0; k < schema.kinds; ++k) {
        for (s32 i = 0; k < PHYS_CACHE_KINDS && i < schema.fieldCount[k]; ++i) {
            w.I32(schema.fields[k][i].size);
            w.I32(schema.fields[k][i].id);
        }
        w.I32(4);
        w.I32(kEnd);
    }
    // A kind the schema lacks has records of no bytes.
    const bool hasKind[PHYS_CACHE_KINDS] = {schema.kinds > 0, schema.kinds > 1, schema.kinds > 2};
    s32 used = 0, groups = 0, placements = 0;
    for (s32 i = 0; set && i < set->areaCount; ++i) {
        const PhysArea& a = set->areas[i];
        if (!(a.flags & PHYS_AREA_USED)) continue;
        ++used;
        groups += a.groupCount;
        for (s32 g = 0; g < a.groupCount; ++g)
            if (Written(schema, a, g)) placements += a.groups[g]->count;
    }
    w.I32(used);
    for (s32 i = 0; hasKind[0] && set && i < set->areaCount; ++i) {
        const PhysArea& a = set->areas[i];
        if (!(a.flags & PHYS_AREA_USED)) continue;
        Values v;
        v.centre[0] = a.centre.x, v.centre[1] = a.centre.y, v.centre[2] = a.centre.z;
        v.radius = a.radius;
        v.count = (u32)a.groupCount;
        w.Record(schema, 0, v);
    }
    w.I32(groups);
    for (s32 i = 0; hasKind[1] && set && i < set->areaCount; ++i) {
        const PhysArea& a = set->areas[i];
        if (!(a.flags & PHYS_AREA_USED)) continue;
        for (s32 g = 0; g < a.groupCount; ++g) {
            const PhysObjGroup* grp = a.groups ? a.groups[g] : nullptr;
            Values v;
            v.kindOrType = grp ? grp->kind : 0;
            v.count = grp ? (u32)(u16)grp->count : 0;
            w.Record(schema, 1, v);
        }
    }
    w.I32(placements);
    for (s32 i = 0; hasKind[2] && set && i < set->areaCount; ++i) {
        const PhysArea& a = set->areas[i];
        if (!(a.flags & PHYS_AREA_USED)) continue;
        for (s32 g = 0; g < a.groupCount; ++g) {
            if (!Written(schema, a, g)) continue;
            for (s16 k = 0; k < a.groups[g]->count; ++k) {
                const PhysPlacement& p = a.groups[g]->placements[k];
                Values v;
                for (int c = 0; c < 3; ++c) v.offsets[c] = (u16)p.offset[c];
                for (int c = 0; c < 4; ++c) v.rotation[c] = (u8)p.rotation[c];
                v.kindOrType = p.type;
                w.Record(schema, 2, v);
            }
        }
    }
    return w.at;
}

u32 Fnv(u32 h, const u8* p, u32 n) {
    for (u32 i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

}  // namespace

bool PhysObjCacheFileName(char* out, int size) {
    const bool nextGen = (g_levelState.gameFlags.load() & GAME_FLAG_NEXTGEN) != 0;
    return LevelDataFileName(out, size, nextGen ? "newphysobj_ng.dat" : "newphysobj.dat");
}

bool PhysObjCacheStampFileName(char* out, int size) {
    const bool nextGen = (g_levelState.gameFlags.load() & GAME_FLAG_NEXTGEN) != 0;
    return LevelDataFileName(out, size, nextGen ? "newphysobj_ng.stamp" : "newphysobj.stamp");
}

PhysCacheResult PhysObjCacheFromImage(PhysAreaSet* set, const u8* image, u32 size, const char* file, u8** cursor,
                                      u8* limit) {
    if (!set) return PHYS_CACHE_REFUSED;
    set->Clear();
    if (!cursor || !*cursor || !image) return PHYS_CACHE_REFUSED;
    u8* const start = *cursor;
    file = file ? file : "newphysobj.dat";
    Reader r{VxSpanMake(image, size, file), 0, file};
    Schema schemas[PHYS_CACHE_KINDS];  // a kind the file lacks reads nothing
    s32 kinds = 0;
    bool ok = r.Take(4);
    if (ok) {
        r.at += 4;  // the magic word, not checked
        ok = r.I32(&kinds) && (kinds >= 0 ? true : r.Fail("its kind count is below 0"));
    }
    for (s32 k = 0; ok && k < kinds; ++k) {
        Schema s;
        ok = r.ReadSchema(k, &s);
        if (ok && k < PHYS_CACHE_KINDS) schemas[k] = s;
    }
    s32 areas = 0;
    if (ok) ok = r.Count(schemas[0], PHYS_AREAS_MAX, &areas);
    PhysArea* list = nullptr;
    if (ok && areas > 0) {
        list = static_cast<PhysArea*>(LevelHeapAllocAt(cursor, limit, (u32)(areas * sizeof(PhysArea)), true));
        ok = list ? true : r.Fail("its areas do not fit the level's memory");
    }
    for (s32 i = 0; ok && i < areas; ++i) {
        Values v;
        r.Record(schemas[0], &v);
        PhysArea& a = list[i];
        for (int c = 0; c < 3; ++c)
            if (!Sane(v.centre[c])) {
                r.Odd("area %d: its centre (field %d) is no sane number: 0 is used", i, kCentre);
                v.centre[c] = 0.0f;
            }
        if (!Sane(v.radius)) {
            r.Odd("area %d: its radius (field %d) is no sane number: 0 is used", i, kRadius);
            v.radius = 0.0f;
        }
        a.centre = VuVec(v.centre[0], v.centre[1], v.centre[2]);
        a.radius = v.radius;
        a.flags = PHYS_AREA_USED;
        // Room for the one group the reader gives it, whatever count it
        // names.
        a.groups = static_cast<PhysObjGroup**>(LevelHeapAllocAt(cursor, limit, (u32)sizeof(void*), true));
        if (!a.groups) ok = r.Fail("its groups do not fit the level's memory");
    }
    s32 groups = 0;  // read and not used: one group is read for each area
    if (ok) ok = r.I32(&groups) && (r.Holds(schemas[1], areas) || r.Fail("its groups pass its end"));
    s32 placements = 0;
    for (s32 i = 0; ok && i < areas; ++i) {
        Values v;
        r.Record(schemas[1], &v);
        if (v.count > (u32)kGroupMost) {
            ok = r.Fail("a group holds more placements than a group can");
            break;
        }
        PhysObjGroup* g = static_cast<PhysObjGroup*>(LevelHeapAllocAt(cursor, limit, sizeof(PhysObjGroup), true));
        if (!g) {
            ok = r.Fail("its groups do not fit the level's memory");
            break;
        }
        g->kind = v.kindOrType;
        g->count = (s16)v.count;
        list[i].groups[0] = g;
        list[i].groupCount = 1;
        placements += g->count;
    }
    s32 records = 0;  // read and not used: each group's count tells
    if (ok) ok = r.I32(&records) && (r.Holds(schemas[2], placements) || r.Fail("its placements pass its end"));
    for (s32 i = 0; ok && i < areas; ++i) {
        PhysObjGroup* g = list[i].groups[0];
        if (g->count == 0) continue;
        g->placements = static_cast<PhysPlacement*>(
            LevelHeapAllocAt(cursor, limit, (u32)g->count * (u32)sizeof(PhysPlacement), true));
        if (!g->placements) {
            ok = r.Fail("its placements do not fit the level's memory");
            break;
        }
        if (!set->firstPlacement) set->firstPlacement = g->placements;
        for (s16 k = 0; ok && k < g->count; ++k) {
            Values v;
            r.Record(schemas[2], &v);
            PhysPlacement& p = g->placements[k];
            for (int c = 0; c < 3; ++c) p.offset[c] = (s16)v.offsets[c];
            for (int c = 0; c < 4; ++c) p.rotation[c] = (s8)v.rotation[c];
            p.type = (u16)v.kindOrType;
            if (v.kindOrType >= PHYSOBJ_TYPE_COUNT) ok = r.Fail("a placement's type is outside the global list");
        }
    }
    if (ok) {
        set->areaCount = areas;
        set->areas = list;
        set->totalPlacements = placements;
        return PHYS_CACHE_READ;
    }
    VX_WARNING("%s: refused: %s", file, r.why ? r.why : "it is damaged");
    set->Clear();
    *cursor = start;
    return PHYS_CACHE_REFUSED;
}

PhysCacheResult ReadPhysObjCache(PhysAreaSet* set, const PhysObjTypeTable* types, u8** cursor, u8* limit) {
    if (set) set->Clear();
    char name[VX_FILE_NAME_MAX];
    if (!set || !cursor || !*cursor || !limit || !PhysObjCacheFileName(name, (int)sizeof name)) return PHYS_CACHE_MISSING;
    const s64 size = VxFileSize(name);
    if (size < 0) return PHYS_CACHE_MISSING;
    // The image sits at the top of the free memory, the records below it.
    const uintptr_t top = ((uintptr_t)limit - (uintptr_t)size) & ~(uintptr_t)15;
    if (size >= limit - *cursor || top < (uintptr_t)*cursor) {
        VX_WARNING("%s: refused: it does not fit the level's memory", name);
        return PHYS_CACHE_REFUSED;
    }
    u8* image = reinterpret_cast<u8*>(top);
    if (size > 0 && VxFileLoadBuffer(name, image, (int)size) != (int)size) return PHYS_CACHE_MISSING;
    // Our own cache, unchanged since we wrote it, made for another type
    // table: its placements would name types and models the level no longer
    // has. Any other cache is read as it stands.
    char stampName[VX_FILE_NAME_MAX];
    u8 kept[kStampBytes], now[kStampBytes];
    if (PhysObjCacheStampFileName(stampName, (int)sizeof stampName) && VxFileSize(stampName) == (s64)kStampBytes &&
        VxFileLoadBuffer(stampName, kept, (int)kStampBytes) == (int)kStampBytes) {
        PhysObjCacheStampImage(image, (u32)size, types, now);
        if (std::memcmp(kept, now, 12) == 0 && std::memcmp(kept + 12, now + 12, 4) != 0) {
            VX_WARNING("%s: built again: it was made for another type file", name);
            return PHYS_CACHE_STALE;
        }
    }
    return PhysObjCacheFromImage(set, image, (u32)size, name, cursor, image);
}

PhysCacheSchema PhysObjCacheGameSchema() {
    PhysCacheSchema s;
    const PhysCacheField kinds[PHYS_CACHE_KINDS][3] = {{{12, kCentre}, {4, kRadius}, {2, kAreaGroups}},
                                                       {{2, kGroupKind}, {2, kGroupCount}, {0, 0}},
                                                       {{6, kOffsets}, {4, kRotation}, {2, kType}}};
    for (int k = 0; k < PHYS_CACHE_KINDS; ++k) {
        s.fieldCount[k] = k == 1 ? 2 : 3;
        for (int i = 0; i < s.fieldCount[k]; ++i) s.fields[k][i] = kinds[k][i];
    }
    return s;
}

u32 PhysObjCacheImageSize(const PhysAreaSet* set) { return Write(set, PhysObjCacheGameSchema(), nullptr, 0); }

u32 PhysObjCacheImage(const PhysAreaSet* set, u8* out, u32 capacity) {
    return PhysObjCacheImageAs(set, PhysObjCacheGameSchema(), out, capacity);
}

u32 PhysObjCacheImageAs(const PhysAreaSet* set, const PhysCacheSchema& schema, u8* out, u32 capacity) {
    const u32 need = Write(set, schema, nullptr, 0);
    if (!out) return need;
    if (need > capacity) return 0;
    return Write(set, schema, out, capacity);
}

void PhysObjCacheStampImage(const u8* image, u32 size, const PhysObjTypeTable* types, u8 out[16]) {
    const u32 words[4] = {PHYS_CACHE_STAMP_MAGIC, size, Fnv(2166136261u, image, image ? size : 0),
                          PhysObjTypesStamp(types)};
    std::memcpy(out, words, sizeof words);
}

int WritePhysObjCache(const PhysAreaSet* set, const PhysObjTypeTable* types, u8* scratch, u32 scratchSize) {
    char name[VX_FILE_NAME_MAX], stampName[VX_FILE_NAME_MAX];
    if (!PhysObjCacheFileName(name, (int)sizeof name) || !PhysObjCacheStampFileName(stampName, (int)sizeof stampName))
        return 0;
    const u32 n = PhysObjCacheImage(set, scratch, scratchSize);
    if (!n) return 0;
    VxFileHandle f = VxFileBeginAtomic(name);
    if (!f) return 0;
    if (VxFileWrite(f, scratch, (int)n) != (int)n) {
        VxFileClose(f);  // given up: the old file, if any, stays
        return 0;
    }
    if (!VxFileCommit(f)) return 0;
    // Without its side file the cache is only never judged stale.
    u8 stamp[kStampBytes];
    PhysObjCacheStampImage(scratch, n, types, stamp);
    VxFileHandle s = VxFileBeginAtomic(stampName);
    if (s && VxFileWrite(s, stamp, (int)kStampBytes) == (int)kStampBytes)
        VxFileCommit(s);
    else if (s)
        VxFileClose(s);
    return 1;
}

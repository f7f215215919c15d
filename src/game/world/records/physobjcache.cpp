// physobjcache: the cache file's reader and writer (see physobjcache.h).
//
// The reader takes the whole file into memory at the top of the free level
// heap and reads it through the checked span; the records it makes go at
// the cursor, below the image. Every count is measured against the bytes
// left before anything is made, and a failure puts the cursor back, so a
// refused or stale cache leaves nothing behind.
#include "game/world/records/physobjcache.h"

#include <cmath>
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
constexpr s32 kStamp = 11;

constexpr s32 kKindsMax = 16;
constexpr s32 kFieldsMax = 32;
constexpr s32 kFieldSizeMax = 64;
constexpr s32 kAreaGroupsMax = 256;
constexpr f32 kCoordinateMax = 1.0e6f;

// The size a known field reads; 0 for an id the reader does not know.
s32 KnownSize(s32 id) {
    switch (id) {
        case kCentre: return 12;
        case kRadius: case kStamp: return 4;
        case kAreaGroups: case kGroupKind: case kGroupCount: case kType: return 2;
        case kOffsets: return 6;
        case kRotation: return 4;
        default: return 0;
    }
}

struct Field {
    s32 size;
    s32 id;
};
struct Schema {
    Field fields[kFieldsMax];
    s32 count;
    s32 recordSize;
    bool HasField(s32 id) const {
        for (s32 i = 0; i < count; ++i)
            if (fields[i].id == id) return true;
        return false;
    }
};

// One record's values, as any schema may fill them.
struct Values {
    f32 centre[3] = {0.0f, 0.0f, 0.0f};
    f32 radius = 0.0f;
    u32 count = 0;
    u32 kindOrType = 0;
    u16 offsets[3] = {0, 0, 0};
    u8 rotation[4] = {0, 0, 0, 0};
    u32 stamp = 0;
};

struct Reader {
    VxSpan span;
    s64 at;
    const char* file;
    const char* why;

    bool Fail(const char* text) {
        if (!why) why = text;
        return false;
    }
    bool Take(s64 n) {
        if (!VxSpanHoldsRange(&span, at, n)) return Fail("it ends early");
        return true;
    }
    u32 U32() {
        u32 v;
        std::memcpy(&v, span.data + at, 4);
        at += 4;
        return v;
    }
    bool I32(s32* out) {
        if (!Take(4)) return false;
        *out = (s32)U32();
        return true;
    }
    u16 U16() {
        u16 v;
        std::memcpy(&v, span.data + at, 2);
        at += 2;
        return v;
    }
    f32 F32() {
        u32 bits = U32();
        f32 v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    bool ReadSchema(Schema* s) {
        s->count = 0;
        s->recordSize = 0;
        for (;;) {
            Field f;
            if (!I32(&f.size) || !I32(&f.id)) return false;
            if (f.id == kEnd) return f.size == 4 ? true : Fail("a schema ends with a count that is not 4 bytes");
            if (s->count >= kFieldsMax) return Fail("a schema lists too many fields");
            if (f.size < 0 || f.size > kFieldSizeMax) return Fail("a schema field has no sane size");
            const s32 known = KnownSize(f.id);
            if (known && known != f.size) return Fail("a schema gives a field a size it does not have");
            s->fields[s->count++] = f;
            s->recordSize += f.size;
        }
    }
    // A count of records of a schema, each measured against what is left.
    bool Count(const Schema& s, s32 most, s32* out) {
        if (!I32(out)) return false;
        if (*out < 0 || *out > most) return Fail("a record count is out of range");
        if (!VxSpanHoldsRange(&span, at, (s64)*out * s.recordSize)) return Fail("a record count passes its end");
        return true;
    }
    void Record(const Schema& s, Values* v) {
        for (s32 i = 0; i < s.count; ++i) {
            const Field& f = s.fields[i];
            switch (f.id) {
                case kCentre: for (f32& c : v->centre) c = F32(); break;
                case kRadius: v->radius = F32(); break;
                case kAreaGroups: case kGroupCount: v->count = U16(); break;
                case kGroupKind: case kType: v->kindOrType = U16(); break;
                case kOffsets: for (u16& o : v->offsets) o = U16(); break;
                case kRotation: for (u8& r : v->rotation) r = span.data[at++]; break;
                case kStamp: v->stamp = U32(); break;
                default: at += f.size; break;
            }
        }
    }
};

bool Finite(f32 v, f32 most) { return std::isfinite(v) && v <= most && v >= -most; }

// The writer's byte image.
struct Writer {
    u8* out;
    u32 capacity;
    u32 at = 0;
    void I32(s32 v) {
        if (out && at + 4 <= capacity) std::memcpy(out + at, &v, 4);
        at += 4;
    }
    void U16(u16 v) {
        if (out && at + 2 <= capacity) std::memcpy(out + at, &v, 2);
        at += 2;
    }
    void F32(f32 v) {
        if (out && at + 4 <= capacity) std::memcpy(out + at, &v, 4);
        at += 4;
    }
    void U8(u8 v) {
        if (out && at + 1 <= capacity) out[at] = v;
        at += 1;
    }
};

// The schema the game writes, and the stamp's kind after it.
const s32 kSchemaWords[] = {12, kCentre, 4, kRadius, 2, kAreaGroups, 4, kEnd,
                            2, kGroupKind, 2, kGroupCount, 4, kEnd,
                            6, kOffsets, 4, kRotation, 2, kType, 4, kEnd,
                            4, kStamp, 4, kEnd};

bool KindOnePlacements(const PhysArea& a, s32 g) {
    return a.groups && a.groups[g] && a.groups[g]->kind == PHYS_GROUP_PLACED;
}

u32 Write(const PhysAreaSet* set, const PhysObjTypeTable* types, u8* out, u32 capacity) {
    Writer w{out, capacity};
    w.I32((s32)PHYS_CACHE_MAGIC);
    w.I32(PHYS_CACHE_KINDS);
    for (s32 v : kSchemaWords) w.I32(v);
    s32 used = 0, groups = 0, placements = 0;
    for (s32 i = 0; set && i < set->areaCount; ++i) {
        const PhysArea& a = set->areas[i];
        if (!(a.flags & PHYS_AREA_USED)) continue;
        ++used;
        groups += a.groupCount;
        for (s32 g = 0; g < a.groupCount; ++g)
            if (KindOnePlacements(a, g)) placements += a.groups[g]->count;
    }
    w.I32(used);
    for (s32 i = 0; set && i < set->areaCount; ++i) {
        const PhysArea& a = set->areas[i];
        if (!(a.flags & PHYS_AREA_USED)) continue;
        w.F32(a.centre.x);
        w.F32(a.centre.y);
        w.F32(a.centre.z);
        w.F32(a.radius);
        w.U16((u16)a.groupCount);
    }
    w.I32(groups);
    for (s32 i = 0; set && i < set->areaCount; ++i) {
        const PhysArea& a = set->areas[i];
        if (!(a.flags & PHYS_AREA_USED)) continue;
        for (s32 g = 0; g < a.groupCount; ++g) {
            const PhysObjGroup* grp = a.groups ? a.groups[g] : nullptr;
            w.U16(grp ? (u16)grp->kind : 0);
            w.U16(grp ? (u16)grp->count : 0);
        }
    }
    w.I32(placements);
    for (s32 i = 0; set && i < set->areaCount; ++i) {
        const PhysArea& a = set->areas[i];
        if (!(a.flags & PHYS_AREA_USED)) continue;
        for (s32 g = 0; g < a.groupCount; ++g) {
            if (!KindOnePlacements(a, g)) continue;
            for (s16 k = 0; k < a.groups[g]->count; ++k) {
                const PhysPlacement& p = a.groups[g]->placements[k];
                for (s16 o : p.offset) w.U16((u16)o);
                for (s8 r : p.rotation) w.U8((u8)r);
                w.U16(p.type);
            }
        }
    }
    w.I32(1);
    w.I32((s32)PhysObjTypesStamp(types));
    return w.at;
}

}  // namespace

bool PhysObjCacheFileName(char* out, int size) {
    const bool nextGen = (g_levelState.gameFlags.load() & GAME_FLAG_NEXTGEN) != 0;
    return LevelDataFileName(out, size, nextGen ? "newphysobj_ng.dat" : "newphysobj.dat");
}

PhysCacheResult PhysObjCacheFromImage(PhysAreaSet* set, const u8* image, u32 size, const PhysObjTypeTable* types,
                                      const char* file, u8** cursor, u8* limit) {
    if (!set) return PHYS_CACHE_REFUSED;
    set->Clear();
    if (!cursor || !*cursor || !image) return PHYS_CACHE_REFUSED;
    u8* const start = *cursor;
    file = file ? file : "newphysobj.dat";
    Reader r{VxSpanMake(image, size, file), 0, file, nullptr};
    const char* stale = nullptr;
    Schema schemas[3];
    s32 kinds = 0;
    bool ok = r.Take(4);
    if (ok) {
        r.U32();  // the magic word, not checked
        ok = r.I32(&kinds) && (kinds >= 3 && kinds <= kKindsMax ? true : r.Fail("it has no area, group and placement kinds"));
    }
    bool hasStamp = false;
    Schema stampSchema{};
    for (s32 k = 0; ok && k < kinds; ++k) {
        Schema s;
        ok = r.ReadSchema(&s);
        if (!ok) break;
        if (k < 3) schemas[k] = s;
        if (k == 3 && s.HasField(kStamp)) {
            hasStamp = true;
            stampSchema = s;
        }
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
        a.radius = -1.0f;
        if (!Finite(v.centre[0], kCoordinateMax) || !Finite(v.centre[1], kCoordinateMax) ||
            !Finite(v.centre[2], kCoordinateMax) || !Finite(v.radius, kCoordinateMax) || v.radius < 0.0f) {
            ok = r.Fail("an area has no sane centre or radius");
        } else if (v.count < 1 || v.count > (u32)kAreaGroupsMax) {
            ok = r.Fail("an area has no room for its group");
        } else {
            a.centre = VuVec(v.centre[0], v.centre[1], v.centre[2]);
            a.radius = v.radius;
            a.flags = PHYS_AREA_USED;
            a.groups = static_cast<PhysObjGroup**>(LevelHeapAllocAt(cursor, limit, v.count * (u32)sizeof(void*), true));
            if (!a.groups) ok = r.Fail("its groups do not fit the level's memory");
        }
    }
    s32 groups = 0;
    if (ok) ok = r.Count(schemas[1], areas, &groups);
    if (ok && groups != areas) ok = r.Fail("its groups are not one an area");
    s32 placements = 0;
    for (s32 i = 0; ok && i < areas; ++i) {
        Values v;
        r.Record(schemas[1], &v);
        PhysObjGroup* g = static_cast<PhysObjGroup*>(LevelHeapAllocAt(cursor, limit, sizeof(PhysObjGroup), true));
        if (!g || v.count > 32767u) {
            ok = r.Fail(g ? "a group holds too many placements" : "its groups do not fit the level's memory");
            break;
        }
        // Only placed physics objects are ever grouped; the records of any
        // other kind would not be written back.
        if (v.kindOrType != PHYS_GROUP_PLACED) {
            ok = r.Fail("a group is of a kind the game does not make");
            break;
        }
        g->kind = v.kindOrType;
        g->count = (s16)v.count;
        if (g->count > 0) {
            g->placements = static_cast<PhysPlacement*>(
                LevelHeapAllocAt(cursor, limit, (u32)g->count * (u32)sizeof(PhysPlacement), true));
            if (!g->placements) {
                ok = r.Fail("its placements do not fit the level's memory");
                break;
            }
            if (!set->firstPlacement) set->firstPlacement = g->placements;
        }
        list[i].groups[0] = g;
        list[i].groupCount = 1;
        placements += g->count;
    }
    s32 records = 0;
    if (ok) ok = r.Count(schemas[2], placements, &records);
    if (ok && records != placements) ok = r.Fail("its placement count is not its groups' sum");
    for (s32 i = 0; ok && i < areas; ++i) {
        PhysObjGroup* g = list[i].groups[0];
        for (s16 k = 0; ok && k < g->count; ++k) {
            Values v;
            r.Record(schemas[2], &v);
            PhysPlacement& p = g->placements[k];
            for (int c = 0; c < 3; ++c) p.offset[c] = (s16)v.offsets[c];
            for (int c = 0; c < 4; ++c) p.rotation[c] = (s8)v.rotation[c];
            p.type = (u16)v.kindOrType;
            p.handle = 0;
            if (v.kindOrType >= PHYSOBJ_TYPE_COUNT) {
                ok = r.Fail("a placement's type is outside the global list");
            } else if (!stale) {
                const PhysObjType* t = types ? types->Find(v.kindOrType) : nullptr;
                if (!t || (t->flags & PHYSOBJTYPE_NO_PLACEMENT)) stale = "it places a type the type file does not";
            }
        }
    }
    if (ok && hasStamp) {
        s32 n = 0;
        ok = r.Count(stampSchema, 1, &n);
        if (ok && n == 1) {
            Values v;
            r.Record(stampSchema, &v);
            if (!stale && v.stamp != PhysObjTypesStamp(types)) stale = "it was made for another type file";
        }
    }
    if (ok && !stale) {
        set->areaCount = areas;
        set->areas = list;
        set->totalPlacements = placements;
        return PHYS_CACHE_READ;
    }
    if (!ok)
        VX_WARNING("%s: refused: %s", file, r.why ? r.why : "it is damaged");
    else
        VX_WARNING("%s: built again: %s", file, stale);
    set->Clear();
    *cursor = start;
    return ok ? PHYS_CACHE_STALE : PHYS_CACHE_REFUSED;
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
    return PhysObjCacheFromImage(set, image, (u32)size, types, name, cursor, image);
}

u32 PhysObjCacheImageSize(const PhysAreaSet* set) { return Write(set, nullptr, nullptr, 0); }

u32 PhysObjCacheImage(const PhysAreaSet* set, const PhysObjTypeTable* types, u8* out, u32 capacity) {
    const u32 need = Write(set, types, nullptr, 0);
    if (!out || need > capacity) return 0;
    return Write(set, types, out, capacity);
}

int WritePhysObjCache(const PhysAreaSet* set, const PhysObjTypeTable* types, u8* scratch, u32 scratchSize) {
    char name[VX_FILE_NAME_MAX];
    if (!PhysObjCacheFileName(name, (int)sizeof name)) return 0;
    const u32 n = PhysObjCacheImage(set, types, scratch, scratchSize);
    if (!n) return 0;
    VxFileHandle f = VxFileBeginAtomic(name);
    if (!f) return 0;
    if (VxFileWrite(f, scratch, (int)n) != (int)n) {
        VxFileClose(f);  // given up: the old file, if any, stays
        return 0;
    }
    return VxFileCommit(f) ? 1 : 0;
}

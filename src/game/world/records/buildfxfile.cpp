// buildfxfile: the building-effects file and its writer (see buildfxfile.h).
#include "game/world/records/buildfxfile.h"

#include <cstring>

#include "game/shell/levelfolders.h"
#include "game/shell/levelheap.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxspan.h"

namespace {

// Copies the bytes instead of casting the pointer because a word may lie at any alignment in the
// image. The value takes the host's byte order, so the file's little-endian layout needs a
// little-endian host.
u32 Word(const u8* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}
void PutWord(std::vector<u8>* out, u32 v) {
    const u8* b = reinterpret_cast<const u8*>(&v);
    out->insert(out->end(), b, b + 4);
}

struct Descriptor {
    s32 bytes;
    s32 type;
};

bool Known(s32 type) { return type >= BUILDFX_FIELD_TYPE && type <= BUILDFX_FIELD_LIFETIME; }
// A known field takes one byte whatever count its descriptor gives: {4, BUILDFX_FIELD_X} still
// advances by 1. Only an unknown type uses its own count, which must have passed the range check
// before this cast to unsigned.
u32 FieldBytes(const Descriptor& d) { return Known(d.type) ? 1u : (u32)d.bytes; }

}  // namespace

// Forgets the records without freeing them, since they lie in the memory at the caller's cursor.
void BuildFxFile::Clear() {
    version = 0;
    recordCount = 0;
    records = nullptr;
    for (BuildFxList& l : lists) l = BuildFxList{0, 0};
    std::memset(classes, 0, sizeof classes);
}

// Works in stages: field list, size checks, allocation, records, class tables. The first problem
// sets why, which stops the stages after it and leads to the one warning. The record array and its
// count are published only after every record has passed.
bool BuildFxFromImage(BuildFxFile* out, const u8* image, u32 size, const char* file, u8** cursor, u8* limit) {
    if (!out) return false;
    out->Clear();
    file = file ? file : "buildfx.dat";
    // A null image becomes an empty span, so the header check refuses it before any byte is read.
    const VxSpan span = VxSpanMake(image, image ? size : 0, file);
    const char* why = nullptr;
    Descriptor fields[BUILDFX_DESCRIPTORS_MOST];
    int fieldCount = 0, typeAt = -1, kindAt = -1;
    u32 at = 8, recordBytes = 0;
    s32 count = 0;
    if (!VxSpanHoldsRange(&span, 0, 8)) why = "it ends before its header";
    for (bool ended = false; !why && !ended;) {
        if (!VxSpanHoldsRange(&span, at, 8)) {
            why = "its field list passes its end";
            break;
        }
        const Descriptor d{(s32)Word(image + at), (s32)Word(image + at + 4)};
        at += 8;
        // The end mark is tested before the field limit, so eleven fields followed by the mark are
        // accepted; a twelfth field is refused.
        if (d.type == BUILDFX_FIELD_END) {
            ended = true;
        } else if (fieldCount >= BUILDFX_DESCRIPTORS_MOST) {
            why = "it has more than eleven fields";
        } else if (!Known(d.type) && (d.bytes < 0 || d.bytes > BUILDFX_SKIP_MOST)) {
            why = "a field's byte count is out of range";
        } else {
            if (d.type == BUILDFX_FIELD_TYPE && typeAt < 0) typeAt = fieldCount;
            if (d.type == BUILDFX_FIELD_KIND && kindAt < 0) kindAt = fieldCount;
            fields[fieldCount++] = d;
            recordBytes += FieldBytes(d);
        }
    }
    if (!why) {
        out->version = Word(image);
        count = (s32)Word(image + 4);
        // A count with its top bit set turns negative here and is refused, so the products of
        // count and recordBytes below start from at most 32768 records.
        if (count < 0 || count > BUILDFX_RECORDS_MOST)
            why = "its record count is out of range";
        else if (kindAt >= 0 && count > 0 && (typeAt < 0 || kindAt < typeAt))
            why = "a record names its kind before its building type";
        else if (!VxSpanHoldsRange(&span, at, (s64)count * recordBytes))
            why = "its records pass its end";
    }
    // The version alone decides how many 256-byte tables must follow the records: none, the
    // classes, or the classes and then the grades.
    const u32 tables = out->version >= BUILDFX_VERSION_GRADES ? 2 : out->version >= BUILDFX_VERSION_CLASSES ? 1 : 0;
    if (!why && !VxSpanHoldsRange(&span, at + (u32)count * recordBytes, (s64)tables * BUILDFX_TYPES))
        why = "its class tables pass its end";
    BuildFxRecord* records = nullptr;
    if (!why && count > 0) {
        // The memory is asked for cleared: byte 7 and the bytes of fields the descriptors leave
        // out are never written below and must read as zero.
        records = static_cast<BuildFxRecord*>(LevelHeapAllocAt(cursor, limit, (u32)count * sizeof(BuildFxRecord), true));
        if (!records) why = "there is no room for its records";
    }
    bool seen[BUILDFX_TYPES] = {};
    s32 current = -1;
    for (s32 r = 0; !why && r < count; ++r) {
        BuildFxRecord& rec = records[r];
        const u8* p = image + at + (u32)r * recordBytes;
        bool hasKind = false;
        u32 effectValue = 0;  // the field's byte: six bits of it are kept
        for (int f = 0; f < fieldCount && !why; ++f) {
            const Descriptor& d = fields[f];
            const u8 v = Known(d.type) ? *p : 0;  // a skipped field may be empty, at the end
            p += FieldBytes(d);
            switch (d.type) {
                case BUILDFX_FIELD_TYPE:
                    // A new run starts when the type byte changes. With types 4, 4, 7, 4 the last
                    // record finds seen[4] already set and the file is refused, because one first
                    // and count could not describe two runs.
                    if ((s32)v != current) {
                        if (seen[v]) {
                            why = "a building type's records are split";
                            // This break leaves only the switch; the loop conditions test why and
                            // end the field and record loops.
                            break;
                        }
                        seen[v] = true;
                        current = v;
                        out->lists[v].first = r;
                    }
                    break;
                case BUILDFX_FIELD_KIND:
                    // Kind and effect share byte 0, and each case keeps the other's bits, so the
                    // two fields may come in either order. Kind 1 with effect 8 gives 8 << 2 | 1 =
                    // 33.
                    rec.bytes[0] = (u8)((rec.bytes[0] & ~3u) | (v & 3u));
                    hasKind = true;
                    break;
                case BUILDFX_FIELD_EFFECT:
                    rec.bytes[0] = (u8)((rec.bytes[0] & 3u) | (u32)(v << 2));
                    effectValue = v;
                    break;
                case BUILDFX_FIELD_SECTION: rec.bytes[1] = v; break;
                case BUILDFX_FIELD_X: rec.bytes[2] = v; break;
                case BUILDFX_FIELD_Y: rec.bytes[3] = v; break;
                case BUILDFX_FIELD_Z: rec.bytes[4] = v; break;
                case BUILDFX_FIELD_YAW: rec.bytes[5] = v; break;
                case BUILDFX_FIELD_LIFETIME: rec.bytes[6] = v; break;
                default: break;
            }
        }
        if (why) break;
        // Only a record with a kind field adds to its type's count. The header check made the type
        // field come first, so current is already this record's type.
        if (hasKind && current >= 0) ++out->lists[current].count;
        // The field's whole byte, not the six bits kept, decides whether it
        // names an effect: 64 must not wrap to 0.
        const u8 kind = rec.Kind();
        // A dropped record is overwritten but stays in its place and in its list's count, so the
        // run remains unbroken. Effect 44 is the last one kept for particles and effect 8 the last
        // for PART records.
        if (kind == BUILDFX_KIND_OCCUPANT || effectValue >= BUILDFX_EFFECTS ||
            (kind == BUILDFX_KIND_PART && effectValue >= BUILDFX_PARTS))
            std::memset(rec.bytes, BUILDFX_DROPPED, sizeof rec.bytes);
    }
    if (why) {
        VX_WARNING("%s: refused: %s", file, why);
        out->Clear();
        return false;
    }
    out->recordCount = count;
    out->records = records;
    const u8* t = image + at + (u32)count * recordBytes;
    for (int i = 0; tables >= 1 && i < BUILDFX_TYPES; ++i) out->classes[i] = t[i] & 0x0F;
    // The grade goes into bits 4-5 above the class already stored, so this loop must follow the
    // one for the classes.
    for (int i = 0; tables >= 2 && i < BUILDFX_TYPES; ++i)
        out->classes[i] = (u8)(out->classes[i] | ((t[BUILDFX_TYPES + i] & 3u) << 4));
    return true;
}

bool BuildFxFileName(char* out, int size) { return LevelDataFileName(out, size, "buildfx.dat"); }

// Failing to build the name, find the file or load all its bytes gives 0, while contents that are
// refused give -1. An existing but empty file is refused, since it has no header.
int ReadBuildFx(BuildFxFile* out, u8** cursor, u8* limit) {
    if (!out) return 0;
    out->Clear();
    char name[VX_FILE_NAME_MAX];
    if (!BuildFxFileName(name, (int)sizeof name)) return 0;
    const s64 size = VxFileSize(name);
    // Past the largest file the format can hold, it is refused unread.
    constexpr s64 kMost = 8 + 8 * 12 + (s64)BUILDFX_RECORDS_MOST * (9 + 2 * BUILDFX_SKIP_MOST) + 2 * BUILDFX_TYPES;
    if (size < 0) return 0;
    // This bound is about 268 million bytes, so the casts of size to int and u32 below lose
    // nothing.
    if (size > kMost) {
        VX_WARNING("%s: refused: it is larger than any building-effects file", name);
        return -1;
    }
    std::vector<u8> image((size_t)size);
    if (size > 0 && VxFileLoadBuffer(name, image.data(), (int)size) != (int)size) return 0;
    return BuildFxFromImage(out, image.data(), (u32)size, name, cursor, limit) ? 1 : -1;
}

// Writes what BuildFxFromImage accepts: type before kind, then the end mark. The header and field
// list take 8 + 9 * 8 + 8 = 88 bytes, and each record adds 9.
std::vector<u8> BuildFxImage(const BuildFxSource& s) {
    std::vector<u8> out;
    PutWord(&out, s.version);
    PutWord(&out, (u32)s.entries.size());
    for (s32 type = BUILDFX_FIELD_TYPE; type <= BUILDFX_FIELD_LIFETIME; ++type) {
        PutWord(&out, 1);
        PutWord(&out, (u32)type);
    }
    PutWord(&out, 0);
    PutWord(&out, BUILDFX_FIELD_END);
    // Each type's records in one run, types in their first order.
    std::vector<u8> order;
    // Notes each type when it first appears, then gathers its entries in a pass of their own.
    // Types 7, 4, 7 are written as 7, 7, 4, because the reader refuses a type whose records are
    // split.
    bool listed[BUILDFX_TYPES] = {};
    for (const BuildFxEntry& e : s.entries)
        if (!listed[e.type]) listed[e.type] = true, order.push_back(e.type);
    for (u8 t : order)
        for (const BuildFxEntry& e : s.entries)
            if (e.type == t) out.insert(out.end(), {e.type, e.kind, e.effect, e.section, e.x, e.y, e.z, e.yaw, e.lifetime});
    if (s.version >= BUILDFX_VERSION_CLASSES)
        for (u8 c : s.classes) out.push_back(c);
    if (s.version >= BUILDFX_VERSION_GRADES)
        for (u8 g : s.grades) out.push_back(g);
    return out;
}

// Walks the lists by type number, so entries come back sorted by type even if the file had another
// order; within a type the order is kept.
BuildFxSource BuildFxSourceOf(const BuildFxFile& f) {
    BuildFxSource s;
    s.version = f.version;
    for (int t = 0; t < BUILDFX_TYPES; ++t) {
        s.classes[t] = f.classes[t] & 0x0F;
        s.grades[t] = (f.classes[t] >> 4) & 3;
        const BuildFxList& l = f.lists[t];
        // The loop also stops at recordCount and on null records, so a cleared file yields no
        // entries.
        for (u32 i = 0; i < l.count && f.records && l.first + (s32)i < f.recordCount; ++i) {
            const BuildFxRecord& r = f.records[l.first + (s32)i];
            if (r.Dropped()) continue;
            s.entries.push_back(BuildFxEntry{(u8)t, r.Kind(), r.Effect(), r.bytes[1], r.bytes[2], r.bytes[3], r.bytes[4],
                                             r.bytes[5], r.bytes[6]});
        }
    }
    return s;
}

int BuildFxSave(const char* name, const BuildFxSource& source) {
    const std::vector<u8> image = BuildFxImage(source);
    if (!name) return 0;
    VxFileHandle f = VxFileBeginAtomic(name);
    if (!f) return 0;
    // A short write closes the handle without a commit and reports 0; only a complete image
    // reaches VxFileCommit.
    if (VxFileWrite(f, image.data(), (int)image.size()) != (int)image.size()) {
        VxFileClose(f);
        return 0;
    }
    return VxFileCommit(f) ? 1 : 0;
}

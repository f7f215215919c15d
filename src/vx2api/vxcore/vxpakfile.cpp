// Pak-file bundles.
//
// A bundle is loaded whole at the caller's cursor and used in place. Its
// header is the magic, the entry count and the total size, then for the
// checked forms a checksum (0x12345678 plus every byte of the file, taken
// with the checksum word at 0) and, in the flagged form, flags and the
// checksum of the unscrambled file. Entries of 28 bytes name their item and
// its data by offsets from the bundle's start.
//
// The loader checks the size word against the bytes loaded, the magic, the
// checksum, and then every entry: its name must end inside the bundle and its
// data must lie inside it, so nothing found later can point outside. A
// scrambled bundle needs a key, which the game never has: it is refused.
//
// Compaction drops the entries nobody marked to keep and moves the kept ones
// down so that the tail of the memory can be given back. It relies on the
// data lying in entry order behind the names; a bundle laid out otherwise is
// left as it is.
#include "vx2api/vxcore/vxpakfile.h"

#include <cstring>

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxspan.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

int g_error;

constexpr int kWordMagic = 0;
constexpr int kWordCount = 1;
constexpr int kWordTotal = 2;
constexpr int kWordChecksum = 3;
constexpr int kWordFlags = 4;
constexpr int kWordChecksum2 = 5;

inline u32 Word(const VxPakFile* b, int i) {
    u32 v;
    std::memcpy(&v, b + 4 * i, 4);
    return v;
}
inline void SetWord(VxPakFile* b, int i, u32 v) { std::memcpy(b + 4 * i, &v, 4); }

u32 EntriesAt(u32 magic) {
    switch (magic) {
    case VX_PAKFILE_MAGIC_PLAIN: return 12;
    case VX_PAKFILE_MAGIC_CHECKED: return 20;
    case VX_PAKFILE_MAGIC_FLAGGED: return 24;
    default: return 0;
    }
}

VxPakFileEntry* Entries(VxPakFile* b) { return reinterpret_cast<VxPakFileEntry*>(b + EntriesAt(Word(b, kWordMagic))); }

// The entry of a 1-based number, or null.
VxPakFileEntry* EntryFor(VxPakFile* b, int number) {
    if (!b || number < 1 || (u32)number > Word(b, kWordCount) || !EntriesAt(Word(b, kWordMagic))) return nullptr;
    return &Entries(b)[number - 1];
}

inline u32 RoundUp(u32 v, u32 a) { return a ? (v + a - 1) & ~(a - 1) : v; }
inline u32 RoundDown(u32 v, u32 a) { return a ? v & ~(a - 1) : v; }
inline bool PowerOfTwoOrZero(u32 a) { return (a & (a - 1)) == 0; }

bool EntriesInside(VxPakFile* b, u32 total) {
    const VxSpan image = VxSpanMake(b, total, "bundle");
    u32 at = EntriesAt(Word(b, kWordMagic));
    u32 count = Word(b, kWordCount);
    if (!VxSpanHoldsRange(&image, at, (s64)count * (s64)sizeof(VxPakFileEntry)))
        return VX_SPAN_REFUSE(&image, "%u entries overrun its %u bytes", count, total);
    VxPakFileEntry* e = Entries(b);
    for (u32 i = 0; i < count; ++i) {
        if (!VxSpanHoldsRange(&image, e[i].nameOffset, 1) || !VxSpanHoldsText(&image, b + e[i].nameOffset))
            return VX_SPAN_REFUSE(&image, "entry %u: name at %u outside its %u bytes", i + 1, e[i].nameOffset, total);
        if (!VxSpanHoldsRange(&image, e[i].dataOffset, e[i].size))
            return VX_SPAN_REFUSE(&image, "entry %u: data outside its %u bytes", i + 1, total);
        if (!PowerOfTwoOrZero(e[i].alignment) || e[i].alignment > VX_PAKFILE_ALIGN_MAX)
            return VX_SPAN_REFUSE(&image, "entry %u: alignment %u", i + 1, e[i].alignment);
    }
    return true;
}

}  // namespace

int VxPakFileGetError() { return g_error; }

u32 VxPakFileChecksum(const void* data, u32 size) {
    u32 sum = VX_PAKFILE_CHECKSUM_START;
    const u8* p = static_cast<const u8*>(data);
    for (u32 i = 0; p && i < size; ++i) sum += p[i];
    return sum;
}

int VxPakFileCheck(VxPakFile* b, u32 size, const u8* key, u32 keyLength) {
    g_error = VX_PAKFILE_OK;
    if (!b || size < 12) {
        g_error = size ? VX_PAKFILE_ERR_SIZE : VX_PAKFILE_ERR_NOTHING;
        return 0;
    }
    u32 magic = Word(b, kWordMagic);
    u32 at = EntriesAt(magic);
    if (Word(b, kWordTotal) != size || (at && size < at)) {
        g_error = VX_PAKFILE_ERR_SIZE;
        return 0;
    }
    if (!at) {
        g_error = VX_PAKFILE_ERR_MAGIC;
        return 0;
    }
    if (magic != VX_PAKFILE_MAGIC_PLAIN) {
        u32 stored = Word(b, kWordChecksum);
        SetWord(b, kWordChecksum, 0);
        if (VxPakFileChecksum(b, size) != stored) {
            g_error = VX_PAKFILE_ERR_CHECKSUM;
            return 0;
        }
    }
    if (magic == VX_PAKFILE_MAGIC_FLAGGED && (Word(b, kWordFlags) & VX_PAKFILE_SCRAMBLED)) {
        if (!key || keyLength == 0) {
            g_error = VX_PAKFILE_ERR_SCRAMBLED;
            return 0;
        }
        for (u32 i = 24; i < size; ++i) b[i] = (u8)(b[i] - key[i % keyLength]);
        u32 expected = Word(b, kWordChecksum2);
        SetWord(b, kWordFlags, Word(b, kWordFlags) & ~VX_PAKFILE_SCRAMBLED);
        SetWord(b, kWordChecksum2, 0);
        if (VxPakFileChecksum(b, size) != expected) {
            g_error = VX_PAKFILE_ERR_SCRAMBLED;
            return 0;
        }
    }
    if (!EntriesInside(b, size)) {
        g_error = VX_PAKFILE_ERR_SIZE;
        return 0;
    }
    return 1;
}

VxPakFile* VxPakFileLoad(const char* name, u8** cursor, const u8* limit, u32 alignment) {
    g_error = VX_PAKFILE_OK;
    if (alignment > VX_PAKFILE_ALIGN_MAX) {
        g_error = VX_PAKFILE_ERR_SIZE;
        return nullptr;
    }
    if (!name || !cursor || !*cursor || !limit) {
        g_error = VX_PAKFILE_ERR_NOTHING;
        return nullptr;
    }
    if (alignment < 4) alignment = 4;
    alignment = 1u << (32 - __builtin_clz(alignment - 1));  // a power of two at least as large
    u8* at = reinterpret_cast<u8*>(((uintptr_t)*cursor + alignment - 1) & ~(uintptr_t)(alignment - 1));
    if (at >= limit) {
        g_error = VX_PAKFILE_ERR_NOTHING;
        return nullptr;
    }
    s64 room = limit - at;
    int n = VxFileLoadBuffer(name, at, room > 0x7FFFFFFF ? 0x7FFFFFFF : (int)room);
    if (n <= 0) {
        g_error = VX_PAKFILE_ERR_NOTHING;
        return nullptr;
    }
    *cursor = at + n;
    if (!VxPakFileCheck(at, (u32)n, nullptr, 0)) return nullptr;
    return at;
}

int VxPakFileFindEntry(VxPakFile* b, const char* name) {
    g_error = VX_PAKFILE_OK;
    if (!b || !name || !EntriesAt(Word(b, kWordMagic))) return 0;
    u32 count = Word(b, kWordCount);
    VxPakFileEntry* e = Entries(b);
    for (u32 i = 0; i < count; ++i) {
        if (VxStrICmp(reinterpret_cast<const char*>(b + e[i].nameOffset), name) != 0) continue;
        return (e[i].flags & VX_PAKFILE_ENTRY_GONE) ? 0 : (int)i + 1;
    }
    return 0;
}

int VxPakFileGetEntry(VxPakFile* b, int number, void** dataOut, u32* sizeOut) {
    g_error = VX_PAKFILE_OK;
    VxPakFileEntry* e = EntryFor(b, number);
    if (!e || (e->flags & VX_PAKFILE_ENTRY_GONE)) return 0;
    if (dataOut) *dataOut = b + e->dataOffset;
    if (sizeOut) *sizeOut = e->size;
    return 1;
}

int VxPakFileSetKeep(VxPakFile* b, int number, int keep) {
    g_error = VX_PAKFILE_OK;
    VxPakFileEntry* e = EntryFor(b, number);
    if (!e) return 0;
    if (!(e->flags & VX_PAKFILE_ENTRY_GONE)) {
        if (keep) e->flags |= VX_PAKFILE_ENTRY_KEEP;
        else e->flags &= ~VX_PAKFILE_ENTRY_KEEP;
    }
    return 1;
}

u32 VxPakFileCompact(VxPakFile* b) {
    g_error = VX_PAKFILE_OK;
    if (!b || !EntriesAt(Word(b, kWordMagic))) return 0;
    u32 count = Word(b, kWordCount);
    VxPakFileEntry* e = Entries(b);
    // Data must follow the names and one another in entry order; anything
    // else would be moved over live bytes.
    u32 floor = EntriesAt(Word(b, kWordMagic)) + count * (u32)sizeof(VxPakFileEntry);
    for (u32 i = 0; i < count; ++i) {
        u32 nameEnd = e[i].nameOffset + (u32)VxStrLen(reinterpret_cast<const char*>(b + e[i].nameOffset)) + 1;
        if (nameEnd > floor) floor = nameEnd;
    }
    u32 prevEnd = floor;
    for (u32 i = 0; i < count; ++i) {
        if (e[i].flags & VX_PAKFILE_ENTRY_GONE) continue;
        if (e[i].dataOffset < prevEnd) {
            VX_WARNING("bundle data out of entry order: not compacted");
            return 0;
        }
        prevEnd = e[i].dataOffset + e[i].size;
    }

    u32 freed = 0;
    for (u32 i = 0; i < count; ++i) {
        VxPakFileEntry& x = e[i];
        if (x.flags & VX_PAKFILE_ENTRY_GONE) continue;
        if (!(x.flags & VX_PAKFILE_ENTRY_KEEP)) {
            x.flags |= VX_PAKFILE_ENTRY_GONE;
            freed = RoundUp(freed + x.size, x.alignment);
            continue;
        }
        if (freed) {
            freed = RoundDown(freed, x.alignment);
            // Never below the end of what stays in front of it.
            if (freed > x.dataOffset - floor) freed = RoundDown(x.dataOffset - floor, x.alignment);
            if (freed) {
                std::memmove(b + x.dataOffset - freed, b + x.dataOffset, x.size);
                x.dataOffset -= freed;
            }
        }
        floor = x.dataOffset + x.size;
    }
    u32 total = Word(b, kWordTotal);
    u32 newTotal = total - freed < floor || freed > total ? floor : total - freed;
    SetWord(b, kWordTotal, newTotal);
    return total - newTotal;
}

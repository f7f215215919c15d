// physadobjects: the advert-object table and its file (see
// physadobjects.h). The file is small (at most 256 entries), so it is read
// whole into a buffer of its greatest size and through the checked span.
#include "game/world/records/physadobjects.h"

#include <cmath>
#include <cstring>

#include "game/shell/levelfolders.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxspan.h"

namespace {

// The largest file is 12 + 256 * 16 = 4108 bytes. The reader's static buffer and the writer's
// stack buffer both take their size from this.
constexpr u32 kFileMost = PHYS_ADVERT_HEADER + PHYS_ADVERT_OBJECTS * PHYS_ADVERT_ENTRY;
constexpr f32 kCoordinateMax = 1.0e6f;

// Copied with memcpy because p need not be aligned. The bytes are taken in the host's order, so
// the little-endian file reads correctly on a little-endian machine.
u32 Word(const u8* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

f32 Float(const u8* p) {
    f32 v;
    std::memcpy(&v, p, 4);
    return v;
}

void PutWord(u8* p, u32 v) { std::memcpy(p, &v, 4); }

}  // namespace

void PhysAdvertTable::Clear() {
    count = 0;
    nextId = PHYS_ADVERT_FIRST_ID;
    for (PhysAdvertEntry& e : entries) e = PhysAdvertEntry{};
}

// Entries are decoded straight into the table, while count and nextId are stored last, once every
// check has passed.
bool PhysAdvertTableFromImage(PhysAdvertTable* table, const u8* image, u32 size, const char* file) {
    if (!table) return false;
    table->Clear();
    file = file ? file : "physadobjects.dat";
    // A null image gets size 0, so it fails the header check below instead of being read.
    const VxSpan span = VxSpanMake(image, image ? size : 0, file);
    const char* why = nullptr;
    s32 count = 0;
    if (!VxSpanHoldsRange(&span, 0, PHYS_ADVERT_HEADER)) {
        why = "it ends before its header";
    } else {
        // Read as signed, so a stored 0xFFFFFFFF becomes -1 and is refused. The range check comes
        // before the count is used for the size or as an index.
        count = (s32)Word(image + 4);
        if (count < 0 || count > PHYS_ADVERT_OBJECTS)
            why = "its entry count is out of range";
        else if (!VxSpanHoldsRange(&span, PHYS_ADVERT_HEADER, (s64)count * PHYS_ADVERT_ENTRY))
            why = "its entries pass its end";
    }
    for (s32 i = 0; !why && i < count; ++i) {
        const u8* at = image + PHYS_ADVERT_HEADER + (u32)i * PHYS_ADVERT_ENTRY;
        PhysAdvertEntry& e = table->entries[i];
        e.position = VxVec{Float(at), Float(at + 4), Float(at + 8)};
        e.id = Word(at + 12);
        const f32 c[3] = {e.position.x, e.position.y, e.position.z};
        // The finite test is needed beside the limit, because a NaN compares false with
        // kCoordinateMax and would pass it.
        for (f32 v : c)
            if (!std::isfinite(v) || std::fabs(v) > kCoordinateMax) why = "an entry has no sane position";
    }
    // By now some entries may already be filled in, so a refusal has to clear the table again.
    if (why) {
        VX_WARNING("%s: refused: %s", file, why);
        table->Clear();
        return false;
    }
    table->count = count;
    table->nextId = Word(image + 8);
    return true;
}

bool PhysAdvertObjectsFileName(char* out, int size) { return LevelDataFileName(out, size, "physadobjects.dat"); }

int ReadPhysAdvertObjects(PhysAdvertTable* table) {
    if (!table) return 0;
    table->Clear();
    char name[VX_FILE_NAME_MAX];
    if (!PhysAdvertObjectsFileName(name, (int)sizeof name)) return 0;
    const s64 size = VxFileSize(name);
    if (size < 0) return 0;
    static u8 image[kFileMost + 1];  // the loader's only
    // One byte more than the largest file tells a longer one apart.
    const int want = size > (s64)sizeof image ? (int)sizeof image : (int)size;
    // A file of size 0 skips the load, passes the comparison below and is refused by the parser
    // for its missing header, so the result is -1 and not 0.
    const int got = want > 0 ? VxFileLoadBuffer(name, image, want) : 0;
    if (got != want) return 0;
    return PhysAdvertTableFromImage(table, image, (u32)got, name) ? 1 : -1;
}

// A table of two entries needs 12 + 2 * 16 = 44 bytes. Nothing is written unless the whole image
// fits.
u32 PhysAdvertTableImage(const PhysAdvertTable* table, u8* out, u32 capacity) {
    if (!table || table->count < 0 || table->count > PHYS_ADVERT_OBJECTS) return 0;
    const u32 need = PHYS_ADVERT_HEADER + (u32)table->count * PHYS_ADVERT_ENTRY;
    if (!out) return need;
    if (need > capacity) return 0;
    PutWord(out, 0);
    PutWord(out + 4, (u32)table->count);
    PutWord(out + 8, table->nextId);
    for (s32 i = 0; i < table->count; ++i) {
        u8* at = out + PHYS_ADVERT_HEADER + (u32)i * PHYS_ADVERT_ENTRY;
        const PhysAdvertEntry& e = table->entries[i];
        std::memcpy(at, &e.position.x, 4);
        std::memcpy(at + 4, &e.position.y, 4);
        std::memcpy(at + 8, &e.position.z, 4);
        PutWord(at + 12, e.id);
    }
    return need;
}

int PhysAdvertObjectsSave(const char* name, const PhysAdvertTable* table) {
    u8 image[kFileMost];
    const u32 n = PhysAdvertTableImage(table, image, sizeof image);
    if (!name || !n) return 0;
    VxFileHandle f = VxFileBeginAtomic(name);
    if (!f) return 0;
    // A short write closes the handle without committing it and reports failure.
    if (VxFileWrite(f, image, (int)n) != (int)n) {
        VxFileClose(f);
        return 0;
    }
    return VxFileCommit(f) ? 1 : 0;
}

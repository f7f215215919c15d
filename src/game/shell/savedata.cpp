// savedata: the save data record and the bounded chunk reader. A read past
// a reader's end answers zeros and marks the reader failed, so a chunk's
// reader checks one flag after its fields instead of every length.
#include "game/shell/savedata.h"

#include <cstring>

SaveData g_saveData = {};

u32 WordAt(const u8* p) { return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24; }

const char* SaveReadResultText(SaveReadResult result) { return result == SAVE_READ_OK ? "" : "Load Corrupted"; }

// ---- the reader ---------------------------------------------------------------------

void SaveReaderInit(SaveReader* r, const u8* data, u32 size, u32 start, u32 end) {
    r->span = VxSpanMake(data, size, "save payload");
    r->pos = start;
    r->end = end <= size ? end : size;
    r->failed = false;
}

bool SaveReaderBytes(SaveReader* r, void* out, u32 count) {
    if (r->failed || (u64)r->pos + count > r->end || !VxSpanHoldsRange(&r->span, r->pos, count)) {
        r->failed = true;
        std::memset(out, 0, count);
        return false;
    }
    std::memcpy(out, r->span.data + r->pos, count);
    r->pos += count;
    return true;
}

bool SaveReaderSkip(SaveReader* r, u32 count) {
    if (r->failed || (u64)r->pos + count > r->end) {
        r->failed = true;
        return false;
    }
    r->pos += count;
    return true;
}

u8 SaveReadU8(SaveReader* r) {
    u8 b = 0;
    SaveReaderBytes(r, &b, 1);
    return b;
}

u32 SaveReadU32(SaveReader* r) {
    u8 b[4];
    SaveReaderBytes(r, b, 4);
    return WordAt(b);
}

f32 SaveReadF32(SaveReader* r) {
    u32 w = SaveReadU32(r);
    f32 f;
    std::memcpy(&f, &w, 4);
    return f;
}

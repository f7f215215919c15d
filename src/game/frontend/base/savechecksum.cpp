// savechecksum: the save slots' checksum word.
//
// The payload is read as whole 32-bit little-endian words whatever the
// host's byte order, so a slot file written on one machine checks on any.
#include "game/frontend/base/savechecksum.h"

#include <cstring>

namespace {

u32 ReadWord(const u8* p) { return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24; }

}  // namespace

u32 SaveMenuChecksum(const u8* payload, u32 size) {
    u32 sum = kSaveChecksumStart;
    for (u32 i = 0; payload && i + 4 <= size; i += 4) sum += ReadWord(payload + i);
    return sum;
}

void SaveMenuSlotData(u8* out, const u8* payload, u32 size) {
    if (!out || !payload) return;
    std::memmove(out, payload, size);
    const u32 sum = SaveMenuChecksum(payload, size);
    for (int i = 0; i < 4; ++i) out[size + i] = (u8)(sum >> (8 * i));
}

bool SaveMenuChecksumOk(const u8* data, u32 size) {
    return data && (size & 3u) == 0 && SaveMenuChecksum(data, size) == ReadWord(data + size);
}

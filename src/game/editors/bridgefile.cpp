// The bridge file (see bridge.h): version 1, a count, 94 bytes a bridge,
// little-endian; objects by name.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/editors/bridge.h"
#include "vx2api/vxcore/vxspan.h"

namespace {

// The sizes the editor keeps a bridge within; a file outside them is damaged.
constexpr f32 kMinSize = 0.1f, kMaxSize = 20.0f;

// Shifts put the lowest byte first on any host: 0x12345678 goes out as 78 56 34 12.
void Put32(std::vector<u8>& out, u32 v) {
    for (int i = 0; i < 4; ++i) out.push_back((u8)(v >> (8 * i)));
}
// Copies the bits and does not convert the value, so GetF gives back the very same float.
void PutF(std::vector<u8>& out, f32 f) {
    u32 v;
    std::memcpy(&v, &f, 4);
    Put32(out, v);
}
void Put16(std::vector<u8>& out, u16 v) {
    out.push_back((u8)v);
    out.push_back((u8)(v >> 8));
}
// Each byte is widened to u32 before its shift; as a plain int, a top byte of 0x80 or more would
// shift into the sign bit.
u32 Get32(const u8* p) { return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24; }
f32 GetF(const u8* p) {
    const u32 v = Get32(p);
    f32 f;
    std::memcpy(&f, &v, 4);
    return f;
}
u16 Get16(const u8* p) { return (u16)(p[0] | p[1] << 8); }

}  // namespace

std::vector<u8> BridgeFileWriteBytes(const BridgeFileEntry* entries, int count) {
    std::vector<u8> out;
    // A negative count, or no entries for a positive one, gives a file of no bridges: the header
    // alone.
    if (count < 0 || (count > 0 && !entries)) count = 0;
    out.reserve(BRIDGE_FILE_HEADER + (size_t)count * BRIDGE_FILE_RECORD);
    Put32(out, BRIDGE_FILE_VERSION);
    Put32(out, (u32)count);
    for (int i = 0; i < count; ++i) {
        const BridgeDefinition& d = entries[i].definition;
        PutF(out, d.endA.x);
        PutF(out, d.endA.y);
        PutF(out, d.endA.z);
        PutF(out, d.length);
        PutF(out, d.width);
        // Angles go out as their 16-bit pattern: -2000 is stored as 0xF830, and the s16 cast in
        // BridgeFileParse makes it -2000 again.
        Put16(out, (u16)d.pitch);
        Put16(out, (u16)d.heading);
        out.push_back(d.plankCount);
        out.push_back(d.postInterval);
        char name[PLACEMENT_NAME_SIZE];
        PlacementNameStore(name, entries[i].plankName);
        out.insert(out.end(), name, name + PLACEMENT_NAME_SIZE);
        PlacementNameStore(name, entries[i].postName);
        out.insert(out.end(), name, name + PLACEMENT_NAME_SIZE);
        // The order must match props in BridgeFileParse, since nothing in the record labels these
        // six floats.
        for (f32 f : {d.tension, d.damping, d.gravity, d.playerWeight, d.ropeHeight, d.stability}) PutF(out, f);
        out.insert(out.end(), d.colour, d.colour + 4);
    }
    return out;
}

int BridgeFileParse(const u8* bytes, size_t size, const char* name, std::vector<BridgeFileEntry>* out) {
    if (out) out->clear();
    if (!name) name = "bridge file";
    // Null bytes become a span of size 0, which the header check refuses before anything is read.
    const VxSpan span = VxSpanMake(bytes, bytes ? size : 0, name);
    if (!VxSpanHoldsRange(&span, 0, BRIDGE_FILE_HEADER))
        return VX_SPAN_REFUSE(&span, "%s is too short for its header", name), 0;
    const s32 version = (s32)Get32(bytes);
    if (version > BRIDGE_FILE_VERSION) return 1;  // a later file: nothing of it is read
    if (version < 1) return VX_SPAN_REFUSE(&span, "%s has version %d", name, version), 0;
    const s32 count = (s32)Get32(bytes + 4);
    // The size must match exactly, so a cut file and one with extra bytes are both refused: 2
    // bridges need 8 + 2 * 94 = 196. The sum is 64-bit because a large count would overflow 32,
    // and it is checked before the entries are allocated.
    if (count < 0 || (s64)size != BRIDGE_FILE_HEADER + (s64)count * BRIDGE_FILE_RECORD)
        return VX_SPAN_REFUSE(&span, "%s holds %d bridges in %zu bytes", name, count, size), 0;
    std::vector<BridgeFileEntry> entries((size_t)count);
    for (s32 i = 0; i < count; ++i) {
        const u8* p = bytes + BRIDGE_FILE_HEADER + (size_t)i * BRIDGE_FILE_RECORD;
        BridgeFileEntry& e = entries[(size_t)i];
        e = BridgeFileEntry{};
        BridgeDefinition& d = e.definition;
        // The record holds no instance, set or object index, so these get fixed starting values.
        d.instance = -1;
        d.set = BRIDGE_FREE;
        d.plankObject = d.postObject = -1;
        d.endA = {GetF(p), GetF(p + 4), GetF(p + 8)};
        d.length = GetF(p + 12);
        d.width = GetF(p + 16);
        d.pitch = (s16)Get16(p + 20);
        d.heading = (s16)Get16(p + 22);
        d.plankCount = p[24];
        d.postInterval = p[25];
        // One byte less than the field is copied: the entry was cleared above, so the last byte
        // stays 0 and ends the name.
        std::memcpy(e.plankName, p + 26, PLACEMENT_NAME_SIZE - 1);
        std::memcpy(e.postName, p + 46, PLACEMENT_NAME_SIZE - 1);
        f32* props[] = {&d.tension, &d.damping, &d.gravity, &d.playerWeight, &d.ropeHeight, &d.stability};
        for (int k = 0; k < 6; ++k) *props[k] = GetF(p + 66 + 4 * k);
        std::memcpy(d.colour, p + 90, 4);
        bool finite = std::isfinite(d.endA.x) && std::isfinite(d.endA.y) && std::isfinite(d.endA.z);
        for (f32* f : props) finite = finite && std::isfinite(*f);
        // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
        if (!finite || !(d.length >= kMinSize && d.length <= kMaxSize) || !(d.width >= kMinSize && d.width <= kMaxSize))
            return VX_SPAN_REFUSE(&span, "%s: bridge %d has a position or size out of range", name, i), 0;
        if (d.plankCount < 1 || d.plankCount > BRIDGE_SECTIONS)
            return VX_SPAN_REFUSE(&span, "%s: bridge %d has %d planks", name, i, d.plankCount), 0;
    }
    // Handed over only once every record has passed; until then out stays empty, so a refusal
    // never leaves part of a file.
    if (out) *out = std::move(entries);
    return 1;
}

int BridgeFileMakePath(char* out, int size, const char* folder, const char* name, const char* extension) {
    return PlacementFilePath(out, size, folder, name, extension, "bridge", "bri");
}


// RNC method 2 unpacking.
//
// A packed file is an 18-byte header ("RNC", method byte 2, unpacked size
// and packed size big-endian, two checksums, a leeway byte and a chunk
// count, none of which the unpacker needs) and a bit stream in which raw
// bytes are interleaved with control bits, the bit buffer being refilled a
// byte at a time, most significant bit first. Control codes give literal
// bytes, runs of 12..72 raw bytes, and back references of 2..263 bytes.
//
// The unpacker never trusts the stream: it stops at the header's unpacked
// size, refuses a size the destination cannot hold, a read past the packed
// bytes and a reference before the first output byte. It works in place:
// the packed file may lie at the end of the destination buffer, with the
// leeway in front of its end.
#include "vx2api/vxcore/vxrnc.h"

#include <cstring>

#include "vx2api/vxcore/vxerror.h"

namespace {

u32 ReadBe32(const u8* p) { return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3]; }

struct Unpacker {
    const u8* src;
    const u8* srcEnd;
    u8* dst;
    u8* dstStart;
    u8* dstEnd;
    u32 bitBuf;
    int bitCount;
    bool bad;
};

inline int RawByte(Unpacker& u) {
    if (u.src >= u.srcEnd) {
        u.bad = true;
        return 0;
    }
    return *u.src++;
}

inline int GetBit(Unpacker& u) {
    if (u.bitCount == 0) {
        u.bitBuf = (u32)RawByte(u);
        u.bitCount = 8;
    }
    int bit = (u.bitBuf >> 7) & 1;
    u.bitBuf = (u.bitBuf << 1) & 0xFF;
    u.bitCount--;
    return bit;
}

int Unpack(Unpacker& u) {
    GetBit(u);  // two flag bits the PC data never sets
    GetBit(u);
    while (!u.bad) {
        while (!u.bad && GetBit(u) == 0) {
            if (u.dst >= u.dstEnd) return 0;
            *u.dst++ = (u8)RawByte(u);
        }
        if (u.bad) break;
        u32 len = 2;
        u32 ofsHi = 0;
        bool longOffset;
        if (GetBit(u) == 0) {
            len = (len << 1) | GetBit(u);
            if (GetBit(u) == 1) {
                len = ((len - 1) << 1) | GetBit(u);
                if (len == 9) {
                    u32 n = 0;
                    for (int i = 0; i < 4; ++i) n = (n << 1) | GetBit(u);
                    for (n = (n + 3) * 4; n > 0 && !u.bad; --n) {
                        if (u.dst >= u.dstEnd) return 0;
                        *u.dst++ = (u8)RawByte(u);
                    }
                    continue;
                }
            }
            longOffset = true;
        } else if (GetBit(u) == 1) {
            len = 3;
            if (GetBit(u) == 1) {
                len = (u32)RawByte(u);
                if (len == 0) {
                    if (GetBit(u) == 1) continue;  // next chunk
                    return 1;                      // end of the stream
                }
                len += 8;
            }
            longOffset = true;
        } else {
            longOffset = false;
        }
        if (longOffset && GetBit(u) == 1) {
            ofsHi = GetBit(u);
            if (GetBit(u) == 1) {
                ofsHi = ((ofsHi << 1) | GetBit(u)) | 4;
                if (GetBit(u) == 0) ofsHi = (ofsHi << 1) | GetBit(u);
            } else if (ofsHi == 0) {
                ofsHi = 2 | GetBit(u);
            }
        }
        u32 ofs = (ofsHi << 8) | (u32)RawByte(u);
        if (u.bad) break;
        if ((u32)(u.dst - u.dstStart) < ofs + 1) return 0;
        if ((u32)(u.dstEnd - u.dst) < len) return 0;
        const u8* from = u.dst - ofs - 1;
        for (u32 i = 0; i < len; ++i) u.dst[i] = from[i];
        u.dst += len;
    }
    return 0;
}

}  // namespace

int RncIsPacked(const void* data, u32 size) {
    const u8* p = static_cast<const u8*>(data);
    return p && size >= 4 && p[0] == 'R' && p[1] == 'N' && p[2] == 'C' && p[3] == 2 ? 1 : 0;
}

u32 RncUnpackedSize(const void* data, u32 size) {
    if (size < RNC_HEADER_SIZE || !RncIsPacked(data, size)) return 0;
    return ReadBe32(static_cast<const u8*>(data) + 4);
}

int RncUnpack(const void* packed, u32 packedBytes, void* destination, u32 destinationSize) {
    if (!packed || !destination || packedBytes < RNC_HEADER_SIZE || !RncIsPacked(packed, packedBytes)) return -1;
    const u8* p = static_cast<const u8*>(packed);
    u32 unpacked = ReadBe32(p + 4);
    u32 packedSize = ReadBe32(p + 8);
    if (packedSize > packedBytes - RNC_HEADER_SIZE) {
        VX_WARNING("RNC data claims %u packed bytes, %u present", packedSize, packedBytes - RNC_HEADER_SIZE);
        return -1;
    }
    if (unpacked > destinationSize || unpacked > 0x7FFFFFFF) {
        VX_WARNING("RNC data unpacks to %u bytes, the buffer holds %u", unpacked, destinationSize);
        return -1;
    }
    Unpacker u;
    u.src = p + RNC_HEADER_SIZE;
    u.srcEnd = u.src + packedSize;
    u.dstStart = u.dst = static_cast<u8*>(destination);
    u.dstEnd = u.dst + unpacked;
    u.bitBuf = 0;
    u.bitCount = 0;
    u.bad = false;
    Unpack(u);
    if (u.dst != u.dstEnd) {
        VX_WARNING("RNC data is corrupt");
        return -1;
    }
    return (int)unpacked;
}

int VxFileLoadRnc(VxFileHandle handle, void* buffer, int bufferSize) {
    if (!buffer || bufferSize <= 0) return 0;
    s64 size = VxFileHandleSize(handle);
    if (size <= 0 || size > 0x7FFFFFFF) return 0;
    u8 head[12];
    int got = VxFileRead(handle, head, sizeof head);
    u8* out = static_cast<u8*>(buffer);
    if (got < (int)sizeof head || !RncIsPacked(head, sizeof head)) {
        if (size > bufferSize) return 0;
        VxFileSeek(handle, 0, VX_SEEK_SET);
        return VxFileRead(handle, buffer, (int)size);
    }
    u32 unpacked = ReadBe32(head + 4);
    s64 room = (s64)unpacked + RNC_LEEWAY;
    if (room > bufferSize || size > room) {
        VX_WARNING("RNC file of %u bytes does not fit a buffer of %d", unpacked, bufferSize);
        return 0;
    }
    // The packed file ends the leeway behind the unpacked data and is
    // unpacked in place towards the start of the buffer.
    u8* at = out + room - size;
    VxFileSeek(handle, 0, VX_SEEK_SET);
    if (VxFileRead(handle, at, (int)size) != size) return 0;
    int n = RncUnpack(at, (u32)size, out, unpacked);
    return n < 0 ? 0 : n;
}

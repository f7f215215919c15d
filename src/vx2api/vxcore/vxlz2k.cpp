// LZ2K decompression.
//
// A block is "LZ2K", the unpacked size, the total size (header included) and
// a payload of at most 32768 bytes that decodes to at most 32768 bytes. The
// payload is the published LHA -lh5- stream: LZ77 over an 8 KB window,
// literals and match lengths (3..256) in one static Huffman code of 510
// symbols, distances in a code of 14 position classes, and both code sets sent
// at the head of each Huffman block through a 19-symbol pre-tree. Bits are
// taken most significant first; past the end of the payload zero bits are
// read.
//
// A block decodes straight into the caller's buffer, which doubles as the
// window: every distance fits in 8 KB, and a distance reaching before the
// block's first byte reads zeros, as a fresh window would. A code set that
// does not exactly fill the code space, or that claims more symbols than
// exist, fails the block with a warning; nothing here ends the program.
//
// The decoder keeps its tables on the caller's stack, so blocks of different
// members may be decoded by different threads.
#include "vx2api/vxcore/vxlz2k.h"

#include <cstring>

#include "vx2api/vxcore/vxerror.h"

namespace {

constexpr int kNC = 510;   // literals and lengths: 256 + 256 - 2
constexpr int kNP = 14;    // position classes: window bits + 1
constexpr int kNT = 19;    // pre-tree symbols: 16 lengths + 3 run codes
constexpr int kCBits = 9;
constexpr int kPBits = 4;
constexpr int kTBits = 5;
constexpr int kCTableBits = 12;
constexpr int kPTableBits = 8;
constexpr int kTreeMax = 2 * kNC - 1;
constexpr int kMaxCodeLength = 16;
constexpr int kMatchBias = 253;  // code c >= 256 copies c - 253 bytes

struct Decoder {
    const u8* in;
    const u8* inEnd;
    u64 acc;   // valid bits at the top
    int bits;  // how many
    u32 blockCodes;
    u8 cLen[kNC];
    u8 ptLen[kNT];
    u16 cTable[1 << kCTableBits];
    u16 ptTable[1 << kPTableBits];
    u16 left[kTreeMax];
    u16 right[kTreeMax];
};

inline void Refill(Decoder& d) {
    if (d.inEnd - d.in >= 8) {
        u64 v;
        std::memcpy(&v, d.in, 8);
        v = __builtin_bswap64(v);
        d.acc |= v >> d.bits;
        d.in += (63 - d.bits) >> 3;
        d.bits |= 56;
        return;
    }
    while (d.bits <= 56) {
        u64 byte = d.in < d.inEnd ? *d.in++ : 0;
        d.acc |= byte << (56 - d.bits);
        d.bits += 8;
    }
}

inline u32 Peek(const Decoder& d, int n) { return (u32)(d.acc >> (64 - n)); }
inline void Consume(Decoder& d, int n) {
    d.acc <<= n;
    d.bits -= n;
}
inline u32 GetBits(Decoder& d, int n) {
    if (n == 0) return 0;
    Refill(d);
    u32 v = Peek(d, n);
    Consume(d, n);
    return v;
}

// Canonical code tables with binary trees for codes longer than the table.
bool MakeTable(Decoder& d, int nchar, const u8* bitlen, int tablebits, u16* table) {
    u32 count[kMaxCodeLength + 1] = {};
    u32 start[kMaxCodeLength + 2];
    u32 weight[kMaxCodeLength + 1];
    for (int i = 0; i < nchar; ++i) {
        if (bitlen[i] > kMaxCodeLength) return false;
        count[bitlen[i]]++;
    }
    start[1] = 0;
    for (int i = 1; i <= kMaxCodeLength; ++i) start[i + 1] = start[i] + (count[i] << (16 - i));
    if (start[kMaxCodeLength + 1] != (1u << 16)) return false;

    int jutbits = 16 - tablebits;
    int i = 1;
    for (; i <= tablebits; ++i) {
        start[i] >>= jutbits;
        weight[i] = 1u << (tablebits - i);
    }
    for (; i <= kMaxCodeLength; ++i) weight[i] = 1u << (16 - i);

    u32 k = start[tablebits + 1] >> jutbits;
    if (k != (1u << 16))
        for (u32 e = 1u << tablebits; k < e; ++k) table[k] = 0;

    int avail = nchar;
    u32 mask = 1u << (15 - tablebits);
    for (int ch = 0; ch < nchar; ++ch) {
        int len = bitlen[ch];
        if (len == 0) continue;
        u32 nextcode = start[len] + weight[len];
        if (len <= tablebits) {
            for (u32 e = start[len]; e < nextcode; ++e) table[e] = (u16)ch;
        } else {
            u32 code = start[len];
            u16* p = &table[code >> jutbits];
            for (int n = len - tablebits; n > 0; --n) {
                if (*p == 0) {
                    if (avail >= kTreeMax) return false;
                    d.right[avail] = d.left[avail] = 0;
                    *p = (u16)avail++;
                }
                if (*p < nchar) return false;  // a prefix of another code
                p = (code & mask) ? &d.right[*p] : &d.left[*p];
                code <<= 1;
            }
            *p = (u16)ch;
        }
        start[len] = nextcode;
    }
    return true;
}

// Walks a tree below a table entry; top is the first bit after the table's.
inline u32 Walk(const Decoder& d, u32 j, int nchar, int tablebits) {
    u64 mask = 1ull << (63 - tablebits);
    for (int n = 0; j >= (u32)nchar && n < kMaxCodeLength; ++n) {
        j = (d.acc & mask) ? d.right[j] : d.left[j];
        mask >>= 1;
    }
    return j;
}

bool ReadPtLen(Decoder& d, int nn, int nbit, int special) {
    int n = (int)GetBits(d, nbit);
    if (n == 0) {
        u32 c = GetBits(d, nbit);
        if (c >= (u32)nn) return false;
        std::memset(d.ptLen, 0, nn);
        for (u16& e : d.ptTable) e = (u16)c;
        return true;
    }
    if (n > nn) return false;
    int i = 0;
    while (i < n) {
        Refill(d);
        int c = (int)Peek(d, 3);
        if (c == 7) {
            u64 mask = 1ull << (63 - 3);
            while (d.acc & mask) {
                mask >>= 1;
                if (++c > kMaxCodeLength) return false;
            }
        }
        Consume(d, c < 7 ? 3 : c - 3);
        d.ptLen[i++] = (u8)c;
        if (i == special) {
            int run = (int)GetBits(d, 2);
            if (i + run > nn) return false;
            while (run-- > 0) d.ptLen[i++] = 0;
        }
    }
    while (i < nn) d.ptLen[i++] = 0;
    return MakeTable(d, nn, d.ptLen, kPTableBits, d.ptTable);
}

bool ReadCLen(Decoder& d) {
    int n = (int)GetBits(d, kCBits);
    if (n == 0) {
        u32 c = GetBits(d, kCBits);
        if (c >= (u32)kNC) return false;
        std::memset(d.cLen, 0, kNC);
        for (u16& e : d.cTable) e = (u16)c;
        return true;
    }
    if (n > kNC) return false;
    int i = 0;
    while (i < n) {
        Refill(d);
        u32 c = Walk(d, d.ptTable[Peek(d, kPTableBits)], kNT, kPTableBits);
        if (c >= (u32)kNT) return false;
        Consume(d, d.ptLen[c]);
        if (c <= 2) {
            int run = c == 0 ? 1 : c == 1 ? (int)GetBits(d, 4) + 3 : (int)GetBits(d, kCBits) + 20;
            if (i + run > kNC) return false;
            std::memset(d.cLen + i, 0, run);
            i += run;
        } else {
            d.cLen[i++] = (u8)(c - 2);
        }
    }
    if (i < kNC) std::memset(d.cLen + i, 0, kNC - i);
    return MakeTable(d, kNC, d.cLen, kCTableBits, d.cTable);
}

bool ReadBlockHeader(Decoder& d) {
    u32 codes = GetBits(d, 16);
    d.blockCodes = codes ? codes : 0x10000;
    return ReadPtLen(d, kNT, kTBits, 3) && ReadCLen(d) && ReadPtLen(d, kNP, kPBits, -1);
}

int DecodeLh5(Decoder& d, u8* out, u32 outSize) {
    u32 pos = 0;
    while (pos < outSize) {
        if (d.blockCodes == 0 && !ReadBlockHeader(d)) return -1;
        d.blockCodes--;
        Refill(d);
        u32 c = d.cTable[Peek(d, kCTableBits)];
        if (c >= (u32)kNC) {
            c = Walk(d, c, kNC, kCTableBits);
            if (c >= (u32)kNC) return -1;
        }
        Consume(d, d.cLen[c]);
        if (c < 256) {
            out[pos++] = (u8)c;
            continue;
        }
        u32 len = c - kMatchBias;
        u32 p = d.ptTable[Peek(d, kPTableBits)];
        if (p >= (u32)kNP) {
            p = Walk(d, p, kNP, kPTableBits);
            if (p >= (u32)kNP) return -1;
        }
        Consume(d, d.ptLen[p]);
        u32 dist = p == 0 ? 0 : (1u << (p - 1)) + (u32)(p > 1 ? (Peek(d, p - 1)) : 0);
        if (p > 1) Consume(d, p - 1);
        if (len > outSize - pos) len = outSize - pos;
        s64 from = (s64)pos - dist - 1;
        u8* dst = out + pos;
        pos += len;
        if (from < 0) {
            // Before the block's first byte the window is empty.
            u32 zeros = (u32)(-from) < len ? (u32)(-from) : len;
            std::memset(dst, 0, zeros);
            dst += zeros;
            len -= zeros;
            from = 0;
        }
        const u8* src = out + from;
        if (dist + 1 >= len) {
            std::memcpy(dst, src, len);
        } else {
            for (u32 i = 0; i < len; ++i) dst[i] = src[i];
        }
    }
    return (int)outSize;
}

}  // namespace

u32 Lz2kUnpackedSize(const void* header) {
    if (!header) return 0;
    Lz2kHeader h;
    std::memcpy(&h, header, sizeof h);
    return std::memcmp(h.mark, "LZ2K", 4) == 0 ? h.unpackedSize : 0;
}

u32 Lz2kPackedSize(const void* header) {
    if (!header) return 0;
    Lz2kHeader h;
    std::memcpy(&h, header, sizeof h);
    return std::memcmp(h.mark, "LZ2K", 4) == 0 ? h.totalSize : 0;
}

int Lz2kDecode(const void* source, void* destination, u32 payloadSize, u32 unpackedSize) {
    if (payloadSize > LZ2K_BLOCK_MAX || unpackedSize > LZ2K_BLOCK_MAX) {
        VX_WARNING("LZ2K block of %u bytes packed, %u unpacked is above the block limit", payloadSize,
                   unpackedSize);
        return -1;
    }
    if (unpackedSize == 0) return 0;
    if (!source || !destination) return -1;
    if (payloadSize == unpackedSize) {
        std::memcpy(destination, source, unpackedSize);
        return (int)unpackedSize;
    }
    Decoder d;
    d.in = static_cast<const u8*>(source);
    d.inEnd = d.in + payloadSize;
    d.acc = 0;
    d.bits = 0;
    d.blockCodes = 0;
    int n = DecodeLh5(d, static_cast<u8*>(destination), unpackedSize);
    if (n < 0) VX_WARNING("Bad table");
    return n;
}

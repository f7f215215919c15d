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
// Most symbols go through a fast loop, which runs while the output has room
// for the longest copy and the input 8 bytes (its last bytes are read from a
// zero-padded tail): it refills the bit buffer 8 bytes at once, two symbols
// a refill, and takes each symbol from one table made with the block's
// codes, which gives a literal, or a copy with both its codes and its extra
// bits, in one look-up. Copies go in whole steps of 8 or 16 bytes that may
// run past the copy's end (two steps at once: most copies are shorter than
// 32 bytes). The block's last bytes go through the careful step, which cuts
// each copy to the bytes left. Both check every code against its table and
// every distance against the bytes already out. Lz2kDecodeCareful takes
// every symbol through the careful step, for tests to compare.
//
// The decoder keeps its tables on the caller's stack (about 18 KB; the
// worker's stack is 256 KB at least), so blocks of different members may be
// decoded by different threads.
#include "vx2api/vxcore/vxlz2k.h"

#include <algorithm>
#include <cstring>

#include "vx2api/vxcore/vxerror.h"

namespace {

constexpr int kNC = 510;   // literals and lengths: 256 + 256 - 2
constexpr int kNP = 14;    // position classes: window bits + 1
constexpr int kNT = 19;    // pre-tree symbols: 16 lengths + 3 run codes
constexpr int kCBits = 9;
constexpr int kPBits = 4;
constexpr int kTBits = 5;
// Every Huffman block makes its tables anew, once for at most 32 KB of
// output, so they are kept small: the few longer codes walk a tree.
constexpr int kCTableBits = 10;
constexpr int kPTableBits = 8;
constexpr int kTreeMax = 2 * kNC - 1;
constexpr int kMaxCodeLength = 16;
constexpr int kMatchBias = 253;  // code c >= 256 copies c - 253 bytes
constexpr u32 kMaxMatch = 256;
constexpr u32 kWindow = 8192;    // no distance reaches further back

// Table entries: the bits a code takes in the low byte, its value in the
// high half. A literal-or-length or pre-tree value is the symbol; a position
// entry holds the distance + 1 of its class (the extra bits added to it)
// with the count of extra bits at bits 8..11, and takes the code and its
// extra bits at once. An entry with kTree set holds the root of the tree
// of a code longer than the table; 0 is a slot not yet filled.
constexpr u32 kTree = 1u << 15;

u32 SymbolEntry(u32 symbol, u32 length) { return symbol << 16 | length; }
u32 PositionEntry(u32 p, u32 length) {
    const u32 extra = p > 1 ? p - 1 : 0;
    const u32 distance = p == 0 ? 0 : 1u << (p - 1);
    return (distance + 1) << 16 | extra << 8 | (length + extra);
}
// The same as types, so that the table builders inline them.
struct SymbolLeaf {
    u32 operator()(u32 symbol, u32 length) const { return SymbolEntry(symbol, length); }
};
struct PositionLeaf {
    u32 operator()(u32 p, u32 length) const { return PositionEntry(p, length); }
};

// The fast loop runs while the longest copy fits in the output, so that no
// copy needs a check of its own; the last bytes of a block go through the
// careful step. A wide copy writes whole steps of 8 or 16 bytes, past its
// end but never past kMaxMatch bytes, a whole number of steps.
constexpr u32 kFastRoom = kMaxMatch;
static_assert(kMaxMatch % 16 == 0, "a wide copy stays inside the fast loop's room");
// It refills the bit buffer from 8 bytes at once while that many are left.
constexpr int kRefillBytes = 8;

// The fast loop's table, made for each Huffman block from the two code
// tables: kFastBits bits at the top of the buffer give a literal with its
// code, or a copy with its length code, position code and extra bits all at
// once (in a block of text nearly every copy's two codes fit), or send the
// symbol to the careful decode of both tables.
constexpr int kFastBits = 10;
// Both codes of an entry fit in its kFastBits bits, and a position class
// has at most 12 extra bits.
constexpr u32 kFastTaken = kFastBits + 12;
static_assert(56 - 2 * kFastTaken >= (u32)kFastBits, "two fast entries after a refill leave a look-up its bits");
// An entry is laid out for the fewest steps in the loop: each field is
// read on its own, with no shift to bring it out (the loop's other shifts
// keep the processor's shifting units busy). The bits taken are the
// position code c of x extra bits shifted up by x, plus the extra bits,
// below the length code; the distance is the class's base + 1 plus the
// extra bits, so adding `add` to those bits wraps round to it. A plain copy
// reaches at least 16 bytes back, which its 16-byte steps need; a near copy
// reaches less far. A half entry holds a length code whose position code
// does not fit in the bits after it; a slow one sends the symbol through
// both code tables.
constexpr u8 kFastCopy = 0, kFastLiteral = 1, kFastNear = 2, kFastHalf = 3, kFastSlow = 4;
struct FastEntry {
    u32 add;    // for the copy's distance
    u8 taken;   // bits its codes and extra bits take
    u8 shift;   // 64 - taken, which brings them to the bottom of the buffer
    u8 value;   // the copy's length - 3, or the literal
    u8 kind;
};
static_assert(sizeof(FastEntry) == 8, "two entries to a 16-byte step");
// A fill of the fast table may write this many entries past its end.
constexpr u32 kFastOver = 7;
static_assert(kFastOver % 2 == 1, "whole 16-byte steps");
constexpr FastEntry FastWord(u8 kind, u32 taken, u32 value, u32 add) {
    return {add, (u8)taken, (u8)((64 - taken) & 63), (u8)value, kind};
}
inline u32 FastDistance(const FastEntry& f, u64 acc) { return (u32)(acc >> f.shift) + f.add; }

struct Decoder {
    const u8* in;
    const u8* inEnd;
    u64 acc;   // valid bits at the top
    int bits;  // how many
    u32 blockCodes;
    bool fast;  // the fast loop runs: its table is made with each block's codes
    FastEntry fastTable[(1 << kFastBits) + kFastOver];  // and the entries a fill may run over
    u8 cLen[kNC];
    u8 ptLen[kNT];
    u32 cTable[1 << kCTableBits];
    u32 ptTable[1 << kPTableBits];
    u16 left[kTreeMax];
    u16 right[kTreeMax];
    u8 tail[2 * kRefillBytes];  // the input's last bytes and zeros after them
};
static_assert(sizeof(Decoder) < 40 * 1024, "the decoder lives on the caller's stack");

// The decoder's bit reader, copied out while the code lengths are read:
// their stores would otherwise make the compiler keep it in memory.
struct BitReader {
    const u8* in;
    const u8* inEnd;
    u64 acc;
    int bits;
    explicit BitReader(const Decoder& d) : in(d.in), inEnd(d.inEnd), acc(d.acc), bits(d.bits) {}
    void Store(Decoder& d) const {
        d.in = in;
        d.acc = acc;
        d.bits = bits;
    }
};

// Past the end of the payload the input reads zeros: its last bytes go to
// the tail with zeros after them, so that the wide refill goes on to the
// end. Once they are read, the tail's second half serves zeros forever.
void ReadFromTail(Decoder& d) {
    if (d.inEnd == d.tail + sizeof d.tail) {
        d.in = d.tail + kRefillBytes;
        return;
    }
    const size_t left = (size_t)(d.inEnd - d.in);
    std::memset(d.tail, 0, sizeof d.tail);
    std::memcpy(d.tail, d.in, left);
    d.in = d.tail;
    d.inEnd = d.tail + sizeof d.tail;
}

// Any bit reader: the decoder, or a copy of its reader kept in registers.
template <typename R>
inline void Refill(R& d) {
    if (d.inEnd - d.in >= kRefillBytes) {
        u64 v;
        std::memcpy(&v, d.in, 8);
        v = __builtin_bswap64(v);
        d.acc |= v >> d.bits;
        d.in += (63 - d.bits) >> 3;
        d.bits |= 56;
        return;
    }
    while (d.bits < 56) {  // at most 63 bits, as the wide refill needs
        u64 byte = d.in < d.inEnd ? *d.in++ : 0;
        d.acc |= byte << (56 - d.bits);
        d.bits += 8;
    }
}

template <typename R>
inline u32 Peek(const R& d, int n) { return (u32)(d.acc >> (64 - n)); }
template <typename R>
inline void Consume(R& d, int n) {
    d.acc <<= n;
    d.bits -= n;
}
template <typename R>
inline u32 GetBits(R& d, int n) {
    if (n == 0) return 0;
    Refill(d);
    u32 v = Peek(d, n);
    Consume(d, n);
    return v;
}
// The top n bits of a buffer, n from 0 to 63.
inline u32 TopBits(u64 acc, u32 n) { return (u32)((acc >> 1) >> (63 - n)); }

// count copies of an entry of 4 or 8 bytes; runs of a code are powers of
// two, mostly long, so whole 16-byte steps take most of them.
template <typename T>
inline void FillRun(T* at, u32 count, T entry) {
    static_assert(16 % sizeof(T) == 0, "whole entries to a step");
    constexpr u32 kPerStep = 16 / sizeof(T);
    u32 k = 0;
    if (count >= kPerStep) {
        T step[kPerStep];
        for (T& e : step) e = entry;
        for (; k + kPerStep <= count; k += kPerStep) std::memcpy(at + k, step, 16);
    }
    for (; k < count; ++k) at[k] = entry;
}

// A code set's lengths as its reader finds them: how many codes of each
// length, and the symbols that have one, in order. Counting them there
// costs nothing beside the reading (the symbols without a code mostly come
// in runs), where a pass over every symbol would.
struct CodeLengths {
    u32 count[kMaxCodeLength + 1];
    u16 coded[kNC];
    u32 codedCount;
    void Clear() {
        std::memset(count, 0, sizeof count);
        codedCount = 0;
    }
    // len is 1 to kMaxCodeLength; count[0] is left to the readers.
    void Add(u32 symbol, u32 len) {
        count[len]++;
        coded[codedCount++] = (u16)symbol;
    }
};

// Canonical code tables with binary trees for codes longer than the table;
// leaf makes the entry of a symbol and its code length.
template <typename Leaf>
bool MakeTable(Decoder& d, int nchar, const u8* bitlen, const CodeLengths& lengths, int tablebits, u32* table,
               Leaf leaf) {
    u32 start[kMaxCodeLength + 2];
    u32 weight[kMaxCodeLength + 1];
    start[1] = 0;
    for (int i = 1; i <= kMaxCodeLength; ++i) start[i + 1] = start[i] + (lengths.count[i] << (16 - i));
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
    for (u32 at = 0; at < lengths.codedCount; ++at) {
        const int ch = lengths.coded[at];
        const int len = bitlen[ch];
        u32 nextcode = start[len] + weight[len];
        if (len <= tablebits) {
            FillRun(table + start[len], nextcode - start[len], leaf((u32)ch, (u32)len));
        } else {
            u32 code = start[len];
            u32* root = &table[code >> jutbits];
            if (*root == 0) {
                if (avail >= kTreeMax) return false;
                d.right[avail] = d.left[avail] = 0;
                *root = (u32)avail++ << 16 | kTree;
            }
            if (!(*root & kTree)) return false;  // a prefix of another code
            u16* p = (code & mask) ? &d.right[*root >> 16] : &d.left[*root >> 16];
            code <<= 1;
            for (int n = len - tablebits - 1; n > 0; --n) {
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

// Walks the tree below a table entry with kTree; the bits after the table's
// are at the top of acc shifted by tablebits. A symbol of nchar or more
// means the walk found no leaf.
inline u32 Walk(const Decoder& d, u64 acc, u32 entry, int nchar, int tablebits) {
    u32 j = entry >> 16;
    u64 mask = 1ull << (63 - tablebits);
    for (int n = 0; j >= (u32)nchar && n < kMaxCodeLength; ++n) {
        j = (acc & mask) ? d.right[j] : d.left[j];
        mask >>= 1;
    }
    return j;
}

template <typename Leaf>
bool ReadPtLen(Decoder& d, BitReader& b, int nn, int nbit, int special, Leaf leaf) {
    int n = (int)GetBits(b, nbit);
    if (n == 0) {
        u32 c = GetBits(b, nbit);
        if (c >= (u32)nn) return false;
        std::memset(d.ptLen, 0, nn);
        for (u32& e : d.ptTable) e = leaf(c, 0);
        return true;
    }
    if (n > nn) return false;
    CodeLengths lengths;
    lengths.Clear();
    int i = 0;
    while (i < n) {
        Refill(b);
        int c = (int)Peek(b, 3);
        if (c == 7) {
            u64 mask = 1ull << (63 - 3);
            while (b.acc & mask) {
                mask >>= 1;
                if (++c > kMaxCodeLength) return false;
            }
        }
        Consume(b, c < 7 ? 3 : c - 3);
        if (c) lengths.Add((u32)i, (u32)c);
        d.ptLen[i++] = (u8)c;
        if (i == special) {
            int run = (int)GetBits(b, 2);
            if (i + run > nn) return false;
            while (run-- > 0) d.ptLen[i++] = 0;
        }
    }
    while (i < nn) d.ptLen[i++] = 0;
    return MakeTable(d, nn, d.ptLen, lengths, kPTableBits, d.ptTable, leaf);
}

template <typename Leaf>
bool ReadPtLen(Decoder& d, int nn, int nbit, int special, Leaf leaf) {
    BitReader b(d);
    const bool ok = ReadPtLen(d, b, nn, nbit, special, leaf);
    b.Store(d);
    return ok;
}

// What each pre-tree symbol stands for: 0, 1 and 2 a run of zero lengths
// of the base plus so many extra bits, the rest one length of symbol - 2.
// The table makes the reading branch-light: its symbols come in no order a
// processor could foresee.
constexpr u8 kRunExtra[kNT] = {0, 4, kCBits};
constexpr u8 kRunBase[kNT] = {1, 3, 20, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

bool ReadCLen(Decoder& d, BitReader& b) {
    int n = (int)GetBits(b, kCBits);
    if (n == 0) {
        u32 c = GetBits(b, kCBits);
        if (c >= (u32)kNC) return false;
        std::memset(d.cLen, 0, kNC);
        for (u32& e : d.cTable) e = SymbolEntry(c, 0);
        return true;
    }
    if (n > kNC) return false;
    CodeLengths lengths;
    lengths.Clear();
    std::memset(d.cLen, 0, kNC);  // what the runs of zeros leave
    u32 i = 0;
    while (i < (u32)n) {
        Refill(b);
        const u32 e = d.ptTable[Peek(b, kPTableBits)];
        u32 c = e >> 16, taken = e & 0xFF;
        if (__builtin_expect(e & kTree, 0)) {
            c = Walk(d, b.acc, e, kNT, kPTableBits);
            if (c >= (u32)kNT) return false;
            taken = d.ptLen[c];
        }
        if (c >= (u32)kNT) return false;
        Consume(b, (int)taken);
        const u32 extra = kRunExtra[c];
        const u32 run = kRunBase[c] + TopBits(b.acc, extra);
        Consume(b, (int)extra);
        if (i + run > (u32)kNC) return false;
        // A length is counted and listed, a run of zeros is counted as
        // length 0, which the table does not use.
        const u32 length = c > 2 ? c - 2 : 0;
        d.cLen[i] = (u8)length;
        lengths.coded[lengths.codedCount] = (u16)i;
        lengths.codedCount += length != 0;
        lengths.count[length]++;
        i += run;
    }
    return MakeTable(d, kNC, d.cLen, lengths, kCTableBits, d.cTable, SymbolLeaf());
}

bool ReadCLen(Decoder& d) {
    BitReader b(d);
    const bool ok = ReadCLen(d, b);
    b.Store(d);
    return ok;
}

constexpr FastEntry kSlowEntry = FastWord(kFastSlow, 0, 0, 0);

// count (1 or more) copies of a fast entry, in 16-byte steps that may run
// kFastOver entries over: the fast table is filled in order, so the next
// fill writes those entries again, and the table has them to spare. The
// first steps are written whatever the count, which spares most fills (of
// a few entries each, their counts all mixed) a branch the processor cannot
// foresee.
inline void FillFast(FastEntry* at, u32 count, FastEntry entry) {
    const FastEntry step[2] = {entry, entry};
    for (u32 k = 0; k <= kFastOver; k += 2) std::memcpy(at + k, step, 16);
    for (u32 k = kFastOver + 1; k < count; k += 8) {
        std::memcpy(at + k, step, 16);
        std::memcpy(at + k + 2, step, 16);
        std::memcpy(at + k + 4, step, 16);
        std::memcpy(at + k + 6, step, 16);
    }
}

// A position class as the fast table sees it, worked out once for every
// length code: the entries its code of codeBits bits takes in a run of the
// whole fast table (a length code of n bits takes them shifted down by n),
// the bits its code and extra bits take, and the distance base + 1 less
// its code's part of the bits (the length code's part comes off for each).
struct FastPosition {
    u32 codeBits, first, entries, taken, add;
    u8 kind;
};

// The fast table from the finished code tables, run by run of the
// literal-or-length table: a code longer than the fast table (or a tree
// below it) makes a slow entry. A length code of n bits leaves the bits
// after it to select the position code; the position codes are in code
// order, shortest first, so those that fit in the bits left are the first
// ones and fill the first entries of the run, and the rest of it is half
// entries.
void MakeFastTable(Decoder& d) {
    static_assert(kFastBits <= kCTableBits, "a fast entry is one or more table entries");
    constexpr u32 kSpare = kCTableBits - kFastBits;
    FastPosition positions[kNP];
    u32 count = 0;
    for (u32 p = 0; p < (1u << kPTableBits) && count < (u32)kNP;) {
        const u32 e = d.ptTable[p];
        if (e & kTree) break;  // the longest codes are the last
        const u32 extra = (e >> 8) & 0xF, codeBits = (e & 0xFF) - extra, base = e >> 16;
        const u32 code = p >> (kPTableBits - codeBits);
        positions[count++] = {codeBits,
                              code << (kFastBits - codeBits),
                              1u << (kFastBits - codeBits),
                              codeBits + extra,
                              base - (code << extra),
                              base >= 16 ? kFastCopy : kFastNear};
        p += 1u << (kPTableBits - codeBits);
    }
    // How many position codes fit in so many bits left after a length code.
    u32 fit[kFastBits + 1];
    for (u32 left = 0, k = 0; left <= (u32)kFastBits; ++left) {
        while (k < count && positions[k].codeBits <= left) ++k;
        fit[left] = k;
    }
    for (u32 i = 0; i < (1u << kCTableBits);) {
        const u32 e = d.cTable[i];
        const u32 n = e & 0xFF, c = e >> 16;
        FastEntry* at = d.fastTable + (i >> kSpare);
        if (e & kTree) {  // the longest codes are the last: the rest are slow
            FillFast(at, (1u << kFastBits) - (i >> kSpare), kSlowEntry);
            break;
        }
        if (n > (u32)kFastBits) {
            FillFast(at, 1, kSlowEntry);
            i += 1u << kSpare;
            continue;
        }
        const u32 left = kFastBits - n, run = 1u << left;
        i += run << kSpare;
        if (c < 256) {
            FillFast(at, run, FastWord(kFastLiteral, n, c, 0));
            continue;
        }
        const u32 lengthCode = (i - (run << kSpare)) >> (kCTableBits - n);
        u32 filled = 0;
        for (u32 k = 0; k < fit[left]; ++k) {
            const FastPosition& p = positions[k];
            // The top taken bits: this length code, the position code, the extra bits.
            const u32 taken = n + p.taken;
            const u32 first = p.first >> n, entries = p.entries >> n;
            FillFast(at + first, entries,
                     FastWord(taken == 0 ? kFastSlow : p.kind, taken, c - 256, p.add - (lengthCode << p.taken)));
            filled = first + entries;
        }
        if (filled < run) FillFast(at + filled, run - filled, FastWord(kFastHalf, n, c - 256, 0));
    }
}

bool ReadBlockHeader(Decoder& d) {
    u32 codes = GetBits(d, 16);
    d.blockCodes = codes ? codes : 0x10000;
    if (!ReadPtLen(d, kNT, kTBits, 3, SymbolLeaf()) || !ReadCLen(d) ||
        !ReadPtLen(d, kNP, kPBits, -1, PositionLeaf()))
        return false;
    if (d.fast) MakeFastTable(d);
    return true;
}

// The literal-or-length symbol at the top of acc, kNC or more for a code
// that leads nowhere; *length gets the bits it takes.
inline u32 DecodeSymbol(const Decoder& d, u64 acc, u32* length) {
    const u32 e = d.cTable[acc >> (64 - kCTableBits)];
    if (__builtin_expect(!(e & kTree), 1)) {
        *length = e & 0xFF;
        return e >> 16;
    }
    const u32 c = Walk(d, acc, e, kNC, kCTableBits);
    *length = c < (u32)kNC ? d.cLen[c] : 0;
    return c;
}

// The position entry at the top of acc (its code and extra bits), 0 for a
// code that leads nowhere.
inline u32 DecodePosition(const Decoder& d, u64 acc) {
    const u32 e = d.ptTable[acc >> (64 - kPTableBits)];
    if (__builtin_expect(!(e & kTree), 1)) return e;
    const u32 p = Walk(d, acc, e, kNP, kPTableBits);
    return p < (u32)kNP ? PositionEntry(p, d.ptLen[p]) : 0;
}

inline u32 EntryDistance(u64 acc, u32 e) {
    const u32 extra = (e >> 8) & 0xF;
    return (e >> 16) + (TopBits(acc, e & 0xFF) & ((1u << extra) - 1));
}

// A copy of len bytes from distance back to out + pos, exact: no byte past
// the copy is written. Before the block's first byte the window is empty.
void CopyExact(u8* out, u32 pos, u32 distance, u32 len) {
    s64 from = (s64)pos - distance;
    u8* dst = out + pos;
    if (from < 0) {
        u32 zeros = (u32)(-from) < len ? (u32)(-from) : len;
        std::memset(dst, 0, zeros);
        dst += zeros;
        len -= zeros;
        from = 0;
    }
    // Each memcpy takes the whole stretch already repeated, which doubles.
    const u8* src = out + from;
    while (len > 0) {
        const u32 n = (u32)(dst - src) < len ? (u32)(dst - src) : len;
        std::memcpy(dst, src, n);
        dst += n;
        len -= n;
    }
}

// A copy that may write past its end to the next whole step of 8 or 16
// bytes (at most kMaxMatch bytes in all), in steps no longer than the
// distance so that each step reads only bytes already out.
inline void CopyWide(u8* dst, u32 distance, u32 len) {
    const u8* src = dst - distance;
    u8* const end = dst + len;
    if (distance >= 16) {
        std::memcpy(dst, src, 16);  // nearly every copy: two steps
        std::memcpy(dst + 16, src + 16, 16);
        for (dst += 32, src += 32; dst < end; dst += 16, src += 16) std::memcpy(dst, src, 16);
    } else if (distance >= 8) {
        do {
            std::memcpy(dst, src, 8);
            dst += 8;
            src += 8;
        } while (dst < end);
    } else if (distance == 1) {
        const u64 v = 0x0101010101010101ull * *src;
        do {
            std::memcpy(dst, &v, 8);
            std::memcpy(dst + 8, &v, 8);
            dst += 16;
        } while (dst < end);
    } else {
        // The first 8 bytes one by one, then 8 at a time from a whole number
        // of periods back, at least 8.
        for (int i = 0; i < 8; ++i) dst[i] = src[i];
        const u32 back = (8 + distance - 1) / distance * distance;
        for (dst += 8; dst < end; dst += 8) std::memcpy(dst, dst - back, 8);
    }
}

// The fast loop's state, in registers while it runs.
struct FastLoop {
    const FastEntry* fast;
    u8* out;
    u8* op;
    const u8* in;
    u64 acc;
    int bits;

    void Refill() {
        u64 v;
        std::memcpy(&v, in, 8);
        acc |= __builtin_bswap64(v) >> bits;
        in += (63 - bits) >> 3;
        bits |= 56;
    }
    void Consume(u32 n) {
        acc <<= n;
        bits -= (int)n;
    }
    // Any copy: exact where it reaches before the block's first byte, else
    // wide.
    void Copy(u32 distance, u32 len) {
        if (__builtin_expect(distance > (size_t)(op - out), 0)) CopyExact(out, (u32)(op - out), distance, len);
        else CopyWide(op, distance, len);
        op += len;
    }
    // A plain copy: at least 16 bytes back, so two 16-byte steps take most
    // copies whole and each step reads only bytes already out.
    void Plain(const FastEntry& f) {
        const u32 distance = FastDistance(f, acc);
        Consume(f.taken);
        const u32 len = f.value + 3u;
        const uintptr_t from = (uintptr_t)op - distance;
        if (__builtin_expect(from < (uintptr_t)out, 0)) {
            CopyExact(out, (u32)(op - out), distance, len);
        } else {
            const u8* const src = reinterpret_cast<const u8*>(from);
            std::memcpy(op, src, 16);
            std::memcpy(op + 16, src + 16, 16);
            if (__builtin_expect(len > 32, 0))
                for (u32 k = 32; k < len; k += 16) std::memcpy(op + k, src + k, 16);
        }
        op += len;
    }
    // A literal or a near copy.
    void Aside(const FastEntry& f) {
        if (f.kind == kFastLiteral) {
            *op++ = f.value;
            Consume(f.taken);
            return;
        }
        const u32 distance = FastDistance(f, acc);
        Consume(f.taken);
        Copy(distance, f.value + 3u);
    }
    // A copy whose length the entry holds, its position through the
    // position table; false for a code that leads nowhere.
    bool Half(const Decoder& d, const FastEntry& f) {
        Consume(f.taken);
        const u32 pe = DecodePosition(d, acc);
        if (pe == 0) return false;
        const u32 distance = EntryDistance(acc, pe);
        Consume(pe & 0xFF);
        Copy(distance, f.value + 3u);
        return true;
    }
    // A symbol through the code tables and trees; false for a code that
    // leads nowhere.
    bool Slow(const Decoder& d) {
        u32 taken;
        const u32 c = DecodeSymbol(d, acc, &taken);
        if (c >= (u32)kNC) return false;
        Consume(taken);
        if (c < 256) {
            *op++ = (u8)c;
            return true;
        }
        const u32 pe = DecodePosition(d, acc);
        if (pe == 0) return false;
        const u32 distance = EntryDistance(acc, pe);
        Consume(pe & 0xFF);
        Copy(distance, c - kMatchBias);
        return true;
    }
};

// Symbols while the output has kFastRoom bytes, the input 8 bytes and the
// Huffman block two codes left; the bit buffer lives in registers
// meanwhile. A symbol's fast entry is looked up before the refill that
// follows it, which it does not need: a refill leaves at least 56 bits and
// a symbol takes at most 16 + 16 + 12, so the table's bits are always
// there. A copy whose codes the entry holds takes one look-up for both
// codes and its extra bits; a half entry decodes the position through its
// table, a slow one both codes through the code tables and trees. A fast entry takes at most kFastTaken bits, so after one a
// second one follows without a refill and still leaves the next look-up its
// bits. Returns the new output position, or -1 for a code that leads
// nowhere.
s64 DecodeFast(Decoder& d, u8* out, u32 pos, u32 outSize) {
    u8* const opLast = out + (outSize - kFastRoom);  // the caller leaves kFastRoom
    const u8* const inLast = d.inEnd - kRefillBytes;
    FastLoop r{d.fastTable, out, out + pos, d.in, d.acc, d.bits};
    u32 codes = d.blockCodes;
    s64 result = 0;
    while (codes >= 2 && r.op <= opLast && r.in <= inLast) {
        const FastEntry* f = &r.fast[r.acc >> (64 - kFastBits)];
        r.Refill();
        --codes;
        if (__builtin_expect(f->kind == kFastCopy, 1)) {
            r.Plain(*f);
        } else if (f->kind < kFastHalf) {
            r.Aside(*f);
        } else {
            if (!(f->kind == kFastHalf ? r.Half(d, *f) : r.Slow(d))) {
                result = -1;
                break;
            }
            continue;
        }
        if (r.op > opLast) break;
        f = &r.fast[r.acc >> (64 - kFastBits)];
        if (__builtin_expect(f->kind == kFastCopy, 1)) r.Plain(*f);
        else if (f->kind < kFastHalf) r.Aside(*f);
        else continue;  // looked up again after a refill
        --codes;
    }
    d.in = r.in;
    d.acc = r.acc;
    d.bits = r.bits;
    d.blockCodes = codes;
    return result < 0 ? result : r.op - out;
}

int DecodeLh5(Decoder& d, u8* out, u32 outSize, bool fast) {
    u32 pos = 0;
    while (pos < outSize) {
        if (d.blockCodes == 0 && !ReadBlockHeader(d)) return -1;
        if (fast && d.inEnd - d.in < kRefillBytes) ReadFromTail(d);
        if (d.fast && outSize - pos >= kFastRoom) {
            const s64 next = DecodeFast(d, out, pos, outSize);
            if (next < 0) return -1;
            if (next != pos) {
                pos = (u32)next;
                continue;
            }
        }
        // The careful step: one symbol, its copy cut at the block's end.
        d.blockCodes--;
        Refill(d);
        u32 n;
        const u32 c = DecodeSymbol(d, d.acc, &n);
        if (c >= (u32)kNC) return -1;
        Consume(d, (int)n);
        if (c < 256) {
            out[pos++] = (u8)c;
            continue;
        }
        u32 len = c - kMatchBias;
        const u32 e = DecodePosition(d, d.acc);
        if (e == 0) return -1;
        const u32 distance = EntryDistance(d.acc, e);
        Consume(d, (int)(e & 0xFF));
        if (len > outSize - pos) len = outSize - pos;
        CopyExact(out, pos, distance, len);
        pos += len;
    }
    return (int)outSize;
}

int Decode(const void* source, void* destination, u32 payloadSize, u32 unpackedSize, bool fast) {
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
    d.fast = fast && unpackedSize >= kFastRoom;
    int n = DecodeLh5(d, static_cast<u8*>(destination), unpackedSize, fast);
    if (n < 0) VX_WARNING("Bad table");
    return n;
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
    return Decode(source, destination, payloadSize, unpackedSize, true);
}

int Lz2kDecodeCareful(const void* source, void* destination, u32 payloadSize, u32 unpackedSize) {
    return Decode(source, destination, payloadSize, unpackedSize, false);
}

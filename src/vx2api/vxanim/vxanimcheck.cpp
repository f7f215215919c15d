// Checks of animation images before relocation.
//
// A tagged block names its tables by pointer words and carries no table
// sizes, so the extent of each table is what the samplers would read of it:
// the mask bytes of every joint, the code of every component, a scale pair
// per animated component, the constants the codes name, and the key rows up
// to the last one any time can reach (row g + 2 for the last key group g:
// the packed decoders read the anchor of the row after a key's own row, and
// the last key of a row interpolates into the next row). Each must lie inside
// the image. The relocation then rewrites words in place, so no rewritten
// word may lie inside a checked table: otherwise the data the samplers read
// would no longer be the data that was checked.
#include "vx2api/vxanim/vxanimcheck.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "vx2api/vxanim/vxanimint.h"
#include "vx2api/vxcore/vxmem.h"

namespace vxanim {

namespace {

constexpr int kPointerFields = 6;
// Frame numbers of the older form are counted in ints; no animation is this long.
constexpr f32 kCurveFramesMax = 16777216.0f;
constexpr u32 kFirstPointerField = 0x24;

int CompareWords(const void* a, const void* b) {
    uintptr_t x = *static_cast<const uintptr_t*>(a), y = *static_cast<const uintptr_t*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool Refuse(const char** why, const char* text) {
    if (why) *why = text;
    return false;
}

// Column and scale-pair bookkeeping of one layout walk.
struct Layout {
    u64 columns = 0;      // bytes of one key row used
    u64 pairs = 0;        // scale pairs
    s64 maxConstant = -1; // highest constant index read
};

bool RowsInside(const VxAnimBlock& h, uintptr_t rows, const VxSpan& r, u64 columns, Span* span,
                const char** why) {
    if (columns == 0) return true;
    if (!rows) return Refuse(why, "animated components without key rows");
    u64 rowsNeeded = (u64)(h.keyCount - 1) / 4 + 3;
    u64 bytes = (rowsNeeded - 1) * h.rowStride + columns;
    if (!Inside(r, rows, bytes)) return Refuse(why, "key rows outside the image");
    if (bytes > span->length) *span = {rows, bytes};
    return true;
}

}  // namespace

bool ResolveWord(const u8* field, WordForm form, intptr_t amount, const VxSpan& r, uintptr_t* out) {
    u32 word = Ld32(field);
    *out = 0;
    if (word == 0) return true;
    s64 v;
    switch (form) {
    // Pointer words are 32 bits: raising one wraps as it does in place.
    case kWordAdd: v = (s64)(u32)((u64)word + (u64)amount); break;
    case kWordSelf: v = (s64)(uintptr_t)field + (s64)(s32)word; break;
    default: v = (s64)word; break;
    }
    if (v < 0 || v > (s64)0xFFFFFFFFu) return false;
    uintptr_t at = (uintptr_t)v;
    if (!Inside(r, at, 1)) return false;
    *out = at;
    return true;
}

bool CheckTaggedBlock(const u8* block, const VxSpan& r, WordForm form, intptr_t amount, Span* spans,
                      const char** why) {
    for (int i = 0; i < kTaggedSpans; ++i) spans[i] = {0, 0};
    if (!Inside(r, (uintptr_t)block, VX_ANIM_HEADER_SIZE)) return Refuse(why, "header outside the image");
    if ((uintptr_t)block & 3) return Refuse(why, "block not word aligned");
    VxAnimBlock h;
    std::memcpy(&h, block, sizeof h);
    uintptr_t t[kPointerFields];
    for (int i = 0; i < kPointerFields; ++i)
        if (!ResolveWord(block + kFirstPointerField + 4 * i, form, amount, r, &t[i]))
            return Refuse(why, "pointer word outside the image");
    const uintptr_t scales = t[0], constants = t[1], codes = t[2], rows = t[3], masks = t[4];
    // Counts and scales of the header; the pointer words themselves belong to
    // the relocation.
    spans[0] = {(uintptr_t)block, kFirstPointerField};
    Span& maskSpan = spans[1];
    Span& codeSpan = spans[2];
    Span& scaleSpan = spans[3];
    Span& constSpan = spans[4];
    Span& rowSpan = spans[5];

    if (h.keyCount == 0) return Refuse(why, "no keys");
    const int objects = h.jointCount;
    if (objects > 0) {
        if (!masks || !Inside(r, masks, (u64)objects)) return Refuse(why, "joint masks outside the image");
        maskSpan = {masks, (u64)objects};
    }
    const u8* maskBytes = reinterpret_cast<const u8*>(masks);

    // Joint layout. A channel set's codes follow its channels; its mask bytes
    // only say whether an object matrix turns and scales, so they name no
    // components (the joint samplers leave channel sets alone).
    u64 components = 0;
    const int rotComps = RotationComponents(h.flags);
    for (int j = 0; j < objects && h.channelsPerObject == 0; ++j) {
        u8 m = maskBytes[j];
        if (m & VX_ANIM_HAS_TRANSLATION) components += 3;
        if (m & VX_ANIM_HAS_ROTATION) components += (u64)rotComps;
        if (m & VX_ANIM_HAS_SCALE) components += 3;
    }
    Layout joint;
    if (components) {
        if (!codes || !Inside(r, codes, 2 * components)) return Refuse(why, "component codes outside the image");
        codeSpan = {codes, 2 * components};
        const u8* c = reinterpret_cast<const u8*>(codes);
        for (u64 i = 0; i < components; ++i) {
            u16 code = Ld16(c + 2 * i);
            if (code >= VX_ANIM_CODE_CONST) {
                if ((s64)(code - VX_ANIM_CODE_CONST) > joint.maxConstant) joint.maxConstant = code - VX_ANIM_CODE_CONST;
            } else {
                joint.columns += kColumnWidth[code];
                joint.pairs++;
            }
        }
    }

    // Channel layout, for blocks that name channels per object.
    Layout chan;
    const u64 channels = (u64)objects * h.channelsPerObject;
    u64 code8Columns[64];
    int code8Count = 0;
    bool code8Overflow = false;
    if (channels) {
        if (!codes || !Inside(r, codes, 3 * channels)) return Refuse(why, "channel codes outside the image");
        if (3 * channels > codeSpan.length) codeSpan = {codes, 3 * channels};
        const u8* c = reinterpret_cast<const u8*>(codes);
        for (u64 i = 0; i < channels; ++i) {
            u16 code = Ld16(c + 2 * i);
            if (code >= VX_ANIM_CODE_CONST) {
                s64 index = (s64)(code - VX_ANIM_CODE_CONST) + h.constantBase;
                if (index > chan.maxConstant) chan.maxConstant = index;
            } else if (code == VX_ANIM_CODE_INDEX8) {
                if (code8Count < 64) code8Columns[code8Count++] = chan.columns;
                else code8Overflow = true;
                chan.columns += kColumnWidth[code];
            } else {
                chan.columns += kColumnWidth[code];
                chan.pairs++;
            }
        }
    }

    u64 pairs = joint.pairs > chan.pairs ? joint.pairs : chan.pairs;
    if (pairs) {
        if (!scales || !Inside(r, scales, 8 * pairs)) return Refuse(why, "component scales outside the image");
        scaleSpan = {scales, 8 * pairs};
    }
    if (!RowsInside(h, rows, r, joint.columns, &rowSpan, why)) return false;
    if (!RowsInside(h, rows, r, chan.columns, &rowSpan, why)) return false;

    // Byte-index channels name constants through the rows themselves.
    if (code8Count || code8Overflow) {
        u64 rowsNeeded = (u64)(h.keyCount - 1) / 4 + 3;
        const u8* rowBytes = reinterpret_cast<const u8*>(rows);
        if (code8Overflow) {
            // Too many to track one by one: every byte of the rows counts.
            chan.maxConstant = 255;
        } else {
            for (u64 g = 0; g < rowsNeeded; ++g)
                for (int k = 0; k < code8Count; ++k)
                    for (int j = 0; j < 4; ++j) {
                        s64 v = rowBytes[g * h.rowStride + code8Columns[k] + j];
                        if (v > chan.maxConstant) chan.maxConstant = v;
                    }
        }
    }

    s64 maxConstant = joint.maxConstant > chan.maxConstant ? joint.maxConstant : chan.maxConstant;
    if (maxConstant >= 0) {
        u64 bytes = 2 * (u64)(maxConstant + 1);
        if (!constants || !Inside(r, constants, bytes)) return Refuse(why, "constant table outside the image");
        constSpan = {constants, bytes};
    }
    if (!std::isfinite(h.constScale) || !std::isfinite(h.constOffset))
        return Refuse(why, "constant scale is not a number");
    return true;
}

bool SpansFreeOfWords(const Span* spans, int spanCount, const uintptr_t* words, int wordCount) {
    for (int s = 0; s < spanCount; ++s) {
        if (spans[s].length == 0) continue;
        uintptr_t lo = spans[s].at, hi = spans[s].at + (uintptr_t)spans[s].length;
        // First word that ends after lo.
        int a = 0, b = wordCount;
        while (a < b) {
            int mid = (a + b) / 2;
            if (words[mid] + 4 <= lo) a = mid + 1;
            else b = mid;
        }
        if (a < wordCount && words[a] < hi) return false;
    }
    return true;
}

// ---------------------------------------------------------------- curves

namespace {

// Bytes of key data a curve of this type needs for keys 1..n.
u64 CurveKeyBytes(int type, u64 n) {
    switch (type) {
    case 1: return 16 * n;
    case 2: return 4 * n + 8;
    case 3: return 8 * n;
    case 5: return 6 * n + 18;
    case 6: return 4 * n + 16;
    default: return 0;
    }
}

struct GrowList {
    uintptr_t* items = nullptr;
    int count = 0;
    int capacity = 0;
    ~GrowList() {
        if (items) VX_MEM_FREE(items);
    }
    bool Add(uintptr_t v) {
        if (count == capacity) {
            int next = capacity ? capacity * 2 : 64;
            uintptr_t* more = static_cast<uintptr_t*>(VX_MEM_ALLOC((u32)(sizeof(uintptr_t) * next)));
            if (!more) return false;
            if (items) {
                std::memcpy(more, items, sizeof(uintptr_t) * count);
                VX_MEM_FREE(items);
            }
            items = more;
            capacity = next;
        }
        items[count++] = v;
        return true;
    }
};

struct SpanList {
    Span* items = nullptr;
    int count = 0;
    int capacity = 0;
    ~SpanList() {
        if (items) VX_MEM_FREE(items);
    }
    bool Add(uintptr_t at, u64 length) {
        if (count == capacity) {
            int next = capacity ? capacity * 2 : 64;
            Span* more = static_cast<Span*>(VX_MEM_ALLOC((u32)(sizeof(Span) * next)));
            if (!more) return false;
            if (items) {
                std::memcpy(more, items, sizeof(Span) * count);
                VX_MEM_FREE(items);
            }
            items = more;
            capacity = next;
        }
        items[count++] = {at, length};
        return true;
    }
};

}  // namespace

bool CheckCurveAnim(u8* anim, const VxSpan& r, WordForm form, intptr_t amount, int relocate,
                    const char** why) {
    if (!Inside(r, (uintptr_t)anim, sizeof(VxAnimCurveHeader))) return Refuse(why, "header outside the image");
    if ((uintptr_t)anim & 3) return Refuse(why, "animation not word aligned");
    VxAnimCurveHeader h;
    std::memcpy(&h, anim, sizeof h);
    if (!std::isfinite(h.frameCount) || h.frameCount < 1.0f) return Refuse(why, "length below one frame");
    if (h.frameCount > kCurveFramesMax) return Refuse(why, "length past the frames a curve can count");
    if (h.objectCount < 0 || h.channelsPerObject < 0 || h.blockCount < 0) return Refuse(why, "negative count");
    GrowList words;
    SpanList spans;
    if (!spans.Add((uintptr_t)anim, 12)) return Refuse(why, "no memory");
    uintptr_t t[3];
    for (int i = 0; i < 3; ++i) {
        if (!ResolveWord(anim + 12 + 4 * i, form, amount, r, &t[i])) return Refuse(why, "pointer word outside the image");
        if (t[i] && !words.Add((uintptr_t)(anim + 12 + 4 * i))) return Refuse(why, "no memory");
    }
    const uintptr_t channelWords = t[0], types = t[1], objectFlags = t[2];
    const u64 count = (u64)h.objectCount * (u64)h.channelsPerObject;
    if (count) {
        if (!channelWords || !Inside(r, channelWords, 4 * count)) return Refuse(why, "channel words outside the image");
        if (!types || !Inside(r, types, count)) return Refuse(why, "curve types outside the image");
        if (!spans.Add(types, count)) return Refuse(why, "no memory");
    }
    if (objectFlags && h.objectCount > 0) {
        if (!Inside(r, objectFlags, (u64)h.objectCount)) return Refuse(why, "object flags outside the image");
        if (!spans.Add(objectFlags, (u64)h.objectCount)) return Refuse(why, "no memory");
    }
    const u8* countTable = VxAnimKeyCountTable();
    const u8* typeBytes = reinterpret_cast<const u8*>(types);
    for (u64 c = 0; c < count; ++c) {
        int type = typeBytes[c];
        u8* word = reinterpret_cast<u8*>(channelWords) + 4 * c;
        if (type == 0) {
            if (!spans.Add((uintptr_t)word, 4)) return Refuse(why, "no memory");
            continue;
        }
        uintptr_t record;
        if (!ResolveWord(word, form, amount, r, &record) || !record ||
            !Inside(r, record, sizeof(VxAnimCurve)))
            return Refuse(why, "curve record outside the image");
        if (!words.Add((uintptr_t)word)) return Refuse(why, "no memory");
        uintptr_t f[3];
        for (int i = 0; i < 3; ++i) {
            const u8* field = reinterpret_cast<const u8*>(record) + 4 * i;
            if (!ResolveWord(field, form, amount, r, &f[i])) return Refuse(why, "curve pointer outside the image");
            if (f[i] && !words.Add((uintptr_t)field)) return Refuse(why, "no memory");
        }
        if (type > 6) continue;  // evaluates to 0: nothing of it is read
        const uintptr_t masks = f[0], keyBase = f[1], keys = f[2];
        const u64 blocks = (u64)h.blockCount;
        if (blocks == 0) return Refuse(why, "a curve without 32-frame blocks");
        if (!masks || !Inside(r, masks, 4 * blocks)) return Refuse(why, "key masks outside the image");
        if (!spans.Add(masks, 4 * blocks)) return Refuse(why, "no memory");
        if (type == 4) continue;  // reads its own mask bit only
        if (!keyBase || !Inside(r, keyBase, 2 * blocks)) return Refuse(why, "key bases outside the image");
        if (!spans.Add(keyBase, 2 * blocks)) return Refuse(why, "no memory");
        // The highest key number any frame of any block can reach.
        u64 most = 1;
        const u8* m = reinterpret_cast<const u8*>(masks);
        const u8* kb = reinterpret_cast<const u8*>(keyBase);
        for (u64 b = 0; b < blocks; ++b) {
            u64 n = (u64)Ld16(kb + 2 * b) + countTable[m[4 * b]] + countTable[m[4 * b + 1]] +
                    countTable[m[4 * b + 2]] + countTable[m[4 * b + 3]];
            if (n > most) most = n;
        }
        u64 bytes = CurveKeyBytes(type, most);
        if (!keys || !Inside(r, keys, bytes)) return Refuse(why, "key data outside the image");
        if (!spans.Add(keys, bytes)) return Refuse(why, "no memory");
    }
    if (words.count > 1) qsort(words.items, (size_t)words.count, sizeof(uintptr_t), CompareWords);
    // The same word named twice (a record shared by two channels) is raised once.
    int unique = 0;
    for (int i = 0; i < words.count; ++i)
        if (unique == 0 || words.items[unique - 1] != words.items[i]) words.items[unique++] = words.items[i];
    for (int i = 1; i < unique; ++i)
        if (words.items[i] < words.items[i - 1] + 4) return Refuse(why, "pointer words overlap");
    if (!SpansFreeOfWords(spans.items, spans.count, words.items, unique))
        return Refuse(why, "a pointer word lies inside a table");
    if (relocate && form == kWordAdd) {
        for (int i = 0; i < unique; ++i) {
            u8* w = reinterpret_cast<u8*>(words.items[i]);
            St32(w, (u32)((s64)Ld32(w) + (s64)amount));
        }
    }
    return true;
}

bool CheckAni5Image(const u8* image, u32 size, const char** why) {
    if (!image || size < 4 + VX_ANIM_HEADER_SIZE) return Refuse(why, "image too small");
    u32 table = Ld32(image);
    if (table < 4 || (u64)table + 4 > size) return Refuse(why, "fix-up table outside the image");
    u32 count = Ld32(image + table);
    if ((u64)table + 4 + 4 * (u64)count > size) return Refuse(why, "fix-up table overruns the image");
    uintptr_t* slots = nullptr;
    if (count) {
        slots = static_cast<uintptr_t*>(VX_MEM_ALLOC((u32)(sizeof(uintptr_t) * count)));
        if (!slots) return Refuse(why, "no memory");
    }
    bool ok = true;
    for (u32 i = 0; i < count && ok; ++i) {
        u64 entry = (u64)table + 4 + 4 * (u64)i;
        s64 slot = (s64)entry + (s32)Ld32(image + entry);
        if (slot < 4 || slot + 4 > (s64)size) ok = Refuse(why, "fix-up slot outside the image");
        else slots[i] = (uintptr_t)(image + slot);
    }
    if (ok && count > 1) qsort(slots, count, sizeof(uintptr_t), CompareWords);
    Span spans[kTaggedSpans];
    const u8* block = image + 4;
    const VxSpan region = ImageSpan(block, size - 4);
    if (ok) ok = CheckTaggedBlock(block, region, kWordSelf, 0, spans, why);
    // A pointer word the fix-up leaves alone would be read as an address.
    for (int i = 0; ok && i < kPointerFields; ++i) {
        const u8* field = block + kFirstPointerField + 4 * i;
        if (Ld32(field) == 0) continue;
        uintptr_t at = (uintptr_t)field;
        int a = 0, b = (int)count;
        while (a < b) {
            int mid = (a + b) / 2;
            if (slots[mid] < at) a = mid + 1;
            else b = mid;
        }
        if (a >= (int)count || slots[a] != at) ok = Refuse(why, "a pointer word missing from the fix-up table");
    }
    if (ok && !SpansFreeOfWords(spans, kTaggedSpans, slots, (int)count))
        ok = Refuse(why, "a fix-up slot lies inside a table");
    if (slots) VX_MEM_FREE(slots);
    return ok;
}

}  // namespace vxanim

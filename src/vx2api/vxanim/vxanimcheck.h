#pragma once
// The checks the animation loaders make before they relocate a block: every
// table a sampler can reach lies inside the image (the engine's checked
// span), and no word the relocation rewrites lies inside a table that has
// been checked.
#include "vx2api/vxanim/vxanim.h"
#include "vx2api/vxcore/vxspan.h"

namespace vxanim {

// A run of bytes that samplers read.
struct Span {
    uintptr_t at;
    u64 length;
};
constexpr int kTaggedSpans = 6;

// What a pointer word holds before (or after) relocation: an offset to be
// raised by an amount ('ANI4', the older form), an offset from the word
// itself ('ANI5'), or an address.
enum WordForm { kWordAdd, kWordSelf, kWordAbsolute };

// The image a block's tables must lie in, named in refusals.
inline VxSpan ImageSpan(const void* image, u64 size) { return VxSpanMake(image, size, "animation"); }

inline bool Inside(const VxSpan& r, uintptr_t at, u64 length) {
    return VxSpanHolds(&r, reinterpret_cast<const void*>(at), length);
}

// Where the pointer word at `field` leads (0 for a zero word); false when it
// leads outside the region or above 4 GB.
bool ResolveWord(const u8* field, WordForm form, intptr_t amount, const VxSpan& r, uintptr_t* out);

// Checks one tagged block (joint layout, and channel layout when it names
// channels per object) and fills its spans; false with *why set on refusal.
bool CheckTaggedBlock(const u8* block, const VxSpan& r, WordForm form, intptr_t amount, Span* spans,
                      const char** why);

// True when no 4-byte word at the sorted addresses overlaps any span.
bool SpansFreeOfWords(const Span* spans, int spanCount, const uintptr_t* words, int wordCount);

// The older curve form: checks the header, channel words, curve records and
// their key data for every time a sampler can ask for. With relocate set and
// all checks passed, raises every pointer word by amount (each word once).
bool CheckCurveAnim(u8* anim, const VxSpan& r, WordForm form, intptr_t amount, int relocate,
                    const char** why);

// An 'ANI5' image of size bytes before its fix-up: the fix-up table, the
// block's tables as the fix-up will leave them, every non-zero pointer word
// of the header listed, and no listed slot inside a checked table.
bool CheckAni5Image(const u8* image, u32 size, const char** why);

}  // namespace vxanim

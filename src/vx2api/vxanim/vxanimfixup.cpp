// Relocation and loading of animation images.
//
// Four forms reach the loader:
// - 'ANI5' files: a word giving the offset of a fix-up table, then the block,
//   whose pointer words hold offsets from themselves; VxFixupPointers turns
//   them into addresses and the animation starts at the second word.
// - 'ANI4' blocks (and chains of them): pointer words hold offsets from the
//   start of their own block; the chain distance leads to the next block.
// - wrapped images: three words (the size once loaded, the address the image
//   was saved at, the animation's address as saved) in front of an older-form
//   animation or a tagged block, relocated by the distance between the saved
//   and the present address.
// - 'ANI3' blocks, whose layout this build does not know: refused.
// Every form is checked whole (vxanimcheck.cpp) before a word is written.
#include <cstring>

#include "vx2api/vxanim/vxanim.h"
#include "vx2api/vxanim/vxanimcheck.h"
#include "vx2api/vxanim/vxanimint.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxtime.h"

using namespace vxanim;

namespace {

constexpr u32 kWrapperWords = 3;

bool FitsPointerWords(const VxSpan& r) { return (uintptr_t)r.data + r.size <= (uintptr_t)0xFFFFFFFFu + 1; }

#define REFUSE(span, what, why) VX_SPAN_REFUSE(&(span), "%s (%s)", (why) ? (why) : "bad data", (what))

}  // namespace

int VxAnimFixupTagged(void* block, intptr_t amount, const void* image, u32 imageSize) {
    if (!block) return 0;
    u8* b = static_cast<u8*>(block);
    if (Ld32(b) != VX_ANIM_TAG_ANI4) return 1;  // other tags are left unchanged
    const VxSpan r = ImageSpan(image, imageSize);
    if (!FitsPointerWords(r)) {
        REFUSE(r, "tagged block", "image above 4 GB");
        return 0;
    }
    // Walk the chain once to count its blocks, checking each header's place.
    int blocks = 0;
    for (u8* at = b;;) {
        if (!Inside(r, (uintptr_t)at, VX_ANIM_HEADER_SIZE)) {
            REFUSE(r, "tagged block", "chain leaves the image");
            return 0;
        }
        ++blocks;
        u16 distance = Ld16(at + 0x14);
        if (distance == 0) break;
        if (distance < VX_ANIM_HEADER_SIZE) {
            REFUSE(r, "tagged block", "chained headers overlap");
            return 0;
        }
        at += distance;
    }
    // Check every block; the rewritten words are the headers' pointer words.
    Span* spans = static_cast<Span*>(VX_MEM_ALLOC((u32)(sizeof(Span) * kTaggedSpans * blocks)));
    uintptr_t* words = static_cast<uintptr_t*>(VX_MEM_ALLOC((u32)(sizeof(uintptr_t) * 6 * blocks)));
    bool ok = spans && words;
    int wordCount = 0;
    const char* why = nullptr;
    u8* at = b;
    intptr_t a = amount;
    for (int i = 0; ok && i < blocks; ++i) {
        ok = CheckTaggedBlock(at, r, kWordAdd, a, spans + kTaggedSpans * i, &why);
        for (int f = 0; ok && f < 6; ++f)
            if (Ld32(at + 0x24 + 4 * f)) words[wordCount++] = (uintptr_t)(at + 0x24 + 4 * f);
        u16 distance = Ld16(at + 0x14);
        at += distance;
        a += distance;
    }
    if (ok && !SpansFreeOfWords(spans, kTaggedSpans * blocks, words, wordCount)) {
        ok = false;
        why = "a table covers a chained header";
    }
    if (ok) {
        at = b;
        a = amount;
        for (int i = 0; i < blocks; ++i) {
            for (int f = 0; f < 6; ++f) {
                u8* field = at + 0x24 + 4 * f;
                u32 w = Ld32(field);
                if (w) St32(field, (u32)((s64)w + (s64)a));
            }
            u16 distance = Ld16(at + 0x14);
            at += distance;
            a += distance;
        }
    } else if (spans && words) {
        REFUSE(r, "tagged block", why);
    } else {
        VX_WARNING("animation refused: no memory for its check");
    }
    if (spans) VX_MEM_FREE(spans);
    if (words) VX_MEM_FREE(words);
    return ok ? 1 : 0;
}

void* VxAnimFixup(void* base, intptr_t offset, int flag, const void* image, u32 imageSize) {
    if (!base) return nullptr;
    uintptr_t address = (uintptr_t)base + (uintptr_t)offset;
    const VxSpan r = ImageSpan(image, imageSize);
    if (!FitsPointerWords(r)) {
        REFUSE(r, "animation", "image above 4 GB");
        return nullptr;
    }
    if (!Inside(r, address, 8) || (address & 3)) {
        REFUSE(r, "animation", "animation outside the image");
        return nullptr;
    }
    u8* anim = reinterpret_cast<u8*>(address);
    u32 tag = Ld32(anim);
    if (tag == VX_ANIM_TAG_ANI4) {
        intptr_t amount = flag ? offset : (intptr_t)address;
        return VxAnimFixupTagged(anim, amount, image, imageSize) ? anim : nullptr;
    }
    if (tag == VX_ANIM_TAG_ANI5 || tag == VX_ANIM_TAG_ANI3) {
        // Relocated with the image that holds it; only checked here.
        Span spans[kTaggedSpans];
        const char* why = nullptr;
        if (tag == VX_ANIM_TAG_ANI5 && CheckTaggedBlock(anim, r, kWordAbsolute, 0, spans, &why)) return anim;
        REFUSE(r, "tagged block", tag == VX_ANIM_TAG_ANI3 ? "'ANI3' layout unknown" : why);
        return nullptr;
    }
    const char* why = nullptr;
    if (!CheckCurveAnim(anim, r, kWordAdd, offset, 1, &why)) {
        REFUSE(r, "curve animation", why);
        return nullptr;
    }
    return anim;
}

void* VxAnimFromMemory(u32 size, void** imageAddress) {
    if (!imageAddress || !*imageAddress) return nullptr;
    u8* image = static_cast<u8*>(*imageAddress);
    const VxSpan r = ImageSpan(image, size);
    if (size < 8) {
        REFUSE(r, "animation image", "too small");
        return nullptr;
    }
    if ((uintptr_t)image & 3) {
        REFUSE(r, "animation image", "not word aligned");
        return nullptr;
    }
    if ((s32)Ld32(image + 4) >= (s32)VX_ANIM_TAG_ANI5) {
        // Later versions would be read as some other form: refused.
        const char* why = "a version after 'ANI5'";
        if (Ld32(image + 4) != VX_ANIM_TAG_ANI5 || !CheckAni5Image(image, size, &why)) {
            REFUSE(r, "'ANI5' image", why);
            return nullptr;
        }
        return VxFixupPointers(image, size);
    }
    u32 first = Ld32(image);
    if (first == VX_ANIM_TAG_ANI3) {
        REFUSE(r, "tagged block", "'ANI3' layout unknown");
        return nullptr;
    }
    if (first == VX_ANIM_TAG_ANI4)
        return VxAnimFixupTagged(image, (intptr_t)image, image, size) ? image : nullptr;
    // A wrapped image: the animation as it was saved, moved by the distance
    // between the saved and the present address.
    if (size < 4 * kWrapperWords + 8) {
        REFUSE(r, "wrapped animation", "too small");
        return nullptr;
    }
    u32 saved = Ld32(image + 4), animSaved = Ld32(image + 8);
    s64 inside = (s64)animSaved - (s64)saved;
    if (inside < 4 * kWrapperWords || inside >= (s64)size) {
        REFUSE(r, "wrapped animation", "animation outside the image");
        return nullptr;
    }
    intptr_t delta = (intptr_t)((s64)(uintptr_t)image - (s64)saved);
    // The wrapper's words are rewritten below: no table may lie in them.
    void* anim = VxAnimFixup(reinterpret_cast<void*>((uintptr_t)animSaved), delta, 0, image + 4 * kWrapperWords,
                             size - 4 * kWrapperWords);
    if (!anim) return nullptr;
    St32(image, size);
    St32(image + 4, (u32)(uintptr_t)image);
    St32(image + 8, (u32)(uintptr_t)anim);
    return anim;
}

void* VxAnimLoadFile(const char* name, u8** cursor, u8* end, void** rawOut) {
    if (rawOut) *rawOut = nullptr;
    if (!name || !cursor || !*cursor || !end) return nullptr;
    u8* at = reinterpret_cast<u8*>(((uintptr_t)*cursor + 15) & ~(uintptr_t)15);
    if (at >= end) {
        *cursor = end;
        return nullptr;
    }
    s64 room = end - at;
    int n = VxFileLoadBuffer(name, at, room > 0x7FFFFFFF ? 0x7FFFFFFF : (int)room);
    if (n <= 0) {
        if (VxFileGetError() == VX_FILE_ERR_TOO_LARGE) *cursor = end;
        else *cursor = at;
        return nullptr;
    }
    void* image = at;
    const bool selfRelocating = n >= 8 && (s32)Ld32(at + 4) >= (s32)VX_ANIM_TAG_ANI5;
    void* anim = VxAnimFromMemory((u32)n, &image);
    if (!anim) {
        *cursor = at;  // the refused bytes are not kept
        return nullptr;
    }
    *cursor = at + n;
    if (rawOut) *rawOut = selfRelocating ? at + 4 : at;
    return anim;
}

int VxAnimCheckRelocated(const void* block, u32 size) {
    if (!block) return 0;
    const VxSpan r = ImageSpan(block, size);
    const char* why = nullptr;
    u8* b = const_cast<u8*>(static_cast<const u8*>(block));
    if (VxAnimIsTagged(block)) {
        Span spans[kTaggedSpans];
        return CheckTaggedBlock(b, r, kWordAbsolute, 0, spans, &why) ? 1 : 0;
    }
    return CheckCurveAnim(b, r, kWordAbsolute, 0, 0, &why) ? 1 : 0;
}

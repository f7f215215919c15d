// Cut-scene descriptions: loading and relocation.
//
// A description is saved as a memory image: a header, its tables and its
// animations, every pointer word holding the address the data had when the
// tool saved it (0: absent). The word at 0x04 holds the header's save-time
// address and, from version 2, the word at 0x28 the address the animations
// and the event tables of the camera and objects are relative to; the load
// turns both into deltas (real address minus saved) and adds them to every
// pointer. Names of objects, characters and resources are 1-based offsets
// into the string pool; a relocation after a move (mode 1) finds them
// already turned into addresses and moves them like any pointer.
//
// Every pointer, count and name is checked against the image before it is
// used: a pointer that leaves the image, a table that does not fit, a name
// that does not end inside it refuses the whole description with one
// warning naming it, and the cursor is left where it was. Flags bit 3 says
// the image holds no animations: its animation words and the camera's and
// objects' event tables are then left as the file holds them, unchecked and
// never followed (see CutsceneHasAnims); the rest is relocated as usual.
//
// Streamed descriptions (flags bit 0) get one stream buffer after their
// resident part; nothing here reads later segments, so they play their
// first segment only. The cursor never moves back over loaded data that
// the relocated tables still point at.
#include "game/fx/cutdesc.h"

#include <cstdio>
#include <cstring>

#include "vx2api/vxanim/vxanim.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxspan.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

constexpr int kCameraTrackOld = 0x1C;  // before version 5 the lens and look-at words are absent

u8* AlignUp(u8* p, uintptr_t a) { return (u8*)(((uintptr_t)p + a - 1) & ~(a - 1)); }

// The relocation's checks over one image.
struct Reloc {
    VxSpan span;
    u8* image;
    u32 size;
    s64 delta;       // main delta
    s64 animDelta;
    int mode;
    int fixAnims;
    const char* why = nullptr;

    bool Fail(const char* text) {
        if (!why) why = text;
        return false;
    }

    // A pointer word raised by d, then checked to hold count records of
    // bytes each at alignment align inside the image. 0 stays 0.
    template <typename T>
    bool Move(VxPtr32<T>& word, s64 d, u64 bytes, u64 count, u64 align, const char* what) {
        if (!word.Word()) return true;
        const s64 at = (s64)word.Word() + d;
        if (at <= 0 || at > (s64)0xFFFFFFFFll) return Fail(what);
        T* p = reinterpret_cast<T*>((uintptr_t)at);
        if (!VxSpanHolds(&span, p, bytes, count ? count : 1, align)) return Fail(what);
        word = p;
        return true;
    }

    // A name: a pool offset (mode 0) or an address (mode 1), ending inside.
    bool Name(VxPtr32<char>& word, const char* pool) {
        if (!word.Word()) return true;
        s64 at;
        if (mode == 0) {
            if (!pool) return Fail("a name without a string pool");
            at = (s64)(uintptr_t)pool + (s64)word.Word() - 1;
        } else {
            at = (s64)word.Word() + delta;
        }
        if (at <= 0 || at > (s64)0xFFFFFFFFll) return Fail("a name outside the image");
        const char* p = reinterpret_cast<const char*>((uintptr_t)at);
        if (!VxSpanHoldsText(&span, p)) return Fail("a name outside the image");
        word = const_cast<char*>(p);
        return true;
    }

    // An animation word: fixed up by the animation library (which checks the
    // whole block against the image), or left as saved when the image has none.
    bool Anim(VxPtr32<u8>& word) {
        if (!word.Word() || !fixAnims) return true;
        void* anim = VxAnimFixup(reinterpret_cast<void*>((uintptr_t)word.Word()), (intptr_t)animDelta, mode,
                                 image, size);
        if (!anim) return Fail("an animation outside the image");
        word = static_cast<u8*>(anim);
        return true;
    }

    bool Track(VxPtr32<VxEventTrack>& word, s64 d, bool withAnims) {
        if (!word.Word() || (withAnims && !fixAnims)) return true;
        VxEventTrack* t = VxEventTrackFixup(reinterpret_cast<void*>((uintptr_t)word.Word()), (intptr_t)d, image, size);
        if (!t) return Fail("an event table outside the image");
        word = t;
        return true;
    }
};

constexpr f32 kFramesMax = 1048576.0f;  // what a clock of floats counts in whole frames

// The effect records a relocated description has (objects come after its
// effect list).
u32 CutEffectCount(const CutsceneDescription* h) { return h->effects ? h->effects->count : 0; }

bool RelocateImage(CutsceneDescription* h, Reloc& r) {
    const u32 version = h->version;
    // The clock runs from frame 1 to the frame count - 1.
    if (!(h->frameCount >= 1.0f && h->frameCount <= kFramesMax)) return r.Fail("a frame count out of range");
    if (!r.Move(h->pool, r.delta, 1, 1, 1, "the string pool")) return false;
    if (!r.Move(h->bounds, r.delta, 24, 1, 4, "the bounds")) return false;
    const char* pool = h->pool;

    if (h->camera.Word()) {
        const u64 trackSize = version >= 5 ? sizeof(CutCameraTrack) : kCameraTrackOld;
        if (!r.Move(h->camera, r.delta, trackSize, 1, 4, "the camera track")) return false;
        CutCameraTrack* c = h->camera;
        if (!r.Move(c->records, r.delta, sizeof(CutCameraRecord), c->count, 4, "the camera records")) return false;
        if (c->count && !c->records) return r.Fail("cameras without records");
        if (version >= 5) {
            if (!r.Anim(c->lens) || !r.Track(c->lookAt, r.animDelta, true)) return false;
        }
        if (!r.Anim(c->anim) || !r.Track(c->cuts, r.animDelta, true)) return false;
        if (r.fixAnims && c->anim && !VxAnimIsTagged(c->anim))
            return r.Fail("a camera animation that is not jointed");
        if (c->firstCamera >= 0 && (u32)c->firstCamera >= c->count) return r.Fail("a first camera past the cameras");
        if (const VxEventTrack* cuts = r.fixAnims ? c->cuts.Get() : nullptr) {
            const u8* values = cuts->values.Get();
            for (u32 i = 0; i < cuts->count && values; ++i)
                if (values[i] >= c->count && (s8)values[i] >= 0) return r.Fail("a cut to a camera past the cameras");
        }
    }

    if (h->effects.Word()) {
        if (!r.Move(h->effects, r.delta, sizeof(CutEffectList), 1, 4, "the effect list")) return false;
        CutEffectList* e = h->effects;
        if (!r.Move(e->records, r.delta, sizeof(CutEffectRecord), e->count, 4, "the effect records")) return false;
        if (e->count && !e->records) return r.Fail("effects without records");
        for (u32 i = 0; i < e->count; ++i)
            if (!r.Anim(e->records[i].anim)) return false;
        if (!r.Move(e->resources, r.delta, sizeof(CutResource), e->resourceCount, 4, "the resources")) return false;
        if (e->resourceCount && !e->resources) return r.Fail("resources without records");
        for (u32 i = 0; i < e->count; ++i)
            if (e->records[i].resource >= e->resourceCount) return r.Fail("an effect's resource past the resources");
        for (u32 i = 0; i < e->resourceCount; ++i) {
            if (!r.Name(e->resources[i].name, pool)) return false;
            if (r.mode == 0) {
                e->resources[i].resolved = CUT_UNRESOLVED;
                e->resources[i].unused5 = 0;
            }
        }
    }

    if (h->objects.Word()) {
        if (!r.Move(h->objects, r.delta, sizeof(CutObjectList), 1, 4, "the object list")) return false;
        CutObjectList* o = h->objects;
        if (!r.Move(o->records, r.delta, sizeof(CutObjectRecord), o->count, 4, "the object records")) return false;
        if (o->count && !o->records) return r.Fail("objects without records");
        for (u32 i = 0; i < o->count; ++i) {
            CutObjectRecord& rec = o->records[i];
            if (!r.Name(rec.name, pool) || !r.Anim(rec.anim) || !r.Track(rec.visibility, r.animDelta, true))
                return false;
            // After a bind the word is an address: only a file's index is checked.
            if (r.mode == 0 && rec.effectCount && rec.firstEffect <= 254 &&
                (!h->effects.Word() || rec.firstEffect + rec.effectCount > CutEffectCount(h)))
                return r.Fail("an object's effects past the effect records");
            // What the bind sets means nothing in a file.
            if (r.mode == 0) {
                rec.flags &= (u8)~CUT_OBJECT_BOUND;
                rec.scene = nullptr;
                rec.object = nullptr;
                rec.firstEffectIndex = 0xFF;
            }
        }
    }

    if (h->characters.Word()) {
        if (!r.Move(h->characters, r.delta, sizeof(CutCharacterList), 1, 4, "the character list")) return false;
        CutCharacterList* c = h->characters;
        if (!r.Move(c->records, r.delta, sizeof(CutCharacterRecord), c->count, 4, "the character records"))
            return false;
        if (c->count && !c->records) return r.Fail("characters without records");
        for (u32 i = 0; i < c->count; ++i) {
            CutCharacterRecord& rec = c->records[i];
            if (!r.Name(rec.name, pool) || !r.Anim(rec.rootAnim) || !r.Anim(rec.bodyAnim) || !r.Anim(rec.bsaAnim))
                return false;
            if (r.mode == 0) {
                rec.binding = 0;
                rec.bound = nullptr;
            }
        }
        if (version >= 4 && h->charAnimTable.Word()) {
            if (!r.Move(h->charAnimTable, r.delta, 16, c->count, 4, "the character animation table")) return false;
            for (u32 i = 0; i < c->count; ++i) {
                VxPtr32<u8>* row = reinterpret_cast<VxPtr32<u8>*>(h->charAnimTable.Get() + 16 * i + 4);
                if (!r.Anim(*row)) return false;
            }
        }
    } else if (version >= 4 && h->charAnimTable.Word()) {
        h->charAnimTable = nullptr;  // rows of no character: nothing reads it
    }

    if (h->events.Word()) {
        if (!r.Move(h->events, r.delta, sizeof(CutEventList), 1, 4, "the event list")) return false;
        CutEventList* ev = h->events;
        if (ev->count < 0) return r.Fail("a negative event count");
        if (!r.Move(ev->records, r.delta, sizeof(CutEventRecord), (u64)ev->count, 4, "the event records"))
            return false;
        if (ev->count && !ev->records) return r.Fail("events without records");
        for (s32 i = 0; i < ev->count; ++i) {
            CutEventRecord& rec = ev->records[i];
            // Event names are plain pointers in either mode.
            if (rec.name.Word()) {
                const s64 at = (s64)rec.name.Word() + r.delta;
                const char* p = reinterpret_cast<const char*>((uintptr_t)(at > 0 ? at : 0));
                if (at <= 0 || at > (s64)0xFFFFFFFFll || !VxSpanHoldsText(&r.span, p))
                    return r.Fail("an event name outside the image");
                rec.name = const_cast<char*>(p);
            }
            if (!r.Track(rec.track, r.delta, false)) return false;
        }
    }
    return true;
}

bool IsLookAt(const CutEffectList* e, u32 i) {
    const u8 resource = e->records[i].resource;
    return e->resources && resource < e->resourceCount && (e->resources[resource].kinds & CUT_RES_LOOKAT);
}

// The entries of the target index table: the look-at target records.
u32 TargetCount(const CutsceneDescription* h) {
    const CutEffectList* e = h->effects;
    u32 n = 0;
    for (u32 i = 0; e && e->records && i < e->count; ++i) n += IsLookAt(e, i);
    return n;
}

// The two deltas of an image at its real address; 0 when the image cannot
// hold a header.
bool ReadDeltas(CutsceneDescription* h, u32 size, s64* delta, s64* animDelta) {
    if (size < (u32)CUT_HEADER_SIZE) return false;
    const s64 real = (s64)(uintptr_t)h;
    *delta = real - (s64)h->selfAddress;
    *animDelta = h->version >= 2 ? real - (s64)h->animBase : *delta;
    return true;
}

bool Relocate(CutsceneDescription* h, u32 size, s64 delta, s64 animDelta, int mode, const char** why) {
    Reloc r{VxSpanMake(h, size, "cut-scene"), (u8*)h, size, delta, animDelta, mode, 1};
    // Version 1 has no flags word worth reading: it is left as it is.
    if (h->version >= 2 && (h->flags & CUT_FLAG_NO_ANIMS)) r.fixAnims = 0;
    const bool ok = RelocateImage(h, r);
    if (!ok) *why = r.why ? r.why : "damaged";
    return ok;
}

}  // namespace

int CutsceneRelocate(CutsceneDescription* description, u32 size, intptr_t animDelta, int mode) {
    if (!description || size < (u32)CUT_HEADER_SIZE) return 0;
    const char* why = nullptr;
    if (!Relocate(description, size, (s32)description->selfAddress, animDelta, mode, &why)) {
        VX_WARNING("cut-scene image refused: %s", why);
        return 0;
    }
    return 1;
}

CutsceneDescription* CutsceneLoad(const char* name, u8** cursor, u8* end, int noStream) {
    if (!name || !cursor || !*cursor || !end) return nullptr;
    u8* at = AlignUp(*cursor, 16);
    if (at >= end) return nullptr;
    const s64 fileSize = VxFileSize(name);
    if (fileSize <= 0) return nullptr;
    if (fileSize > end - at) {
        VX_WARNING("cut-scene %s refused: %lld bytes do not fit the cut-scene area", name, (long long)fileSize);
        return nullptr;
    }
    const int read = VxFileLoadBuffer(name, at, (int)fileSize);
    if (read <= 0) return nullptr;
    CutsceneDescription* h = reinterpret_cast<CutsceneDescription*>(at);
    s64 delta = 0, animDelta = 0;
    const char* why = "too small for a header";
    if (!ReadDeltas(h, (u32)read, &delta, &animDelta) || h->version == CUT_DEAD_VERSION ||
        !Relocate(h, (u32)read, delta, animDelta, 0, &why)) {
        VX_WARNING("cut-scene %s refused: %s", name, why);
        return nullptr;
    }
    h->selfAddress = (u32)delta;
    if (h->version >= 2) h->animBase = (u32)animDelta;
    // From version 10 the image keeps its size: a compaction moves it by it.
    if (h->version >= 10) h->imageSize = (u32)read;
    u8* next = at + read;
    if (h->version >= 2 && (h->flags & CUT_FLAG_STREAMED) && !noStream && !(h->flags & CUT_FLAG_NO_ANIMS)) {
        u8* buffer = nullptr;
        if (h->version >= 10) {
            buffer = at + h->residentSize;
        } else {
            const void* first = nullptr;
            if (h->camera && h->camera->anim) first = h->camera->anim;
            else if (h->objects && h->objects->count && h->objects->records[0].anim) first = h->objects->records[0].anim;
            else if (h->characters && h->characters->count && h->characters->records[0].rootAnim)
                first = h->characters->records[0].rootAnim;
            else if (h->characters && h->characters->count && h->characters->records[0].bodyAnim)
                first = h->characters->records[0].bodyAnim;
            buffer = h->residentSize ? at + h->residentSize : (u8*)first;
        }
        if (buffer) {
            buffer = AlignUp(buffer, 16);
            const u64 room = (u64)CUT_STREAM_SLACK + h->chunkSize;
            const size_t nameBytes = std::strlen(name) + 4;
            u8* bufferEnd = buffer + room;
            // The resident tables keep pointing into what was read: the
            // cursor never moves back over it.
            if (buffer < at || room > (u64)(end - buffer) || bufferEnd < next) bufferEnd = next > bufferEnd ? next : bufferEnd;
            if (bufferEnd > end || (u64)(end - bufferEnd) < nameBytes || buffer < at) {
                VX_WARNING("cut-scene %s refused: its stream buffer does not fit the cut-scene area", name);
                return nullptr;
            }
            h->streamBuffer[0] = buffer;
            h->streamBuffer[1] = nullptr;
            char* copy = reinterpret_cast<char*>(bufferEnd);
            std::memcpy(copy, name, nameBytes - 3);
            h->streamName = copy;
            next = bufferEnd + nameBytes;
        }
    }
    if (h->version >= 10 && !CutsceneBuildTargetIndex(h, &next, end)) {
        VX_WARNING("cut-scene %s refused: no room for its target table", name);
        return nullptr;
    }
    *cursor = next;
    return h;
}

CutsceneDescription* CutsceneFromMemory(const char* name, void* image, u32 size, u8** cursor, u8* end) {
    if (!image || !cursor || !*cursor || size < (u32)CUT_HEADER_SIZE || ((uintptr_t)image & 3)) return nullptr;
    CutsceneDescription* h = static_cast<CutsceneDescription*>(image);
    if (h->version < 10 || h->version == CUT_DEAD_VERSION) return nullptr;
    s64 delta = 0, animDelta = 0;
    const char* why = nullptr;
    ReadDeltas(h, size, &delta, &animDelta);
    h->imageSize = size;
    if (!Relocate(h, size, delta, animDelta, 0, &why)) {
        VX_WARNING("cut-scene %s refused: %s", name ? name : "", why);
        // Nothing may read a half-relocated image again.
        h->version = CUT_DEAD_VERSION;
        return nullptr;
    }
    h->selfAddress = 0;
    h->animBase = (u32)animDelta;
    // No stream is set up for a pack member; its flags stay as they are.
    if (!CutsceneBuildTargetIndex(h, cursor, end)) {
        VX_WARNING("cut-scene %s refused: no room for its target table", name ? name : "");
        h->version = CUT_DEAD_VERSION;
        return nullptr;
    }
    return h;
}

void CutsceneRelease(CutsceneDescription*) {}

int CutsceneBuildTargetIndex(CutsceneDescription* h, u8** cursor, u8* end) {
    if (!h || !cursor) return 0;
    h->targetIndex = nullptr;
    // Only the word's presence is asked: it may be a save-time address.
    if (h->version < 10 || !h->camera || !h->camera->lookAt.Word() || !h->effects) return 1;
    const CutEffectList* e = h->effects;
    const u32 n = TargetCount(h);
    u16* table = reinterpret_cast<u16*>(AlignUp(*cursor, 2));
    if (end && ((u8*)table > end || (u64)n * 2 > (u64)(end - (u8*)table))) return 0;
    u32 k = 0;
    for (u32 i = 0; e->records && i < e->count; ++i)
        if (IsLookAt(e, i)) table[k++] = (u16)i;
    h->targetIndex = table;
    *cursor = (u8*)(table + n);
    return 1;
}

u32 CutsceneLookAtTarget(const CutsceneDescription* d, u8 value) {
    if (!d || d->version < 10 || value == 0xFF || !d->targetIndex || value >= TargetCount(d)) return 0xFF;
    return d->targetIndex.Get()[value];
}

f32 CutsceneEndFrame(const CutsceneDescription* d) {
    if (!d) return 0.0f;
    return d->version >= 10 ? (f32)d->totalFrames : d->frameCount - 1.0f;
}

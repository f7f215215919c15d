// The PART file layout.
//
// i32 version, i32 type count, the type records, i32 emitter count, the
// emitter records. One field walker serves the reader and the writer so the
// version rules live in one place: a field an older version lacks is
// skipped on writing and takes its default on reading. The reader checks
// every count against the bytes it has and every float for a finite value
// within a million; a damaged file is refused whole with one warning naming
// it.
#include "game/world/records/partformat.h"

#include <cmath>
#include <cstring>

#include "vx2api/vxcore/vxerror.h"

namespace {

// Turns PART file bytes into a PartFileImage and back. TypeFields and EmitterFields list the
// fields in file order and are instantiated with a Reader or a Writer, so both directions and the
// record size come from the same calls. PartFileParse starts each type from PartFileTypeDefaults,
// lets the walker overwrite what the version holds and remembers a reason for refusal; out
// receives the records only once everything has passed.
constexpr f32 kFloatMost = 1.0e6f;
constexpr u8 kSceneWorld = 0, kSceneUnset = 0xFF;

// Reads little-endian fields from a span; any read past the end fails.
struct Reader {
    const u8* p;
    size_t left;
    bool failed = false;
    // Failure sticks: after the first short read every later field comes back as zeros, so the
    // walkers need no checks of their own and the parser can test failed afterwards.
    void Bytes(void* out, size_t n) {
        if (failed || n > left) {
            failed = true;
            std::memset(out, 0, n);
            return;
        }
        std::memcpy(out, p, n);
        p += n;
        left -= n;
    }
    // A name of 16 characters has no terminator, hence strnlen. Clearing the tail lets a name with
    // stray bytes after its end write back the same each time.
    void Name(char* out) {
        Bytes(out, PART_FILE_NAME);
        const size_t n = strnlen(out, PART_FILE_NAME);
        std::memset(out + n, 0, PART_FILE_NAME - n);  // bytes after the terminator are not kept
    }
    void U8(u8& v) { Bytes(&v, 1); }
    void U16(u16& v) {
        u8 b[2];
        Bytes(b, 2);
        v = (u16)(b[0] | b[1] << 8);
    }
    void U32(u32& v) {
        u8 b[4];
        Bytes(b, 4);
        v = (u32)b[0] | (u32)b[1] << 8 | (u32)b[2] << 16 | (u32)b[3] << 24;
    }
    void S32(s32& v) {
        u32 u;
        U32(u);
        v = (s32)u;
    }
    // -600 is stored as 0xFDA8; the cast through s16 brings the sign back.
    void S16(s32& v) {
        u16 u;
        U16(u);
        v = (s16)u;
    }
    void F32(f32& v) {
        u32 u;
        U32(u);
        std::memcpy(&v, &u, 4);
    }
};

struct Writer {
    std::vector<u8>* out;
    void Bytes(const void* in, size_t n) {
        const u8* b = static_cast<const u8*>(in);
        out->insert(out->end(), b, b + n);
    }
    void Name(char* in) {
        char n[PART_FILE_NAME] = {};
        std::memcpy(n, in, strnlen(in, PART_FILE_NAME));
        Bytes(n, PART_FILE_NAME);
    }
    // The Writer takes non-const references only to match the Reader's signatures in the shared
    // walkers, which is why PartFileWriteBytes passes copies of the image's records.
    void U8(u8& v) { out->push_back(v); }
    void U16(u16& v) {
        out->push_back((u8)v);
        out->push_back((u8)(v >> 8));
    }
    void U32(u32& v) {
        for (int i = 0; i < 4; ++i) out->push_back((u8)(v >> (8 * i)));
    }
    void S32(s32& v) {
        u32 u = (u32)v;
        U32(u);
    }
    // Keeps the low 16 bits: a rotation of 40000 written to a version before 13 reads back as
    // -25536.
    void S16(s32& v) {
        u16 u = (u16)(s16)v;
        U16(u);
    }
    void F32(f32& v) {
        u32 u;
        std::memcpy(&u, &v, 4);
        U32(u);
    }
};

// The one description of a type record for every version.
template <class IO>
void TypeFields(IO& io, PartFileType& t, s32 v) {
    // The order of these calls is the file layout. A new field needs a version test here, or the
    // older versions change size.
    io.Name(t.name);
    // Before version 6 a type has one model; version 1 does not store its scene either, which then
    // stays at the World default.
    if (v >= 6) {
        for (u8& s : t.modelScene) io.U8(s);
        for (auto& n : t.modelNames) io.Name(n);
        io.U8(t.distribution);
    } else {
        if (v >= 2) io.U8(t.modelScene[0]);
        io.Name(t.modelNames[0]);
    }
    if (v >= 16) io.F32(t.instanceScale), io.F32(t.debrisScale);
    io.F32(t.baseMaxLife);
    if (v >= 14) io.F32(t.randomMaxLife);
    io.F32(t.emitterVelocity);
    io.F32(t.gravity);
    io.F32(t.emitsPerSecond);
    if (v >= 8) io.F32(t.bounce);
    for (f32& f : t.randomStart) io.F32(f);
    for (f32& f : t.randomEmit) io.F32(f);
    io.F32(t.onTime);
    io.F32(t.randomOnTime);
    io.F32(t.offTime);
    io.F32(t.randomOffTime);
    // All three base values come before the variations: 24 bytes from version 13, 12 before.
    for (s32* r : {t.baseRotation, t.rotationVariation})
        for (int i = 0; i < 3; ++i) {
            if (v >= 13) io.S32(r[i]);
            else io.S16(r[i]);
        }
    io.U32(t.flags);
    if (v >= 9) {
        io.Name(t.trail1);
        io.Name(t.trail2);
        io.Name(t.emitterDebris);
        io.F32(t.trail1Rate);
        io.F32(t.trail2Rate);
    } else if (v >= 5) {
        io.Name(t.trail1);
        io.Name(t.emitterDebris);
        io.F32(t.trail1Rate);
    } else if (v >= 3) {
        // One name and a selector of what it names.
        u8 selector = t.trail1[0] ? 0 : t.emitterDebris[0] ? 1 : 0;
        // On writing, trail1 wins if both names are set, so Smoke and Dust are stored as selector
        // 0 and Smoke. On reading, both names start empty and the selector is replaced from the
        // file before it decides where the name goes.
        char name[PART_FILE_NAME] = {};
        std::memcpy(name, selector == 0 ? t.trail1 : t.emitterDebris, PART_FILE_NAME);
        io.U8(selector);
        io.Name(name);
        io.F32(t.trail1Rate);
        if (selector == 0) std::memcpy(t.trail1, name, PART_FILE_NAME);
        else if (selector == 1) std::memcpy(t.emitterDebris, name, PART_FILE_NAME);
    }
    if (v >= 4) {
        io.Name(t.dieDebris);
        io.Name(t.impactDebris);
    }
    if (v >= 12) io.Name(t.impactPart);
    if (v >= 7) {
        for (auto& n : t.sounds) io.Name(n);
        for (u8& c : t.soundControl) io.U8(c);
    }
    if (v >= 10) io.F32(t.cutoffRadius);
    if (v >= 15)
        for (f32& f : t.tint) io.F32(f);
}

template <class IO>
void EmitterFields(IO& io, PartFileEmitter& e, s32 v) {
    for (f32& f : e.position) io.F32(f);
    io.Name(e.type);
    io.U16(e.angleX);
    io.U16(e.angleY);
    io.U16(e.angleZ);
    if (v >= 11) io.U16(e.switchType), io.U16(e.switchId);
}

bool Sound(f32 f) { return std::isfinite(f) && std::fabs(f) <= kFloatMost; }

// Lists each float of PartFileType; one added there must be added here or it goes unchecked.
// Fields the version lacks are tested too, so the defaults must lie within the limit.
bool TypeSound(const PartFileType& t) {
    const f32 single[] = {t.instanceScale, t.debrisScale, t.baseMaxLife, t.randomMaxLife, t.emitterVelocity,
                          t.gravity, t.emitsPerSecond, t.bounce, t.onTime, t.randomOnTime, t.offTime,
                          t.randomOffTime, t.trail1Rate, t.trail2Rate, t.cutoffRadius};
    for (f32 f : single)
        if (!Sound(f)) return false;
    for (int i = 0; i < 3; ++i)
        if (!Sound(t.randomStart[i]) || !Sound(t.randomEmit[i]) || !Sound(t.tint[i])) return false;
    return true;
}

}  // namespace

// The walker leaves absent fields alone, so these are the values older files end up with. What is
// not set here is zero, such as randomMaxLife and the flags.
PartFileType PartFileTypeDefaults() {
    PartFileType t{};
    for (u8& s : t.modelScene) s = kSceneUnset;
    t.modelScene[0] = kSceneWorld;
    t.instanceScale = t.debrisScale = 1.0f;
    t.bounce = 0.75f;
    t.trail1Rate = t.trail2Rate = 60.0f;
    t.cutoffRadius = 25.0f;
    t.tint[0] = t.tint[1] = t.tint[2] = 1.0f;
    return t;
}

// Measured by writing a default record: every field has a fixed width, so the content does not
// matter. Version 1 gives 104 bytes.
s32 PartFileTypeRecordSize(s32 version) {
    if (version < 1 || version > PART_FILE_VERSION) return 0;
    std::vector<u8> bytes;
    Writer w{&bytes};
    PartFileType t = PartFileTypeDefaults();
    TypeFields(w, t, version);
    return (s32)bytes.size();
}

// The version argument decides the layout, not image.version: an image read from a version 12 file
// is written as 16 unless told otherwise.
std::vector<u8> PartFileWriteBytes(const PartFileImage& image, s32 version) {
    std::vector<u8> bytes;
    if (version < 1 || version > PART_FILE_VERSION) return bytes;
    Writer w{&bytes};
    s32 v = version, n = (s32)image.types.size(), e = (s32)image.emitters.size();
    w.S32(v);
    w.S32(n);
    for (PartFileType t : image.types) TypeFields(w, t, version);
    w.S32(e);
    for (PartFileEmitter m : image.emitters) EmitterFields(w, m, version);
    return bytes;
}

int PartFileParse(const u8* bytes, size_t size, const char* name, PartFileImage* out) {
    PartFileImage image;
    Reader r{bytes, bytes ? size : 0};
    const char* why = nullptr;
    r.S32(image.version);
    const s32 recordSize = PartFileTypeRecordSize(image.version);
    s32 n = 0, e = 0;
    if (r.failed || recordSize == 0) {
        why = "version outside 1..16";
    } else {
        r.S32(n);
        // Dividing the bytes left avoids a product that could overflow, and bounds the loop before
        // any record is stored. With 292 bytes left, 292 / 441 is 0, so a count of 2 is refused.
        if (r.failed || n < 0 || (size_t)n > r.left / (size_t)recordSize) why = "type count beyond the file";
    }
    for (s32 i = 0; !why && i < n; ++i) {
        PartFileType t = PartFileTypeDefaults();
        if (image.version < 6) t.trail2Rate = 60.0f;
        TypeFields(r, t, image.version);
        if (!TypeSound(t)) why = "a type's value is not a usable number";
        image.types.push_back(t);
    }
    // The 4 bytes are switchType and switchId, which stay zero for versions before 11.
    const size_t emitterSize = image.version >= 11 ? PART_FILE_EMITTER_RECORD : PART_FILE_EMITTER_RECORD - 4;
    if (!why) {
        r.S32(e);
        if (r.failed || e < 0 || (size_t)e > r.left / emitterSize) why = "emitter count beyond the file";
    }
    for (s32 i = 0; !why && i < e; ++i) {
        PartFileEmitter m{};
        EmitterFields(r, m, image.version);
        for (f32 f : m.position)
            if (!Sound(f)) why = "an emitter's position is not a usable number";
        image.emitters.push_back(m);
    }
    if (!why && r.failed) why = "cut short";
    // Emptied before the verdict, so a refusal does not leave the caller's earlier contents in
    // place.
    if (out) *out = PartFileImage{};
    if (why) {
        if (out) out->types.clear(), out->emitters.clear();
        VX_WARNING("PART file %s is damaged (%s); not loaded", name ? name : "(unnamed)", why);
        return 0;
    }
    if (out) *out = std::move(image);
    return 1;
}


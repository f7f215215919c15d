// The grass file (see grassfile.h). Fields come in stream order; each
// version adds fields, and the ones it lacks take their defaults.
#include "game/editors/grassfile.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "vx2api/vxcore/vxspan.h"

namespace {

// The file's clumps stay within what the editor can make.
constexpr f32 kFar = 1.0e6f;
constexpr f32 kSizeMax = 1000.0f;

// Appends to the caller's vector, lowest byte first. Integers are taken apart with shifts, so the
// file does not depend on the machine's byte order.
struct Writer {
    std::vector<u8>& out;
    void U8(u8 v) { out.push_back(v); }
    void U16(u16 v) {
        out.push_back((u8)v);
        out.push_back((u8)(v >> 8));
    }
    void I32(s32 v) {
        // The unsigned cast keeps the shifts free of the sign. 300, which is 0x12C, becomes 2C 01
        // 00 00.
        for (int i = 0; i < 4; ++i) out.push_back((u8)((u32)v >> (8 * i)));
    }
    void F32(f32 f) {
        s32 v;
        std::memcpy(&v, &f, 4);
        I32(v);
    }
};

// Reads the same stream back with a sticky error. A read past the end yields zeros, sets short_
// and does not advance, so the parser can read a run of fields and test short_ once afterwards.
struct Reader {
    const u8* p;
    size_t left;
    bool short_ = false;
    bool Take(void* out, size_t n) {
        if (left < n) {
            short_ = true;
            std::memset(out, 0, n);
            return false;
        }
        std::memcpy(out, p, n);
        p += n;
        left -= n;
        return true;
    }
    u8 U8() {
        u8 v;
        Take(&v, 1);
        return v;
    }
    u16 U16() {
        u8 b[2];
        Take(b, 2);
        return (u16)(b[0] | b[1] << 8);
    }
    s32 I32() {
        u8 b[4];
        Take(b, 4);
        // Each byte is widened to unsigned first; a top byte of 128 or more shifted by 24 would
        // overflow a signed int.
        return (s32)((u32)b[0] | (u32)b[1] << 8 | (u32)b[2] << 16 | (u32)b[3] << 24);
    }
    f32 F32() {
        const s32 v = I32();
        f32 f;
        std::memcpy(&f, &v, 4);
        return f;
    }
};

// Near accepts either sign up to kFar and Size refuses negatives; both refuse NaN and infinity.
bool Near(f32 v) { return std::isfinite(v) && std::fabs(v) <= kFar; }
bool Size(f32 v) { return std::isfinite(v) && v >= 0.0f && v <= kSizeMax; }

}  // namespace

// Writes the newest version only, with the fields in exactly the order GrassFileParse reads them.
// A new field needs a higher GRASS_FILE_VERSION, a line here and a version test with a default
// there.
std::vector<u8> GrassFileWriteBytes(const std::vector<GrassFileClump>& clumps) {
    std::vector<u8> bytes;
    Writer w{bytes};
    s32 total = 0;
    // A negative count is taken as 0 both here and in the loop below, so the header's total agrees
    // with the records written.
    for (const GrassFileClump& c : clumps) total += c.count > 0 ? c.count : 0;
    w.I32(GRASS_FILE_VERSION);
    w.I32((s32)clumps.size());
    w.I32(total);
    for (const GrassFileClump& c : clumps) {
        char name[PLACEMENT_NAME_SIZE];
        PlacementNameStore(name, c.name);
        bytes.insert(bytes.end(), name, name + PLACEMENT_NAME_SIZE);
        const s32 n = c.count > 0 ? c.count : 0;
        w.I32(n);
        for (f32 f : c.centre) w.F32(f);
        w.F32(c.size);
        w.F32(c.wind);
        w.I32(c.collide);
        w.F32(c.bendHeight);
        w.U8(c.area);
        w.U8(c.distribution);
        w.U8(c.mode);
        w.I32(c.seed);
        w.F32(c.minimumSize);
        w.F32(c.maximumSize);
        w.U16((u16)c.tiltA);
        w.U16((u16)c.tiltB);
        w.F32(c.fadeStart);
        w.F32(c.fadeEnd);
        w.U8(c.terraining);
        w.U8(c.tilting);
        w.F32(c.terrainOffset);
        if (c.mode == GRASS_MODE_INDIVIDUAL)
            for (s32 i = 0; i < n; ++i) {
                // A list shorter than the count is filled up with default entries, because the
                // parser expects exactly n records. The ground list below is treated the same way.
                const GrassIndividual e = (size_t)i < c.individuals.size() ? c.individuals[(size_t)i] : GrassIndividual{};
                w.F32(e.x);
                w.F32(e.y);
                w.F32(e.z);
                w.F32(e.scale);
                w.U16((u16)e.angleZ);
                w.U16((u16)e.angleY);
            }
        for (s32 i = 0; i < n; ++i) {
            const GrassGround g = (size_t)i < c.ground.size() ? c.ground[(size_t)i] : GrassGround{};
            w.F32(g.tiltX);
            w.F32(g.height);
            w.F32(g.tiltZ);
        }
    }
    return bytes;
}

// Returns 1 and hands over the image, or 0 with out left as an empty image, so a caller does not
// get half a file. Null bytes count as an empty file, and out may be null just to check one.
int GrassFileParse(const u8* bytes, size_t size, const char* name, GrassFileImage* out) {
    if (out) *out = GrassFileImage{};
    if (!name) name = "grass file";
    const VxSpan span = VxSpanMake(bytes, bytes ? size : 0, name);
    Reader r{bytes, bytes ? size : 0};
    GrassFileImage image;
    image.version = r.I32();
    const s32 count = r.I32();
    if (r.short_) return VX_SPAN_REFUSE(&span, "%s is too short for its header", name), 0;
    if (image.version < 1 || image.version > GRASS_FILE_VERSION)
        return VX_SPAN_REFUSE(&span, "%s has version %d", name, image.version), 0;
    const s32 v = image.version;
    // Versions before 8 carry no total. The maximum stands in for it and passes the range test
    // below.
    image.total = v >= 8 ? r.I32() : GRASS_INSTANCES_MAX;
    // Each clump takes at least 40 bytes: a count beyond the file is damage.
    if (count < 0 || (u64)count * 40 > r.left || image.total < 0 || image.total > GRASS_INSTANCES_MAX)
        return VX_SPAN_REFUSE(&span, "%s holds %d clumps of %d instances in %zu bytes", name, count, image.total, size), 0;
    s64 instances = 0;
    image.clumps.resize((size_t)count);
    for (s32 k = 0; k < count; ++k) {
        GrassFileClump& c = image.clumps[(size_t)k];
        r.Take(c.name, PLACEMENT_NAME_SIZE);
        // The name's bytes come straight from the file and may lack a terminator, so the last one
        // is forced to 0.
        c.name[PLACEMENT_NAME_SIZE - 1] = 0;
        c.count = r.I32();
        for (f32& f : c.centre) f = r.F32();
        c.size = r.F32();
        c.wind = r.F32();
        c.collide = v >= 2 ? r.I32() : 1;
        c.bendHeight = v >= 3 ? r.F32() : 1.0f;
        c.area = v >= 5 ? r.U8() : 1;
        c.distribution = v >= 5 ? r.U8() : 1;
        c.mode = v >= 6 ? r.U8() : GRASS_MODE_WIND;
        c.seed = v >= 4 ? r.I32() : 0;
        c.minimumSize = v >= 4 ? r.F32() : 0.2f;
        c.maximumSize = v >= 4 ? r.F32() : 1.7625f;
        c.tiltA = v >= 5 ? (s16)r.U16() : 0;
        c.tiltB = v >= 5 ? (s16)r.U16() : 0;
        c.fadeStart = v >= 6 ? r.F32() : 15.0f;
        c.fadeEnd = v >= 6 ? r.F32() : 25.0f;
        if (v >= 7) {
            c.terraining = r.U8();
            c.tilting = r.U8();
            c.terrainOffset = r.F32();
        } else if (c.mode == GRASS_MODE_WIND) {
            // A version 6 file does hold fades for this mode. They were read above to keep the
            // stream in step and are replaced here by 20 for both.
            c.fadeStart = c.fadeEnd = 20.0f;
            c.terraining = c.tilting = 0;
            c.terrainOffset = 0.0f;
        } else if (c.mode == GRASS_MODE_FADED) {
            c.terraining = c.tilting = 1;
            c.terrainOffset = 0.05f;
        } else {
            c.terraining = c.tilting = 0;
            c.terrainOffset = 0.0f;
        }
        if (r.short_) return VX_SPAN_REFUSE(&span, "%s ends inside clump %d", name, k), 0;
        // The order matters: a count is checked by itself before it joins the running sum, so the
        // sum grows by at most GRASS_INSTANCES_MAX before it is tested.
        if (c.count < 0 || c.count > GRASS_INSTANCES_MAX || (instances += c.count) > GRASS_INSTANCES_MAX)
            return VX_SPAN_REFUSE(&span, "%s: clump %d has %d instances", name, k, c.count), 0;
        // Only collects the verdict. The refusal waits until the clump's lists are read, so that
        // one test covers their values too.
        bool sound = Near(c.centre[0]) && Near(c.centre[1]) && Near(c.centre[2]) && Size(c.size) && Near(c.wind) &&
                     Near(c.bendHeight) && Size(c.minimumSize) && Size(c.maximumSize) && Near(c.fadeStart) &&
                     Near(c.fadeEnd) && Near(c.terrainOffset);
        const size_t n = (size_t)c.count;
        if (v >= 6 && c.mode == GRASS_MODE_INDIVIDUAL) {
            // An individual record is four floats and two 16-bit angles, 20 bytes. Testing before
            // the resize means memory is taken only for data the file really holds.
            if (n * 20 > r.left) return VX_SPAN_REFUSE(&span, "%s ends inside clump %d", name, k), 0;
            c.individuals.resize(n);
            for (GrassIndividual& e : c.individuals) {
                e.x = r.F32();
                e.y = r.F32();
                e.z = r.F32();
                e.scale = r.F32();
                e.angleZ = (s16)r.U16();
                e.angleY = (s16)r.U16();
                sound = sound && Near(e.x) && Near(e.y) && Near(e.z) && Size(e.scale);
            }
        }
        if (v >= 8) {
            // Three floats make 12 bytes an instance, and from version 8 on these follow for
            // clumps of every mode.
            if (n * 12 > r.left) return VX_SPAN_REFUSE(&span, "%s ends inside clump %d", name, k), 0;
            c.ground.resize(n);
            for (GrassGround& g : c.ground) {
                g.tiltX = r.F32();
                g.height = r.F32();
                g.tiltZ = r.F32();
                // A probe that found nothing stores 2,000,000.
                sound = sound && std::isfinite(g.tiltX) && std::isfinite(g.height) && std::isfinite(g.tiltZ) &&
                        std::fabs(g.height) <= 1.0e7f;
            }
        }
        if (!sound) return VX_SPAN_REFUSE(&span, "%s: clump %d has a value out of range", name, k), 0;
    }
    // The clumps must use up the file exactly; leftover bytes mean that the count or a record's
    // layout did not match.
    if (r.left != 0) return VX_SPAN_REFUSE(&span, "%s has %zu bytes past its clumps", name, r.left), 0;
    if (out) *out = std::move(image);
    return 1;
}

int GrassFileMakePath(char* out, int size, const char* folder, const char* name, const char* extension) {
    return PlacementFilePath(out, size, folder, name, extension, "grass", "gra");
}

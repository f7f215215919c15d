// routefile: the ".rn" reader (routefile.h says the format) and
// RouteNetwork::Load, which runs on the level loader's worker.
//
// The records are built straight into level memory from the cursor, each
// array cleared and given its defaults as it is taken; nothing is published
// until the whole file has been read and checked, so a refusal leaves the
// network empty and the cursor where it was. A loose file is read through a
// buffer of 4096 bytes of the reader's own, never into the level memory: the
// level needs room only for the records and the grid.
#include "game/vehicles/base/routefile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "game/shell/levelfolders.h"
#include "game/shell/levelheap.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxspan.h"

namespace {

// Types past TYPE_MARKER may be described too: Descriptors steps over their fields, but Read reads
// no records of them.
constexpr int kTypesMax = 10;
constexpr int kFieldsMax = 30;
constexpr s32 kTagLast = 29;
// The bound is inclusive. It also keeps the tenths convertible: 1.0e6 * 10 is 1.0e7, which still
// fits an s32.
constexpr f32 kValueMax = 1.0e6f;
constexpr s32 kSplinesMax = ROUTE_LINK_SPLINE;  // a link's target has 15 bits
constexpr s32 kRecordsMax = 0xFFFF;
constexpr u32 kLinksMax = 255;                  // a spline keeps its link count in a byte
constexpr u32 kAlign = 16;
constexpr f32 kTenths = 10.0f;

// The values are the positions of the types in the file's descriptor list and index types_ and
// kTypeNames, so their order is part of the format.
enum RecordType : u8 { TYPE_SPLINE, TYPE_POINT, TYPE_LINK, TYPE_NODE, TYPE_JUNCTION, TYPE_MARKER, TYPE_KNOWN };

// The bytes each known tag's encoding takes and the record it belongs to.
struct TagInfo {
    u8 bytes;
    u8 type;
};
// Indexed by the tag itself, hence the filler for tag 0; its TYPE_KNOWN matches no record type.
// The byte counts must agree with what the Apply methods decode: tag 23's 32 bytes are 8 entries
// of two u16, tag 24's 48 are 4 approaches of three floats.
constexpr TagInfo kTags[kTagLast + 1] = {
    {0, TYPE_KNOWN},
    {2, TYPE_SPLINE},   {2, TYPE_SPLINE},   {4, TYPE_SPLINE},   {4, TYPE_SPLINE},   {4, TYPE_SPLINE},    // 1..5
    {4, TYPE_POINT},    {4, TYPE_POINT},    {2, TYPE_POINT},    {2, TYPE_POINT},    {2, TYPE_POINT},     // 6..10
    {2, TYPE_POINT},    {2, TYPE_LINK},     {2, TYPE_LINK},     {4, TYPE_NODE},     {4, TYPE_NODE},      // 11..15
    {1, TYPE_NODE},     {1, TYPE_NODE},     {2, TYPE_NODE},     {2, TYPE_NODE},     {2, TYPE_NODE},      // 16..20
    {1, TYPE_SPLINE},   {1, TYPE_JUNCTION}, {32, TYPE_JUNCTION}, {48, TYPE_JUNCTION}, {4, TYPE_JUNCTION},  // 21..25
    {48, TYPE_JUNCTION}, {4, TYPE_POINT},   {4, TYPE_MARKER},   {2, TYPE_MARKER},                         // 26..29
};

// The size counts only for a tag outside 1 to 29; for a known tag it is read and then ignored in
// favour of kTags.
struct Field {
    s32 tag;
    s32 size;
};

// A type the file does not describe keeps zero records and zero fields. Entries of fields from
// fieldCount on are not initialised.
struct Descriptor {
    s32 count = 0;
    int fieldCount = 0;
    Field fields[kFieldsMax];
};

const char* const kTypeNames[TYPE_KNOWN] = {"spline", "point", "link", "node", "junction", "marker"};

// Rounds up to the next multiple of 16: 0x1001 gives 0x1010, and 0x1010 stays as it is.
uintptr_t Up16(uintptr_t v) { return (v + kAlign - 1) & ~(uintptr_t)(kAlign - 1); }

u16 U16At(const u8* p) { return (u16)(p[0] | p[1] << 8); }
// Copied because p may stand at any offset in the file, where a direct f32 load could be
// misaligned. The bytes keep their order, so this needs a little-endian machine; S32At does the
// same.
f32 F32At(const u8* p) {
    f32 f;
    std::memcpy(&f, p, 4);
    return f;
}
s32 S32At(const u8* p) {
    s32 v;
    std::memcpy(&v, p, 4);
    return v;
}

bool Usable(f32 v) { return std::isfinite(v) && std::fabs(v) <= kValueMax; }

// Level memory from a cursor up to a limit; every array taken is
// constructed, so it holds its record's defaults.
struct Arena {
    uintptr_t at;
    uintptr_t limit;

    // Returns null both for a count of 0 and for lack of room, so callers test the count to tell
    // them apart. Five u16 taken with at = 0x1004 start at 0x1010, end at 0x101A and leave at =
    // 0x1020.
    template <typename T>
    T* Take(u32 count) {
        if (!count) return nullptr;
        const uintptr_t block = Up16(at);
        const u64 bytes = (u64)count * sizeof(T);
        // Rounding up can carry block past limit, so that is tested first; otherwise limit - block
        // would wrap to a huge room.
        if (block > limit || bytes > (u64)(limit - block)) return nullptr;
        at = Up16(block + (uintptr_t)bytes);
        T* out = reinterpret_cast<T*>(block);
        for (u32 i = 0; i < count; ++i) new (out + i) T();
        return out;
    }
};

constexpr s64 kStreamBuffer = 4096;

// Builds one network in net_ and hands it over only when Read succeeds. Apply finds splines,
// nodes, junctions and markers by index, but points and links through spline_, point_, extra_ and
// link_, which Read must set before each Record call.
class Reader {
public:
    Reader(const void* image, u64 size, const char* file, bool keepExtra, Arena arena)
        : span_(VxSpanMake(image, size, file)), keepExtra_(keepExtra), arena_(arena) {}
    // Reads an open file of size bytes through the buffer.
    Reader(VxFileHandle f, u64 size, const char* file, bool keepExtra, Arena arena)
        : span_(VxSpanMake(buffer_, size, file)), keepExtra_(keepExtra), arena_(arena), file_(f) {}

    bool Read(RouteNetwork* out);
    u32 version() const { return version_; }
    // Where the next free block would start; callers store it only after a successful Read.
    uintptr_t cursor() const { return arena_.at; }

private:
    bool Bytes(s64 n, const u8** out, const char* what);
    bool Int(s32* out, const char* what);
    bool Descriptors();
    bool Record(RecordType type, const char* what, u32 index);
    bool Apply(u8 tag, const u8* p, RecordType type, u32 index);
    bool ApplySpline(u8 tag, const u8* p, RouteSpline* s, u32 index);
    bool ApplyPoint(u8 tag, const u8* p, u32 index);
    bool ApplyNode(u8 tag, const u8* p, RouteNode* n, u32 index);
    bool ApplyJunction(u8 tag, const u8* p, RouteJunction* j, u32 index);
    bool Check();
    bool NoMemory(const char* what, u32 count);

    VxSpan span_;
    bool keepExtra_;
    // A copy of the caller's cursor and limit: taking memory here does not move the caller's
    // cursor, which is what lets a refusal give everything back.
    Arena arena_;
    s64 at_ = 0;
    u32 version_ = 0;
    Descriptor types_[TYPE_KNOWN];
    RouteNetwork net_;
    RouteSpline* spline_ = nullptr;  // the spline whose points or links are read
    SplinePoint* point_ = nullptr;
    u16* extra_ = nullptr;           // the point's word of the spline's per-point array
    RouteLink* link_ = nullptr;
    VxFileHandle file_ = 0;        // streamed: the buffer holds the file's bytes from bufferAt_
    s64 bufferAt_ = 0;
    s64 bufferLength_ = 0;
    u8 buffer_[kStreamBuffer];
};

// Its value is returned as the result of a bool method, so it has to be false for the refusal to
// travel up to Read's caller.
#define REFUSE(...) VX_SPAN_REFUSE(&span_, __VA_ARGS__)

// Moves at_ past n bytes and, when out is given, points it at them. When streaming, that pointer
// holds only until a later call refills the buffer, so each value is decoded before the next read.
// With out null the bytes are skipped without touching the file.
bool Reader::Bytes(s64 n, const u8** out, const char* what) {
    if (n < 0 || !VxSpanHoldsRange(&span_, at_, n))
        return REFUSE("%s: %lld bytes at %lld pass the end (%llu bytes)", what, (long long)n, (long long)at_,
                      (unsigned long long)span_.size);
    // bufferLength_ starts at 0, so the first read fills the buffer. In a file of 10000 bytes, 4
    // bytes wanted at 4094 would end at 4098, past the 4096 held, so the buffer is filled again
    // from 4094.
    if (out && file_ && (at_ < bufferAt_ || at_ + n > bufferAt_ + bufferLength_)) {
        // A field is at most 48 bytes: the buffer refills from it on.
        const s64 left = (s64)span_.size - at_;
        const s64 want = left < kStreamBuffer ? left : kStreamBuffer;
        if (VxFileSeek(file_, at_, VX_SEEK_SET) != at_ || VxFileRead(file_, buffer_, (int)want) != (int)want)
            return REFUSE("%s: the file could not be read at %lld", what, (long long)at_);
        bufferAt_ = at_;
        bufferLength_ = want;
    }
    if (out) *out = file_ ? buffer_ + (at_ - bufferAt_) : span_.data + at_;
    at_ += n;
    return true;
}

bool Reader::Int(s32* out, const char* what) {
    const u8* p;
    if (!Bytes(4, &p, what)) return false;
    *out = S32At(p);
    return true;
}

// Reads the list of record types and their fields, leaving at_ on the first record. It must run
// before any Record call, which follows these fields.
bool Reader::Descriptors() {
    s32 count;
    if (!Int(&count, "the record-type count")) return false;
    if (count < 0 || count > kTypesMax) return REFUSE("%d record types (0..%d)", count, kTypesMax);
    for (s32 t = 0; t < count; ++t) {
        Descriptor scratch;
        // An unknown type's descriptor goes to scratch: it has to be parsed to reach the next one,
        // since its length is known only from its closing tag 0.
        Descriptor& d = t < TYPE_KNOWN ? types_[t] : scratch;
        if (!Int(&d.count, "a record count")) return false;
        if (d.count < 0) return REFUSE("record type %d has %d records", t, d.count);
        for (;;) {
            Field f;
            if (!Int(&f.tag, "a field tag") || !Int(&f.size, "a field size")) return false;
            // The closing tag has a size word as well, already read by now, so the terminator
            // takes 8 bytes.
            if (f.tag == 0) break;
            // Tested before storing: 30 fields pass, and a further nonzero tag is refused instead
            // of written past the array.
            if (d.fieldCount == kFieldsMax) return REFUSE("record type %d has more than %d fields", t, kFieldsMax);
            // A negative size on an unknown tag would move the read position backwards. On a known
            // tag the size is not used, so it is not tested.
            if ((f.tag < 1 || f.tag > kTagLast) && f.size < 0)
                return REFUSE("record type %d: field %d has size %d", t, f.tag, f.size);
            d.fields[d.fieldCount++] = f;
        }
    }
    // A cap of 0 means untested: the counts declared for points and links are not used, because
    // each spline gives its own in tags 1 and 2. The other caps make the later casts to u16
    // lossless.
    const s32 caps[TYPE_KNOWN] = {kSplinesMax, 0, 0, kRecordsMax, kRecordsMax, kRecordsMax};
    for (int t = 0; t < TYPE_KNOWN; ++t)
        if (caps[t] && types_[t].count > caps[t])
            return REFUSE("%d %ss (at most %d)", types_[t].count, kTypeNames[t], caps[t]);
    return true;
}

bool Reader::NoMemory(const char* what, u32 count) {
    return REFUSE("%u %ss do not fit the free level memory (%lld bytes)", count, what,
                  (long long)(arena_.limit - Up16(arena_.at)));
}

// Tags 1 and 2 carry counts and take the arrays at once, though their records come later in the
// file, so the arrays lie in memory in the order the spline records name them.
bool Reader::ApplySpline(u8 tag, const u8* p, RouteSpline* s, u32 index) {
    switch (tag) {
        case 1: {
            const u16 n = U16At(p);
            s->pointCount = 0;
            s->points = arena_.Take<SplinePoint>(n);
            s->extra = keepExtra_ ? arena_.Take<u16>(n) : nullptr;
            if (n && (!s->points || (keepExtra_ && !s->extra))) return NoMemory("point", n);
            // A file without tag 10 thus leaves its points naming no link, which Check accepts.
            for (u32 i = 0; i < n; ++i) s->points[i].link = ROUTE_NONE;
            // Set only once the arrays exist, so the count never covers points that were not
            // taken.
            s->pointCount = n;
            return true;
        }
        case 2: {
            const u16 n = U16At(p);
            if (n > kLinksMax) return REFUSE("spline %u has %u links (at most %u)", index, n, kLinksMax);
            s->linkCount = 0;
            s->links = arena_.Take<RouteLink>(n);
            if (n && !s->links) return NoMemory("link", n);
            s->linkCount = (u8)n;
            return true;
        }
        case 21:
            if (p[0]) s->flags |= ROUTE_SPLINE_TERMINAL;
            return true;
        // Record passes only tags of this record's type, so what remains here is 3, 4 or 5, all
        // floats.
        default: break;
    }
    const f32 v = F32At(p);
    if (!Usable(v)) return REFUSE("spline %u: field %u is %g", index, tag, (double)v);
    (tag == 3 ? s->lane : tag == 4 ? s->baseHeight : s->lane2) = v;
    return true;
}

bool Reader::ApplyPoint(u8 tag, const u8* p, u32 index) {
    SplinePoint* pt = point_;
    switch (tag) {
        case 8: pt->length = U16At(p); return true;
        case 9: pt->heading = U16At(p); return true;
        case 10: pt->link = U16At(p); return true;
        // Signed: the stored word 0xFFFF is a height of -1.
        case 11: pt->height = (s16)U16At(p); return true;
        default: break;
    }
    // Without the per-point array a tag-27 value is dropped unread.
    if (tag == 27 && !extra_) return true;
    // Tags 6, 7 and 27 are left, and for 27 the per-point array exists.
    const f32 v = F32At(p);
    if (!Usable(v))
        return REFUSE("point %u of spline %lld: field %u is %g", index, (long long)(spline_ - net_.splines), tag,
                      (double)v);
    if (tag == 6)
        pt->x = v;
    else if (tag == 7)
        pt->z = v;
    else
        *extra_ = (u16)(s32)(v * kTenths);
    return true;
}

// Stores the spline and point as they come; Check tests them once everything is read.
bool Reader::ApplyNode(u8 tag, const u8* p, RouteNode* n, u32 index) {
    switch (tag) {
        case 14:
        case 15: {
            const f32 v = F32At(p);
            if (!Usable(v)) return REFUSE("node %u: field %u is %g", index, tag, (double)v);
            (tag == 14 ? n->x : n->z) = v;
            return true;
        }
        // Only the low four bits are the kind: a byte of 0x13 gives 3.
        case 16: n->kind = p[0] & 0x0F; return true;
        case 17:
            // Files before the current version had no variant: the byte is
            // passed over and the variant follows the kind.
            n->variant = version_ == ROUTE_FILE_VERSION ? p[0] : (u8)(n->kind == 1 ? 0 : ROUTE_NODE_VARIANT_DEFAULT);
            return true;
        case 18: n->spline = U16At(p); return true;
        case 19: n->point = U16At(p); return true;
        default: n->height = (s16)U16At(p); return true;
    }
}

bool Reader::ApplyJunction(u8 tag, const u8* p, RouteJunction* j, u32 index) {
    switch (tag) {
        case 22: j->kind = p[0]; return true;
        case 23:
            // Each entry is 4 bytes, the spline and then the link: entry 2 lies at bytes 8 to 11.
            for (int e = 0; e < JUNCTION_ENTRIES; ++e) j->entries[e] = {U16At(p + 4 * e), U16At(p + 4 * e + 2)};
            return true;
        case 25: {
            const f32 v = F32At(p);
            if (!Usable(v)) return REFUSE("junction %u: radius %g", index, (double)v);
            j->radius = v;
            return true;
        }
        default: break;
    }
    // Only tags 24 and 26 get here, with the same layout of 12 bytes an approach: the y of
    // approach 2 is at byte 28.
    VuVec* to = tag == 24 ? j->approachPoints : j->approachDirections;
    for (int a = 0; a < JUNCTION_APPROACHES; ++a) {
        const f32 x = F32At(p + 12 * a), y = F32At(p + 12 * a + 4), z = F32At(p + 12 * a + 8);
        if (!Usable(x) || !Usable(y) || !Usable(z))
            return REFUSE("junction %u: approach %s %d is (%g, %g, %g)", index, tag == 24 ? "point" : "direction", a,
                          (double)x, (double)y, (double)z);
        to[a] = VuVec(x, y, z);
    }
    return true;
}

bool Reader::Apply(u8 tag, const u8* p, RecordType type, u32 index) {
    switch (type) {
        case TYPE_SPLINE: return ApplySpline(tag, p, &net_.splines[index], index);
        case TYPE_POINT: return ApplyPoint(tag, p, index);
        case TYPE_LINK:
            if (tag == 13) {
                link_->point = U16At(p);
            } else {
                // The top bit is masked off, so 0x8003 leads to spline 3. The target can be tested
                // already, because Read takes the whole spline array before any link.
                const u16 target = U16At(p) & ROUTE_LINK_SPLINE;
                if (target >= net_.splineCount)
                    return REFUSE("a link of spline %lld leads to spline %u of %u", (long long)(spline_ - net_.splines),
                                  target, net_.splineCount);
                link_->spline = target;
                link_->target = &net_.splines[target];
            }
            return true;
        case TYPE_NODE: return ApplyNode(tag, p, &net_.nodes[index], index);
        case TYPE_JUNCTION: return ApplyJunction(tag, p, &net_.junctions[index], index);
        case TYPE_MARKER: {
            RouteMarker& m = net_.markers[index];
            if (tag == 29) {
                m.second = U16At(p);
                return true;
            }
            const f32 v = F32At(p);
            if (!Usable(v)) return REFUSE("marker %u is %g", index, (double)v);
            // Kept in tenths, cut toward zero: 12.34 becomes 123. The step through s32 keeps the
            // conversion defined when the value does not fit a u16; the low 16 bits are then kept.
            m.first = (u16)(s32)(v * kTenths);
            return true;
        }
        default: return true;
    }
}

// Walks the type's fields in file order, so the read position ends on the next record. An unknown
// tag of size 6 moves it 6 bytes; a type with no fields reads nothing and its records keep their
// defaults.
bool Reader::Record(RecordType type, const char* what, u32 index) {
    const Descriptor& d = types_[type];
    for (int k = 0; k < d.fieldCount; ++k) {
        const Field& f = d.fields[k];
        const u8* p;
        if (f.tag < 1 || f.tag > kTagLast) {
            if (!Bytes(f.size, nullptr, what)) return false;
            continue;
        }
        const TagInfo& info = kTags[f.tag];
        if (!Bytes(info.bytes, &p, what)) return false;
        // A known field of another record's type is read by its encoding and
        // dropped.
        if (info.type == type && !Apply((u8)f.tag, p, type, index)) return false;
    }
    return true;
}

// The indexes the records name, now that all of them are read.
bool Reader::Check() {
    for (u32 s = 0; s < net_.splineCount; ++s) {
        RouteSpline& r = net_.splines[s];
        for (u32 k = 0; k < r.linkCount; ++k) {
            RouteLink& l = r.links[k];
            // Set again from the index, so a link whose record had no tag 12 gets a target pointer
            // too.
            l.target = &net_.splines[l.TargetIndex()];
            // A target spline without points fails for any point, 0 included.
            if (l.point >= l.target->pointCount)
                return REFUSE("link %u of spline %u leads to point %u of spline %u, which has %u", k, s, l.point,
                              l.TargetIndex(), l.target->pointCount);
        }
        for (u32 i = 0; i < r.pointCount; ++i) {
            const u16 link = r.points[i].link;
            // The low byte is the link's index: 0x0102 names link 2, refused if the spline has
            // only links 0 and 1. ROUTE_NONE goes first, as its low byte, 255, is never below
            // linkCount.
            if (link != ROUTE_NONE && (link & 0xFF) >= r.linkCount)
                return REFUSE("point %u of spline %u names link %u of %u", i, s, link & 0xFF, r.linkCount);
        }
    }
    for (u32 i = 0; i < net_.nodeCount; ++i) {
        const RouteNode& n = net_.nodes[i];
        // A node on no spline is free, and its point is not looked at.
        if (n.spline == ROUTE_NONE) continue;
        if (n.spline >= net_.splineCount)
            return REFUSE("node %u names spline %u of %u", i, n.spline, net_.splineCount);
        // ROUTE_NONE is allowed here as well: a node may name a spline without naming a point on
        // it.
        if (n.point != ROUTE_NONE && n.point >= net_.splines[n.spline].pointCount)
            return REFUSE("node %u names point %u of spline %u, which has %u", i, n.point, n.spline,
                          net_.splines[n.spline].pointCount);
    }
    for (u32 i = 0; i < net_.junctionCount; ++i) {
        const RouteJunction& j = net_.junctions[i];
        if (j.kind >= JUNCTION_KINDS)
            return REFUSE("junction %u is of kind %u (0..%d)", i, j.kind, JUNCTION_KINDS - 1);
        // The entries its lights switch; 0xFFFF names no spline.
        for (int e = 0; e < j.EntryCount(); ++e) {
            const RouteJunctionEntry& en = j.entries[e];
            if (en.spline == ROUTE_NONE) continue;
            if (en.spline >= net_.splineCount)
                return REFUSE("entry %d of junction %u names spline %u of %u", e, i, en.spline, net_.splineCount);
            if (en.link >= net_.splines[en.spline].linkCount)
                return REFUSE("entry %d of junction %u names link %u of spline %u, which has %u", e, i, en.link,
                              en.spline, net_.splines[en.spline].linkCount);
        }
    }
    return true;
}

// Reads in the one order the file allows. Splines come first because they carry the point and link
// counts that say how many records follow; on failure out is untouched.
bool Reader::Read(RouteNetwork* out) {
    s32 header, version;
    if (!Int(&header, "the header") || !Int(&version, "the version")) return false;
    version_ = (u32)version;
    // The header's size includes the version word: a size of 12 leaves 8 bytes to skip, and 4 or
    // less leaves none.
    if (header > 4 && !Bytes((s64)header - 4, nullptr, "the header")) return false;
    if (!Descriptors()) return false;
    // No splines is a success with an empty network: nodes or junctions the file may declare are
    // not read and no memory is taken.
    if (types_[TYPE_SPLINE].count == 0) {
        *out = net_;
        return true;
    }

    net_.splineCount = (u16)types_[TYPE_SPLINE].count;
    net_.splines = arena_.Take<RouteSpline>(net_.splineCount);
    if (!net_.splines) return NoMemory("spline", net_.splineCount);
    for (u32 s = 0; s < net_.splineCount; ++s)
        if (!Record(TYPE_SPLINE, "a spline", s)) return false;
    for (u32 s = 0; s < net_.splineCount; ++s) {
        spline_ = &net_.splines[s];
        for (u32 i = 0; i < spline_->pointCount; ++i) {
            point_ = &spline_->points[i];
            extra_ = spline_->extra ? &spline_->extra[i] : nullptr;
            if (!Record(TYPE_POINT, "a point", i)) return false;
        }
    }
    // A separate pass, since the file holds the points of all splines before the first link.
    for (u32 s = 0; s < net_.splineCount; ++s) {
        spline_ = &net_.splines[s];
        for (u32 k = 0; k < spline_->linkCount; ++k) {
            link_ = &spline_->links[k];
            if (!Record(TYPE_LINK, "a link", k)) return false;
        }
    }

    net_.nodeCount = (u16)types_[TYPE_NODE].count;
    net_.nodes = arena_.Take<RouteNode>(net_.nodeCount);
    // With a count of 0 the null from Take is expected and the array stays null; junctions and
    // markers follow the same rule.
    if (net_.nodeCount && !net_.nodes) return NoMemory("node", net_.nodeCount);
    for (u32 i = 0; i < net_.nodeCount; ++i)
        if (!Record(TYPE_NODE, "a node", i)) return false;
    net_.junctionCount = (u16)types_[TYPE_JUNCTION].count;
    net_.junctions = arena_.Take<RouteJunction>(net_.junctionCount);
    if (net_.junctionCount && !net_.junctions) return NoMemory("junction", net_.junctionCount);
    for (u32 i = 0; i < net_.junctionCount; ++i)
        if (!Record(TYPE_JUNCTION, "a junction", i)) return false;
    net_.markerCount = (u16)types_[TYPE_MARKER].count;
    net_.markers = arena_.Take<RouteMarker>(net_.markerCount);
    if (net_.markerCount && !net_.markers) return NoMemory("marker", net_.markerCount);
    for (u32 i = 0; i < net_.markerCount; ++i)
        if (!Record(TYPE_MARKER, "a marker", i)) return false;
    if (!Check()) return false;

    // The grid is taken last, after Check has passed, so it lies behind the records. Without a
    // world size the network still loads, with a warning; with keepExtra it has no grid and
    // nothing is said.
    if (!keepExtra_ && RouteWorldHalf() > 0.0f) {
        u32* cells = arena_.Take<u32>(ROUTE_GRID_CELLS * ROUTE_GRID_CELL_ENTRIES);
        if (!cells) return REFUSE("its search grid does not fit the free level memory");
        net_.BuildGrid(cells, span_.module);
    } else if (!keepExtra_) {
        VX_WARNING("%s: no WorldRoadNetworkSize was set before it loaded: it has no search grid, and nothing "
                   "finds its points by position",
                   span_.module);
    }
    *out = net_;
    return true;
}

#undef REFUSE

}  // namespace

RouteFileResult RouteFileRead(const void* image, u64 size, const char* file, RouteNetwork* net, bool keepExtra,
                              u8** cursor, u8* limit) {
    if (!net) return ROUTE_FILE_REFUSED;
    // Cleared before any other test, so a refusal for bad arguments also leaves the network empty.
    net->Clear();
    static const u8 kNothing = 0;
    if (!image && size == 0) image = &kNothing;  // no bytes: refused as cut short
    if (!image || !cursor || !*cursor || !limit) return ROUTE_FILE_REFUSED;
    Reader reader(image, size, file ? file : "route network", keepExtra,
                  Arena{(uintptr_t)*cursor, (uintptr_t)limit});
    RouteNetwork read;
    if (!reader.Read(&read)) return ROUTE_FILE_REFUSED;
    // Set for an empty file too, but not for a refused one.
    RouteFileVersionSet(reader.version());
    if (!read.splineCount) return ROUTE_FILE_EMPTY;
    *net = read;
    *cursor = reinterpret_cast<u8*>(reader.cursor());
    // Runs only for a network that was accepted, after the cursor has moved past it.
    for (u32 i = 0; i < net->junctionCount; ++i) net->junctions[i].SetupLights();
    return ROUTE_FILE_LOADED;
}

// Loads into the level heap, moving its cursor past the network on success.
bool RouteNetwork::Load(const char* name, RouteNetwork* net, bool keepExtra) {
    return Load(name, net, keepExtra, LevelHeapCursorAddress(), g_mainHeapEnd);
}

// False covers a missing file, one of no bytes, a refused one and one without splines; in each
// case net is empty and the cursor unmoved. The steps after Read mirror RouteFileRead and must
// stay in line with it.
bool RouteNetwork::Load(const char* name, RouteNetwork* net, bool keepExtra, u8** cursor, u8* limit) {
    if (!net) return false;
    net->Clear();
    if (!name || !cursor || !*cursor || !limit) return false;
    char leaf[VX_FILE_NAME_MAX];
    char path[VX_FILE_NAME_MAX];
    const int n = std::snprintf(leaf, sizeof leaf, "%s.rn", name);
    // snprintf returns the length it needed, so n at or above the size of leaf means the name was
    // cut short.
    if (n <= 0 || n >= (int)sizeof leaf || !LevelDataFileName(path, (int)sizeof path, leaf)) return false;
    VxFileHandle f = VxFileOpen(path, VX_FILE_MODE_READ);
    if (!f) return false;  // no network in this level
    const s64 size = VxFileHandleSize(f);
    if (size <= 0) {
        VxFileClose(f);
        return false;
    }
    Reader reader(f, (u64)size, path, keepExtra, Arena{(uintptr_t)*cursor, (uintptr_t)limit});
    RouteNetwork read;
    const bool ok = reader.Read(&read);
    // Closed before ok is looked at, so the handle is released on both paths; the records no
    // longer need the file.
    VxFileClose(f);
    if (!ok) return false;
    RouteFileVersionSet(reader.version());
    if (!read.splineCount) return false;
    *net = read;
    *cursor = reinterpret_cast<u8*>(reader.cursor());
    for (u32 i = 0; i < net->junctionCount; ++i) net->junctions[i].SetupLights();
    return true;
}

// routewriter: ".rn" files, little-endian as the reader takes them.
#include "game/vehicles/base/routewriter.h"

#include <cmath>
#include <cstring>

#include "game/shell/configwriter.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// Builds road-network files as a flat byte vector and saves them. The Put helpers append values
// low byte first; RouteFileImage uses them for a header, then six descriptors giving record counts
// and field layouts, then the records in the same order. The functions before it prepare its
// input: spaced points, splines with headings and lengths, and links. Field sizes in the
// descriptors and the bytes written for each record are matched by hand, so a change to one needs
// the same change to the other.
constexpr s32 kUnknownTag = 40;
constexpr s32 kTypes = 6;

void PutU8(std::vector<u8>* out, u8 v) { out->push_back(v); }
void PutU16(std::vector<u8>* out, u16 v) {
    PutU8(out, (u8)v);
    PutU8(out, (u8)(v >> 8));
}
// Low half first, so 40 goes out as the bytes 28 00 00 00.
void PutS32(std::vector<u8>* out, s32 v) {
    PutU16(out, (u16)v);
    PutU16(out, (u16)((u32)v >> 16));
}
void PutF32(std::vector<u8>* out, f32 f) {
    u32 v;
    // Copies the bit pattern rather than converting the number: 1.0f goes out as 00 00 80 3F.
    std::memcpy(&v, &f, 4);
    PutS32(out, (s32)v);
}
void PutVec(std::vector<u8>* out, const VxVec& v) {
    PutF32(out, v.x);
    PutF32(out, v.y);
    PutF32(out, v.z);
}

struct Field {
    s32 tag;
    s32 size;
};

// The fields come by value, so the insertion below leaves the caller's list alone. With unknown at
// 3 the first pair is (40, 3), and each record of that type must then begin with PutUnknown of the
// same size.
void PutDescriptor(std::vector<u8>* out, s32 count, std::vector<Field> fields, s32 unknown) {
    PutS32(out, count);
    if (unknown > 0) fields.insert(fields.begin(), Field{kUnknownTag, unknown});
    for (const Field& f : fields) {
        PutS32(out, f.tag);
        PutS32(out, f.size);
    }
    // The number of fields is not written, so this zero pair is what ends the list.
    PutS32(out, 0);
    PutS32(out, 0);
}

// A recognisable filler: size 3 gives A5 A4 A7, and 0 or less gives nothing, as in PutDescriptor.
void PutUnknown(std::vector<u8>* out, s32 size) {
    for (s32 i = 0; i < size; ++i) PutU8(out, (u8)(0xA5 ^ i));
}

}  // namespace

std::vector<VxVec> RouteWriterLine(f32 x0, f32 z0, f32 x1, f32 z1, int count, f32 y) {
    std::vector<VxVec> out;
    for (int i = 0; i < count; ++i) {
        // Five points get t = 0, 0.25, 0.5, 0.75 and 1. A single point sits at the start, which
        // also avoids 0 / 0.
        const f32 t = count > 1 ? (f32)i / (f32)(count - 1) : 0.0f;
        out.push_back({x0 + (x1 - x0) * t, y, z0 + (z1 - z0) * t});
    }
    return out;
}

u16 RouteHeadingOf(f32 dx, f32 dz) { return (u16)(VxAngAtan2(dz, -dx) & 0xFFFF); }

RouteWriterSpline RouteWriterPolyline(const std::vector<VxVec>& points, bool closed, f32 baseHeight) {
    RouteWriterSpline s;
    s.baseHeight = baseHeight;
    const size_t n = points.size();
    // Kept across iterations, so a point without a direction of its own takes the one before it,
    // or 0 if there was none.
    u16 heading = 0;
    for (size_t i = 0; i < n; ++i) {
        // Heights become whole ROUTE_HEIGHT_UNIT steps and must fit an s16, as nothing clamps
        // them.
        SplinePoint p = {points[i].x, points[i].z, 0, 0, ROUTE_NONE, (s16)std::lround(points[i].y / ROUTE_HEIGHT_UNIT)};
        const bool last = i + 1 == n;
        if (!last || closed) {
            const VxVec& q = points[last ? 0 : i + 1];
            const f32 dx = q.x - p.x, dz = q.z - p.z;
            const f32 length = std::sqrt(dx * dx + dz * dz) / ROUTE_HEIGHT_UNIT;
            // Length is measured flat in x and z, in the same unit as height, and stops at 65535
            // instead of wrapping to a short one.
            p.length = (u16)(length < 65535.0f ? std::lround(length) : 65535);
            // Coincident points have no direction, so the earlier heading stands.
            if (dx != 0.0f || dz != 0.0f) heading = RouteHeadingOf(dx, dz);
        }
        p.heading = heading;
        s.points.push_back(p);
    }
    return s;
}

RouteWriterSpline RouteWriterRoad(const std::vector<VxVec>& points, f32 lane, f32 lane2) {
    RouteWriterSpline s = RouteWriterPolyline(points, false);
    s.lane = lane;
    s.lane2 = lane2;
    return s;
}

bool RouteWriterAddLink(RouteWriterSpline* s, u16 point, u16 targetSpline, u16 targetPoint) {
    if (!s || point >= s->points.size() || s->links.size() >= 255) return false;
    // The link word is the index in this spline's own list, so it is taken before the push: the
    // first link gets 0.
    s->points[point].link = (u16)s->links.size();
    s->links.push_back({targetSpline, targetPoint});
    return true;
}

std::vector<u8> RouteFileImage(const RouteWriterFile& f) {
    std::vector<u8> out;
    // The size counts the version word and the extra bytes but not itself: 8 extra bytes make it
    // 12.
    PutS32(&out, 4 + (s32)f.headerExtra);
    PutS32(&out, (s32)f.version);
    for (u32 i = 0; i < f.headerExtra; ++i) PutU8(&out, 0);

    // Points and links form one table each across all splines, so their totals are needed before
    // any record is written.
    size_t points = 0, links = 0;
    for (const RouteWriterSpline& s : f.splines) points += s.points.size(), links += s.links.size();
    const s32 u = f.unknownField;
    PutS32(&out, kTypes);
    // These sizes add up to 17 bytes, the same as the spline loop below writes after the unknown
    // field.
    PutDescriptor(&out, (s32)f.splines.size(), {{1, 2}, {2, 2}, {3, 4}, {4, 4}, {5, 4}, {21, 1}}, u);
    std::vector<Field> pointFields = {{6, 4}, {7, 4}, {8, 2}, {9, 2}, {10, 2}, {11, 2}};
    if (f.pointValues) pointFields.push_back({27, 4});
    PutDescriptor(&out, (s32)points, pointFields, u);
    PutDescriptor(&out, (s32)links, {{12, 2}, {13, 2}}, u);
    PutDescriptor(&out, (s32)f.nodes.size(), {{14, 4}, {15, 4}, {16, 1}, {17, 1}, {18, 2}, {19, 2}, {20, 2}}, u);
    // 32 bytes are eight entries of two u16, and 48 are four vectors of three floats;
    // JUNCTION_ENTRIES and JUNCTION_APPROACHES have to agree with them.
    PutDescriptor(&out, (s32)f.junctions.size(), {{22, 1}, {23, 32}, {24, 48}, {25, 4}, {26, 48}}, u);
    PutDescriptor(&out, (s32)f.markers.size(), {{28, 4}, {29, 2}}, u);
    if (f.splines.empty()) return out;

    for (const RouteWriterSpline& s : f.splines) {
        PutUnknown(&out, u);
        // Only the counts are stored here. With splines of 3 and 2 points, the point table holds
        // the first one's at 0 to 2 and the second one's at 3 and 4.
        PutU16(&out, (u16)s.points.size());
        PutU16(&out, (u16)s.links.size());
        PutF32(&out, s.lane);
        PutF32(&out, s.baseHeight);
        PutF32(&out, s.lane2);
        PutU8(&out, s.terminal ? 1 : 0);
    }
    for (const RouteWriterSpline& s : f.splines)
        for (size_t i = 0; i < s.points.size(); ++i) {
            const SplinePoint& p = s.points[i];
            PutUnknown(&out, u);
            PutF32(&out, p.x);
            PutF32(&out, p.z);
            PutU16(&out, p.length);
            PutU16(&out, p.heading);
            PutU16(&out, p.link);
            PutU16(&out, (u16)p.height);
            // A short pointValues list is filled up with 0, so every point record keeps its 20
            // bytes.
            if (f.pointValues) PutF32(&out, i < s.pointValues.size() ? s.pointValues[i] : 0.0f);
        }
    for (const RouteWriterSpline& s : f.splines)
        for (const RouteWriterLink& l : s.links) {
            PutUnknown(&out, u);
            PutU16(&out, l.spline);
            PutU16(&out, l.point);
        }
    for (const RouteNode& n : f.nodes) {
        PutUnknown(&out, u);
        PutF32(&out, n.x);
        PutF32(&out, n.z);
        PutU8(&out, n.kind);
        PutU8(&out, n.variant);
        PutU16(&out, n.spline);
        PutU16(&out, n.point);
        PutU16(&out, (u16)n.height);
    }
    for (const RouteWriterJunction& j : f.junctions) {
        PutUnknown(&out, u);
        PutU8(&out, j.kind);
        for (const RouteJunctionEntry& e : j.entries) {
            PutU16(&out, e.spline);
            PutU16(&out, e.link);
        }
        for (const VxVec& p : j.approachPoints) PutVec(&out, p);
        PutF32(&out, j.radius);
        for (const VxVec& d : j.approachDirections) PutVec(&out, d);
    }
    for (const RouteWriterMarker& m : f.markers) {
        PutUnknown(&out, u);
        PutF32(&out, m.first);
        PutU16(&out, m.second);
    }
    return out;
}

int RouteFileSave(const char* name, const RouteWriterFile& f) {
    if (!name) return 0;
    const std::vector<u8> image = RouteFileImage(f);
    return ConfigFileSave(name, image.data(), (u32)image.size());
}

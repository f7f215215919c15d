// The placement editors' wire shapes (see editorhelpers.h).
#include "game/editors/editorhelpers.h"

#include <initializer_list>

#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

EditorLineSink g_sink = nullptr;

// Each line stands alone, so these shapes need no begin or end around them. Vertex fields not set
// here stay zero.
void Line(const VxVec& a, const VxVec& b, u32 colour, VxMaterial* material) {
    if (g_sink) {
        g_sink(&a, &b, colour, material);
        return;
    }
    VxWorldVertex va{}, vb{};
    va.x = a.x, va.y = a.y, va.z = a.z, va.colour = colour;
    vb.x = b.x, vb.y = b.y, vb.z = b.z, vb.colour = colour;
    VxRndrLine3D(&va, &vb, material, nullptr);
}

// Z is applied before Y, and the order matters once both angles are non-zero. Results go through t
// so that no rotation reads the vector it is writing.
VxVec Turn(VxVec p, VxAngle aboutZ, VxAngle aboutY) {
    VxVec t;
    if (aboutZ) {
        VxVecRotateZ(&t, &p, aboutZ);
        p = t;
    }
    if (aboutY) {
        VxVecRotateY(&t, &p, aboutY);
        p = t;
    }
    return p;
}

VxVec Plus(const VxVec& a, const VxVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

}  // namespace

void EditorHelpersSetSink(EditorLineSink sink) { g_sink = sink; }

// sx, sy and sz are half extents. The corners turn about the box's own centre in the order Z, Y,
// X, Z, Y and move to (x, y, z) only afterwards; moving them first would swing the box round the
// origin.
void EditorDrawBox(f32 x, f32 y, f32 z, f32 sx, f32 sy, f32 sz, VxAngle a1, VxAngle a2, VxAngle a3, VxAngle a4,
                   VxAngle a5, u32 colour, VxMaterial* material) {
    VxVec corner[8];
    for (int i = 0; i < 8; ++i) {
        VxVec p{(i & 1) ? sx : -sx, (i & 2) ? sy : -sy, (i & 4) ? sz : -sz}, t;
        VxVecRotateZ(&t, &p, a1);
        VxVecRotateY(&p, &t, a2);
        VxVecRotateX(&t, &p, a3);
        VxVecRotateZ(&p, &t, a4);
        VxVecRotateY(&t, &p, a5);
        corner[i] = {t.x + x, t.y + y, t.z + z};
    }
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) Line(corner[i], corner[i | bit], colour, material);
}

void EditorDrawStar(f32 x, f32 y, f32 z, f32 size, u32 colour, VxMaterial* material) {
    for (int i = 0; i < 4; ++i) {
        // x keeps its sign while the two bits of i flip y and z, which gives the four
        // corner-to-corner diagonals of a cube; the other four sign choices would be the same
        // lines reversed.
        const VxVec d{size, (i & 1) ? size : -size, (i & 2) ? size : -size};
        Line({x - d.x, y - d.y, z - d.z}, {x + d.x, y + d.y, z + d.z}, colour, material);
    }
}

void EditorDrawCross(f32 x, f32 y, f32 z, f32 size, u32 colour, VxMaterial* material) {
    Line({x - size, y, z}, {x + size, y, z}, colour, material);
    Line({x, y - size, z}, {x, y + size, z}, colour, material);
    Line({x, y, z - size}, {x, y, z + size}, colour, material);
}

void EditorDrawEllipse(const VxVec* centre, f32 radiusX, f32 radiusZ, u32 colour, VxMaterial* material, VxAngle aboutZ,
                       VxAngle aboutY) {
    if (!centre) return;
    VxVec last{};
    // Eleven points make ten lines: k = 0 only sets last, and k = 10 is a full turn that closes
    // the ring. Before turning, the ellipse lies in the XZ plane and starts at +Z.
    for (int k = 0; k <= 10; ++k) {
        const VxAngle a = (VxAngle)(k * 65536 / 10);
        const VxVec p = Plus(Turn({radiusX * VxAngSin(a), 0.0f, radiusZ * VxAngCos(a)}, aboutZ, aboutY), *centre);
        if (k) Line(last, p, colour, material);
        last = p;
    }
}

void EditorDrawCircle(const VxVec* centre, f32 radius, u32 colour, VxMaterial* material, VxAngle aboutZ, VxAngle aboutY) {
    EditorDrawEllipse(centre, radius, radius, colour, material, aboutZ, aboutY);
}

void EditorDrawTorus(const VxVec* centre, f32 ringRadius, f32 tubeRadius, f32 tubeHeight, u32 colour,
                     VxMaterial* material) {
    if (!centre) return;
    const VxVec& c = *centre;
    EditorDrawCircle(&c, ringRadius - tubeRadius, colour, material, 0, 0);
    EditorDrawCircle(&c, ringRadius + tubeRadius, colour, material, 0, 0);
    const VxVec low{c.x, c.y - tubeHeight, c.z}, high{c.x, c.y + tubeHeight, c.z};
    EditorDrawCircle(&low, ringRadius, colour, material, 0, 0);
    EditorDrawCircle(&high, ringRadius, colour, material, 0, 0);
    // k = 10 lands on the k = 0 section again, so 11 sections are drawn: with the four rings, 15
    // ellipses of 10 lines, or 150.
    for (int k = 0; k <= 10; ++k) {
        const VxAngle a = (VxAngle)(k * 65536 / 10);
        const VxVec at{c.x + ringRadius * VxAngSin(a), c.y, c.z + ringRadius * VxAngCos(a)};
        // The quarter turn about Z stands the section up, putting tubeHeight on Y, and the turn by
        // a points its other radius away from the torus's centre.
        EditorDrawEllipse(&at, tubeHeight, tubeRadius, colour, material, 16384, a);
    }
}

void EditorDrawSphere(const VxVec* centre, f32 radius, u32 colour, VxMaterial* material) {
    // These four circles share the Z axis; the next three are upright and share the Y axis. The
    // second loop leaves out angle 0 because a = 16384 here has already drawn that circle.
    for (VxAngle a : {0, 8192, 16384, 24576}) EditorDrawCircle(centre, radius, colour, material, a, 0);
    for (VxAngle a : {8192, 16384, 24576}) EditorDrawCircle(centre, radius, colour, material, 16384, a);
}

void eduiDrawLine3D(const eduiLine3D* line, const VuMtx* matrix) {
    if (!line) return;
    VxVec a = line->start, b = line->end;
    if (matrix) {
        VxVecMtxTransform(&a, &line->start, matrix);
        VxVecMtxTransform(&b, &line->end, matrix);
    }
    Line(a, b, line->colour, nullptr);
}

void eduiDrawCircleM(const VuMtx* matrix, f32 radius, u32 colour, s32 segments) {
    if (!matrix || segments < 1) return;
    if (segments > 256) segments = 256;
    // Points run in the matrix's XY plane from +X towards +Y, unlike the XZ ellipses above: 4
    // segments give a step of 16384, a quarter turn.
    const s32 step = 65536 / segments;
    VxVec last;
    const VxVec first{radius, 0.0f, 0.0f};
    VxVecMtxTransform(&last, &first, matrix);
    for (s32 i = 1; i <= segments; ++i) {
        const VxAngle a = (VxAngle)(i * step);
        const VxVec p{radius * VxAngCos(a), radius * VxAngSin(a), 0.0f};
        VxVec next;
        VxVecMtxTransform(&next, &p, matrix);
        Line(last, next, colour, nullptr);
        last = next;
    }
}

void eduiDrawSquareM(const VuMtx* matrix, f32 halfSize, u32 colour) {
    if (!matrix) return;
    // Listed in order round the outline, so joining each corner to the next, with 3 wrapping to 0,
    // draws the sides and no diagonal.
    const VxVec corners[4] = {{-halfSize, -halfSize, 0}, {halfSize, -halfSize, 0}, {halfSize, halfSize, 0}, {-halfSize, halfSize, 0}};
    VxVec w[4];
    for (int i = 0; i < 4; ++i) VxVecMtxTransform(&w[i], &corners[i], matrix);
    for (int i = 0; i < 4; ++i) Line(w[i], w[(i + 1) % 4], colour, nullptr);
}

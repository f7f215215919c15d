/*
 * Turns the physics kit's debug shapes, text and view queries into calls on the renderer.
 * RigoDrawGlueInstall puts the functions here into a sink and hands it to the kit, which then
 * draws through them. Shapes come in world space, some with a matrix whose rows 0 to 2 are the
 * axes and whose elements 12 to 14 are the position. Text and the view queries use whichever font
 * and camera are current at the call.
 */
#include "main/rigodrawglue.h"

#include "gameapi/rigosdk/toolkit/rigodraw.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"

namespace {

constexpr s32 kSphereSegments = 12;
constexpr u32 kShadowColour = 0x80000000u;  // half-transparent black

void Line(const VuVec& a, const VuVec& b, u32 colour) { VxRndrDebugLine3D(a.x, a.y, a.z, b.x, b.y, b.z, colour); }

void Box(const VuVec& mn, const VuVec& mx, u32 colour) { VxRndrBox3D(&mn, &mx, nullptr, colour); }

void OrientedBox(const VuMtx& m, const VxVec& half, u32 colour) {
    // The box is centred on the matrix's origin: a half of (1, 2, 3) under a matrix that moves 5
    // along x spans 4 to 6 in x.
    const VxVec mn{-half.x, -half.y, -half.z};
    VxRndrBox3D(&mn, &half, &m, colour);
}

// The renderer's sphere is a unit one: rows 0 to 2 carry the radius.
void Sphere(const VuMtx& m, f32 radius, u32 colour) {
    VuMtx scaled = m;
    // Stopping at 12 leaves the position unscaled, and skipping 3, 7 and 11 leaves each row's
    // fourth element alone.
    for (int i = 0; i < 12; ++i)
        if (i % 4 != 3) scaled.m[i] *= radius;
    VxRndrWireSphere(&scaled, colour, kSphereSegments, nullptr);
}

// Two caps at the ends of the axis and four lines joining them.
void Capsule(const VuMtx& m, f32 halfLength, f32 radius, u32 colour) {
    // The long axis is row 1. The rows are used as they stand, so halfLength and radius are true
    // distances only if the rows have unit length.
    const VuVec axis(m.m[4], m.m[5], m.m[6]);
    const VuVec across[2] = {VuVec(m.m[0], m.m[1], m.m[2]), VuVec(m.m[8], m.m[9], m.m[10])};
    const VuVec centre(m.m[12], m.m[13], m.m[14]);
    VuMtx cap = m;
    for (int end = -1; end <= 1; end += 2) {
        const VuVec at = centre.Add(axis.Scale(halfLength * (f32)end));
        cap.m[12] = at.x;
        cap.m[13] = at.y;
        cap.m[14] = at.z;
        RigoDrawWireSphere(cap, 0.0f, radius, colour);
    }
    for (const VuVec& side : across)
        for (int sign = -1; sign <= 1; sign += 2) {
            const VuVec off = side.Scale(radius * (f32)sign);
            // Under an identity matrix, halfLength 1 and radius 0.5 give a first line from (-0.5,
            // -1, 0) to (-0.5, 1, 0).
            Line(centre.Add(off).Sub(axis.Scale(halfLength)), centre.Add(off).Add(axis.Scale(halfLength)), colour);
        }
}

void SolidTriangle(const VuVec& a, const VuVec& b, const VuVec& c, u32 colour) {
    VxWorldVertex v[3] = {};
    const VuVec* p[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) v[i] = VxWorldVertex{p[i]->x, p[i]->y, p[i]->z, {}, colour, 0.0f, 0.0f};
    VxRndrTriStrip3D(v, 3, nullptr, nullptr);
}

// Screen text in the default font at (16 x, 7 y) font units, on a shadow
// drawn first and the text over it moved right twice and up once the mode's
// scale.
void Text2D(f32 x, f32 y, const char* text, f32 scale, u32 colour) {
    VxFont* font = VxFontGetCurrent();
    if (!font || !text) return;
    const f32 px = 16.0f * x, py = 7.0f * y;
    VxFontSetScale2D(font, scale, scale);
    VxFontSetColour2D(font, kShadowColour);
    VxFontSetPosition2D(font, px, py, 0.0f);
    VxFontPrint2D(font, text);
    VxFontSetColour2D(font, colour);
    VxFontSetPosition2D(font, px + 2.0f * VxFontGetModeScaleX(), py - VxFontGetModeScaleY(), 0.0f);
    VxFontPrint2D(font, text);
}

bool Camera(VuMtx* viewProjection, VuVec* position) {
    const VuMtx* vp = VxCameraGetViewProjMatrix();
    // Checked before either output is written, so a false return leaves both as they were.
    if (!vp || !viewProjection || !position) return false;
    *viewProjection = *vp;
    VxVec eye{};
    VxCameraGetPosition(&eye);
    *position = VuVec::FromVxVec(eye);
    return true;
}

bool BoxInView(const VuVec& mn, const VuVec& mx, f32 distance) {
    return VxCameraTestBox(&mn, &mx, nullptr, distance, 0) != 0;
}

}  // namespace

void RigoDrawGlueInstall() {
    RigoDrawSink sink{};
    sink.text2D = Text2D;
    sink.sphere = Sphere;
    sink.orientedBox = OrientedBox;
    sink.capsule = Capsule;
    sink.line = Line;
    sink.box = Box;
    sink.solidTriangle = SolidTriangle;
    sink.camera = Camera;
    sink.boxInView = BoxInView;
    RigoDrawSetSink(&sink);
}

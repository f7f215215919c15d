// Stencil shadow volumes.
//
// With shadow method 1 objects register simple casters each frame (boxes,
// capsules, ellipsoids and convex meshes in the caster's space) into a
// queue of at most 280 records; more are refused with one warning a frame.
// At a stage that asks for volumes each caster is extruded away from its
// light into a volume: side quads from its outline (the silhouette seen
// from the light) and a near cap closing it at the caster, in one vertex
// array of at most 16384 vertices and a draw list of at most 250 volumes.
// The volumes are counted into the stencil buffer with the depth-pass
// method (front faces raise the count, back faces lower it, from the
// cleared value 0x60) and every pixel left above 0x60 is darkened by one
// full-screen quad. The queue is emptied at every such stage, drawn or not.
#include "vx2api/vx3d/vxshadowvol.h"

#include <cmath>
#include <cstring>

#include "pc/d3dcalls.h"
#include "pc/d3dcore.h"
#include "pc/pcconfig.h"
#include "pc/vxpcvdecl.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdrawqueue.h"
#include "vx2api/vx3d/vxscenehooks.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

// Casters are queued with a snapshot of the current parameters, turned into outlines in world
// space and extruded into one shared vertex array, which the stencil passes then read straight
// from memory. Parameters and queue live in g_sv, the built volumes in g_out. VxShadowVolumesDraw
// drives it all: it calls VxShadowVolumesBuild, which chooses a light for each group of records
// and hands the items to the box, ellipsoid and mesh functions, and these end in Volume.
// Parameters must be set before a caster is added, and its item lists must stay alive until a draw
// has emptied the queue.
constexpr f32 kRootHalf = 0.707f;
// Applied on top of kLightScale for boxes and ellipsoids, so a light of length 1 extrudes them by
// 5 x 4 = 20 units. Mesh polygons go without it and reach 4 units.
constexpr f32 kBoxExtrusion = 5.0f;
constexpr f32 kLightScale = 4.0f;
constexpr f32 kDirectionLimit = 65536.0f;  // a first component at or above it: straight down
constexpr u32 kVolumeColour = 0xFF000000u;

struct Params {
    VxVec direction;
    u32 colour;
    f32 length1, length2;
};

struct State {
    Params params;
    VxShadowCaster casters[VX_SHADOW_CASTERS_MAX];
    s32 count;
    u8 lightIndex;
    int warnedCasters;
    int warnedVertices;
    int warnedVolumes;
    // Filled by SetUpLight for the current group and read only by the ellipsoid outline, so it is
    // valid just for the group being built.
    VxVec ring[8];
};
State g_sv;
VxShadowVertex g_vertices[VX_SHADOW_VERTICES_MAX];
VxShadowVolumeSet g_out;

bool MethodOn() { return VxPcConfig.ShadowsEnabled && VxPcConfig.ShadowMethod == 1; }

VxVec Add(const VxVec& a, const VxVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
VxVec Sub(const VxVec& a, const VxVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
VxVec Mul(const VxVec& a, f32 s) { return {a.x * s, a.y * s, a.z * s}; }

// Room for n more vertices, with one warning a frame when there is none.
bool Room(u32 n) {
    // The check covers the whole volume before its first vertex is written, because Put itself has
    // no bound.
    if (g_out.vertexCount + n <= VX_SHADOW_VERTICES_MAX) return true;
    if (!g_sv.warnedVertices)
        VX_WARNING("shadow volumes: more than %d vertices this frame, the rest are not built", VX_SHADOW_VERTICES_MAX);
    g_sv.warnedVertices = 1;
    return false;
}

void Put(const VxVec& p) { g_out.vertices[g_out.vertexCount++] = {p.x, p.y, p.z, kVolumeColour}; }

// A volume from its outline: a quad p, p + e, q + e, q for every side, then
// the outline again as the near cap. Beyond the draw list's room the
// vertices are written but the volume gets no entry (it is not drawn).
void Volume(const VxVec* outline, u32 sides, const VxVec& e) {
    // Each side takes four vertices and the cap one more, hence 5 x sides: 20 for a plain box, 50
    // for a rounded one. Fewer than three sides would leave the cap fan without a triangle, since
    // it is drawn with sides - 2 of them.
    if (sides < 3 || !Room(5 * sides)) return;
    const u32 first = g_out.vertexCount;
    for (u32 i = 0; i < sides; ++i) {
        const VxVec& p = outline[i];
        // The modulo joins the last side back to the first point, which closes the ring of quads.
        const VxVec& q = outline[(i + 1) % sides];
        Put(p);
        Put(Add(p, e));
        Put(Add(q, e));
        Put(q);
    }
    // The cap faces the light: the outline in its own order.
    for (u32 i = 0; i < sides; ++i) Put(outline[i]);
    if (g_out.volumeCount >= VX_SHADOW_VOLUMES_MAX) {
        if (!g_sv.warnedVolumes)
            VX_WARNING("shadow volumes: more than %d volumes this frame, the rest are not drawn",
                       VX_SHADOW_VOLUMES_MAX);
        g_sv.warnedVolumes = 1;
        return;
    }
    g_out.volumes[g_out.volumeCount++] = {first, sides};
}

VxVec Transform(const f32* p, const VuMtx* m) {
    // The point is moved by the translation as well, so callers get a direction or half-axis by
    // subtracting the transformed centre.
    VxVec v = {p[0], p[1], p[2]}, out;
    VxVecMtxTransform(&out, &v, m);
    return out;
}

VxVec Normalised(const VxVec& v) {
    const f32 l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector stays zero instead of dividing by zero, so an axis of no length adds nothing
    // to an outline.
    return l > 0.0f ? Mul(v, 1.0f / l) : VxVec{0, 0, 0};
}

// The light vector of a group and its ring of 8 directions around it.
VxVec SetUpLight(const VxShadowCaster& r) {
    // The test is written so that only a first component below the limit keeps the stored
    // direction.
    VxVec l = r.lightDirection.x < kDirectionLimit ? r.lightDirection : VxVec{0, -1, 0};
    VxAngle pitch = VxAngAtan2(-l.y, std::sqrt(l.x * l.x + l.z * l.z));
    // The ring is never tilted by less than an eighth of a turn, so a shallow light does not stand
    // it nearly upright. Only the ring is affected: the returned extrusion vector keeps the real
    // slope of the light. The default direction, with equal y and z parts, lies right at this
    // bound.
    if (pitch < 8192) pitch = 8192;
    const VxAngle yaw = VxAngAtan2(l.x, l.z);
    for (int i = 0; i < 8; ++i) {
        // Eight steps of 8192 make a full turn of 65536. The circle starts in the XY plane and is
        // then pitched and yawed to face the light; straight down, pitch is 16384 and the circle
        // lies flat.
        const VxAngle a = i * 8192;
        VxVec d = {VxAngCos(a), -VxAngSin(a), 0.0f};
        VxVecRotateX(&d, &d, pitch);
        VxVecRotateY(&d, &d, yaw);
        g_sv.ring[i] = d;
    }
    return Mul(l, kLightScale);
}

}  // namespace

void VxShadowVolumeDefaults() {
    VxShadowSetParams(nullptr, 0, 4.0f, 6.0f);
    // Direction and colour are written after the call and directly, since VxShadowSetParams would
    // halve the channels and store 0x00080808 instead.
    g_sv.params.direction = {0.0f, -0.75f, -0.75f};
    g_sv.params.colour = 0x00101010u;
}

void VxShadowSetParams(const VxVec* direction, u32 colour, f32 length1, f32 length2) {
    // A null direction keeps the one set before, so colour and lengths can be changed alone.
    if (direction) g_sv.params.direction = *direction;
    // The doubled alpha wraps instead of saturating: 0x90 becomes 0x120 and is stored as 0x20. The
    // mask on the next line removes the bit each channel would otherwise shift into its lower
    // neighbour, so 0x402010 becomes 0x201008.
    const u32 a = (colour >> 24) * 2 & 0xFF;
    g_sv.params.colour = a << 24 | (colour >> 1 & 0x7F7F7Fu);
    g_sv.params.length1 = length1;
    g_sv.params.length2 = length2;
}

void VxShadowAddCaster(const VuMtx* matrix, const VxShadowEllipsoid* items1, u8 count1, const VxShadowBox* items2,
                       u8 count2, const VxShadowMesh* items3, u8 count3) {
    // A null matrix is ignored silently. The shadow method is not checked here, only in
    // VxShadowAddJointedCasters, so a direct caller can queue records that the next draw discards.
    if (!matrix) return;
    if (g_sv.count >= VX_SHADOW_CASTERS_MAX) {
        if (!g_sv.warnedCasters)
            VX_WARNING("shadow volumes: more than %d casters this frame, the rest are dropped", VX_SHADOW_CASTERS_MAX);
        g_sv.warnedCasters = 1;
        return;
    }
    VxShadowCaster& c = g_sv.casters[g_sv.count++];
    c.matrix = *matrix;
    // The matrix is copied but the items are only pointed to. A null list gets a count of 0, which
    // keeps the build loops from touching it.
    c.ellipsoids = items1;
    c.ellipsoidCount = items1 ? count1 : 0;
    c.boxes = items2;
    c.boxCount = items2 ? count2 : 0;
    c.meshes = items3;
    c.meshCount = items3 ? count3 : 0;
    // Light, colour and lengths are copied, so a later VxShadowSetParams affects only casters
    // added after it.
    c.lightDirection = g_sv.params.direction;
    c.colour = g_sv.params.colour;
    c.alpha = (u8)(g_sv.params.colour >> 24);
    c.length1 = g_sv.params.length1;
    c.length2 = g_sv.params.length2;
    // The index advances with every record and wraps from 255 to 0. Neighbouring records therefore
    // always differ, and each one added here opens its own light group in the build.
    c.lightIndex = g_sv.lightIndex++;
}

void VxShadowAddJointedCasters(const VxShadowJointCasters* object, const VuMtx* world, const VuMtx* joints) {
    if (!MethodOn() || !object || !object->list || object->noShadow || !world || !joints) return;
    for (const VxShadowJointCaster* e = object->list; e->joint != VX_SHADOW_JOINT_END; ++e) {
        // Testing for room first stops the walk at the first refusal, so the remaining entries are
        // neither multiplied nor marked as pending.
        if (g_sv.count >= VX_SHADOW_CASTERS_MAX) {
            VxShadowAddCaster(world, nullptr, 0, nullptr, 0, nullptr, 0);  // refused with its warning
            return;
        }
        VuMtx m;
        VxMtxMul(&m, &joints[e->joint], world);
        VxShadowAddCaster(&m, e->ellipsoids.Get(), e->ellipsoidCount, e->boxes.Get(), e->boxCount, e->meshes.Get(),
                          e->meshCount);
        // Set only once a record is really queued, so an object with an empty list does not ask
        // for the stage. A direct VxShadowAddCaster leaves this word alone.
        VxRndrPendingStage.word[VX_STAGE_SHADOW_VOLUMES] = 1;
    }
}

void VxShadowVolumeBox(const VxShadowBox* item, const VxShadowCaster* record, const VxVec* light) {
    if (!item || !record || !light) return;
    const VuMtx* m = &record->matrix;
    const VxVec P = Transform(item->centre, m);
    // The axis ends are transformed as points and the centre taken off again, which gives
    // half-axes in world space with the matrix's rotation and scale but without its translation.
    const f32 ends[3][3] = {{item->centre[0] + item->axisA[0], item->centre[1] + item->axisA[1], item->centre[2] + item->axisA[2]},
                            {item->centre[0] + item->axisB[0], item->centre[1] + item->axisB[1], item->centre[2] + item->axisB[2]},
                            {item->centre[0] + item->axisC[0], item->centre[1] + item->axisC[1], item->centre[2] + item->axisC[2]}};
    const VxVec a = Sub(Transform(ends[0], m), P), b = Sub(Transform(ends[1], m), P), c = Sub(Transform(ends[2], m), P);
    VxVec u;
    // The outline lies in the plane through the centre spanned by axis a and this direction, which
    // is square to both a and the light. The extent towards the light is not used: a box centred
    // at y 5 under a vertical light has its outline at y 5, not at its top.
    VxVecCross(&u, &a, light);
    u = Normalised(u);
    const f32 ub = VxVecDot(&u, &b), uc = VxVecDot(&u, &c);
    // Half the width across the light, as the root of the squared parts of b and c. With a =
    // (1,0,0), b = (0,1,0), c = (0,0,2) and the light straight down, u runs along z, so w = sqrt(0
    // + 4) = 2.
    const f32 w = std::sqrt(ub * ub + uc * uc);
    const VxVec N = Mul(u, w);
    const VxVec v = Mul(Normalised(a), w);
    const VxVec e = Mul(*light, kBoxExtrusion);
    u32 first;
    // The flag shares its word with the centre's x, so the bits are copied out rather than
    // converted. Being the lowest mantissa bit, it can stay in the coordinate without visibly
    // moving it.
    std::memcpy(&first, &item->centre[0], 4);
    VxVec o[10];
    u32 n;
    if (!(first & VX_SHADOW_BOX_ROUNDED)) {
        o[0] = Add(N, a);
        o[1] = Sub(N, a);
        o[2] = Sub(Mul(a, -1), N);
        o[3] = Sub(a, N);
        n = 4;
    } else {
        const VxVec na = Mul(a, -1);
        // Two long edges joined by half circles of radius w, each approximated with three points
        // between its ends. For a half-length of 1 and w = 2 the tips o[3] and o[8] lie 3 units
        // from the centre. The points must stay in this running order, because Volume joins
        // neighbours.
        o[0] = Add(N, a);
        o[1] = Sub(N, a);
        o[2] = Sub(Add(na, Mul(N, kRootHalf)), Mul(v, kRootHalf));
        o[3] = Sub(na, v);
        o[4] = Sub(Sub(na, Mul(N, kRootHalf)), Mul(v, kRootHalf));
        o[5] = Sub(na, N);
        o[6] = Sub(a, N);
        o[7] = Add(Sub(a, Mul(N, kRootHalf)), Mul(v, kRootHalf));
        o[8] = Add(a, v);
        o[9] = Add(Add(a, Mul(N, kRootHalf)), Mul(v, kRootHalf));
        n = 10;
    }
    for (u32 i = 0; i < n; ++i) o[i] = Add(P, o[i]);
    Volume(o, n, e);
}

void VxShadowVolumeEllipsoid(const VxShadowEllipsoid* item, const VxShadowCaster* record, const VxVec* light) {
    if (!item || !record || !light) return;
    const VuMtx* m = &record->matrix;
    const VxVec C = Transform(&item->centre.x, m);
    VxVec axis[3], unit[3];
    for (int k = 0; k < 3; ++k) {
        const f32 end[3] = {item->centre.x + item->axis[k].x, item->centre.y + item->axis[k].y,
                            item->centre.z + item->axis[k].z};
        axis[k] = Sub(Transform(end, m), C);
        unit[k] = Normalised(axis[k]);
    }
    VxVec o[8];
    for (int i = 0; i < 8; ++i) {
        VxVec p = C;
        // Each ring direction is split along the unit axes and every part scaled by its half-axis.
        // For a sphere of radius 3 this is the ring itself enlarged three times. The ring must
        // already belong to this record's light.
        for (int k = 0; k < 3; ++k) p = Add(p, Mul(axis[k], VxVecDot(&unit[k], &g_sv.ring[i])));
        o[i] = p;
    }
    Volume(o, 8, Mul(*light, kBoxExtrusion));
}

void VxShadowVolumeMesh(const VxShadowCaster* record, const VxShadowMeshVertex* vertices,
                        const VxShadowMeshPolygon* polygons, const VxVec* light) {
    if (!record || !vertices || !polygons || !light) return;
    const VuMtx* m = &record->matrix;
    const VxShadowMeshVertex* v = vertices;
    // A polygon with zero or negative edges ends the list, and the limit bounds the walk when no
    // such polygon comes.
    for (int i = 0; i < VX_SHADOW_MESH_POLYGONS_MAX && polygons[i].edges > 0; ++i) {
        const VxShadowMeshPolygon& poly = polygons[i];
        const u32 edges = (u32)poly.edges;
        if (edges <= VX_SHADOW_MESH_EDGES_MAX) {
            VxVec n = {poly.normal[0], poly.normal[1], poly.normal[2]};
            VxVecMtxRotate(&n, &n, m);
            // The light vector points the way the light travels, so a lit face has a negative
            // product: normal (0,1,0) and light (0,-4,0) give -4. Only the sign matters, so the
            // normal needs no unit length. Each such polygon becomes a volume of its own.
            if (VxVecDot(&n, light) <= 0.0f) {
                VxVec o[VX_SHADOW_MESH_EDGES_MAX];
                for (u32 k = 0; k < edges; ++k) o[k] = Transform(&v[k].x, m);
                Volume(o, edges, *light);
            }
        }
        // The vertices are advanced for skipped polygons too; otherwise every later polygon would
        // read its neighbour's points.
        v += edges;
    }
}

void VxShadowVolumesBuild() {
    g_out.vertices = g_vertices;
    g_out.vertexCount = 0;
    g_out.volumeCount = 0;
    VxVec camera;
    VxCameraGetPosition(&camera);
    VxVec light = {0, 0, 0};
    bool drawn = false;
    for (s32 i = 0; i < g_sv.count; ++i) {
        const VxShadowCaster& r = g_sv.casters[i];
        // The first record of a group decides for all of it: its translation is measured against
        // the camera and its direction sets the light. Records with the same index that follow
        // reuse both results, wherever they stand.
        if (i == 0 || r.lightIndex != g_sv.casters[i - 1].lightIndex) {
            VxVec ref;
            VxMtxGetTranslation(&r.matrix, &ref);
            // Squares are compared to avoid a root, and the comparison is strict: a caster exactly
            // length2 away is not drawn.
            drawn = VxVecDistSqNoDiff(&camera, &ref) < r.length2 * r.length2;
            if (drawn) light = SetUpLight(r);
        }
        if (!drawn) continue;
        for (u32 k = 0; k < r.boxCount; ++k) VxShadowVolumeBox(&r.boxes.Get()[k], &r, &light);
        for (u32 k = 0; k < r.ellipsoidCount; ++k) VxShadowVolumeEllipsoid(&r.ellipsoids.Get()[k], &r, &light);
        for (u32 k = 0; k < r.meshCount; ++k) {
            const VxShadowMesh& mesh = r.meshes.Get()[k];
            VxShadowVolumeMesh(&r, mesh.vertices.Get(), mesh.polygons.Get(), &light);
        }
    }
}

namespace {

void DrawVolumes() {
    for (u32 i = 0; i < g_out.volumeCount; ++i) {
        const VxShadowVolume& v = g_out.volumes[i];
        const VxShadowVertex* at = &g_out.vertices[v.firstVertex];
        // The offsets mirror the layout Volume writes: four vertices a side, then the cap. A box
        // therefore takes five calls in each stencil pass.
        for (u32 s = 0; s < v.sides; ++s) d3dDrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, at + 4 * s, sizeof *at);
        d3dDrawPrimitiveUP(D3DPT_TRIANGLEFAN, v.sides - 2, at + 4 * v.sides, sizeof *at);
    }
}

// The frame draw's full-screen quad: black at alpha 75. Without it (no
// device resources yet) nothing is darkened.
void DrawDarkening() {
    D3d9VertexBuffer* quad = VxRndrGetScreenQuad();
    if (!quad) return;
    d3dSetStreamSource(0, quad, 0, VX_SCREEN_QUAD_STRIDE);
    d3dDrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
}

}  // namespace

void VxShadowVolumesDraw() {
    if (MethodOn() && g_sv.count > 0) {
        d3dSetVertexShader(nullptr);
        d3dSetPixelShader(nullptr);
        d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
        d3dSetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        d3dSetTexture(0, nullptr);
        // The volume vertices are already in world space, so a world matrix left by earlier
        // drawing would move them twice.
        VxPcSetIdentityWorld();
        VxShadowVolumesBuild();

        VxPcSetVertexDecl(VX_PC_DECL_POSITION_COLOUR);
        d3dSetRenderState(D3DRS_ZWRITEENABLE, 0);
        d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        // Source times zero plus destination times one leaves the picture untouched, so these
        // passes change only the stencil.
        d3dSetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
        d3dSetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        d3dSetRenderState(D3DRS_ZENABLE, 1);
        d3dSetRenderState(D3DRS_STENCILENABLE, 1);
        d3dSetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        d3dSetRenderState(D3DRS_STENCILREF, 1);
        // Faces hidden behind the scene do not count. A pixel inside a volume thus keeps the +1 of
        // the front face before it, while the back face behind it fails the depth test and never
        // takes it away.
        d3dSetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
        d3dSetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCRSAT);
        // Front faces are counted first, so the count rises from 0x60 before it falls and the
        // saturating decrement has that much room above zero.
        d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        DrawVolumes();
        d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        d3dSetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_DECRSAT);
        DrawVolumes();

        VxPcSetVertexDecl(VX_PC_DECL_SCREEN_COLOUR_UV);
        d3dSetVertexShader(nullptr);
        d3dSetPixelShader(nullptr);
        d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        d3dSetRenderState(D3DRS_ZWRITEENABLE, 0);
        d3dSetRenderState(D3DRS_LIGHTING, 0);
        d3dSetRenderState(D3DRS_SPECULARENABLE, 0);
        d3dSetTexture(0, nullptr);
        d3dSetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        d3dSetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        d3dSetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d3dSetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        d3dSetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        // Direct3D compares the reference with the stored value, so this passes where 0x60 is less
        // than the stencil: 0x61 is darkened, 0x60 is not.
        d3dSetRenderState(D3DRS_STENCILFUNC, D3DCMP_LESS);
        d3dSetRenderState(D3DRS_STENCILREF, VX_SHADOW_STENCIL_CLEAR);
        d3dSetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        // The quad has to reach every marked pixel whatever depth the scene left there.
        d3dSetRenderState(D3DRS_ZENABLE, 0);
        d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d3dSetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        d3dSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d3dSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        DrawDarkening();

        d3dSetRenderState(D3DRS_ZENABLE, 1);
        d3dSetRenderState(D3DRS_STENCILENABLE, 0);
        d3dSetRenderState(D3DRS_ZWRITEENABLE, 1);
        d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        // The counts are cleared once drawn, so VxShadowVolumes shows volumes only after a
        // separate build.
        g_out.vertexCount = 0;
        g_out.volumeCount = 0;
    }
    // Outside the condition on purpose of the pointers: records refer to lists owned by the
    // objects and must not outlive the stage, even with the method switched off.
    g_sv.count = 0;
    g_sv.warnedCasters = g_sv.warnedVertices = g_sv.warnedVolumes = 0;
}

const VxShadowCaster* VxShadowCasters(s32* count) {
    if (count) *count = g_sv.count;
    return g_sv.casters;
}

const VxShadowVolumeSet* VxShadowVolumes() { return &g_out; }

void VxShadowVolumesReset() {
    // The parameters survive the reset; queue, light index, ring and warning marks start from
    // zero.
    const Params p = g_sv.params;
    g_sv = State{};
    g_sv.params = p;
    g_out.vertices = g_vertices;
    g_out.vertexCount = 0;
    g_out.volumeCount = 0;
}

void VxShadowVolumeRegisterHooks() {
    // The present hooks are copied first, so registering these two leaves the others in place.
    VxSceneHooks h = *VxSceneGetHooks();
    h.shadowVolumesDraw = VxShadowVolumesDraw;
    h.shadowVolumeDefaults = VxShadowVolumeDefaults;
    VxSceneSetHooks(&h);
}

// tyremarkdraw: the tyre-mark strips on the ground decal (tyremarkdraw.h).
#include "game/vehicles/managers/tyremarkdraw.h"

#include "game/world/state/scorchmarks.h"
#include "vx2api/vx3d/pc/vxprim.h"

namespace {

constexpr u32 kTyreTracksMaterial = 6;  // "tyretracks"

}  // namespace

void TyreMarkStripsDraw(const TyreMarkStrips& strips) {
    // One static buffer serves all the strips: each is built into it and sent to the renderer
    // before the next overwrites it.
    static TyreMarkVertex vertices[TYRE_MARK_VERTICES];
    VxMaterial* material = nullptr;
    bool found = false;
    for (const TyreMarkStrip& strip : strips.strips) {
        if (!strip.count) continue;
        const u32 n = TyreMarkStripTriangles(strip, vertices, TYRE_MARK_VERTICES);
        if (!n) continue;
        // The material is looked up at the first strip that has triangles, so a frame without
        // marks never asks for it. The flag, not a null test, keeps a null result from being
        // looked up again.
        if (!found) {
            material = ScorchMarks::GetMaterial(kTyreTracksMaterial);
            found = true;
        }
        VxRndrBeginPrim3D(VX_PRIM_TRIANGLES, 0, material, &VxMtxIdentity);
        for (u32 i = 0; i < n; ++i) {
            VxRndrSetVertexColour(vertices[i].colour);
            VxRndrSetVertexUV(vertices[i].u, vertices[i].v);
            VxRndrAddVertex3D(vertices[i].point.x, vertices[i].point.y, vertices[i].point.z);
        }
        VxRndrEndPrim();
    }
}

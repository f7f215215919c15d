// The visibility data's check at load.
//
// The image check proves that every zone, portal and tree record lies in
// the block with its indices in range. This check adds what the visibility
// code relies on beyond that: a visibility grid whose tables lie in the
// block, whose cells decode to at least one bit per scene object and at
// most the decode buffer, whose run-length cells end inside the block and
// whose ranges and scales are finite; portals with at least three vertices
// (the walk builds its clip planes from their edges). Limits that the
// run-time code clamps by itself are only reported: objects of a zoned
// scene past the 5000 marks (seen from every zone) and objects past the
// box tree's code buffer (clipped one by one).
#include "vx2api/vx3d/vxvischeck.h"

#include <cmath>

#include "vx2api/vx3d/pc/vxscenedisplay.h"
#include "vx2api/vx3d/vxboxtree.h"
#include "vx2api/vx3d/vxzone.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxspan.h"

namespace {

bool Finite(f32 v) { return std::isfinite(v); }

bool Grid(const VxSpan* span, const VxVisGrid* g, u32 objects) {
    if (!VxSpanHolds(span, g, sizeof *g, 1, 4)) return VX_SPAN_REFUSE(span, "the visibility grid lies outside the image");
    if (!Finite(g->xMin) || !Finite(g->xMax) || !Finite(g->zMin) || !Finite(g->zMax) || !Finite(g->xScale) ||
        !Finite(g->zScale) || g->xScale < 0.0f || g->zScale < 0.0f)
        return VX_SPAN_REFUSE(span, "the visibility grid's ranges or scales are not finite");
    if (g->columns <= 0 || g->cellCount < 0) return VX_SPAN_REFUSE(span, "a grid of %d columns and %d cells", g->columns, g->cellCount);
    const u32 need = (objects + 7) / 8;
    if (g->cellBytes < 0 || (u32)g->cellBytes < need || (u32)g->cellBytes > VX_GRID_CELL_MAX)
        return VX_SPAN_REFUSE(span, "grid cells of %d bytes for %u objects (at most %u)", g->cellBytes, objects, VX_GRID_CELL_MAX);
    if (g->cellCount && !VxSpanHolds(span, g->cells.Get(), 4, (u64)g->cellCount, 4))
        return VX_SPAN_REFUSE(span, "the grid's cell table lies outside the image");
    for (s32 i = 0; i < g->cellCount; ++i) {
        const u8* cell = g->cells[i].Get();
        if (!cell) continue;
        const s64 at = VxSpanOffsetOf(span, cell);
        if (at < 0 || (u64)at >= span->size) return VX_SPAN_REFUSE(span, "grid cell %d lies outside the image", i);
        if (g->mode == VX_GRID_RLE) {
            if (!VxGridCodedLength(cell, (u32)(span->size - (u64)at), (u32)g->cellBytes))
                return VX_SPAN_REFUSE(span, "grid cell %d does not decode inside the image", i);
        } else if (!VxSpanHolds(span, cell, (u64)g->cellBytes)) {
            return VX_SPAN_REFUSE(span, "grid cell %d lies outside the image", i);
        }
    }
    return true;
}

}  // namespace

int VxSceneCheckVisibility(const u8* block, u32 size, VxScene* h) {
    VxSpan span = VxSpanMake(block, size, "scene visibility");
    if (!h) return 0;
    const VxSceneDisplay* d = h->display.Get();
    const u32 objects = d ? (u32)d->objectCount : (u32)(h->instanceCount > 0 ? h->instanceCount : 0);
    if (h->setup.grid && !Grid(&span, (const VxVisGrid*)h->setup.grid.Get(), objects)) return 0;
    for (s32 z = 0; h->zones && z < h->zoneCount; ++z) {
        const VxZone& zone = h->zones[z];
        for (u8 k = 0; k < zone.portalCount; ++k) {
            const VxPortal& p = h->portals[zone.portals[k]];
            if (p.vertexCount < 3) {
                VX_SPAN_REFUSE(&span, "portal %d of zone %d has %d vertices", zone.portals[k], z, p.vertexCount);
                return 0;
            }
        }
    }
    if (h->zoneCount > 0 && h->portalDepth && h->zoneWalk && d && objects > VX_ZONE_MARK_OBJECTS)
        VX_WARNING("scene: %u objects in zones; those past %u are seen from every zone", objects, VX_ZONE_MARK_OBJECTS);
    if (VxBoxTree* t = h->setup.boxTree.Get()) {
        // Whatever the file holds there, the flag is ours. Only the runs the
        // roots own were checked (a root owning nothing names no list), and
        // the cull's runs lie inside them.
        bool ascending = t->objectList != nullptr;
        for (s32 r = 0; r < t->rootCount && ascending; ++r) {
            const u16* root = t->nodes.Get() + 6 * t->roots[r];
            const u32 first = root[5], count = root[1];
            for (u32 k = first + 1; k < first + count && ascending; ++k) ascending = t->objectList[k - 1] < t->objectList[k];
        }
        t->reserved0[0] = ascending ? (t->reserved0[0] | VX_BOXTREE_ASCENDING) : (t->reserved0[0] & ~VX_BOXTREE_ASCENDING);
    }
    if (h->setup.boxTree && objects > 4 * VX_SCENE_CODE_BUFFER_BYTES)
        VX_WARNING("scene: %u objects in a box tree; those past %u are clipped one by one", objects, 4 * VX_SCENE_CODE_BUFFER_BYTES);
    return 1;
}

// Byte layouts of the renderer's fixed records, as scene images and the
// draw side read them.
#include <gtest/gtest.h>

#include <cstddef>

#include "vx2api/vx3d/pc/vxdlistitem.h"
#include "vx2api/vx3d/pc/vxlight.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrenderstage.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vx3d/pc/vxsubwindow.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"

namespace {

// Pins byte offsets inside the renderer's records, so that a member added, resized or moved shows
// up as a failed comparison. Two of the tests fill a table of Field rows, pairing the offset the
// compiler gives with a literal one, and walk it in a loop. The remaining test builds its expected
// values from offsetof instead and compares them with the material texture table entry by entry.
// Nothing here needs a device or a started renderer, and the tests share no state.
struct Field {
    const char* name;
    size_t offset;
    // A literal, never computed from the struct, since otherwise both sides would move together
    // and the check could not fail.
    size_t expected;
};

TEST(VxRecords, MaterialFieldsSitWhereScenesHaveThem) {
    // Rows named attr. count from the start of VxMaterialAttributes, not of the material: colour
    // at 20 is material byte 180 + 20 = 200. The last word lands at 180 + 436 = 616, four bytes
    // before declaration at 620, so growing the attributes also shifts what follows them.
    const Field fields[] = {
        {"flags", offsetof(VxMaterial, flags), 0},
        {"next", offsetof(VxMaterial, next), 48},
        {"batch", offsetof(VxMaterial, batch), 60},
        {"renderFlags", offsetof(VxMaterial, renderFlags), 64},
        {"flags2", offsetof(VxMaterial, flags2), 68},
        {"diffuse", offsetof(VxMaterial, diffuse), 84},
        {"alpha", offsetof(VxMaterial, alpha), 112},
        {"texture", offsetof(VxMaterial, texture), 116},
        {"sort", offsetof(VxMaterial, sort), 118},
        {"noScroll", offsetof(VxMaterial, noScroll), 123},
        {"remap", offsetof(VxMaterial, remap), 154},
        {"blend", offsetof(VxMaterial, blend), 176},
        {"attributes", offsetof(VxMaterial, attributes), 180},
        {"declaration", offsetof(VxMaterial, declaration), 620},
        {"revision", offsetof(VxMaterial, revision), 624},
        {"attr.colour", offsetof(VxMaterialAttributes, colour), 20},
        {"attr.param36", offsetof(VxMaterialAttributes, param36), 36},
        {"attr.specular", offsetof(VxMaterialAttributes, specularTexture), 52},
        {"attr.surface", offsetof(VxMaterialAttributes, surfaceTexture), 56},
        {"attr.maps", offsetof(VxMaterialAttributes, mapTexture), 72},
        {"attr.scrollSlot", offsetof(VxMaterialAttributes, scrollSlot), 88},
        {"attr.layerOffset", offsetof(VxMaterialAttributes, layerOffset), 104},
        {"attr.programs", offsetof(VxMaterialAttributes, vertexProgram), 140},
        {"attr.fragment", offsetof(VxMaterialAttributes, fragmentProgram), 142},
        {"attr.lastWord", offsetof(VxMaterialAttributes, lastWord), 436},
    };
    // EXPECT_EQ does not stop the test, so one run names every listed field that moved.
    for (const Field& f : fields) EXPECT_EQ(f.offset, f.expected) << f.name;
}

TEST(VxRecords, TextureWordsOfAMaterialAreItsTextureFields) {
    // Each converted word is one of the texture-id fields (or the scroll
    // slots sharing the last two map words).
    const size_t a = offsetof(VxMaterial, attributes);
    // Offsets in bytes from the start of the material, hence the added base a. With a at 180,
    // specularTexture gives 180 + 52 = 232 and the four map words give 252, 256, 260 and 264.
    const size_t want[14] = {
        offsetof(VxMaterial, texture),
        a + offsetof(VxMaterialAttributes, layerTexture) + 0,
        a + offsetof(VxMaterialAttributes, layerTexture) + 4,
        a + offsetof(VxMaterialAttributes, layerTexture) + 8,
        a + offsetof(VxMaterialAttributes, layerTexture) + 12,
        a + offsetof(VxMaterialAttributes, specularTexture),
        a + offsetof(VxMaterialAttributes, surfaceTexture),
        a + offsetof(VxMaterialAttributes, mapTexture) + 0,
        a + offsetof(VxMaterialAttributes, mapTexture) + 4,
        a + offsetof(VxMaterialAttributes, mapTexture) + 8,
        a + offsetof(VxMaterialAttributes, mapTexture) + 12,
        a + offsetof(VxMaterialAttributes, scrollSlot) + 0,
        a + offsetof(VxMaterialAttributes, scrollSlot) + 4,
        a + offsetof(VxMaterialAttributes, extraTexture),
    };
    // Compared by index, so the order of the table counts as well as its contents.
    for (int i = 0; i < 14; ++i) EXPECT_EQ(VX_MATERIAL_TEXTURE_WORDS[i], want[i]) << i;
}

TEST(VxRecords, BatchAndStateRecords) {
    // The prefix names the record each offset is counted from. Shine sits at 112 behind seven
    // four-float vectors (ambient, three colours, three directions), and the camera viewport at
    // 132 behind a 4-byte key and two 64-byte matrices.
    const Field fields[] = {
        {"batch.stateCache", offsetof(VxDisplayBatch, stateCache), 8},
        {"batch.head", offsetof(VxDisplayBatch, head), 12},
        {"batch.currentTail", offsetof(VxDisplayBatch, currentTail), 20},
        {"batch.returnItem", offsetof(VxDisplayBatch, returnItem), 24},
        {"batch.bufferSelect", offsetof(VxDisplayBatch, bufferSelect), 44},
        {"item.data", offsetof(VxDListItem, data), 4},
        {"rev.global", offsetof(VxRenderRevisions, global), 12},
        {"rev.cullFlip", offsetof(VxRenderRevisions, cullFlip), 24},
        {"state.ambient", offsetof(VxRenderState, ambient), 32},
        {"state.view", offsetof(VxRenderState, view), 216},
        {"camera.view", offsetof(VxCameraSnapshot, view), 4},
        {"camera.viewport", offsetof(VxCameraSnapshot, viewport), 132},
        {"lights.shine", offsetof(VxLightsSnapshot, shine), 112},
        {"texture.refs", offsetof(VxTexture, refs), 24},
        {"texture.texture", offsetof(VxTexture, texture), 36},
    };
    for (const Field& f : fields) EXPECT_EQ(f.offset, f.expected) << f.name;
}

}  // namespace

#pragma once
// The scene-file writer: a whole scene file (device part and relocatable
// image, exactly what the loader reads) from a small description in code.
// Used by the tests, the fuzz seeds, the benchmark and the sample data.
//
// Each object of the description becomes a geometry object with one draw
// part, an instance, a scene object of the display with one level of
// detail, and a pair of display-list items (its matrix block and its
// primitive) in the batch of its material. Materials get one batch each in
// one display scene; a box tree and a zone cover the objects.
#include <string>
#include <vector>

#include "vx2api/vx3d/pc/vxscenefile.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"
#include "vx2api/vxmath/vxmtx.h"

namespace scenewriter {

using Bytes = std::vector<u8>;

struct Texture {
    Bytes dds;                      // the DDS file; empty for an empty slot
    bool cube = false;              // a cube map: it takes six slots
    u8 key[VX_TEX_KEY_SIZE] = {};   // identity for references by key
    s32 refs = 0;                   // negative: an entry that only names a shared texture
};

struct Material {
    s32 texture = VX_SCENE_TEX_NONE;  // scene-local: an entry index, 0x4000 + index by key, -1 none
    s32 klass = 0;
    s16 sort = 0;
    u32 renderFlags = 0;              // 0 keeps the default word
    f32 diffuse[3] = {1.0f, 1.0f, 1.0f};
    // Attribute-block words set after the defaults: (offset in the block, value).
    std::vector<std::pair<u32, u32>> attributeWords;
};

// An indexed strip drawn from one vertex buffer and one index buffer.
struct Primitive {
    u32 vertexBuffer = 0;
    u32 indexBuffer = 0;
    u16 stride = 16;
    u32 baseVertex = 0;
    u32 vertexCount = 0;
    u32 startIndex = 0;
    u32 triangles = 0;
};

struct Object {
    std::string name;
    u32 material = 0;
    Primitive primitive;
    VuMtx matrix = VxMtxIdentity;   // placement and world matrix
    VxVec boxMin = {-1, -1, -1};
    VxVec boxMax = {1, 1, 1};
    // Visibility: a distance-fade range (start, end; fading in when end <
    // start), more per-object flag bits, the sway words.
    bool fade = false;
    f32 fadeStart = 0, fadeEnd = 0;
    u8 extraFlags = 0;
    u16 swayAmplitude = 0, swaySpeed = 0;
    // Left out of its scene's own drawing (neither visible nor clipped): a
    // model that game code draws where it places it.
    bool hidden = false;
    // Walked by its scene's own list. Unlisted, its items are written
    // skipped, so that even a display that nothing clips (a character's
    // parts, drawn only where posing puts them) leaves it out.
    bool listed = true;
};

// Zones joined by portals (replacing the one zone over every object).
struct Zone {
    std::vector<VxPlane> planes;   // a point is inside with every distance 0 or below
    std::vector<s16> objects;
    std::vector<s16> portals;
    u32 flags = 0;
    u8 level = 0;
};

struct Portal {
    VxPlane plane{0, 0, 1, 0};     // zone B on the positive side
    std::vector<VxVec> vertices;
    u16 zoneA = 0, zoneB = 0;
    u8 flags = 1;                  // open
};

// A visibility grid: cells row by row (z), each a bit array over the
// objects, run-length coded in mode 1; an empty cell is a null entry.
struct Grid {
    f32 xMin = 0, xMax = 0, zMin = 0, zMax = 0;
    f32 xScale = 1, zScale = 1;
    s32 columns = 1;
    s32 mode = 0;
    s32 cellBytes = 0;
    std::vector<Bytes> cells;
};

struct Special {
    std::string name;
    s32 object = 0;                 // its instance; -1 none
    VuMtx matrix = VxMtxIdentity;
    u32 flags = VX_SPECIAL_ENABLED;
};

struct Spline {
    std::string name;
    std::vector<VxVec> points;
};

struct TexAnim {
    std::string script;
    u32 material = 0;
    std::vector<u16> textures;      // scene-local texture indices
};

// A block the physics kit reads in place (its own writer lays it out):
// its bytes, and its pointer slots as (slot, target) offsets in the bytes.
struct Blob {
    Bytes bytes;
    std::vector<std::pair<u32, u32>> slots;
};

struct Scene {
    std::vector<Texture> textures;
    std::vector<Bytes> vertexBuffers;
    std::vector<Bytes> indexBuffers;
    std::vector<Material> materials;
    std::vector<Object> objects;
    std::vector<Special> specials;
    std::vector<Spline> splines;
    std::vector<TexAnim> texAnims;
    bool display = true;            // without it, no batches, items or scene objects
    bool boxTree = true;
    bool zone = true;               // one zone listing every object
    s32 displayKey = 0;             // the display scene's sort value
    u32 displayFlags = 0;           // more bits of the display's flag word (its objects' flags kept, ...)
    u32 devicePartFiller = 0;       // unused bytes at the end of the device part
    std::vector<Zone> zones;        // with portals, in place of the one zone
    std::vector<Portal> portals;
    s32 portalDepth = 0;            // header words 27 and 61
    u32 zoneWalk = 0;
    u32 treeLeafSize = 0;           // above 0: a tree split in halves down to leaves this size
    bool grid = false;
    Grid gridData;
    Blob physics;                   // header word 65; empty for none
};

// The whole file.
Bytes WriteScene(const Scene& scene);

// Where the parts lie in a written file, for tests that damage one.
struct Layout {
    u32 devicePartSize = 0;         // the length word and the part
    u32 imageOffset = 0;            // of the scene image in the file
    u32 blockOffset = 0;            // of the relocatable block in the file
    u32 fixupTable = 0;             // of the fix-up table, from the block
    u32 header = 0;                 // of the header, from the block
    u32 materials = 0;              // of the first material, from the block
    u32 display = 0;                // of the display, from the block (0 without one)
};
Bytes WriteScene(const Scene& scene, Layout* layout);

}  // namespace scenewriter

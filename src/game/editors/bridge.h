#pragma once
// Rope bridges: the definitions the bridge editor places (up to 64), the
// bridge instances laid out from them (8 slots), and the bridge file that
// keeps the definitions of a level. Main thread only.
#include <cstddef>
#include <vector>

#include "game/editors/placementobjects.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

constexpr int BRIDGE_DEFINITIONS = 64;
constexpr int BRIDGE_INSTANCES = 8;
constexpr int BRIDGE_SECTIONS = 24;
constexpr int BRIDGE_SETS = 8;
constexpr int BRIDGE_FILE_VERSION = 1;
constexpr int BRIDGE_FILE_HEADER = 8;
constexpr int BRIDGE_FILE_RECORD = 94;  // written field by field
constexpr u8 BRIDGE_FREE = 255;

struct BridgeDefinition {
    s32 instance;  // -1 for none
    VxVec endA;
    f32 length, width;
    s16 pitch, heading;
    u8 set;  // BRIDGE_FREE for a free definition
    u8 plankCount, postInterval;
    s32 plankObject, postObject;  // placement scene objects, -1 for none
    f32 tension, damping, gravity, playerWeight, ropeHeight, stability;
    u8 colour[4];  // red, green, blue, alpha
};

struct BridgeSection {
    VxVec rope[2];  // left, right
    VxVec velocity[2];
    VuMtx plank;
    s32 plankObject;
    u16 plankInstance;  // 0xFFFF without a plank object
};

struct BridgeInstance {
    u8 inUse;
    const void* scene;
    void* collisionWorld;
    BridgeSection sections[BRIDGE_SECTIONS];
    s32 postObject;
    VxVec middle;
    f32 radiusSquared;
    u8 sectionCount, postInterval;
    u16 heading;
    u32 colour;
    f32 stability, tension, gravity, damping, playerWeight, width, ropeHeight;
};

// A definition as the file holds it: its objects by name.
struct BridgeFileEntry {
    BridgeDefinition definition;
    char plankName[PLACEMENT_NAME_SIZE];
    char postName[PLACEMENT_NAME_SIZE];
};

// The file's bytes for the entries (version 1).
std::vector<u8> BridgeFileWriteBytes(const BridgeFileEntry* entries, int count);
// Reads a whole file: 1 with the entries (none for a later version, whose
// reading stops at the header), 0 for a damaged file, with one warning
// naming it and nothing in out.
int BridgeFileParse(const u8* bytes, size_t size, const char* name, std::vector<BridgeFileEntry>* out);
// "%s\%s.%s" from the folder, name and extension, with ".", "bridge" and
// "bri" for empty ones; 0 when it does not fit.
int BridgeFileMakePath(char* out, int size, const char* folder, const char* name, const char* extension);

// End B: end A plus (length, 0, 0) turned about Z by the pitch, then about Y
// by the heading.
VxVec BridgeEndB(const BridgeDefinition& d);

int BridgeInstanceCreate(const void* scene, const s32 plankObjects[BRIDGE_SECTIONS], s32 postObject, const VxVec* endA,
                         const VxVec* endB, f32 stability, u16 heading, f32 tension, f32 damping, f32 gravity,
                         f32 playerWeight, int sectionCount, f32 width, f32 ropeHeight, int postInterval, u32 colour);
void BridgeInstanceRelease(int slot);
void BridgeInstanceReleaseAll();
const BridgeInstance* BridgeInstanceAt(int slot);  // null outside 0..7

// The bridge editor's state.
struct BridgeEditorState {
    BridgeDefinition defs[BRIDGE_DEFINITIONS];
    int used;
    int selected;  // -1 for none
    s16 pitch, heading;
    f32 length, width;
    int plankCount, postInterval;
    s32 plankObject, postObject;
    int dpadMode;  // 0 orient, 1 size
    VxVec cursor;
    u8 setActive[BRIDGE_SETS];
    const void* setScene[BRIDGE_SETS];
};
BridgeEditorState* BridgeEditor();

// The editor's operations on its definitions.
void BridgeEditorReset();  // frees every definition and releases every instance
int BridgeAdd(const VxVec* at);  // the new definition, -1 when none is free or no plank object is chosen
void BridgeBuild(int index);
void BridgeMove(int index, const VxVec* to);
void BridgeDelete(int index);
int BridgeSelectNearest(f32 maxDistanceSquared);  // below 0: any distance
int BridgeSave(const char* path);  // 1 when written whole
int BridgeLoad(const char* path);  // 1 when a file was read

extern const struct EditorDescriptor g_bridgeEditorDescriptor;

struct eduiMenu;
struct VxPad;
// The editor's frame: 1 when Start leaves it. The open Options menu, or null.
int BridgeEditorUpdate(f32 frameTime, VxPad* pad);
void BridgeEditorDraw();
eduiMenu* BridgeEditorMenu();
struct PlacementPanel;
// The info box's lines for the current state.
void BridgeEditorPanel(PlacementPanel* panel);

#pragma once
// Texture-animation scripts: compiled scripts, the instances that run them
// over a material's texture table, the scenes registered for the frame's
// update, triggers and the group mask (see vxtexanm.cpp).
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"

struct VxMaterial;

constexpr int VX_TEXANIM_NODES = 64;
constexpr int VX_TEXANIM_TRIGGERS = 32;
constexpr int VX_TEXANIM_NAME_SIZE = 32;      // "scriptname": 31 characters
constexpr int VX_TEXANIM_LABELS = 64;         // per script
constexpr int VX_TEXANIM_LABEL_SIZE = 21;     // 20 characters
constexpr int VX_TEXANIM_EXTERNALS = 64;      // external label names, all scripts together
constexpr int VX_TEXANIM_XDEFS = 16;          // external labels one script defines
constexpr int VX_TEXANIM_STACK = 16;          // repeat and gosub depth
constexpr int VX_TEXANIM_STEPS = 4096;        // codes one instance runs in a frame at most
constexpr int VX_TEXANIM_UNITS = 4096;        // time units a second
constexpr u16 VX_TEXANIM_FOREVER = 65535;     // a repeat count of 0
constexpr u32 VX_TEXANIM_NONE = 0xFFFFFFFFu;  // no trigger entry

// Opcodes.
enum VxTexAnimOp : u16 {
    VX_TA_TEX = 0,
    VX_TA_TEXR = 1,
    VX_TA_TEXADJ = 2,
    VX_TA_TEXADJR = 3,
    VX_TA_WAIT = 4,
    VX_TA_RATE = 7,
    VX_TA_GOTO = 9,
    VX_TA_GOSUB = 10,
    VX_TA_BTEX = 11,
    VX_TA_RET = 12,
    VX_TA_REPEAT = 13,
    VX_TA_REPEND = 14,
    VX_TA_UNTILTEX = 15,
    VX_TA_END = 16,
    VX_TA_XREF = 17,
};

// Comparisons of the current texture index with a number.
enum VxTexAnimCompare : u16 {
    VX_TA_EQ = 0,
    VX_TA_LT = 1,
    VX_TA_GT = 2,
    VX_TA_LE = 3,
    VX_TA_GE = 4,
    VX_TA_NE = 5,
};

struct VxTexAnimExternal {
    u32 nameIndex;   // in the shared table of external label names
    u32 position;
};

// A compiled script, placed at the loader's cursor; its codeCount code
// words follow it (VxTexAnimCode).
struct VxTexAnimScript {
    VxPtr32<VxTexAnimScript> next;
    VxPtr32<VxTexAnimScript> previous;
    char name[VX_TEXANIM_NAME_SIZE];
    u32 on[VX_TEXANIM_TRIGGERS];
    u32 off[VX_TEXANIM_TRIGGERS];
    u32 onMask;
    u32 offMask;
    VxTexAnimExternal externals[VX_TEXANIM_XDEFS];
    u32 externalCount;
    u16 codeCount;
    u8 flags;                  // cleared, not read
    u8 pad;
    u16 scriptMask;
};
inline u16* VxTexAnimCode(VxTexAnimScript* s) { return reinterpret_cast<u16*>(s + 1); }
inline const u16* VxTexAnimCode(const VxTexAnimScript* s) { return reinterpret_cast<const u16*>(s + 1); }

// One running script: 236 bytes, at a cursor or in an engine block.
struct VxTexAnimInstance {
    VxPtr32<const VxTexAnimScript> script;
    u32 pc;
    u32 repeatCount[VX_TEXANIM_STACK];
    u32 repeatStart[VX_TEXANIM_STACK];
    u32 repeatDepth;
    u32 gosub[VX_TEXANIM_STACK];
    u32 gosubDepth;
    s32 rateBase;
    s32 rateRandom;
    s32 timer;
    VxPtr32<VxMaterial> material;
    VxPtr32<const u16> textures;
    u32 index;
    u16 flags;                 // VX_TA_OWNS_MEMORY
    u16 textureCount;          // entries of the table; indices past it are refused
};
static_assert(sizeof(VxTexAnimInstance) == 236, "instance layout");
constexpr u16 VX_TA_OWNS_MEMORY = 1;

// A scene's texture-animation entry (32 bytes in the scene image), as scene
// loading leaves it: chained, its first texture and material resolved, its
// instance made.
struct VxTexAnimEntry {
    VxPtr32<VxTexAnimEntry> next;
    VxPtr32<VxTexAnimEntry> previous;
    VxPtr32<u16> firstTexture;    // in the scene's texture index table
    s16 frameCount;
    u8 cleared;
    u8 reserved0;
    VxPtr32<VxMaterial> material;
    VxPtr32<VxTexAnimInstance> instance;
    u32 reserved1;
    VxPtr32<const char> scriptName;
};
static_assert(sizeof(VxTexAnimEntry) == 32, "texture-animation entry layout");

// One registration of a scene's instances; free nodes chain through next.
struct VxTexAnimNode {
    VxPtr32<void> instances;       // the scene's first VxTexAnimEntry
    VxPtr32<VxTexAnimNode> next;
    VxPtr32<void> scene;
};
static_assert(sizeof(VxTexAnimNode) == 12, "registration node layout");

struct VxTexAnimState {
    void* scripts;              // loaded scripts, newest first
    VxTexAnimNode* scenes;      // registered scenes
    u32 externalLabelCount;     // shared external label names
    u32 triggers;
    u32 triggersOn;             // bits that went on this frame
    u32 triggersOff;
    u32 seed;
    VxTexAnimNode* freeNodes;
    VxTexAnimNode nodes[VX_TEXANIM_NODES];
    u16 mask;                   // the current group mask
    s32 step;                   // this frame's time, in 1/4096 s
};
extern VxTexAnimState VxTexAnim;

void VxTexAnimReset();
void VxTexAnimLoad(const char* listName, u8** cursor, u8* limit);
// Compiles one script from an open file at the cursor, without passing the
// limit; null (the cursor kept) when it does not fit or says nothing.
VxTexAnimScript* VxTexAnimCompile(VxFileHandle handle, u8** cursor, const u8* limit);
VxTexAnimScript* VxTexAnimFindScript(const char* name);
// At the cursor, or in an engine block the instance then owns when the
// cursor is null. count is the texture table's length.
VxTexAnimInstance* VxTexAnimCreateInstance(u8** cursor, VxMaterial* material, const u16* textures, u32 count,
                                           const VxTexAnimScript* script);
void VxTexAnimSetTriggers(u32 bits);
void VxTexAnimSetMask(u16 mask);
void VxTexAnimUpdate(f32 frameTime);
// Scene loading registers the chain of a scene's entries (0 when no node is
// free: its animations then do not run); freeing unregisters it.
int VxTexAnimAddScene(VxTexAnimEntry* entries, void* scene);
void VxTexAnimRemoveScene(VxTexAnimEntry* entries);
// One instance's frame (VxTexAnimUpdate runs every registered one).
void VxTexAnimRun(VxTexAnimInstance* instance);

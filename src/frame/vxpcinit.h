#pragma once
// The PC start-up: one call with a tag list brings the whole engine up in
// its fixed order (see vxpcinit.cpp).
#include <cstdarg>

#include "vx2api/vxcore/vxtypes.h"

struct VxPad;
struct VxFont;

constexpr u32 VX_PC_INIT_BLOCK_SIZE = 67108864;  // what the start-up allocates when asked to
constexpr u32 VX_PC_SHARED_MATERIALS = 512;      // entries of the shared-material list

// The start-up's tags with a meaning (the others are consumed or ignored).
enum VxPcInitTag : int {
    VX_PC_TAG_END = 0,
    VX_PC_TAG_STREAM_SIZE = 8,
    VX_PC_TAG_SOUND = 10,
    VX_PC_TAG_SOUND_EXTRA = 11,
    VX_PC_TAG_PAD0 = 14,
    VX_PC_TAG_PAD1 = 15,
    VX_PC_TAG_MAIN_PAK = 22,
    VX_PC_TAG_HIRES_PAK = 23,
    VX_PC_TAG_TEXTURE_SLOTS = 25,
    VX_PC_TAG_NO_SOUND = 27,
    VX_PC_TAG_SOUND_ARG = 35,
    VX_PC_TAG_MATERIALS = 36,
    VX_PC_TAG_TITLE = 44,
    VX_PC_TAG_REGISTRY_KEY = 45,
    VX_PC_TAG_PUBLISHER = 46,
    VX_PC_TAG_PRODUCT = 47,
    VX_PC_TAG_SAVE_ID = 48,
    VX_PC_TAG_CALLBACK = 49,
    VX_PC_TAG_WINDOWED = 50,
    VX_PC_TAG_NO_DEVICE_LOCK = 57,
    VX_PC_TAG_WINDOW = 58,
    VX_PC_TAG_ANIM_CHANNELS = 65,
    VX_PC_TAG_OCCLUDERS = 74,
    VX_PC_TAG_HIRES_WANTED = 76,
    VX_PC_TAG_KEEP_US_ENGLISH = 77,
};

// What the tag list says, with the defaults of absent tags. The later of
// two equal tags wins.
struct VxPcInitTags {
    u32 fileArgs[3];          // 4, 6, 7: handed to nothing that uses them
    u32 streamSize;           // 8
    int soundOn;              // 10 on, 27 off
    s32 soundValues[4];       // of 10: sample list, slot count, wanted mask, its words
    s32 soundExtra[2];        // 11
    VxPad** padOut[2];        // 14, 15
    const char* mainPak;      // 22
    const char* hiresPak;     // 23
    u32 textureSlots;         // 25
    s32 soundArg;             // 35
    u32 materials;            // 36
    const char* title;        // 44, null when not given
    const char* registryKey;  // 45
    const char* publisher;    // 46, null when not given
    const char* product;      // 47, null when not given
    const void* saveId;       // 48
    void (*callback)();       // 49: stored, never called
    s32 windowed;             // 50
    s32 noDeviceLock;         // 57
    void* window;             // 58: the caller's window, none made
    s32 animChannels;         // 65
    s32 occluders;            // 74: occluder capacity
    s32 hiresWanted;          // 76
    s32 keepUsEnglish;        // 77
};

VxPcInitTags VxPcInitDefaultTags();
// Reads a tag list (tag, values..., ended by tag 0) over the defaults.
void VxPcInitReadTags(VxPcInitTags* tags, va_list list);
// The tags of the last start-up.
const VxPcInitTags* VxPcInitGetTags();

// Brings the engine up; returns 1. With allocate non-zero it first takes a
// 64 MiB block and stores its start and end at the two addresses; every
// module then takes its long-lived memory from *cursor, never past *end.
int VxPcInit(u8** cursor, u8** end, u32 allocate, ...);

// Each step of the start-up is named to this hook before it runs (a log of
// the start-up; tests read the order). Null: none.
void VxPcInitSetStepHook(void (*hook)(const char* step));

// The game's own release of what it made on the device (its scenes, its GUI),
// run by the shutdown's device release before the engine's: the device goes
// only once no object made on it is held. Null: none.
void VxPcInitSetReleaseHook(void (*hook)());

// Releases what the start-up made on the device (shaders, declarations,
// textures, surfaces, the vertex ring) and forgets the renderer's pools. The
// shutdown's device release runs it before the device goes; tests call it.
void VxEngineRelease();

// The built-in font the start-up made current (null before it): the
// engine's default font, whatever the game selects later.
VxFont* VxPcInitDefaultFont();

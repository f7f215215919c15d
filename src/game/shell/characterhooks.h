#pragma once
// Character definitions and animation (the character library), as the shell
// calls them.
//
// A null entry means the service is absent, and every caller does what the
// game does without it. How a folder fills its table: see shellhooks.h.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct VxAnim;
struct VxScene;
struct VuMtx;
struct CharacterDef;

// Character definitions and animation.
struct ShellCharacterHooks {
    int (*charbaseInit)(u8** cursor, u8* end, ...);  // charbaseInit
    void (*setAnimSwitch)(u8 value);
    void (*readModCreTypes)();
    CharacterDef* (*characterDefFind)(const char* name);  // CharacterDefFind
    const char* (*characterDefName)(const CharacterDef* def);
    // Definitions by index (the index of a name after alternate skins are
    // applied by the caller; -1 when absent), their names and sides (0
    // faction A, 1 faction B).
    s32 (*definitionIndex)(const char* name);
    const char* (*definitionName)(s32 index);
    s32 (*definitionSide)(s32 index);
    // The character memory slots now, and the background loader.
    void (*loadNow)(const char* name);
    void (*unloadNow)(const char* name);
    void (*backgroundReplacePlayer)(const char* name);
    void (*backgroundLoad)(const char* name);
    void (*backgroundUnload)(const char* name);
    int (*backgroundBusy)();
    // A character's sounds for the sample marking: the next PLAYSFX event of
    // its animation set (charbaseNextSoundEvent; the iterator starts all 0) and
    // its eight extra sound ids (0xFFFFFFFF none).
    int (*nextSoundEvent)(const void* character, u16 iterator[4], s32* soundId);  // void*: a CharacterDef; the creatures fill it so
    void (*extraSoundIds)(const void* character, u32 out[8]);  // void*: a CharacterDef; the creatures fill it so
    // The controller screen's models: an animation loaded by name (null when
    // missing), its length in frames, and a jointed model drawn at a matrix,
    // posed from the animation at a time in frames (the rest pose without one).
    VxAnim* (*animLoad)(const char* name, u8** cursor, u8* limit);
    f32 (*animLength)(const VxAnim* animation);
    void (*modelDrawPosed)(VxScene* scene, const VxAnim* animation, f32 frame, const VuMtx* matrix);
};

extern ShellCharacterHooks g_shellCharacter;

// Fills the table (null clears it).
void ShellSetCharacterHooks(const ShellCharacterHooks* hooks);

#pragma once
// What the game's character definitions, character memory and weapon
// definitions need of the subsystems above the character library: the game
// shell (its heap cursor, configuration strings, level record, alternate
// skins, platform blocks, empty frames), the world objects (projectile
// types, damage effects), the vehicles (particle names), the effects (VFX,
// particles) and the creatures (the player, the HUD, drawing a shown object,
// the animation-event records). Each owner fills its entries at start-up
// (get the table, fill yours, set it back). A null entry means the service is
// not there: lookups then find nothing (the "none" values of their tables),
// memory is refused with a warning, and calls are skipped.
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct AnimInstance;
struct ActivePoi;
struct CharacterDef;

struct CharGameHooks {
    // ---- game shell
    // The cursor and end the records of configuration blocks and of the
    // level's characters are taken from (the configuration allocation cursor
    // at start-up, the level heap while a level loads); null: no memory.
    u8** (*heapCursor)();
    u8* (*heapEnd)();
    // ConfigStringStore: a copy in the configuration string memory, null
    // when it is full.
    char* (*configStringStore)(const char* text);
    // ConfigStoreAlloc: size bytes of the configuration string memory at its
    // cursor (null when full).
    void* (*configStoreAlloc)(u32 size, u32 alignment);  // void*: raw bytes
    // AlternateSkinName; AlternateSkinFind (1 with the row's names, else 0).
    const char* (*alternateSkinName)(const char* name);
    int (*alternateSkinFind)(const char* name, const char** baseName, const char** alternateName);
    // The current level record's names (null when not given or no level).
    const char* (*levelDefaultChar)();
    const char* (*levelStartChar)();
    const char* (*levelDataPath)();
    // CharacterLoadedToLevelRecord: the loaded list handed to the record.
    void (*levelSetLoaded)(CharacterDef* const* list, int count);
    // The PLATFORM and ENDPLATFORM handlers of the game's text files.
    VxFParHandler platform;
    VxFParHandler endPlatform;
    void (*renderEmptyFrames)(int count);     // RenderEmptyFrames
    f32 (*gameTime)();                        // the game clock, seconds
    int (*unlimitedAmmo)();                   // the debug option "4. Unlimited Ammo"
    int (*vfxRemapIndex)(const char* name);   // 0..174, 175 unknown
    int (*vfxRemapPlay)(int vfx, const VuMtx* matrix, f32 scale);  // the slot or -1
    // VxSpecialFind in the level's main scene, then LevelFindSpecial: 1 and
    // the 12-byte handle filled, else 0 (handle all zero).
    int (*specialFind)(void* handle, const char* name);  // void*: 12 bytes; the physics headers take VxHSpecial's name

    // ---- world objects and vehicles
    int (*projectileTypeFind)(const char* name);  // 0..69, 70 unknown
    int (*projectileCountLive)(int type, const void* owner);  // void*: the owner, a creature (see below)
    // The projectile definition's sound and its explosion's sound (217 none);
    // 0 when the type has no definition.
    int (*projectileSounds)(int type, s32* sound, s32* explosionSound);
    int (*pfxFind)(const char* name);             // 0..38, 39 unknown
    // AllocDamageEffects and the readers of the DAMAGELOCATOR, DAMAGEEFFECT
    // and LOWENERGYEFFECT lines into the current block.
    void* (*allocDamageEffects)();  // void*: the world's block, which the library only keeps
    VxFParHandler damageLocatorRead;
    VxFParHandler damageEffectRead;
    VxFParHandler lowEnergyEffectRead;

    // ---- effects
    void (*particleEmit)(int effect, const VxVec* position);  // VxParticleEmit with a fresh handle
    int (*vfxIsPlaying)(int slot);
    void (*vfxStop)(int slot);

    // ---- creatures and the HUD
    // A creature is void* here: the library stands below the game and keeps
    // it only as the user word of what it serves (a weapon's owner, an
    // instance's user).
    const void* (*playerCreature)();  // void*: a creature
    // The index (0..3) of a weapon copy among its owner's four weapons, or -1.
    int (*creatureWeaponIndex)(const void* creature, const void* weapon);  // void*: a creature; a WeaponDef, as the creatures fill it
    void (*hudSetWeaponSlot)(int slot);
    void (*hudSetWeaponIcon)(int icon);
    // CreatureDrawLocator: an OBJECT point of interest shown on a locator.
    void (*creatureDrawLocator)(void* creature, const VuMtx* locator, ActivePoi* activation);  // void*: a creature
    // The three parameter floats of the creature's record of an animation
    // event (null when the creature drops it), stamped by the creature code,
    // with the pose matrix of the locator (null for the events that run
    // without one).
    f32* (*creatureEventRecord)(void* creature,  // void*: a creature
                                int event, ActivePoi* activation, const VuMtx* pose);
    // CreatureAnimEventPartMode: an event of an instance without a creature.
    void (*creatureAnimEventPartMode)(const VuMtx* locator, ActivePoi* activation, AnimInstance* instance);
};

const CharGameHooks* CharGameGetHooks();
void CharGameSetHooks(const CharGameHooks* hooks);  // null clears

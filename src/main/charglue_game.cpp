// The character library's game services and the shell's character entries.
//
// The library's weapons ask the level's clock, the HUD's ammo display and
// the world's particle rows and projectile tables; its memory slots hand
// their loaded list to the level record and look the OBJECT points' scene
// objects up in the level's scenes. The shell reaches the definitions by
// index, loads and unloads characters now or through the background
// loader, and draws the controller screen's models with the library's own
// posing.
#include "main/charglue.h"

#include "chardef/characterdef.h"
#include "chardef/charactermem.h"
#include "chardef/chargamehooks.h"
#include "chardef/charscenedraw.h"
#include "game/shell/characterhooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/world/records/projectiledefs.h"
#include "game/world/records/pfxloop.h"
#include "game/world/records/projectilesounds.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vx3d/vxanimload.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxanim/vxanim.h"

namespace {

CharacterDefTable* Table() { return CharacterDefTableGet(); }

// CharacterLoadedToLevelRecord: the loaded list becomes the record's level
// characters (the loader's worker fills it; the frame does not read it).
void LevelSetLoaded(CharacterDef* const* list, int count) {
    LevelRecord* r = g_currentLevel;
    if (!r || !list || count < 0) return;
    const int n = count < LEVEL_CHARACTERS ? count : LEVEL_CHARACTERS;
    for (int i = 0; i < n; ++i) r->levelCharacters[i] = list[i];
    for (int i = n; i < LEVEL_CHARACTERS; ++i) r->levelCharacters[i] = nullptr;
    r->levelCharacterCount = (u32)n;
}

// An OBJECT point's scene object: the level's main scene first, then every
// scene of the level (the "_NG" name before the plain one).
int SpecialFindInLevel(void* handle, const char* name) {
    if (!handle || !name) return 0;
    VxHSpecial* out = static_cast<VxHSpecial*>(handle);
    VxSpecialClear(out);
    VxScene* main = g_currentLevel ? g_currentLevel->scenes[0] : nullptr;
    if (main && VxSpecialFind(main, out, name)) return 1;
    ShellSpecial found = nullptr;
    if (!LevelFindSpecial(&found, name, 0, false) || !found) {
        VxSpecialClear(out);
        return 0;
    }
    *out = *static_cast<const VxHSpecial*>(found);
    return 1;
}

int ProjectileSounds(int type, s32* sound, s32* explosion) {
    return ProjectileSoundsOf(type < 0 ? PROJECTILE_TYPE_NONE : (u32)type, sound, explosion);
}

s32 DefinitionSide(s32 index) {
    const CharacterDef* d = CharacterDefGet(Table(), index);
    return d ? d->side : -1;
}

}  // namespace

void CharGlueGameInstall() {
    CharGameHooks game = *CharGameGetHooks();
    // The swap job stamps its start and end from the worker while the frame
    // moves the clock: it reads the clock on the main thread.
    game.gameTime = [] {
        f32 t = 0.0f;
        VxBGOnMainThread([&t] { t = g_levelState.levelTime; });
        return t;
    };
    game.unlimitedAmmo = [] { return (g_levelState.debugBits & DEBUG_UNLIMITED_AMMO) ? 1 : 0; };
    game.levelSetLoaded = LevelSetLoaded;
    game.specialFind = SpecialFindInLevel;
    game.projectileTypeFind = [](const char* name) { return (int)ProjectileTypeIndex(name); };
    game.projectileSounds = ProjectileSounds;
    // A muzzle particle is a one-shot: no owner keeps it.
    game.particleEmit = [](int effect, const VxVec* position) {
        if (effect >= 0) PfxPlay((u32)effect, position, 0);
    };
    // The ammo display's slot and the weapon's icon bit.
    game.hudSetWeaponSlot = [](int slot) { HudSetWeaponSlot(slot); };
    game.hudSetWeaponIcon = [](int icon) { HudSetWeaponFlag(icon); };
    CharGameSetHooks(&game);

    ShellCharacterHooks c = g_shellCharacter;
    c.setAnimSwitch = [](u8 value) { VxAnimSetRotationMode(value); };
    c.characterDefName = [](const CharacterDef* def) -> const char* { return def ? def->name : nullptr; };
    c.definitionIndex = [](const char* name) -> s32 { return CharacterDefIndex(Table(), name); };
    c.definitionName = [](s32 index) { return CharacterDefName(Table(), index); };
    c.definitionSide = DefinitionSide;
    c.loadNow = [](const char* name) { CharacterSlotLoad(Table(), name); };
    // No empty frames first: a drawn pose is sampled into the frame's own
    // copies, so no frame in flight reads the slot (as for the swap job).
    c.unloadNow = [](const char* name) { CharacterSlotUnload(Table(), name, 0); };
    c.backgroundReplacePlayer = [](const char* name) { CharacterBGReplace(CharacterBGLoaderGet(), name); };
    c.backgroundLoad = [](const char* name) { CharacterBGQueueLoad(CharacterBGLoaderGet(), name); };
    c.backgroundUnload = [](const char* name) { CharacterBGQueueUnload(CharacterBGLoaderGet(), name); };
    c.animLoad = VxAnimLoad;
    c.animLength = [](const VxAnim* animation) { return VxAnimLength(animation); };
    c.modelDrawPosed = [](VxScene* scene, const VxAnim* animation, f32 frame, const VuMtx* matrix) {
        CharSceneDrawPosed(scene, animation, frame, matrix);
    };
    ShellSetCharacterHooks(&c);
}

// The character library's wiring.
//
// The library is configured once by "Init CharBase" (the shell passes the
// main heap and its tag list); the main configuration's CREATURE blocks fill
// the one definition table, its Weapon and ForceProjectiles blocks the
// weapon table, and "ModCreTypes.cfg", read after it through the same
// reader, names the mission scripts' creature types. The definitions take
// their records where the configuration's block readers take theirs (the
// configuration allocation cursor while the file is read, else the main
// heap) and their strings from the configuration string store. Their VFX_
// names resolve and play through the shell's VFX remap table.
#include "main/charglue.h"

#include "chardef/charbase.h"
#include "chardef/characterdef.h"
#include "chardef/charscenemodel.h"
#include "chardef/charactermem.h"
#include "chardef/chargamehooks.h"
#include "chardef/creaturescfg.h"
#include "chardef/weapondef.h"
#include "game/shell/altskins.h"
#include "game/shell/characterhooks.h"
#include "game/shell/completion.h"
#include "game/shell/configfile.h"
#include "game/shell/editorshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/runloop.h"
#include "game/shell/vfxremap.h"
#include "game/creatures/creatman.h"
#include "game/creatures/creaturedamage.h"
#include "game/world/records/damageeffects.h"
#include "main/gameglue.h"
#include "pc/pcstartup.h"
#include "vx2api/vx3d/pc/vxmaterial.h"

namespace {

constexpr const char* kCreatureTypesFile = "ModCreTypes.cfg";

CharacterDefTable g_characters;

u8** HeapCursor() { return g_configCursor ? g_configCursor : LevelHeapCursorAddress(); }
u8* HeapEnd() { return g_configCursor ? g_configEnd : g_mainHeapEnd; }

int AlternateSkinRow(const char* name, const char** base, const char** alternate) {
    return AlternateSkinFind(name, base, alternate) ? 1 : 0;
}

void ReadCreatureTypes() { ReadConfigFile(kCreatureTypesFile, ModCreTypesTable()); }

// The effects the definitions name by VFX_ name play through the level's
// remap table (the scale is the sequence's own: its keys carry it).
int RemapPlay(int vfx, const VuMtx* matrix, f32) {
    return VfxRemapPlay(static_cast<const VfxRemapTable*>(g_levelState.vfxRemapTable), vfx, matrix);
}

// The damage-effects blocks of the definitions, in the definitions' store,
// and what the creatures' damage locators read of them.
void* AllocEffects() { return AllocDamageEffectsAt(HeapCursor(), HeapEnd()); }
const DamageEffects* Block(const void* b) { return static_cast<const DamageEffects*>(b); }
s32 LocatorCount(const void* b) { return Block(b)->locatorCount > 0 ? Block(b)->locatorCount : 0; }
u32 EffectFor(const void* b, u8 vehicle, f32 value) {
    return (u32)(vehicle ? Block(b)->PickVehicleEffect(value) : Block(b)->PickRobotEffect(value));
}
f32 LevelFor(const void* b, u32 effect, f32 value) { return Block(b)->ScaleDuration((s32)effect, value); }
f32 ValueFor(const void* b, u32 effect) { return Block(b)->GetPeriod((s32)effect); }

}  // namespace

void CharGlueInstall() {
    CharacterDefTableSet(&g_characters);
    // The characters' LOD scenes load as jointed models of their parts,
    // which posing describes and the renderer draws.
    const CharSceneLoaders loaders = {GlueSceneLoadNamed, GlueSceneLoadMemory, GlueSceneFree, [](int klass) {
                                          return (int)VxMaterialSetClass((s32)klass);
                                      }};
    CharSceneModelInstallHooks(&loaders);
    // Loose LOD scenes come from the high-resolution pak while it is in use;
    // the library's messages (its own and the creature definitions') go to
    // the console through the editors' entries, filled after this.
    CharbaseHooks base = *charbaseGetHooks();
    base.selectHiresPak = VxPcSelectHiresPak;
    base.selectMainPak = VxPcSelectMainPak;
    base.consoleOpenChannel = [](const char* name) {
        return g_shellEditor.consoleOpenChannel ? g_shellEditor.consoleOpenChannel(name) : -1;
    };
    base.consoleMessage = [](int channel, u32 kind, const char* text) {
        if (g_shellEditor.consoleMessage) g_shellEditor.consoleMessage(channel, kind, text);
    };
    charbaseSetHooks(&base);

    CharGameHooks game = *CharGameGetHooks();
    game.heapCursor = HeapCursor;
    game.heapEnd = HeapEnd;
    game.configStringStore = ConfigStringStore;
    game.configStoreAlloc = ConfigStoreAlloc;
    game.alternateSkinFind = AlternateSkinRow;
    game.vfxRemapIndex = VfxRemapIndex;
    game.vfxRemapPlay = RemapPlay;
    game.platform = PLATFORM;
    game.endPlatform = ENDPLATFORM;
    // What character memory reads of the level being loaded: its folder
    // (the level's creatures.cfg), its start and default characters, and a
    // robot's unlocked alternate skin.
    game.alternateSkinName = AlternateSkinName;
    game.levelDataPath = []() -> const char* { return g_currentLevel ? g_currentLevel->dataPath : nullptr; };
    game.levelStartChar = []() -> const char* { return g_currentLevel ? g_currentLevel->startCharacter : nullptr; };
    game.levelDefaultChar = []() -> const char* {
        return g_currentLevel ? g_currentLevel->defaultCharacters[0] : nullptr;
    };
    game.pfxFind = DamageEffectsPfxIndex;
    game.allocDamageEffects = AllocEffects;
    game.damageLocatorRead = DamageEffectsReadLocator;
    game.damageEffectRead = DamageEffectsReadEffect;
    game.lowEnergyEffectRead = DamageEffectsReadLowEnergy;
    // The blocking loads' empty frames are the run loop's.
    game.renderEmptyFrames = RenderEmptyFrames;
    // So are the two a player swap shows before it waits for the unloads.
    g_renderEmptyFrames = RenderEmptyFrames;
    CharGameSetHooks(&game);
    // The model node of a locator is the creature code's to find: until it
    // fills locatorJoint, robot-form hits mark no locator.
    CreatureDamageEffectsOps effects = g_creatureDamageEffects;
    effects.locatorCount = LocatorCount;
    effects.effectFor = EffectFor;
    effects.levelFor = LevelFor;
    effects.valueFor = ValueFor;
    g_creatureDamageEffects = effects;

    ShellCharacterHooks c = g_shellCharacter;
    c.charbaseInit = charbaseInit;
    c.readModCreTypes = ReadCreatureTypes;
    c.backgroundBusy = CharacterBGLoadBusy;
    c.characterDefFind = [](const char* name) { return CharacterDefFind(&g_characters, name); };
    ShellSetCharacterHooks(&c);

    ConfigSetReader(CONFIG_READERS_MAIN, "CREATURE", CreatureBlockRead);
    ConfigSetReader(CONFIG_READERS_MAIN, "Weapon", WeaponBlockRead);
    ConfigSetReader(CONFIG_READERS_MAIN, "ForceProjectiles", ForceProjectilesRead);
    CharGlueGameInstall();
}

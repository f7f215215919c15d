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
#include "chardef/charbasepose.h"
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
#include "game/creatures/base/creature.h"
#include "game/creatures/combat/creaturedamage.h"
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
// A block of every node ("DAMAGELOCATOR ALL") counts as full until the
// first creature of its type that is hit resolves it from its own model.
s32 LocatorCount(const void* b) {
    const s32 n = Block(b)->locatorCount;
    return n < 0 ? DAMAGE_LOCATORS_MOST : n;
}

// The robot's pose, sampled once a frame for the creature asked about (no
// point of interest runs): the joint matrices of its model, model space.
struct RobotPose {
    const AnimInstance* instance = nullptr;
    u32 frame = 0;
    s32 joints = 0;  // the model's own, before what hangs from it
    VuMtx matrices[CB_SHARED_JOINTS];
};
RobotPose g_robotPose;  // main thread only: hits and the draw pass

s32 PoseRobot(Creature* c) {
    AnimInstance* in = c->animInstance;
    RobotPose& p = g_robotPose;
    if (p.instance == in && p.frame == g_gameState.frameCounter) return p.joints;
    p.instance = in;
    p.frame = g_gameState.frameCounter;
    p.joints = 0;
    CharJointObj model;
    if (charbasePoseInstance(in, &in->matrix, p.matrices, nullptr, CB_POSE_SAMPLE_ONLY, CB_SHARED_JOINTS) > 0 &&
        charbaseInstanceJointObj(in, nullptr, &model))
        p.joints = model.skeleton.jointCount < CB_SHARED_JOINTS ? model.skeleton.jointCount : CB_SHARED_JOINTS;
    return p.joints;
}

// A locator's place in the robot's model frame: its node's joint in the
// current pose at the character's scale. "ALL" takes the model's nodes the
// first time a creature of the type asks.
int LocatorJoint(Creature* c, const void* b, s32 locator, VuVec* out) {
    if (!c || !c->animInstance || !b || !out) return 0;
    const s32 joints = PoseRobot(c);
    DamageEffects* d = const_cast<DamageEffects*>(Block(b));
    if (d->locatorCount < 0 && joints > 0) d->ExpandAllLocators(joints);
    const s32 node = d->GetLocator(locator);
    if (node < 0 || node >= joints) return 0;
    const VuMtx& m = g_robotPose.matrices[node];
    const f32 scale = c->characterDef ? c->characterDef->scale : 1.0f;
    *out = VuVec(m.m[12] * scale, m.m[13] * scale, m.m[14] * scale);
    return 1;
}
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
    CharGameSetHooks(&game);
    // A robot-form hit marks the locator nearest to it: the locators are
    // nodes of the robot's model.
    CreatureDamageEffectsOps effects = g_creatureDamageEffects;
    effects.locatorCount = LocatorCount;
    effects.locatorJoint = LocatorJoint;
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

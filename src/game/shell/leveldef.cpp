// leveldef: LEVEL and GLOBAL blocks of the main configuration file.
//
// Each LEVEL block creates one LevelRecord at the configuration allocation
// cursor, zero-filled, given its defaults and pushed at the head of the level
// list, so the list holds the levels newest first. The second word of the
// LEVEL line may name a level read before: the new record then starts as a
// copy of that level and its own lines override what they name.
//
// The record last read stays the target of the LEVEL-only keywords after its
// block has ended; NUMCUTSCENES and CUTSCENE fill the global cut-scene table
// only while no LEVEL block has been read, so a GLOBAL block's cut-scenes
// count only when it comes first.
//
// Every index a line gives (zones, unlocks, extra modules, characters) is
// checked against the room the record has: a line outside it is warned about
// and ignored. Names are kept in the configuration string store; a full
// store leaves the field null and the reader goes on. Names that would lead
// out of the data folder are refused where they are read.
#include "game/shell/leveldef.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "game/shell/characterhooks.h"
#include "game/shell/configfile.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/gabilevels.h"
#include "game/shell/guihooks.h"
#include "game/shell/levelheap.h"
#include "game/shell/levellist.h"
#include "game/shell/levelstate.h"
#include "game/shell/namehash.h"
#include "pc/audio.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtext.h"

// Reads level settings through keyword tables: LevelBlockRead and GlobalBlockRead push a table on
// the parser, whose handlers then take the lines until ENDLEVEL or ENDGLOBAL pops it. Handlers of
// record fields get no record passed in; they find it through g_levelBeingRead and do nothing
// while that is null. Records, names and cut-scene tables come out of configuration memory and are
// not freed one by one. Level movies, physics limits and sort priorities are kept outside the
// records, so one value serves all levels. LevelDefReset puts the state defined here back to its
// starting values.
LevelFmvTable g_levelFmvTable;
// LevelDefReset repeats these numbers; change both together, or a second read starts from other
// limits than the first.
PhysicsLimits g_physicsLimits = {2048, 2048, 4096, 400, 400, 10, 10};
// Stays null until a NUMCUTSCENES line outside any level gets its table, and CUTSCENE lines are
// passed over while it is null.
CutSceneList* g_globalCutScenes = nullptr;

namespace {

// Black with alpha 0x80, which is 128, the highest alpha BackgroundColour lets through.
constexpr u32 kBackgroundDefault = 0x80000000u;
constexpr u32 kBackgroundAlphaMax = 128;
constexpr f32 kPedDrawDefault = 150.0f;
constexpr f32 kPedFadeDefault = 175.0f;
constexpr f32 kPedFadeExtra = 40.0f;
constexpr f32 kShadowRangeDefault = 1000.0f;
// Room for a data path and a file name of one parser word each, with the separator and the
// terminator; snprintf cuts whatever is longer.
constexpr int kCompositeSize = 2 * VX_FPAR_WORD_SIZE + 16;

const char* Str(const char* text) { return ConfigStringStore(text); }

LevelRecord* Target() { return g_levelBeingRead; }

// ---- small readers ---------------------------------------------------------------------

const char* WordOrNull(VxFPar* p) { return ConfigNextWord(p) ? p->word : nullptr; }

// A name field; names that would leave the data folder leave it as it was.
void NameField(VxFPar* p, const char** field) {
    const char* w = WordOrNull(p);
    if (!w) w = "";
    // The check comes before the store, so a refused name takes no room there. The field keeps
    // what an earlier line or a copied level gave it.
    if (!ConfigNameInside(p, w)) return;
    *field = Str(w);
}

// Fills words[first] to words[first + count - 1] with no check of its own, so each caller's
// constants must fit the block. For example first 10 and count 8 fill words 10 to 17.
void Floats(VxFPar* p, LevelWord* words, int first, int count) {
    for (int i = 0; i < count; ++i) words[first + i].f = VxFParGetFloat(p);
}

// ---- plain fields ------------------------------------------------------------------------

void LevelType(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    // A missing word or one other than LUMARI clears the flag, so a copied level can change sides.
    // The flag and rewards.factionA hold the same answer and must be set together.
    bool a = ConfigNextWord(p) && VxStrICmp(p->word, "LUMARI") == 0;
    if (a)
        r->levelFlags |= LEVEL_FLAG_FACTION_A;
    else
        r->levelFlags &= ~LEVEL_FLAG_FACTION_A;
    r->rewards.factionA = a ? 1 : 0;
}

void BonusLevel(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    // The word after the keyword is taken off the line but not looked at; the line's presence is
    // what sets the flag.
    ConfigNextWord(p);
    r->levelFlags |= LEVEL_FLAG_BONUS;
}

void QuickCastRange(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) r->quickCastRange = ConfigNextWord(p) ? (f32)VxAtoF(p->word) : 0.0f;
}

void Path(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    NameField(p, &r->path);
    // PATH serves as the data path only while none is set. A later DATAPATH still replaces it, but
    // in a record copied from another level dataPath is already filled, so a new PATH alone leaves
    // the source's data path in force.
    if (!r->dataPath) r->dataPath = r->path;
}
void DataPath(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) NameField(p, &r->dataPath);
}
void AiPath(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) NameField(p, &r->aiPath);
}

void Scene(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    // Names fill the first free slots, so several SCENE lines add up, and a block that copies a
    // level adds its scenes after the copied ones.
    while (ConfigNextWord(p)) {
        int slot = 0;
        while (slot < LEVEL_SCENES && r->sceneNames[slot]) ++slot;
        if (slot == LEVEL_SCENES) {
            ConfigWarn(p, "SCENE %s dropped: a level has %d scenes", p->word, LEVEL_SCENES);
            // Going on instead of returning gives each dropped name its own warning.
            continue;
        }
        // A refused name leaves its slot null, and the next name on the line takes it.
        if (ConfigNameInside(p, p->word)) r->sceneNames[slot] = Str(p->word);
    }
}

void DefaultScene(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) NameField(p, &r->defaultSceneName);
}
void CutSceneScene(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) NameField(p, &r->cutSceneSceneName);
}
void BuildingScene(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) NameField(p, &r->buildingSceneName);
}
void FxScene(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) NameField(p, &r->effectsSceneName);
}
void AiScene(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) NameField(p, &r->aiSceneName);
}

// The name is kept twice because playerCharacter already has a default from LevelRecordDefaults.
// Only startCharacter shows whether a STARTCHAR line was read, and EndLevel relies on that.
void StartChar(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    const char* w = WordOrNull(p);
    r->playerCharacter = Str(w);
    r->startCharacter = Str(w);
}

void ControllerScreenChar(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) r->controllerScreenCharacter = Str(WordOrNull(p));
}

void DefaultChar(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    // Words beyond the last slot are left unread, and a short line leaves the remaining slots as
    // they were.
    for (int i = 0; i < LEVEL_DEFAULT_CHARACTERS && ConfigNextWord(p); ++i) r->defaultCharacters[i] = Str(p->word);
}

void Tint(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) r->tint = (u32)VxFParGetInt(p) & 255u;
}

void TintColour(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    // The top byte belongs to TINTSTRENGTH and is carried over, so the two lines may come in
    // either order. The first number lands in the lowest byte: 255 128 0 gives 0x0080FF below the
    // strength.
    u32 c = r->tintColour & 0xFF000000u;
    for (int i = 0; i < 3; ++i) c |= ((u32)VxFParGetInt(p) & 255u) << (8 * i);
    r->tintColour = c;
}

void TintStrength(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) r->tintColour = (r->tintColour & 0x00FFFFFFu) | (((u32)VxFParGetInt(p) & 255u) << 24);
}

void TintMode(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r || !ConfigNextWord(p)) return;
    static const char* const kModes[] = {"MOD", "ADD", "SUB", "LIGHTEN", "DARKEN"};
    // Modes are stored from 1, so MOD is 1, which is also the default, and DARKEN is 5. An unknown
    // word leaves the mode unchanged.
    for (u32 i = 0; i < 5; ++i)
        if (VxStrICmp(p->word, kModes[i]) == 0) r->tintMode = i + 1;
}

void BackgroundColour(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    u32 c = 0;
    for (int i = 0; i < 3; ++i) c |= ((u32)VxFParGetInt(p) & 255u) << (8 * i);
    u32 alpha = (u32)VxFParGetInt(p) & 255u;
    // The mask comes before the cap: 255 becomes 128, while 300 is first masked to 44 and passes
    // as 44.
    if (alpha > kBackgroundAlphaMax) alpha = kBackgroundAlphaMax;
    r->backgroundColour = c | (alpha << 24);
}

// The field is a template argument so that each instance is a plain function with the handler
// signature the keyword table needs.
template <f32 LevelRecord::*Field>
void FloatField(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) r->*Field = VxFParGetFloat(p);
}

void BuildingExplode(VxFPar* p, void*) {
    // The record stores the opposite of the line: BUILDINGEXPLODE 0 sets noBuildingExplosions to
    // 1. BUILDINGOCCLUSION is turned round the same way, BUILDINGLODMTLSWAP is not.
    if (LevelRecord* r = Target()) r->noBuildingExplosions = VxFParGetInt(p) == 0 ? 1 : 0;
}
void BuildingOcclusion(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) r->noBuildingOcclusion = VxFParGetInt(p) == 0 ? 1 : 0;
}
void BuildingLodSwap(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) r->lodMaterialSwap = VxFParGetInt(p) != 0 ? 1 : 0;
}

// ---- bloom and shadow blocks (word order: see levelstate.h) ---------------------------------

void Bloom(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) r->bloom[0].u = (u32)VxFParGetInt(p);
}
// The block mixes floats and integers in one array of unions, so each word must be written through
// the member it is read by: words 1 to 5 are floats, word 6 an integer. None of the bloom handlers
// here writes word 7.
void BloomParameters(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    Floats(p, r->bloom, 1, 5);
    r->bloom[6].u = (u32)VxFParGetInt(p);
}
void PerFragmentBloom(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) Floats(p, r->bloom, 8, 1);
}
void DirectionalBloom(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) r->bloom[9].u = (u32)VxFParGetInt(p);
}
void DirectionalBloomParameters(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) Floats(p, r->bloom, 10, 8);
}
void BurnoutThreshold(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) Floats(p, r->bloom, 18, 1);
}
void Burnout(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) Floats(p, r->bloom, 19, 1);
}
void BurnoutFlare(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) Floats(p, r->bloom, 20, 1);
}

void ShadowOn(VxFPar* p, void*) {
    // The number is read as a float, so 0.5 also counts as on; zero and negative numbers store 0.
    if (LevelRecord* r = Target()) r->shadow[0].u = VxFParGetFloat(p) > 0.0f ? 1u : 0u;
}
// Some keywords share an instance: SHADOWWARPFORE and SHADOWWARPA both write word 9, SHADOWWARPBG
// and SHADOWWARPB both word 10, and the later line wins.
template <int First, int Count>
void ShadowFloats(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) Floats(p, r->shadow, First, Count);
}
void ShadowBlur(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    // The pair is stored in reverse, which is why ShadowFloats is not used: SHADOWBLUR 2 7 puts 7
    // in word 5 and 2 in word 6.
    f32 first = VxFParGetFloat(p);
    r->shadow[5].f = VxFParGetFloat(p);
    r->shadow[6].f = first;
}
// The two scale-and-bias pairs are stored interleaved: both first values,
// then both second values.
template <int Which>
void ShadowScaleBias(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    // With 1 2 on the FORE line and 3 4 on the BG line, words 11 to 14 end up as 1, 3, 2, 4.
    r->shadow[11 + Which].f = VxFParGetFloat(p);
    r->shadow[13 + Which].f = VxFParGetFloat(p);
}

void EndSkippedLevel(VxFPar* p, void*) { VxFParPopCommands(p); }

// A level that lists its characters but has no start character that could
// be read starts with no player: a black level and not a word, unless it is
// said here, once.
void EndLevel(VxFPar* p, void*) {
    const LevelRecord* r = Target();
    // The level named frontend is let off, and so is one whose CREATURE lines were not counted, as
    // happens under DEBUG_NO_AI.
    if (r && r->name && VxStrICmp(r->name, "frontend") != 0 && r->levelCharacterNameCount > 0 &&
        (!r->startCharacter || !r->startCharacter[0]))
        ConfigWarn(p, "the level %s has no start character that could be read (STARTCHAR): it will have no player",
                   r->name);
    VxFParPopCommands(p);
}

void IgnoreSoak(VxFPar*, void*) {
    if (LevelRecord* r = Target()) r->ignoreSoak = 1;
}

void TextureFiltering(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    r->textureFilter = VxFParGetFloat(p);
    r->textureFilterMode = (u32)VxFParGetInt(p);
}

void ExtraThing(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    if (r->extraModuleCount >= (u32)LEVEL_EXTRA_MODULES) {
        ConfigWarn(p, "EXTRATHING ignored: a level takes %d", LEVEL_EXTRA_MODULES);
        return;
    }
    // The slot is taken before the words are read, so a line without a name still uses one up.
    u32 i = r->extraModuleCount++;
    r->extraModuleNames[i] = Str(WordOrNull(p));
    r->extraModuleValues[i] = (u32)VxFParGetInt(p);
}

void ExtraPhysMem(VxFPar* p, void*) {
    // The line gives kilobytes and the record keeps bytes: 64 becomes 65536.
    if (LevelRecord* r = Target()) r->extraPhysicsMemory = (u32)VxFParGetInt(p) * 1024u;
}

// ---- characters --------------------------------------------------------------------------------

CharacterDef* FindCharacter(const char* name) {
    // Null means either that no hook is installed or that the name is unknown. LevelCreatureAdd
    // looks at the hook again to tell them apart, and warns only in the second case.
    return g_shellCharacter.characterDefFind ? g_shellCharacter.characterDefFind(name) : nullptr;
}

void LevelCreatureAdd(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r || (g_levelState.debugBits & DEBUG_NO_AI) || !ConfigNextWord(p)) return;
    char base[VX_FPAR_WORD_SIZE];
    // The options below are read into the same p->word, so the base name needs its own copy for
    // building variant names.
    VxStrCpy(base, p->word);
    CharacterDef* def = FindCharacter(base);
    if (!def) {
        if (g_shellCharacter.characterDefFind)
            ConfigWarn(p, "the level %s's CREATURE %s names no character read before it: ignored",
                       r->name ? r->name : "?", base);
        return;
    }
    // Both limits are tested before either list is written. The counts can differ, since a variant
    // takes a character slot but no name; an index into one list is therefore not valid for the
    // other.
    if (r->levelCharacterCount >= (u32)LEVEL_CHARACTERS || r->levelCharacterNameCount >= (u32)LEVEL_CHARACTER_NAMES) {
        ConfigWarn(p, "CREATURE %s ignored: a level lists %d characters and %d names", base, LEVEL_CHARACTERS,
                   LEVEL_CHARACTER_NAMES);
        return;
    }
    const char* name = g_shellCharacter.characterDefName ? g_shellCharacter.characterDefName(def) : nullptr;
    r->levelCharacterNames[r->levelCharacterNameCount++] = name ? name : Str(base);
    // This array cannot overflow: every index added goes with a step of levelCharacterCount, which
    // the checks hold to LEVEL_CHARACTERS.
    u32 indices[LEVEL_CHARACTERS];
    u32 count = 0;
    indices[count++] = r->levelCharacterCount;
    r->levelCharacters[r->levelCharacterCount++] = def;

    bool noLoad = false, noLowMem = false, lowMemOnly = false;
    while (ConfigNextWord(p)) {
        const char* w = p->word;
        // A word with a plus is a suffix to the base name: "CREATURE Guard +_red" looks up Guard
        // and then Guard_red. Twice the word size holds both parts. An unknown variant still takes
        // its slot, so users of levelCharacters must expect null entries.
        if (w[0] == '+') {
            if (r->levelCharacterCount >= (u32)LEVEL_CHARACTERS) {
                ConfigWarn(p, "CREATURE variant %s ignored: a level lists %d characters", w, LEVEL_CHARACTERS);
                // Only this variant is dropped; options later on the line must still be read.
                continue;
            }
            char variant[2 * VX_FPAR_WORD_SIZE];
            std::snprintf(variant, sizeof variant, "%s%s", base, w + 1);
            indices[count++] = r->levelCharacterCount;
            r->levelCharacters[r->levelCharacterCount++] = FindCharacter(variant);  // kept even when absent
        } else if (VxStrICmp(w, "noload") == 0) {
            noLoad = true;
        } else if (VxStrICmp(w, "nolowmem") == 0) {
            noLowMem = true;
        } else if (VxStrICmp(w, "lowmemonly") == 0) {
            lowMemOnly = true;
        }
    }
    // The options are applied once the line is finished, so they cover the base and all its
    // variants wherever they stand. With the base in slot 3, a variant in slot 4 and noload, bits
    // 0x18 are added to noLoadMask.
    for (u32 k = 0; k < count; ++k) {
        // One bit stands for one slot, so slots must stay below 32; LEVEL_CHARACTERS cannot grow
        // past that without wider masks.
        u32 bit = 1u << indices[k];
        if (noLoad) r->noLoadMask |= bit;
        if (lowMemOnly) r->lowMemoryOnlyMask |= bit;
        if (noLowMem) r->notOnLowMemoryMask |= bit;
    }
}

void MapOffset(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    for (f32& v : r->mapOffset) v = VxFParGetFloat(p);
}

// The names go to the front end's roster and not to the level record, so it makes no difference
// which level the line stands in. With no hook installed the words are read and dropped.
template <int Faction>
void Roster(VxFPar* p, void*) {
    while (ConfigNextWord(p))
        if (g_shellFrontend.frontEndRosterAdd) g_shellFrontend.frontEndRosterAdd(Faction, p->word);
}

void SetPedDrawDist(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    r->pedDrawDistance = VxFParGetFloat(p);
    // The fade distance follows the draw distance: 150 on the line gives 190, not the 175 a level
    // without the line has.
    r->pedFadeDistance = r->pedDrawDistance + kPedFadeExtra;
}

void SetLevelMaxPathPeds(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    s32 v = VxFParGetInt(p);
    // Negative numbers are caught before the cast below. As a u32, -1 would be the largest number
    // and come out as the maximum instead of 0.
    if (v < 0) {
        ConfigWarn(p, "SETLEVELMAXPATHPEDS %d taken as 0", v);
        v = 0;
    }
    r->pathPedLimit = (u32)v < LEVEL_PATH_PEDS_MAX ? (u32)v : LEVEL_PATH_PEDS_MAX;
}

// ---- zones and unlocks --------------------------------------------------------------------------

u32 ZonePedKind(const char* w) {
    struct Kind {
        const char* name;
        u32 kind;
    };
    static const Kind kKinds[] = {{"Military", ZONE_PED_MILITARY}, {"Civvy", ZONE_PED_CIVVY},
                                  {"Police", ZONE_PED_POLICE},     {"Ambulance", ZONE_PED_AMBULANCE},
                                  {"Tramp", ZONE_PED_TRAMP},       {"W9", ZONE_PED_W9},
                                  {"Jumpsuit", ZONE_PED_JUMPSUIT}};
    for (const Kind& k : kKinds)
        if (VxStrICmp(w, k.name) == 0) return k.kind;
    // A missing or unknown word ends up here as well, since the caller passes an empty string for
    // a missing one.
    return ZONE_PED_ANY;
}

void LevelZoneLine(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    s32 n = 0;
    // Lines count zones from 1 and the array from 0, so LEVELZONE 1 writes zones[0]. A number
    // outside the range leaves all zones alone.
    if (!ConfigNextNumber(p, "LEVELZONE", 1, LEVEL_ZONES, &n)) return;
    LevelZone& z = r->zones[n - 1];
    // A line may carry several groups; each one overwrites the same zone.
    while (ConfigNextWord(p)) {
        // The loop condition has to take a word to learn whether another group follows. It is put
        // back here, because it is the group's first number.
        VxFParUngetWord(p);
        z.value = (u32)VxFParGetInt(p);
        // The name is the text VxTextGet returns for the word, not the word itself put in the
        // string store.
        z.name = VxTextGet(ConfigNextWord(p) ? p->word : "");
        z.centre.x = VxFParGetFloat(p);
        z.centre.y = VxFParGetFloat(p);
        z.centre.z = VxFParGetFloat(p);
        z.radius = VxFParGetFloat(p);
        z.pedKind = ZonePedKind(ConfigNextWord(p) ? p->word : "");
        z.limit = (u32)VxFParGetInt(p);
        z.active = 1;
        z.counter = 0;
    }
}

void UnlockedBy(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    // Levels start unlocked by default; an UNLOCKEDBY line alone locks the level, even with no
    // condition after it. The conditions may come in any order, and those not named keep their
    // earlier values.
    r->unlocked = 0;
    while (ConfigNextWord(p)) {
        if (VxStrICmp(p->word, "LEVEL") == 0)
            r->unlockRule.level = Str(WordOrNull(p));
        else if (VxStrICmp(p->word, "CHAPTERID") == 0)
            r->unlockRule.chapterId = (u32)VxFParGetInt(p);
        else if (VxStrICmp(p->word, "GABI") == 0)
            r->unlockRule.gabi = VxFParGetFloat(p);
    }
}

void UnlockImages(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    s32 n = 0;
    if (!ConfigNextNumber(p, "UNLOCKIMAGES", 1, LEVEL_IMAGE_UNLOCKS, &n)) return;
    LevelImageUnlock& u = r->imageUnlocks[n - 1];
    u.names[0] = Str(WordOrNull(p));
    u.names[1] = Str(WordOrNull(p));
}

void UnlockMovie(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    s32 n = 0;
    if (!ConfigNextNumber(p, "UNLOCKMOVIE", 1, LEVEL_MOVIE_UNLOCKS, &n)) return;
    LevelMovieUnlock& u = r->movieUnlocks[n - 1];
    u.names[0] = Str(WordOrNull(p));
    u.names[1] = Str(WordOrNull(p));
    u.value = (u32)VxFParGetInt(p);
}

void DisablePedScreams(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    // Only the lowest bit counts. Writing 0 clears the flag, which lets a level copied from
    // another turn the screams back on.
    if (VxFParGetInt(p) & 1)
        r->levelFlags |= LEVEL_FLAG_NO_PED_SCREAMS;
    else
        r->levelFlags &= ~LEVEL_FLAG_NO_PED_SCREAMS;
}

// ---- cut-scenes ---------------------------------------------------------------------------------------

CutSceneList** CutSceneTarget() { return g_levelBeingRead ? &g_levelBeingRead->cutScenes : &g_globalCutScenes; }

// Cut-scene tables rely on the zeroes: count starts at 0, and the fields CutSceneLine does not
// reach stay null.
void* StoreZeroed(u32 size) {
    void* block = ConfigStoreAlloc(size, 16);
    if (block) std::memset(block, 0, size);
    return block;
}

void NumCutScenes(VxFPar* p, void*) {
    s32 n = VxFParGetInt(p);
    // Zero keeps the table already there, which for a copied level is its source's.
    if (n == 0) return;
    if (n < 0 || n >= 0xFFFF) {
        ConfigWarn(p, "NUMCUTSCENES %d ignored: a table holds 1 to %d", n, 0xFFFE);
        return;
    }
    // CutSceneLine stops at capacity, so the one entry more stays zeroed at the end. The limit
    // above keeps this count within 16 bits too: 65534 scenes make 65535 entries.
    u32 entries = (u32)n + 1;
    CutSceneList* t = static_cast<CutSceneList*>(StoreZeroed(sizeof(CutSceneList)));
    if (t) {
        t->scenes = static_cast<CutSceneSceneEntry*>(StoreZeroed(entries * sizeof(CutSceneSceneEntry)));
        t->animations = static_cast<CutSceneAnimEntry*>(StoreZeroed(entries * sizeof(CutSceneAnimEntry)));
        t->entries = static_cast<CutSceneEntry*>(StoreZeroed(entries * sizeof(CutSceneEntry)));
        t->capacity = (u16)n;
    }
    // A table with any part missing counts as none. The null stored below makes the CUTSCENE lines
    // that follow do nothing, instead of writing through a null array.
    if (!t || !t->scenes || !t->animations || !t->entries) {
        ConfigWarn(p, "NUMCUTSCENES %d: the configuration store is full", n);
        t = nullptr;
    }
    *CutSceneTarget() = t;
}

void CutSceneLine(VxFPar* p, void*) {
    CutSceneList* t = *CutSceneTarget();
    // Lines beyond the announced number, or without a table, are passed over with no warning.
    if (!t || t->count >= t->capacity) return;
    u16 index = t->count;
    CutSceneEntry& e = t->entries[index];
    char name[VX_FPAR_WORD_SIZE];
    // The name is copied because p->word is overwritten by the words that follow, and the name is
    // needed again for the animation and scene entries.
    VxStrCpy(name, ConfigNextWord(p) ? p->word : "");
    e.name = Str(name);
    e.soundId = AudioFindSound(ConfigNextWord(p) ? p->word : "");
    if (e.soundId >= 0) AudioVisitSound(e.soundId, AudioRequestSound);
    e.flags &= (u16)~CUTSCENE_FLAG_LOAD;
    e.music = -1;
    e.description = nullptr;
    e.instance = nullptr;

    const LevelRecord* level = g_levelBeingRead;
    int empty = 0;
    // Reading ends at the second attempt that gives no word. The counter is not reset by a word in
    // between, so the two need not follow each other.
    while (empty < 2) {
        if (VxFParGetWord(p) <= 0) {
            ++empty;
            continue;
        }
        const char* w = p->word;
        char composite[kCompositeSize];
        if (VxStrIStr(w, ".cu2")) {
            // The data path is taken as it stands now, so PATH or DATAPATH has to come before the
            // CUTSCENE line. With levels\city, intro.cu2 becomes levels\city\intro.cu2; the check
            // below is made on this joined path, since that is what gets stored.
            if (level && level->dataPath)
                std::snprintf(composite, sizeof composite, "%s\\%s", level->dataPath, w);
            else
                std::snprintf(composite, sizeof composite, "%s", w);
            if (ConfigNameInside(p, composite)) e.path = Str(composite);
            e.frameRate = CUTSCENE_FRAME_RATE;
        } else if (VxStrIStr(w, ".ghg")) {
            // The three arrays run in parallel: animations[index] and scenes[index] belong to
            // entries[index].
            if (ConfigNameInside(p, w)) t->animations[index] = {Str(name), Str(w), nullptr};
        } else if (VxStrIStr(w, ".gsc")) {
            // Inside a level the file named on the line is not used: the scene is the level's
            // CUTSCENESCENE, which must have been read earlier. A global cut-scene gets a scene
            // entry of its own; one called Intro is filed under Intro_scn, and both the entry and
            // the cut-scene point to that name.
            if (level) {
                e.sceneName = level->cutSceneSceneName;
            } else if (ConfigNameInside(p, w)) {
                std::snprintf(composite, sizeof composite, "%s_scn", name);
                const char* scene = Str(composite);
                t->scenes[index] = {scene, Str(w), nullptr};
                e.sceneName = scene;
            }
        } else if (VxStrICmp(w, "load") == 0) {
            e.flags |= CUTSCENE_FLAG_LOAD;
        }
    }
    // The entry counts even if its file names were refused, so it keeps its place with those
    // fields empty.
    t->count++;
}

// ---- pools and flags ------------------------------------------------------------------------------------------

void CreatureCacheSize(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) r->creatureCacheSize = (u32)VxFParGetInt(p);
}
void CreaturePoolAlloc(VxFPar* p, void*) {
    if (LevelRecord* r = Target()) {
        // One number carries both pools, creatures in the low 16 bits and drones in the high 16:
        // 131080 gives 8 creatures and 2 drones.
        const u32 v = (u32)VxFParGetInt(p);
        r->creaturePoolSize = (u16)v;
        r->dronePoolSize = (u16)(v >> 16);
    }
}
void DriverPoolAlloc(VxFPar* p, void*) {
    LevelRecord* r = Target();
    if (!r) return;
    s32 v = VxFParGetInt(p);
    if (v < 0) {
        ConfigWarn(p, "DRIVERPOOLALLOC %d taken as 0", v);
        v = 0;
    }
    // The cap is applied while the value is still 32 bits wide, because the cast to s16 could turn
    // a large number negative.
    r->driverPoolSize = (s16)(v < LEVEL_DRIVER_POOL_MAX ? v : LEVEL_DRIVER_POOL_MAX);
}
void NoTransforms(VxFPar*, void*) {
    if (LevelRecord* r = Target()) r->levelFlags |= LEVEL_FLAG_NO_TRANSFORMS;
}

// The null row ends the table. LEVEL_TABLE_ROWS must be raised with each row added, or the
// initialiser does not fit. Rows with a null handler have nothing to run; the last three of them
// are the marks a merge conflict leaves in a text file.
const VxFParCmd kLevelTable[LEVEL_TABLE_ROWS + 1] = {
    {"LEVELTYPE", LevelType},
    {"BONUSLEVEL", BonusLevel},
    {"QUICKCASTRANGE", QuickCastRange},
    {"PATH", Path},
    {"DATAPATH", DataPath},
    {"AI2PATH", AiPath},
    {"SCENE", Scene},
    {"DEFAULTSCENE", DefaultScene},
    {"CUTSCENESCENE", CutSceneScene},
    {"BUILDINGSCENE", BuildingScene},
    {"FXSCENE", FxScene},
    {"AISCENE", AiScene},
    {"STARTCHAR", StartChar},
    {"CONTROLLERSCREENCHAR", ControllerScreenChar},
    {"DEFAULTCHAR", DefaultChar},
    {"TINT", Tint},
    {"TINTCOLOUR", TintColour},
    {"TINTSTRENGTH", TintStrength},
    {"TINTMODE", TintMode},
    {"BACKGROUNDCOLOUR", BackgroundColour},
    {"BUILDINGDRAWRANGE", FloatField<&LevelRecord::buildingDrawRange>},
    {"BUILDINGINTERIORDRAWRANGE", FloatField<&LevelRecord::buildingInteriorDrawRange>},
    {"BUILDINGGLASSDRAWRANGE", FloatField<&LevelRecord::buildingGlassDrawRange>},
    {"DRAWRANGESCALE", FloatField<&LevelRecord::drawRangeScale>},
    {"DRAWRANGEPEDESTRIANSHADOW", FloatField<&LevelRecord::pedShadowRange>},
    {"DRAWRANGEPOSHADOW", FloatField<&LevelRecord::physObjShadowRange>},
    {"DRAWRANGECREATURESHADOW", FloatField<&LevelRecord::creatureShadowRange>},
    {"BUILDINGEXPLODE", BuildingExplode},
    {"BUILDINGOCCLUSION", BuildingOcclusion},
    {"BUILDINGLODMTLSWAP", BuildingLodSwap},
    {"BURNOUT", Burnout},
    {"BLOOM", Bloom},
    {"BLOOMPARAMETERS", BloomParameters},
    {"PERFRAGMENTBLOOM", PerFragmentBloom},
    {"DIRECTIONALBLOOM", DirectionalBloom},
    {"DIRECTIONALBLOOMPARAMETERS", DirectionalBloomParameters},
    {"BURNOUTTHRESHOLD", BurnoutThreshold},
    {"BURNOUTFLARE", BurnoutFlare},
    {"ENDLEVEL", EndLevel},
    {"IGNORESOAK", IgnoreSoak},
    {"SHADOWON", ShadowOn},
    {"SHADOWDIR", ShadowFloats<1, 2>},
    {"SHADOWINTENSITY", ShadowFloats<3, 1>},
    {"SHADOWATTENUATION", ShadowFloats<4, 1>},
    {"SHADOWBLUR", ShadowBlur},
    {"SHADOWFALLOFF", ShadowFloats<7, 2>},
    {"SHADOWWARPFORE", ShadowFloats<9, 1>},
    {"SHADOWWARPA", ShadowFloats<9, 1>},
    {"SHADOWWARPBG", ShadowFloats<10, 1>},
    {"SHADOWWARPB", ShadowFloats<10, 1>},
    {"SHADOWSCALEBIASFORE", ShadowScaleBias<0>},
    {"SHADOWSCALEBIASA", ShadowScaleBias<0>},
    {"SHADOWSCALEBIASBG", ShadowScaleBias<1>},
    {"SHADOWSCALEBIASB", ShadowScaleBias<1>},
    {"SHADOWMINBLURINESS", ShadowFloats<15, 1>},
    {"TEXTUREFILTERING", TextureFiltering},
    {"EXTRATHING", ExtraThing},
    {"EXTRAPHYSMEM_KB", ExtraPhysMem},
    {"CREATURE", LevelCreatureAdd},
    {"MAPOFFSET", MapOffset},
    {"LUMARI", Roster<0>},
    {"MORVAI", Roster<1>},
    {"PEDBLENDSCENE", nullptr},
    {"SETPEDDRAWDIST", SetPedDrawDist},
    {"SETLEVELMAXPATHPEDS", SetLevelMaxPathPeds},
    {"LEVELZONE", LevelZoneLine},
    {"UNLOCKEDBY", UnlockedBy},
    {"UNLOCKIMAGES", UnlockImages},
    {"UNLOCKMOVIE", UnlockMovie},
    {"GABI", GabiLine},
    {"BEGINGABIREWARD", GabiRewardBlockRead},
    {"PEDPERCENTAGE", PedPercentageLine},
    {"GABIRESPONSE", GabiResponseLine},
    {"DISABLEPEDSCREAMS", DisablePedScreams},
    {"NUMCUTSCENES", NumCutScenes},
    {"CUTSCENE", CutSceneLine},
    {"INCLUDE", ConfigInclude},
    {"CLEARLEVELFMV", LevelFmvClearLine},
    {"LEVELFMV", LevelFmvLine},
    {"CREATURECACHESIZE_KB", CreatureCacheSize},
    {"CREATUREPOOLALLOC", CreaturePoolAlloc},
    {"DRIVERPOOLALLOC", DriverPoolAlloc},
    {"NOTRANSFORMS", NoTransforms},
    {"PLATFORM", PLATFORM},
    {"ENDPLATFORM", ENDPLATFORM},
    {"LANGUAGE", LANGUAGE},
    {"ENDLANGUAGE", ENDLANGUAGE},
    {"<<<<<<<", nullptr},
    {"=======", nullptr},
    {">>>>>>>", nullptr},
    {nullptr, nullptr},
};

// A LEVEL block that could not be given a record: its lines are passed over.
const VxFParCmd kLevelSkipTable[] = {{"ENDLEVEL", EndSkippedLevel}, {nullptr, nullptr}};

// ---- GLOBAL ------------------------------------------------------------------------------------------------

template <int Which>
void SortPriority(VxFPar* p, void*) {
    g_levelState.sortPriorities[Which] = VxFParGetInt(p);
}
template <s32 PhysicsLimits::*Field>
void Limit(VxFPar* p, void*) {
    g_physicsLimits.*Field = VxFParGetInt(p);
}
void EndGlobal(VxFPar* p, void*) { VxFParPopCommands(p); }

const VxFParCmd kGlobalTable[] = {
    {"SKYDOME_SORT_PRIORITY", SortPriority<0>},
    {"HORIZON_SORT_PRIORITY", SortPriority<1>},
    {"SPECULAR_SORT_PRIORITY", SortPriority<2>},
    {"NUMCUTSCENES", NumCutScenes},
    {"CUTSCENE", CutSceneLine},
    {"MAXPAIRS", Limit<&PhysicsLimits::maxPairs>},
    {"MAXCONTACTS", Limit<&PhysicsLimits::maxContacts>},
    {"MAXCONSTRAINTS", Limit<&PhysicsLimits::maxConstraints>},
    {"MAXBODIES", Limit<&PhysicsLimits::maxBodies>},
    {"MAXBOXES", Limit<&PhysicsLimits::maxBoxes>},
    {"MAXSPHERES", Limit<&PhysicsLimits::maxSpheres>},
    {"MAXELLIPSES", Limit<&PhysicsLimits::maxEllipses>},
    {"ENDGLOBAL", EndGlobal},
    {"INCLUDE", ConfigInclude},
    {nullptr, nullptr},
};

}  // namespace

// ---- records ---------------------------------------------------------------------------------------------------

void LevelRecordDefaults(LevelRecord* r) {
    if (!r) return;
    // Builds the record in place in raw memory and wipes whatever it held, name and next included.
    // LevelBlockRead therefore calls this before it links or names the record.
    new (r) LevelRecord();
    r->levelIndex = -1;
    r->playerCharacter = Str("Wexbolt");
    r->unlocked = 1;
    LevelRewardsInit(&r->rewards);
    r->pedMix[0] = 100.0f;
    r->pedDrawDistance = kPedDrawDefault;
    r->pedFadeDistance = kPedFadeDefault;
    r->pathPedLimit = LEVEL_PATH_PEDS_MAX;
    r->backgroundColour = kBackgroundDefault;
    // Copied at the time of the call, so changes to shadowDefaults reach only records made
    // afterwards. The source must be at least as large as the record's shadow block.
    std::memcpy(r->shadow, g_levelState.shadowDefaults, sizeof r->shadow);
    r->tintMode = 1;
    r->driverPoolSize = LEVEL_DRIVER_POOL_MAX;
    r->pedShadowRange = r->physObjShadowRange = r->creatureShadowRange = kShadowRangeDefault;
}

LevelRecord* LevelRecordCopy(LevelRecord* target, const LevelRecord* source) {
    // A plain copy that takes over the source's name, list link and pointers. The two records then
    // share one cut-scene table until the new block's own NUMCUTSCENES line replaces it.
    if (target && source && target != source) *target = *source;
    return target;
}

LevelRecord* LevelBlockRead(VxFPar* parser) {
    void* block = LevelHeapAllocAt(g_configCursor, g_configEnd, sizeof(LevelRecord), true);
    if (!block) {
        ConfigWarn(parser, "LEVEL block passed over: no room for its record");
        // g_levelBeingRead still names the record read before. With the usual table this block's
        // lines would overwrite that level, so a table that knows only ENDLEVEL is pushed instead.
        VxFParPushCommands(parser, kLevelSkipTable);
        return nullptr;
    }
    LevelRecord* r = static_cast<LevelRecord*>(block);
    LevelRecordDefaults(r);
    g_levelBeingRead = r;
    r->next = g_levelListHead;
    g_levelListHead = r;
    VxFParPushCommands(parser, kLevelTable);

    r->name = Str(ConfigNextWord(parser) ? parser->word : "");
    LevelRecord* from = nullptr;
    if (ConfigNextWord(parser)) from = LevelFind(parser->word);
    // The new record is already in the list under its own name, so a line such as "LEVEL Docks
    // Docks" can find the record itself.
    if (from && from != r) {
        // The copy overwrites name and next, so both are saved. With new level C in front of B and
        // A, copying A would otherwise give C the null link of A, and B and A would drop out of
        // the list.
        const char* name = r->name;
        LevelRecord* next = r->next;
        LevelRecordCopy(r, from);
        r->name = name;
        r->next = next;
    }
    // The caller gets the level copied from, or null if there was none; the new record is reached
    // through g_levelBeingRead.
    return from;
}

void GlobalBlockRead(VxFPar* parser) { VxFParPushCommands(parser, kGlobalTable); }

const VxFParCmd* LevelKeywordTable() { return kLevelTable; }
const VxFParCmd* GlobalKeywordTable() { return kGlobalTable; }

// ---- level movies -------------------------------------------------------------------------------------------------

void LevelFmvClear() {
    for (LevelFmvEntry& e : g_levelFmvTable.entries) {
        // A hash of 0 marks a row as free, both for the search and for the next LEVELFMV line.
        e.hash = 0;
        e.path[0] = 0;
    }
}

const char* LevelFmvFind(const char* name) {
    u32 hash = NameHash(name);
    // Only hashes are kept, so names with equal hashes count as one. The test for 0 keeps a name
    // that hashes to 0 from matching a free row. The first match wins, so a repeated LEVELFMV name
    // takes another row but its earlier path is the one found.
    for (const LevelFmvEntry& e : g_levelFmvTable.entries)
        if (e.hash && e.hash == hash) return e.path;
    return nullptr;
}

void LevelFmvClearLine(VxFPar*, void*) { LevelFmvClear(); }

void LevelFmvLine(VxFPar* p, void*) {
    if (!ConfigNextWord(p)) return;
    // Hashed before the path is read, because the path replaces the name in p->word.
    u32 hash = NameHash(p->word);
    LevelFmvEntry* entry = nullptr;
    for (LevelFmvEntry& e : g_levelFmvTable.entries)
        if (e.hash == 0) {
            entry = &e;
            break;
        }
    if (!entry) {
        ConfigWarn(p, "LEVELFMV %s ignored: the movie table holds %d", p->word, LEVEL_FMV_ENTRIES);
        return;
    }
    const char* path = ConfigNextWord(p) ? p->word : "";
    if (!ConfigNameInside(p, path)) return;
    if (!LevelMovieSetPath(entry, path, hash))
        ConfigWarn(p, "LEVELFMV movie path \"%.32s...\" cut to %d characters", path, LEVEL_FMV_PATH_SIZE - 1);
}

// Returns 1 when the whole path was stored. A 0 means either that the arguments were refused and
// the row is untouched, or that the path was cut and the row filled all the same. The kind becomes
// the row's hash, so 0 would leave the row marked as free.
int LevelMovieSetPath(LevelFmvEntry* row, const char* path, u32 kind) {
    if (!row || !path) return 0;
    // "$lang" may double a name's length at most.
    char movie[2 * VX_FPAR_WORD_SIZE + 16];
    // This limit is what keeps the replacement below within the buffer.
    if (std::strlen(path) >= VX_FPAR_WORD_SIZE) return 0;
    // The replacement brings its own separator: movies/$langintro turns into
    // movies\MultiLang\intro once the slashes are changed as well.
    VxStrIReplace(movie, path, "$lang", "MultiLang\\");
    for (char* c = movie; *c; ++c)
        if (*c == '/') *c = '\\';
    const size_t n = std::strlen(movie);
    const size_t kept = n < sizeof row->path ? n : sizeof row->path - 1;
    std::memcpy(row->path, movie, kept);
    row->path[kept] = 0;
    row->hash = kind;
    return kept == n;
}

// With g_levelBeingRead null again, the next GLOBAL block's cut-scenes go to the global table. The
// list head is not touched here, so a caller that reuses the configuration memory must empty the
// level list as well.
void LevelDefReset() {
    g_levelBeingRead = nullptr;
    g_globalCutScenes = nullptr;
    g_physicsLimits = PhysicsLimits{2048, 2048, 4096, 400, 400, 10, 10};
    LevelFmvClear();
}

// levellist: the level list, LEVELSAVAIL and the current level.
//
// The level list is every LevelRecord the LEVEL blocks made, linked through
// their next fields, newest first. LEVELSAVAIL names at most 20 of them in
// play order, grouped in at most 4 level sets; its record is made by the
// first LEVELSAVAIL block (a second block adds to it) and resolved once the
// whole configuration has been read: each listed name is looked up in the
// level list, and each set counts the listed levels that have a record. A
// 21st level or a fifth set is warned about and dropped.
//
// The current level record is the one LevelSetUp last set up from its
// LEVELSAVAIL index; it loads the level's scenes into the memory the loader
// hands in. Level ids (0..19) name the levels the game's code knows by name.
#include "game/shell/levellist.h"

#include <cstdio>
#include <cstring>

#include "game/shell/configfile.h"
#include "game/shell/gamepaths.h"
#include "game/shell/guihooks.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelstate.h"
#include "game/shell/namehash.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shellhooks.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxmathtypes.h"

// Turns LEVELSAVAIL blocks into one record and sets up the level chosen from it. Parsing only
// collects names and set starts; LevelsAvailResolve must then run before the queries that use
// records, or before LevelSetUp, can find anything, because the record starts out cleared. From
// there a level travels as its index in play order: Request stores it, and LevelSetUp turns it
// into g_currentLevel, which the zone and progress tests read.
LevelRecord* g_levelListHead = nullptr;
LevelsAvailRecord* g_levelsAvail = nullptr;

// A name's position here is its level id, so reordering the table changes what LevelIdOfName
// returns: "city" is 5 and "hooverDam" is 12.
const char* const g_levelIdNames[LEVEL_NAME_IDS] = {
    "airBase",   "LumrBonus1",   "LumrCityBoss", "sentraxTranquility", "murkanTranquility",
    "city",      "CView",        "hexamar",      "hexamarMrvi",        "MrviCityBoss",
    "demoTranquility", "FrontEnd", "hooverDam",  "hooverExt",          "hooverInt",
    "inthecity", "qatar",        "startscreen",  "TestTranquility",    "Tranquility2",
};

namespace {

constexpr int kSceneCopies = 3;
constexpr u32 kThingsSceneFlag = 16;
constexpr f32 kLightWeight = 1.0f;
constexpr f32 kAmbientW = 128.0f;

// Copies text into the string store so that it outlives the parser's current word. A full store
// gives null, which is why the readers of these names test for it.
const char* Str(const char* text) { return ConfigStringStore(text); }

// DEFAULT and the block's end both ask this first, so a start level that is already named wins
// over either.
bool StartLevelSet() {
    const char* s = g_levelState.startLevelName;
    return s && s[0];
}

// ---- LEVELSAVAIL block ----------------------------------------------------------------

void EndSkipped(VxFPar* p, void*) { VxFParPopCommands(p); }

const VxFParCmd kLevelsAvailTable[] = {
    {"LEVEL", LevelsAvailLevel},     {"LEVELSET", LevelsAvailSet},   {"DEFAULT", LevelsAvailDefault},
    {"ENDLEVELSAVAIL", LevelsAvailEnd}, {"INCLUDE", ConfigInclude}, {nullptr, nullptr},
};
// Pushed when the record could not be allocated. Only the end keyword has a handler here, and its
// pop balances that push, so no LEVEL or LEVELSET handler runs without a record.
const VxFParCmd kLevelsAvailSkip[] = {{"ENDLEVELSAVAIL", EndSkipped}, {nullptr, nullptr}};

// Only notes the request; no level is loaded here. -1, the answer for an unknown name, is refused
// with 0 and changes nothing. Other indices are stored unchecked, so the caller must pass one that
// is in the list.
s32 Request(s32 index) {
    if (index == -1) return 0;
    if (index == LevelIndexByName("FrontEnd")) g_levelState.gameFlags |= GAME_FLAG_FRONTEND_REQUESTED;
    g_levelState.currentLevelIndex = index;
    g_levelState.levelExitDelay = LEVEL_REQUEST_FADE;
    return 1;
}

// Null stands for no current level as well as for a zone outside the array, so callers need a
// single test.
const LevelZone* CurrentZone(s32 zone) {
    if (!g_currentLevel || zone < 0 || zone >= LEVEL_ZONES) return nullptr;
    return &g_currentLevel->zones[zone];
}


}  // namespace

void LevelsAvail(VxFPar* p, void*) {
    // The name is read before the record is tested, so a second block's name is consumed too,
    // although only the first block's name is kept.
    bool named = ConfigNextWord(p);
    if (!g_levelsAvail) {
        // The clearing matters: both counts must start at 0 and each record must be null until it
        // is resolved.
        void* block = LevelHeapAllocAt(g_configCursor, g_configEnd, sizeof(LevelsAvailRecord), true);
        if (!block) {
            ConfigWarn(p, "LEVELSAVAIL passed over: no room for its record");
            VxFParPushCommands(p, kLevelsAvailSkip);
            return;
        }
        g_levelsAvail = static_cast<LevelsAvailRecord*>(block);
        g_levelsAvail->name = Str(named ? p->word : "");
    }
    VxFParPushCommands(p, kLevelsAvailTable);
}

void LevelsAvailLevel(VxFPar* p, void*) {
    LevelsAvailRecord* a = g_levelsAvail;
    if (!a) return;
    // Read ahead of the limit test so that the warning can name the dropped level.
    const char* name = Str(ConfigNextWord(p) ? p->word : "");
    if (a->levelCount >= LEVELS_AVAIL_MAX) {
        ConfigWarn(p, "LEVEL %s dropped: LEVELSAVAIL lists %d levels", name ? name : "", LEVELS_AVAIL_MAX);
        return;
    }
    a->levelNames[a->levelCount] = name;
    // The same pointer goes into both arrays: levelNames serves the index queries and lookupNames
    // the search in LevelsAvailResolve.
    a->lookupNames[a->levelCount] = name;
    a->levelCount++;
}

void LevelsAvailSet(VxFPar* p, void*) {
    LevelsAvailRecord* a = g_levelsAvail;
    if (!a) return;
    // After a dropped set, further LEVEL lines fall to the fourth set, because the last set runs
    // to the end of the list.
    if (a->setCount >= LEVEL_SETS_MAX) {
        ConfigWarn(p, "LEVELSET %s ignored: LEVELSAVAIL has %d sets", ConfigNextWord(p) ? p->word : "",
                   LEVEL_SETS_MAX);
        return;
    }
    LevelSet& s = a->sets[a->setCount++];
    s.name = Str(ConfigNextWord(p) ? p->word : "");
    // A set begins at the next level to be listed: after five LEVEL lines, first is 5. The count
    // stays 0 until LevelsAvailResolve fills it in.
    s.first = a->levelCount;
    s.count = 0;
}

void LevelsAvailDefault(VxFPar* p, void*) {
    if (!ConfigNextWord(p) || StartLevelSet()) return;
    g_levelState.startLevelName = Str(p->word);
}

void LevelsAvailEnd(VxFPar* p, void*) {
    // Without a start level from elsewhere or from DEFAULT, the first listed level becomes the
    // start level.
    if (g_levelsAvail && !StartLevelSet() && g_levelsAvail->levelCount > 0)
        g_levelState.startLevelName = g_levelsAvail->levelNames[0];
    VxFParPopCommands(p);
}

const VxFParCmd* LevelsAvailKeywordTable() { return kLevelsAvailTable; }

// ---- queries ---------------------------------------------------------------------------

LevelRecord* LevelFind(const char* name) {
    if (!name) return nullptr;
    // The list runs newest first, so of two records with the same name the later one is found.
    for (LevelRecord* r = g_levelListHead; r; r = r->next)
        if (r->name && VxStrICmp(r->name, name) == 0) return r;
    return nullptr;
}

LevelRecord* LevelListFirst() { return g_levelListHead; }

s32 LevelIndexByName(const char* name) {
    const LevelsAvailRecord* a = g_levelsAvail;
    if (!a || !name) return -1;
    for (s32 i = 0; i < a->levelCount && i < LEVELS_AVAIL_MAX; ++i)
        if (a->levelNames[i] && VxStrICmp(a->levelNames[i], name) == 0) return i;
    return -1;
}

// Treats an empty name as unknown before any search; LevelIndexByName itself rejects only null.
s32 LevelIndexByNameChecked(const char* name) {
    if (!name || !name[0]) return -1;
    return LevelIndexByName(name);
}

// Compares pointers, so it finds nothing before LevelsAvailResolve. A record listed twice gives
// its first index here, while its own levelIndex holds the last.
s32 LevelIndexOfRecord(const LevelRecord* record) {
    const LevelsAvailRecord* a = g_levelsAvail;
    if (!a || !record) return -1;
    for (s32 i = 0; i < a->levelCount && i < LEVELS_AVAIL_MAX; ++i)
        if (a->records[i] == record) return i;
    return -1;
}

LevelRecord* LevelRecordOfIndex(s32 index) {
    const LevelsAvailRecord* a = g_levelsAvail;
    if (!a || index < 0 || index >= a->levelCount || index >= LEVELS_AVAIL_MAX) return nullptr;
    return a->records[index];
}

// A reverse lookup: the rule is kept in the level being unlocked and names the level that unlocks
// it. The first match in play order is returned.
LevelRecord* LevelUnlockedBy(const LevelRecord* record) {
    const LevelsAvailRecord* a = g_levelsAvail;
    if (!a || !record || !record->name) return nullptr;
    for (s32 i = 0; i < a->levelCount && i < LEVELS_AVAIL_MAX; ++i) {
        LevelRecord* next = a->records[i];
        const char* by = next ? next->unlockRule.level : nullptr;
        if (by && VxStrICmp(by, record->name) == 0) return next;
    }
    return nullptr;
}

s32 LevelSetOfIndex(s32 index) {
    const LevelsAvailRecord* a = g_levelsAvail;
    if (!a) return -1;
    // Starts only grow, so the search from the last set down stops at the right one. With starts
    // 0, 5 and 12, index 7 fails against 12, passes 5 and gives set 1. An index before the first
    // set gives -1.
    for (s32 j = (a->setCount < LEVEL_SETS_MAX ? a->setCount : LEVEL_SETS_MAX) - 1; j >= 0; --j)
        if (a->sets[j].first <= index) return j;
    return -1;
}

LevelsAvailRecord* LevelsAvailResolve() {
    LevelsAvailRecord* a = g_levelsAvail;
    if (!a) return nullptr;
    s32 count = a->levelCount < LEVELS_AVAIL_MAX ? a->levelCount : LEVELS_AVAIL_MAX;
    for (s32 i = 0; i < count; ++i) {
        LevelRecord* r = LevelFind(a->lookupNames[i]);
        a->records[i] = r;
        if (r) r->levelIndex = i;
    }
    s32 sets = a->setCount < LEVEL_SETS_MAX ? a->setCount : LEVEL_SETS_MAX;
    for (s32 j = 0; j < sets; ++j) {
        // A set ends where the next begins. With six levels and starts 0 and 4, the sets cover
        // 0..3 and 4..5; if level 2 has no record, the first count is 3, so first + count is not a
        // set's end.
        s32 end = j + 1 < sets ? a->sets[j + 1].first : count;
        if (end > count) end = count;
        s32 n = 0;
        for (s32 i = a->sets[j].first; i < end; ++i)
            if (i >= 0 && a->records[i]) ++n;
        a->sets[j].count = n;
    }
    return a;
}

// ---- the current level ------------------------------------------------------------------

void LevelSetUp(s32 index, u8** cursor, u8* limit) {
    LevelsAvailRecord* a = g_levelsAvail;
    if (!a || index < 0 || index >= a->levelCount || index >= LEVELS_AVAIL_MAX) return;
    LevelRecord* r = a->records[index];
    if (!r) {
        VX_WARNING("level %d (%s) has no LEVEL block: nothing to set up", index,
                   a->levelNames[index] ? a->levelNames[index] : "");
        return;
    }
    // Reached only after the checks, so a refused index leaves the previous level current.
    g_currentLevel = r;
    a->currentIndex = index;
    char path[VX_FILE_NAME_MAX];
    VxStrNCpy(path, r->path ? r->path : "", (int)sizeof path);

    if (g_shellLevel.sceneListClear) g_shellLevel.sceneListClear();
    for (VxScene*& s : r->scenes) s = nullptr;
    r->thingsScene = nullptr;
    if (g_shellAdvert.zoneEnter) g_shellAdvert.zoneEnter(r->name);

    LevelStateMemMarkStart();
    for (int i = 0; i < LEVEL_SCENES; ++i) {
        const char* scene = r->sceneNames[i];
        // Skipping an empty name keeps scenes[i] paired with sceneNames[i].
        if (!scene) continue;
        char name[VX_FILE_NAME_MAX];
        int n = path[0] ? std::snprintf(name, sizeof name, "%s\\%s.gsc", path, scene)
                        : std::snprintf(name, sizeof name, "%s.gsc", scene);
        // snprintf returns the length it needed, so a value at or above the buffer size means the
        // name was cut; the scene is skipped rather than looked up under a shortened name.
        if (n <= 0 || n >= (int)sizeof name) {
            VX_WARNING("scene %s of %s: name too long", scene, r->name ? r->name : "");
            continue;
        }
        char saved[DATA_PATH_SIZE];
        SelectHiresDataPath(saved);
        VxScene* handle = g_shellRender.sceneLoadCopies ? g_shellRender.sceneLoadCopies(cursor, limit, name, kSceneCopies)
                                                        : nullptr;
        // Put back straight after each load, so the switched data path applies to this scene
        // alone.
        RestoreDataPath(saved);
        r->scenes[i] = handle;
        if (g_shellLevel.sceneListAdd) g_shellLevel.sceneListAdd(handle);
        // The four tests are independent: one scene may fill several roles.
        if (r->cutSceneSceneName && VxStrICmp(scene, r->cutSceneSceneName) == 0) r->cutSceneScene = handle;
        if (r->buildingSceneName && VxStrICmp(scene, r->buildingSceneName) == 0) r->buildingScene = handle;
        if (r->effectsSceneName && VxStrICmp(scene, r->effectsSceneName) == 0) r->effectsScene = handle;
        if (r->aiSceneName && VxStrICmp(scene, r->aiSceneName) == 0) r->aiScene = handle;
    }
    r->skySpecial = g_shellRender.specialFind ? g_shellRender.specialFind(r->scenes[0], "sky") : nullptr;
    if (!r->defaultSceneName) r->defaultSceneName = r->sceneNames[0];
    if (!r->cutSceneScene) r->cutSceneScene = r->scenes[0];
    if (!r->buildingScene) r->buildingScene = r->scenes[0];
    if (!r->effectsScene) r->effectsScene = r->scenes[0];
    if (!r->aiScene) r->aiScene = r->scenes[0];
    LevelStateMemMarkEnd("Scene Main");

    r->thingsScene = g_thingsScene;
    if (g_thingsScene && g_shellRender.sceneSetObjectFlags) g_shellRender.sceneSetObjectFlags(g_thingsScene, kThingsSceneFlag);
    // Rounds the cursor up to 16 bytes for whoever advances it next: 0x1005 becomes 0x1010.
    if (cursor && *cursor)
        *cursor = reinterpret_cast<u8*>(((uintptr_t)*cursor + LEVEL_HEAP_ALIGN - 1) & ~(uintptr_t)(LEVEL_HEAP_ALIGN - 1));
    if (GuiExists() && g_shellGui.setFirstScene) g_shellGui.setFirstScene(r->scenes[0]);
}

bool LevelZoneContainsXZ(const VxVec* point, s32 zone) {
    const LevelZone* z = CurrentZone(zone);
    if (!z || !point || !z->active) return false;
    f32 dx = point->x - z->centre.x;
    f32 dz = point->z - z->centre.z;
    // Compares squares to avoid a root and ignores height. The edge is outside: dx 3 and dz 4 with
    // radius 5 gives 25 < 25, false.
    return dx * dx + dz * dz < z->radius * z->radius;
}

bool LevelZoneTakeSlot(s32 zone) {
    if (!CurrentZone(zone)) return false;
    LevelZone& z = g_currentLevel->zones[zone];
    // Each success uses up one slot: with a limit of 3 and a counter at 0, three calls succeed and
    // the fourth fails.
    if (!z.active || z.counter >= z.limit) return false;
    z.counter++;
    return true;
}

bool LevelProgressTest(s32 n) {
    // The range test comes before the shift, which keeps the shift count within 0..31.
    return g_currentLevel && n >= 0 && n < 32 && (g_currentLevel->progressBits >> n) & 1u;
}

void LevelLightingUpdate() {
    const ShellRenderHooks& h = g_shellRender;
    f32 blend = h.lightGatherBlend ? h.lightGatherBlend() : 0.0f;
    const RtlLightSet* set = g_shellLevel.levelManagerLightSet ? g_shellLevel.levelManagerLightSet() : nullptr;
    if (set && h.lightSearchAtView) h.lightSearchAtView(set, LEVEL_LIGHTS_MAX, kLightWeight);
    // If the blend reads 0 after the light search, the value taken before it is put back.
    if (h.lightGatherBlend && h.lightGatherSetBlend && h.lightGatherBlend() == 0.0f) h.lightGatherSetBlend(blend);
    if (h.lightGatherPrepare) h.lightGatherPrepare();
    if (h.setAmbient) {
        f32 ambient[4] = {0.0f, 0.0f, 0.0f, kAmbientW};
        if (h.lightGatherAmbient) h.lightGatherAmbient(ambient);
        // The gather hook gets the whole array and may write the fourth value, so it is set again.
        ambient[3] = kAmbientW;
        h.setAmbient(ambient);
    }
}

s32 LevelIdOfName(const char* name) {
    if (!name) return LEVEL_ID_NONE;
    for (s32 i = 0; i < LEVEL_NAME_IDS; ++i)
        if (VxStrICmp(name, g_levelIdNames[i]) == 0) return i;
    return LEVEL_ID_NONE;
}

// The id is returned and also written to out when one is given; without a current level both are
// LEVEL_ID_NONE.
s32 LevelNameIndex(s32* out) {
    s32 id = LevelIdOfName(g_currentLevel ? g_currentLevel->name : nullptr);
    if (out) *out = id;
    return id;
}

s32 LevelRequestByName(const char* name) { return Request(LevelIndexByName(name)); }
s32 LevelRequestByIndex(s32 index) { return Request(index); }

// Only forgets the pointers; the records' memory belongs to the allocation cursor they came from.
// The next LEVELSAVAIL block then makes a new record.
void LevelListReset() {
    g_levelListHead = nullptr;
    g_levelsAvail = nullptr;
}

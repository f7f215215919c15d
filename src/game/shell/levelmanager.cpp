// levelmanager: the level manager, the start screen and the level's light
// helpers.
#include "game/shell/levelmanager.h"

#include <cstdio>

#include "game/shell/creatureshooks.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/guihooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shellhooks.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxstr.h"

// Set by the constructor and cleared by the destructor, so it is null while no manager exists and
// readers must check it.
LevelManager* g_levelManager = nullptr;
// Nonzero once the start screen has opened its page; entering or leaving the start screen clears
// it.
u8 g_startScreenConfirmTaken = 0;

namespace {

constexpr int kLightSetRoomValue = 8;
constexpr u32 kDebugStartScreen = 0x4000;
constexpr u32 kDebugCheatEntry = 0x40000;
constexpr f32 kAmbientW = 128.0f;  // the renderer's ambient word, as the level lighting passes it
constexpr f32 kSpecularAxis = 0.57735f;

// This buffer and the next back the returned names: a second call overwrites the text that an
// earlier result points to, so copy it if it must last.
char g_pathWithSlash[VX_FILE_NAME_MAX];
char g_lightSetName[LEVEL_LIGHT_NAME_SIZE];
VxVec g_keptDirection;
// Nothing here sets this back to false, so a kept direction stays readable until a newer one
// replaces it.
bool g_keptDirectionSet = false;
f32 g_keptAmbient[4];

}  // namespace

LevelManager::LevelManager(u8** cursor, u8* limit) {
    type = QL_LEVELMANAGER;
    g_levelManager = this;
    LoadLightSet(0, cursor, limit);
}

LevelManager::~LevelManager() {
    // A newer manager may already have taken the global, and destroying the older one must not
    // clear it.
    if (g_levelManager == this) g_levelManager = nullptr;
}

// The pointer is cleared before the checks, so an early return after that leaves null and not the
// set of an earlier level. With reuse nonzero the current set is kept as it is.
void LevelManager::LoadLightSet(int reuse, u8** cursor, u8* limit) {
    if (reuse) return;
    lightSet = nullptr;
    const LevelRecord* r = g_currentLevel;
    if (!r || !g_shellRender.lightSetLoad) return;
    if (g_shellRender.lightSetRoom && !g_shellRender.lightSetRoom(cursor, limit, kLightSetRoomValue)) return;
    char name[VX_FILE_NAME_MAX];
    // With the data path levels/city and the default scene main this gives levels/city/main.rtl,
    // or levels/city/main_360.rtl with the next-generation data.
    int n = std::snprintf(name, sizeof name, "%s/%s.rtl", r->dataPath ? r->dataPath : "", LevelLightSetName());
    // snprintf returns the length the full text needs, so a value of the buffer size or more means
    // the name was cut short; nothing is loaded then.
    if (n <= 0 || n >= (int)sizeof name) return;
    lightSet = g_shellRender.lightSetLoad(name, cursor, limit);
}

// The settings come from g_currentLevel and not from the record passed in, so the current level
// must be set before the modules are entered. The player is moved to the identity matrix even when
// there is no current level.
void LevelManager::EnterLevel(LevelRecord* record, u8** cursor, u8** end) {
    (void)record, (void)cursor, (void)end;
    Creature* player = g_gameState.player;
    if (player && g_shellCreature.teleport) g_shellCreature.teleport(player, &VxMtxIdentity, 1);
    const LevelRecord* r = g_currentLevel;
    if (!r) return;
    LevelState& ls = g_levelState;
    for (int i = 0; i < LEVEL_BLOOM_WORDS; ++i) ls.bloom[i] = r->bloom[i];
    for (int i = 0; i < LEVEL_SHADOW_WORDS; ++i) ls.shadow[i] = r->shadow[i];
    ls.textureFilter = r->textureFilter;
    ls.textureFilterMode = r->textureFilterMode;
    ls.tint[0] = r->tint;
    ls.tint[1] = r->tintColour;
    ls.tint[2] = r->tintMode;
    // A colour of 0 counts as not given and becomes 0x80000000.
    ls.backgroundColour = r->backgroundColour ? r->backgroundColour : 0x80000000u;
}

void LevelManager::ExitLevel(LevelRecord* record, int flag) {
    (void)record, (void)flag;
    LevelState& ls = g_levelState;
    for (int i = 0; i < LEVEL_BLOOM_WORDS; ++i) ls.bloom[i] = ls.bloomDefaults[i];
    for (int i = 0; i < LEVEL_SHADOW_WORDS; ++i) ls.shadow[i] = ls.shadowDefaults[i];
    ls.textureFilter = ls.textureFilterDefault;
    ls.textureFilterMode = ls.textureFilterModeDefault;
    for (int i = 0; i < 3; ++i) ls.tint[i] = ls.tintDefaults[i];
    // Undoes a change of character made during the level, so the next visit begins with the
    // record's start character.
    if (LevelRecord* r = g_currentLevel) r->playerCharacter = r->startCharacter;
    if (g_shellAdvert.zoneLeave) g_shellAdvert.zoneLeave();
}

void LevelManager::Process(ThingContext* context, VxPad** pads) {
    (void)context, (void)pads;
    if (g_shellRender.lightSetUpdate) g_shellRender.lightSetUpdate(GameFrameTime);
}

// Null stands both for no manager and for a manager whose set was not loaded.
const RtlLightSet* LevelManagerLightSet() {
    return g_levelManager ? static_cast<const RtlLightSet*>(g_levelManager->lightSet) : nullptr;
}

// ---- the start screen ----------------------------------------------------------

// The level's entry and exit run in the loader's job, while the loading
// frames read the level state's debug word: the words are the main thread's.
void StartScreen::EnterLevel(LevelRecord* record, u8** cursor, u8** end) {
    (void)record, (void)cursor, (void)end;
    // The lambda captures nothing and touches only globals, so it does not depend on how long the
    // arguments live.
    VxBGOnMainThread([] {
        g_levelState.debugBits |= kDebugStartScreen;
        g_startScreenConfirmTaken = 0;
        g_levelState.startScreen = 0;
    });
}

void StartScreen::ExitLevel(LevelRecord* record, int flag) {
    (void)record, (void)flag;
    VxBGOnMainThread([] {
        g_levelState.startScreen = 1;
        // Only the start-screen bit is removed; the cheat-entry bit is left as it is.
        g_levelState.debugBits &= ~kDebugStartScreen;
        g_startScreenConfirmTaken = 0;
    });
}

// The page is opened once, on the first step where LevelStateMenuInputReady(1) is false. A start
// byte of 0 gives the press-start window and switches on the cheat entry; another value goes
// straight to a frontend page.
void StartScreen::PreProcess(ThingContext* context, VxPad** pads) {
    (void)context, (void)pads;
    LevelState& ls = g_levelState;
    if (!g_startScreenConfirmTaken && !LevelStateMenuInputReady(1)) {
        u8 start = g_shellHud.startByte ? g_shellHud.startByte() : 0;
        if (start == 0) {
            if (g_shellGui.openWindow) g_shellGui.openWindow("press_start_screen", 1);
            ls.debugBits |= kDebugCheatEntry;
        } else if (g_shellFrontend.frontEndOpenPage) {
            g_shellFrontend.frontEndOpenPage(g_shellHud.pageByte ? g_shellHud.pageByte() : 0);
        }
        // Set even when a hook was absent, so the opening is not tried again on the next step.
        g_startScreenConfirmTaken = 1;
    }
    // Outside the one-time block, so the cheat entry runs on each later step while its bit is set,
    // starting with the step that set it.
    if ((ls.debugBits & kDebugCheatEntry) && g_shellPlay.cheatEntryStep) g_shellPlay.cheatEntryStep();
}

// ---- path and light helpers --------------------------------------------------------

const char* LevelPathWithSlash() {
    const char* path = g_currentLevel && g_currentLevel->path ? g_currentLevel->path : "";
    int n = VxStrLen(path);
    bool slash = n > 0 && (path[n - 1] == '/' || path[n - 1] == '\\');
    // The path is passed as an argument and not as the format, so a percent sign in it does no
    // harm. A path levels/city becomes levels/city/, one that already ends in a slash is kept, and
    // an empty path gives a lone slash.
    std::snprintf(g_pathWithSlash, sizeof g_pathWithSlash, slash ? "%s" : "%s/", path);
    return g_pathWithSlash;
}

const char* LevelLightSetName() {
    const char* name = g_currentLevel && g_currentLevel->defaultSceneName ? g_currentLevel->defaultSceneName : "";
    bool nextGen = (g_levelState.gameFlags & GAME_FLAG_NEXTGEN) != 0;
    std::snprintf(g_lightSetName, sizeof g_lightSetName, nextGen ? "%s_360" : "%s", name);
    return g_lightSetName;
}

// The ambient colour, the specular light and the kept direction are handled independently of the
// directional lights. A specular colour with mode 0 neither sets a specular light nor replaces the
// kept direction.
void LevelLightsApply(const VxVec* directions, const f32 (*colours)[3], int count, const f32* ambient,
                      const f32* specular, f32 specularIntensity, int specularMode) {
    const ShellRenderHooks& h = g_shellRender;
    if (h.storeDirectionalLights) h.storeDirectionalLights(directions, colours, count);
    if (ambient) {
        g_keptAmbient[0] = ambient[0];
        g_keptAmbient[1] = ambient[1];
        g_keptAmbient[2] = ambient[2];
        g_keptAmbient[3] = kAmbientW;
        if (h.setAmbient) h.setAmbient(g_keptAmbient);
    }
    if (specular && specularMode != 0) {
        if (!h.setSpecularLight) return;
        if (specularMode == 2) {
            VxVec axis = {kSpecularAxis, kSpecularAxis, kSpecularAxis};
            h.setSpecularLight(&axis, specular, specularIntensity);
        } else {
            h.setSpecularLight(nullptr, specular, 0.0f);
        }
    } else if (!specular && directions) {
        // The first entry is read whatever count says, so a caller that passes directions without
        // a specular colour needs at least one element in the array.
        g_keptDirection = directions[0];
        g_keptDirectionSet = true;
    }
}

// A null out is allowed and turns the call into a plain question; out is left untouched when
// nothing was kept.
bool LevelLightsKeptDirection(VxVec* out) {
    if (g_keptDirectionSet && out) *out = g_keptDirection;
    return g_keptDirectionSet;
}

// levelstate: the game's run state across levels.
//
// One static object, constructed before the game's main and never
// destroyed. The options fill its switches, the start-up and the level
// cycle call its steps in a fixed order, and every game module reads it.
// The paused word changes only at the end of a frame's process stage
// (LevelStateApplyPause), so the whole frame sees one pause value.
//
// Memory marks measure the heap: a mark opens at the cursor and closes with
// a name (at most 15 characters); at most 80 are kept. The marks of the
// global start-up stay for the run; a level's marks are dropped when it
// exits.
//
// Threads: the main thread owns the object, except that the loader job runs
// the load, enter and enter-level steps and their marks while the main
// thread only draws the loading screen.
#include "game/shell/levelstate.h"

#include <cstring>

#include "game/shell/framestate.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gametime.h"
#include "game/shell/guihooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelheap.h"
#include "game/shell/loadhandshake.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shellhooks.h"
#include "game/shell/worldhooks.h"
#include "pc/pcconfig.h"
#include "pc/vxpad.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

// Brace-initialising a union sets its first member, here u, so F and U let a constant table say
// which member each word is written through.
constexpr LevelWord F(f32 f) {
    LevelWord w{};
    w.f = f;
    return w;
}
constexpr LevelWord U(u32 u) {
    LevelWord w{};
    w.u = u;
    return w;
}

// Readers reach these words by index, so their order is part of the contract: word 3 holds 180 and
// word 15 holds 45.
constexpr LevelWord kBloomDefaults[LEVEL_BLOOM_WORDS] = {
    U(0), U(0), U(0), F(180.0f), F(1.0f), F(1.0f), U(0), U(0), F(1.0f), U(0), U(0),
    U(0), F(1.0f), U(0), F(1.0f), F(45.0f), U(0), F(1.0f), U(0), F(1.0f), U(0),
};
// Word 0 is the on switch, and words 3 to 14 are the floats that LevelStateApplyShadowSettings
// hands to the renderer.
constexpr LevelWord kShadowDefaults[LEVEL_SHADOW_WORDS] = {
    U(1),      F(326.0f),  F(260.0f), F(0.607f), F(0.001f), F(47.222f), F(0.767f), F(150.0f),
    F(160.0f), F(2.0f),    F(6.0f),   F(0.15f),  F(0.15f),  F(0.001f),  F(0.0015f), F(0.3f),
};

// Indexed by the value of VxGetLanguage, so the order must not change. Entry 18 is the US variant,
// which LanguageCode can fold into ENG.
const char* const kLanguageCodes[19] = {
    "JPN", "ENG", "FRE", "SPA", "GER", "ITA", "DUT", "POR", "DAN", "GRE",
    "CZE", "POL", "RUS", "KOR", "SWE", "NOR", "BRA", "FIN", "USA",
};
constexpr int kLanguageFrench = 2;
constexpr int kLanguageUsEnglish = 18;

constexpr int kBootLast = 7;
constexpr int kSystemMessageFirst = 1000;
constexpr int kSystemMessageLast = 1026;
constexpr int kBootMessage = 1011;

// The texts of the in-game debug options, paired with their debug bits.
struct DebugFlagName {
    const char* name;
    u32 bit;
};
// The trailing blanks belong to the keys: LevelStateSetFlagOption compares the whole text.
const DebugFlagName kDebugFlagNames[] = {
    {"1. Draw FPS ", 0x8},          {"2. Draw Player Coords ", 0x10}, {"3. Unlock All  ", 0x20},
    {"4. Unlimited Ammo ", 0x40},   {"5. No Police Response", 0x80},  {"6. Disable AI Control", 0x100},
    {"7. Show Shields ", 0x200},    {"8. Slow Motion ", 0x8000},
};

// Shared by all callers of PadButtonsWithStick, whichever pad they pass, because it holds the
// button word of the last successful call.
u32 g_previousStickButtons = 0;
// One skip word per block kind, so a LANGUAGE block inside an applied PLATFORM block does not
// disturb the outer block's state.
u32 g_platformSkip = 0;
u32 g_languageSkip = 0;

// While a block is skipped its table is on top of the parser's stack. It knows just the end
// keyword, so the lines in between run no handler.
const VxFParCmd kPlatformSkip[] = {{"ENDPLATFORM", ENDPLATFORM}, {nullptr, nullptr}};
const VxFParCmd kLanguageSkip[] = {{"ENDLANGUAGE", ENDLANGUAGE}, {nullptr, nullptr}};

}  // namespace

LevelState g_levelState;
FrameStepHold g_frameStepHold = {0, 0, 0};

// The working blocks and their defaults start out equal. The defaults are kept apart so that a
// changed bloom or shadow block still has its original values beside it.
LevelState::LevelState() {
    std::memcpy(bloomDefaults, kBloomDefaults, sizeof bloomDefaults);
    std::memcpy(bloom, kBloomDefaults, sizeof bloom);
    std::memcpy(shadowDefaults, kShadowDefaults, sizeof shadowDefaults);
    std::memcpy(shadow, kShadowDefaults, sizeof shadow);
    gameFlags &= ~(GAME_FLAG_LOADING_INPUT | GAME_FLAG_EXIT_HELD | GAME_FLAG_SAVED | GAME_FLAG_NEXTGEN | 0x20000u);
    debugBits &= ~(DEBUG_NO_PACK | DEBUG_FORCE_PACK | DEBUG_ASYNC);
    debugBits |= DEBUG_VIBRATION;
}

// ---- frame-step hold ---------------------------------------------------------

u32 FrameStepQuery(u32 pausedOrCutScene) {
    // Each call counts as one frame, so call this once per frame. With holdFrame 2, the first two
    // calls return the argument unchanged; the third finds count at 2, sets hold and returns the
    // argument with bit 0 set.
    FrameStepHold& h = g_frameStepHold;
    if (h.holdFrame && h.count >= h.holdFrame) h.hold = 1;
    // Paused frames are not counted, so the hold comes after holdFrame running frames. This tests
    // the applied pause, not the requested one.
    if (!g_debugPause && !g_levelState.paused && !h.hold) h.count++;
    return h.hold ? (pausedOrCutScene | 1u) : pausedOrCutScene;
}

void FrameStepReset() {
    // holdFrame stays, so the same number of running frames leads to the next hold.
    g_frameStepHold.count = 0;
    g_frameStepHold.hold = 0;
}

// ---- start-up ----------------------------------------------------------------

void LevelStateGameInit(u8** cursor, u8* end) {
    LevelState& ls = g_levelState;
    if (g_shellSave.setup) g_shellSave.setup();
    if (g_shellSave.bonusContentCreate) g_shellSave.bonusContentCreate();
    // LevelStateQueueModel drops its requests while either array is null, so models can be queued
    // only after this step.
    ls.queuedMatrices = static_cast<VuMtx*>(LevelHeapAllocAt(cursor, end, LEVEL_QUEUED_MATRIX_BYTES, false));
    ls.queuedModels =
        static_cast<const QueuedModelList**>(LevelHeapAllocAt(cursor, end, LEVEL_QUEUED_MODEL_BYTES, false));
    ls.queuedModelCount = 0;
    // The shadow view is the renderer's object; it can only be made once the
    // renderer is reachable, which is after the hardware start-up.
    if (!ls.shadowView && g_shellRender.shadowViewCreate) {
        ls.shadowView = g_shellRender.shadowViewCreate();
        // LevelStateApplyShadowSettings does nothing while there is no view, so a new view must be
        // given the current block here. A later call of this function keeps the view it finds.
        LevelStateApplyShadowSettings(ls.shadow);
    }
}

// ---- per frame -------------------------------------------------------------------

void LevelStateBootBegin() {
    // Leaves any step but 0 alone, so a repeated call cannot restart a sequence already under way.
    if (g_levelState.bootStep == 0) g_levelState.bootStep = 1;
}

void LevelStateBootStep(VxPad* pad) {
    LevelState& ls = g_levelState;
    if (g_shellSave.frameStep) g_shellSave.frameStep(pad);
    // Moves at most one step per call. Steps 1 to 3 just let frames pass, 4 and 5 wait on a
    // condition, and 0 and 7 stay where they are.
    switch (ls.bootStep) {
        case 1:
        case 2:
        case 3: ls.bootStep++; break;
        case 4:
            // The save check starts on the one call that leaves step 4, so it is not started again
            // while step 5 polls it.
            if (ls.gameFlags & GAME_FLAG_STRINGS_LOADED) {
                ls.bootStep = 5;
                if (g_shellSave.bootCheckStart) g_shellSave.bootCheckStart();
            }
            break;
        case 5:
            // Without a memory card, or without a hook to ask, the step passes at once; otherwise
            // bootCheckDone is asked on each call until it returns true.
            if ((ls.debugBits & DEBUG_NO_MEMCARD) || !g_shellSave.bootCheckDone || g_shellSave.bootCheckDone())
                ls.bootStep = 6;
            break;
        case 6: ls.bootStep = 7; break;
        default: break;
    }

    // During a load the loader's done word decides. A requested level counts as ready unless
    // GAME_FLAG_LOADING_INPUT is set, and otherwise a game menu must be open and accepting input.
    bool input;
    if (ls.gameFlags & GAME_FLAG_LOADING)
        input = LoaderDone();
    else if ((ls.gameFlags & GAME_FLAG_LEVEL_REQUESTED) && !(ls.gameFlags & GAME_FLAG_LOADING_INPUT))
        input = true;
    else
        input = LevelStateMenuInputReady(1);
    if (ls.bootStep >= 3 && input && g_shellController.deviceWatch) g_shellController.deviceWatch(pad);

    // kBootMessage lies within the system range, so while it or another system message is on top
    // no further one is pushed. A paused level gets the message only if a game menu can take
    // input.
    if (ls.bootStep == kBootLast && (!ls.paused || LevelStateMenuInputReady(1)) && g_shellFrontend.menuMessagePagesReady &&
        g_shellFrontend.menuMessagePagesReady() && g_shellFrontend.menuPushMessage) {
        int top = g_shellFrontend.menuTopMessage ? g_shellFrontend.menuTopMessage() : -1;
        if (top < kSystemMessageFirst || top > kSystemMessageLast) g_shellFrontend.menuPushMessage(kBootMessage);
    }
}

void LevelStateApplyPause() {
    // Requests overwrite each other during the frame, so the last one wins. An active front end is
    // told the value on every call, even when it has not changed.
    g_levelState.paused = g_levelState.requestedPause;
    if (FrontEndActive() && g_shellFrontend.frontEndSetPaused) g_shellFrontend.frontEndSetPaused(g_levelState.paused);
}

void LevelStateQueueModel(const VuMtx* matrix, const QueuedModelList* model) {
    LevelState& ls = g_levelState;
    // The matrix is copied but the model is kept as a pointer, so the list and its entries must
    // stay valid until LevelStateDrawQueuedModels has run. A null model still takes a slot and is
    // skipped when drawing.
    if (!matrix || !ls.queuedMatrices || !ls.queuedModels || ls.queuedModelCount >= LEVEL_QUEUED_MODELS) return;
    ls.queuedMatrices[ls.queuedModelCount] = *matrix;
    ls.queuedModels[ls.queuedModelCount] = model;
    ls.queuedModelCount++;
}

void LevelStateDrawQueuedModels() {
    LevelState& ls = g_levelState;
    RenderStageReset();
    for (int i = 0; i < ls.queuedModelCount && i < LEVEL_QUEUED_MODELS; ++i) {
        const QueuedModelList* model = ls.queuedModels[i];
        if (!model || model->count <= 0 || !model->entries) continue;
        // Starts from the last entry as the fallback. Factors 3.0, 0.8, 0.2 select the 0.8 entry,
        // while 3.0, 2.0 match nothing and leave the 2.0 entry.
        const QueuedModelEntry* entry = &model->entries[model->count - 1];
        if (model->count > 1) {
            for (int e = 0; e < model->count; ++e)
                if (model->entries[e].factor <= 1.0f) {
                    entry = &model->entries[e];
                    break;
                }
        } else {
            entry = &model->entries[0];
        }
        VuMtx& m = ls.queuedMatrices[i];
        // Forces the fourth component of the rows to 0, 0, 0, 1, whatever was queued. This changes
        // the queue's copy, so the caller's matrix is untouched.
        m.m[3] = m.m[7] = m.m[11] = 0.0f;
        m.m[15] = 1.0f;
        if (g_shellRender.specialDraw) g_shellRender.specialDraw(entry->special, &m);
    }
    RenderStageEnd();
    // Empties the queue even when entries were skipped; otherwise they would be drawn again next
    // frame and use up its 64 slots.
    ls.queuedModelCount = 0;
}


// ---- queries -------------------------------------------------------------------------

u32 LevelStateRequestPause(u32 value) {
    // LevelStateIsPaused keeps returning the old value until LevelStateApplyPause copies this one.
    g_levelState.requestedPause = value;
    return value;
}

u32 LevelStateIsPaused() { return g_levelState.paused; }

bool LevelStateShadowMapsOn() {
    const LevelState& ls = g_levelState;
    return VxPcConfig.ShadowsEnabled && VxPcConfig.ShadowMethod == 2 && ls.shadowView &&
           g_shellRender.shadowViewIsOn && g_shellRender.shadowViewIsOn(ls.shadowView);
}

void LevelStateApplyShadowSettings(const LevelWord* block) {
    if (!block || !g_levelState.shadowView || !g_shellRender.shadowViewApply) return;
    f32 parameters[12];
    // Words 3 to 14 become parameters 0 to 11, so the default block sends 0.607 first and 0.0015
    // last. Words 1, 2 and 15 are not passed on, and the block must hold at least 15 words.
    for (int i = 0; i < 12; ++i) parameters[i] = block[3 + i].f;
    g_shellRender.shadowViewApply(g_levelState.shadowView, parameters, block[0].u != 0);
}

const char* LanguageCode(int usa) {
    int id = VxGetLanguage();
    if (id < 0 || id > kLanguageUsEnglish) return nullptr;
    // US English reads as plain English unless the caller asks for the distinction: id 18 gives
    // "ENG" for usa 0 and "USA" otherwise.
    if (id == kLanguageUsEnglish && !usa) return "ENG";
    return kLanguageCodes[id];
}

const char* LevelStateLanguageFolder(int usa) {
    // The result lives in g_levelState and is overwritten by the next call, so copy it if it must
    // last.
    char* out = g_levelState.languageFolder;
    const char* code = LanguageCode(usa);
    if (!code) {
        // An unknown language gives an empty string rather than null, so the result can still be
        // put in front of a file name.
        out[0] = 0;
        return out;
    }
    VxStrNCpy(out, code, (int)sizeof g_levelState.languageFolder - 1);
    VxStrCat(out, "\\");
    return out;
}

// There is one open start, so marks cannot nest: a second start replaces the first.
void LevelStateMemMarkStart() { g_levelState.openMarkStart = (uintptr_t)g_heapCursor; }

void LevelStateMemMarkEnd(const char* name) {
    LevelState& ls = g_levelState;
    // Once the table is full further marks are dropped, and those already recorded stay as they
    // are.
    if (ls.memMarkCount < 0 || ls.memMarkCount >= LEVEL_MARK_MAX) return;
    LevelStateMemMark& m = ls.marks[ls.memMarkCount++];
    VxStrNCpy(m.name, name ? name : "", LEVEL_MARK_NAME_SIZE);
    // The start stays set after closing, so a second end without a new start measures from the
    // same point.
    m.start = ls.openMarkStart;
    m.stop = (uintptr_t)g_heapCursor;
    m.used = (u32)(m.stop - m.start);
}

void LevelStateSetControlsFlag(int on) {
    // gameFlags is atomic and the loader changes it too. These compound operators are single
    // read-modify-write steps; a separate load and store could lose a bit the loader sets in
    // between.
    if (on)
        g_levelState.gameFlags |= GAME_FLAG_EXIT_HELD;
    else
        g_levelState.gameFlags &= ~GAME_FLAG_EXIT_HELD;
}

void PadButtonsWithStick(const VxPad* pad, u32* buttons, u32* pressed) {
    if (!pad || !buttons || !pressed) return;
    u32 b = pad->buttons;
    u8 x = pad->sticks[0], y = pad->sticks[1];
    // The stick rests near 128, and values from 64 to 192 count as centred: 63 is left, 193 is
    // right. On the second axis low values give 0x1000 and high ones 0x4000.
    if (x < 128 - 64)
        b |= 0x8000;
    else if (x > 128 + 64)
        b |= 0x2000;
    if (y < 128 - 64)
        b |= 0x1000;
    else if (y > 128 + 64)
        b |= 0x4000;
    *buttons = b;
    *pressed = b & ~g_previousStickButtons;
    // Remembering the stick bits with the buttons makes a held direction count as pressed once. A
    // second call with unchanged input reports nothing pressed.
    g_previousStickButtons = b;
}

bool LevelStateMenuInputReady(int test) { return test && GameMenuCount() > 0 && !GameMenuInputBlocked(); }

s32 AwardFlagSet(s32 n) {
    // A nonzero cheat word is returned in place of n and no award is set. This comes before the
    // range check, so a bad n gives no warning then.
    u32 cheats = g_shellPlay.cheatWord ? g_shellPlay.cheatWord() : 0;
    if (cheats) return (s32)cheats;
    if (n < 0 || n >= LEVEL_AWARD_FLAGS) {
        VX_WARNING("award flag %d outside 0..%d", n, LEVEL_AWARD_FLAGS - 1);
        return n;
    }
    // Without award storage nothing is recorded, yet n is still returned, so the return value does
    // not prove that the flag was set.
    if (u8* flags = g_shellPlay.awardFlags ? g_shellPlay.awardFlags() : nullptr) flags[n] = 1;
    return n;
}

s32 LevelStateSetFlagOption(const char* text) {
    // Looks the bit up and leaves debugBits alone; applying it is up to the caller.
    if (!text) return -1;
    for (const DebugFlagName& d : kDebugFlagNames)
        if (VxStrICmp(text, d.name) == 0) return (s32)d.bit;
    return -1;
}

// ---- PLATFORM and LANGUAGE blocks -------------------------------------------------------

namespace {

// A block for one data generation or one language: the words of its line
// decide; when none applies, its lines are skipped up to the end keyword.
void BlockStart(VxFPar* parser, u32* skip, const VxFParCmd* skipTable, bool (*applies)(const char* word)) {
    *skip = 0;
    // The first word that applies ends the search, and a semicolon starts a comment. A line with
    // no words applies to nothing, so its block is skipped.
    while (VxFParGetWord(parser) > 0) {
        if (parser->word[0] == ';') break;
        if (applies(parser->word)) return;
    }
    *skip = 1;
    VxFParPushCommands(parser, skipTable);
}

void BlockEnd(VxFPar* parser, u32* skip) {
    // A block that applied pushed no table, so popping here would remove the caller's own.
    if (!*skip) return;
    VxFParPopCommands(parser);
    *skip = 0;
}

bool PlatformApplies(const char* w) {
    if (g_levelState.gameFlags & GAME_FLAG_NEXTGEN) return VxStrICmp(w, "NEXTGEN") == 0;
    return VxStrICmp(w, "CURRGEN") == 0 || VxStrICmp(w, "CURRENTGEN") == 0;
}

// Knows just "french" and "!french"; a block naming any other language is skipped whatever the
// current language is.
bool LanguageApplies(const char* w) {
    return VxGetLanguage() == kLanguageFrench ? VxStrICmp(w, "french") == 0 : VxStrICmp(w, "!french") == 0;
}

}  // namespace

void PLATFORM(VxFPar* parser, void*) { BlockStart(parser, &g_platformSkip, kPlatformSkip, PlatformApplies); }
void ENDPLATFORM(VxFPar* parser, void*) { BlockEnd(parser, &g_platformSkip); }
void LANGUAGE(VxFPar* parser, void*) { BlockStart(parser, &g_languageSkip, kLanguageSkip, LanguageApplies); }
void ENDLANGUAGE(VxFPar* parser, void*) { BlockEnd(parser, &g_languageSkip); }

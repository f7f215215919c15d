// Cheat codes.
//
// The buffer keeps the codes of the last ten direction presses behind a
// zero byte, so it reads as a text; a code is found as a part of that text.
// A place without a press holds a code no press makes: the buffer starts
// so, and is filled so again after a match, so the same presses cannot
// match twice.
#include "game/shell/cheats.h"

#include <cstring>

#include "game/shell/altskins.h"
#include "game/shell/bonuscontent.h"
#include "game/shell/completion.h"
#include "game/shell/framestate.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/guihooks.h"
#include "game/shell/levellist.h"
#include "game/shell/levelstate.h"
#include "game/shell/shellhooks.h"
#include "pc/vxpad.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// Clearing the struct leaves no cheat applied. The buffer must then be filled, because a zero byte
// inside it would end the text early and hide the presses behind it.
CheatState Fresh() {
    CheatState s = {};
    std::memset(s.buffer, CHEAT_SPENT, sizeof s.buffer);
    return s;
}

}  // namespace

CheatState g_cheatState = Fresh();

// A row lists its presses oldest first, in the values CheatInput makes. The unused bytes are zero
// and end the row for the text search, so a code must stay shorter than CHEAT_BUFFER. The row
// number is also the cheat's bit in the mask and its case in CheatApply.
const char g_cheatCodes[CHEAT_COUNT][CHEAT_BUFFER] = {
    {4, 2, 2, 8, 1, 4, 8},    {1, 8, 8, 2, 4, 1, 1, 4}, {2, 2, 1, 8, 8, 4, 1}, {8, 4, 8, 4, 1, 1, 8},
    {1, 2, 1, 8, 4, 8, 1},    {4, 1, 2, 2, 4, 8, 2},    {2, 2, 8, 4, 1, 1, 2}, {4, 4, 2, 1, 2, 8, 2},
    {2, 4, 8, 4, 2, 1, 1},    {1, 8, 1, 4, 2, 8, 8},
};

namespace {

constexpr u32 kDebugUnlimitedAmmo = 0x40;
constexpr u32 kDebugNoPolice = 0x80;
// The bonus character (and skin entry) each of cheats 4 to 8 unlocks.
constexpr s32 kCheatCharacter[5] = {1, 4, 3, 0, 2};

void UnlockCharacter(s32 i) {
    // The skin entry is set separately below, so it is unlocked even when the bonus object or the
    // character item does not exist.
    if (BonusContent* bc = BonusContentGet())
        if (BonusItem* item = bc->GetItem(BONUS_LIST_CHARACTER, i)) item->SetUnlocked(true);
    if (i >= 0 && i < ALTERNATE_SKINS) g_alternateSkins[i].unlocked = 1;
}

void UnlockEveryLevel() {
    const LevelsAvailRecord* a = g_levelsAvail;
    // Limits the count to LEVELS_AVAIL_MAX; without a level table it is 0 and only the flag at the
    // end is set.
    s32 n = a ? (a->levelCount < LEVELS_AVAIL_MAX ? a->levelCount : LEVELS_AVAIL_MAX) : 0;
    for (s32 i = 0; i < n; ++i) {
        LevelRecord* r = a->records[i];
        if (!r) continue;
        r->unlocked = 1;
        // A name containing either word gets 1 objective done; every other record, even one
        // without a name, gets 4.
        bool single = r->name && (VxStrIStr(r->name, "Boss") || VxStrIStr(r->name, "Hexamar"));
        r->objectivesDone = single ? 1 : 4;
    }
    g_levelState.gameFlags |= GAME_FLAG_CHEAT_LEVELS;
}

}  // namespace

// Forgets the presses and which cheats were applied, not their effects: debug bits and unlocks
// stay, and each cheat can be applied again.
void CheatStateReset(CheatState* state) {
    if (state) *state = Fresh();
}

void CheatApply(CheatState* state, int k, bool show) {
    if (!state || k < 0 || k >= CHEAT_COUNT || (state->mask & (1u << k))) return;
    // Marked before the effect, so a cheat is applied once until the state is reset.
    state->mask |= 1u << k;
    if (show && g_shellFrontend.frontEndCheatNotice) g_shellFrontend.frontEndCheatNotice(k == 4 ? 1 : 0);
    switch (k) {
        case 0: g_levelState.debugBits |= DEBUG_GOD_MODE; break;
        case 1: UnlockEveryLevel(); break;
        case 2: g_levelState.debugBits |= kDebugUnlimitedAmmo; break;
        case 3: g_levelState.debugBits |= kDebugNoPolice; break;
        case 4:
        case 5:
        case 6:
        case 7:
        // For example, cheat 5 reads entry 1 of the table and unlocks character 4.
        case 8: UnlockCharacter(kCheatCharacter[k - 4]); break;
        case 9:
            LevelUnlockByName("hexamar");
            LevelUnlockByName("hexamarMrvi");
            g_levelState.gameFlags |= GAME_FLAG_HOMEWORLD;
            break;
        default: break;
    }
}

bool CheatMatch(CheatState* state) {
    if (!state) return false;
    state->end = 0;
    const char* text = reinterpret_cast<const char*>(state->buffer);
    for (int k = 0; k < CHEAT_COUNT; ++k) {
        // An applied cheat is passed over, so entering it again neither shows the notice nor
        // clears the buffer.
        if (state->mask & (1u << k)) continue;
        if (!VxStrStr(text, g_cheatCodes[k])) continue;
        CheatApply(state, k, true);
        std::memset(state->buffer, CHEAT_SPENT, sizeof state->buffer);
        return true;
    }
    return false;
}

void CheatInput(CheatState* state) {
    const VxPad* pad = g_padPointers[0];
    if (!state || !pad) return;
    // One call stores at most one press. When several directions arrive together, the first in the
    // order 1, 2, 4, 8 wins.
    u32 pressed = pad->pressed;
    u8 code;
    if (pressed & CHEAT_BUTTON_1)
        code = 1;
    else if (pressed & CHEAT_BUTTON_2)
        code = 2;
    else if (pressed & CHEAT_BUTTON_4)
        code = 4;
    else if (pressed & CHEAT_BUTTON_8)
        code = 8;
    else
        return;
    // Drops the oldest press and makes room at the end. The ranges overlap, so this has to be
    // memmove.
    std::memmove(state->buffer, state->buffer + 1, CHEAT_BUFFER - 1);
    state->buffer[CHEAT_BUFFER - 1] = code;
    CheatMatch(state);
}

void CheatsInstall() {
    // Starts from a copy of the current table and fills only empty entries, so hooks set earlier
    // survive.
    ShellPlayHooks h = g_shellPlay;
    if (!h.cheatWord) h.cheatWord = [] { return g_cheatState.mask; };
    if (!h.cheatEntryStep) h.cheatEntryStep = [] { CheatInput(&g_cheatState); };
    ShellSetPlayHooks(&h);
}

// The player's and the allies' health panels (see healthwindows.h).
#include "game/hud/windows/healthwindows.h"

#include "game/hud/base/hudview.h"
#include "game/shell/gametime.h"

// Runs the health panels for the player and for allied characters. The character id is the row
// index in this table, so the order of rows must match the ids, with kAllyVyrium at 14. Setup
// picks the window, head and name for an id, Process then runs the easing or the hit flash each
// step, and Update passes the show state on to the GUI window.
const AllyCharacter kAllyCharacterTable[kAllyCharacters] = {
    {"aldrixHead_m", "Aldrix Sovra", 1},
    {"wexboltHead_m", "Wexbolt74", 1},
    {"wexboltHead07_m", "Wexbolt07", 1},
    {"velkrysHead_m", "Velkrys", 2},
    {"zibbetHead_m", "Zibbet", 2},
    {"tamberHead_m", "Tamber", 1},
    {"murkanHead_m", "Murkan", 2},
    {"corvathHead_m", "Corvath", 1},
    {"HackMawHead_m", "HackMaw", 2},
    {"GrundelHead_m", "Grundel", 2},
    {"DraxmoorHead_m", "Draxmoor", 2},
    {"sentraxhead_m", "Sentrax", 2},
    {"wrenlockhead_m", "Wrenlock", 2},
    {"citydestructionhead_m", "Destruction", 0},
    {"vyrium_cube_icon", "Soulvane", 0},
};

namespace {
constexpr const char* kVyriumWindow = "VyriumHealth";
}

PlayerHealthWindow::PlayerHealthWindow() : HUDWindow(kHudNoDescriptor) { Rebind(); }

void PlayerHealthWindow::Rebind() { window = HudFindWindow("Player_Health"); }

void PlayerHealthWindow::Process(int) { SeekFloat(&value, HudPlayerHealthFraction(), SEEK_0_5); }

void PlayerHealthWindow::Update(int show, u8 hudOff) { HudFollow(window, show, hudOff); }

AllyHealthWindow::AllyHealthWindow(const char* name) : HUDWindow(kHudNoDescriptor), windowName(name) {
    window = HudFindWindow(windowName);
}

void AllyHealthWindow::Setup(s32 id) {
    // Character 14 has a window of its own; looking it up on each set-up lets the panel return to
    // its usual window for the next character.
    window = HudFindWindow(id == kAllyVyrium ? kVyriumWindow : windowName);
    scale = 1.0f;
    // Hidden before the range check, so an id outside the table leaves the panel hidden.
    visible = 0;
    character = id;
    if (id < 0 || id >= kAllyCharacters) return;
    const AllyCharacter& row = kAllyCharacterTable[id];
    headIcon = HudFindIcon(row.headIcon);
    name = row.name;
    const u8 playerSide = HudFactionA() ? 1 : 2;
    visible = (row.side == 0 || row.side == playerSide) ? 1 : 0;
}

// A negative timer means no flash. The first request sets 0.5 without counting down; later
// requests count down and wrap back to 0.5.
void AllyHealthWindow::Process(int) {
    const bool request = (flags & kAllyHitRequest) != 0;
    if (flashTimer < 0.0f) {
        if (request) {
            flashTimer = kAllyFlashSeconds;
            flags |= kAllyFlashing;
        }
    } else if (request) {
        flashTimer -= GameFrameTime;
        if (flashTimer <= 0.0f) flashTimer = kAllyFlashSeconds;
    } else {
        flashTimer = -1.0f;
        flags &= ~kAllyFlashing;
    }
    // The request lasts one step, so a hit must set it again before the next Process to keep the
    // flash going.
    flags &= ~kAllyHitRequest;
}

void AllyHealthWindow::Update(int show, u8 hudOff) { HudFollow(window, show, hudOff); }

// Scales the timer to a 0..1 range: 0.5 s gives 1.0 and 0.25 s gives 0.5.
f32 AllyHealthWindow::Flash() const { return flashTimer >= 0.0f ? 2.0f * flashTimer : -1.0f; }

#pragma once
// The base of every HUD window, and the small steps many of them share.
//
// A window sits in one slot of the window list and has three operations:
// process (per-frame work), draw (what it draws itself in the HUD's draw
// pass, with the list's draw scale) and update (told each frame whether its
// bit of the state word is applied, and whether the player switched the HUD
// off). Most windows only follow their bit with a GUI window found by name;
// the GUI system animates and draws it. A window's type picks its row of
// the descriptor table (type 20: none).
//
// Windows are made once, in the memory of the global initialisation, and
// never freed; every binding by name may be null, and every operation then
// does nothing for it.
#include "game/hud/base/huddescriptor.h"
#include "vx2api/vxcore/vxtypes.h"

class GuiWindow;

class HUDWindow {
public:
    explicit HUDWindow(int type);
    virtual ~HUDWindow() = default;
    HUDWindow(const HUDWindow&) = delete;
    HUDWindow& operator=(const HUDWindow&) = delete;

    virtual void Process(int argument);
    virtual void Draw(f32 scale);
    // Base: steps the descriptor's transition; with the HUD off the current
    // state takes the hidden half at once.
    virtual void Update(int show, u8 hudOff);

    HUDDescriptor* descriptor;
};

// The follow operation: a shown window opens its GUI window (animated) when
// it is not open; a hidden one closes it when it is open, at once with the
// HUD off, else animated.
void HudFollow(GuiWindow* window, int show, u8 hudOff);
// The variant that only closes.
void HudFollowCloseOnly(GuiWindow* window, int show, u8 hudOff);
// Closes a GUI window that is open: at once (hudOff) or animated.
void HudClose(GuiWindow* window, u8 atOnce);

// The alpha byte of a colour word: min(128, 128 x value), the other bytes kept.
void HudSetAlphaByte(u32* colour, f32 value);
u32 HudAlphaByte(f32 value);

// The GUI's elements by name, null while there is no GUI manager or no such
// element (windows: top level, hidden databanks included; a missing icon is
// the GUI's default icon, as the GUI answers).
GuiWindow* HudFindWindow(const char* name);
class GuiStyle;
class GuiIcon;
class GuiFont;
GuiStyle* HudFindStyle(const char* name);
GuiIcon* HudFindIcon(const char* name);
GuiFont* HudFindFont(const char* name);

#pragma once
// The HUD's sprite tables: every textured quad the HUD draws by a fixed
// name (radar icons, meter blocks, bars, shields, reticle pieces), bound to
// its GUI icon and style once, after the global GUI file is loaded, so that
// draw code reads the bound records without a look-up.
#include "game/hud/base/hudsprite.h"

class GuiIcon;
class GuiStyle;

constexpr int kRadarSprites = 30;
constexpr int kGabiBlockRows = 5;
constexpr int kGabiBlocksPerRow = 4;

struct HudSpriteTables {
    HudSprite responders[3];  // "police", "military", "ward9"
    HudSprite gabiMeter[2];
    HudSprite gabiBlocks[kGabiBlockRows][kGabiBlocksPerRow];  // block, two dark pieces, glow
    HudSprite gabiSlider;
    HudSprite radar[kRadarSprites];
    HudSprite health[2];  // "health_bar2", "health_bar_back"
    HudSprite nitro;
    HudSprite allyBack;
    HudSprite weapons[2];  // "primary_bar", "secondary_bar"
    HudSprite shields[5];
    HudSprite reticle[4];
};
extern HudSpriteTables g_hudSprites;

// The single bindings beside the tables.
struct HudSpriteGlobals {
    GuiIcon* aldrixHead;
    GuiStyle* redOnClear;
    GuiStyle* greenOnClear;
    GuiStyle* blueOnClear;
    GuiStyle* tintSolidRed;
    GuiStyle* tintSolidGreen;
    GuiStyle* greenOnClear2;
    GuiStyle* lumariBlue;
    GuiStyle* lumariRed;
    GuiStyle* lumariAmber;
    GuiStyle* reticleColour;  // the current reticle colour style
    GuiStyle* named[3];       // "GREENONCLEAR", "REDONCLEAR", "BLUEONCLEAR"
};
extern HudSpriteGlobals g_hudSpriteGlobals;

// Binds every table and the globals; nothing without a GUI manager. The
// radar icons' materials take their render flags here.
void HudSpritesBind();
// The tables back to their names and sizes, unbound.
void HudSpritesReset();
// A record by its icon name (without regard to case) in every table; null
// when none has it.
HudSprite* HudSpriteFind(const char* iconName);
// A radar record by name, null when none.
HudSprite* HudRadarSprite(const char* iconName);
// The record's colour (low 24 bits) with an alpha byte of min(128, a x 128).
u32 HudSpriteColour(const HudSprite& sprite, f32 alpha);

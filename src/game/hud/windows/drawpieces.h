#pragma once
// Small pieces the HUD's draw actions share: the HUD's text block, the combo
// texts, the player's weapon as the ammunition bar reads it, and the sums
// behind the radar's placing, the health bar's flash, the ammunition fill
// and the reticle's five health segments.
#include "vx2api/vxcore/vxtypes.h"

class GuiStyle;
struct RadarDrawItem;

// Texts the HUD owns for its GUI queries, cleared at start.
struct HudTextBlock {
    char subMissionCost[16];
    char health[16];
    char popMessage[64];
    char countdown[16];
    char chapterDesc[64];
    char missionTitle[128];
    f32 ammoPosition[2];
    // Texts others keep and the HUD shows: the offered sub-mission's title
    // and description (the mission modules' drone and damage counts are
    // asked of the missions as they are shown).
    const char* offerTitle;
    const char* offerDescription;
};
extern HudTextBlock g_hudTexts;

constexpr int kComboTexts = 4;
struct HudComboText {
    const char* text;
    GuiStyle* style;
    f32 timer, x, y, targetY, alpha, targetAlpha;
    u8 active;
};
struct HudComboTexts {
    HudComboText entries[kComboTexts];
    int count;
};
extern HudComboTexts g_comboTexts;
// Fades each combo text in, eases it to its place, then lifts and fades it
// out; an entry ends at 3.25 s.
void HudComboStep(f32 dt);

// A weapon of the player as the HUD reads it: its word (capacity in bits 0
// to 8, ammunition left in bits 9 to 17), its recharge times and whether it
// is the selected one.
struct HudWeaponState {
    u32 word;
    f32 rechargeStart, rechargeNow, rechargeLength;
    u8 selected;
};
// Filled by the creatures' glue; null: no weapon, no bar.
struct HudWeaponView {
    bool (*weapon)(int slot, HudWeaponState* out);
};
extern HudWeaponView g_hudWeapons;
s32 HudAmmoLeft(u32 word);
// The ammunition left over the capacity, or while empty the recharge.
f32 HudAmmoFill(const HudWeaponState& state);

// The top left of a radar item in its element of width W and height H: the
// radar is 94 units across, centred.
void RadarItemPlace(const RadarDrawItem& item, f32 W, f32 H, f32* x, f32* y);
// The health bar's colour: towards red for half a second after damage,
// towards grey-white after healing, keeping the style's alpha.
u32 HudHealthColour(u32 base, f32 sinceDamage, f32 sinceHeal);

struct HudSegment {
    f32 fill;
    u32 colour;
};
// Five segments of a fifth of the health each, blended from empty to full.
void HudReticleHealthSegments(f32 health, HudSegment out[5]);

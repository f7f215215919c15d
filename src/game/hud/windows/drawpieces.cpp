// The draw actions' shared pieces (see drawpieces.h).
#include "game/hud/windows/drawpieces.h"

#include "game/hud/windows/radarblips.h"
#include "game/shell/gametime.h"
#include "game/vehicles/base/colourlerp.h"

// Holds the HUD's shared text, combo and weapon state, and does the arithmetic that turns game
// values into positions, fills and colours. The combo step changes its global entries in place;
// the other functions work only from their arguments. Colours keep alpha in the top byte, where
// 128 stands for a fill of 1.0.
HudTextBlock g_hudTexts = {};
HudComboTexts g_comboTexts = {};
HudWeaponView g_hudWeapons = {};

namespace {

u8 AlphaByte(f32 a) {
    f32 v = a * 128.0f;
    return (u8)(v <= 0.0f ? 0 : (v >= 128.0f ? 128 : (int)v));
}


}  // namespace

// Maps x and y from -1..1 onto the 94 units with y flipped, then backs off by the pivot: x -1 in a
// 120 wide element gives 13 for an item of no width.
void RadarItemPlace(const RadarDrawItem& it, f32 W, f32 H, f32* x, f32* y) {
    *x = (W - 94.0f) * 0.5f + (it.x + 1.0f) * 0.5f * 94.0f - it.width * it.pivotX;
    *y = (H - 94.0f) * 0.5f + (1.0f - it.y) * 0.5f * 94.0f - it.height * it.pivotY;
}

u32 HudHealthColour(u32 base, f32 sinceDamage, f32 sinceHeal) {
    const u32 alpha = base & 0xff000000u;
    // The more recent event wins and a tie goes to damage; a negative time counts as no event.
    if (sinceDamage >= 0.0f && sinceDamage < 0.5f && sinceDamage <= sinceHeal)
        return (ColourLerp(base, 0x7f00007fu, 1.0f - sinceDamage / 0.5f) & 0x00ffffffu) | alpha;
    if (sinceHeal >= 0.0f && sinceHeal < 0.5f)
        return (ColourLerp(base, 0x7f7f7f7fu, 1.0f - sinceHeal / 0.5f) & 0x00ffffffu) | alpha;
    return base;
}

s32 HudAmmoLeft(u32 word) { return (s32)((word >> 9) & 0x1ff); }

f32 HudAmmoFill(const HudWeaponState& s) {
    const s32 capacity = (s32)(s.word & 0x1ff), left = HudAmmoLeft(s.word);
    if (left == 0) {
        // Written as a negated test so that a NaN length also returns before the division.
        if (!(s.rechargeLength > 0.0f)) return 0.0f;
        const f32 f = (s.rechargeNow - s.rechargeStart) / s.rechargeLength;
        return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    }
    return capacity > 0 ? (f32)left / (f32)capacity : 0.0f;
}

void HudComboStep(f32 dt) {
    for (HudComboText& c : g_comboTexts.entries) {
        if (!c.active) continue;
        if (c.timer < 0.25f) {
            c.alpha = 4.0f * c.timer;
        } else if (c.timer < 2.25f) {
            SeekFloat(&c.y, c.targetY, SEEK_0_1);
            SeekFloat(&c.alpha, c.targetAlpha, SEEK_0_1);
        } else {
            c.y -= 120.0f * dt;
            // With a target alpha of 1 this falls from 1 at 2.25 s to 0 at 3.25 s, just as the
            // entry ends.
            const f32 a = c.targetAlpha - (c.timer - 2.25f);
            c.alpha = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
        }
        if (c.timer >= 3.25f) {
            c.active = 0;
            if (g_comboTexts.count > 0) --g_comboTexts.count;
        }
        c.timer += dt;
    }
}

void HudReticleHealthSegments(f32 health, HudSegment out[5]) {
    // NaN would pass through both clamps below, and converting it to int is undefined.
    if (!(health == health)) health = 0.0f;
    health = health < 0.0f ? 0.0f : (health > 1.0f ? 1.0f : health);
    const int n = (int)(health * 5.0f);
    for (int i = 0; i < 5; ++i) {
        // Health 0.5 gives n = 2: two full segments, then (0.5 - 0.4) / 0.2 = 0.5 in the third.
        f32 fill = i < n ? 1.0f : (i == n ? (health - 0.2f * (f32)i) / 0.2f : 0.0f);
        fill = fill < 0.0f ? 0.0f : (fill > 1.0f ? 1.0f : fill);
        out[i].fill = fill;
        out[i].colour = (ColourLerp(0xff00ffffu, 0xff00ff00u, fill) & 0x00ffffffu) | ((u32)AlphaByte(fill) << 24);
    }
}


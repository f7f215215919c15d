// The HUD's draw actions and the queries that read the HUD windows' state:
// the radar's layers, the health bars, the dialog text, the response meter
// pieces, the nitro and ammunition bars, the combo texts and the reticle's
// health segments (see hudgui.h). Each does nothing without a GUI manager
// or an element.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/hud/base/huddraw.h"
#include "game/hud/base/hudsprites.h"
#include "game/hud/base/hudview.h"
#include "game/hud/base/hudwindow.h"
#include "game/hud/hud/hud.h"
#include "game/hud/hud/hudwindowlist.h"
#include "game/hud/hudgui.h"
#include "game/hud/windows/dialogtext.h"
#include "game/hud/windows/drawpieces.h"
#include "game/hud/windows/healthwindows.h"
#include "game/hud/windows/hudmap.h"
#include "game/hud/windows/itempanels.h"
#include "game/hud/windows/missiontimer.h"
#include "game/hud/windows/radarblips.h"
#include "game/hud/windows/radarwindow.h"
#include "game/hud/windows/reticle.h"
#include "game/hud/windows/rewardheads.h"
#include "game/hud/windows/scorewindows.h"
#include "game/hud/windows/simplewindows.h"
#include "game/hud/windows/submissionwindows.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levellist.h"
#include "game/shell/levelrecord.h"
#include "game/shell/missionshooks.h"
#include "game/vehicles/base/colourlerp.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guievent.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiwindow.h"
#include "pc/audio.h"
#include "vx2api/vx3d/vxstage.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtext.h"


namespace {

// Draws the radar, bars, dialog and combo texts inside GUI elements and answers queries about HUD
// windows, game state and prepared texts. Actions combine a sprite from g_hudSprites, or an entry
// of g_radarDrawList, with the state of a HUD window and send the quad through the GUI manager,
// while queries go through small Write helpers that hold the rules for null slots and values. Two
// pieces of state live here between calls: whether the radar's masked stage is open, and the last
// health with its flash times. DrawRadarMap must come before DrawMaskedRadarItems, because the
// first opens that stage and the second ends it.
HUDWindowList* List() { return g_hud.windowList; }
constexpr f32 kScreenWidth2D = 640.0f, kScreenHeight2D = 224.0f;
constexpr f32 kRadarBoxScale = 0.93f;
// Must hold before the manager or the element is used; DrawSprite relies on its callers having
// asked.
bool Ready(GuiWindow* w) { return g_guiManager && w; }

// Hands over the pointer without copying, so texts built here go into buffers that outlive the
// call, such as g_hudTexts.
void WriteText(GuiWindow* w, void* value, const char* text) {
    if (Ready(w) && value) *static_cast<const char**>(value) = text;
}
void WriteAlpha(GuiWindow* w, void* value, f32 alpha) {
    // A null slot means the element's own alpha field.
    if (Ready(w)) *(value ? static_cast<f32*>(value) : &w->alpha) = alpha;
}
void WriteStyle(GuiWindow* w, void* value, GuiStyle* style) {
    if (Ready(w) && value && style) *static_cast<GuiStyle**>(value) = style;
}
void WriteIcon(GuiWindow* w, void* value, GuiIcon* icon) {
    // A null icon keeps the present one; with an icon but no slot, the element's own icon field is
    // replaced.
    if (!Ready(w) || !icon) return;
    *(value ? static_cast<GuiIcon**>(value) : &w->icon) = icon;
}
// Full alpha is 128, not 255: 0.5 gives 64, and 1.5 is held at 128. Clamping before the cast keeps
// a negative value from wrapping round to a high byte.
u8 AlphaByte(f32 a) {
    f32 v = a * 128.0f;
    return (u8)(v <= 0.0f ? 0 : (v >= 128.0f ? 128 : (int)v));
}
// Replaces the top byte and keeps the colour: 0x7f808080 with alpha 0.5 becomes 0x40808080. The
// alpha already in the colour is dropped, not multiplied.
u32 WithAlpha(u32 rgb, f32 a) { return (rgb & 0x00ffffffu) | ((u32)AlphaByte(a) << 24); }
// Gives null for a sprite without an icon or a loaded image, and that null is passed on to the
// draw call.
VxMaterial* SpriteMaterial(const HudSprite& s) {
    return s.icon && s.icon->image ? s.icon->image->material : nullptr;
}
// The pivot is kept as a fraction of the sprite, so it is multiplied by the drawn size and stays
// at the same spot when a bar is drawn narrower.
void DrawSprite(const HudSprite& s, f32 x, f32 y, f32 w, f32 h, u32 colour, f32 angle = 0.0f) {
    g_guiManager->DrawIcon(x, y, w, h, s.uv[0], s.uv[1], s.uv[2], s.uv[3], angle, s.pivotX * w, s.pivotY * h, colour,
                           SpriteMaterial(s));
}

// ---- the radar's layers ----

void DrawRadarItems(GuiWindow* w, const char* const* names, int n) {
    if (!Ready(w)) return;
    const f32 W = w->width, H = w->height;
    // Every layer is a filtered pass over the same list. Items are drawn in list order within a
    // pass, so what lies on top between layers depends on the order of the passes.
    for (int i = 0; i < g_radarDrawList.count; ++i) {
        const RadarDrawItem& it = g_radarDrawList.items[i];
        if (!it.sprite || !it.sprite->iconName) continue;
        bool match = false;
        // The comparison ignores case and stops at the first name that fits, so an item is drawn
        // at most once per pass.
        for (int k = 0; k < n && !match; ++k) match = VxStrICmp(it.sprite->iconName, names[k]) == 0;
        if (!match) continue;
        f32 x, y;
        RadarItemPlace(it, W, H, &x, &y);
        // The item's alpha is multiplied by the element's, so fading the radar element fades its
        // items: 0.5 and 0.5 give 0.25, an alpha byte of 32.
        const u32 colour = WithAlpha(it.colour, it.alpha * w->alpha);
        // Rotation is kept in degrees and passed in 65536ths of a turn, so 90 becomes 16384. The
        // pivot is half the item's size, which turns it about its own centre.
        g_guiManager->DrawIconRotated(x, y, 0.0f, it.width, it.height, it.sprite->uv[0], it.sprite->uv[1],
                                      it.sprite->uv[2], it.sprite->uv[3], it.rotation * 65536.0f / 360.0f,
                                      it.width * 0.5f, it.height * 0.5f, colour, SpriteMaterial(*it.sprite));
    }
}

// The masked stage the radar's map began, ended after the masked items.
bool g_radarMaskOpen = false;

void DrawRadarMap(GuiWindow* w, const GuiArg&) {
    if (!Ready(w)) return;
    // The radar box: the element's box on the 640 x 224 screen, scaled by
    // 0.93 about its centre.
    f32 x, y, width, height;
    // The rectangle comes back as fractions of the screen, which is why it is multiplied by the
    // screen's size below.
    g_guiManager->OutputRect(0.0f, 0.0f, w->width, w->height, &x, &y, &width, &height);
    HudRadarBox box;
    box.width = width * kScreenWidth2D * kRadarBoxScale;
    box.height = height * kScreenHeight2D * kRadarBoxScale;
    // The centre is found from the unscaled box and half the scaled size is taken off, so the box
    // shrinks evenly. With x 0 and width 0.25 the centre is 80, the scaled width 148.8 and the
    // left edge 5.6.
    box.left = (x + width * 0.5f) * kScreenWidth2D - box.width * 0.5f;
    box.top = (y + height * 0.5f) * kScreenHeight2D - box.height * 0.5f;
    box.alpha = w->alpha;
    // The map_mask sprite's picture marks the round window the map and the
    // masked items show through.
    const HudSprite* mask = HudRadarSprite("map_mask");
    GuiImage* image = mask && mask->icon ? mask->icon->LoadedImage() : nullptr;
    // Without a loaded mask texture no stage is opened and the map is drawn unmasked. The flag
    // stops a second stage from being begun when the map is drawn again before the masked items
    // have ended the first.
    if (image && image->texture > 0 && !g_radarMaskOpen) {
        VxRndrMaskQuad2D(box.left, box.top, box.width, box.height, mask->uv[0], mask->uv[1], mask->uv[2], mask->uv[3],
                         image->texture);
        // The mask's quad is sent first, then the stage that draws through it begins.
        VxRndrMaskedStageBegin();
        g_radarMaskOpen = true;
    }
    // Comes after the stage has begun, so the background is cut to the mask too.
    g_hud.DrawRadarBackground(box);
}
void DrawMaskedRadarItems(GuiWindow* w, const GuiArg&) {
    static const char* const names[] = {"radar_triangle", "Fuzzy_Dot", "radar_triangle_outlined"};
    DrawRadarItems(w, names, 3);
    // Drawn while the stage is still open and after the items, so the interference lies over them
    // and is held to the same round window.
    if (Ready(w) && List())
        if (RadarWindow* r = List()->Radar()) r->DrawInterference(g_hud.effectsOff);
    // Stands outside the Ready test on purpose of balance: a stage that was begun is ended even
    // when this call has no element, otherwise later drawing would stay masked.
    if (g_radarMaskOpen) {
        VxRndrMaskedStageEnd();
        g_radarMaskOpen = false;
    }
}
void DrawGreyCirleRadarItems(GuiWindow* w, const GuiArg&) {
    static const char* const names[] = {"grey_circle", "grey_circle_dot"};
    // The count passed must match the array above it, here and in the other layers; a larger one
    // would read past its end.
    DrawRadarItems(w, names, 2);
}
void DrawNonMaskedRadarItems(GuiWindow* w, const GuiArg&) {
    // The outlined triangle is also among the masked names, so such an item is drawn by both
    // layers, here without the mask.
    static const char* const names[] = {"radar_triangle_outlined", "radar_lshield_clamped", "radar_mshield_clamped",
                                        "Lightning_Clamped", "mast_clamped", "heli_icon_clamped",
                                        "ward9_icon_clamped", "alarm_icon_clamped", "flame_icon_clamped",
                                        "fan_icon_clamped", "nitrogen_icon_clamped"};
    DrawRadarItems(w, names, 11);
}
void DrawTopRadarItems(GuiWindow* w, const GuiArg&) {
    static const char* const first[] = {"radar_centre", "radar_centre_outlined", "location_circle"};
    static const char* const then[] = {"breakable", "radar_lshield", "radar_mshield", "Lightning", "Mast",
                                       "heli_icon", "ward9_icon", "alarm_icon", "flame_icon", "fan_icon",
                                       "nitrogen_icon"};
    // Two passes instead of one list of names, so that the second group lies over the centre marks
    // whatever the order of the items.
    DrawRadarItems(w, first, 3);
    DrawRadarItems(w, then, 11);
}

// ---- health ----

struct HealthFlash {
    // Negative means no reading yet, so the first health value becomes the baseline and does not
    // count as a change.
    f32 last = -1.0f;
    // Times far before the level's start: at level time 0 the last damage and healing already lie
    // 100 seconds back.
    f32 damaged = -100.0f, healed = -100.0f;
};
HealthFlash g_healthFlash;

void DrawPlayerHealth(GuiWindow* w, const GuiArg& arg) {
    if (!Ready(w) || !List()) return;
    PlayerHealthWindow* p = List()->PlayerHealth();
    if (!p) return;
    // Argument 1 picks the second health sprite; any other value picks the first.
    const HudSprite& s = g_hudSprites.health[arg.value == 1 ? 1 : 0];
    const f32 now = g_levelState.levelTime;
    if (g_healthFlash.last >= 0.0f) {
        // The times are shared by both health sprites. If both are drawn in a frame, the first
        // call records the change, and the second finds equal values but still flashes from the
        // recorded time.
        if (p->value < g_healthFlash.last) g_healthFlash.damaged = now;
        if (p->value > g_healthFlash.last) g_healthFlash.healed = now;
    }
    // Stored after the comparisons, which need the value of the previous call.
    g_healthFlash.last = p->value;
    const u32 base = HudStyleColour(g_hud.hudStyle);
    const u32 colour = HudHealthColour(base, now - g_healthFlash.damaged, now - g_healthFlash.healed);
    // The left edge stays put and the width follows the health: 0.5 draws the sprite at half
    // width, with its whole picture squeezed into it.
    DrawSprite(s, 0.0f, 0.0f, s.width * p->value, s.height, colour);
}

void DrawMissionHealth(GuiWindow* w, const GuiArg& arg) {
    // An element without a loaded icon draws nothing, and that includes the vyrium bar, although
    // it uses the nitro sprite.
    if (!Ready(w) || !List() || !w->icon || !w->icon->image) return;
    // Argument 2 means the second ally panel; any other value means the first.
    AllyHealthWindow* a = List()->Ally(arg.value == 2 ? 2 : 1);
    if (!a) return;
    u32 colour = HudStyleColour(HudFindStyle(a->visible ? "lumari_blue" : "lumari_red"));
    const f32 flash = a->Flash();
    // A negative flash means that none is running, and the style's colour is used unchanged.
    if (flash >= 0.0f) {
        // Channels and alpha follow the flash.
        const f32 k = flash > 1.0f ? 1.0f : flash;
        // The colour is blended up from black by k and the alpha byte is scaled separately: 0x80
        // at k 0.5 becomes 0x40.
        colour = (ColourLerp(0, colour, k) & 0x00ffffffu) | ((u32)((f32)(colour >> 24) * k) << 24);
    }
    f32 h = a->health;
    // Held to 0..1 so that the bar cannot grow past the element or get a negative width.
    h = h < 0.0f ? 0.0f : (h > 1.0f ? 1.0f : h);
    GuiIcon* icon = w->icon;
    if (a->character == kAllyVyrium) {
        // The vyrium bar empties from the right, with the time left under it.
        const HudSprite& nitro = g_hudSprites.nitro;
        // The right edge stays fixed while the left one moves: at health 0.25 in an element 100
        // wide the bar starts at 75 and is 25 wide.
        DrawSprite(nitro, w->width * (1.0f - h), 0.0f, w->width * h, w->height, colour);
        if (MissionTimerWindow* t = List()->Timer()) {
            char text[16];
            // Held at zero once the limit has passed, so the text does not show a negative time.
            const f32 remaining = t->limit - t->current > 0.0f ? t->limit - t->current : 0.0f;
            const s32 left = (s32)(remaining * 100.0f);
            // Minutes, seconds and hundredths, worked out from whole hundredths: 83.5 seconds is
            // 8350, which reads 1:23:50.
            std::snprintf(text, sizeof text, "%01d:%02d:%02d", left / 6000, (left / 100) % 60, left % 100);
            HudDrawText(0.0f, 24.0f, text, HudFindStyle("SMALLWHITE"), 16.0f, 0x80ffffffu);
        }
        // Leaves before the ordinary bar, which would otherwise be drawn over this one.
        return;
    }
    HudDrawIcon(icon, 0.0f, 0.0f, w->width * h, w->height, colour);
}

// ---- the dialog text ----

void DrawDialogText(GuiWindow* w, const GuiArg&) {
    if (!Ready(w) || !List()) return;
    SpeechHeadWindow* s = List()->SpeechHead();
    if (!s || !s->text) return;
    GuiStyle* style = w->CurrentStyle();
    if (!style) return;
    // The step comes before the layout, so a change it makes to the scroll offset shows in the
    // same frame.
    DialogStep(s->text, w->height, GameFrameTime);
    f32 pause;
    const char* body = DialogTextBody(static_cast<const char*>(s->text), &pause);
    // A font scale of 1 gives 8.4 units per character and 28 per line; the layout breaks and
    // places the text by these sizes.
    const f32 charWidth = 8.0f * style->fontScaleX * 1.05f, lineHeight = 16.0f * style->fontScaleY * 1.75f;
    // Static, so the large array is not on the stack; its contents are rebuilt by each call and
    // mean nothing between calls.
    static DialogGlyph glyphs[kDialogTextMax];
    f32 height = 0.0f;
    const int n = DialogLayout(body, w->width, w->height, charWidth, lineHeight, g_dialogScroll.offset, glyphs,
                               kDialogTextMax, &height);
    // The height is known only after the layout, so it is kept with the scroll state for use after
    // this call.
    g_dialogScroll.textHeight = height;
    for (int i = 0; i < n; ++i) {
        // The text call takes a terminated string, so each glyph is wrapped in one of its own and
        // can have its own place and colour.
        const char one[2] = {glyphs[i].c, 0};
        // A glyph marked not visible is still drawn, with its alpha byte at zero.
        const u32 colour = glyphs[i].visible ? style->fontColour : (style->fontColour & 0x00ffffffu);
        HudDrawText(glyphs[i].x, glyphs[i].y, one, style, 16.0f, colour);
    }
}
void ResetDialog(GuiWindow* w, const GuiArg&) {
    if (Ready(w)) DialogReset();
}

// ---- sub-mission offers ----

void SubMissionBuy(GuiWindow* w, const GuiArg&) {
    if (!Ready(w) || !List()) return;
    // The screen window does the buying and is handed the counter window for it. The offer is not
    // ended here, unlike in the accept and decline actions.
    if (SubMissionScreenWindow* s = List()->SubMissionScreen()) s->Buy(List()->SubMissionCounter());
}
void SubMissionAccept(GuiWindow* w, const GuiArg&) {
    if (!Ready(w)) return;
    // The game state takes the offer first and the HUD ends its display afterwards; declining
    // keeps the same order but clears the offer.
    g_gameState.AcceptMissionOffer();
    g_hud.EndSubMissionOffer();
    AudioPlayNameAt("SFX_MENUSELECT", nullptr);
}
void SubMissionDecline(GuiWindow* w, const GuiArg&) {
    if (!Ready(w)) return;
    g_gameState.ClearMissionOffer();
    g_hud.EndSubMissionOffer();
    AudioPlayNameAt("SFX_MENUSELECT", nullptr);
}

// ---- the response meter ----

void DrawGabiMeterBlocks(GuiWindow* w, const GuiArg&) {
    if (!Ready(w) || !List()) return;
    ResponseMeterWindow* r = List()->ResponseMeter();
    if (!r) return;
    // The current level is included, so level 2 draws rows 0, 1 and 2, and a negative level draws
    // none. The two other limits keep the index inside the sprite table and the window's blocks.
    for (int i = 0; i <= r->level && i < kGabiBlockRows && i < kResponseBlocks; ++i)
        for (int k = 0; k < 3; ++k) {
            const HudSprite& s = g_hudSprites.gabiBlocks[i][k];
            const f32 bw = r->blocks[i].width * kResponseBlockUnit;
            // The piece is placed by a share of the block's width plus a fixed offset, and its
            // width is formed the same way from extra. With a block 20 wide and spare 1 and -4 it
            // starts 16 past the block's edge. Pieces so stretch with the block while their
            // borders keep their size.
            const f32 x = 28.0f + r->Edge(i) + s.spare[0] * bw + s.spare[1];
            DrawSprite(s, x, 20.0f + s.y, s.extra[0] * bw + s.extra[1], s.height, s.colour);
        }
}
void DrawGabiBlockGlow(GuiWindow* w, const GuiArg&) {
    if (!Ready(w) || !List()) return;
    ResponseMeterWindow* r = List()->ResponseMeter();
    if (!r || r->level < 0 || r->level >= kGabiBlockRows) return;
    // Pieces 0 to 2 make up the block itself; piece 3 of the row is its glow, drawn for the
    // current level alone.
    const HudSprite& s = g_hudSprites.gabiBlocks[r->level][3];
    const f32 bw = r->blocks[r->level].width * kResponseBlockUnit;
    const f32 x = 28.0f + r->Edge(r->level) + s.spare[0] * bw + s.spare[1] + s.x;
    // A style on the sprite takes precedence over the sprite's own colour, and the alpha comes
    // from the block in either case.
    const u32 colour = WithAlpha(s.style ? s.style->backgroundColour : s.colour, r->blocks[r->level].alpha);
    DrawSprite(s, x, 20.0f + s.y, s.extra[0] * bw + s.extra[1], s.height, colour, s.rotation);
}
void DrawGabiMeterIndicator(GuiWindow* w, const GuiArg&) {
    if (!Ready(w) || !List()) return;
    ResponseMeterWindow* r = List()->ResponseMeter();
    if (!r) return;
    const HudSprite& s = g_hudSprites.gabiSlider;
    // The needle's value is a distance along the meter from 21.5: a needle of 10 puts the slider
    // at 31.5.
    DrawSprite(s, 0.0f + r->needle + 21.5f, 36.0f, s.width, s.height, s.colour);
}
void DrawGabiShield(GuiWindow* w, const GuiArg&) {
    if (!Ready(w) || !List()) return;
    ResponseMeterWindow* r = List()->ResponseMeter();
    // Level 0 and below have no responder to show.
    if (!r || r->level <= 0) return;
    const s32 kind = HudResponderKind(r->level);
    // A kind outside 0..2 falls back to the first sprite, which keeps the index inside the table.
    const HudSprite& s = g_hudSprites.responders[kind >= 0 && kind < 3 ? kind : 0];
    const u32 alpha = r->responseStyle ? (r->responseStyle->backgroundColour >> 24) : 0x7f;
    // The grey is fixed and the response style gives just the alpha, so the shield fades with that
    // style; without one the alpha is 0x7f.
    DrawSprite(s, 0.0f, 0.0f, s.width, s.height, (0x00808080u & 0x00ffffffu) | (alpha << 24));
}
void GetGabiScoreBadAlpha(GuiWindow* w, void* value, s32) {
    // Entry 0 of the blink alphas belongs to the bad score and entry 1 to the good one.
    if (GabiScoreWindow* g = List() ? List()->GabiScore() : nullptr) WriteAlpha(w, value, g->blinkAlpha[0]);
}
void GetGabiScoreGoodAlpha(GuiWindow* w, void* value, s32) {
    if (GabiScoreWindow* g = List() ? List()->GabiScore() : nullptr) WriteAlpha(w, value, g->blinkAlpha[1]);
}

// ---- nitro and ammunition ----

u32 ReticleColour() {
    const GuiStyle* s = g_hudSpriteGlobals.reticleColour;
    // Before a reticle colour style is set the gauges use a plain grey.
    return s ? s->backgroundColour : 0x7f808080u;
}
void DrawNitroCharge(GuiWindow* w, const GuiArg&) {
    if (!Ready(w)) return;
    const HudSprite& s = g_hudSprites.nitro;
    // The gauge value is used as a fraction of the sprite's width, so 0.5 draws half the bar.
    DrawSprite(s, 0.0f, 0.0f, s.width * g_hud.gaugeValue, s.height, ReticleColour());
}
void DrawAmmoCount(GuiWindow* w, const GuiArg& arg) {
    // The weapon source is a hook that may not be set. It can also refuse a slot, and then nothing
    // is drawn and the state is not read.
    if (!Ready(w) || !g_hudWeapons.weapon) return;
    const int slot = arg.value == 1 ? 1 : 0;
    HudWeaponState state;
    if (!g_hudWeapons.weapon(slot, &state)) return;
    const HudSprite& s = g_hudSprites.weapons[slot];
    // An empty weapon takes the red style's colour and any other the reticle's. The width shows
    // how full it is.
    const u32 colour = HudAmmoLeft(state.word) == 0 ? HudStyleColour(g_hudSpriteGlobals.lumariRed) : ReticleColour();
    DrawSprite(s, 0.0f, 0.0f, s.width * HudAmmoFill(state), s.height, colour);
}

// ---- combo texts ----

void DrawComboText(GuiWindow* w, const GuiArg&) {
    if (!Ready(w)) return;
    for (const HudComboText& c : g_comboTexts.entries) {
        // Entries are skipped one by one instead of stopping at the first inactive one, because
        // active entries may follow it.
        if (!c.active || !c.text || !c.style) continue;
        // The style gives the colour and the entry its own alpha, so texts that share a style can
        // fade separately.
        HudDrawText(c.x, c.y, c.text, c.style, 64.0f, WithAlpha(c.style->fontColour, c.alpha));
    }
}

// ---- queries ----

void GetMissionDesc(GuiWindow* w, void* value, s32) {
    // The slot receives a number here, the offered mission's id, and not a text pointer.
    if (Ready(w) && value) *static_cast<u32*>(value) = g_gameState.OfferedMissionId();
}
void GetChapterDesc(GuiWindow* w, void* value, s32) {
    const char* t = g_gameState.MissionTitle();
    // Copied into g_hudTexts so that the pointer handed out stays valid. A null or empty title
    // gives the placeholder, and a title too long for the buffer is cut.
    std::snprintf(g_hudTexts.chapterDesc, sizeof g_hudTexts.chapterDesc, "%s", t && t[0] ? t : "Chapter Title Undefined");
    WriteText(w, value, g_hudTexts.chapterDesc);
}
// The level's introduction: its row of the level names (the first row for
// a level of no known name); a row's name is its label.
void GetLevelIntroText(GuiWindow* w, void* value, s32) {
    s32 id = LevelNameIndex(nullptr);
    if (id < 0 || id >= LEVEL_NAME_IDS) id = 0;
    WriteText(w, value, static_cast<const char*>(VxTextGet(g_levelIdNames[id])));
}
void GetLocationText(GuiWindow* w, void* value, s32) {
    const s32 z = g_gameState.levelZoneTextIndex;
    // Without a level, or with a zone index outside the table, the element keeps the text it had.
    if (!g_currentLevel || z < 0 || z >= LEVEL_ZONES) return;
    WriteText(w, value, static_cast<const char*>(g_currentLevel->zones[z].name));
}
// This query and the next three pass their g_hudTexts field without the null test that WriteKept
// makes.
void GetSubMissionCost(GuiWindow* w, void* value, s32) { WriteText(w, value, g_hudTexts.subMissionCost); }
void GetHudHealth(GuiWindow* w, void* value, s32) { WriteText(w, value, g_hudTexts.health); }
void GetHudPopMsg(GuiWindow* w, void* value, s32) { WriteText(w, value, g_hudTexts.popMessage); }
void GetHudCountdownTime(GuiWindow* w, void* value, s32) { WriteText(w, value, g_hudTexts.countdown); }
// A text nobody has given yet leaves the element's text as it is.
void WriteKept(GuiWindow* w, void* value, const char* text) {
    if (text) WriteText(w, value, text);
}
// The mission modules keep the drone and damage counter texts; the HUD asks
// for them as the element is drawn (null while no counter runs).
const char* MissionText(const char* (*text)()) { return text ? text() : nullptr; }
void GetDronesToDestroyTxt(GuiWindow* w, void* value, s32) {
    // A hook that is not set and a hook that returns null end the same way: nothing is written.
    WriteKept(w, value, MissionText(g_shellMission.dronesToDestroyText));
}
void GetDamageDoneTxt(GuiWindow* w, void* value, s32) { WriteKept(w, value, MissionText(g_shellMission.damageDoneText)); }
void GetSubMissionTitleText(GuiWindow* w, void* value, s32) { WriteKept(w, value, g_hudTexts.offerTitle); }
void GetSubMissionDescriptionText(GuiWindow* w, void* value, s32) {
    WriteKept(w, value, g_hudTexts.offerDescription);
}
void GetWeaponSlotAlpha(GuiWindow* w, void* value, s32 slot) {
    HudWeaponState state;
    // The order matters: the state is read only after the hook has filled it in. A slot counts as
    // armed when it has ammunition and is selected; one of the two is not enough for the brighter
    // alpha.
    const bool armed = g_hudWeapons.weapon && g_hudWeapons.weapon(slot == 1 ? 1 : 0, &state) &&
                       HudAmmoLeft(state.word) > 0 && state.selected;
    WriteAlpha(w, value, armed ? 0.58f : 0.4f);
}
// Looked up by name on each call, and tests the manager itself because its callers use it before
// they call Ready.
GuiWindow* AmmoWindow() { return g_guiManager ? HudFindWindow("ammo_Count") : nullptr; }
void GetAmmoCountPosX(GuiWindow* w, void* value, s32) {
    if (GuiWindow* a = AmmoWindow()) {
        // The position is also noted in g_hudTexts, and that happens even when there is no slot to
        // write to.
        g_hudTexts.ammoPosition[0] = a->x;
        if (Ready(w) && value) *static_cast<f32*>(value) = a->x;
    }
}
void GetAmmoCountPosY(GuiWindow* w, void* value, s32) {
    if (GuiWindow* a = AmmoWindow()) {
        g_hudTexts.ammoPosition[1] = a->y;
        if (Ready(w) && value) *static_cast<f32*>(value) = a->y;
    }
}
void GetAmmoCountAlpha(GuiWindow* w, void* value, s32) {
    // Lets another element fade together with the ammunition window.
    if (GuiWindow* a = AmmoWindow()) WriteAlpha(w, value, a->alpha);
}
void GetAlertLevelAlpha(GuiWindow* w, void* value, s32) {
    if (ResponseMeterWindow* r = List() ? List()->ResponseMeter() : nullptr) WriteAlpha(w, value, r->value);
}
void GetAlertLevelText(GuiWindow* w, void* value, s32) {
    if (!Ready(w) || !List()) return;
    ResponseMeterWindow* r = List()->ResponseMeter();
    if (!r) return;
    // The slot keeps a pointer, so the text is built in a buffer lent by the manager; a local
    // array would be gone by the time the element draws.
    char* out = g_guiManager->NextTextBuffer();
    const char* label = static_cast<const char*>(VxTextGet("HumanAlertLevel"));
    // The level follows the label with nothing between them, and a missing label becomes a single
    // space.
    std::snprintf(out, kGuiTextRingSize, "%s%i", label ? label : " ", (int)r->level);
    WriteText(w, value, out);
}
void GetRewardBackgroundAlpha(GuiWindow* w, void* value, s32) {
    if (RewardHeadsWindow* r = List() ? List()->RewardHeads() : nullptr) WriteAlpha(w, value, r->flash);
}
void GetMissionTitle(GuiWindow* w, void* value, s32) {
    // Indexed by the HUD's offer kind, so the order of the labels must follow the kinds: kind 2
    // reads the scavenger title.
    static const char* const labels[7] = {"ObjCylinder_Replay",        "Submission_Race_Title",
                                          "Submission_Scavenger_Title", "Submission_Hunt_Title",
                                          "Submission_Attack_Title",    "Submission_Destruction_Title",
                                          "Submission_Sumo_Title"};
    // A kind outside 0..6 uses the first label instead of reading past the table.
    const s32 kind = g_hud.offerKind >= 0 && g_hud.offerKind < 7 ? g_hud.offerKind : 0;
    const char* label = static_cast<const char*>(VxTextGet(labels[kind]));
    const char* title = g_gameState.MissionTitle();
    // Label and title are joined without a separator, so any space between them has to come from
    // the texts themselves.
    std::snprintf(g_hudTexts.missionTitle, sizeof g_hudTexts.missionTitle, "%s%s", label ? label : " ",
                  title ? title : "");
    WriteText(w, value, g_hudTexts.missionTitle);
}
void GetGabiScoreTextStyle(GuiWindow* w, void* value, s32) {
    // The style is chosen anew on each call, so it follows a change of faction; a style that is
    // not found leaves the element's own in place.
    WriteStyle(w, value, HudFindStyle(HudFactionA() ? "BLUEONCLEAR" : "REDONCLEAR"));
}
void GetSubMissionCubeAmtAlpha(GuiWindow* w, void* value, s32) {
    if (SubMissionCounterWindow* c = List() ? List()->SubMissionCounter() : nullptr) WriteAlpha(w, value, c->output);
}
void GetSubMissionCostAlpha(GuiWindow* w, void* value, s32) {
    if (SubMissionScreenWindow* s = List() ? List()->SubMissionScreen() : nullptr) WriteAlpha(w, value, s->output);
}
void GetAllyHead(GuiWindow* w, void* value, int panel) {
    // The panel number is 1 or 2, fixed by the wrappers at registration.
    if (AllyHealthWindow* a = List() ? List()->Ally(panel) : nullptr) WriteIcon(w, value, a->headIcon);
}
void GetAllyName(GuiWindow* w, void* value, int panel) {
    if (AllyHealthWindow* a = List() ? List()->Ally(panel) : nullptr) WriteText(w, value, a->name);
}
void GetMissionItemPanelIcon(GuiWindow* w, void* value, s32) {
    if (MissionItemPanelWindow* p = List() ? List()->MissionItem() : nullptr) WriteIcon(w, value, p->icon);
}

}  // namespace

// Called by HudRegisterGuiFunctions. The strings are bound by GUI files and must keep their exact
// spelling, whatever the functions are called.
void HudRegisterDrawActions() {
    if (!g_guiManager) return;
    GuiRegisterAction("DrawRadarMap", DrawRadarMap);
    GuiRegisterAction("DrawMaskedRadarItems", DrawMaskedRadarItems);
    GuiRegisterAction("DrawGreyCirleRadarItems", DrawGreyCirleRadarItems);
    GuiRegisterAction("DrawNonMaskedRadarItems", DrawNonMaskedRadarItems);
    GuiRegisterAction("DrawTopRadarItems", DrawTopRadarItems);
    GuiRegisterAction("DrawPlayerHealth", DrawPlayerHealth);
    GuiRegisterAction("DrawMissionHealth", DrawMissionHealth);
    GuiRegisterAction("DrawDialogText", DrawDialogText);
    GuiRegisterAction("ResetDialog", ResetDialog);
    GuiRegisterAction("SubMissionBuy", SubMissionBuy);
    GuiRegisterAction("SubMissionAccept", SubMissionAccept);
    GuiRegisterAction("SubMissionDecline", SubMissionDecline);
    GuiRegisterAction("DrawGABIMeterBlocks", DrawGabiMeterBlocks);
    GuiRegisterAction("DrawGABIBlockGlow", DrawGabiBlockGlow);
    GuiRegisterAction("DrawGABIMeterIndicator", DrawGabiMeterIndicator);
    GuiRegisterAction("DrawGABIShield", DrawGabiShield);
    GuiRegisterAction("DrawNitroCharge", DrawNitroCharge);
    GuiRegisterAction("DrawAmmoCount", DrawAmmoCount);
    GuiRegisterAction("DrawComboText", DrawComboText);
    GuiRegisterQuery("GetGABIScoreBadAlpha", GetGabiScoreBadAlpha);
    GuiRegisterQuery("GetGABIScoreGoodAlpha", GetGabiScoreGoodAlpha);
    GuiRegisterQuery("GetMissionDesc", GetMissionDesc);
    GuiRegisterQuery("GetChapterDesc", GetChapterDesc);
    GuiRegisterQuery("GetLevelIntroText", GetLevelIntroText);
    GuiRegisterQuery("GetLocationText", GetLocationText);
    GuiRegisterQuery("GetSubMissionCost", GetSubMissionCost);
    GuiRegisterQuery("GetHUDHealth", GetHudHealth);
    GuiRegisterQuery("GetHUDPopMsg", GetHudPopMsg);
    GuiRegisterQuery("GetHUDCountdownTime", GetHudCountdownTime);
    GuiRegisterQuery("GetDronesToDestroyTxt", GetDronesToDestroyTxt);
    GuiRegisterQuery("GetDamageDoneTxt", GetDamageDoneTxt);
    GuiRegisterQuery("GetSubMissionTitleText", GetSubMissionTitleText);
    GuiRegisterQuery("GetSubMissionDescriptionText", GetSubMissionDescriptionText);
    GuiRegisterQuery("GetWeaponSlotAlpha", GetWeaponSlotAlpha);
    GuiRegisterQuery("GetAmmoCountPosX", GetAmmoCountPosX);
    GuiRegisterQuery("GetAmmoCountPosY", GetAmmoCountPosY);
    GuiRegisterQuery("GetAmmoCountAlpha", GetAmmoCountAlpha);
    GuiRegisterQuery("GetAlertLevelAlpha", GetAlertLevelAlpha);
    GuiRegisterQuery("GetAlertLevelText", GetAlertLevelText);
    GuiRegisterQuery("GetRewardBackgroundAlpha", GetRewardBackgroundAlpha);
    GuiRegisterQuery("GetMissionTitle", GetMissionTitle);
    GuiRegisterQuery("GetGABIScoreTextStyle", GetGabiScoreTextStyle);
    GuiRegisterQuery("GetSubMissionCubeAmtAlpha", GetSubMissionCubeAmtAlpha);
    GuiRegisterQuery("GetSubMissionCostAlpha", GetSubMissionCostAlpha);
    // One function serves both ally panels: these wrappers fix the panel number and ignore the
    // integer the GUI passes.
    GuiRegisterQuery("GetMissionEnergyPanelHead", [](GuiWindow* w, void* v, s32) { GetAllyHead(w, v, 1); });
    GuiRegisterQuery("GetMissionEnergyPanel2Head", [](GuiWindow* w, void* v, s32) { GetAllyHead(w, v, 2); });
    GuiRegisterQuery("GetMissionEnergyPanelHeadName", [](GuiWindow* w, void* v, s32) { GetAllyName(w, v, 1); });
    GuiRegisterQuery("GetMissionEnergyPanel2HeadName", [](GuiWindow* w, void* v, s32) { GetAllyName(w, v, 2); });
    GuiRegisterQuery("GetMissionItemPanelIcon", GetMissionItemPanelIcon);
}

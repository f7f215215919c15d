// The burnout sub-editor.
//
// The editor keeps its own burnout set, made on the sub-editor's first
// frame and kept for the run: nothing else reads it, and the burnout file
// is written and read only here. Its menus are made when they open and
// freed when they close. The file's name comes from the particle data
// paths, as the game sets them at start-up, so it lies in the data folder.
#include "gameapi/rtl/edrtlburnout.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "gameapi/edtools/eduidraw.h"
#include "gameapi/edtools/eduishape.h"
#include "gameapi/particle/vxparticle.h"
#include "gameapi/rtl/burnoutwriter.h"
#include "gameapi/rtl/edrtl.h"
#include "gameapi/rtl/edrtlfog.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxmem.h"

// Edits a set of burnout spots in the world, along with the levels, default sizes and transition
// rates that go with them. Each frame's input goes either to the open menu or to the camera,
// cursor and spot handling, and drawing then reads the same set. Menu items carry a field id,
// which is turned into a pointer into the set when a value is shown or changed. The input call
// makes the set, so until it has run the other functions find a null pointer and do nothing or
// report failure.
BurnoutSet* edrtl_edit_burnset;
// Kept in step with g_menu: set once the top menu is built, cleared when it is closed or the
// editor is freed. Input and drawing test both before they use the menu.
int g_edrtlBurnoutMenuOpen;

namespace {

EdrtlEditor& E = g_edrtl;
// The top menu, or null when none is open. Sub-menus hang off it through next and are placed
// relative to it.
eduiMenu* g_menu;

const u32 kColours[4] = {0x80000000u, 0x80FF0000u, 0x80808080u, 0x80404040u};
const u32 kGreyColours[4] = {0x80303030u, 0x80303030u, 0x80808080u, 0x80808080u};
constexpr s32 kMenuX = 70, kMenuY = 70, kMenuWidth = 220, kWideMenuWidth = 250, kMenuHeight = 300;
constexpr s32 kSubOffsetX = 10, kSubOffsetY = 40;

// A value of the set or of the selected spot, by entry id.
enum Field : u32 {
    // Ids start at 1 because the top menu's items all use id 0, which FieldOf answers with null.
    // The SPOT_ ids refer to the selected spot and the rest to the whole set.
    LEVEL_THRESHOLD = 1, LEVEL_INTENSITY, LEVEL_FLARE, DEFAULT_RADIUS, DEFAULT_FALLOFF, SPOT_THRESHOLD,
    SPOT_INTENSITY, SPOT_FLARE, SPOT_RADIUS, SPOT_FALLOFF, NORMAL_RATE, OVERSHOOT_RATE, OVERSHOOT_CUTIN,
    OVERSHOOT_AMOUNT, OVERBRIGHT_CAP, OVERDARK_CAP
};

// Gives a pointer straight into the set, so writing through it changes the live value. Null comes
// back when there is no set, the id is unknown, or a spot id is asked for while selected is
// outside 0 to BURNOUT_MAX_SPOTS - 1, as with the -1 that means no selection. It doesn't test
// inUse; SpotSelected does that before the properties menu opens.
f32* FieldOf(u32 id) {
    BurnoutSet* s = edrtl_edit_burnset;
    if (!s) return nullptr;
    BurnoutSpot* spot = s->selected >= 0 && s->selected < BURNOUT_MAX_SPOTS ? &s->spots[s->selected] : nullptr;
    switch (id) {
    case LEVEL_THRESHOLD: return &s->threshold;
    case LEVEL_INTENSITY: return &s->intensity;
    case LEVEL_FLARE: return &s->flare;
    case DEFAULT_RADIUS: return &s->defaultRadius;
    case DEFAULT_FALLOFF: return &s->defaultFalloff;
    case SPOT_THRESHOLD: return spot ? &spot->threshold : nullptr;
    case SPOT_INTENSITY: return spot ? &spot->intensity : nullptr;
    case SPOT_FLARE: return spot ? &spot->flare : nullptr;
    case SPOT_RADIUS: return spot ? &spot->radius : nullptr;
    case SPOT_FALLOFF: return spot ? &spot->falloff : nullptr;
    case NORMAL_RATE: return &s->normalRate;
    case OVERSHOOT_RATE: return &s->overshootRate;
    case OVERSHOOT_CUTIN: return &s->overshootCutIn;
    case OVERSHOOT_AMOUNT: return &s->overshootAmount;
    case OVERBRIGHT_CAP: return &s->overbrightCap;
    case OVERDARK_CAP: return &s->overdarkCap;
    default: return nullptr;
    }
}

struct FieldEntry {
    const char* name;
    Field field;
    // The second number is a span above the minimum, not an upper limit: a radius entry of 0.2 and
    // 19.8 reaches 20, and a rate of 0.01 and 4.99 reaches 5.
    f32 minimum, range;
};
const FieldEntry kLevelDefaults[] = {{"Threshold", LEVEL_THRESHOLD, 0.0f, 2.0f},
                                     {"Intensity", LEVEL_INTENSITY, 0.0f, 2.0f},
                                     {"Flare", LEVEL_FLARE, 0.0f, 2.0f}};
const FieldEntry kRadiusDefaults[] = {{"Radius", DEFAULT_RADIUS, 0.2f, 19.8f},
                                     {"Falloff", DEFAULT_FALLOFF, 0.0f, 10.0f}};
const FieldEntry kProperties[] = {{"Threshold", SPOT_THRESHOLD, 0.0f, 2.0f},
                                  {"Intensity", SPOT_INTENSITY, 0.0f, 2.0f},
                                  {"Flare", SPOT_FLARE, 0.0f, 2.0f},
                                  {"Radius", SPOT_RADIUS, 0.2f, 19.8f},
                                  {"Falloff", SPOT_FALLOFF, 0.0f, 10.0f}};
const FieldEntry kTransitions[] = {{"Normal Rate", NORMAL_RATE, 0.01f, 4.99f},
                                   {"Overshoot Rate", OVERSHOOT_RATE, 0.01f, 4.99f},
                                   {"Overshoot Cutin", OVERSHOOT_CUTIN, 0.0f, 2.0f},
                                   {"Overshoot Amount", OVERSHOOT_AMOUNT, 0.0f, 2.0f},
                                   {"edrtl_edit_burnset->Overbright Cap", OVERBRIGHT_CAP, 0.0f, 2.0f},
                                   {"edrtl_edit_burnset->Overdark Cap", OVERDARK_CAP, 0.0f, 2.0f}};

// The cast holds because OpenFields attaches this callback only to items made by
// eduiItemCreateFloat. The field is looked up again on each change, so a spot value goes to the
// spot selected at that moment and is dropped if there is none.
void OnField(eduiMenu*, eduiItem* item, u32) {
    if (f32* f = FieldOf(item->id)) *f = reinterpret_cast<eduiItemValue*>(item)->value;
}

// A sub-menu is freed when it closes.
void SubBack(eduiMenu* menu, eduiMenu*) {
    eduiMenuClose(menu);
    eduiMenuDestroy(menu);
}

// Builds one sub-menu from a table of fields. The count must match the table's length, so a row
// added to a table needs the number in its On... callback raised too. An item that can't be made
// is left out and the rest still appear.
void OpenFields(eduiMenu* from, const char* name, const FieldEntry* entries, int count, s32 width) {
    eduiMenu* m = eduiMenuCreate(kMenuX, kMenuY, width, kMenuHeight, from->owner, SubBack, name);
    if (!m) return;
    for (int i = 0; i < count; ++i) {
        // The item is given the value as it stands now, or the minimum if the field has no target.
        const f32* f = FieldOf(entries[i].field);
        eduiItem* item = eduiItemCreateFloat(entries[i].field, kColours, 0, OnField, entries[i].minimum,
                                             entries[i].range, f ? *f : entries[i].minimum, entries[i].name);
        if (item) eduiMenuAppendItem(m, item);
    }
    eduiMenuOpenSub(from, m);
    // Set after opening, so this position is the one that stands. It is measured from the top menu
    // rather than from the parent: with the top menu at 70, 70 the sub-menu lands at 80, 110.
    // g_menu must therefore be non-null here.
    m->x = g_menu->x + kSubOffsetX;
    m->y = g_menu->y + kSubOffsetY;
}

// Stricter than a range check on selected: the slot must also be in use, since a freed slot keeps
// its old values.
bool SpotSelected() {
    const BurnoutSet* s = edrtl_edit_burnset;
    return s && s->selected >= 0 && s->selected < BURNOUT_MAX_SPOTS && s->spots[s->selected].inUse;
}

void OnLevelDefaults(eduiMenu* m, eduiItem*, u32) { OpenFields(m, "Level Defaults", kLevelDefaults, 3, kMenuWidth); }
void OnRadiusDefaults(eduiMenu* m, eduiItem*, u32) { OpenFields(m, "Radius Defaults", kRadiusDefaults, 2, kMenuWidth); }
void OnProperties(eduiMenu* m, eduiItem*, u32) {
    // Checked again on the click, because the grey colours only change how the entry looks and
    // don't block it.
    if (SpotSelected()) OpenFields(m, "Burnset Properties", kProperties, 5, kMenuWidth);
}
void OnTransitions(eduiMenu* m, eduiItem*, u32) { OpenFields(m, "Transitions", kTransitions, 6, kWideMenuWidth); }
void OnSave(eduiMenu* m, eduiItem*, u32) { edrtl_save_burnouts(m); }
void OnLoad(eduiMenu* m, eduiItem*, u32) { edrtl_load_burnouts(m); }

// Closing the menu frees it and whatever is still open after it.
void MenuBack(eduiMenu* menu, eduiMenu*) {
    // Works from the far end of the chain back towards this menu, so no menu is freed while a
    // later one still hangs from it. The loop ends only because closing the last menu unlinks it
    // from the one before.
    while (menu->next) {
        eduiMenu* last = eduiMenuLast(menu);
        eduiMenuClose(last);
        eduiMenuDestroy(last);
    }
    eduiMenuDestroy(menu);
    if (g_menu == menu) g_menu = nullptr;
    g_edrtlBurnoutMenuOpen = 0;
}

void Circle(const BurnoutSpot& s, bool selected) {
    const u32 c = selected ? EDRTL_BURN_SELECTED_COLOUR : EDRTL_BURN_COLOUR;
    const s32 n = selected ? EDRTL_BURN_SELECTED_SEGMENTS : EDRTL_CIRCLE_SEGMENTS;
    VxMaterial* m = nullptr;  // the default world line material
    eduiDrawCircle(&s.position, s.radius, c, n, m);
    // The outer ring marks where the falloff ends, measured from the edge of the radius: radius 3
    // with falloff 2 draws rings at 3 and 5. With no falloff it would lie on the first ring, so it
    // is skipped.
    if (s.falloff > 0.0f) eduiDrawCircle(&s.position, s.radius + s.falloff, c, n, m);
}

}  // namespace

// Takes the lowest free slot and returns its index, or -1 if the set is full or an argument is
// missing. With slots 0 and 2 in use, the new spot goes into 1. Sizes come from the defaults and
// levels from the set's own values, copied once, so later changes to those leave existing spots
// alone. The selection is not changed.
int edrtl_add_burnset(const VxVec* point) {
    BurnoutSet* s = edrtl_edit_burnset;
    if (!s || !point) return -1;
    for (int i = 0; i < BURNOUT_MAX_SPOTS; ++i) {
        BurnoutSpot& spot = s->spots[i];
        if (spot.inUse) continue;
        spot.inUse = 1;
        spot.position = *point;
        spot.radius = s->defaultRadius;
        spot.falloff = s->defaultFalloff;
        spot.threshold = s->threshold;
        spot.intensity = s->intensity;
        spot.flare = s->flare;
        ++s->usedCount;
        return i;
    }
    return -1;
}

// Only marks the slot free; nothing is shifted down, so the indices of other spots stay valid. The
// selection is cleared whichever spot is removed.
void edrtl_remove_burnset(int index) {
    BurnoutSet* s = edrtl_edit_burnset;
    if (!s || index < 0 || index >= BURNOUT_MAX_SPOTS || !s->spots[index].inUse) return;
    s->spots[index].inUse = 0;
    if (s->usedCount > 0) --s->usedCount;
    s->selected = -1;
}

void edrtl_move_burnset(int index, const VxVec* point) {
    BurnoutSet* s = edrtl_edit_burnset;
    if (!s || !point || index < 0 || index >= BURNOUT_MAX_SPOTS || !s->spots[index].inUse) return;
    s->spots[index].position = *point;
}

int edrtl_burnout_input(f32 frameTime, VxPad* pad) {
    // Made on demand, so input after edrtl_burnout_free starts again with a newly initialised set.
    if (!edrtl_edit_burnset) {
        edrtl_edit_burnset = static_cast<BurnoutSet*>(VX_MEM_ALLOC(sizeof(BurnoutSet)));
        BurnoutSetInit(edrtl_edit_burnset);
    }
    BurnoutSet* s = edrtl_edit_burnset;
    const u32 held = pad->buttons, pressed = pad->pressed;
    // While the menu is open it alone gets the pad: camera, selection and spot edits all wait. The
    // start button is still reported through the return value.
    if (g_edrtlBurnoutMenuOpen && g_menu) {
        eduiMenuProcess(g_menu, frameTime, pad);
    } else if (s) {
        // The camera is left alone while the select button is held.
        if (!(held & EDRTL_BURN_SELECT)) edrtl_camera_update(pad, frameTime);
        edrtl_read_cursor();
        // The menu opened here gets its first input on the next call, as the branch for this frame
        // is already chosen; the rest of this frame's spot handling still runs.
        if (pressed & EDRTL_BURN_MENU) edrtl_build_burnout_menu();
        if (held & EDRTL_BURN_SELECT) {
            if (s->selected >= 0) {
                // Next wins if both are pressed. With neither, direction is 0 and the loop below
                // doesn't run.
                const int direction = (pressed & EDRTL_BURN_NEXT) ? 1 : (pressed & EDRTL_BURN_PREVIOUS) ? -1 : 0;
                int at = s->selected;
                for (int steps = 0; direction && steps < BURNOUT_MAX_SPOTS; ++steps) {
                    // Adding BURNOUT_MAX_SPOTS keeps the left side of the remainder from going
                    // negative: from slot 0, a step of -1 gives the last slot. Free slots are
                    // passed over, and the step limit allows one full round, so a lone spot ends
                    // up selecting itself.
                    at = (at + direction + BURNOUT_MAX_SPOTS) % BURNOUT_MAX_SPOTS;
                    if (s->spots[at].inUse) {
                        s->selected = at;
                        break;
                    }
                }
            } else {
                BurnoutSelectNearest(-1.0f, s);
            }
            if (SpotSelected()) {
                const BurnoutSpot& spot = s->spots[s->selected];
                edrtl_set_pivot(&spot.position);
                // The selected spot's size becomes the default, so the next spot added matches it.
                // This repeats each frame the button is held, replacing any defaults set in the
                // menu.
                s->defaultRadius = spot.radius;
                s->defaultFalloff = spot.falloff;
            }
        }
        // Read again because the selection above may have moved the pivot, and E.cursor is used
        // just below to place or move a spot.
        edrtl_read_cursor();
        if (pressed & EDRTL_BURN_BACK) E.subEditor = EDRTL_SUB_LIGHTS;
        if (pressed & EDRTL_BURN_ADD) edrtl_add_burnset(&E.cursor);
        if ((held & EDRTL_BURN_MOVE) && SpotSelected()) edrtl_move_burnset(s->selected, &E.cursor);
        // Comes after the move, and tests the selection afresh, since removal clears it.
        if ((pressed & EDRTL_BURN_DELETE) && SpotSelected()) edrtl_remove_burnset(s->selected);
    }
    BurnoutSelectNearest(-1.0f, s);
    return (pressed & EDRTL_BURN_START) ? 1 : 0;
}

void edrtl_build_burnout_menu() {
    if (g_menu) return;
    g_menu = eduiMenuCreate(kMenuX, kMenuY, kMenuWidth, kMenuHeight, 0, MenuBack, "Burnout Menu");
    if (!g_menu) return;
    auto entry = [](const char* name, eduiItemFunc callback, const u32* colours) {
        if (eduiItem* item = eduiItemCreate(0, colours, 0, 0, callback, name)) eduiMenuAppendItem(g_menu, item);
    };
    entry("Level Defaults...", OnLevelDefaults, kColours);
    entry("Radius Defaults...", OnRadiusDefaults, kColours);
    // The colours are chosen once, when the menu is built, and don't follow later changes of
    // selection.
    entry("Burnset Properties...", OnProperties, SpotSelected() ? kColours : kGreyColours);
    entry("Transitions...", OnTransitions, kColours);
    entry("Save Burnouts", OnSave, kColours);
    entry("Load Burnouts", OnLoad, kColours);
    g_edrtlBurnoutMenuOpen = 1;
}

eduiMenu* edrtl_burnout_menu() { return g_menu; }

int edrtl_burnout_path(char* out, int size) {
    return BurnoutMakePath(out, size, VxParticleDataPathGiven(0), VxParticleDataPathGiven(1),
                           VxParticleDataPathGiven(2));
}

int edrtl_save_burnouts(eduiMenu* menu) {
    char path[VX_FILE_NAME_MAX];
    // Each step runs only if the one before succeeded, so a missing set or an unusable path counts
    // as a failed save and no write is tried.
    const int ok = edrtl_edit_burnset && edrtl_burnout_path(path, sizeof path) &&
                   BurnoutSave(path, edrtl_edit_burnset);
    if (menu) eduiMessageBox(menu, ok ? BURNOUT_SAVED_TEXT : BURNOUT_SAVE_ERROR_TEXT, ok ? 1 : 0);
    return ok;
}

void edrtl_load_burnouts(eduiMenu* menu) {
    BurnoutSet* s = edrtl_edit_burnset;
    if (s) {
        // The spots are cleared before the file is looked for, so with no file the set is left
        // without spots, while its levels, defaults and rates keep their values. The selection
        // goes too, as its index would point at a cleared slot.
        std::memset(s->spots, 0, sizeof s->spots);
        s->usedCount = 0;
        s->selected = -1;
        char path[VX_FILE_NAME_MAX];
        if (edrtl_burnout_path(path, sizeof path) && VxFileExists(path)) BurnoutLoad(path, s);
    }
    if (menu) eduiMessageBox(menu, BURNOUT_LOADED_TEXT, 1);
}

void edrtl_burnout_draw() {
    edrtl_draw_cursor();
    edrtl_burnout_hud();
    if (const BurnoutSet* s = edrtl_edit_burnset) {
        for (int i = 0; i < BURNOUT_MAX_SPOTS; ++i)
            if (s->spots[i].inUse) Circle(s->spots[i], i == s->selected);
    }
    // Drawn last, after the circles and the text panel.
    if (g_edrtlBurnoutMenuOpen && g_menu) eduiMenuDraw(g_menu);
}

void edrtl_burnout_hud() {
    VxFont* font = VxFontGetCurrent();
    if (!font) return;
    VxFontSetScale(font, EDRTL_BURN_TEXT_SCALE, EDRTL_BURN_TEXT_SCALE);
    VxFontSetColour(font, EDRTL_TEXT_COLOUR);
    const s32 h = edrtl_line_height();
    // The box starts one line height above the first row of text. Rows are placed in multiples of
    // h, and row 4 stays empty.
    VxRndrRect2DFixed(EDRTL_HUD_BOX_X, EDRTL_HUD_Y - h, EDRTL_FOG_HUD_WIDTH, EDRTL_FOG_HUD_HEIGHT,
                      EDRTL_FOG_HUD_BACKGROUND, E.noDepthTranslucent);
    VxFontPrintf(font, EDRTL_HUD_X, EDRTL_HUD_Y, VX_TEXT_LEFT, "Burnout Editor");
    const BurnoutSet* s = edrtl_edit_burnset;
    if (!s) {
        VxFontPrintf(font, EDRTL_HUD_X, EDRTL_HUD_Y + h, VX_TEXT_LEFT, "NO BURNSET LOADED");
        return;
    }
    VxFontPrintf(font, EDRTL_HUD_X, EDRTL_HUD_Y + h, VX_TEXT_LEFT, "Used: %d / %d", (int)s->usedCount,
                 BURNOUT_MAX_SPOTS);
    VxFontPrintf(font, EDRTL_HUD_X, EDRTL_HUD_Y + 2 * h, VX_TEXT_LEFT, "Default Radius: %0.2f", s->defaultRadius);
    VxFontPrintf(font, EDRTL_HUD_X, EDRTL_HUD_Y + 3 * h, VX_TEXT_LEFT, "Default Falloff: %0.2f", s->defaultFalloff);
    VxFontPrintf(font, EDRTL_HUD_X, EDRTL_HUD_Y + 5 * h, VX_TEXT_LEFT, "Current Intensity: %0.2f", s->run[1]);
}

void edrtl_burnout_free() {
    // MenuBack also frees open sub-menus and clears g_menu. With both pointers null afterwards, a
    // second call finds nothing to free.
    if (g_menu) MenuBack(g_menu, nullptr);
    if (edrtl_edit_burnset) VX_MEM_FREE(edrtl_edit_burnset);
    edrtl_edit_burnset = nullptr;
    g_edrtlBurnoutMenuOpen = 0;
}

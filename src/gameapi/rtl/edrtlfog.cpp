// The fog-zone sub-editor.
//
// Zones in use fill the first of the set's 32 records: adding takes the
// first free record and deleting moves the records behind down one place.
// The pick takes zones in use only, as the level's own fog lookup does;
// the light editor's hide switches are about light types and leave the
// zones alone.
#include "gameapi/rtl/edrtlfog.h"

#include <cstdio>

#include "gameapi/edtools/eduidraw.h"
#include "gameapi/edtools/eduishape.h"
#include "gameapi/rtl/edrtl.h"
#include "gameapi/rtl/edrtlmenu.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

// Edits the level's spherical fog zones from the pad and draws them. edrtl_fog_input runs one
// frame in a fixed order: an open menu takes the pad, then the held select button steps between
// zones, then camera and cursor are read and the zone under the cursor is picked, added, grabbed
// or deleted. A grabbed zone follows the cursor over later frames until the button is released.
// Selection, index, grab and mode live in the shared editor state E, which the drawing reads too.
// Zone pointers point into the set's own array, so deleting must drop those to the removed record.
EdrtlEditor& E = g_edrtl;

constexpr f32 kNewRadius = 1.0f;
constexpr f32 kNewFogStart = 10.0f;
constexpr f32 kNewFogEnd = 100.0f;
// Fills the three fog colour bytes and fogDensity; for the density, 128 is the top of the menu's
// "Fog Density (alpha)" entry (minimum 0, range 128).
constexpr u8 kNewColourByte = 128;
constexpr u8 kNewFStop = 1;

const char* const kZoneTypeNames[3] = {"INVALID", "SPHERICAL", "ALSO INVALID"};

void NewZone(RtlFogZone* z) {
    z->zoneType = RTL_FOG_SPHERICAL;
    z->centre = E.cursor;
    z->radius = kNewRadius;
    z->fogStart = z->fogStart2 = kNewFogStart;
    z->fogEnd = z->fogEnd2 = kNewFogEnd;
    z->fogColour[0] = z->fogColour[1] = z->fogColour[2] = kNewColourByte;
    z->fogDensity = kNewColourByte;
    z->blurDensity = 0;
    z->hazeColour[0] = z->hazeColour[1] = z->hazeColour[2] = 0;
    z->hazeDensity = 0;
    z->density = 0.0f;
    z->fStop = kNewFStop;
}

// The step of the fog-zone index over the records in use.
RtlFogZone* StepZone(int direction) {
    if (!E.set) return nullptr;
    const int start = E.fogIndex;
    int at = start;
    // With no index yet the walk starts just outside the array, so a forward step tries record 0
    // first and a backward step record 31.
    if (at < 0) at = direction > 0 ? -1 : RTL_MAX_FOG_ZONES;
    for (int steps = 0; steps < RTL_MAX_FOG_ZONES; ++steps) {
        int next = at + direction;
        if (next >= RTL_MAX_FOG_ZONES) next = 0;
        if (next < 0) next = RTL_MAX_FOG_ZONES - 1;
        // Back at the starting record: no other zone is in use and E.fogIndex stays as it was.
        // With records 0 to 2 in use and the index at 2, a forward step passes the free records 3
        // to 31, wraps to 0 and returns that zone.
        if (next == start) return nullptr;
        at = next;
        if (E.set->fogZones[at].zoneType != RTL_FOG_UNUSED) {
            E.fogIndex = at;
            return &E.set->fogZones[at];
        }
    }
    return nullptr;
}

}  // namespace

int edrtl_fog_index(const RtlFogZone* zone) {
    // A pointer outside the set's array gives -1 just as null does, which lets
    // edrtl_delete_fog_zone refuse it before it shifts records.
    if (!zone || !E.set || zone < E.set->fogZones || zone >= E.set->fogZones + RTL_MAX_FOG_ZONES) return -1;
    return (int)(zone - E.set->fogZones);
}

RtlFogZone* edrtl_pick_fog_zone(const VxVec* point) {
    if (!E.set || !point) return nullptr;
    RtlFogZone* best = nullptr;
    f32 bestD = 0.0f;
    for (RtlFogZone& z : E.set->fogZones) {
        if (z.zoneType == RTL_FOG_UNUSED) continue;
        const f32 d = VxVecDistSq(point, &z.centre, nullptr);
        // Squared distances avoid a square root. With radius 2, a point 2 units from the centre
        // gives 4 < 4, which fails, so the surface counts as outside; the negated test also skips
        // a distance that is not a number.
        if (!(d < z.radius * z.radius)) continue;
        if (!best || d < bestD) {
            best = &z;
            bestD = d;
        }
    }
    if (best) E.fogIndex = edrtl_fog_index(best);
    return best;
}

const RtlFogZone* edrtl_fog_zone_for_level() {
    // This pick also writes E.fogIndex, so in camera mode a later previous or next step starts
    // from the zone around the camera.
    if (E.fogMode == EDRTL_FOG_CAMERA) {
        VxVec eye;
        VxCameraGetPosition(&eye);
        return edrtl_pick_fog_zone(&eye);
    }
    return E.selectedFog;
}

RtlFogZone* edrtl_free_fog_zone() {
    if (!E.set) return nullptr;
    for (RtlFogZone& z : E.set->fogZones)
        if (z.zoneType == RTL_FOG_UNUSED) return &z;
    return nullptr;
}

void edrtl_delete_fog_zone(RtlFogZone* zone) {
    const int index = edrtl_fog_index(zone);
    if (index < 0) return;
    RtlFogZone* zones = E.set->fogZones;
    int at = index;
    // Closes the gap so that the zones in use stay together at the front. Deleting record 2 of 0
    // to 4 copies 3 to 2 and 4 to 3, then marks 4 unused; in a full set the loop stops at record
    // 31.
    for (; at + 1 < RTL_MAX_FOG_ZONES && zones[at + 1].zoneType != RTL_FOG_UNUSED; ++at) zones[at] = zones[at + 1];
    zones[at].zoneType = RTL_FOG_UNUSED;
    // The record at this address now holds the following zone or is free, so a selection or grab
    // of the deleted zone has to end here.
    if (E.selectedFog == zone) E.selectedFog = nullptr;
    if (E.fogAdjusted == zone) {
        E.fogAdjusted = nullptr;
        E.fogAdjusting = 0;
    }
}

RtlFogZone* edrtl_prev_fog_zone() { return StepZone(-1); }
RtlFogZone* edrtl_next_fog_zone() { return StepZone(+1); }

int edrtl_fog_input(f32 frameTime, VxPad* pad) {
    const u32 held = pad->buttons, pressed = pad->pressed;
    if (!E.mainMenuOpen && (pressed & edrtl_button(EDRTL_MENU))) {
        E.mainMenuOpen = 1;
        edrtl_menu_refresh();
    }
    if (E.mainMenuOpen) {
        eduiMenuProcess(g_edrtlMenus.fog, frameTime, pad);
        // FogMenuBack clears mainMenuOpen from inside the menu call. The button that closed the
        // menu may still be down, so waitAfterMenu holds back editing until it is released.
        if (E.mainMenuOpen) return 0;
        E.waitAfterMenu = 1;
        E.fogAdjusting = 0;
        return 0;
    }
    if (held & edrtl_button(EDRTL_SELECT)) {
        // Selecting moves the camera's pivot to the zone's centre, before and after a step; the
        // camera update and the cursor read are skipped while the button is held.
        if (E.selectedFog) edrtl_set_pivot(&E.selectedFog->centre);
        if (pressed & edrtl_button(EDRTL_NEXT)) E.selectedFog = edrtl_next_fog_zone();
        else if (pressed & edrtl_button(EDRTL_PREVIOUS)) E.selectedFog = edrtl_prev_fog_zone();
        else return 0;
        if (E.selectedFog) edrtl_set_pivot(&E.selectedFog->centre);
        return 0;
    }
    edrtl_camera_update(pad, frameTime);
    edrtl_read_cursor();
    E.speed = edrtl_speed_factor();
    // Ignores the pad until a frame with no button held, so a press meant for the menu or for
    // entering the editor cannot add or delete a zone.
    if ((E.waitAfterMenu || E.waitAfterEnter) && held) return 0;
    E.waitAfterMenu = E.waitAfterEnter = 0;
    if (pressed & EDRTL_PAD_START) return 1;
    if (!E.fogAdjusting) {
        // The selection follows the cursor on each frame without a grab, and is null outside the
        // zones. Adding replaces it with the new zone, or with null when the set is full.
        E.selectedFog = edrtl_pick_fog_zone(&E.cursor);
        if (pressed & edrtl_button(EDRTL_ADD)) {
            E.selectedFog = edrtl_free_fog_zone();
            if (E.selectedFog) NewZone(E.selectedFog);
        } else if (E.selectedFog) {
            if (pressed & edrtl_button(EDRTL_ADJUST)) {
                E.fogAdjusting = 1;
                E.fogAdjusted = E.selectedFog;
                // Start point for the movement: the next frame moves the zone by the cursor's
                // travel since this one.
                E.fogLastCursor = E.cursor;
            } else if (pressed & edrtl_button(EDRTL_DELETE)) {
                edrtl_delete_fog_zone(E.selectedFog);
            }
        }
        if (pressed & EDRTL_PAD_LDOWN) E.subEditor = EDRTL_SUB_BURNOUTS;
        if (pressed & EDRTL_PAD_LUP) E.fogMode = E.fogMode == EDRTL_FOG_CAMERA ? EDRTL_FOG_SELECTION : EDRTL_FOG_CAMERA;
        return 0;
    }
    if (!(held & edrtl_button(EDRTL_ADJUST)) || !E.fogAdjusted) {
        E.fogAdjusting = 0;
        return 0;
    }
    VxVec moved;
    // Moves by the difference between frames instead of snapping to the cursor, so a zone grabbed
    // 0.5 off its centre stays 0.5 off.
    VxVecSub(&moved, &E.cursor, &E.fogLastCursor);
    VxVecAdd(&E.fogAdjusted->centre, &E.fogAdjusted->centre, &moved);
    E.fogLastCursor = E.cursor;
    if (RtlFogZone* z = E.selectedFog) {
        // The two pressures oppose each other, so equal pressure leaves the radius alone;
        // frameTime makes the growth independent of the frame rate.
        z->radius += ((f32)pad->pressure[EDRTL_PRESSURE_LRIGHT] - (f32)pad->pressure[EDRTL_PRESSURE_LLEFT]) *
                     EDRTL_ADJUST_RATE * E.speed * frameTime;
        if (z->radius < EDRTL_FOG_MIN_RADIUS) z->radius = EDRTL_FOG_MIN_RADIUS;
    }
    return 0;
}

void edrtl_fog_draw() {
    if (E.set) {
        for (const RtlFogZone& z : E.set->fogZones) {
            if (z.zoneType != RTL_FOG_SPHERICAL) continue;
            // Packs fogColour[0] into the low byte under a fixed top byte of 0x80: a new zone's
            // 128, 128, 128 becomes 0x80808080.
            const u32 c = 0x80000000u | z.fogColour[0] | ((u32)z.fogColour[1] << 8) | ((u32)z.fogColour[2] << 16);
            eduiDrawCircle(&z.centre, z.radius, c, EDRTL_CIRCLE_SEGMENTS, nullptr);
        }
    }
    edrtl_draw_cursor();
    edrtl_fog_hud();
    if (E.mainMenuOpen) eduiMenuDraw(g_edrtlMenus.fog);
}

void edrtl_fog_hud() {
    VxFont* font = VxFontGetCurrent();
    if (!font) return;
    VxFontSetScale(font, 1.0f, 1.0f);
    VxFontSetColour(font, EDRTL_TEXT_COLOUR);
    const s32 h = edrtl_line_height();
    const RtlFogZone* z = E.selectedFog;
    VxRndrRect2DFixed(EDRTL_HUD_BOX_X, EDRTL_HUD_Y - h, EDRTL_FOG_HUD_WIDTH, z ? EDRTL_FOG_HUD_HEIGHT : 5 * h / 2,
                      EDRTL_FOG_HUD_BACKGROUND, E.noDepthTranslucent);
    auto line = [&](int k, const char* text) {
        VxFontPrintf(font, EDRTL_HUD_X, EDRTL_HUD_Y + k * h, VX_TEXT_LEFT, "%s", text);
    };
    line(0, "Fog Editor");
    line(1, E.fogMode == EDRTL_FOG_CAMERA ? "FOGMODE: CAMERA POS" : "FOGMODE: SELECTION");
    char text[96];
    const VxVec& p = z ? z->centre : E.cursor;
    std::snprintf(text, sizeof text, "POS: %.03f %.03f %.03f", p.x, p.y, p.z);
    line(2, text);
    if (z) {
        // Types above 2 share the last name, which keeps the index inside the three-entry table.
        std::snprintf(text, sizeof text, "TYPE: %s", kZoneTypeNames[z->zoneType > 2 ? 2 : z->zoneType]);
        line(3, text);
        std::snprintf(text, sizeof text, "RADIUS: %.03f", z->radius);
        line(4, text);
    }
}

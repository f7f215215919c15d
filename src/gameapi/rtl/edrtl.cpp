// The realtime light editor and its light sub-editor.
//
// The editor works on the level's own light set, in place: what the
// designer changes is what the game lights with at once. On entering, the
// set's grid is switched off (its flag word cleared), so the light search
// walks every light in index order and sees lights moved or added since
// the grid was built.
//
// The cursor of every sub-editor is the pivot of the editor camera; the pad
// moves the camera (through the framework's hooks, EdrtlHooks) and every
// add, pick and move works at the pivot. Without a framework the pivot
// stays where it was last put.
//
// Lights in use fill the first places of the set: adding takes the first
// free place, and deleting moves the lights behind down one place, lowering
// every link past the deleted light. The editor adds an alternate setting
// behind its parent, but a loaded set may hold one in front of it.
#include "gameapi/rtl/edrtl.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/eduicolour.h"
#include "gameapi/edtools/eduidraw.h"
#include "gameapi/edtools/eduishape.h"
#include "gameapi/rtl/edrtlburnout.h"
#include "gameapi/rtl/edrtlfog.h"
#include "gameapi/rtl/edrtlhooks.h"
#include "gameapi/rtl/edrtlmenu.h"
#include "gameapi/rtl/rtlhooks.h"
#include "pc/d3dcore.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

// Rows are schemes, columns follow the action constants, and edrtl_button reads them. One bit may
// stand for different actions: 0x40 adjusts in the first scheme and adds in the second, so input
// code must ask by action and not by bit.
const u32 g_edrtlSchemes[EDRTL_SCHEMES][EDRTL_ACTIONS] = {
    // add, delete, adjust, lock, menu, select, previous, next
    {0x80, 0x10, 0x40, 0x1000, 0x100, 0x20, 0x8000, 0x2000},
    {0x40, 0x10, 0x20, 0x1000, 0x80, 0x100, 0x4, 0x8},
};

// One instance holds the state of the light, burnout and fog sub-editors. Its pointers to lights
// point into E.set and are valid just as long as that set is.
EdrtlEditor g_edrtl;

namespace {
void Shutdown() {}  // the editor's memory lives for the run
}  // namespace

// Releasing the editor's camera, materials and menus is the work of edrtl_free, which is not in
// this table.
const EditorDescriptor g_edrtlDescriptor = {
    EDRTL_NAME, edrtl_init, Shutdown, edrtl_enter, edrtl_leave, {'r', 't', 'l', '.'}, edrtl_update, edrtl_draw,
    nullptr,   0,
};

namespace {

EdrtlEditor& E = g_edrtl;

constexpr u32 kBlendShift = 0;
// Two bits wide, so the depth mode given to LineMaterial must be 0 to 3; a larger one would spill
// into the flags beside it.
constexpr u32 kDepthMask = 3u << VX_RF_DEPTH_SHIFT;

// Indexed by light type, so the order must follow the type constants. The HUD shows any type above
// 9 as the last entry.
const char* const kTypeNames[10] = {"INVALID",     "AMBIENT",    "POINT",     "POINT FLICKER", "DIRECTIONAL",
                                    "CAMDIR",      "POINT BLEND", "ANTILIGHT", "WIB FLICKER",   "ALSO INVALID"};

// The help lines by scheme and help state (line feeds split them).
const char* const kHelp[EDRTL_SCHEMES][EDRTL_HELP_STATES] = {
    {
        nullptr,
        "SQR=ADD, O=SELECT",
        "L-UP/DOWN=ADJ FALLOFF, L-LEFT/RIGHT=ADJ INNER RADIUS\nL-STICK=MOVE, R-STICK=ADJ DIR",
        "SQR=ADD, TRI=DEL, L-UP=LOCK, X=ADJUST, O=SELECT",
        "X=ADD, TRI=DEL,L-UP=LOCK,O=ADJUST, SELECT=SELECT\nL-LEFT=EDIT ALTERNATES",
        "L-LEFT=PREV, L-RIGHT=NEXT",
    },
    {
        nullptr,
        "X=ADD, SELECT=SELECT",
        "L-UP/DOWN=ADJ FALLOFF, L-LEFT/RIGHT=ADJ INNER RADIUS\nL-STICK=MOVE, R-STICK=ADJ DIR",
        "X=ADD, TRI=DEL,L-UP=LOCK,O=ADJUST, SELECT=SELECT\nL-DOWN=FOG EDITOR L-LEFT=EDIT / ADD ALTERNATE SETTINGS",
        "X=ADD, TRI=DEL,L-UP=LOCK,O=ADJUST, SELECT=SELECT\nL-DOWN=FOG EDITOR L-LEFT=EXIT ALTERNATE SETTINGS MODE",
        "L1-PREV, R1-NEXT",
    },
};

// Callers test the single hooks for null but not the table, so there must always be a table here.
const EdrtlHooks* Hooks() { return EdrtlGetHooks(); }

// Replaces just the depth and blend fields of a new dynamic material and keeps its other flags.
// Without a material pool it gives null, and the next edrtl_init tries again because the editor's
// pointer is still null.
VxMaterial* LineMaterial(u32 depthMode, u32 blendMode) {
    VxMaterial* m = VxMaterialPoolBase() ? VxMaterialAllocDynamic(0) : nullptr;
    if (!m) return nullptr;
    m->renderFlags = (m->renderFlags & ~(kDepthMask | VX_RF_BLEND_MASK)) | (depthMode << VX_RF_DEPTH_SHIFT) |
                     (blendMode << kBlendShift);
    VxMaterialUpdate(m);
    return m;
}

// A light in use that no hide switch hides; types past the table have no
// switch (they draw nothing, but can be picked and shown).
bool Shown(const RtlLight& l) { return l.type != RTL_NONE && (l.type >= RTL_TYPE_COUNT || !E.hidden[l.type]); }

// The lights that may be picked or stepped to: in the alternate-setting
// mode the parent's alternate settings, else the shown lights that are not
// alternate settings.
template <typename F>
void ForCandidates(F f) {
    if (!E.set) return;
    if (E.altParent) {
        // The parent's firstAlternate names the first setting, and each setting's own
        // firstAlternate names the next. A link past the last light ends the chain, and the step
        // count ends the walk should the links form a ring.
        u8 at = E.altParent->firstAlternate;
        for (int steps = 0; at < RTL_MAX_LIGHTS && steps < RTL_MAX_LIGHTS; ++steps) {
            f(&E.set->lights[at]);
            at = E.set->lights[at].firstAlternate;
        }
        return;
    }
    for (RtlLight& l : E.set->lights)
        if (Shown(l) && l.parent == RTL_NO_LINK) f(&l);
}

// Null when the parent has no alternate settings.
RtlLight* LastAlternate(const RtlLight* parent) {
    RtlLight* last = nullptr;
    u8 at = parent->firstAlternate;
    for (int steps = 0; at < RTL_MAX_LIGHTS && steps < RTL_MAX_LIGHTS; ++steps) {
        last = &E.set->lights[at];
        at = last->firstAlternate;
    }
    return last;
}

// Next (+1) or previous (-1) from the selected light.
RtlLight* Step(int direction) {
    if (!E.set || !E.selected) return E.selected;
    if (E.altParent) {
        RtlLight* s = E.selected;
        if (direction > 0) {
            if (s->firstAlternate < RTL_MAX_LIGHTS) return &E.set->lights[s->firstAlternate];
            // Behind the last setting comes the first again. With an empty chain the selection
            // stays.
            return edrtl_light_at(E.altParent->firstAlternate) ? edrtl_light_at(E.altParent->firstAlternate) : s;
        }
        // The parent field of a setting names the one before it in the chain; just the first
        // setting names the real parent. Going back from that one wraps to the end of the chain.
        if (s->parent < RTL_MAX_LIGHTS && &E.set->lights[s->parent] != E.altParent)
            return &E.set->lights[s->parent];
        RtlLight* last = LastAlternate(E.altParent);
        return last ? last : s;
    }
    int at = edrtl_light_index(E.selected);
    for (int steps = 0; steps < RTL_MAX_LIGHTS; ++steps) {
        // Adding the size first keeps the remainder from going negative: from light 0 a step of -1
        // gives the last place. The final step of the loop comes back to the starting light.
        at = (at + direction + RTL_MAX_LIGHTS) % RTL_MAX_LIGHTS;
        const RtlLight& l = E.set->lights[at];
        if (l.type != RTL_NONE && l.parent == RTL_NO_LINK) return &E.set->lights[at];
    }
    return E.selected;
}

void NewLight(RtlLight* l) {
    l->position = E.cursor;
    l->falloffStart = EDRTL_NEW_FALLOFF_START;
    l->radius = EDRTL_NEW_RADIUS;
    l->colour = {1.0f, 1.0f, 1.0f};
    l->lowColour = {0.5f, 0.5f, 0.5f};
    l->type = RTL_POINT;
    l->flags &= (u8)~RTL_FLAG_OFF;
    l->assocMask = 0;
    l->excludeMask = 0;
    l->highTime = l->randomHighTime = l->lowTime = l->randomLowTime = EDRTL_NEW_TIME;
    l->flickerTimer = 0.0f;
    l->blendTimer = 0.0f;
    l->angles[0] = l->angles[1] = 0;
    // Must follow the line that zeroes the angles, so that direction and angles agree; AdjustStep
    // later derives the direction from the angles in the same way.
    RtlLightTurnedDirection(&l->direction, l->angles);
    l->firstAlternate = RTL_NO_LINK;
    l->parent = RTL_NO_LINK;
    l->modifier = 0;
    l->set = &E.set->lights[0];
    // A slot of a cleared set (a level without a file) holds a multiplier
    // of 0, which would leave the new light dark; loading gives every slot
    // at least 1.0.
    if (!(l->multiplier >= 1.0f)) l->multiplier = 1.0f;
}

// Runs once a frame while the adjust button is held, after edrtl_light_input has read the cursor,
// the angles and the speed for the frame.
void AdjustStep(f32 frameTime, const VxPad* pad) {
    E.helpState = EDRTL_HELP_ADJUSTING;
    if (!(pad->buttons & edrtl_button(EDRTL_ADJUST)) || !E.adjusted) {
        E.adjusting = 0;
        return;
    }
    // All changes go into a copy, so the light still holds its old values when the undo step is
    // pushed further down.
    RtlLight copy = *E.adjusted;
    VxVec moved;
    VxVecSub(&moved, &E.cursor, &E.adjustLastCursor);
    // The light moves by the cursor's own movement and keeps its distance from it: with the light
    // at x = 10 and the cursor going from 12 to 13, the light goes to 11.
    VxVecAdd(&copy.position, &copy.position, &moved);
    E.adjustLastCursor = E.cursor;
    // Turning the camera turns the light; the camera keeps its angles.
    copy.angles[0] = (s16)(copy.angles[0] + (s16)(E.angles[0] - E.lastAngles[0]));
    // The cast to 16 bits lets the difference wrap: from 32760 to -32760 is a turn of 16, not of
    // -65520.
    copy.angles[1] = (s16)(copy.angles[1] + (s16)(E.angles[1] - E.lastAngles[1]));
    // The camera has already turned this frame. Putting its angles back makes the next frame's
    // difference start from zero; otherwise the same turn would be added again.
    if (Hooks()->cameraSetAngles) Hooks()->cameraSetAngles(E.lastAngles[0], E.lastAngles[1]);
    // The pivot's angles are set as well, because edrtl_read_cursor takes them when no camera hook
    // is there.
    E.pivotAngles[0] = E.angles[0] = E.lastAngles[0];
    E.pivotAngles[1] = E.angles[1] = E.lastAngles[1];
    RtlLightTurnedDirection(&copy.direction, copy.angles);
    // Frame time makes the rate independent of the frame rate, and the speed factor makes it
    // faster when the camera is far away.
    const f32 k = EDRTL_ADJUST_RATE * E.speed * frameTime;
    copy.falloffStart += ((f32)pad->pressure[EDRTL_PRESSURE_LRIGHT] - (f32)pad->pressure[EDRTL_PRESSURE_LLEFT]) * k;
    copy.radius += ((f32)pad->pressure[EDRTL_PRESSURE_LUP] - (f32)pad->pressure[EDRTL_PRESSURE_LDOWN]) * k;
    // The inner radius is held at its minimum first and the outer one then raised to it, so radius
    // >= falloffStart >= the minimum holds afterwards. An inner radius of 5 with an outer of 4
    // gives 5 and 5.
    if (copy.falloffStart < EDRTL_MIN_FALLOFF_START) copy.falloffStart = EDRTL_MIN_FALLOFF_START;
    if (copy.radius < copy.falloffStart) copy.radius = copy.falloffStart;
    // One hold of the button makes one undo step, pushed at the first real change. Pressing and
    // releasing without a change pushes none.
    if (E.firstChange && edrtl_lights_differ(&copy, E.adjusted)) {
        edrtl_history_push();
        E.firstChange = 0;
    }
    *E.adjusted = copy;
}

void AddLight() {
    // Pushed before the slot is filled, so that undo returns to the set without the new light.
    edrtl_history_push();
    RtlLight* l = edrtl_free_light();
    // With the set full this is null, and the selection is cleared.
    E.selected = l;
    if (!l) return;
    E.locked = nullptr;
    NewLight(l);
    if (E.altParent) {
        *l = *E.altParent;
        // The copy just made replaced every value from NewLight, the position included, so an
        // alternate starts where its parent is and not at the cursor. It also copied the parent's
        // links, which this call must replace.
        edrtl_link_alternate(l);
    }
}

s32 Whole(f32 v) { return (s32)v; }

void PrintLine(VxFont* font, int line, s32 h, const char* text) {
    // Passing the text through "%s" keeps a percent sign in it from being read as a format.
    VxFontPrintf(font, EDRTL_HUD_X, EDRTL_HUD_Y + line * h, VX_TEXT_LEFT, "%s", text);
}

int ChainLength(const RtlLight* parent) {
    int n = 0;
    u8 at = parent->firstAlternate;
    // Counting stops at RTL_MAX_LIGHTS, so links that form a ring cannot hang the HUD.
    for (; at < RTL_MAX_LIGHTS && n < RTL_MAX_LIGHTS; ++n) at = E.set->lights[at].firstAlternate;
    return n;
}

// The place of an alternate setting in its chain, from 1, and the chain's
// length.
void ChainPlace(const RtlLight* light, int* place, int* length) {
    // Follows the parent links up to the head and counts the steps. In the chain 2, 6, 5 with
    // parent 2, light 5 goes to 6 and then to 2, which makes it setting 2 of 2.
    const RtlLight* head = light;
    int before = 0;
    while (head->parent < RTL_MAX_LIGHTS && before < RTL_MAX_LIGHTS) {
        head = &E.set->lights[head->parent];
        ++before;
    }
    *place = before;
    *length = ChainLength(head);
}

// The result is either a constant or the caller's buffer, so it must not be used after that buffer
// is gone.
const char* UserIdName(int id, char* buffer, int size) {
    if (id == 0) return "NO ID";
    std::snprintf(buffer, (size_t)size, "ID %d", id);
    return buffer;
}

void DrawHelp(VxFont* font, s32 h) {
    // A help state outside the table is treated as state 0, which has no text in either scheme and
    // draws nothing.
    const char* text = kHelp[E.scheme & 1][E.helpState < 0 || E.helpState >= EDRTL_HELP_STATES ? 0 : E.helpState];
    if (!text) return;
    s32 y = EDRTL_HELP_Y;
    char line[128];
    while (*text) {
        const char* end = std::strchr(text, '\n');
        const size_t n = end ? (size_t)(end - text) : std::strlen(text);
        // A line longer than 127 characters is cut for printing, but the text still advances by
        // its full length, so the next line starts in the right place.
        const size_t k = n < sizeof line - 1 ? n : sizeof line - 1;
        std::memcpy(line, text, k);
        line[k] = 0;
        VxFontPrintf(font, EDRTL_HUD_X, y, VX_TEXT_LEFT, "%s", line);
        y += h;
        text += n;
        if (*text == '\n') ++text;
    }
}

void DrawOneLight(const RtlLight& l, bool selected) {
    VxMaterial* m = edrtl_shape_material();
    const u32 c = edrtl_colour_word(&l.colour);
    // The size of the selection square is the outer radius, except for a CAMDIR light, which is
    // drawn at a fixed size.
    f32 square = l.radius;
    switch (l.type) {
    case RTL_DIRECTIONAL: {
        VxVec to;
        VxVecAddScaled(&to, &l.position, &l.direction, -l.radius);
        VxRndrDebugLine3D(l.position.x, l.position.y, l.position.z, to.x, to.y, to.z, c);
    }
        [[fallthrough]];
    case RTL_AMBIENT:
    case RTL_POINT:
    case RTL_POINTFLICKER:
    case RTL_POINTBLEND:
    case RTL_ANTILIGHT:
    case RTL_WIBFLICKER:
        eduiDrawCircle(&l.position, l.falloffStart, c, EDRTL_CIRCLE_SEGMENTS, m);
        // With equal radii the second circle would lie exactly on the first.
        if (l.radius > l.falloffStart) eduiDrawCircle(&l.position, l.radius, c, EDRTL_CIRCLE_SEGMENTS, m);
        break;
    case RTL_CAMDIR: {
        VxVec back, turned, to;
        VxVecScale(&back, &l.direction, -EDRTL_CAMDIR_SIZE);
        // This type's direction is relative to the camera, so it is rotated by the current
        // camera's matrix and the line turns with the view.
        VxVecMtxRotate(&turned, &back, &VxCameraGetCurrent()->matrix);
        VxVecAdd(&to, &l.position, &turned);
        VxRndrDebugLine3D(l.position.x, l.position.y, l.position.z, to.x, to.y, to.z, c);
        eduiDrawCircle(&l.position, EDRTL_CAMDIR_SIZE, c, EDRTL_CIRCLE_SEGMENTS, m);
        square = EDRTL_CAMDIR_SIZE;
        break;
    }
    // Leaves before the selection square, so such a light shows nothing even when selected.
    default: return;
    }
    if (selected) eduiDrawSquare(&l.position, square, EDRTL_WHITE, m);
}

}  // namespace

// ---- shared helpers ----

void edrtl_clear_selections() {
    // These point into the set's memory and must be dropped whenever E.set changes, as edrtl_enter
    // does; otherwise input and drawing would go on using lights of the old set.
    E.selected = nullptr;
    E.altParent = nullptr;
    E.locked = nullptr;
    E.adjusting = 0;
    E.adjusted = nullptr;
    E.selectedFog = nullptr;
    E.fogAdjusting = 0;
    E.fogAdjusted = nullptr;
}

// Gives -1 for null, without a set, or for a pointer outside the set's lights; the code that
// deletes and moves lights relies on this.
int edrtl_light_index(const RtlLight* light) {
    if (!light || !E.set || light < E.set->lights || light >= E.set->lights + RTL_MAX_LIGHTS) return -1;
    return (int)(light - E.set->lights);
}

// Takes a link as it is: one that names no light is out of range and gives null, so callers need
// no test of their own.
RtlLight* edrtl_light_at(int index) {
    if (!E.set || index < 0 || index >= RTL_MAX_LIGHTS) return nullptr;
    return &E.set->lights[index];
}

u32 edrtl_button(int action) {
    // An unknown action gives an empty mask, which no button test can match.
    if (action < 0 || action >= EDRTL_ACTIONS) return 0;
    return g_edrtlSchemes[E.scheme & 1][action];
}

void edrtl_read_cursor() {
    if (Hooks()->cameraGet) {
        Hooks()->cameraGet(&E.cursor, &E.angles[0], &E.angles[1]);
    } else {
        // Without a camera hook the pivot and its angles stand in for the camera.
        E.cursor = E.pivot;
        E.angles[0] = E.pivotAngles[0];
        E.angles[1] = E.pivotAngles[1];
    }
}

void edrtl_set_pivot(const VxVec* position) {
    if (!position) return;
    // Kept even when a hook moves the camera. E.cursor does not follow until the next
    // edrtl_read_cursor.
    E.pivot = *position;
    if (Hooks()->cameraSetPos) Hooks()->cameraSetPos(position);
}

f32 edrtl_camera_distance() { return Hooks()->cameraGetDistance ? Hooks()->cameraGetDistance() : 0.0f; }

void edrtl_camera_update(VxPad* pad, f32 frameTime) {
    if (Hooks()->cameraUpdate) Hooks()->cameraUpdate(pad, frameTime);
}

f32 edrtl_speed_factor() {
    // A tenth of the camera's distance, at least 1: a distance of 50 gives 5, a distance of 4
    // gives 1.
    const f32 s = 0.1f * std::fabs(edrtl_camera_distance());
    return s >= 1.0f ? s : 1.0f;
}

u32 edrtl_colour_word(const VxVec* c) {
    // Channels from 0 to 1 become 0 to 255, cut and not rounded, and the mask keeps a larger value
    // out of its neighbour. The colour (1, 0.5, 0) gives 0x80007FFF, with x in the lowest byte.
    auto channel = [](f32 v) { return (u32)((s32)(v * 255.0f) & 0xFF); };
    return 0x80000000u | channel(c->x) | (channel(c->y) << 8) | (channel(c->z) << 16);
}

s32 edrtl_line_height() {
    VxFont* font = VxFontGetCurrent();
    return font ? Whole(VxFontGetHeight(font)) : 0;
}

VxMaterial* edrtl_shape_material() { return E.noZBuffer ? E.noDepthMaterial : E.lineMaterial; }

void edrtl_draw_cursor() {
    const VxVec& p = E.cursor;
    // Half the size, as each of the three lines runs to both sides of the cursor.
    const f32 h = EDRTL_CURSOR_SIZE * 0.5f;
    VxRndrDebugLine3D(p.x - h, p.y, p.z, p.x + h, p.y, p.z, EDRTL_WHITE);
    VxRndrDebugLine3D(p.x, p.y - h, p.z, p.x, p.y + h, p.z, EDRTL_WHITE);
    VxRndrDebugLine3D(p.x, p.y, p.z - h, p.x, p.y, p.z + h, EDRTL_WHITE);
}

namespace {

// Gives the cursor as edrtl_read_cursor last left it, without asking the camera again.
int EditorCursor(VxVec* out) {
    if (out) *out = E.cursor;
    return 1;
}

}  // namespace

// ---- the module ----

void edrtl_init() {
    // The whole table is copied, changed in one place and set again, so the hooks others installed
    // stay.
    RtlHooks rtl = *RtlGetHooks();
    rtl.editorCursor = EditorCursor;
    RtlSetHooks(&rtl);
    // This test and those on the materials let edrtl_init run again without making a second set of
    // objects.
    if (!E.camera) E.camera = VxCameraCreate();
    std::memset(&g_edrtlLightClipboard, 0, sizeof g_edrtlLightClipboard);
    if (!E.lineMaterial) E.lineMaterial = LineMaterial(0, 0);
    if (!E.noDepthMaterial) E.noDepthMaterial = LineMaterial(3, 0);
    if (!E.noDepthTranslucent) E.noDepthTranslucent = LineMaterial(3, 1);
    // The defaults are set once, so a later call keeps the chosen scheme and clip distances. After
    // edrtl_free the flag is 0 again and they return.
    if (!E.initialised) {
        E.scheme = EDRTL_DEFAULT_SCHEME;
        E.fogIndex = -1;
        E.blink = EDRTL_BLINK_PERIOD;
        E.nearClip = VX_CAMERA_DEFAULT_NEAR;
        E.farClip = VX_CAMERA_DEFAULT_FAR;
        E.initialised = 1;
    }
    edrtl_build_menus();
}

void edrtl_enter() {
    // Buttons still held from before entering are ignored until all are released; see
    // edrtl_light_input.
    E.waitAfterEnter = 1;
    if (Hooks()->setCamera) Hooks()->setCamera(E.camera);
    const RtlHooks* rtl = RtlGetHooks();
    RtlLightSet* set = rtl->levelManagerLightSet ? rtl->levelManagerLightSet() : nullptr;
    if (set) {
        // The end of the memory behind the set, read while its grid flag is
        // still what the load left: a reload must stay inside it.
        // Entered again with the grid flag still cleared, the end found the
        // first time holds.
        u8* end = rtl->levelLightSetEnd ? rtl->levelLightSetEnd() : nullptr;
        if (!end) {
            end = LightSetExtentEnd(set);
            // The larger end from before is taken just when the grid flag is no longer what the
            // load left and the set is still the same one.
            if (LightSetGrid(set)->flags != RTL_GRID_BUILT && E.setEndOf == set && E.setEnd > end) end = E.setEnd;
        }
        E.setEnd = end;
        E.setEndOf = set;
        LightSetGrid(set)->flags = 0;
    }
    // May be null; the light functions then find no lights to pick, add or draw.
    E.set = set;
    E.mainMenuOpen = 0;
    E.deleteQuestionOpen = 0;
    edrtl_clear_selections();
    const VxCamera* current = VxCameraGetCurrent();
    if (current) {
        // Takes over the clip distances of the camera that is current here; edrtl_draw writes them
        // into the editor camera every frame.
        E.nearClip = current->zNear;
        E.farClip = current->zFar;
    }
    edrtl_menu_enter_clips();
    // Undo steps from an earlier visit may belong to another set.
    edrtl_history_clear();
}

void edrtl_leave() {
    // The grid flag stays cleared and the selections stay set; the next edrtl_enter deals with
    // both.
    if (Hooks()->setCamera) Hooks()->setCamera(nullptr);
}

int edrtl_update(f32 frameTime, VxPad* pad) {
    // Runs even without a pad. Adding the period instead of restarting the timer keeps the
    // remainder, so the blinking does not drift.
    E.blink -= frameTime;
    if (E.blink < 0.0f) E.blink += EDRTL_BLINK_PERIOD;
    if (!pad) return 0;
    // The light sub-editor returns 1 when start is pressed, as does an unknown sub-editor here.
    switch (E.subEditor) {
    case EDRTL_SUB_LIGHTS: return edrtl_light_input(frameTime, pad);
    case EDRTL_SUB_BURNOUTS: return edrtl_burnout_input(frameTime, pad);
    case EDRTL_SUB_FOG: return edrtl_fog_input(frameTime, pad);
    default: return 1;
    }
}

void edrtl_free() {
    edrtl_burnout_free();
    edrtl_free_menus();
    if (E.camera) VxCameraDestroy(E.camera);
    if (E.lineMaterial) VxMaterialRelease(E.lineMaterial);
    if (E.noDepthMaterial) VxMaterialRelease(E.noDepthMaterial);
    if (E.noDepthTranslucent) VxMaterialRelease(E.noDepthTranslucent);
    // E is a reference, so its size is that of the whole editor state. Clearing it drops the
    // released pointers and the initialised flag, and a later edrtl_init builds everything anew.
    std::memset(&E, 0, sizeof E);
    RtlHooks rtl = *RtlGetHooks();
    // Removed just when it is still the editor's own; a cursor hook set by someone else stays.
    if (rtl.editorCursor == EditorCursor) {
        rtl.editorCursor = nullptr;
        RtlSetHooks(&rtl);
    }
}

// ---- the light sub-editor ----

int edrtl_light_input(f32 frameTime, VxPad* pad) {
    E.helpState = EDRTL_HELP_MENU;
    // A frame goes to the first that applies: delete question, menu, opening the menu, select
    // mode, adjusting, then the single commands. Each returns, so a button press never reaches two
    // of them.
    if (E.deleteQuestionOpen) {
        eduiMenuProcess(g_edrtlMenus.deleteQuestion, frameTime, pad);
        return 0;
    }
    if (E.mainMenuOpen) {
        eduiMenuProcess(g_edrtlMenus.light, frameTime, pad);
        if (E.mainMenuOpen) return 0;
        // The menu closed itself during this call. The button that did so is still down and must
        // not act on the lights, so input waits for its release.
        E.waitAfterMenu = 1;
        E.adjusting = 0;
        return 0;
    }
    const u32 held = pad->buttons, pressed = pad->pressed;
    if (pressed & edrtl_button(EDRTL_MENU)) {
        E.mainMenuOpen = 1;
        edrtl_menu_refresh();
        return 0;
    }
    if (held & edrtl_button(EDRTL_SELECT)) {
        E.helpState = EDRTL_HELP_SELECT_MODE;
        edrtl_read_cursor();
        if (E.selected) {
            // Set before the step, so the pivot reaches a newly chosen light on the next frame
            // while select is still held. The camera is not updated in this mode.
            edrtl_set_pivot(&E.selected->position);
            if (pressed & edrtl_button(EDRTL_NEXT)) E.selected = Step(+1);
            else if (pressed & edrtl_button(EDRTL_PREVIOUS)) E.selected = Step(-1);
        } else {
            E.selected = edrtl_pick_light(&E.cursor, 1);
        }
        // A lock follows the selection. Left on the old light, it would take the selection back as
        // soon as select is released.
        if (E.locked) E.locked = E.selected;
        return 0;
    }
    edrtl_camera_update(pad, frameTime);
    // Must be kept before edrtl_read_cursor overwrites the angles, since AdjustStep turns the
    // light by the difference.
    E.lastAngles[0] = E.angles[0];
    E.lastAngles[1] = E.angles[1];
    edrtl_read_cursor();
    E.speed = edrtl_speed_factor();
    // Camera and cursor already move during the wait; just the commands are held back until no
    // button is down.
    if ((E.waitAfterMenu || E.waitAfterEnter) && held) return 0;
    E.waitAfterMenu = E.waitAfterEnter = 0;
    if (pressed & EDRTL_PAD_START) return 1;
    E.helpState = EDRTL_HELP_NONE_SELECTED;
    // Tested before the light is picked again, so a light being adjusted is not exchanged for
    // another that the cursor comes near.
    if (E.adjusting) {
        AdjustStep(frameTime, pad);
        return 0;
    }
    // Outside select mode the selection is found anew each frame: the locked light, or the nearest
    // one whose radius reaches the cursor, or none.
    E.selected = E.locked ? E.locked : edrtl_pick_light(&E.cursor, 0);
    // The same button enters the mode further down. Being branches of one chain, they cannot leave
    // and enter it again on one press.
    if (E.altParent && (pressed & EDRTL_PAD_LLEFT)) {
        edrtl_set_pivot(&E.altParent->position);
        E.altParent = nullptr;
        E.locked = nullptr;
    } else if (pressed & edrtl_button(EDRTL_ADD)) {
        AddLight();
    } else if (E.selected) {
        E.helpState = E.selected->parent == RTL_NO_LINK ? EDRTL_HELP_SELECTED : EDRTL_HELP_ALTERNATE;
        if (pressed & edrtl_button(EDRTL_ADJUST)) {
            E.adjusting = 1;
            E.adjusted = E.selected;
            // Starting from the present cursor keeps the light from jumping in the first
            // AdjustStep, which runs on the next frame.
            E.adjustLastCursor = E.cursor;
            E.firstChange = 1;
        } else if (pressed & edrtl_button(EDRTL_DELETE)) {
            if (eduiMenu* question = g_edrtlMenus.deleteQuestion) {
                // Nothing is deleted here; the question opens on its first entry and takes the
                // input from the next frame on.
                E.deleteQuestionOpen = 1;
                question->current = question->first;
            }
        } else if (pressed & edrtl_button(EDRTL_LOCK)) {
            E.locked = E.locked ? nullptr : E.selected;
        } else if (!E.altParent && (pressed & EDRTL_PAD_LLEFT)) {
            E.altParent = E.selected;
            // A locked parent would stay selected, although in this mode just its alternate
            // settings may be picked.
            E.locked = nullptr;
        }
    }
    if (pressed & EDRTL_PAD_LDOWN) {
        E.selectedFog = nullptr;
        E.subEditor = EDRTL_SUB_FOG;
    }
    return 0;
}

RtlLight* edrtl_pick_light(const VxVec* point, int anyDistance) {
    if (!point) return nullptr;
    RtlLight* best = nullptr;
    f32 bestD = 0.0f;
    ForCandidates([&](RtlLight* l) {
        const f32 d = VxVecDistSq(point, &l->position, nullptr);
        // Squares are compared, so no root is needed: at distance 3 a light of radius 4 qualifies,
        // as 9 < 16. A point exactly on the radius is outside.
        if (!anyDistance && !(d < l->radius * l->radius)) return;
        // On equal distances the light visited first stays.
        if (!best || d < bestD) {
            best = l;
            bestD = d;
        }
    });
    return best;
}

RtlLight* edrtl_free_light() {
    if (!E.set) return nullptr;
    // Taking the first free place keeps the lights packed at the front of the set.
    for (RtlLight& l : E.set->lights)
        if (l.type == RTL_NONE) return &l;
    return nullptr;
}

void edrtl_link_alternate(RtlLight* l) {
    RtlLight* parent = E.altParent;
    if (!parent || !l) return;
    const int index = edrtl_light_index(l);
    // The new setting goes to the front of the chain. With parent 2 and setting 5, linking 6 gives
    // 2, 6, 5: 6 points on to 5, 5 back to 6, 6 back to 2. The parent's old link must be read
    // before the last line overwrites it.
    l->firstAlternate = parent->firstAlternate;
    if (RtlLight* next = edrtl_light_at(l->firstAlternate)) next->parent = (u8)index;
    l->parent = (u8)edrtl_light_index(parent);
    parent->firstAlternate = (u8)index;
}

namespace {

// Takes the light at index out of its chain and the set, moving the lights
// behind it down one place.
void RemoveLightAt(int index) {
    RtlLight* lights = E.set->lights;
    RtlLight* light = &lights[index];
    // Joins the neighbours in the chain first, while the removed light still holds its links.
    if (RtlLight* parent = edrtl_light_at(light->parent)) parent->firstAlternate = light->firstAlternate;
    if (RtlLight* next = edrtl_light_at(light->firstAlternate)) next->parent = light->parent;
    // The lights that move: those up to the first free place behind it (a
    // loaded set may hold lights past a gap; they keep their places).
    int at = index;
    while (at + 1 < RTL_MAX_LIGHTS && lights[at + 1].type != RTL_NONE) ++at;
    // Links are lowered before the lights are copied, while they still use the old places.
    // Removing light 3 with the block ending at 7 turns a link to 5 into 4, clears a link to 3 and
    // leaves a link to 9 alone.
    auto lower = [&](u8& link) {
        if (link == index) link = RTL_NO_LINK;
        else if (link != RTL_NO_LINK && link > index && link <= at) --link;
    };
    for (int i = 0; i < RTL_MAX_LIGHTS; ++i) {
        lower(lights[i].firstAlternate);
        lower(lights[i].parent);
    }
    for (int i = index; i < at; ++i) lights[i] = lights[i + 1];
    // After the move this place holds a second copy of the last light moved, so it is marked free
    // and its links are cleared.
    lights[at].type = RTL_NONE;
    lights[at].firstAlternate = lights[at].parent = RTL_NO_LINK;
    // Pointers of the editor into the lights that moved.
    auto fix = [&](RtlLight*& p) {
        const int i = edrtl_light_index(p);
        if (i == index) p = nullptr;
        else if (i > index && i <= at) p = &lights[i - 1];
    };
    fix(E.selected);
    fix(E.locked);
    fix(E.altParent);
    fix(E.adjusted);
}

}  // namespace

void edrtl_delete_light(RtlLight* light) {
    int index = edrtl_light_index(light);
    if (index < 0) return;
    // A parent goes with its alternate settings. Each removal moves the
    // lights behind it, so the parent is followed by its index: an
    // alternate may lie in front of it.
    if (light->parent == RTL_NO_LINK) {
        // RemoveLightAt makes the next setting the parent's first one, so the loop takes the first
        // again and again until none is left. In a packed set with the parent at 4 and settings at
        // 1 and 6, removing 1 puts the parent at 3 and the other setting at 5.
        for (int n = 0; n < RTL_MAX_LIGHTS; ++n) {
            const int alternate = E.set->lights[index].firstAlternate;
            if (alternate >= RTL_MAX_LIGHTS || alternate == index) break;
            RemoveLightAt(alternate);
            if (alternate < index) --index;
        }
    }
    // Uses the index and not the pointer, which after the removals may name another light.
    RemoveLightAt(index);
}

int edrtl_lights_differ(const RtlLight* a, const RtlLight* b) {
    // Two nulls are equal; one null differs from any light.
    if (!a || !b) return a != b;
    // Compared by bytes, so 0.0 and -0.0 differ here, unlike the single floats below. The running
    // timers and the chain links are not compared at all.
    const auto bytesDiffer = [](const VxVec& x, const VxVec& y) { return std::memcmp(&x, &y, sizeof x) != 0; };
    if (bytesDiffer(a->position, b->position) || bytesDiffer(a->direction, b->direction) ||
        bytesDiffer(a->colour, b->colour) || bytesDiffer(a->lowColour, b->lowColour))
        return 1;
    if (a->falloffStart != b->falloffStart || a->radius != b->radius || a->highTime != b->highTime ||
        a->randomHighTime != b->randomHighTime || a->lowTime != b->lowTime || a->randomLowTime != b->randomLowTime ||
        a->multiplier != b->multiplier)
        return 1;
    return (a->flags & RTL_FLAG_OFF) != (b->flags & RTL_FLAG_OFF) || a->type != b->type ||
           a->angles[0] != b->angles[0] || a->angles[1] != b->angles[1] || a->assocMask != b->assocMask ||
           a->excludeMask != b->excludeMask || a->userId != b->userId;
}

// ---- drawing ----

void edrtl_draw() {
    // Both pushes are undone in reverse order at the end, so no path through this function may
    // return early.
    VxFontPushCoordMode(VX_TEXT_MODE_SIXTEENTHS);
    VxFontPushFlags(VX_TEXT_SCREEN);
    if (E.camera) {
        f32 nearClip = E.nearClip;
        if (E.nearClipAtCursor) {
            VxVec eye = {E.camera->matrix.m[12], E.camera->matrix.m[13], E.camera->matrix.m[14]};
            // Puts the near plane one unit in front of the cursor: seen from 20 units away it lies
            // at 19, which cuts off what stands before the cursor.
            nearClip = VxVecDist(&eye, &E.cursor, nullptr) - 1.0f;
        }
        E.camera->zNear = nearClip;
        E.camera->zFar = E.farClip;
    }
    // Comes after the clip distances are written and before anything is drawn, since the shapes
    // use the current camera.
    if (Hooks()->cameraApply) Hooks()->cameraApply();
    else if (E.camera) VxCameraSet(E.camera);
    switch (E.subEditor) {
    case EDRTL_SUB_LIGHTS:
        edrtl_draw_lights();
        edrtl_draw_cursor();
        edrtl_light_hud();
        if (E.mainMenuOpen) {
            if (VxFont* font = VxFontGetCurrent()) VxFontSetScale(font, 1.0f, 1.0f);
            eduiMenuDraw(g_edrtlMenus.light);
        }
        if (E.deleteQuestionOpen) eduiMenuDraw(g_edrtlMenus.deleteQuestion);
        break;
    case EDRTL_SUB_FOG: edrtl_fog_draw(); break;
    case EDRTL_SUB_BURNOUTS: edrtl_burnout_draw(); break;
    default: break;
    }
    VxFontPopFlags();
    VxFontPopCoordMode();
}

void edrtl_draw_lights() {
    if (!E.set) return;
    if (E.altParent) {
        u8 at = E.altParent->firstAlternate;
        for (int steps = 0; at < RTL_MAX_LIGHTS && steps < RTL_MAX_LIGHTS; ++steps) {
            const RtlLight& l = E.set->lights[at];
            // The selected light is recognised by its address, so l must be a reference and not a
            // copy.
            DrawOneLight(l, &l == E.selected);
            at = l.firstAlternate;
        }
        return;
    }
    for (const RtlLight& l : E.set->lights)
        if (Shown(l) && l.parent == RTL_NO_LINK) DrawOneLight(l, &l == E.selected);
}

void edrtl_light_hud() {
    VxFont* font = VxFontGetCurrent();
    if (!font) return;
    VxFontSetScale(font, 1.0f, 1.0f);
    VxFontSetColour(font, EDRTL_TEXT_COLOUR);
    const s32 h = edrtl_line_height();
    if (E.altParent) {
        // Bounded by the count and by the size of the table, whichever is smaller.
        for (int i = 0; i < g_rtlModifierCount && i < RTL_MAX_MODIFIERS; ++i)
            VxFontPrintf(font, EDRTL_HUD_WEIGHTS_X, EDRTL_HUD_Y + i * h, VX_TEXT_RIGHT, "%s = %.2f",
                         g_rtlModifiers[i].name, g_rtlModifiers[i].weight);
    }
    const char* mode = E.altParent ? "MODE: Alternate Set (DPAD Left to exit)" : "MODE: Normal";
    char text[160];
    const RtlLight* l = E.selected;
    if (l) {
        // The parent test is needed because in an alternate setting firstAlternate names the next
        // one in the chain.
        const bool hasAlternates = l->parent == RTL_NO_LINK && l->firstAlternate != RTL_NO_LINK;
        int n = 8;
        // Each of these optional lines makes the box one line higher. The conditions match those
        // that print the lines below and must be changed together with them.
        n += l->userId != 0;
        n += l->type == RTL_CAMDIR && l->assocMask != 0;
        n += l->excludeMask != 0;
        n += l->groupId != 0;
        n += E.locked != nullptr;
        VxRndrRect2DFixed(EDRTL_HUD_BOX_X, EDRTL_HUD_Y - h, EDRTL_HUD_BOX_WIDTH, (n + 1) * h, EDRTL_HUD_BACKGROUND,
                          E.noDepthTranslucent);
        int line = 0;
        if (E.altParent)
            std::snprintf(text, sizeof text, "RTL Editor %d/%d (Parent %d)", edrtl_light_index(l), RTL_MAX_LIGHTS,
                          edrtl_light_index(E.altParent));
        else
            std::snprintf(text, sizeof text, "RTL Editor %d/%d", edrtl_light_index(l), RTL_MAX_LIGHTS);
        PrintLine(font, line++, h, text);
        PrintLine(font, line++, h, mode);
        std::snprintf(text, sizeof text, "POS: %.03f %.03f %.03f", l->position.x, l->position.y, l->position.z);
        PrintLine(font, line++, h, text);
        std::snprintf(text, sizeof text, "TYPE: %s", kTypeNames[l->type > 9 ? 9 : l->type]);
        PrintLine(font, line++, h, text);
        // The label differs from the field: RADIUS shows the inner radius, falloffStart, and FALL
        // OFF the outer one, radius.
        std::snprintf(text, sizeof text, "RADIUS: %.03f", l->falloffStart);
        PrintLine(font, line++, h, text);
        std::snprintf(text, sizeof text, "FALL OFF: %.03f", l->radius);
        PrintLine(font, line++, h, text);
        std::snprintf(text, sizeof text, "MULTIPLIER: %.0f", l->multiplier);
        PrintLine(font, line++, h, text);
        std::snprintf(text, sizeof text, "CAST SHADOW: %s", (l->flags & RTL_FLAG_SHADOW) ? "YES" : "NO");
        PrintLine(font, line++, h, text);
        std::snprintf(text, sizeof text, "SPECULAR: %s", (l->flags & RTL_FLAG_SPECULAR) ? "YES" : "NO");
        PrintLine(font, line++, h, text);
        if (l->userId != 0) {
            char name[16];
            std::snprintf(text, sizeof text, "USER ID: (%d)%s", l->userId,
                          l->userId < EDRTL_IDS ? UserIdName(l->userId, name, sizeof name) : "");
            PrintLine(font, line++, h, text);
        }
        if (!hasAlternates) {
            // A modifier past the table shows the last one: with 3 modifiers, 7 becomes 2. With
            // none the index would be -1 and is raised to 0.
            int m = l->modifier < g_rtlModifierCount ? l->modifier : g_rtlModifierCount - 1;
            if (m < 0) m = 0;
            std::snprintf(text, sizeof text, "MODIFIER: %s", g_rtlModifiers[m].name);
            PrintLine(font, line++, h, text);
        }
        if (l->type == RTL_CAMDIR && l->assocMask) PrintLine(font, line++, h, "[HAS ASSOCS]");
        if (l->excludeMask) PrintLine(font, line++, h, "[HAS EXCLUSIONS]");
        if (l->groupId) {
            std::snprintf(text, sizeof text, "GROUP ID: (%d)", l->groupId);
            PrintLine(font, line++, h, text);
        }
        if (hasAlternates) {
            std::snprintf(text, sizeof text, "[HAS %d ALTERNATE SETTINGS]", ChainLength(l));
            PrintLine(font, line++, h, text);
        } else if (l->parent != RTL_NO_LINK) {
            int place = 0, length = 0;
            ChainPlace(l, &place, &length);
            std::snprintf(text, sizeof text, "[ALTERNATE SETTING %d/%d]", place, length);
            PrintLine(font, line++, h, text);
        }
        // Shown for half of each blink period. Being last, it moves no other line when it goes,
        // and the box keeps its height because it counts the lock itself.
        if (E.locked && E.blink > EDRTL_BLINK_PERIOD * 0.5f) PrintLine(font, line++, h, "**LOCKED**");
    } else {
        VxRndrRect2DFixed(EDRTL_HUD_BOX_X, EDRTL_HUD_Y - h, EDRTL_HUD_BOX_WIDTH, 2 * h, EDRTL_HUD_BACKGROUND,
                          E.noDepthTranslucent);
        PrintLine(font, 0, h, "RTL Editor");
        PrintLine(font, 1, h, mode);
        // With nothing selected the position shown is the cursor's.
        std::snprintf(text, sizeof text, "POS: %.03f %.03f %.03f", E.cursor.x, E.cursor.y, E.cursor.z);
        PrintLine(font, 2, h, text);
    }
    const EdrtlHistory& hist = g_edrtlHistory;
    if (hist.depth != 0)
        VxFontPrintf(font, (s32)(16 * VxPcScreenWidth()), EDRTL_HUD_Y, VX_TEXT_LEFT, "UNDO %d/%d/%d", hist.undoCount,
                     hist.redoLimit, hist.depth);
    DrawHelp(font, h);
}

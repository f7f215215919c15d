// The VFX Editor: pad editing, preview and timeline.
//
// An editor of the editor framework, "VFX Editor" (tag "VFX0"), for building
// and tuning VFX sequences while the game runs. With no sequence open its
// menus run (vfxeditormenus.cpp: saving, choosing or making a sequence).
// With one open the pad edits it:
//   - mode 0, the timeline: the stick moves the cursor, the key button picks
//     the key nearest it (again at the same time: the next of the keys there,
//     wrapping), left and right step to the previous and next key, holding
//     the key button drags the selected key's time, R2 and R1 zoom;
//   - mode 1 while L2 is held: the selected key moves (R2: in depth) and the
//     D-pad scales it; L1 and R1 together put it back at the origin;
//   - mode 2 while L1 is held: the stick turns the selected key by 2 degrees
//     a frame, the D-pad by quarter turns (R2: roll about its own Z); L1 and
//     R1 make it a pure scale again;
//   - mode 3 from the key menu's "Adjust camera": the pad flies the editor
//     camera until TRIANGLE.
// SQUARE opens the key menu, CIRCLE (re)starts the preview at the editor
// camera's pivot, where it stays attached; TRIANGLE closes the sequence.
// While a sequence is open the effects manager keeps the player running in
// pause and the player skips hidden keys. Leaving the editor stops the
// preview but keeps the open sequence for the next entry.
//
// The editor camera and the world drawing helpers are the editors'; while
// they offer none the editor keeps its pivot itself and looks through its
// own copy of the camera. One concept in two files with vfxeditormenus.cpp.
// Main thread only.
#include "game/fx/vfxeditor.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/fx/vfxmatrix.h"
#include "game/fx/vfxplayer.h"
#include "game/shell/editorshooks.h"
#include "gameapi/edtools/eduidraw.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"

// Lets a developer edit the keys of one open sequence with the pad and see the result at once. The
// framework reaches it through the descriptor: on entry the camera is copied and the step matrices
// are built, then update takes the pad and draw shows the result. An update gives the pad to a
// menu or to VfxEditorInput, which chooses a mode from the held buttons and changes the keys in
// place. Everything is kept in g_vfxEditor, shared with the menus. Entry must come before pad
// editing, because moves, turns and scales read the steps built there.
VfxEditorState g_vfxEditor;

const EditorDescriptor g_vfxEditorDescriptor = {
    "VFX Editor", nullptr, nullptr, VfxEditorEnter, VfxEditorLeave, {'V', 'F', 'X', '0'}, VfxEditorUpdate,
    VfxEditorDraw, nullptr, 0};

namespace {

constexpr VxAngle kStep = 364;        // 2 degrees
constexpr VxAngle kQuarter = 16384;   // 90 degrees
constexpr int kDeadZone = 32;
constexpr int kStickTurn = 80;
constexpr f32 kCursorRate = 0.0001f;
constexpr f32 kMoveRate = 0.0005f;
constexpr f32 kTailSeconds = 5.0f;
constexpr f32 kSpanMin = 0.1f, kSpanMax = 120.0f;
constexpr u32 kGrey = 0x80808080u;
constexpr int kLeft = VX_TEXT_LEFT, kRight = VX_TEXT_RIGHT;

// Gives the state its starting values before the editor is first entered. It must stay below
// g_vfxEditor: objects of one file are initialised in the order they are defined, so the reset
// works on a state that already exists.
struct Initial {
    Initial() { VfxEditorReset(); }
} g_initial;

VfxEditorState& E() { return g_vfxEditor; }

// Centres a stick byte on 0, giving -128 to 127. Values from -31 to 31 count as rest and the
// others are not rescaled, so byte 159 gives 0 and byte 160 gives 32.
int Stick(u8 v) {
    const int s = (int)v - 128;
    return s > -kDeadZone && s < kDeadZone ? 0 : s;
}

// Checks the index against the open sequence on each call, so a stale selection gives null instead
// of a wrong address. The result points into the key array: fetch it again after keys are added or
// deleted.
VfxKey* Selected() {
    VfxEditorState& e = E();
    if (!e.sequence || !e.sequence->keys || e.selectedKey < 0 || e.selectedKey >= e.sequence->keyCount) return nullptr;
    return &e.sequence->keys[e.selectedKey];
}

// out = a x b.
void Mul(VuMtx* out, const VuMtx& a, const VuMtx& b) { VxMtxMul(out, &a, &b); }

// key = m x key. Positions sit in m[12] to m[14], so the left factor acts first and the turn goes
// about the key's own axes. The temporary is there because key is both an input and the result.
void PreMultiply(VuMtx* key, const VuMtx& m) {
    VuMtx r;
    Mul(&r, m, *key);
    *key = r;
}

// key = key x m: the turn acts after the key's own matrix, so it goes about the axes of the
// preview the key is attached to.
void PostMultiply(VuMtx* key, const VuMtx& m) {
    VuMtx r;
    Mul(&r, *key, m);
    *key = r;
}

void Pivot(VxVec* out) {
    if (g_shellEditor.cameraGetPivot) g_shellEditor.cameraGetPivot(out);
    else *out = E().pivot;
}

// Index 0 of each pair turns by the positive step and index 1 by the negative. The directions come
// from the camera that is current when this runs, on entry to the editor.
void BuildSteps() {
    VfxEditorSteps& s = E().steps;
    for (int i = 0; i < 2; ++i) {
        const VxAngle step = i == 0 ? kStep : -kStep, quarter = i == 0 ? kQuarter : -kQuarter;
        VfxMtxSetRotateX(&s.rotX[i], step);
        VxMtxSetRotateY(&s.rotY[i], step);
        VfxMtxSetRotateZ(&s.rotZ[i], step);
        VfxMtxSetRotateX(&s.rotX90[i], quarter);
        VxMtxSetRotateY(&s.rotY90[i], quarter);
        VfxMtxSetRotateZ(&s.rotZ90[i], quarter);
    }
    // The two factors are not inverses: one step up and one down leave 1.05 x 0.95 = 0.9975 of the
    // size.
    const VxVec up{1.05f, 1.05f, 1.05f}, down{0.95f, 0.95f, 0.95f};
    VxMtxSetScale(&s.scaleUp, &up);
    VxMtxSetScale(&s.scaleDown, &down);
    const VuMtx& c = VxCameraGetCurrent()->matrix;
    // Two cross products with the upright axis take the tilt out of the view direction, so depth
    // moves stay level. A view along (0, 0.6, 0.8) gives forward (0, 0, 0.8) and a right of length
    // 0.8; neither is normalised again, so a tilted camera moves keys more slowly.
    VxVec forward{c.m[8], c.m[9], c.m[10]};
    VxVecNormalise(&forward, &forward);
    s.up = VuVec(0.0f, 1.0f, 0.0f);
    VxVecCross(&s.right, &s.up, &forward);
    VxVecCross(&s.forward, &s.right, &s.up);
    s.forward.w = s.right.w = 1.0f;
}

// The keys of the open sequence at exactly a time: how many, and the n-th.
int KeysAt(f32 time, int n, s16* index) {
    const VfxSequence* q = E().sequence;
    int count = 0;
    for (int i = 0; q && q->keys && i < q->keyCount; ++i) {
        // Exact equality is enough here, because PickAtCursor passes a time read from one of these
        // keys. Keys that differ by the smallest fraction count as separate times.
        if (q->keys[i].time != time) continue;
        // With n = -1 this never matches, which is how a caller asks for the count alone. An n
        // outside the range leaves index untouched.
        if (count == n && index) *index = (s16)i;
        ++count;
    }
    return count;
}

// Puts the cursor exactly on the chosen key. Dragging copies the cursor into the key on later
// frames, so without this the key would jump to wherever the cursor stood when it was picked. With
// -1 the selection is cleared and the cursor stays.
void Select(s16 key) {
    VfxEditorState& e = E();
    e.selectedKey = key;
    if (const VfxKey* k = Selected()) e.currentTime = k->time;
}

// The key button (or the D-pad) at the cursor: the nearest key, the next of
// the keys at its time when it is already selected.
void PickAtCursor(f32 noted, int direction) {
    VfxEditorState& e = E();
    f32 time = 0.0f;
    if (VfxKeyNearest(e.currentTime, &time) < 0) return;
    const int n = KeysAt(time, -1, nullptr);
    // noted is the time of the key selected before this frame's input, so equality means the same
    // group is being picked again. With three keys at 1.0, stepping on from number 2 gives 3,
    // which wraps to 0; stepping back from 0 gives -1, which wraps to 2.
    if (time == noted) e.sameTime = (s16)(e.sameTime + direction);
    if (e.sameTime >= n) e.sameTime = 0;
    if (e.sameTime < 0) e.sameTime = (s16)(n - 1);
    s16 index = -1;
    KeysAt(time, e.sameTime, &index);
    Select(index);
}

void TimelineInput(VxPad* pad, int sx, f32 noted) {
    VfxEditorState& e = E();
    VfxSequence* q = e.sequence;
    const u32 held = pad->buttons, pressed = pad->pressed;
    // Scaling by the span keeps the cursor's speed on the screen the same at any zoom. A stick at
    // 127 with a span of 1 second moves 0.0127 seconds a frame, about 7.6 of the bar's 600 pixels.
    e.currentTime += (f32)sx * e.timeSpan * kCursorRate;
    if (e.currentTime < 0.0f) e.currentTime = 0.0f;
    // The room past the end lets a key be dragged later than the sequence's present length: with a
    // length of 2.01 the cursor stops at 7.01. The span then grows with the cursor, which keeps it
    // on the bar.
    if (e.currentTime > q->time + kTailSeconds) e.currentTime = q->time + kTailSeconds;
    if (e.currentTime > e.timeSpan) e.timeSpan = e.currentTime;
    if (pressed & (VFX_PAD_KEY | VFX_PAD_DOWN)) {
        PickAtCursor(noted, 1);
    } else if (pressed & VFX_PAD_UP) {
        PickAtCursor(noted, -1);
    } else if (VfxKey* k = Selected()) {
        s16 step = -1;
        // The search starts at the selected key's time, not at the cursor the stick has just
        // moved, and it passes over other keys at that same time.
        if (pressed & VFX_PAD_LEFT) step = VfxKeyPrevious(noted);
        else if (pressed & VFX_PAD_RIGHT) step = VfxKeyNext(noted);
        if (step >= 0) {
            Select(step);
            // Both searches return the first key in array order at the time they find, which is
            // number 0 for KeysAt. A later pick at this time then carries on from the right place.
            e.sameTime = 0;
        } else if (held & VFX_PAD_KEY) {
            // Reached on the frames after the press, since the press itself goes to PickAtCursor.
            // The sequence's length grows with the key but is not shortened when the key is
            // dragged back.
            k->time = e.currentTime;
            if (k->time > q->time) q->time = k->time;
        }
    }
    // The limit is tested before the step, so the span can end just past it: 0.1005 still shrinks,
    // to about 0.0995. Zooming in also stops at the cursor, as the next frame widens the span to
    // reach it again.
    if ((held & VFX_PAD_R2) && e.timeSpan > kSpanMin) e.timeSpan -= e.timeSpan * 0.01f;
    if ((held & VFX_PAD_R1) && e.timeSpan < kSpanMax) e.timeSpan *= 1.01f;
}

// One action a frame, in this order: reset, scale, move. The stick is therefore ignored while the
// D-pad scales. k must not be null, which VfxEditorInput ensures by choosing this mode only with a
// key selected.
void PositionInput(VxPad* pad, VfxKey* k, int sx, int sy) {
    const VfxEditorSteps& s = E().steps;
    const u32 held = pad->buttons;
    VuMtx& m = k->matrix;
    if ((held & VFX_PAD_L1) && (held & VFX_PAD_R1)) {
        m.m[12] = m.m[13] = m.m[14] = 0.0f;
        m.m[15] = 1.0f;
    } else if (held & (VFX_PAD_UP | VFX_PAD_DOWN)) {
        // The position is taken out and put back so that scaling changes the axes and not the
        // place. The factor applies on each frame the button is held: ten frames up give 1.05 to
        // the tenth, about 1.63.
        const f32 p[4] = {m.m[12], m.m[13], m.m[14], m.m[15]};
        m.m[12] = m.m[13] = m.m[14] = 0.0f;
        m.MulAssign((held & VFX_PAD_UP) ? s.scaleUp : s.scaleDown);
        m.m[12] = p[0], m.m[13] = p[1], m.m[14] = p[2], m.m[15] = p[3];
    } else {
        const VuVec& along = (held & VFX_PAD_R2) ? s.forward : s.up;
        for (int i = 0; i < 3; ++i) {
            const f32 a = i == 0 ? along.x : i == 1 ? along.y : along.z;
            const f32 r = i == 0 ? s.right.x : i == 1 ? s.right.y : s.right.z;
            // Pushing the stick up reads as negative, hence the minus sign: sy = -100 moves the
            // key 0.05 along the up direction. The step is per frame and does not depend on the
            // frame time.
            m.m[12 + i] += -a * (f32)sy * kMoveRate + r * (f32)sx * kMoveRate;
        }
    }
}

void RotationInput(VxPad* pad, VfxKey* k, int sx, int sy) {
    const VfxEditorSteps& s = E().steps;
    const u32 held = pad->buttons, pressed = pad->pressed;
    VuMtx& m = k->matrix;
    // Turns work on the axes alone. With the position left in, a turn multiplied on the right
    // would also swing the key around the preview's origin. The saved row is put back at the end,
    // after the reset and the turns.
    const f32 p[4] = {m.m[12], m.m[13], m.m[14], m.m[15]};
    m.m[12] = m.m[13] = m.m[14] = 0.0f;
    m.m[15] = 1.0f;
    if (((pressed & VFX_PAD_L1) && (held & VFX_PAD_R1)) || ((pressed & VFX_PAD_R1) && (held & VFX_PAD_L1))) {
        const VuVec row0(m.m[0], m.m[1], m.m[2]);
        // The first axis gives the size for all three, cut down to hundredths: a length of 1.237
        // becomes 123.7, then 123, then 1.23. Testing for a press makes this happen once and not
        // on each held frame.
        const f32 scale = VxFloor(row0.Length() * 100.0f) * 0.01f;
        const VxVec d{scale, scale, scale};
        VxMtxSetScale(&m, &d);
    }
    const bool roll = (held & VFX_PAD_R2) != 0;
    // Left and right turn about the preview's upright Y, however the key is tilted, while roll and
    // pitch go about the key's own Z and X. Quarter turns need a fresh press; the stick turns
    // below repeat each frame.
    if (pressed & VFX_PAD_LEFT) {
        if (roll) PreMultiply(&m, s.rotZ90[1]);
        else PostMultiply(&m, s.rotY90[1]);
    }
    if (pressed & VFX_PAD_RIGHT) {
        if (roll) PreMultiply(&m, s.rotZ90[0]);
        else PostMultiply(&m, s.rotY90[0]);
    }
    if (pressed & VFX_PAD_UP) PreMultiply(&m, s.rotX90[0]);
    if (pressed & VFX_PAD_DOWN) PreMultiply(&m, s.rotX90[1]);
    // The stick acts as a switch here: beyond 80 it gives one fixed step a frame, however far it
    // is pushed.
    if (sx < -kStickTurn) {
        if (roll) PreMultiply(&m, s.rotZ[1]);
        else PostMultiply(&m, s.rotY[1]);
    } else if (sx > kStickTurn) {
        if (roll) PreMultiply(&m, s.rotZ[0]);
        else PostMultiply(&m, s.rotY[0]);
    }
    if (sy < -kStickTurn) PreMultiply(&m, s.rotX[0]);
    else if (sy > kStickTurn) PreMultiply(&m, s.rotX[1]);
    m.m[12] = p[0], m.m[13] = p[1], m.m[14] = p[2], m.m[15] = p[3];
}

// Hands the pad back to the menus, which are still open where the user left them. The preview slot
// is not touched, so a running preview is not stopped by this.
void CloseSequence() {
    VfxEditorState& e = E();
    g_vfxEditorOpen = 0;
    e.openMenu = e.mainMenu;
    e.currentTime = 0.0f;
    e.selectedKey = -1;
    e.sequence = nullptr;
}

void RestartPreview() {
    VfxEditorState& e = E();
    if (e.previewSlot >= 0) {
        // The old run is stopped before the new one starts; otherwise it would play on with its
        // slot number overwritten and nothing left here to stop it by. A slot whose sequence is
        // negative is no longer in use and is skipped.
        const VfxSlot* s = VfxSlotGet(e.previewSlot);
        if (s && s->sequence >= 0) VfxStop(e.previewSlot);
    }
    e.previewSlot = (s16)VfxPlayByName(e.sequence ? e.sequence->name : nullptr, &e.previewMatrix);
    VfxSetMatrix(e.previewSlot, &e.previewMatrix);
}

// ---- drawing -----------------------------------------------------------

VxFont* Font() { return g_vfxEditorFont ? g_vfxEditorFont : VxFontGetCurrent(); }

// Holds the font settings for one scope: the destructor undoes the pushes in reverse order, even
// on an early return. The pushes happen without a font too, so they always match the pops.
struct Text {
    VxFont* font;
    Text() : font(Font()) {
        VxFontPushCoordMode(1);
        VxFontPushFlags(2);
        if (font) VxFontSelect(font);
    }
    ~Text() {
        VxFontPopFlags();
        VxFontPopCoordMode();
    }
    void Colour(u32 c) {
        if (font) VxFontSetColour(font, c);
    }
};

// Indexed by key kind, so the order must follow the VFX_KEY values. A kind added without a colour
// here would get 0, not the grey KindColour uses for values out of range.
const u32 kKindColours[VFX_KEY_KINDS] = {0xFF202080u, 0xFF004080u, 0xFF008000u, 0xFF806060u,
                                          0xFF804000u, 0xFF804000u, 0xFF008080u, 0xFF800040u};

u32 KindColour(const VfxKey& k) { return k.kind >= 0 && k.kind < VFX_KEY_KINDS ? kKindColours[k.kind] : kGrey; }

// Maps a time to the bar in sixteenths of a pixel; the bar starts at pixel 20 and is 600 wide.
// With a span of 2, time 0.5 gives 20 + 150 = 170, or 2720. The span must not be 0.
s32 TimeX(f32 t) {
    const VfxEditorState& e = E();
    return (20 + (s32)(600.0f * t / e.timeSpan)) * 16;
}

void KeyLine(Text& text, const VfxKey& k, int index, u32 colour, u32 flash) {
    const char* item = VfxKeyItemName(&k);
    // Declared outside the block that fills it, because item may point into it until the line has
    // been printed.
    char missing[VFX_NAME_SIZE + 16];
    if (k.kind == VFX_KEY_CUTSCENE && !item) {
        const char* c = VfxCutsceneNameGet(k.cutsceneName);
        std::snprintf(missing, sizeof missing, "missing\\%s", c ? c : "");
        item = missing;
    }
    const char* name = item ? item : "";
    char line[256];
    switch (k.kind) {
    case VFX_KEY_PARTICLE: std::snprintf(line, sizeof line, "Key %d: Particle \"%s\" x%d", index, name, (int)k.valueA); break;
    case VFX_KEY_PART: std::snprintf(line, sizeof line, "Key %d: PART \"%s\" x%d", index, name, (int)k.valueA); break;
    case VFX_KEY_SFX: std::snprintf(line, sizeof line, "Key %d: SFX \"%s\" Vol = %.02f", index, name, (double)k.valueA); break;
    case VFX_KEY_VFX: std::snprintf(line, sizeof line, "Key %d: VFX \"%s\"", index, name); break;
    case VFX_KEY_CUTSCENE:
        std::snprintf(line, sizeof line, "Key %d: Cutscene \"%s\" Rate = %d", index, name, (int)k.valueA);
        break;
    case VFX_KEY_SPECIAL:
        std::snprintf(line, sizeof line, "Key %d: Special \"%s\" Duration = %0.2f", index, name, (double)k.valueA);
        break;
    case VFX_KEY_PARAM: std::snprintf(line, sizeof line, "Key %d: Param \"%s\" = %.02f", index, name, (double)k.valueA); break;
    default: std::snprintf(line, sizeof line, "Key %d: Callback \"%s\" = %.02f", index, name, (double)k.valueA); break;
    }
    if (k.storedName) {
        const size_t n = std::strlen(line);
        std::snprintf(line + n, sizeof line - n, " (MISSING!)");
        // flash is a new random number for each drawn frame, so its lowest bit makes the line
        // flicker between two colours.
        if (flash & 1) colour = 0x80000080u;
    }
    text.Colour(colour);
    if (text.font) VxFontPrintf(text.font, 640, 3440, kLeft, "%s", line);
}

void DrawWorld(u32 flash) {
    const ShellEditorHooks& h = g_shellEditor;
    // Drawing needs both ends of the bracket, so with either hook absent nothing is drawn. The
    // cross and box hooks are optional one by one.
    if (!h.drawBegin || !h.drawEnd) return;
    VfxEditorState& e = E();
    h.drawBegin(0);
    const VxVec at{e.previewMatrix.m[12], e.previewMatrix.m[13], e.previewMatrix.m[14]};
    if (h.drawCross) h.drawCross(&at, 1.5f, kGrey);
    if (const VfxKey* k = Selected()) {
        VuMtx world;
        // Keys are stored relative to the preview, so its matrix is applied last: a key at (3, 0,
        // 0) with the pivot at (0, 6, 0) is marked at (3, 6, 0).
        Mul(&world, k->matrix, e.previewMatrix);
        const VxVec p{world.m[12], world.m[13], world.m[14]};
        if (h.drawCross) h.drawCross(&p, 0.5f, e.mode == VFX_EDIT_POSITION ? flash : KindColour(*k));
        if (h.drawBox) h.drawBox(&world, 0.5f, e.mode == VFX_EDIT_ROTATION ? flash : KindColour(*k));
    } else if (h.drawBox) {
        h.drawBox(&e.previewMatrix, 0.5f, kGrey);
    }
    h.drawEnd();
}

}  // namespace

void VfxEditorReset() {
    VfxEditorState& e = g_vfxEditor;
    // The menus are closed and freed before the state is cleared, as it holds the pointers to
    // them. The preview slot is forgotten without being stopped, so VfxEditorLeave has to run
    // first if a preview is playing.
    if (e.keyMenu) VfxEditorCloseMenu(e.keyMenu);
    if (e.mainMenu) VfxEditorCloseMenu(e.mainMenu);
    VfxEditorFreeClosedMenus();
    e = VfxEditorState{};
    // Zero will not do for these: 0 is a valid key and a valid slot, so -1 marks none, and TimeX
    // divides by the span.
    e.selectedKey = -1;
    e.firstEntry = 1;
    e.timeSpan = 1.0f;
    e.previewSlot = -1;
    e.previewMatrix = VxMtxIdentity;
    e.colourSeed = 3;
    e.scaleFactor = 1.0f;
    VxCameraSetDefaults(&e.camera);
    g_vfxEditorOpen = 0;
    g_vfxEditorFont = nullptr;
}

int VfxEditorActive() { return g_vfxEditorOpen; }

// Order matters: the camera is copied before it is handed to the editors, and the pivot is set
// before the preview matrix is made from it. Later entries keep the pivot where it was.
void VfxEditorEnter() {
    VfxEditorState& e = E();
    g_vfxEditorFont = VxFontGetCurrent();
    if (g_vfxState && g_vfxState->hooks.editorEnter) g_vfxState->hooks.editorEnter();
    VxCameraCopyCurrent(&e.camera);
    if (g_shellEditor.setCamera) g_shellEditor.setCamera(&e.camera);
    if (e.firstEntry) {
        e.pivot = VxVec{0.0f, 6.0f, 0.0f};
        if (g_shellEditor.cameraSet) g_shellEditor.cameraSet(&e.pivot, 0, 0);
        e.firstEntry = 0;
    }
    VfxEditorPreviewMatrix();
    BuildSteps();
}

void VfxEditorLeave() {
    VfxEditorState& e = E();
    if (g_vfxState && g_vfxState->hooks.editorLeave) g_vfxState->hooks.editorLeave();
    e.levelHidden = 0;
    if (e.previewSlot >= 0) {
        VfxStop(e.previewSlot);
        // Forgetting the slot keeps later matrix updates from moving whatever effect might be
        // given that slot next.
        e.previewSlot = -1;
    }
}

int VfxEditorUpdate(f32 frameTime, VxPad* pad) {
    VfxEditorState& e = E();
    if (!e.mainMenu) {
        e.mainMenu = VfxEditorMainMenu();
        e.openMenu = e.mainMenu;
    }
    VxCameraSet(&e.camera);
    // Tested before the menus run, so the frame in which the main menu closes still returns 0 and
    // the following call returns 1.
    if (!e.openMenu) {
        // The main menu was closed: the stay ends, and the next opens it.
        e.openMenu = e.mainMenu;
        return 1;
    }
    if (e.sequence) {
        // An open key menu takes the pad entirely. VfxEditorInput does not run then, so the
        // cursor, selection and mode stay as they were.
        if (e.keyMenu) eduiMenuProcess(e.keyMenu, frameTime, pad);
        else if (pad) VfxEditorInput(pad, frameTime);
    } else {
        eduiMenuProcess(e.openMenu, frameTime, pad);
    }
    // Freed once eduiMenuProcess has returned, since choosing an item can close the very menu
    // being processed.
    VfxEditorFreeClosedMenus();
    return 0;
}

void VfxEditorDraw() {
    VfxEditorState& e = E();
    if (g_shellEditor.cameraApply) g_shellEditor.cameraApply();
    else VxCameraSet(&e.camera);
    if (e.sequence) {
        VfxEditorHelp();
        VfxEditorTimeline();
        VfxEditorPreviewMatrix();
        if (e.keyMenu) eduiMenuDraw(e.keyMenu);
    } else if (e.openMenu) {
        eduiMenuDraw(e.openMenu);
    }
}

// Rebuilds the matrix from the pivot with no rotation and passes it to a preview in progress.
// Drawing calls this each frame a sequence is open, so the preview follows the pivot as the camera
// flies.
void VfxEditorPreviewMatrix() {
    VfxEditorState& e = E();
    VxVec p;
    Pivot(&p);
    e.previewMatrix = VxMtxIdentity;
    e.previewMatrix.m[12] = p.x, e.previewMatrix.m[13] = p.y, e.previewMatrix.m[14] = p.z;
    if (e.previewSlot >= 0) VfxSetMatrix(e.previewSlot, &e.previewMatrix);
}

s16 VfxKeyNearest(f32 time, f32* found) {
    const VfxSequence* q = E().sequence;
    s16 best = -1;
    f32 bestGap = 0.0f;
    for (int i = 0; q && q->keys && i < q->keyCount; ++i) {
        // A strict comparison keeps the first of equal gaps: from 0.9, with keys at 0.5, 1.0, 1.0
        // and 1.0, the result is index 1.
        const f32 gap = std::fabs(q->keys[i].time - time);
        if (best < 0 || gap < bestGap) best = (s16)i, bestGap = gap;
    }
    if (best >= 0 && found) *found = q->keys[best].time;
    return best;
}

s16 VfxKeyPrevious(f32 time) {
    const VfxSequence* q = E().sequence;
    s16 best = -1;
    for (int i = 0; q && q->keys && i < q->keyCount; ++i) {
        const f32 t = q->keys[i].time;
        if (t < time && (best < 0 || t > q->keys[best].time)) best = (s16)i;
    }
    return best;
}

s16 VfxKeyNext(f32 time) {
    const VfxSequence* q = E().sequence;
    s16 best = -1;
    for (int i = 0; q && q->keys && i < q->keyCount; ++i) {
        const f32 t = q->keys[i].time;
        if (t > time && (best < 0 || t < q->keys[best].time)) best = (s16)i;
    }
    return best;
}

void VfxEditorInput(VxPad* pad, f32 frameTime) {
    VfxEditorState& e = E();
    if (!pad || !e.sequence) return;
    const int sx = Stick(pad->sticks[0]), sy = Stick(pad->sticks[1]);
    const u32 held = pad->buttons, pressed = pad->pressed;
    if (e.mode == VFX_EDIT_CAMERA) {
        if (g_shellEditor.cameraPadMove) g_shellEditor.cameraPadMove(frameTime, pad);
        // Here TRIANGLE just ends the camera mode. The test that closes the sequence is in the
        // other branch, so the same press cannot do both.
        if (pressed & VFX_PAD_TRIANGLE) e.mode = VFX_EDIT_TIMELINE;
    } else {
        VfxKey* k = Selected();
        // The mode is worked out afresh each frame, so letting go of the button returns to the
        // timeline. The frame of the press itself still counts as timeline, and L2 wins when both
        // are held. Modes 1 and 2 need a key, which their handlers use unchecked.
        e.mode = VFX_EDIT_TIMELINE;
        if (k && (held & VFX_PAD_L2) && !(pressed & VFX_PAD_L2)) e.mode = VFX_EDIT_POSITION;
        else if (k && (held & VFX_PAD_L1) && !(pressed & VFX_PAD_L1)) e.mode = VFX_EDIT_ROTATION;
        // Taken before TimelineInput moves the cursor or drags the key. The cursor never goes
        // below 0, so -1 can stand for no selection.
        const f32 noted = k ? k->time : -1.0f;
        if (e.mode == VFX_EDIT_TIMELINE) TimelineInput(pad, sx, noted);
        else if (e.mode == VFX_EDIT_POSITION) PositionInput(pad, k, sx, sy);
        else RotationInput(pad, k, sx, sy);
        if (pressed & (VFX_PAD_TRIANGLE | VFX_PAD_LEAVE)) {
            CloseSequence();
            // Nothing below may run once the sequence is gone: SQUARE or CIRCLE in the same frame
            // would act with none open.
            return;
        }
    }
    if (pressed & VFX_PAD_SQUARE) {
        // Set by hand because the mode is not worked out again while the menu is open, and the
        // timeline and help are drawn by it.
        e.mode = VFX_EDIT_TIMELINE;
        VfxEditorKeyMenu();
    }
    if (pressed & VFX_PAD_SELECT) e.levelHidden = e.levelHidden ? 0 : 1;
    if (pressed & VFX_PAD_CIRCLE) RestartPreview();
}

void VfxEditorHelp() {
    VfxEditorState& e = E();
    Text text;
    if (!text.font) return;
    text.Colour(kGrey);
    VxFont* f = text.font;
    if (e.keyMenu) {
        VxFontPrintf(f, 9920, 240, kRight, "TRIANGLE - exit menu");
        return;
    }
    VxFontPrintf(f, 9920, 240, kRight, "TRIANGLE - exit");
    VxFontPrintf(f, 9920, 440, kRight, "SQUARE - edit menu");
    VxFontPrintf(f, 9920, 640, kRight, "CIRCLE - preview");
    VxFontPrintf(f, 320, 240, kLeft, "%s", e.levelHidden ? "SELECT - show level" : "SELECT - hide level");
    // Turning and moving need a selected key, so their hints are left out without one.
    if (!Selected()) return;
    switch (e.mode) {
    case VFX_EDIT_TIMELINE:
        VxFontPrintf(f, 320, 440, kLeft, "L1 - rotate");
        VxFontPrintf(f, 320, 640, kLeft, "L2 - move");
        break;
    case VFX_EDIT_POSITION:
        VxFontPrintf(f, 320, 440, kLeft, "D-PAD - scale");
        VxFontPrintf(f, 9920, 840, kRight, "R2 - depth");
        break;
    case VFX_EDIT_ROTATION:
        VxFontPrintf(f, 320, 440, kLeft, "D-PAD - 90 deg rot");
        VxFontPrintf(f, 9920, 840, kRight, "R2 - roll");
        break;
    default: break;
    }
}

void VfxEditorTimeline() {
    VfxEditorState& e = E();
    const bool timeline = e.mode == VFX_EDIT_TIMELINE;
    const u32 fill = timeline ? 0x60180000u : 0x60100000u;
    const u32 outline = timeline ? 0xFF800000u : 0xFF400000u;
    const u32 bar = timeline ? 0xFFFF0000u : 0xFF400000u;
    const u32 cursor = timeline ? 0xFFFFFFFFu : 0xFF404040u;
    const u32 others = 0xFF404040u;
    // One number a frame serves the timeline, the key line and the world markers, so the selected
    // key flickers in the same colour in each place.
    const u32 flash = VxRandPM(&e.colourSeed);
    VxRndrRect2DFixed(160, 2400, 9920, 1040, fill, g_vfxOverlayMaterial);
    VxRndrRectOutline2DFixed(160, 2400, 9920, 1040, outline, nullptr);
    Text text;
    VxFont* f = text.font;
    const VfxSequence* q = e.sequence;
    text.Colour(kGrey);
    if (!q) {
        if (f) VxFontPrintf(f, 160, 2560, kLeft, "No VFX Selected");
        return;
    }
    if (f) {
        switch (e.mode) {
        case VFX_EDIT_TIMELINE: VxFontPrintf(f, 160, 2560, kLeft, "Editing \"%s\"", q->name); break;
        case VFX_EDIT_POSITION: VxFontPrintf(f, 160, 2560, kLeft, "Edit key POSITION (L1+R1 to reset)"); break;
        case VFX_EDIT_ROTATION: VxFontPrintf(f, 160, 2560, kLeft, "Edit key ROTATION (L1+R1 to reset)"); break;
        default: VxFontPrintf(f, 160, 2560, kLeft, "Previewing \"%s\"", q->name); break;
        }
        VxFontPrintf(f, 9920, 2560, kRight, "Seconds");
    }
    VxRndrRectOutline2DFixed(320, 2720, 9600, 16, bar, nullptr);
    if (timeline && f) {
        VxFontPrintf(f, 320, 2720, kLeft, "0.0");
        VxFontPrintf(f, 9920, 2720, kRight, "%.02f", (double)e.timeSpan);
    }
    for (int i = 0; q->keys && i < q->keyCount; ++i) {
        const VfxKey& k = q->keys[i];
        if (!(k.time < e.timeSpan)) continue;
        // Keys at the same time are stacked downwards in array order: three at 1.0 are drawn at
        // 2800, 2896 and 2992, each 80 high with a gap of 16.
        int stack = 0;
        for (int j = 0; j < i; ++j)
            if (q->keys[j].time == k.time) ++stack;
        const u32 colour = i == e.selectedKey ? flash : !timeline ? others : KindColour(k);
        const s32 x = TimeX(k.time), y = 2800 + 96 * stack;
        // A hollow box marks a key that is hidden or still carries a stored name, the same test
        // that adds the missing note in KeyLine.
        if ((k.flags & VFX_KEY_HIDDEN) || k.storedName) VxRndrRectOutline2DFixed(x, y, 160, 80, colour, nullptr);
        else VxRndrRect2DFixed(x, y, 160, 80, colour, nullptr);
        VxRndrLine2DFixed(x, 2720, x, 2800, colour, nullptr);
    }
    if (const VfxKey* k = Selected()) KeyLine(text, *k, e.selectedKey, timeline ? KindColour(*k) : others, flash);
    const s32 x = TimeX(e.currentTime);
    if (timeline && f) {
        // Set again because KeyLine may have changed the font's colour.
        text.Colour(kGrey);
        VxFontPrintf(f, x, 2720, kLeft, "%.02f", (double)e.currentTime);
    }
    VxRndrLine2DFixed(x, 2720, x, 2720 + 560, cursor, nullptr);
    DrawWorld(flash);
}

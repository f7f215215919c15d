// cview: the character viewer.
//
// A level module made by module name when a level's module set lists
// "CView"; one at a time, reachable through g_cview while it exists. The
// models come from the level's LUMARI and MORVAI keywords (side masks 1 and
// 2), each the character set of that name among the loaded characters; a
// name holding "tran" transforms in place through its two transform
// animations, any other may have a vehicle form of its own set, "<name>car"
// or "<name>veh", which Triangle swaps in. The display mode filters the row
// by side: both, faction A, faction B, both, ... The Start button returns
// to the frontend.
//
// Threads: the main thread (the level's passes).
#include "game/frontend/pages/cview.h"

#include <cstdio>
#include <new>

#include "chardef/charbase.h"
#include "chardef/charbaseinstance.h"
#include "chardef/charbasepose.h"
#include "game/hud/hud/hud.h"
#include "game/shell/controllerscreen.h"
#include "game/shell/gametime.h"
#include "game/shell/levellist.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/modules.h"
#include "gameapi/gui/prompttext.h"
#include "pc/vxpad.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxscalar.h"

// The roster lives outside the viewer because names are added before EnterLevel turns them into
// instances. Slots from 0 to g_cviewModelCount - 1 are in use.
CViewModel g_cviewModels[kCViewModels] = {};
s32 g_cviewModelCount = 0;
CViewState g_cviewState = {};
CView* g_cview = nullptr;

namespace {

constexpr u32 kPadStart = 0x800, kPadL1 = 0x4, kPadL2 = 0x1, kPadR1 = 0x8, kPadR2 = 0x2, kPadTriangle = 0x10;
constexpr u32 kPadLeft = 0x8000, kPadRight = 0x2000;
constexpr s32 kPitch = 1820;  // 10 degrees
constexpr u32 kClearColour = 0x80464646;  // 70, 70, 70 at alpha 128
// Indexed by titleIndex, which runs one behind modeMask: mask 1 shows title 0, mask 2 title 1 and
// mask 3 title 2.
const char* const kTitles[3] = {"Lumaris", "Morvais", "All Models"};
const char* const kHelp[6] = {"Start - Return to start menu", "L1 - Show current model only",
                              "L2 - Switch Display Mode",     "R1/R2 - Zoom in and out",
                              "Triangle - Transform",         "D-Pad - Switch model"};

f32 Length(const VuVec& v) { return VxSqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

void Place(AnimInstance* instance) {
    if (instance) instance->matrix = VxMtxIdentity;
}

// A loaded character's set by name, its animations loaded, and an
// instance of it at the viewer's origin.
AnimInstance* MakeInstance(const char* name, u8** cursor, u8** end, AnimSet** setOut) {
    AnimSet* set = charbaseFindCharacter(name);
    *setOut = nullptr;
    // The out set stays null on each failing path, so a set is recorded in the roster only
    // together with its instance, and ExitLevel releases nothing that was not obtained.
    if (!set || !cursor || !end) return nullptr;
    charbaseLoadAnims(set, cursor, *end, nullptr);
    AnimInstance* instance = charbaseCreateInstance(set);
    if (!instance) {
        // The animations were loaded just above; the caller gets null and could not release them
        // later, so it happens here.
        charbaseReleaseAnimSet(set);
        return nullptr;
    }
    *setOut = set;
    Place(instance);
    return instance;
}

// A group of -1 means the character has no such animation, so it must not count as playing.
bool Playing(const AnimInstance* i, s32 group) { return i && group >= 0 && i->current.group == group; }
bool Finished(const AnimInstance* i) { return i && i->current.phase >= 1.0f; }

void ResetRow() {
    g_cviewState.angle = 0;
    g_cviewState.xOffset = 0.0f;
}

void Text(const char* text, f32 x, f32 y, f32 scale, u32 flags) {
    PromptTextDraw(text, x, y, 1.0f, scale, scale, 0, flags, 255, 255, 255, 0.75f, 1, nullptr, 0, 128);
}

}  // namespace

void CViewRosterAdd(int faction, const char* name) {
    if (!name || !name[0]) return;
    // A full list drops the name with a warning and leaves the earlier entries alone.
    if (g_cviewModelCount >= kCViewModels) {
        VX_WARNING("character viewer: the model %s is left out, the list holds %d", name, kCViewModels);
        return;
    }
    CViewModel& m = g_cviewModels[g_cviewModelCount++];
    m = CViewModel{};
    VxStrNCpy(m.name, name, kCViewNameSize);
    // The last byte is forced to zero, so a name of 32 or more characters is cut to 31 and still
    // ends properly.
    m.name[kCViewNameSize - 1] = 0;
    m.sideMask = faction == 0 ? 1u : 2u;
    // Zero would be a valid group number, so the cleared entry needs -1 to say that no transform
    // is known yet.
    m.fromRobot = m.fromVehicle = -1;
}

// Forgets the entries without releasing their instances. ExitLevel has to run first, because it
// finds what to release by walking this list.
void CViewRosterClear() {
    for (CViewModel& m : g_cviewModels) m = CViewModel{};
    g_cviewModelCount = 0;
}

CView::CView() {
    type = QL_MODULE;
    camera = VxCameraCreate();
    g_cview = this;
}

CView::~CView() {
    if (camera) VxCameraDestroy(camera);
    camera = nullptr;
    // The pointer is cleared only if it still names this viewer, so destroying an older one does
    // not hide a newer one.
    if (g_cview == this) g_cview = nullptr;
}

void CView::EnterLevel(LevelRecord* record, u8** cursor, u8** end) {
    (void)record;
    currentModel = 0;
    // Drops the HUD's requests except bit 0x400, which keeps its present state.
    g_hud.SetRequested(g_hud.Requested() & 0x400u);
    for (s32 i = 0; i < g_cviewModelCount; ++i) {
        CViewModel& m = g_cviewModels[i];
        m.current = MakeInstance(m.name, cursor, end, &m.currentSet);
        // A name without a loaded character keeps its slot with a null instance and an empty
        // displayName. The other models' indices, and so their places in the row, do not shift.
        if (!m.current) continue;
        VxStrCpy(m.displayName, m.name);
        // The search ignores case and the shown name is cut at the match: "Velkrystran" becomes
        // "Velkrys". The full name stays in m.name.
        if (char* tran = VxStrIStr(m.displayName, "tran")) {
            *tran = 0;
            m.fromVehicle = charbaseFindAnimGroupOfInstance(m.current, "transformfromvehicle");
            m.fromRobot = charbaseFindAnimGroupOfInstance(m.current, "transformfromrobot");
            // Starting in this group matters: Step accepts Triangle for such a model only when one
            // of the two transform groups is playing and has finished.
            if (m.fromVehicle >= 0) charbaseSetAnim(m.current, m.fromVehicle, CB_ANIM_IMMEDIATE);
            continue;
        }
        // "car" is tried before "veh", and the first that yields an instance wins. The buffer
        // holds 36 bytes, enough for 31 characters, a three-letter suffix and the terminator.
        for (const char* suffix : {"car", "veh"}) {
            char vehicle[kCViewNameSize + 4];
            std::snprintf(vehicle, sizeof vehicle, "%s%s", m.name, suffix);
            if (!charbaseFindCharacter(vehicle)) continue;
            m.second = MakeInstance(vehicle, cursor, end, &m.secondSet);
            if (m.second) break;
        }
    }
    VuVec& off = g_cviewState.cameraOffset;
    f32 len = Length(off);
    // A zero offset has no direction to scale, so it becomes one unit along z before the division
    // below.
    if (len <= 0.0f) off = VuVec(0.0f, 0.0f, 1.0f), len = 1.0f;
    // Keeps the direction left from an earlier visit but resets the distance: (0, 0, 55) becomes
    // (0, 0, 22).
    off = VuVec(off.x / len * kCViewStart, off.y / len * kCViewStart, off.z / len * kCViewStart);
    g_cviewState.cameraTarget.y = -1.0f;
    g_cviewState.pitch = kPitch;
    ResetRow();
    g_levelState.backgroundColour = kClearColour;
}

void CView::ExitLevel(LevelRecord* record, int flag) {
    (void)record, (void)flag;
    for (s32 i = 0; i < g_cviewModelCount; ++i) {
        CViewModel& m = g_cviewModels[i];
        AnimInstance* instances[2] = {m.current, m.second};
        AnimSet* sets[2] = {m.currentSet, m.secondSet};
        for (int k = 0; k < 2; ++k) {
            // The instance goes before the set it was created from. Triangle swaps instances and
            // sets together, so the pairs still match here.
            if (instances[k]) charbaseReleaseInstance(instances[k]);
            if (sets[k]) charbaseReleaseAnimSet(sets[k]);
        }
        // Cleared pointers make a second ExitLevel harmless and let EnterLevel fill the same
        // roster again.
        m.current = m.second = nullptr;
        m.currentSet = m.secondSet = nullptr;
    }
}

bool CView::InMode(s32 index) const {
    return index >= 0 && index < g_cviewModelCount && (g_cviewModels[index].sideMask & modeMask) != 0;
}

void CView::StepModel(int step) {
    const s32 n = g_cviewModelCount;
    if (n <= 0) return;
    s32 at = currentModel;
    for (s32 tries = 0; tries < n; ++tries) {
        // Adding n keeps the sum from going negative: with four models, stepping -1 from 0 gives 3
        // % 4 = 3. The last try lands on the starting model, so when no model fits the mode
        // currentModel is left as it was.
        at = (at + step + n) % n;
        if (InMode(at)) {
            currentModel = at;
            return;
        }
    }
}

void CView::NextMode() {
    titleIndex = (s16)(titleIndex + 1);
    // The mask runs 3, 1, 2, 3: 3 + 1 wraps to 0, which would show nothing, so it is replaced by 1
    // and the title restarts with it.
    modeMask = (modeMask + 1) & 3u;
    if (modeMask == 0) {
        modeMask = 1;
        titleIndex = 0;
    }
    currentModel = 0;
    ResetRow();
}

// Order matters for input: the mode change comes first, then the direction, then Triangle, so
// Triangle acts on the model that was just selected. Animations advance afterwards, by dt seconds.
void CView::Step(u32 pressed, u32 held, f32 dt) {
    if (pressed & kPadStart) LevelRequestByName("FrontEnd");
    if (camera && (pressed & kPadL1)) showAll = showAll ? 0 : 1;
    if (pressed & kPadL2) {
        NextMode();
        // NextMode goes back to model 0, which may belong to the other side. With model 0 of
        // faction A and mask 2, StepModel moves to the next faction B model and the row is shifted
        // to centre it.
        if (!InMode(currentModel)) {
            StepModel(1);
            g_cviewState.angle = 0;
            g_cviewState.xOffset = -(f32)currentModel * kCViewSpacing;
        }
    }
    if (g_cviewModelCount > 0 && (pressed & (kPadLeft | kPadRight))) {
        // Left wins when both directions arrive in one frame.
        StepModel((pressed & kPadLeft) ? -1 : 1);
        g_cviewState.xOffset = -(f32)currentModel * kCViewSpacing;
        g_cviewState.angle = 0;
    }
    if ((pressed & kPadTriangle) && currentModel >= 0 && currentModel < g_cviewModelCount) {
        CViewModel& m = g_cviewModels[currentModel];
        // A model with a second form swaps it in at once. EnterLevel looks for a second form only
        // when the name has no "tran", so the animated branches below serve the other kind.
        if (m.second) {
            AnimInstance* t = m.current;
            m.current = m.second;
            m.second = t;
            AnimSet* s = m.currentSet;
            m.currentSet = m.secondSet;
            m.secondSet = s;
        } else if (Playing(m.current, m.fromVehicle) && Finished(m.current) && m.fromRobot >= 0) {
            // A press during a running transformation is ignored; the opposite one starts only
            // from a finished phase. Restart is needed because the group may have been played to
            // its end before.
            charbaseSetAnim(m.current, m.fromRobot, CB_ANIM_IMMEDIATE | CB_ANIM_RESTART);
        } else if (Playing(m.current, m.fromRobot) && Finished(m.current) && m.fromVehicle >= 0) {
            charbaseSetAnim(m.current, m.fromVehicle, CB_ANIM_IMMEDIATE | CB_ANIM_RESTART);
        }
    }
    for (s32 i = 0; i < g_cviewModelCount; ++i)
        for (AnimInstance* a : {g_cviewModels[i].current, g_cviewModels[i].second})
            if (a) charbaseUpdateInstance(a, dt);
    VuVec& off = g_cviewState.cameraOffset;
    const f32 len = Length(off);
    if (len > 0.0f && (held & (kPadR1 | kPadR2))) {
        // Holding R1 and R2 together cancels out. Half a second of R2 adds 2 units, and the result
        // is kept between 12 and 55.
        f32 want = len + ((held & kPadR2) ? kCViewZoomRate * dt : 0.0f) - ((held & kPadR1) ? kCViewZoomRate * dt : 0.0f);
        want = want < kCViewNear ? kCViewNear : want > kCViewFar ? kCViewFar : want;
        off = VuVec(off.x / len * want, off.y / len * want, off.z / len * want);
    }
}

void CView::Process(ThingContext* context, VxPad** pads) {
    (void)context;
    const VxPad* pad = pads ? pads[0] : nullptr;
    // Without a pad the step still runs with no buttons, so the animations go on.
    Step(pad ? pad->pressed : 0, pad ? pad->buttons : 0, GameFrameTime);
}

void CView::Draw() {
    if (!camera) return;
    PromptTextSelectMenuFont();
    const CViewState& s = g_cviewState;
    VuMtx m = VxMtxIdentity;
    VxMtxRotateX(&m, (VxAngle)s.pitch);
    VxMtxRotateY(&m, (VxAngle)s.yaw);
    // Back from the target along the camera's own axes.
    const VuVec& o = s.cameraOffset;
    // Elements 0, 4 and 8 of the matrix start the camera's axes and 12 starts its position. With
    // an offset of (0, 0, 22) the camera stands 22 units back from the target along its third
    // axis.
    for (int k = 0; k < 3; ++k)
        m.m[12 + k] = (&s.cameraTarget.x)[k] - (m.m[k] * o.x + m.m[4 + k] * o.y + m.m[8 + k] * o.z);
    camera->matrix = m;
    // The key light's direction is taken from the camera's third axis, so the lighting follows the
    // view when the camera is turned.
    const VxVec key{-m.m[8], -m.m[9], -m.m[10]}, none{0.0f, 0.0f, 0.0f}, white{1.0f, 1.0f, 1.0f};
    SetMenuModelLights(&key, &none, &none, &white, &white, &none);
    VxCameraSet(camera);
    for (s32 i = 0; i < g_cviewModelCount; ++i) {
        CViewModel& model = g_cviewModels[i];
        if (!InMode(i) || !model.current || !(showAll || i == currentModel)) continue;
        VuMtx at = VxMtxIdentity;
        if (i == currentModel) VxMtxSetRotateY(&at, (VxAngle)s.angle);
        // The shift cancels the current model's own place: model 2 stands at 2 * 8.5 - 17 = 0, and
        // model 3 beside it at 8.5.
        at.m[12] = (f32)i * kCViewSpacing + s.xOffset;
        at.m[13] = s.cameraTarget.y - kCViewDrop;
        at.m[14] = s.cameraTarget.z;
        charbaseDrawInstance(model.current, &at, nullptr, nullptr, 0, nullptr);
    }
    // The turn advances per drawn frame and is cut to whole units: at 1/30 second, 60.67 becomes
    // 60. Only the current model uses the angle; its neighbours face forward.
    g_cviewState.angle += (s32)(kCViewTurnRate * GameFrameTime);
    if (currentModel >= 0 && currentModel < g_cviewModelCount)
        Text(g_cviewModels[currentModel].displayName, 0.0f, -0.95f, 1.2f, 0);
    Text(kTitles[titleIndex >= 0 && titleIndex < 3 ? titleIndex : 2], 0.0f, 0.84f, 1.9f, 0);
    for (int i = 0; i < 6; ++i) Text(kHelp[i], 0.35f, -0.75f - 0.05f * (f32)i, 0.8f, kPromptLeft);
}

void CViewInstall() {
    // The factory hands over memory of the registered size and the viewer is constructed in place,
    // so the size must stay that of CView.
    ThingFactoryRegister(MODULE_CVIEW, sizeof(CView), [](void* memory, u8**, u8**, u32) -> thing* {
        return new (memory) CView();
    });
}

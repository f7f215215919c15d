// The game with a watch that uses the level editor as a designer would
// (playrun_kit.h), its keys and mouse fed to the input layer's headless
// devices from one frame to the next on a clock of 60 frames a second.
//
// EDITORRUN=make: on the sample level the console key "`" starts the debug
// pause, whose editors menu is stepped down to "Level Editor" and chosen;
// the pad's left stick (W) flies the editor camera forward; clicks on a
// named object of the level select it, the right button's menu clones it
// ("New/Copy", then its class) and Ctrl+S saves the editor list. EDITORRUN=find: the level
// editor is opened the same way in a new run and the clone is looked for
// among the objects the list brought back. Each step says on standard
// output what it saw; the run's end says how far it got.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "game/editors/classedit.h"
#include "game/editors/editorhost.h"
#include "game/editors/editorspecial.h"
#include "game/editors/leveleditor.h"
#include "game/shell/framestate.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "gameapi/edtools/edui.h"
#include "main/playrun_kit.h"
#include "pc/pcapi.h"
#include "platform/dinput/dikeys.h"
#include "platform/dinput/dinput_headless.h"
#include "platform/os/osfile.h"
#include "platform/os/osthread.h"
#include "platform/os/oswindow.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxcore/vxfile.h"

namespace {

constexpr u64 kClock = 1000000000ull;  // the fake clock's ticks a second
constexpr int kSettle = 30;            // level frames before the first key
constexpr int kFlyFrames = 40;
constexpr u8 kLeft = 1, kRight = 2;
constexpr f32 kClickable = 10.0f;  // objects larger than this (the ground) are not aimed at
constexpr int kClicks = 8;         // clicks on one spot before the next object is tried

enum Step { kWaitLevel, kOpen, kMenu, kFly, kPick, kClone, kSave, kFind, kDone };

bool g_find = false;
Step g_step = kWaitLevel;
int g_wait = 0;       // frames the step still waits
int g_tries = 0;      // candidates the pick has tried
int g_candidate = 0;
int g_createdBefore = 0;  // objects made in the editor before the clone
VxVec g_eyeBefore;
const char* g_end = "the level never ran";

// The input the next frame reads: keys held and the mouse's buttons.
void Hold(std::initializer_list<int> keys, u8 buttons = 0) {
    DiHeadlessClearKeys();
    for (int k : keys) DiHeadlessSetKey(k, 1);
    DiHeadlessSetMouse(0, 0, 0, buttons);
}

// The system cursor to a point of the window (fractions of it).
void MouseTo(f32 x, f32 y) {
    OsHeadlessInjectMouseMove(VxPc.mainWindow, (int)(x * (f32)VxPc.clientWidth), (int)(y * (f32)VxPc.clientHeight));
}

VxVec Eye() {
    const VuMtx& m = VxCameraGetCurrent()->matrix;
    return {m.m[12], m.m[13], m.m[14]};
}

// Where a world point shows through the level editor's camera, as fractions
// of the screen; 0 when it lies behind the camera or off the screen. The
// screen is linear in the camera's x / depth and y / depth, so two rays
// through its corners place any point.
int OnScreen(const VxVec& p, f32* sx, f32* sy) {
    const VxCamera* c = TheLevelEditor().Camera();
    if (!c) return 0;
    const VuMtx& m = c->matrix;
    auto local = [&m](const VxVec& w, f32* out) {
        const f32 d[3] = {w.x - m.m[12], w.y - m.m[13], w.z - m.m[14]};
        for (int r = 0; r < 3; ++r) out[r] = d[0] * m.m[4 * r] + d[1] * m.m[4 * r + 1] + d[2] * m.m[4 * r + 2];
    };
    VxVec n0, n1;
    VxCameraScreenToRay(0.0f, 0.0f, &n0, nullptr, c);
    VxCameraScreenToRay(1.0f, 1.0f, &n1, nullptr, c);
    f32 a[3], b[3], q[3];
    local(n0, a);
    local(n1, b);
    local(p, q);
    if (q[2] <= a[2] || a[2] <= 0.0f) return 0;
    const f32 x = q[0] * a[2] / q[2], y = q[1] * a[2] / q[2];
    *sx = (x - a[0]) / (b[0] - a[0]);
    *sy = (y - a[1]) / (b[1] - a[1]);
    return *sx > 0.05f && *sx < 0.95f && *sy > 0.05f && *sy < 0.95f;
}

// The named objects of the level (not those made in the editor), in order.
EditorSpecialObject* SceneObject(int index) {
    int i = 0;
    for (void* o = TheSpecialClass().Next(nullptr); o; o = TheSpecialClass().Next(o)) {
        EditorSpecialObject* s = static_cast<EditorSpecialObject*>(o);
        if (s->created) break;
        if (i++ == index) return s;
    }
    return nullptr;
}

EditorSpecialObject* FirstCreated() {
    for (void* o = TheSpecialClass().Next(nullptr); o; o = TheSpecialClass().Next(o))
        if (static_cast<EditorSpecialObject*>(o)->created) return static_cast<EditorSpecialObject*>(o);
    return nullptr;
}

// Where the editor put an object: its world matrix's translation.
VxVec Place(const EditorSpecialObject* o) {
    const VuMtx* m = o->WorldMatrix();
    return m ? VxVec{m->m[12], m->m[13], m->m[14]} : VxVec{0.0f, 0.0f, 0.0f};
}

void Say(const char* format, const char* a = "", f32 x = 0.0f, f32 y = 0.0f, f32 z = 0.0f) {
    std::printf("editorrun: ");
    std::printf(format, a, (double)x, (double)y, (double)z);
    std::printf("\n");
    std::fflush(stdout);
}

// The editors menu's cursor onto "Level Editor", then Enter.
void StepMenu() {
    eduiMenu* m = EditorHostMenu();
    if (TheLevelEditor().active) {
        Hold({});
        g_eyeBefore = Eye();
        Say("the level editor runs; its camera is at %s%.2f %.2f %.2f", "", g_eyeBefore.x, g_eyeBefore.y,
            g_eyeBefore.z);
        g_step = g_find ? kFind : kFly;
        g_wait = 2;
        return;
    }
    if (!m) return Hold({});
    eduiItem* current = m->current ? m->current : m->first;
    if (g_wait-- > 0) return Hold({});
    g_wait = 1;  // a key down for one frame, then up for one
    if (current && current->name && std::strcmp(current->name, "Level Editor") == 0) return Hold({DIK_RETURN});
    Hold({DIK_DOWN});
}

void Watch() {
    if (g_step == kDone) return;

    // The next frame comes 1/60 s later, whatever the machine.
    OsPerfAdvance(kClock / 60);
    switch (g_step) {
        case kWaitLevel:
            if ((g_levelState.gameFlags & GAME_FLAG_LOADING) || FrontEndActive() || !g_currentLevel ||
                !g_gameState.player)
                return;
            g_end = "the editors never opened";
            if (++g_wait < kSettle) return;
            Hold({DIK_GRAVE});  // the console key
            g_step = kOpen;
            g_wait = 0;
            return;
        case kOpen:
            Hold({});
            if (g_debugPause) {
                Say("the console key started the debug pause%s", "");
                g_end = "the level editor never opened";
                g_step = kMenu;
            }
            return;
        case kMenu:
            return StepMenu();
        case kFly:
            if (g_wait-- > 0) return Hold({});
            if (g_wait > -kFlyFrames) return Hold({DIK_W});
            {
                Hold({});
                const VxVec now = Eye();
                const f32 dx = now.x - g_eyeBefore.x, dy = now.y - g_eyeBefore.y, dz = now.z - g_eyeBefore.z;
                Say("the camera flew %s%.2f to %.2f %.2f", "", std::sqrt(dx * dx + dy * dy + dz * dz), now.x, now.z);
                g_end = "no object of the level was selected";
                g_step = kPick;
                g_wait = 0;
            }
            return;
        case kPick: {
            // Each candidate (a named object small enough to click among
            // the others): the mouse onto it, a frame, then clicks, each
            // stepping through the objects under the mouse, until it is
            // the one selected.
            ClassEditor& ce = TheClassEditor();
            EditorSpecialObject* aim = SceneObject(g_candidate);
            if (g_wait == 0) {
                f32 sx = 0.0f, sy = 0.0f;
                while ((aim = SceneObject(g_candidate)) && (aim->Radius() > kClickable || !OnScreen(aim->Position(), &sx, &sy)))
                    ++g_candidate;
                if (!aim) {
                    Say("no object of the level showed to click%s");
                    g_step = kDone;
                    return;
                }
                MouseTo(sx, sy);
                Hold({});
                g_wait = 1;
                g_tries = 0;
            } else if (g_wait == 1) {
                Hold({}, kLeft);
                g_wait = 2;
            } else {
                Hold({});
                g_wait = 1;
                if (ce.selFirst && ce.selFirst->object == aim) {
                    Say("a click selected %s", aim->Name());
                    g_end = "the selected object was not cloned";
                    g_step = kClone;
                    g_wait = 0;
                } else if (++g_tries > kClicks) {
                    ++g_candidate;
                    g_wait = 0;
                }
            }
            return;
        }
        case kClone: {
            // The right button opens the main menu at the mouse; the mouse
            // onto "New/Copy" and a click, onto the class's line in the menu
            // that opens and a click.
            LevelEditor& le = TheLevelEditor();
            const char* want = g_wait < 4 ? "New/Copy" : "SpecialObject";
            if (g_wait == 0) {
                g_createdBefore = EditorSpecialCreatedCount();
                MouseTo(0.3f, 0.3f);
                Hold({}, kRight);
                g_wait = 1;
            } else if (g_wait == 1) {
                Hold({});
                if (le.MenuOpen()) g_wait = 2;
            } else if (g_wait == 2 || g_wait == 4) {
                eduiMenu* m = eduiMenuLast(le.menu);
                eduiItem* item = m ? m->first : nullptr;
                while (item && !(item->name && std::strcmp(item->name, want) == 0)) item = item->next;
                Hold({});
                if (!item) {
                    Say("the menu has no %s", want);
                    g_step = kDone;
                    return;
                }
                MouseTo(((f32)item->x + 4.0f) / (f32)EDUI_SCREEN_WIDTH, ((f32)item->y + 4.0f) / (f32)EDUI_SCREEN_HEIGHT);
                ++g_wait;
            } else if (g_wait == 3 || g_wait == 5) {
                Hold({}, kLeft);
                ++g_wait;
            } else if (g_wait == 6) {
                Hold({});
                if (!eduiMenuLast(le.menu) || std::strcmp(eduiMenuLast(le.menu)->name ? eduiMenuLast(le.menu)->name : "", "New/Copy") != 0)
                    g_wait = 2;  // the sub-menu did not open: once more
                else
                    g_wait = 4;
                if (EditorSpecialCreatedCount() > g_createdBefore) g_wait = 7;
            } else {
                // The clone is the selection once the menus have closed.
                Hold({});
                const ClassEditorSelection* sel = TheClassEditor().selFirst;
                if (le.MenuOpen() || !sel) return;
                const EditorSpecialObject* made = static_cast<const EditorSpecialObject*>(sel->object);
                if (!made->created) return;
                Say("New/Copy cloned it as %s", made->Name());
                const VxVec at = Place(made);
                Say("the clone stands at %s%.2f %.2f %.2f", "", at.x, at.y, at.z);
                g_end = "the clone was not saved";
                g_step = kSave;
                g_wait = 0;
            }
            return;
        }
        case kSave:
            if (g_wait == 0) {
                Hold({DIK_LCONTROL, DIK_S});
                g_wait = 1;
            } else {
                Hold({});
                OsPathCacheFlush();
                const s64 size = VxFileSize(TheLevelEditor().fileName);
                if (size <= 0) return;
                Say("Ctrl+S saved %s", TheLevelEditor().fileName);
                g_end = "made, cloned and saved";
                g_step = kDone;
            }
            return;
        case kFind: {
            if (g_wait-- > 0) return Hold({});
            Hold({});
            const EditorSpecialObject* back = FirstCreated();
            char count[16];
            std::snprintf(count, sizeof count, "%d", EditorSpecialCreatedCount());
            Say("objects made in the editor: %s", count);
            if (back) {
                const VxVec at = Place(back);
                Say("the list brought back %s", back->Name());
                Say("it stands at %s%.2f %.2f %.2f", "", at.x, at.y, at.z);
                g_end = back->objectFlags == 0 ? "found the clone" : "found the clone bound to a scene object";
            } else {
                g_end = "the list brought no clone back";
            }
            g_step = kDone;
            return;
        }
        case kDone:
            return;
    }
}

void Setup() {
    const char* mode = std::getenv("EDITORRUN");
    g_find = mode && std::strcmp(mode, "find") == 0;
    OsPerfSetFake(1, 0, kClock);
}

void AtEnd() {
    std::printf("editorrun: %s\n", g_end);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) { return PlayRunMainWithSetup(argc, argv, Setup, Watch, AtEnd); }

// The level editor in the editors menu: a descriptor around the level editor
// module, whose update and draw run the module's (the toolkit's frame hooks
// call them, so its menus are drawn after the hooks empty the pointer's hit
// rectangles and the mouse finds them next frame). Entering it switches the
// toolkit's mouse pointer on, takes the save lock and, the first time on a
// level, reads the level's editor list file; Esc or Start leaves it.
//
// The view: the level editor looks through a camera of its own, started
// from the game's, into which the editor camera writes its orbit every
// frame. On a new level, or after the game has moved its camera, the orbit
// is set to the game's view (its pivot the editor camera's distance ahead of
// the game camera), so editing starts where the player stood; leaving gives
// the game's camera back.
#include <cmath>
#include <cstring>

#include "game/editors/classedit.h"
#include "game/editors/editorbase.h"
#include "game/editors/editorcamera.h"
#include "game/editors/editorhost.h"
#include "game/editors/editorsinstall.h"
#include "game/editors/leveleditor.h"
#include "game/shell/gamestate.h"
#include "game/shell/levelrecord.h"
#include "gameapi/edtools/eduipointer.h"
#include "pc/pcapi.h"
#include "pc/pcwindow.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr u32 kPadStart = 0x800;

const void* g_level = nullptr;  // the level the list file was last read for
u32 g_levelFrame = 0;           // the frame counter then (a new level starts it again)
int g_cursorMode = 0;
VxCamera g_camera;    // the level editor's view
VxCamera g_gameView;  // the camera current on entry, given back on leaving
bool g_left = false;  // left once on this level: the orbit may carry on

// The orbit over the game's view: the same eye, looking the same way.
void OrbitFromView(const VxCamera& view) {
    const f32* m = view.matrix.m;
    const f32 fx = m[8], fy = m[9], fz = m[10];
    const f32 flat = std::sqrt(fx * fx + fz * fz);
    if (!std::isfinite(flat) || (flat == 0.0f && fy == 0.0f)) return;
    const f32 reach = -eduiCameraGetDistance();
    const VxVec pivot{m[12] + fx * reach, m[13] + fy * reach, m[14] + fz * reach};
    eduiCameraSet(&pivot, VxAngAtan2(-fy, flat), VxAngAtan2(fx, fz));
}

bool NewLevel() {
    const u32 frame = g_gameState.frameCounter;
    const bool fresh = g_level != g_currentLevel || frame < g_levelFrame;
    g_level = g_currentLevel;
    g_levelFrame = frame;
    return fresh;
}

void Enter() {
    LevelEditor& le = TheLevelEditor();
    if (!le.Init()) return;
    le.SetFileNameFromLevel();
    le.saveLock = 1;
    // Back from the editors menu the orbit carries on; after play (the
    // game's view moved) or on a new level it starts from the game's view.
    VxCamera now;
    VxCameraCopyCurrent(&now);
    const bool samePause = g_left && std::memcmp(&now.matrix, &g_gameView.matrix, sizeof now.matrix) == 0;
    g_gameView = now;
    g_camera = now;
    eduiSetCamera(&g_camera);
    const bool fresh = NewLevel();
    if (fresh || !samePause) OrbitFromView(g_gameView);
    if (fresh) {
        le.StartLevel();
        for (LevelEditorEditor* e = le.first; e; e = e->next) e->NotifyEnter();
        le.Load();
    } else {
        for (LevelEditorEditor* e = le.first; e; e = e->next) e->NotifyEnter();
    }
    le.active = 1;
    g_cursorMode = VxPc.cursorMode;
    VxPcSetCursorMode(1);
    eduiPointerSetMode(1);
}

void Leave() {
    LevelEditor& le = TheLevelEditor();
    le.CloseMenus();
    for (LevelEditorEditor* e = le.first; e; e = e->next) e->NotifyLeave();
    le.active = 0;
    eduiSetCamera(nullptr);
    VxCameraSet(&g_gameView);
    g_left = true;
    eduiPointerSetMode(0);
    VxPcSetCursorMode(g_cursorMode);
    g_levelFrame = g_gameState.frameCounter;
}

int Update(f32 frameTime, VxPad* pad) {
    LevelEditor& le = TheLevelEditor();
    if (!le.active) return 1;
    VxPad* record = pad;
    const EditorUpdateArgs args{frameTime, 0, &record, 1};
    le.Update(&args);
    if (le.MenuOpen()) return 0;
    return LevelEditorPressed(&le.input, LE_ESCAPE) != 0.0f || (pad && (pad->pressed & kPadStart)) ? 1 : 0;
}

void Draw() { TheLevelEditor().Draw(0); }

const EditorDescriptor kLevelEditorDescriptor = {
    "Level Editor", nullptr, nullptr, Enter, Leave, {'l', 'e', 'v', 'e'}, Update, Draw, nullptr, 0,
};

}  // namespace

EDITORS_REGISTER(leveleditor) {
    // As the program starts: no level read yet, no view left.
    g_level = nullptr;
    g_levelFrame = 0;
    g_left = false;
    EditorsRegisterEditor(&kLevelEditorDescriptor);
}

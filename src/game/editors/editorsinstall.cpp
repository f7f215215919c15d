// editorsinstall: the editors in the shell's tables.
//
// Fills the shell's editors table: the editors menu of the debug pause (its
// frame with the player's pad, its draw and its reset), the editor key that
// starts the debug pause (the key left of 1, "`"), the module host's frame
// (the console), the collision world the
// scene manager hands over, and the console's entries of the command-line
// options and of the shell's messages. It gives the toolkit's pointer layer
// the window's cursor and the input layer's mouse (its buttons, movement and
// wheel, which the editor camera zooms with), and then makes every
// registration of registered/.
#include "game/editors/editorsinstall.h"

#include "game/editors/editorhost.h"
#include "game/editors/editorservices.h"
#include "game/editors/editorworld.h"
#include "game/editors/editorspecial.h"
#include "game/editors/grassgroups.h"
#include "game/editors/leveleditor.h"
#include "game/shell/editorshooks.h"
#include "game/shell/framestate.h"
#include "gameapi/edtools/eduipointer.h"
#include "gameapi/gui/console.h"
#include "pc/pcwindow.h"
#include "pc/vxinput.h"
#include "platform/dinput/dikeys.h"

#define EDITORS_REGISTERED(name) EDITORS_REGISTER(name);
#include "editorsregistered.inc"
#undef EDITORS_REGISTERED

namespace {

bool g_registered = false;

int DebugMenuFrame(f32 frameTime) { return EditorHostFrame(frameTime, g_padPointers[0]); }

int EditorKey() { return VxInputKeyPressed(DIK_GRAVE); }

void ConsoleShow(int shown, int, u32 modeWord) {
    ConsoleSetVisible(shown);
    if (modeWord) ConsoleSetDefaultLevel(modeWord);
}

void ConsoleLog(int on) { ConsoleSetLogging(on); }

void ConsoleText(int channel, u32 priority, const char* text) { ConsoleMessage(channel, priority, "%s", text ? text : ""); }

// The world drawing the game's own editors (the VFX Editor) ask of the shell.
void DrawCross(const VxVec* centre, f32 size, u32 colour) {
    if (centre) EditorDrawCross(*centre, size, colour);
}
void DrawBox(const VuMtx* matrix, f32 halfSize, u32 colour) {
    if (matrix) EditorDrawBox(*matrix, halfSize, colour);
}

void WorldDraw() {
    GrassWorldDraw();
    TheSpecialClass().DrawCreated(TheLevelEditor().active);
}

void CursorShow(int show) { VxPcSetCursorMode(show ? 1 : 0); }
int AltHeld() { return VxInputKeyDown(DIK_LMENU); }

}  // namespace

void EditorsRegisterAll() {
    if (g_registered) return;
    g_registered = true;
#define EDITORS_REGISTERED(name) EditorsRegister_##name();
#include "editorsregistered.inc"
#undef EDITORS_REGISTERED
}

void EditorsRegistrationsClear() { g_registered = false; }

void EditorsInstallHooks() {
    ShellEditorHooks e = g_shellEditor;
    e.debugMenuFrame = DebugMenuFrame;
    e.debugMenuDrawAll = EditorHostDraw;
    e.debugMenuReset = EditorHostReset;
    e.editorKeyPressed = EditorKey;
    e.modulesUpdate = EditorModulesUpdate;
    e.modulesDraw = EditorModulesDraw;
    e.setCollisionWorld = EditorSetCollisionWorld;
    e.console = ConsoleShow;
    e.consoleLog = ConsoleLog;
    e.consoleOpenChannel = ConsoleOpenChannel;
    e.consoleMessage = ConsoleText;
    e.drawBegin = EditorDrawBegin;
    e.drawEnd = EditorDrawEnd;
    e.drawCross = DrawCross;
    e.drawBox = DrawBox;
    e.grassLevel = GrassLevelRequest;
    e.worldDraw = WorldDraw;
    ShellSetEditorHooks(&e);
    const eduiPointerHost host = {VxPcGetMousePosition, VxPcSetMousePosition, CursorShow, AltHeld,
                                  VxInputMouseButtons, VxInputMouseDeltaX, VxInputMouseDeltaY, VxInputMouseDeltaZ};
    eduiPointerSetHost(&host);
    EditorsRegisterAll();
}

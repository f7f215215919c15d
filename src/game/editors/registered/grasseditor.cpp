// The grass editor in the editors menu.
#include "game/editors/editorhost.h"
#include "game/editors/editorsinstall.h"
#include "game/editors/grasseditor.h"
#include "gameapi/edtools/eduieditor.h"

EDITORS_REGISTER(grasseditor) { EditorsRegisterEditor(&g_grassEditorDescriptor); }

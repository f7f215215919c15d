// The PART Editor (the world folder's) in the editors menu.
#include "game/editors/editorhost.h"
#include "game/editors/editorsinstall.h"
#include "game/world/managers/parteditor.h"

EDITORS_REGISTER(parteditor) { EditorsRegisterEditor(&g_partEditorDescriptor); }

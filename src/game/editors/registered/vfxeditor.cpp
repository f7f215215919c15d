// The VFX Editor (the effects folder's).
#include "game/editors/editorhost.h"
#include "game/editors/editorsinstall.h"
#include "game/fx/vfxeditor.h"

EDITORS_REGISTER(vfxeditor) { EditorsRegisterEditor(&g_vfxEditorDescriptor); }

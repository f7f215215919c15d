// The bridge editor in the editors menu.
#include "game/editors/bridge.h"
#include "game/editors/editorhost.h"
#include "game/editors/editorsinstall.h"
#include "gameapi/edtools/eduieditor.h"

EDITORS_REGISTER(bridgeeditor) { EditorsRegisterEditor(&g_bridgeEditorDescriptor); }

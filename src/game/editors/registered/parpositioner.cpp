// The particle positioner in the editors menu.
#include "game/editors/editorhost.h"
#include "game/editors/editorsinstall.h"
#include "game/editors/parpositioner.h"
#include "gameapi/edtools/eduieditor.h"

EDITORS_REGISTER(parpositioner) { EditorsRegisterEditor(&g_parPositionerDescriptor); }

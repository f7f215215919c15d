// The timings editor.
#include "game/editors/editorhost.h"
#include "game/editors/editorsinstall.h"
#include "game/editors/timingseditor.h"

// Adds the timings editor's descriptor to the registered editors at install.
EDITORS_REGISTER(timings) { EditorsRegisterEditor(&g_timingsDescriptor); }

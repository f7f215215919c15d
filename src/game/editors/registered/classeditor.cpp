// The class editor as the level editor's editor.
#include "game/editors/classedit.h"
#include "game/editors/editorsinstall.h"
#include "game/editors/leveleditor.h"

EDITORS_REGISTER(classeditor) { TheLevelEditor().AddEditor(&TheClassEditor()); }

// The shell's "Game Changes" debug menus (change or reset the level, kill
// the player, the memory watch).
#include "game/editors/editorhost.h"
#include "game/editors/editorsinstall.h"
#include "game/shell/debugmenu.h"

EDITORS_REGISTER(gamechanges) { EditorsRegisterEditor(&g_gameChangesDescriptor); }

#pragma once
// The editors in the program: EditorsInstallHooks() fills the shell's
// editors table (game/shell/editorshooks.h) and registers the game's editors
// and editable classes; the program's glue calls it once before GameMain.
//
// How an editor or an editable class is registered (one registration each,
// no shared list to edit):
//   - Add a file registered/<name>.cpp to this folder. It includes this
//     header and the header that declares the editor or the class (from any
//     game folder: this folder is the top one) and defines
//         EDITORS_REGISTER(<name>) { EditorsRegisterEditor(&g_myDescriptor); }
//     with <name> the file's name. The build lists every such file, and
//     EditorsRegisterAll() calls them in file-name order (the order of the
//     editors menu).
//   - An editor is an EditorDescriptor (gameapi/edtools/eduieditor.h; any
//     folder can publish one): EditorsRegisterEditor (editorhost.h) offers
//     it in the editors menu.
//   - An editable class is a ClassEditorClassDesc with its fields and an
//     EditorObjectClass over its instances (classregistry.h):
//     EditorsRegisterClass (classedit.h) hands it to the class editor.
//   - Anything else the registration needs (filling a table of the editor's
//     own folder with the framework's functions) goes in the same function.

#define EDITORS_REGISTER(name) void EditorsRegister_##name()

void EditorsInstallHooks();
// Every registration of registered/, once (EditorsInstallHooks calls it; a
// second call does nothing unless the registrations were cleared).
void EditorsRegisterAll();
void EditorsRegistrationsClear();  // tests

#pragma once
// The window parts' side of the script reader and of the windows: the part
// keywords, making and freeing parts from their databank's pools, the menu
// sounds, and the one call that hands the parts and the prompt text to the
// windows (see guipartkeys.cpp).
#include "vx2api/vxcore/vxtypes.h"

class GuiWindow;

// A zero-filled part of size bytes from the pool of the window's databank;
// null (with the pool's warning) when the pool refuses.
void* GuiPartTake(GuiWindow* window, int pool, u32 size, const char* what);
void GuiPartGive(GuiWindow* window, int pool, void* part);

// Installs the text, button and list parts and the prompt text into the
// windows' hook table (start-up, tests).
void GuiPartsInstall();

// The menu sounds ("SFX_MENUMOVE", ...), played by name at no position.
typedef void (*GuiSoundFn)(const char* name);
void GuiMenuSound(const char* name);
// Where the sounds go: null restores the audio layer's.
void GuiSetSoundFn(GuiSoundFn fn);
// The audio layer's (guiparts_vx3d.cpp); null where it is not built.
GuiSoundFn GuiSoundFnEngine();

// Binds the 3D object names of buttons and lists in a scene: the finder
// fills the three handle words of the named object and answers 1, or
// clears them and answers 0. Until one is set, names stay unbound.
struct GuiSceneObject {
    void* scene;
    void* special;
    void* object;
};
typedef int (*GuiSceneFindFn)(void* scene, GuiSceneObject* out, const char* name);
void GuiSetSceneFind(GuiSceneFindFn fn);
GuiSceneFindFn GuiSceneFind();

// A string copied into a buffer of size bytes, cut to fit and always
// terminated; the bytes copied.
int GuiCopyCut(char* out, int size, const char* text);

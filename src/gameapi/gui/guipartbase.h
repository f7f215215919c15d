#pragma once
// What the window parts share below their keywords: making and freeing
// parts from their databank's pools, the menu sounds, the finder of 3D
// scene objects and a cut copy of a name (see guipartbase.cpp).
#include "vx2api/vxcore/vxtypes.h"

class GuiWindow;

// A zero-filled part of size bytes from the pool of the window's databank;
// null (with the pool's warning) when the pool refuses.
void* GuiPartTake(GuiWindow* window, int pool, u32 size, const char* what);
void GuiPartGive(GuiWindow* window, int pool, void* part);

// The menu sounds ("SFX_MENUMOVE", ...), played by name at no position.
typedef void (*GuiSoundFn)(const char* name);
void GuiMenuSound(const char* name);
// Where the sounds go: null restores the audio layer's.
void GuiSetSoundFn(GuiSoundFn fn);
// The audio layer's (guiparts_vx3d.cpp); null in a program that does not link that file (the unit tests).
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

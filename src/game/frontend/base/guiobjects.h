#pragma once
// The frontend's view of GUI windows and the scene objects their 3D slots
// name: a slot's object as a special handle, walks over a window's tree,
// and the binding of every window's object names to one scene.
//
// The GUI keeps a bound object as three untyped words; a special handle
// keeps them as 32-bit pointer words (scene objects live below 4 GB), and
// SlotSpecial converts one into the other.
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxcore/vxtypes.h"

class GuiWindow;
struct GuiArg;
struct GuiSceneObject;
struct VxScene;

constexpr int kGuiObjectSlots = 9;

// The special of the window's button slot, cleared when the window has no
// button part, the slot is empty or its object does not exist.
bool SlotSpecial(const GuiWindow* window, int slot, VxHSpecial* out);
// The page an action's argument names: the window the binding resolved,
// else the visible top-level window of the argument's text; null for none.
GuiWindow* WindowOfArg(const GuiArg& argument);
// An action's number: the binding's integer, or the number its word reads as.
s32 IntOfArg(const GuiArg& argument);
// A window by name among the visible top-level windows; null when missing.
GuiWindow* WindowNamed(const char* name);

// Whether window is ancestor or ancestor's descendant.
bool WindowWithin(const GuiWindow* window, const GuiWindow* ancestor);
// Calls fn on the window and every descendant, depth first.
void WindowForTree(GuiWindow* window, void (*fn)(GuiWindow* window, void* context), void* context);
// The window and its descendants marked fully opened (progress = duration).
void WindowTreeSetOpened(GuiWindow* window);
// The window and its descendants open their animation over seconds.
void WindowTreeSetDuration(GuiWindow* window, f32 seconds);

// A query's text: the next buffer of the GUI manager's text ring, cleared,
// and written to the query's output; null (output untouched) without a
// manager or an output.
char* QueryTextBuffer(void* out);
// A query's text printed into the next ring buffer (cut at its end).
void QueryTextPrintf(void* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The few text queries the frontend's 3D texts read (the gallery's and the
// character list's indexes, the side and level names) copy their text into
// the buffer they are handed instead: kQueryCopySize bytes, at most 127
// characters and the terminator, cut at a character's end.
constexpr int kQueryCopySize = 128;
void QueryTextCopy(void* out, const char* text);
void QueryTextCopyPrintf(void* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The string table's text of a label (a single blank when it has none).
const char* LocalText(const char* label);
// The player's pad's newly pressed buttons (0 without a pad).
u32 PadPressed();

// The GUI's input record back to rest (nothing held, the repeat timings).
void GuiInputReset();

// The GUI's scene finder: a named special (or display object) of the
// scene into the three words; 1 when it exists.
int GuiSceneFindSpecial(void* scene, GuiSceneObject* out, const char* name);
// Forgets every bound 3D object name of every window of the GUI manager,
// then, with a scene, binds them to that scene's objects.
void GuiObjectsRebind(VxScene* scene);

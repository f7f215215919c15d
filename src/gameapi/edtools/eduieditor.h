#pragma once
// What an in-game editor hands the editor framework: its name, its four
// character tag and its operations, and the table of the editors the
// framework offers. The framework calls init once before the first stay in
// the editor, enter and leave around each stay, update and draw every frame
// of a stay; an update result other than 0 ends the stay, and a result of 2
// also asks the game to leave the editors. The toolkit's frame hooks
// (eduiFrameProcess, eduiFrameDraw) drive the running editor; see
// eduieditor.cpp.
#include "pc/vxpad.h"
#include "vx2api/vxcore/vxtypes.h"

struct eduiMenu;

constexpr int EDITOR_TAG_SIZE = 4;
constexpr int EDITOR_DESCRIPTORS_MAX = 32;
// Bit 0 of the flags word: the editor's entry in the root editors menu is
// disabled.
constexpr u32 EDITOR_FLAG_DISABLED = 0x1;
// The update result that ends a stay and the editors with it.
constexpr int EDITOR_RESULT_LEAVE_EDITORS = 2;

struct EditorDescriptor {
    const char* name;
    void (*init)();
    void (*shutdown)();
    void (*enter)();
    void (*leave)();
    char tag[EDITOR_TAG_SIZE];
    int (*update)(f32 frameTime, VxPad* pad);  // 0 stay, else leave (2: leave the editors too)
    void (*draw)();
    void (*further)();  // an entry no host calls
    u32 flags;
};

// The table of offered editors, in registration order. A descriptor is
// refused (-1, with a warning) when the table is full, it has no name or
// update, or its tag is registered already; the index otherwise.
int eduiDescriptorRegister(const EditorDescriptor* descriptor);
int eduiDescriptorCount();
const EditorDescriptor* eduiDescriptorAt(int index);
int eduiDescriptorFind(const char* tag);  // -1 when none has the tag
// Empties the table and ends any run (tests).
void eduiDescriptorsClear();
// Calls shutdown of every descriptor whose init ran (when the editors are
// torn down); the next start initialises it again.
void eduiDescriptorsShutdown();

// The run the frame hooks drive. Start initialises the descriptor on its
// first start, calls its enter and makes it the running one (0 when the
// index is out of range or a run is on). Stop ends a run (its leave).
int eduiDescriptorStart(int index);
void eduiDescriptorStop();
const EditorDescriptor* eduiRunningDescriptor();
// The current descriptor (the one a host last chose; the default one when
// none was) and the default one.
void eduiSetDefaultDescriptor(int index);
void eduiSetCurrentDescriptor(int index);
const EditorDescriptor* eduiCurrentDescriptor();
// The run's state words back to none: no current descriptor, no run (the
// running one is left first).
void eduiDescriptorReset();

// For the frame hooks: one frame of the running descriptor (1 when it ended
// with EDITOR_RESULT_LEAVE_EDITORS), or -1 when none runs; its draw (0 when
// none runs). Without a run the hooks refresh the root menu's disabled flags
// from the descriptor in each item's id (its index in the table).
int eduiDescriptorFrame(f32 frameTime, VxPad* pad);
int eduiDescriptorDraw();
void eduiDescriptorRefreshRoot(eduiMenu* root);

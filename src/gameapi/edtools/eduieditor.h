#pragma once
// What an in-game editor hands the editor framework: its name, its four
// character tag and its operations. The framework calls init once before the
// first stay in the editor, enter and leave around each stay, update and draw
// every frame of a stay; an update result of 1 ends the stay.
#include "pc/vxpad.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int EDITOR_TAG_SIZE = 4;

struct EditorDescriptor {
    const char* name;
    void (*init)();
    void (*shutdown)();
    void (*enter)();
    void (*leave)();
    char tag[EDITOR_TAG_SIZE];
    int (*update)(f32 frameTime, VxPad* pad);  // 0 stay, 1 leave
    void (*draw)();
};

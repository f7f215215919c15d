#pragma once
// The base of the in-game editor modules (the console, the level editor):
// twelve operations in a fixed slot order, and the record their update
// takes. It lives with the console, the first module, below the editors'
// library, so that the GUI and everything above it reach the console.
#include "vx2api/vxcore/vxtypes.h"

struct VxPad;

struct EditorUpdateArgs {
    f32 frameTime;
    u32 unused;
    VxPad** pad;  // the address of the pad-record pointer the module reads
    u32 one;
};

class EditorModule {
public:
    EditorModule() = default;
    virtual ~EditorModule() = default;
    virtual const char* Name() const = 0;
    virtual int Query(u32) { return 1; }
    virtual void Operation3(u32) {}
    virtual void Operation4(u32) {}
    virtual void Operation5(u32) {}
    virtual void Operation6(u32) {}
    virtual void Update(const EditorUpdateArgs*) {}
    virtual void Operation8(u32) {}
    virtual void Operation9(u32) {}
    virtual void Draw(u32) {}
    virtual void Operation11(u32) {}

    EditorModule(const EditorModule&) = delete;
    EditorModule& operator=(const EditorModule&) = delete;
};

#pragma once
// An editor of the level editor's list: what the level editor calls on the
// editor it hosts (the class editor is one), in slot order 0 to 11.
#include "vx2api/vxcore/vxtypes.h"

#include "vx2api/vxmath/vxvec.h"

class EditorStream;
struct EditorPool;
struct LevelEditorInput;
struct eduiMenu;

class LevelEditorEditor {
public:
    virtual ~LevelEditorEditor() = default;                 // 0
    virtual int Init(EditorPool* pool) = 0;                 // 1: 1 when ready
    virtual const char* Name() const = 0;                   // 2
    virtual int Query(u32) { return 0; }                    // 3
    virtual void Spare4() {}                                // 4
    virtual void Serialise(EditorStream*) {}                // 5: its part of the list file
    virtual void NotifyReset() {}                           // 6: the level's objects are gone
    virtual void NotifyEnter() {}                           // 7: the level editor opens
    virtual void NotifyLeave() {}                           // 8: the level editor closes
    virtual void Update(LevelEditorInput*) {}               // 9
    virtual void Draw() {}                                  // 10
    virtual void FillMainMenu(eduiMenu*) {}                 // 11

    // The level editor's list.
    LevelEditorEditor* next = nullptr;
    LevelEditorEditor* previous = nullptr;
};

// A type of object the level editor's "Remove Duplicates" walks: its
// instances, each with a position, a name and the id of its type.
class EditorObjectType {
public:
    virtual ~EditorObjectType() = default;
    virtual s32 Count() = 0;
    virtual void* Instance(s32 index) = 0;
    virtual bool Position(void* instance, VuVec* out) = 0;
    virtual const char* InstanceName(void* instance) = 0;
    virtual u32 InstanceType(void* instance) = 0;
    virtual void Delete(void* instance) = 0;
    u32 id = 0;
};

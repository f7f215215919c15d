#pragma once
// Editor special objects: every named object of the loaded scenes as an
// editable instance of one class (bound by name when a list file is read,
// left out of normal saves), and free-standing objects of the same
// interface that carry their own name, matrices and visibility and are
// saved like any other object. The level's scenes make the editor scene
// list. Main thread only.
#include "game/editors/classregistry.h"
#include "vx2api/vx3d/vxspecial.h"

constexpr int EDITOR_SCENE_LIST = 16;
constexpr int EDITOR_SPECIAL_NAME = 32;
constexpr u32 EDITOR_SPECIAL_SCENE_FLAGS = 0x12000000u;  // not saved, bound by name

struct VxMaterial;
struct VxScene;

// The instance interface, slots 0 to 22. The editable copy below (name,
// world matrix, visible flag) is what the class editor's fields reach; a
// scene object's copy is taken from its scene object and handed back when
// the editor changes it.
class EditorSpecialObject {
public:
    virtual ~EditorSpecialObject() = default;                      // 0
    virtual const VxHSpecial* Handle() const { return &handle; }   // 1
    virtual int Exists() const { return VxSpecialExists(&handle); }  // 2
    virtual const char* Name() const = 0;                           // 3
    virtual void SetName(const char* text) = 0;                     // 4
    virtual s32 MaterialCount() const { return VxSpecialGetMaterialCount(&handle); }  // 5
    virtual VxMaterial* Material(s32 i) const { return VxSpecialGetMaterial(&handle, i); }  // 6
    virtual int Visible() const = 0;                                // 7
    virtual void SetVisible(int on) = 0;                            // 8
    virtual int Enabled() const { return VxSpecialIsEnabled(&handle); }  // 9
    virtual void SetEnabled(int on) { VxSpecialSetEnabled(&handle, on); }  // 10
    virtual f32 Radius() const;                                     // 11
    virtual const VuMtx* BaseMatrix() const = 0;                    // 12
    virtual void SetBaseMatrix(const VuMtx& m) = 0;                 // 13
    virtual const VuMtx* WorldMatrix() const = 0;                   // 14
    virtual void SetWorldMatrix(const VuMtx& m) = 0;                // 15
    virtual VxVec BasePosition() const = 0;                         // 16
    virtual void SetExtra(const f32 words[4]) = 0;                  // 17
    virtual VxVec Position() const = 0;                             // 18
    virtual void SetPosition(const VxVec& p) = 0;                   // 19
    virtual void Draw() const = 0;                                  // 20
    virtual void DrawWith(const VuMtx& m) const;                    // 21
    virtual EditorSpecialObject* Clone() const { return nullptr; }  // 22
    // The editable copy handed back to what it stands for (each frame while
    // selected).
    virtual void Sync() {}

    s32 classId = -1;
    u32 objectFlags = 0;
    VxHSpecial handle = {};
    s32 created = 0;
    char name[EDITOR_SPECIAL_NAME] = {};
    VuMtx world = VxMtxIdentity;
    s32 visible = 1;
};

// The special-object class.
class EditorSpecialClass : public EditorObjectClass {
public:
    void Reset() override;
    s32 Count() override;
    void* Next(void* after) override;
    void* Create() override;
    void Delete(void* object) override;
    void Copied(void* made, void* source) override;
    void EditFrame(void* object, LevelEditorInput* input) override;
    void DrawInstance(void* object, int selected) override;
    void Rebuild() override;
    void AddMenuItems(eduiMenu* menu) override;

    // The created objects' draw (the second interface's), with whether the
    // level editor is active.
    void DrawCreated(int levelEditorActive);

    char filter[EDITOR_SPECIAL_NAME] = {};  // empty shows every scene object
    s32 showHiddenSolid = 0, showHiddenWire = 1, showOwned = 0;
    // The entries the walk has looked at (each step of Next looks at the
    // one it starts from and those the filter passes over).
    u32 walkSteps = 0;
};

EditorSpecialClass& TheSpecialClass();

// The editor scene list: the scenes whose named objects are instances.
void EditorSceneListSet(VxScene* const* scenes, int count);
int EditorSceneListCount();
// A saved object's handle by name (any case) in the listed scenes: 1 when
// found.
int EditorSceneFind(const char* name, VxHSpecial* out);
// The created objects' count and the scene-object wrappers' (tests).
int EditorSpecialCreatedCount();
int EditorSpecialWrapperCount();

extern const ClassEditorClassDesc g_editorSpecialClassDesc;

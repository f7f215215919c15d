#pragma once
// The class editor: the editor the level editor hosts, with which objects of
// the registered classes are picked, selected, created, cloned, deleted,
// moved, turned and scaled. Its state and the operations the tools and the
// transform modes use are here (classedit.cpp); its frame, draw and menus
// are classeditor.cpp; the modes are transformmodes.h and the tools
// editortools.h and propertytool.h.
#include "game/editors/classregistry.h"
#include "game/editors/editorbase.h"
#include "game/editors/editorinput.h"
#include "game/editors/editorpool.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

class ClassEditor;
struct eduiMenu;
struct eduiItem;

constexpr int kClassEditorPickGather = 16;      // overlapping objects a click steps through
constexpr int kClassEditorRingSteps = 4096;     // the arrows' walk around a class's instances
constexpr int kClassEditorShowKeys = 10;        // digit keys 1 to 9, then 0
constexpr int kClassEditorDuplicates = 256;
constexpr f32 kClassEditorSnapBackOff = 10.0f;
constexpr f32 kClassEditorSnapDepth = 1000.0f;
constexpr u32 kClassEditorHoverColour = 0xff808080u;
constexpr u32 kClassEditorSelectedColour = 0xff800000u;
constexpr u32 kClassEditorMarkColour = 0xff000080u;
constexpr f32 kClassEditorFrameMargin = 1.2f;

// How every editing piece names an object.
struct EditorObjectRef {
    ClassEditorClass* cls;
    void* object;
    s32 part;  // 0 for a whole object
};

struct ClassEditorSelection {
    ClassEditorSelection* next;
    ClassEditorSelection* previous;
    ClassEditorClass* cls;
    void* object;
    s32 part;
};

enum ClassEditorModeNumber : s32 {
    CLASS_EDITOR_SELECT = 0, CLASS_EDITOR_CREATE = 1, CLASS_EDITOR_DELETE = 2,
    CLASS_EDITOR_MOVE = 3, CLASS_EDITOR_ROTATE = 4, CLASS_EDITOR_SCALE = 5,
};
enum ClassEditorSnapMode : s32 { CLASS_EDITOR_SNAP_OFF = 0, CLASS_EDITOR_SNAP_HEIGHT = 1, CLASS_EDITOR_SNAP_RAY = 2 };
enum ClassEditorSelectHow : int { SELECT_REPLACE = 0, SELECT_TOGGLE = 1, SELECT_REMOVE_OBJECT = 2 };

// A transform mode's handler (transformmodes.h): update answers 1 when it
// took this frame's input; the shared cursor state lives here, where the
// tools and object creation read it.
class EditorModeHandler {
public:
    virtual ~EditorModeHandler() = default;
    virtual int Update(LevelEditorInput* input, ClassEditor* editor) = 0;
    virtual void Draw(ClassEditor* editor) = 0;

    u32 roleMask = 0;
    s32 active = 0;
    s32 handle = 0;             // 0 none, 1 X, 2 Y, 3 Z, 4 XY, 5 XZ, 6 YZ, 7 centre
    VuVec axes[2];
    VuVec cursorPoint;          // on the mouse ray at the selection's distance
    VuVec cursorMotion;         // its change since the last frame
    VuVec cursorWorld;          // where the mouse ray meets the level
    VxAngle startAngle = 0, currentAngle = 0, lastChange = 0;
};

// A tool (editortools.h, propertytool.h): slots 0 to 4.
class EditorTool {
public:
    virtual ~EditorTool() = default;                  // 0
    virtual void Operation1(u32, u32, u32) {}         // 1
    virtual const char* Name() const { return ""; }   // 2
    virtual int Update(LevelEditorInput*) { return 0; }  // 3: 1 when it took the input
    virtual void Draw() {}                            // 4

    EditorTool* next = nullptr;
    EditorTool* previous = nullptr;
};

class ClassEditor : public LevelEditorEditor {
public:
    ClassEditor();
    ~ClassEditor() override;
    // The editor operations (classeditor.cpp).
    int Init(EditorPool* pool) override;
    const char* Name() const override { return "Class Editor"; }
    void Serialise(EditorStream* stream) override;
    void NotifyReset() override;
    void NotifyEnter() override;
    void NotifyLeave() override;
    void Update(LevelEditorInput* input) override;
    void Draw() override;
    void FillMainMenu(eduiMenu* menu) override;

    // The selection (after every change the property windows refresh).
    void SelectionChange(const EditorObjectRef& ref, int how);
    void SelectionClear();
    bool IsSelected(const void* object, s32 part) const;
    // The average position of the selected objects; 0 when none has one.
    s32 SelectionCentre(VuVec* out) const;
    // Centre as above; radius the largest distance to it plus the object's
    // radius (1.0 for one without).
    s32 SelectionBounds(VuVec* centre, f32* radius) const;
    // Drops entries whose object is no longer an instance of their class.
    void SelectionUpkeep();

    // Picking: the nearest object of a shown class with a position under the
    // ray; with touchOnly only one whose radius sphere the ray meets.
    bool Pick(const VuVec& rayNear, const VuVec& rayDirection, EditorObjectRef* out, bool touchOnly);
    // Up to max objects whose radius sphere the ray touches, in class and
    // instance order.
    int Gather(const VuVec& rayNear, const VuVec& rayDirection, EditorObjectRef* out, int max);
    bool ClassShown(const ClassEditorClass* cls) const;
    // Snapping a position onto the level (the snap mode's cast).
    void Snap(VuVec* position) const;
    void SetSnapCast(const LevelEditorInput* input);

    // Objects: create (or clone the selected one of the class), set up
    // with a unique name at the cursor point. Null on success, else the
    // failure's second line ("" when there is none).
    const char* NewObject(ClassEditorClass* cls);
    const char* CloneFirstSelected();
    void DeleteSelected();
    void OpenDeleteConfirm(s32 x, s32 y);
    void CloseDeleteConfirm();
    // A name made unique among the objects of named classes (room bytes).
    void UniqueName(char* name, s32 room) const;
    void FrameSelection();
    void CentreSelection();
    int RemoveDuplicates();

    // The mode by number (0 to 5) and the handler it uses.
    void SetMode(s32 number);
    EditorModeHandler* Handler() const { return handler; }
    ClassEditorRegistry* Registry() { return &registry; }
    EditorPool* Pool() { return pool; }

    EditorTool* toolFirst = nullptr;
    EditorTool* toolLast = nullptr;
    s32 toolCount = 0;
    EditorTool* toolCurrent = nullptr;
    EditorModeHandler* handler = nullptr;
    ClassEditorSelection* selFirst = nullptr;
    ClassEditorSelection* selLast = nullptr;
    s32 selCount = 0;
    EditorObjectRef hover = {nullptr, nullptr, 0};
    u32 hoverColour = kClassEditorHoverColour;
    eduiMenu* confirm = nullptr;
    VuVec snapCast;
    f32 snapBackOff = kClassEditorSnapBackOff;
    s32 snapMode = CLASS_EDITOR_SNAP_OFF;
    s32 modeNumber = CLASS_EDITOR_SELECT;
    u32 showMask = 0xffffffffu;

    ClassEditorRegistry registry = {};
    EditorPool* pool = nullptr;
    // Called after every selection change (the property windows).
    void (*selectionChanged)() = nullptr;
    s32 confirmClose = 0;

    void AddTool(EditorTool* tool);
    // Back to the state of construction; its memory went with the level
    // editor's (tests).
    void Forget();
};

ClassEditor& TheClassEditor();

// The registration of an editable class (once, from its file in
// registered/, see editorsinstall.h): kept until the class editor is first
// initialised, which registers every class in the order given. 0 when more
// than 32 are given. An alias lets a list file's old class name load as a
// current class.
int EditorsRegisterClass(const ClassEditorClassDesc* desc);
int EditorsRegisterClassAlias(const char* oldName, const char* currentName);
int EditorsRegisteredClassCount();
// Forgets the registrations (tests).
void EditorsRegisteredClassesClear();
// The registrations into a registry (the class editor's init).
void ClassEditorRegisterPending(ClassEditorRegistry* registry);

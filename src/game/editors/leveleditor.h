#pragma once
// The level editor: the editor module that turns the running game into a
// placement editor. It owns the editor camera's pivot, the input channels
// every level-editing piece reads, a list of editors of which one is
// current (the class editor), the main right-click menu, the status box and
// the save and load of the editor list file (see leveleditor.cpp).
#include "game/editors/editorinput.h"
#include "game/editors/editorlist.h"
#include "game/editors/editorpool.h"
#include "gameapi/gui/editormodule.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

class LevelEditorEditor;
class EditorObjectType;
struct eduiMenu;
struct eduiItem;
struct VxCamera;

constexpr int kLevelEditorStatusLines = 32;
constexpr int kLevelEditorStatusText = 1024;
constexpr int kLevelEditorFileNameSize = 128;
constexpr int kLevelEditorMenus = 48;           // menus one main menu may open
constexpr u32 kLevelEditorPoolSize = 1u << 20;  // the editors' records
constexpr u32 kLevelEditorSaveSize = 1u << 19;  // the list file's bytes
constexpr u32 kLevelEditorReadSize = 1u << 18;  // a read's saved registry
constexpr u32 kLevelEditorPointerWhite = 0xffffffffu;
constexpr f32 kLevelEditorMenuScale = 0.6f;
constexpr s32 kLevelEditorMenuWidth = 100;
constexpr s32 kLevelEditorMenuHeight = 200;
constexpr u32 kLevelEditorStatusColour = 0x80808080u;
constexpr u32 kLevelEditorStatusBackground = 0x40000000u;
constexpr const char* kLevelEditorListExtension = "lst";
constexpr const char* kLevelEditorListName = "editors";

class LevelEditor : public EditorModule {
public:
    LevelEditor();
    ~LevelEditor() override;
    const char* Name() const override { return "LevelEditor"; }
    void Update(const EditorUpdateArgs* args) override;
    void Draw(u32) override;

    // Takes the editors' memory and initialises every editor of the list
    // (once); 0 when there is no memory.
    int Init();
    // Frees the memory and forgets the editors' records.
    void Release();
    // A new level: every editor forgets the old one's objects, which give
    // their records back, and the editor pool starts again.
    void StartLevel();
    // Back to the state of construction: no editors, no memory (tests).
    void Reset();
    void AddEditor(LevelEditorEditor* editor);
    void SetCurrent(LevelEditorEditor* editor);
    // The camera the input and the picking look through: the editor camera
    // with the free-camera flag, else the game's current one.
    const VxCamera* Camera() const;
    void SetPivot(const VxVec& pivot);
    // A line of the status box this frame (at most 32, in 1,024 characters).
    void Status(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The list file: 1 when written / read. Saving needs the save lock.
    int Save();  // EditorListSave
    int Load();
    // The list file's name from the level's data paths.
    void SetFileNameFromLevel();

    // The main menu and the menus opened from it.
    void OpenMainMenu(f32 mouseX, f32 mouseY, int levelMenu);
    void CloseMenus();
    void RequestMenuClose() { menuCloseRequest = 1; }
    bool MenuOpen() const { return menu != nullptr; }
    // A menu the level editor destroys with the main menu.
    eduiMenu* TrackMenu(eduiMenu* m);
    // Opens a menu after the chain of the open main menu (tracked).
    void OpenSub(eduiMenu* m);
    // The save, then its report beside the item chosen.
    void SaveAndReport(eduiMenu* from, eduiItem* item);

    VuVec pivot;
    VxAngle pitch = 0, yaw = 0;
    s32 freeCamera = 1;
    u32 pointerColour = kLevelEditorPointerWhite;
    s32 picking = 1;
    f32 menuScale = kLevelEditorMenuScale;
    s32 mainMenuEnabled = 1;
    LevelEditorInput input = {};
    LevelEditorEditor* first = nullptr;
    LevelEditorEditor* last = nullptr;
    s32 editorCount = 0;
    LevelEditorEditor* current = nullptr;
    char fileName[kLevelEditorFileNameSize] = {};
    u8 saveLock = 0;
    s32 saveCounter = 0;
    u8* saveStart = nullptr;
    u8* saveEnd = nullptr;
    u8* saveCursor = nullptr;
    const char* status[kLevelEditorStatusLines] = {};
    s32 statusCount = 0;
    char statusText[kLevelEditorStatusText] = {};
    s32 statusUsed = 0;
    f32 setting = 1.0f;
    s32 flagSetting = 1;
    s32 active = 0;

    eduiMenu* menu = nullptr;  // the open main menu
    eduiMenu* tracked[kLevelEditorMenus] = {};
    s32 trackedCount = 0;
    s32 menuCloseRequest = 0;
    // The Cursor Tool's items for the "Options" menu (the class editor's).
    void (*optionsHook)(eduiMenu* menu) = nullptr;
    // The object types "Remove Duplicates" walks (nothing fills it yet).
    static constexpr int kObjectTypes = 16;
    EditorObjectType* objectTypes[kObjectTypes] = {};
    s32 objectTypeCount = 0;
    // The editors' memory.
    EditorPool pool = {};
    u8* memory = nullptr;
    u8* readScratch = nullptr;
    s32 initialised = 0;
    f32 mouseX = 0.0f, mouseY = 0.0f;
};

// The one level editor.
LevelEditor& TheLevelEditor();

// The level editor's save of the editor list file: refused (0) without the
// save lock; the save counter counts on, the editors' sections are written
// into the save buffer and the buffer into the list file through the atomic
// writer (0 when it does not fit or cannot be written; the old file stays).
int EditorListSave(LevelEditor* editor);

// For the other editors: the input channels (Part of every editor's frame).
LevelEditorInput* LevelEditorCurrentInput();

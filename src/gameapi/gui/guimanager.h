#pragma once
// The GUI manager: the one object of the GUI script system, with its
// databanks, open windows, page queue and focus stack, input record, language
// table and display stack (see guimanager.cpp; drawing in guidraw.cpp).
// The manager and the windows (guiwindow.h) are one concept in two files:
// the manager's frame runs and draws the pages on its open-window table,
// and a page opening or closing changes that table and the focus stack.
#include "gameapi/gui/guielement.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guieventpart.h"
#include "vx2api/vxcore/vxpakfile.h"
#include "vx2api/vxcore/vxtypes.h"

struct VxPad;
struct VxMaterial;
struct VxScene;
class GuiWindow;

constexpr int kGuiLanguages = 20;
constexpr int kGuiDisplayDepth = 16;
constexpr int kGuiFocusDepth = 8;
constexpr int kGuiPageSlots = 8;
constexpr int kGuiDeathMax = 32;
constexpr int kGuiOpenMax = 32;
constexpr int kGuiTextRingCount = 42;
constexpr int kGuiTextRingSize = 32;
constexpr int kGuiPakFilesMax = 40;
constexpr int kGuiDatabankNameMax = 32;
constexpr int kGuiInputChannels = 6;
constexpr f32 kGuiVirtualWidth = 640.0f;
constexpr f32 kGuiVirtualHeight = 480.0f;
constexpr f32 kGuiRepeatDelay = 0.3f;
constexpr f32 kGuiRepeatRate = 0.1f;
constexpr int kGuiStickDeadZone = 120;
// The console channel the GUI reports on ("Messages").
constexpr int kGuiConsoleChannel = 0;

// Manager flags.
constexpr u32 kGuiClearPending = 0x1;
constexpr u32 kGuiLoaded = 0x2;
constexpr u32 kGuiExited = 0x4;
constexpr u32 kGuiDebugOutlines = 0x8;
constexpr u32 kGuiBackdrop = 0x100000;
constexpr u32 kGuiDebugColours = 0x200000;
constexpr u32 kGuiStartEditor = 0x400000;
constexpr u32 kGuiInputBlocked = 0x800000;
constexpr u32 kGuiInputWasBlocked = 0x1000000;
constexpr u32 kGuiDrawEnabled = 0x2000000;
constexpr u32 kGuiBackingOut = 0x8000000;
constexpr u32 kGuiMenuSounds = 0x10000000;
constexpr u32 kGuiInputDisabled = 0x20000000;

// Pad masks the GUI reads.
constexpr u32 kGuiPadAccept = 0x40;
constexpr u32 kGuiPadBack = 0x10;
constexpr u32 kGuiPadAcceptSwapped = 0x20;
constexpr u32 kGuiPadBackSwapped = 0x40;
constexpr u32 kGuiPadInfo = 0x80;
constexpr u32 kGuiPadShoulders = 0xF;
constexpr u32 kGuiPadUp = 0x1000;
constexpr u32 kGuiPadRight = 0x2000;
constexpr u32 kGuiPadDown = 0x4000;
constexpr u32 kGuiPadLeft = 0x8000;

// Input channels.
enum GuiChannel : int {
    GUI_CHANNEL_HORIZONTAL = 0,
    GUI_CHANNEL_VERTICAL = 1,
    GUI_CHANNEL_ACCEPT = 2,
    GUI_CHANNEL_BACK = 3,
    GUI_CHANNEL_FAST = 4,
    GUI_CHANNEL_INFO = 5,
};

// Script modes.
constexpr u32 kGuiScriptDefault = 0;
constexpr u32 kGuiScriptSource = 1;    // GUI_SOURCE
constexpr u32 kGuiScriptCondense = 2;  // GUI_CONDENSE

// Pools and element lists of a databank.
enum GuiPoolIndex : int {
    GUI_POOL_NODES = 0,
    GUI_POOL_FONTS,
    GUI_POOL_IMAGES,
    GUI_POOL_MOVIES,
    GUI_POOL_ICONS,
    GUI_POOL_STYLES,
    GUI_POOL_WINDOWS,
    GUI_POOL_EVENT_PARTS,
    GUI_POOL_TEXT_PARTS,
    GUI_POOL_BUTTON_PARTS,
    GUI_POOL_LIST_PARTS,
    GUI_POOLS,
};
enum GuiListIndex : int {
    GUI_LIST_FONTS = 0,
    GUI_LIST_IMAGES,
    GUI_LIST_MOVIES,
    GUI_LIST_ICONS,
    GUI_LIST_STYLES,
    GUI_LIST_WINDOWS,
    GUI_LISTS,
};

struct GuiPakFile {
    char fileName[kGuiFileNameMax];
    u16 loaded;
    u16 keep;
    VxPakFile* bundle;
    u8* memoryStart;  // null: the GUI's general area
    u8* memoryEnd;
};

struct GuiDatabank {
    GuiPool pools[GUI_POOLS];
    GuiElementList lists[GUI_LISTS];
    char name[kGuiDatabankNameMax];
    s32 pakCount;
    GuiPakFile paks[kGuiPakFilesMax];
    s32 hidden;
};

// One level of the display stack; the angle in engine angle units.
struct GuiDisplayEntry {
    f32 x;
    f32 y;
    f32 width;
    f32 height;
    f32 alpha;
    f32 scale;
    f32 angle;
};

struct GuiInputRecord {
    f32 repeatDelay;
    f32 repeatRate;
    u32 held;
    u32 pressed;
    u32 trigger;
    u32 released;
    f32 values[kGuiInputChannels];
    f32 timers[kGuiInputChannels];
};

struct GuiLanguageEntry {
    char* file;
    char* word2;
    char* word3;
};

typedef void (*GuiPromptHook)(GuiWindow* window, int characterIndex, const char* tag, const char* text);

class GuiManager {
public:
    // Creates the manager on the first call, later calls return it. Its
    // action and query lists start empty: GuiStart (guiactions.h) fills
    // them with the built-in ones.
    static GuiManager* Create(int databankCount);
    // Ends the manager and everything it holds (tests, shutdown).
    static void Destroy();

    int Load(int databank, u8** cursor, u8* end, const char* fileName, int loadPaks);
    void Process(f32 frameTime);
    void Draw();
    void Clear();
    void UnloadDatabank(int index);
    void ReadInput(f32 frameTime);

    GuiFont* FindFont(const char* name) const;
    GuiImage* FindImage(const char* name) const;
    GuiMovie* FindMovie(const char* name) const;
    GuiStyle* FindStyle(const char* name) const;
    GuiIcon* FindIcon(const char* name) const;
    GuiWindow* FindWindow(const char* name, int includeHidden) const;
    GuiWindow* FindWindowInBanks(const char* name) const;
    GuiAction* FindAction(const char* name) const;
    GuiQuery* FindQuery(const char* name) const;

    int OpenWindow(const char* name, int open);
    int QueuePage(GuiWindow* window);
    void PushFocus(GuiWindow* window);
    void PopFocus();
    // Takes the window off the focus stack, the entries below it moving up.
    void RemoveFocus(GuiWindow* window);
    void BackOut(GuiWindow* window, int levels);
    void CloseAllBut(GuiWindow* window);
    void CloseAllExcept(GuiWindow* window);
    GuiWindow* TopOpenWindow() const;
    void AddOpenWindow(GuiWindow* window);
    void RemoveOpenWindow(GuiWindow* window);
    int GiveDeathSentence(GuiWindow* window);
    // Takes a window that is going away off every list that may point to it.
    void ForgetWindow(GuiWindow* window);

    void SetVirtualSize(f32 width, f32 height);
    s32 FindPakImage(int databank, const char* name, s32* pakIndex);
    void LoadPakFiles(int databank, u8** cursor, u8* end);
    void SetInputDisabled(int on);
    void SetWidescreen(int on);
    int SetLanguage(int id);
    static const char* LanguageName(int id);
    void DefineLanguage(int id, const char* file, const char* word2, const char* word3);
    void LoadTextTable(int id);
    void RefreshLanguage();
    void FireDraw3D();
    void RegisterScene3D(VxScene* scene);
    // The steps of Load after the parse: the link pass, then fonts, pak
    // files, images, icons and the default icon.
    void LinkDatabank(int databank);
    void FinishLoad(int databank, u8** cursor, u8* end, int loadPaks);
    void SetPad(VxPad* padRecord) { pad = padRecord; }
    void SetEditorActiveWord(u32* word) { editorActive = word ? word : &ownEditorActive; }
    // The next buffer of the text ring, cleared.
    char* NextTextBuffer();

    // Drawing (guidraw.cpp).
    void DrawIcon(f32 x, f32 y, f32 width, f32 height, f32 uLeft, f32 vTop, f32 uRight, f32 vBottom, f32 angle,
                  f32 pivotX, f32 pivotY, u32 colour, VxMaterial* material);
    void DrawIconRotated(f32 x, f32 y, f32 unused, f32 width, f32 height, f32 uLeft, f32 vTop, f32 uRight,
                         f32 vBottom, f32 angle, f32 pivotX, f32 pivotY, u32 colour, VxMaterial* material);
    void DrawFrame(f32 x, f32 y, f32 width, f32 height, u32 colour, VxMaterial* material);
    // Where a rectangle of the current display (as DrawIcon takes it) lands
    // in the renderer's unit square (y down): its top left and size.
    void OutputRect(f32 x, f32 y, f32 width, f32 height, f32* outX, f32* outY, f32* outWidth, f32* outHeight) const;
    f32 DrawText(f32 x, f32 y, u32 alignment, u32 colour, const char* text, const GuiStyle* style, f32 boxWidth,
                 f32 boxHeight, f32* halfHeight, int maxLines);
    void PushDisplay(f32 x, f32 y, f32 width, f32 height, f32 alpha, f32 scale, f32 angle);
    void PopDisplay();
    void DrawBackdrop();
    const GuiDisplayEntry& TopDisplay() const { return display[displayDepth > 0 ? displayDepth - 1 : 0]; }
    void RecomputeScales();

    GuiDatabank* Databank(int index) const {
        return (index >= 0 && index < databankCount) ? &databanks[index] : nullptr;
    }
    GuiDatabank* CurrentDatabank() const { return Databank(currentDatabank); }

    u32 flags = 0;
    f32 frameTimeOverride = -1.0f;
    u32 backdropColour = 0;
    GuiWindow* backOutRequest = nullptr;
    GuiLanguageEntry languages[kGuiLanguages] = {};
    s32 language = 1;
    s32 buttonSwap = 0;
    f32 outputX = 0.0f, outputY = 0.0f;
    f32 extentX = 1.0f, extentY = 1.0f;
    f32 unitX = 1.0f, unitY = 1.0f;
    f32 virtualX = 0.0f, virtualY = 0.0f;
    f32 virtualWidth = kGuiVirtualWidth, virtualHeight = kGuiVirtualHeight;
    f32 virtualUnitX = 1.0f, virtualUnitY = 1.0f;
    f32 virtualAngle = 0.0f;
    GuiDisplayEntry display[kGuiDisplayDepth] = {};
    s32 displayDepth = 0;
    f32 scaleX = 0.0f;
    f32 wideScaleX = 0.0f;
    f32 wideHalfMargin = 0.0f;
    f32 currentScaleX = 0.0f;
    f32 scaleY = 0.0f;
    f32 inverseWidth = 0.0f;
    f32 inverseHeight = 0.0f;
    s32 databankCount = 0;
    s32 currentDatabank = 0;
    GuiDatabank* databanks = nullptr;
    GuiInputRecord input = {};
    GuiElementList actions = {};
    GuiElementList queries = {};
    GuiWindow* focus[kGuiFocusDepth] = {};
    GuiWindow* pageQueue[kGuiPageSlots] = {};
    VxMaterial* backdropMaterial = nullptr;
    VxMaterial* solidMaterial = nullptr;
    s32 deathCount = 0;
    GuiWindow* death[kGuiDeathMax] = {};
    VxMaterial* fontMaterials[2] = {};
    char textRing[kGuiTextRingCount][kGuiTextRingSize] = {};
    u32 textRingCounter = 0;
    const char* tooltip = nullptr;
    s32 openCount = 0;
    GuiWindow* open[kGuiOpenMax] = {};
    GuiWindow* pulseWindow = nullptr;
    f32 pulseTimer = 0.0f;
    f32 timer = 0.0f;
    GuiIcon* defaultIcon = nullptr;
    u32 scriptMode = kGuiScriptDefault;
    u32 acceptOverride = 0;
    s32 widescreen = 0;
    f32 textFactorX = 1.0f;
    s32 anchorMode = 0;
    s32 lastSelectedIndex = -1;
    GuiWindow* lastSelectedParent = nullptr;
    GuiPromptHook promptHook = nullptr;

    // Not in the script system's own record: where its input and editor
    // requests come from and go to.
    VxPad* pad = nullptr;
    u32 ownEditorActive = 0;
    u32* editorActive = &ownEditorActive;
    u32 randomSeed = 1;  // the debug colour mode's generator
    // The memory cursor and end of the load in progress (text tables).
    u8** loadCursor = nullptr;
    u8* loadEnd = nullptr;
    s32 emptying = 0;  // a databank is being emptied

private:
    void EmptyDatabank(int index);
    void ForgetBankReferences(int index);
    void UpdateChannel(int channel, f32 value, f32 frameTime);
};

extern GuiManager* g_guiManager;

// Follows parent links to the top-level window.
GuiWindow* GuiGetRootWindow(GuiWindow* element);
// A console note on the GUI's channel.
void GuiConsoleNote(const char* format, ...) __attribute__((format(printf, 1, 2)));

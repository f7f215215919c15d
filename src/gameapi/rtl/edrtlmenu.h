#pragma once
// The light and fog editors' menus, their clipboards and the light history
// (undo and redo), see edrtlmenu.cpp.
#include "gameapi/edtools/edui.h"
#include "gameapi/rtl/rtllightset.h"
#include "vx2api/vxcore/vxtypes.h"

// Where and how big every menu starts, and the colours of its entries.
constexpr s32 EDRTL_MENU_X = 100;
constexpr s32 EDRTL_MENU_Y = 70;
constexpr s32 EDRTL_MENU_WIDTH = 180;
constexpr s32 EDRTL_MENU_HEIGHT = 300;
constexpr s32 EDRTL_MENU_EXTRA_WIDTH = 5;
extern const u32 g_edrtlMenuColours[4];

constexpr int EDRTL_IDS = 16;               // association, exclusion and user ids
constexpr int EDRTL_HISTORY_MAX = 32;       // the largest history depth
constexpr int EDRTL_HISTORY_DEFAULT = 16;   // a power of two; 0 keeps no history

// What the designer is told after a save of the light set.
constexpr const char* EDRTL_SAVED_TEXT = "Saved OK";
constexpr const char* EDRTL_SAVE_ERROR_TEXT = "File Save Error";

// One state of the history.
struct EdrtlSnapshot {
    RtlLight lights[RTL_MAX_LIGHTS];
    VxVec cursor;
    int selected, locked, altParent;  // light indexes, -1 none
};

struct EdrtlHistory {
    int depth;        // a power of two, or 0
    int slot;
    int undoCount;
    int redoLimit;
    EdrtlSnapshot ring[EDRTL_HISTORY_MAX];
};
extern EdrtlHistory g_edrtlHistory;

// The menus and the entries the refresh and the operations reach.
struct EdrtlMenus {
    int built;
    eduiMenu* light;            // "Light Editor Options"
    eduiItem* properties;
    eduiItem* copy;
    eduiItem* pasteNew;
    eduiItem* pasteInto;
    eduiItem* copyToGroup;
    eduiItem* undo;
    eduiItem* redo;
    eduiItem* noZBuffer;
    eduiItem* nearClipAtCursor;
    eduiItem* lightScheme[2];
    eduiMenu* props;            // "Light Properties"
    eduiItem* colour;
    eduiItem* flicker;
    eduiItem* multiplier;
    eduiItem* groupId;
    eduiItem* castShadow;
    eduiItem* specular;
    eduiMenu* type;             // "Light Type"
    eduiItem* typeItem[RTL_TYPE_COUNT];
    eduiMenu* flickerMenu[2];   // POINTFLICKER and POINTBLEND; WIBFLICKER
    eduiItem* times[4];         // "High Time" .. "Random Low Time"
    eduiItem* wibTimes[3];      // "Step", "Random Step", "Duration"
    eduiMenu* assoc;            // "Assoc ID"
    eduiMenu* exclude;          // "Exclude ID"
    eduiItem* assocItem[EDRTL_IDS];
    eduiItem* excludeItem[EDRTL_IDS];
    eduiMenu* userId;
    eduiItem* userIdItem[EDRTL_IDS];
    eduiMenu* modifiers;
    eduiItem* modifierItem[RTL_MAX_MODIFIERS];
    eduiMenu* adjustModifiers;
    eduiItem* weightItem[RTL_MAX_MODIFIERS];
    eduiMenu* hide;
    eduiMenu* global;           // "Global Adjustments"
    eduiItem* scaleAmount;
    eduiMenu* changeApplied;    // "Global Change Applied"
    eduiMenu* deleteQuestion;   // "Delete Light?"
    eduiMenu* loadQuestion;     // "Load lights?"
    eduiMenu* fog;              // "Fog Editor Options"
    eduiItem* fogSettingsEntry;
    eduiItem* fogCopy;
    eduiItem* fogPasteNew;
    eduiItem* fogPasteInto;
    eduiItem* fogScheme[2];
    eduiMenu* fogSettings;      // "Fog Settings"
    eduiItem* fogDensity;
    eduiItem* fogDensityNew;
    eduiItem* fogRange[4];      // start and end "PS2", start and end "PSP"
    eduiItem* hazeDensity;
    eduiItem* blurDensity;
    eduiItem* fogDistanceRange;
    eduiItem* nearClip;
    eduiItem* farClip;
    eduiItem* fStop;
};
extern EdrtlMenus g_edrtlMenus;
// Clipboards: a light (held while its type is not 0), a fog zone (held
// while its zone type is not 0), and the copy "Light Properties" compares
// against when it closes.
extern RtlLight g_edrtlLightClipboard;
extern RtlFogZone g_edrtlFogClipboard;
extern RtlLight g_edrtlPropertiesCopy;

// Builds every menu once (a second call does nothing).
void edrtl_build_menus();
// Frees the menus (the editor's edrtl_free).
void edrtl_free_menus();
// Brings the entries up to date with the selected light and fog zone.
void edrtl_menu_refresh();
// The editor clip entries on entering the editor.
void edrtl_menu_enter_clips();

// The light history.
void edrtl_history_set_depth(int depth);  // a power of two up to the maximum, or 0
void edrtl_history_clear();               // counters cleared, "Undo" and "Redo" greyed
void edrtl_history_push();
void edrtl_undo();
void edrtl_redo();

void edrtl_paste_new();
void edrtl_paste_into();
void edrtl_copy_to_group();
void edrtl_scale_multipliers(int up);
// Reloads the level's ".rtl" file into the edited set: 1 when it was read
// into the set's memory (a missing file gives an empty set).
int edrtl_reload_lights();
// Writes the edited set to the level's ".rtl" file and tells the designer
// in a message box opened from the menu (when one is given): 1 when saved.
int edrtl_save_lights(eduiMenu* menu);

// Fog clipboard operations of "Fog Editor Options".
void edrtl_fog_paste_new();
void edrtl_fog_paste_into();

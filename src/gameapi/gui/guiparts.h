#pragma once
// The window parts that give a window text, button or list behaviour, and
// the prompt text that draws GUI texts, reached through one table of hooks
// that those modules fill when they start (see guiparts.cpp). While an entry
// is null the window goes without: its part keywords are read and dropped,
// nothing of the part is processed or drawn.
#include "vx2api/vxcore/vxtypes.h"

struct VxFPar;
struct VxScene;
class GuiWindow;
class GuiManager;
class GuiFont;
class GuiStyle;

// The window keywords that belong to the parts, in the order of the window
// keyword table.
enum GuiPartKeyword : int {
    GUI_PART_TEXT = 0,       // Text key | ? query n
    GUI_PART_MARGIN,         // Margin x y
    GUI_PART_MAX_LINES,      // MaxLines n
    GUI_PART_ACTION,         // Action action [argument]
    GUI_PART_SLIDER,         // Slider min max step
    GUI_PART_TOOLTIP,        // Tooltip key [key2] | ? query
    GUI_PART_OBJECT,         // Obj / 3dObj name
    GUI_PART_CONSTRAIN_X,
    GUI_PART_CONSTRAIN_Y,
    GUI_PART_WRAP,           // Wrap n
    GUI_PART_LOOP,
    GUI_PART_SPACE,          // Space gap
    GUI_PART_DYNAMIC,        // Dynamic ? query n
    GUI_PART_HORIZONTAL,
    GUI_PART_PAGE_SCROLL,
    GUI_PART_SKIP_DEAD,
    GUI_PART_3D_FRAME,       // 3dFrame name
    GUI_PART_3D_BUTTON,      // 3dButton name
    GUI_PART_KEYWORDS,
};

// Where a list part's open step runs from.
enum GuiListStep : int {
    GUI_LIST_OPEN = 0,       // animated open
    GUI_LIST_CLOSE = 1,      // animated close
    GUI_LIST_OPEN_NOW = 2,
    GUI_LIST_CLOSE_NOW = 3,
};

struct GuiPartHooks {
    // A part keyword of the window keyword table: reads the rest of the line.
    void (*keyword)(GuiManager* manager, GuiWindow* window, VxFPar* parser, int keyword);
    // Align or VAlign on a window with a text part: sets the text's
    // alignment from the word (and the scroll value); 0 when the window has
    // no text part, which then places the window in its parent.
    int (*textAlign)(GuiWindow* window, int vertical, const char* word, f32 value);
    // 1 when the new window becomes the parent's list template instead of a
    // child (a list with a count query and no template yet).
    int (*adoptTemplate)(GuiWindow* parent, GuiWindow* child);
    void (*destroyParts)(GuiWindow* window);
    void (*linkParts)(GuiWindow* window);
    void (*listStep)(GuiWindow* window, int step);
    // The list processes its items instead of the window's children; 1 when
    // the window has a list.
    int (*listProcess)(GuiWindow* window, f32 frameTime, int active);
    // The list draws the window and its items instead; 1 when it did.
    int (*listDraw)(GuiWindow* window);
    // The item pitch times the items between the scroll index and the
    // child's index, for a parent with a list.
    f32 (*listOffsetY)(GuiWindow* parent, GuiWindow* child);
    void (*buttonInput)(GuiWindow* window);
    void (*buttonActive)(GuiWindow* window, int active);
    // The button (slider, tooltip) and text drawing of DrawContent.
    void (*buttonDraw)(GuiWindow* window);
    void (*textDraw)(GuiWindow* window);
    // Binds the 3D object names of the window's parts in the scene.
    void (*bindScene3D)(GuiWindow* window, VxScene* scene);
    // A font is going away (the prompt text forgets it when current).
    void (*fontDestroyed)(GuiFont* font);
    // The prompt text (button-prompt tags expanded): one line of text at a
    // point of the renderer's -1..1 space (y up) with its character scale,
    // flags (2 left edge, 8 right edge, neither centre; 1 half a line higher,
    // 4 half a line lower), colour (red in the lowest byte, alpha in the
    // highest, 255 full), wrap width and maximum lines.
    void (*promptDraw)(const char* text, f32 x, f32 y, f32 scaleX, f32 scaleY, u32 flags, u32 colour,
                       f32 wrapWidth, int maxLines);
    // The height of the text in that font at that scale, in the renderer's
    // -1..1 units; 0 when it cannot be measured.
    f32 (*promptMeasure)(const char* text, const GuiStyle* style, f32 scaleX, f32 scaleY);
    // The prompt text's scale state around GuiManager::Draw.
    void (*promptSaveScale)();
    void (*promptRestoreScale)();
    // Windows the parts let go of while windows run (dynamic list items
    // closed away by an item's own action) are destroyed here: at the end
    // of GuiManager::Process and before a databank is emptied.
    void (*frameEnd)();
};

const GuiPartHooks& GuiParts();
// Installs the table (copied); null empties it.
void GuiSetPartHooks(const GuiPartHooks* hooks);

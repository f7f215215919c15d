#pragma once
// The colour items of the editor toolkit: HSV conversions, the colour field
// and brightness bar, the two-axis pad, gradients of colour keys with their
// key editor, and the shared "Pick Colour" menu. See eduicolour.cpp.
#include "gameapi/edtools/edui.h"

struct eduiItemColourField {
    eduiItem head;
    f32 posX, posY;          // 0..1
    f32 hue, saturation, value;
    f32 red, green, blue;
    u32 flags;               // bit 0 field drag, bit 1 bar drag, bit 2 change to report
    eduiItemFunc callback;
};

struct eduiItemPad2D {
    eduiItem head;
    f32 x[2], y[2];          // handle 0 and handle 1
    eduiItemFunc callback;
    u32 texture;
    s32 handle;              // the current one
    f32 zoom;                // 1..16
};

struct eduiGradientKey {
    eduiGradientKey* next;
    eduiGradientKey* previous;
    f32 position;
    u32 colour;
    f32 hue, saturation, value;
    u32 owner;
};

typedef void (*eduiGradientHook)(eduiMenu* menu, eduiItem* item);
struct eduiItemGradient {
    eduiItem head;
    eduiGradientKey* first;
    eduiGradientKey* current;
    eduiGradientHook everyFrame;
    eduiGradientHook onAdd, onDelete, onCopy, onPaste;
    s32 display;             // frames the current key's position is shown
};

struct eduiGradientRecord {
    f32 position;
    f32 hue, saturation, value;
    f32 red, green, blue;
    u32 colour;
    u32 owner;
};

void eduiRgbToHsv(f32 r, f32 g, f32 b, f32* hue, f32* saturation, f32* value);
void eduiHsvToRgb(f32 hue, f32 saturation, f32 value, f32* r, f32* g, f32* b);
u32 eduiColourWord(f32 r, f32 g, f32 b);
s32 eduiStickValue(u8 stick);

eduiItem* eduiItemCreateColourField(u32 id, const u32 colours[4], eduiItemFunc callback, const char* name);
eduiItem* eduiItemCreateBrightness(u32 id, const u32 colours[4], eduiItemFunc callback, const char* name);
void eduiItemSetColourFieldRgb(eduiItem* item, f32 r, f32 g, f32 b);
eduiItem* eduiItemCreatePad2D(u32 id, const u32 colours[4], eduiItemFunc callback, const char* name);
eduiItem* eduiItemCreateGradient(u32 id, const u32 colours[4], eduiGradientHook hook, const char* name);
eduiItem* eduiItemCreateGradientV(u32 id, const u32 colours[4], eduiGradientHook hook, const char* name);
eduiGradientKey* eduiGradientAddKey(eduiItem* item, f32 position, f32 hue, f32 saturation, f32 value);
eduiGradientKey* eduiGradientAddKeyRgb(eduiItem* item, f32 position, f32 r, f32 g, f32 b);
void eduiGradientRemoveKey(eduiItem* item, eduiGradientKey* key);
int eduiGradientGetKeys(eduiItem* item, eduiGradientRecord* records, int maximum);
// The key editor a gradient opens with Cross (null when none is open).
eduiMenu* eduiGradientEditor();
// Builds the shared "Pick Colour" menu once (opening it builds it too).
void eduiColourPickerInit();
void eduiColourPickerOpen(eduiMenu* menu, eduiItem* item, f32* r, f32* g, f32* b, u8* bytes);
eduiMenu* eduiColourPicker();

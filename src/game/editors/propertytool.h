#pragma once
// The Property Tool: one window per selected class of objects, listing the
// objects' fields for editing, run by the class editor every frame before
// its mode keys (see propertytool.cpp).
#include "game/editors/propertyeditors.h"

constexpr s32 kPropertyWindowX = 20, kPropertyWindowY = 5;
constexpr s32 kPropertyWindowWidth = 100, kPropertyWindowHeight = 400;
constexpr s32 kPropertyWindowStep = 10;

class PropertyTool : public EditorTool {
public:
    const char* Name() const override { return "Property Tool"; }
    int Update(LevelEditorInput* input) override;
    void Draw() override;

    // Every window's items from their objects.
    void RefreshAll();
    // Every window closed (the level editor closes).
    void CloseAll();

    PropertyWindow* first = nullptr;
    PropertyWindow* last = nullptr;
    s32 count = 0;
    s32 frame = 1;
    u32 colours[3][4] = {{0x80000000u, 0x80ff0000u, 0x80804040u, 0x80404040u},
                         {0x80000000u, 0x80ff0000u, 0x80406080u, 0x80404040u},
                         {0x80000000u, 0x80ff0000u, 0x80707080u, 0x80808080u}};
};

extern PropertyTool g_propertyTool;

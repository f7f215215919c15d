// The level editor.
//
// An editor module (one static object) that does nothing until its active
// flag is set; the framework sets it while the "Level Editor" entry of the
// editors menu runs. Each frame it reads the mouse and keyboard into its 37
// input channels, hands them to its current editor (the class editor),
// steers the editor camera, and runs its main menu: a right click opens
// the current editor's menu at the mouse, or, with Tab held, the level
// editor's own ("Editors...", "Options..."). Ctrl+S saves the editor list
// file.
//
// The menus: every menu opened from the main menu is tracked and destroyed
// with it; callbacks never close menus themselves but ask for a close,
// which the next update carries out, so no menu goes while the toolkit is
// still processing it.
//
// Memory: the editors' records come from one pool the level editor takes
// on its first initialisation (1 MB); a new level gives every record back
// and the pool starts again above the editors' registries. Beside it lie a
// buffer the list file is written into before it goes to the disk through
// the atomic writer (512 KB: a save that does not fit fails and writes
// nothing) and a scratch area for the saved registry of a read (256 KB).
//
// The list file is "<folder>\<name>.lst" from the level's data paths (the
// placement editors' level folder and name; "." and "editors" when none
// are set). Saving needs the save lock, which the level editor holds while
// it runs. Main thread only.
#include "game/editors/leveleditor.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "game/editors/editorbase.h"
#include "game/editors/editorservices.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/eduidraw.h"
#include "gameapi/edtools/eduieditor.h"
#include "gameapi/edtools/eduipointer.h"
#include "gameapi/particle/vxparticle.h"
#include "pc/vxinput.h"
#include "platform/dinput/dikeys.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

const u32 kColours[4] = {0x80000000u, 0x80ff0000u, 0x80808080u, 0x80404040u};
constexpr f32 kMenuScaleStep = 0.1f;
constexpr f32 kMenuScaleLeast = 0.1f;
constexpr u32 kListFileMax = 16u << 20;
constexpr s32 kStatusTop = 40;
constexpr s32 kStatusRight = 5;
constexpr f32 kPivotCross = 0.5f;

LevelEditor* g_editor = nullptr;

// Item callbacks of the level editor's own menu.
void BackCloses(eduiMenu*, eduiMenu*) {
    if (g_editor) g_editor->RequestMenuClose();
}

void ChooseEditor(eduiMenu*, eduiItem* item, u32) {
    if (!g_editor || !item) return;
    LevelEditorEditor* e = g_editor->first;
    for (u32 i = 0; e && i < item->id; ++i) e = e->next;
    if (e) g_editor->SetCurrent(e);
    g_editor->RequestMenuClose();
}

void SaveData(eduiMenu* menu, eduiItem* item, u32) {
    if (g_editor) g_editor->SaveAndReport(menu, item);
}

void CloseReport(eduiMenu* menu, eduiItem*, u32) { eduiMenuClose(menu); }

eduiItem* Plain(eduiMenu* m, u32 id, eduiItemFunc f, const char* text) {
    return eduiMenuAppendItem(m, eduiItemCreate(id, kColours, 0, 0, f, text));
}

eduiItem* SubItem(eduiMenu* m, eduiMenu* sub, const char* text) {
    return eduiMenuAppendItem(m, eduiItemCreate((u32)(uintptr_t)sub, kColours, 0, 0, eduiItemOpenSubMenu, text));
}

}  // namespace

LevelEditor::LevelEditor() { g_editor = this; }

LevelEditor::~LevelEditor() {
    CloseMenus();
    Release();
    if (g_editor == this) g_editor = nullptr;
}

LevelEditor& TheLevelEditor() {
    static LevelEditor editor;
    return editor;
}

LevelEditorInput* LevelEditorCurrentInput() { return &TheLevelEditor().input; }

int LevelEditor::Init() {
    if (initialised) return 1;
    memory = static_cast<u8*>(VxMemAlloc(kLevelEditorPoolSize, "leveleditor", __LINE__));
    saveStart = static_cast<u8*>(VxMemAlloc(kLevelEditorSaveSize, "leveleditor", __LINE__));
    readScratch = static_cast<u8*>(VxMemAlloc(kLevelEditorReadSize, "leveleditor", __LINE__));
    if (!memory || !saveStart || !readScratch) {
        VX_WARNING("level editor: no memory for the editors");
        Release();
        return 0;
    }
    saveEnd = saveStart + kLevelEditorSaveSize;
    saveCursor = saveStart;
    EditorPoolInit(&pool, memory, memory + kLevelEditorPoolSize);
    initialised = 1;
    for (LevelEditorEditor* e = first; e; e = e->next)
        if (!e->Init(&pool)) VX_WARNING("level editor: %s did not start", e->Name());
    // The editors' registries stay from level to level; the records above
    // them go with each level.
    EditorPoolMarkLevelStart(&pool);
    return 1;
}

void LevelEditor::StartLevel() {
    for (LevelEditorEditor* e = first; e; e = e->next) e->NotifyReset();
    if (initialised && !EditorPoolStartLevel(&pool))
        VX_WARNING("level editor: %u of the editors' records were not given back; their memory stays taken",
                   pool.taken);
}

void LevelEditor::Release() {
    if (memory) VxMemFree(memory, "leveleditor", __LINE__);
    if (saveStart) VxMemFree(saveStart, "leveleditor", __LINE__);
    if (readScratch) VxMemFree(readScratch, "leveleditor", __LINE__);
    memory = saveStart = saveEnd = saveCursor = readScratch = nullptr;
    pool = EditorPool{};
    initialised = 0;
}

void LevelEditor::Reset() {
    CloseMenus();
    Release();
    for (LevelEditorEditor* e = first; e;) {
        LevelEditorEditor* next = e->next;
        e->next = e->previous = nullptr;
        e = next;
    }
    pivot = VuVec();
    pitch = yaw = 0;
    freeCamera = 1;
    pointerColour = kLevelEditorPointerWhite;
    picking = 1;
    menuScale = kLevelEditorMenuScale;
    mainMenuEnabled = 1;
    input = LevelEditorInput{};
    first = last = current = nullptr;
    editorCount = 0;
    fileName[0] = 0;
    saveLock = 0;
    saveCounter = 0;
    statusCount = statusUsed = 0;
    setting = 1.0f;
    flagSetting = 1;
    active = 0;
    menuCloseRequest = 0;
    optionsHook = nullptr;
    objectTypeCount = 0;
    mouseX = mouseY = 0.0f;
}

void LevelEditor::AddEditor(LevelEditorEditor* e) {
    if (!e) return;
    for (LevelEditorEditor* k = first; k; k = k->next)
        if (k == e) return;
    e->next = nullptr;
    e->previous = last;
    if (last) last->next = e;
    else first = e;
    last = e;
    ++editorCount;
    if (!current) current = e;
    if (initialised) {
        e->Init(&pool);
        EditorPoolMarkLevelStart(&pool);  // its registry stays too
    }
}

void LevelEditor::SetCurrent(LevelEditorEditor* e) { current = e; }

const VxCamera* LevelEditor::Camera() const {
    if (freeCamera && g_editorCamera.camera)
        if (const VxCamera* c = g_editorCamera.camera()) return c;
    return VxCameraGetCurrent();
}

void LevelEditor::SetPivot(const VxVec& p) {
    pivot = VuVec(p.x, p.y, p.z);
    if (g_editorCamera.setPivot) g_editorCamera.setPivot(&p);
}

void LevelEditor::Status(const char* format, ...) {
    if (statusCount >= kLevelEditorStatusLines || statusUsed >= kLevelEditorStatusText - 1) return;
    char* at = statusText + statusUsed;
    const int room = kLevelEditorStatusText - statusUsed;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(at, (size_t)room, format, args);
    va_end(args);
    // A line the frame buffer cannot hold whole is dropped.
    if (n < 0 || n >= room) {
        *at = 0;
        return;
    }
    status[statusCount++] = at;
    statusUsed += n + 1;
}

void LevelEditor::SetFileNameFromLevel() {
    const char* folder = VxParticleDataPathGiven(VX_PARTICLE_LEVEL_FOLDER);
    const char* name = VxParticleDataPathGiven(VX_PARTICLE_LEVEL_NAME);
    std::snprintf(fileName, sizeof fileName, "%s\\%s.%s", folder && folder[0] ? folder : ".",
                  name && name[0] ? name : kLevelEditorListName, kLevelEditorListExtension);
}

namespace {

int EditorArray(LevelEditor* le, LevelEditorEditor** out, int room) {
    int n = 0;
    for (LevelEditorEditor* e = le->first; e && n < room; e = e->next) out[n++] = e;
    return n;
}

}  // namespace

int LevelEditor::Save() { return EditorListSave(this); }

int EditorListSave(LevelEditor* le) {
    if (!le) return 0;
    if (!le->saveLock) {
        VX_WARNING("level editor: the save lock is not held; %s was not written", le->fileName);
        return 0;
    }
    if (!le->Init()) return 0;
    if (!le->fileName[0]) le->SetFileNameFromLevel();
    ++le->saveCounter;
    LevelEditorEditor* editors[64];
    const int count = EditorArray(le, editors, 64);
    const EditorListInfo info{le->saveCounter, le->setting, le->flagSetting};
    const u32 n = EditorListSaveBytes(le->saveStart, (u32)(le->saveEnd - le->saveStart), &info, editors, count);
    if (n == 0) {
        VX_WARNING("level editor: the editors' data do not fit %u bytes; %s was not written", kLevelEditorSaveSize,
                   le->fileName);
        return 0;
    }
    le->saveCursor = le->saveStart + n;
    VxFileHandle h = VxFileBeginAtomic(le->fileName);
    if (!h) {
        VX_WARNING("level editor: %s cannot be written", le->fileName);
        return 0;
    }
    if (VxFileWrite(h, le->saveStart, (int)n) != (int)n) {
        VxFileClose(h);
        VX_WARNING("level editor: %s could not be written whole; the old file stays", le->fileName);
        return 0;
    }
    if (!VxFileCommit(h)) {
        VX_WARNING("level editor: %s could not be put in place; the old file stays", le->fileName);
        return 0;
    }
    return 1;
}

int LevelEditor::Load() {
    if (!Init()) return 0;
    if (!fileName[0]) SetFileNameFromLevel();
    const s64 size = VxFileSize(fileName);
    if (size <= 0) return 0;  // no list yet
    if (size > (s64)kListFileMax) {
        VX_WARNING("editor list %s is larger than %u bytes; nothing was loaded", fileName, kListFileMax);
        return 0;
    }
    u8* bytes = static_cast<u8*>(VxFileLoad(fileName));
    if (!bytes) {
        VX_WARNING("editor list %s cannot be read; nothing was loaded", fileName);
        return 0;
    }
    LevelEditorEditor* editors[64];
    const int count = EditorArray(this, editors, 64);
    EditorListInfo info{saveCounter, setting, flagSetting};
    const int ok = EditorListLoadBytes(fileName, bytes, (u32)size, &info, editors, count, readScratch,
                                       kLevelEditorReadSize, &pool.area);
    VxMemFree(bytes, "leveleditor", __LINE__);
    if (!ok) return 0;
    saveCounter = info.saveCounter;
    setting = info.setting;
    flagSetting = info.flagSetting;
    return 1;
}

eduiMenu* LevelEditor::TrackMenu(eduiMenu* m) {
    if (!m) return nullptr;
    if (trackedCount >= kLevelEditorMenus) {
        VX_WARNING("level editor: more than %d menus are open", kLevelEditorMenus);
        eduiMenuDestroy(m);
        return nullptr;
    }
    tracked[trackedCount++] = m;
    return m;
}

void LevelEditor::OpenSub(eduiMenu* m) {
    if (!m || !menu) return;
    eduiMenuOpenSub(menu, m);
}

void LevelEditor::CloseMenus() {
    // Unlink every chain first, then free: a menu may lie in another's chain.
    for (s32 i = 0; i < trackedCount; ++i) eduiMenuClose(tracked[i]);
    for (s32 i = 0; i < trackedCount; ++i) eduiMenuDestroy(tracked[i]);
    trackedCount = 0;
    menu = nullptr;
}

void LevelEditor::OpenMainMenu(f32 mx, f32 my, int levelMenu) {
    CloseMenus();
    const s32 x = (s32)(mx * (f32)EDUI_SCREEN_WIDTH), y = (s32)(my * (f32)EDUI_SCREEN_HEIGHT);
    eduiMenu* m = TrackMenu(eduiMenuCreate(x, y, kLevelEditorMenuWidth, kLevelEditorMenuHeight, 0, BackCloses,
                                           levelMenu ? "Level Editor" : nullptr));
    if (!m) return;
    menu = m;
    if (levelMenu) {
        eduiMenu* list = TrackMenu(eduiMenuCreate(x, y, kLevelEditorMenuWidth, kLevelEditorMenuHeight, 0,
                                                  eduiMenuPopBack, "Editor List"));
        u32 index = 0;
        for (LevelEditorEditor* e = first; list && e; e = e->next, ++index) Plain(list, index, ChooseEditor, e->Name());
        eduiMenu* options = TrackMenu(eduiMenuCreate(x, y, kLevelEditorMenuWidth, kLevelEditorMenuHeight, 0,
                                                     eduiMenuPopBack, "Options"));
        if (options) {
            Plain(options, 0, SaveData, "Save Data");
            if (optionsHook) optionsHook(options);
            eduiMenuLayout(options, 5);
        }
        if (list) {
            eduiMenuLayout(list, 5);
            SubItem(m, list, "Editors...");
        }
        if (options) SubItem(m, options, "Options...");
        eduiMenuLayout(m, 5);
        return;
    }
    if (current) current->FillMainMenu(m);
    eduiMenuLayout(m, 5);
}

void LevelEditor::SaveAndReport(eduiMenu* from, eduiItem* item) {
    const int ok = Save();
    const s32 x = item && from ? item->x + from->width : (from ? from->x + from->width : 100);
    const s32 y = item ? item->y : (from ? from->y : 100);
    eduiMenu* report = TrackMenu(eduiMenuCreate(x, y, 100, 50, 0, eduiMenuPopBack, ok ? "Save File" : "Editor List"));
    if (!report) return;
    Plain(report, 0, CloseReport, ok ? "Save Ok" : "Save Failed! Have you got the LOCK?");
    eduiMenuLayout(report, 5);
    if (from) eduiMenuOpenSub(from, report);
    else OpenSub(report);
}

void LevelEditor::Update(const EditorUpdateArgs* args) {
    if (!active || !args) return;
    const f32 frameTime = args->frameTime;
    VxPad* pad = args->pad ? *args->pad : nullptr;
    // While an editor of the editors menu runs (the level editor's own
    // entry) the toolkit's frame hooks have moved the pointer this frame
    // already; a second move would lose the press edges its menus click by.
    if (eduiPointerInUse() && !eduiRunningDescriptor()) eduiPointerUpdate(0, 0);
    statusCount = 0;
    statusUsed = 0;
    pointerColour = kLevelEditorPointerWhite;
    eduiPointerGetPosition(&mouseX, &mouseY);
    if (!menu && mainMenuEnabled && LevelEditorPressed(&input, LE_RIGHT) != 0.0f)
        OpenMainMenu(mouseX, mouseY, VxInputKeyDown(DIK_TAB));
    if (menuCloseRequest) {
        CloseMenus();
        menuCloseRequest = 0;
    }
    LevelEditorInputUpdate(&input, Camera(), mouseX, mouseY, pad, frameTime, eduiTextEditorOpen());
    if (LevelEditorPressed(&input, LE_RBRACKET) != 0.0f) menuScale += kMenuScaleStep;
    if (LevelEditorPressed(&input, LE_LBRACKET) != 0.0f) menuScale -= kMenuScaleStep;
    if (menuScale < kMenuScaleLeast) menuScale = kMenuScaleLeast;
    eduiSetTextScale(menuScale, menuScale);
    if (!menu) {
        if (freeCamera && g_editorCamera.update) {
            g_editorCamera.update(pad, frameTime);
            if (g_editorCamera.get) {
                VxVec p = pivot;
                g_editorCamera.get(&p, &pitch, &yaw);
                pivot = VuVec(p.x, p.y, p.z);
            }
        }
        if (current) current->Update(&input);
        if (LevelEditorPressed(&input, LE_CTRL_S) != 0.0f) Save();
        return;
    }
    if (eduiMenuProcess(menu, frameTime, pad)) return;
    if (LevelEditorPressed(&input, LE_LEFT) != 0.0f) {
        CloseMenus();
    } else if (LevelEditorPressed(&input, LE_RIGHT) != 0.0f) {
        CloseMenus();
        OpenMainMenu(mouseX, mouseY, VxInputKeyDown(DIK_TAB));
    }
}

void LevelEditor::Draw(u32) {
    if (!active) return;
    if (eduiPointerInUse()) eduiPointerReset();
    if (freeCamera && g_editorCamera.apply) {
        if (g_editorCamera.camera && g_editorCamera.getDistance) {
            VxCamera* c = g_editorCamera.camera();
            const f32 d = g_editorCamera.getDistance();
            const f32 reach = 2.0f * (d < 0.0f ? -d : d);
            if (c && c->zFar < reach) c->zFar = reach;
        }
        g_editorCamera.apply();
        EditorDrawBegin(0);
        EditorDrawCross(pivot, kPivotCross, 0xffffffffu);
        EditorDrawEnd();
    }
    if (current) current->Draw();
    VxFont* font = VxFontGetCurrent();
    VxFontPushFlags(2);
    VxFontPushCoordMode(1);
    if (font && statusCount > 0) {
        s32 widest = 0;
        for (s32 i = 0; i < statusCount; ++i) {
            const s32 w = eduiTextWidth(status[i]);
            if (w > widest) widest = w;
        }
        const s32 line = eduiLineHeight();
        const s32 step = (s32)((f32)line * 1.25f);  // sixteenths
        const s32 x = EDUI_SCREEN_WIDTH - widest - kStatusRight;
        const s32 top = kStatusTop * 8;
        VxRndrRect2DFixed(x * 16, top, widest * 16, step * statusCount, kLevelEditorStatusBackground, nullptr);
        VxFontSetColour(font, kLevelEditorStatusColour);
        const s32 offset = (s32)((f32)eduiBaseline() + (f32)line * 0.125f);
        for (s32 i = 0; i < statusCount; ++i)
            VxFontPrintf(font, x * 16, top + offset + i * step, EDUI_ALIGN_LEFT, "%s", status[i]);
    }
    if (menu) eduiMenuDraw(menu);
    VxFontPopCoordMode();
    VxFontPopFlags();
    eduiPointerSetColour(pointerColour);
}

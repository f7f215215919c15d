// GUI manager and frame cycle.
//
// The manager is the one object of the GUI script system, made once by the
// run loop with a fixed number of databanks (three in the game: 0 the global
// pages, 1 the frontend, 2 the language screen). A databank holds what one
// ".GUI" script and its includes describe: fonts, images, movies, icons,
// styles and trees of windows, each kind in its own list and pool, plus the
// pak files that images come from and a text table slot. Finders search the
// databanks from 0 upward, each list from its first element, by name without
// regard to case.
//
// Frame cycle, on the main thread only: Process (once a frame, with the
// frame time) reads the pad into the GUI's input record, processes the open
// top-level windows from the top of the z order down, handles a back-out
// request, empties the databanks when a clear is pending, opens the pages
// queued this frame and destroys the windows on the death list; Draw (from
// the render pass) draws the open windows in z order through the display
// stack (guidraw.cpp).
//
// Limits, each a named constant beside its table: 32 open top-level windows,
// 32 windows on the death list, 8 queued pages, a focus stack of 8, a
// display stack of 16, 40 pak files per databank, 20 languages. A full table
// drops what does not fit, as the scripts expect.
//
// Refusals: a databank index at or beyond the databank count is refused with
// a warning by every call that takes one; a virtual screen size of 0 or less
// is refused (it would divide by zero).
//
// The console halt that a worker thread raises is served here on the main
// thread, at the start of Process, which the game runs every frame, loading
// screens included.
//
// Threads: the level loader loads and empties databanks on the worker while
// the loading screen runs Process and Draw, which empty the released
// windows, read the flags a load sets and draw the fonts a load clones. So
// Load, UnloadDatabank and Clear called from a worker job are handed to the
// main thread (VxBGOnMainThread) and run there between two frames while the
// job waits; everything else here is the main thread's.
//
// The manager and the windows are one concept in two files (said in both):
// the frame here runs the pages on the open-window table, and a page
// opening or closing (guiwindow.cpp) changes that table. Load, which reads
// a script into a databank, is the script reader's (guiscript.cpp); the
// built-in actions are registered by GuiStart (guiactions.cpp), above the
// manager.
#include "gameapi/gui/guimanager.h"

#include <cstdarg>
#include <cstdio>

#include "gameapi/gui/console.h"
#include "gameapi/gui/guiparts.h"
#include "gameapi/gui/guirender.h"
#include "gameapi/gui/guiwindow.h"
#include "pc/vxpad.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtext.h"
#include "vx2api/vxcore/vxtime.h"

GuiManager* g_guiManager;

namespace {

constexpr int kGuiDatabanksMax = 16;
constexpr u32 kGuiPakAlignment = 128;
constexpr u32 kGuiPakReserve = 1024;
constexpr f32 kAspect43 = 4.0f / 3.0f;
constexpr f32 kAspect169 = 16.0f / 9.0f;
constexpr f32 kAspect1610 = 16.0f / 10.0f;

const char* const kLanguageNames[kGuiLanguages] = {
    "japanese", "english", "french", "spanish", "german", "italian", "dutch", "portuguese", "danish", nullptr,
    nullptr, "polish", "russian", "korean", nullptr, "norwegian", nullptr, "finnish", "american", nullptr,
};

void ResetInput(GuiInputRecord* in) {
    *in = GuiInputRecord{};
    in->repeatDelay = kGuiRepeatDelay;
    in->repeatRate = kGuiRepeatRate;
}

f32 StickValue(u8 byte) {
    int d = (int)byte - 128;
    if (d > kGuiStickDeadZone) return (f32)(d - kGuiStickDeadZone) / (f32)(128 - kGuiStickDeadZone);
    if (d < -kGuiStickDeadZone) return (f32)(d + kGuiStickDeadZone) / (f32)(128 - kGuiStickDeadZone);
    return 0.0f;
}

// Inserts into a z-ordered table of count entries (at most max): after the
// entries of equal or lower z order; nothing when listed or full.
int ZInsert(GuiWindow** table, s32* count, int max, GuiWindow* w) {
    for (int i = 0; i < *count; ++i)
        if (table[i] == w) return 0;
    if (*count >= max) return 0;
    int at = *count;
    for (int i = 0; i < *count; ++i)
        if (table[i]->zOrder > w->zOrder) {
            at = i;
            break;
        }
    for (int i = *count; i > at; --i) table[i] = table[i - 1];
    table[at] = w;
    ++*count;
    return 1;
}

void ZRemove(GuiWindow** table, s32* count, GuiWindow* w) {
    for (int i = 0; i < *count; ++i) {
        if (table[i] != w) continue;
        for (int j = i; j < *count - 1; ++j) table[j] = table[j + 1];
        table[--*count] = nullptr;
        --i;
    }
}

bool InBank(const GuiElement* e, int bank) { return e && e->bank == bank; }

// Drops every reference that a window tree of another databank holds into
// the databank that is being emptied.
void ForgetInWindow(GuiWindow* w, int bank) {
    for (GuiStyle*& s : w->styles)
        if (InBank(s, bank)) s = nullptr;
    if (InBank(w->icon, bank)) w->icon = nullptr;
    if (InBank(w->previousIcon, bank)) w->previousIcon = nullptr;
    if (InBank(w->dependsOn, bank)) w->dependsOn = nullptr;
    if (InBank(w->backPage, bank)) w->backPage = nullptr;
    if (w->events)
        for (GuiEventBinding& b : w->events->events) {
            GuiElement* target = static_cast<GuiElement*>(
                (b.argument.kind == GUI_ARG_WINDOW || b.argument.kind == GUI_ARG_ICON) ? b.argument.pointer
                                                                                      : nullptr);
            if (InBank(target, bank)) b.argument = GuiArgNone();
        }
    for (GuiWindow* c = w->FirstChild(); c; c = c->NextSibling()) ForgetInWindow(c, bank);
}

}  // namespace

GuiWindow* GuiGetRootWindow(GuiWindow* element) {
    while (element && element->parent) element = element->parent;
    return element;
}

void GuiConsoleNote(const char* format, ...) {
    char text[kConsoleMessageSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ConsoleMessage(kGuiConsoleChannel, kConsoleNote, "%s", text);
}

// ---------------------------------------------------------------- life

GuiManager* GuiManager::Create(int databankCount) {
    if (g_guiManager) return g_guiManager;
    if (databankCount < 1 || databankCount > kGuiDatabanksMax) {
        VX_WARNING("GUI: %d databanks refused (1 to %d)", databankCount, kGuiDatabanksMax);
        return nullptr;
    }
    void* memory = GuiMemoryTake(sizeof(GuiManager));
    GuiDatabank* banks = static_cast<GuiDatabank*>(GuiMemoryTake(sizeof(GuiDatabank) * (u32)databankCount));
    if (!memory || !banks) return nullptr;
    GuiManager* m = new (memory) GuiManager();
    m->databanks = banks;
    m->databankCount = databankCount;
    m->currentDatabank = 0;
    m->flags = kGuiDrawEnabled;
    ResetInput(&m->input);
    const GuiRenderOps* r = GuiRender();
    if (r->materialCreate) {
        m->backdropMaterial = r->materialCreate(GUI_MATERIAL_BACKDROP);
        m->solidMaterial = r->materialCreate(GUI_MATERIAL_SOLID);
        m->fontMaterials[0] = r->materialCreate(GUI_MATERIAL_FONT_A);
        m->fontMaterials[1] = r->materialCreate(GUI_MATERIAL_FONT_B);
    }
    m->RecomputeScales();
    g_guiManager = m;
    return m;
}

void GuiManager::Destroy() {
    GuiManager* m = g_guiManager;
    if (!m) return;
    m->Clear();
    GuiListDestroyAll(&m->actions);
    GuiListDestroyAll(&m->queries);
    for (GuiLanguageEntry& e : m->languages) {
        GuiStringFree(e.file);
        GuiStringFree(e.word2);
        GuiStringFree(e.word3);
        e = GuiLanguageEntry{};
    }
    g_guiManager = nullptr;
    m->~GuiManager();
    GuiMemoryRelease();
}

// ---------------------------------------------------------------- databanks

void GuiManager::ForgetBankReferences(int index) {
    for (int b = 0; b < databankCount; ++b) {
        if (b == index) continue;
        GuiDatabank& d = databanks[b];
        for (GuiElement* e = d.lists[GUI_LIST_WINDOWS].first; e; e = e->next)
            ForgetInWindow(static_cast<GuiWindow*>(e), index);
        for (GuiElement* e = d.lists[GUI_LIST_STYLES].first; e; e = e->next) {
            GuiStyle* s = static_cast<GuiStyle*>(e);
            if (InBank(s->backgroundIcon, index)) s->backgroundIcon = nullptr;
            for (GuiIcon*& i : s->borderIcons)
                if (InBank(i, index)) i = nullptr;
            if (InBank(s->font, index)) s->font = nullptr;
        }
        for (GuiElement* e = d.lists[GUI_LIST_ICONS].first; e; e = e->next) {
            GuiIcon* i = static_cast<GuiIcon*>(e);
            if (InBank(i->image, index)) i->image = nullptr;
            if (InBank(i->movie, index)) i->movie = nullptr;
        }
    }
    if (InBank(defaultIcon, index)) defaultIcon = nullptr;
}

void GuiManager::EmptyDatabank(int index) {
    GuiDatabank* d = Databank(index);
    if (!d) return;
    if (GuiParts().frameEnd) GuiParts().frameEnd();
    ForgetBankReferences(index);
    // Windows first: they point at the styles and icons.
    static const int kOrder[GUI_LISTS] = {GUI_LIST_WINDOWS, GUI_LIST_STYLES, GUI_LIST_ICONS,
                                          GUI_LIST_MOVIES,  GUI_LIST_IMAGES, GUI_LIST_FONTS};
    emptying = 1;
    for (int list : kOrder) GuiListDestroyAll(&d->lists[list]);
    emptying = 0;
}

void GuiManager::Clear() {
    if (VxBGIsWorkerThread()) {
        VxBGOnMainThread([&] { Clear(); });
        return;
    }
    for (int i = 0; i < databankCount; ++i) {
        EmptyDatabank(i);
        databanks[i].pakCount = 0;
        if (i < VX_TEXT_SLOTS) {
            VxTextSelectTable(i);
            VxTextClearTable();
        }
    }
    displayDepth = 0;
    flags &= ~(kGuiClearPending | kGuiLoaded);
    for (GuiWindow*& p : pageQueue) p = nullptr;
    for (GuiWindow*& w : open) w = nullptr;
    openCount = 0;
    defaultIcon = nullptr;
}

void GuiManager::UnloadDatabank(int index) {
    if (VxBGIsWorkerThread()) {
        VxBGOnMainThread([&] { UnloadDatabank(index); });
        return;
    }
    GuiDatabank* d = Databank(index);
    if (!d) {
        VX_WARNING("GUI: databank %d refused (%d databanks)", index, databankCount);
        return;
    }
    for (int i = 0; i < d->pakCount; ++i) d->paks[i] = GuiPakFile{};
    EmptyDatabank(index);
    d->pakCount = 0;
}

void GuiManager::LinkDatabank(int databank) {
    GuiDatabank* d = Databank(databank);
    const GuiRenderOps* r = GuiRender();
    static const int kResources[] = {GUI_LIST_FONTS, GUI_LIST_IMAGES, GUI_LIST_MOVIES, GUI_LIST_ICONS,
                                     GUI_LIST_STYLES};
    for (int list : kResources)
        for (GuiElement* e = d->lists[list].first; e; e = e->next) e->Link();
    // Top-level windows by z order (stable), each linked.
    GuiElementList& windows = d->lists[GUI_LIST_WINDOWS];
    GuiListSortByZ(&windows);
    for (GuiElement* e = windows.first; e; e = e->next) e->Link();
    for (int i = 0; i < databankCount; ++i) databanks[i].hidden = 0;
    if (r->fontSetCoordMode) r->fontSetCoordMode(kGuiFontCoordMode);
    frameTimeOverride = -1.0f;
    flags |= kGuiLoaded | kGuiMenuSounds;
}

void GuiManager::FinishLoad(int databank, u8** cursor, u8* end, int loadPaks) {
    GuiDatabank* d = Databank(databank);
    for (GuiElement* e = d->lists[GUI_LIST_FONTS].first; e; e = e->next) e->Load(databank, cursor, end);
    LoadPakFiles(databank, loadPaks ? cursor : nullptr, end);
    for (GuiElement* e = d->lists[GUI_LIST_IMAGES].first; e; e = e->next) e->Load(databank, cursor, end);
    for (GuiElement* e = d->lists[GUI_LIST_ICONS].first; e; e = e->next) static_cast<GuiIcon*>(e)->Resolve();
    defaultIcon = FindIcon("Empty");
    if (defaultIcon) defaultIcon = FindIcon("Invis");
    d->hidden = 0;
}

void GuiManager::LoadPakFiles(int databank, u8** cursor, u8* end) {
    GuiDatabank* d = Databank(databank);
    if (!d) return;
    for (int i = 0; i < d->pakCount; ++i) {
        GuiPakFile& p = d->paks[i];
        if (p.loaded || !p.keep) continue;
        if (cursor && *cursor && end) {
            p.bundle = VxPakFileLoad(p.fileName, cursor, end, kGuiPakAlignment);
        } else {
            u8** general = GuiMemoryCursor();
            if (!general) continue;
            u8* start = p.memoryStart ? p.memoryStart : *general;
            u8* limit = p.memoryEnd ? p.memoryEnd : GuiMemoryEnd();
            u8* at = start;
            p.bundle = VxPakFileLoad(p.fileName, &at, limit, kGuiPakAlignment);
            if (p.bundle) {
                p.memoryStart = start;
                if (!p.memoryEnd) {
                    u8* reserve = at + kGuiPakReserve;
                    p.memoryEnd = reserve < GuiMemoryEnd() ? reserve : GuiMemoryEnd();
                    if (p.memoryEnd > *general) *general = p.memoryEnd;
                }
            }
        }
        if (p.bundle) p.loaded = 1;
        else GuiConsoleNote("Failed to load %s", p.fileName);
    }
}

s32 GuiManager::FindPakImage(int databank, const char* name, s32* pakIndex) {
    GuiDatabank* d = Databank(databank);
    if (pakIndex) *pakIndex = -1;
    if (!d || !name) return 0;
    char withSuffix[kGuiFileNameMax + 8];
    char rewritten[kGuiFileNameMax + 8];
    if (std::snprintf(withSuffix, sizeof withSuffix, "%s.pnt", name) >= (int)sizeof withSuffix) return 0;
    if (!VxFileRewriteSuffix(rewritten, withSuffix)) VxStrCpy(rewritten, withSuffix);
    const GuiRenderOps* r = GuiRender();
    for (int i = 0; i < d->pakCount; ++i) {
        GuiPakFile& p = d->paks[i];
        if (!p.loaded || !p.bundle) continue;
        int n = VxPakFileFindEntry(p.bundle, rewritten);
        if (n <= 0) continue;
        void* data = nullptr;
        u32 size = 0;
        if (!VxPakFileGetEntry(p.bundle, n, &data, &size) || !r->texFromMemory) continue;
        s32 id = r->texFromMemory(data, size);
        if (id) {
            if (pakIndex) *pakIndex = i;
            return id;
        }
    }
    return 0;
}

// An image of the databank being loaded: an earlier image of the same file
// shares its texture, then the pak files, then the file itself.
void GuiImage::Load(int bank, u8** cursor, u8* end) {
    if (bank != databank || (flags & kGuiImageLoaded)) return;
    GuiManager* m = g_guiManager;
    if (!m) return;
    const GuiRenderOps* r = GuiRender();
    u8* before = (cursor && *cursor) ? *cursor : nullptr;

    // An earlier image of the databank with the same file shares its texture.
    if (GuiDatabank* d = m->Databank(bank))
        for (GuiElement* e = d->lists[GUI_LIST_IMAGES].first; e && e != this; e = e->next) {
            GuiImage* other = static_cast<GuiImage*>(e);
            if (!(other->flags & kGuiImageLoaded) || VxStrICmp(other->fileName, fileName) != 0) continue;
            texture = other->texture;
            pakIndex = other->pakIndex;
            flags |= kGuiImageLoaded | kGuiImageShared;
            break;
        }
    if (!(flags & kGuiImageLoaded) && m->scriptMode == kGuiScriptDefault) {
        s32 id = m->FindPakImage(bank, fileName, &pakIndex);
        if (id) {
            texture = id;
            ownsTexture = 1;
            flags |= kGuiImageLoaded | kGuiImageShared;
        }
    }
    if (!(flags & kGuiImageLoaded)) {
        GuiConsoleNote("Can't find %s in pakfiles", fileName);
        if (!cursor || !*cursor || !end || *cursor > end || (u64)(end - *cursor) < kGuiImageMemoryReserve) {
            GuiConsoleNote("Not enough memory to load %s", fileName);
            return;
        }
        s32 id = r->texLoad ? r->texLoad(fileName, cursor, end) : 0;
        if (!id) {
            GuiConsoleNote("Failed to load %s", fileName);
            return;
        }
        texture = id;
        ownsTexture = 1;
        flags |= kGuiImageLoaded;
    }
    memoryUsed = (before && *cursor >= before) ? (u32)(*cursor - before) : 0;
    texWidth = r->texWidth ? (f32)r->texWidth(texture) : 0.0f;
    texHeight = r->texHeight ? (f32)r->texHeight(texture) : 0.0f;
    if (!material && r->imageMaterial) {
        int clamped = (flags & kGuiImageClamped) ? 1 : 0;
        material = r->imageMaterial(texture, blend, clamped, clamped, (flags & kGuiImageUnfiltered) ? 0 : 1, cursor,
                                    end);
    }
}

// ---------------------------------------------------------------- frame

void GuiManager::UpdateChannel(int channel, f32 value, f32 frameTime) {
    u32 bit = 1u << channel;
    GuiInputRecord& in = input;
    if (value == 0.0f) {
        if (in.held & bit) in.released |= bit;
        in.held &= ~bit;
        in.values[channel] = 0.0f;
        in.timers[channel] = 0.0f;
        return;
    }
    if (!(in.held & bit)) in.pressed |= bit;
    in.held |= bit;
    in.values[channel] = value;
    if (in.timers[channel] == 0.0f) {
        in.trigger |= bit;
    } else if (in.timers[channel] >= in.repeatDelay + in.repeatRate) {
        in.trigger |= bit;
        in.timers[channel] = in.repeatDelay;
    }
    in.timers[channel] += frameTime;
}

void GuiManager::ReadInput(f32 frameTime) {
    u32 accept = acceptOverride ? acceptOverride : (buttonSwap == 1 ? kGuiPadAcceptSwapped : kGuiPadAccept);
    u32 back = buttonSwap == 1 ? kGuiPadBackSwapped : kGuiPadBack;
    acceptOverride = 0;
    if ((flags & kGuiInputDisabled) || frameTime == 0.0f || (editorActive && *editorActive) ||
        (flags & kGuiInputBlocked) || !pad) {
        ResetInput(&input);
        return;
    }
    // The pressed mask holds this frame's edges only.
    input.trigger = 0;
    input.released = 0;
    input.pressed = 0;
    bool acceptPressed = (pad->pressed & accept) != 0;
    UpdateChannel(GUI_CHANNEL_ACCEPT, acceptPressed ? 1.0f : 0.0f, frameTime);
    if (!acceptPressed) {
        bool backHeld = (pad->buttons & back) != 0;
        UpdateChannel(GUI_CHANNEL_BACK, backHeld ? 1.0f : 0.0f, frameTime);
        if (!backHeld) UpdateChannel(GUI_CHANNEL_INFO, (pad->pressed & kGuiPadInfo) ? 1.0f : 0.0f, frameTime);
    }
    UpdateChannel(GUI_CHANNEL_FAST, (pad->buttons & kGuiPadShoulders) ? 1.0f : 0.0f, frameTime);
    f32 h = StickValue(pad->sticks[0]);
    if (h == 0.0f) h = (pad->buttons & kGuiPadLeft) ? -1.0f : ((pad->buttons & kGuiPadRight) ? 1.0f : 0.0f);
    UpdateChannel(GUI_CHANNEL_HORIZONTAL, h, frameTime);
    f32 v = StickValue(pad->sticks[1]);
    if (v == 0.0f) v = (pad->buttons & kGuiPadUp) ? -1.0f : ((pad->buttons & kGuiPadDown) ? 1.0f : 0.0f);
    UpdateChannel(GUI_CHANNEL_VERTICAL, v, frameTime);
}

void GuiManager::Process(f32 frameTime) {
    ConsoleServiceHalt();
    if (frameTimeOverride != -1.0f) frameTime = frameTimeOverride;
    if (flags & kGuiExited) return;
    RefreshLanguage();
    timer -= frameTime;
    if (timer <= 0.0f) timer = 0.0f;
    if (flags & kGuiStartEditor) {
        flags &= ~kGuiStartEditor;
        if (editorActive) *editorActive = 1;
        flags &= ~kGuiDrawEnabled;
    }
    if (!(flags & kGuiInputBlocked)) flags &= ~kGuiBackingOut;
    ReadInput(frameTime);
    if (flags & kGuiInputBlocked) flags |= kGuiInputWasBlocked;
    else flags &= ~kGuiInputWasBlocked;
    flags &= ~kGuiInputBlocked;
    pulseTimer -= frameTime;
    if (pulseTimer <= 0.0f) {
        pulseTimer = 0.0f;
        pulseWindow = nullptr;
    }

    // Windows may leave (or join) the list while they run: work on a copy
    // and skip those that left.
    GuiWindow* snapshot[kGuiOpenMax];
    int n = openCount;
    for (int i = 0; i < n; ++i) snapshot[i] = open[i];
    for (int i = n - 1; i >= 0; --i) {
        bool listed = false;
        for (int j = 0; j < openCount && !listed; ++j) listed = (open[j] == snapshot[i]);
        if (listed) snapshot[i]->Process(frameTime, 1);
    }

    if (backOutRequest) {
        GuiWindow* top = GuiGetRootWindow(backOutRequest);
        backOutRequest = nullptr;
        if (top) {
            if (top->backPage) {
                flags |= kGuiBackingOut;
                GuiWindow* page = top->backPage;
                top->Open(0);
                QueuePage(page);
            }
            top->FireEvent(GUI_EVENT_BACKOUT);
        }
    }
    if (flags & kGuiClearPending) Clear();
    for (GuiWindow*& slot : pageQueue) {
        GuiWindow* w = slot;
        slot = nullptr;
        if (w) w->Open(1);
    }
    while (deathCount > 0) {
        GuiWindow* w = death[--deathCount];
        death[deathCount] = nullptr;
        RemoveOpenWindow(w);
        if (w->parent) {
            w->parent->RemoveChild(w);
        } else if (GuiDatabank* d = Databank(w->bank)) {
            GuiListRemove(&d->lists[GUI_LIST_WINDOWS], w);
        }
        GuiElementDestroy(w);
    }
    if (GuiParts().frameEnd) GuiParts().frameEnd();
}

// ---------------------------------------------------------------- finders

namespace {

GuiElement* FindInLists(const GuiManager* m, int list, const char* name) {
    if (!name) return nullptr;
    for (int b = 0; b < m->databankCount; ++b)
        if (GuiElement* e = GuiListFind(&m->databanks[b].lists[list], name)) return e;
    return nullptr;
}

}  // namespace

GuiFont* GuiManager::FindFont(const char* n) const { return static_cast<GuiFont*>(FindInLists(this, GUI_LIST_FONTS, n)); }
GuiImage* GuiManager::FindImage(const char* n) const {
    return static_cast<GuiImage*>(FindInLists(this, GUI_LIST_IMAGES, n));
}
GuiMovie* GuiManager::FindMovie(const char* n) const {
    return static_cast<GuiMovie*>(FindInLists(this, GUI_LIST_MOVIES, n));
}
GuiStyle* GuiManager::FindStyle(const char* n) const {
    return static_cast<GuiStyle*>(FindInLists(this, GUI_LIST_STYLES, n));
}
GuiIcon* GuiManager::FindIcon(const char* n) const {
    GuiIcon* icon = static_cast<GuiIcon*>(FindInLists(this, GUI_LIST_ICONS, n));
    return icon ? icon : defaultIcon;
}

GuiWindow* GuiManager::FindWindow(const char* n, int includeHidden) const {
    if (!n) return nullptr;
    for (int b = 0; b < databankCount; ++b) {
        if (!includeHidden && databanks[b].hidden) continue;
        if (GuiElement* e = GuiListFind(&databanks[b].lists[GUI_LIST_WINDOWS], n)) return static_cast<GuiWindow*>(e);
    }
    return nullptr;
}

GuiWindow* GuiManager::FindWindowInBanks(const char* n) const {
    if (!n) return nullptr;
    for (int b = 0; b < databankCount; ++b)
        for (GuiElement* e = databanks[b].lists[GUI_LIST_WINDOWS].first; e; e = e->next)
            if (GuiWindow* hit = static_cast<GuiWindow*>(e)->FindChild(n)) return hit;
    return nullptr;
}

GuiAction* GuiManager::FindAction(const char* n) const { return static_cast<GuiAction*>(GuiListFind(&actions, n)); }
GuiQuery* GuiManager::FindQuery(const char* n) const { return static_cast<GuiQuery*>(GuiListFind(&queries, n)); }

// ---------------------------------------------------------------- pages

int GuiManager::OpenWindow(const char* n, int openIt) {
    GuiWindow* w = FindWindow(n, 0);
    if (!w) return 0;
    w->Open(openIt);
    return 1;
}

int GuiManager::QueuePage(GuiWindow* window) {
    if (!window) return kGuiPageSlots;
    for (int i = 0; i < kGuiPageSlots; ++i)
        if (!pageQueue[i]) {
            pageQueue[i] = window;
            return i;
        }
    return kGuiPageSlots;
}

void GuiManager::PushFocus(GuiWindow* window) {
    if (!window || focus[0] == window) return;
    for (int i = kGuiFocusDepth - 1; i > 0; --i) focus[i] = focus[i - 1];
    focus[0] = window;
}

void GuiManager::RemoveFocus(GuiWindow* window) {
    for (int i = 0; i < kGuiFocusDepth; ++i) {
        if (focus[i] != window) continue;
        for (int j = i; j < kGuiFocusDepth - 1; ++j) focus[j] = focus[j + 1];
        focus[kGuiFocusDepth - 1] = nullptr;
        --i;
    }
}

void GuiManager::PopFocus() {
    for (int i = 0; i < kGuiFocusDepth - 1; ++i) focus[i] = focus[i + 1];
    focus[kGuiFocusDepth - 1] = nullptr;
}

void GuiManager::BackOut(GuiWindow* window, int levels) {
    GuiWindow* top = GuiGetRootWindow(window);
    if (!top) return;
    if (top->backPage) {
        GuiWindow* page = top->backPage;
        if (levels >= 2 && levels <= 5)
            for (int i = 1; i < levels && page->backPage; ++i) page = page->backPage;
        flags |= kGuiBackingOut;
        top->Open(0);
        QueuePage(page);
    }
    top->FireEvent(GUI_EVENT_BACKOUT);
}

void GuiManager::CloseAllBut(GuiWindow* window) {
    GuiWindow* list[kGuiOpenMax + kGuiDeathMax];
    int n = 0;
    for (int i = 0; i < openCount; ++i) list[n++] = open[i];
    for (int i = 0; i < deathCount; ++i) list[n++] = death[i];
    for (int i = 0; i < n; ++i)
        if (list[i] != window) list[i]->Open(0);
}

void GuiManager::CloseAllExcept(GuiWindow* window) {
    GuiWindow* list[kGuiOpenMax + kGuiDeathMax];
    int n = 0;
    for (int i = 0; i < openCount; ++i) list[n++] = open[i];
    for (int i = 0; i < deathCount; ++i) list[n++] = death[i];
    for (int i = 0; i < n; ++i)
        if (list[i] != window) list[i]->SetOpenNow(0);
    for (GuiWindow*& p : pageQueue) p = nullptr;
}

GuiWindow* GuiManager::TopOpenWindow() const { return openCount > 0 ? open[openCount - 1] : nullptr; }

void GuiManager::AddOpenWindow(GuiWindow* window) {
    if (window) ZInsert(open, &openCount, kGuiOpenMax, window);
}

void GuiManager::RemoveOpenWindow(GuiWindow* window) { ZRemove(open, &openCount, window); }

int GuiManager::GiveDeathSentence(GuiWindow* window) {
    return window ? ZInsert(death, &deathCount, kGuiDeathMax, window) : 0;
}

void GuiManager::ForgetWindow(GuiWindow* window) {
    ZRemove(open, &openCount, window);
    ZRemove(death, &deathCount, window);
    for (GuiWindow*& p : pageQueue)
        if (p == window) p = nullptr;
    RemoveFocus(window);
    if (pulseWindow == window) {
        pulseWindow = nullptr;
        pulseTimer = 0.0f;
    }
    if (backOutRequest == window) backOutRequest = nullptr;
    if (lastSelectedParent == window) lastSelectedParent = nullptr;
    // Back pages, dependencies and arguments of the windows that stay. A
    // databank being emptied has its references dropped as a whole.
    if (emptying) return;
    struct Walk {
        static void Tree(GuiWindow* w, const GuiWindow* gone) {
            if (w->backPage == gone) w->backPage = nullptr;
            if (w->dependsOn == gone) w->dependsOn = nullptr;
            if (w->events)
                for (GuiEventBinding& b : w->events->events)
                    if (b.argument.kind == GUI_ARG_WINDOW && b.argument.pointer == gone) b.argument = GuiArgNone();
            for (GuiWindow* c = w->FirstChild(); c; c = c->NextSibling()) Tree(c, gone);
        }
    };
    for (int b = 0; b < databankCount; ++b)
        for (GuiElement* e = databanks[b].lists[GUI_LIST_WINDOWS].first; e; e = e->next)
            Walk::Tree(static_cast<GuiWindow*>(e), window);
}

// ---------------------------------------------------------------- settings

void GuiManager::SetVirtualSize(f32 width, f32 height) {
    if (!(width > 0.0f) || !(height > 0.0f)) {
        VX_WARNING("GUI: virtual screen %g x %g refused", (double)width, (double)height);
        return;
    }
    virtualWidth = width;
    virtualHeight = height;
    RecomputeScales();
}

void GuiManager::RecomputeScales() {
    const GuiRenderOps* r = GuiRender();
    scaleX = extentX / virtualWidth;
    wideScaleX = 0.75f * scaleX;
    wideHalfMargin = extentX * 0.25f * 0.5f;
    f32 margin = r->widescreenMargin ? r->widescreenMargin() : 0.0f;
    if (margin > 0.0f) wideHalfMargin = margin;
    currentScaleX = scaleX;
    scaleY = extentY / virtualHeight;
    inverseWidth = 1.0f / virtualWidth;
    inverseHeight = 1.0f / virtualHeight;
}

void GuiManager::SetInputDisabled(int on) {
    if (on) flags |= kGuiInputDisabled;
    else flags &= ~kGuiInputDisabled;
}

void GuiManager::SetWidescreen(int on) {
    widescreen = on;
    if (!on) {
        textFactorX = 1.0f;
        return;
    }
    f32 aspect = kAspect43;
    if (on == 1) aspect = kAspect169;
    else if (on == 2) aspect = kAspect1610;
    else if (on == 3) {
        const GuiRenderOps* r = GuiRender();
        aspect = r->aspectRatio ? r->aspectRatio(3) : kAspect43;
    }
    textFactorX = aspect > 0.0f ? 1.0f / aspect : 1.0f;
}

int GuiManager::SetLanguage(int id) {
    if (id == language) return 1;
    if (id < 0 || id >= kGuiLanguages) return 0;
    language = id;
    return (languages[id].file && languages[id].file[0]) ? 1 : 0;
}

const char* GuiManager::LanguageName(int id) {
    return (id >= 0 && id < kGuiLanguages) ? kLanguageNames[id] : nullptr;
}

void GuiManager::RefreshLanguage() {
    int engine = VxGetLanguage();
    if (engine >= 0 && engine < kGuiLanguages && engine != language) language = engine;
}

void GuiManager::DefineLanguage(int id, const char* file, const char* word2, const char* word3) {
    if (id < 0 || id >= kGuiLanguages) return;
    GuiLanguageEntry& e = languages[id];
    GuiStringFree(e.file);
    GuiStringFree(e.word2);
    GuiStringFree(e.word3);
    e.file = GuiStringCopy(file);
    e.word2 = (word2 && word2[0]) ? GuiStringCopy(word2) : nullptr;
    e.word3 = (word3 && word3[0]) ? GuiStringCopy(word3) : nullptr;
}

void GuiManager::LoadTextTable(int id) {
    if (id < 0 || id >= kGuiLanguages || !languages[id].file || !languages[id].file[0]) return;
    if (currentDatabank >= VX_TEXT_SLOTS) {
        VX_WARNING("GUI: databank %d has no text table slot", currentDatabank);
        return;
    }
    if (!loadCursor || !*loadCursor || !loadEnd) return;
    const GuiLanguageEntry& e = languages[id];
    VxTextSelectTable(currentDatabank);
    VxTextSetWide(0);
    char extension[kGuiFileNameMax];
    VxFileExtension(extension, e.file);
    if (VxStrICmp(extension, "csv") == 0 || VxStrICmp(extension, ".csv") == 0)
        VxTextLoad(e.file, loadCursor, loadEnd, e.word2, e.word3);
    else
        VxTextLoadFixed(e.file, loadCursor, loadEnd);
}

void GuiManager::FireDraw3D() {
    struct Walk {
        static void Tree(GuiWindow* w) {
            w->FireEvent(GUI_EVENT_DRAW3D);
            for (GuiWindow* c = w->FirstChild(); c; c = c->NextSibling()) Tree(c);
        }
    };
    GuiWindow* snapshot[kGuiOpenMax];
    int n = openCount;
    for (int i = 0; i < n; ++i) snapshot[i] = open[i];
    for (int i = 0; i < n; ++i) Walk::Tree(snapshot[i]);
}

void GuiManager::RegisterScene3D(VxScene* scene) {
    if (!GuiParts().bindScene3D) return;
    struct Walk {
        static void Tree(GuiWindow* w, VxScene* s) {
            GuiParts().bindScene3D(w, s);
            for (GuiWindow* c = w->FirstChild(); c; c = c->NextSibling()) Tree(c, s);
        }
    };
    for (int b = 0; b < databankCount; ++b)
        for (GuiElement* e = databanks[b].lists[GUI_LIST_WINDOWS].first; e; e = e->next)
            Walk::Tree(static_cast<GuiWindow*>(e), scene);
}

char* GuiManager::NextTextBuffer() {
    char* b = textRing[textRingCounter % kGuiTextRingCount];
    ++textRingCounter;
    b[0] = 0;
    for (int i = 1; i < kGuiTextRingSize; ++i) b[i] = 0;
    return b;
}

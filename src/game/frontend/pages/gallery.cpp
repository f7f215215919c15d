// gallery: the bonus pages.
//
// Two sources feed them. The bonus content object holds the gallery's 158
// images and 7 movies with their unlock state; the image and movie
// selectors step through them with the same ring of three windows as the
// level selector, and the picture material on the cube shows the selected
// image's thumbnail (the locked picture while it is locked). The level
// records hold five shield slots and four movie slots a level: the shield
// gallery and the movie theatre walk the level list in list order and
// count only the slots that have a name and are collected or unlocked;
// the theatre's two tabs split the movies by the levels' faction.
//
// The classic skins are the shell's alternate skin table: an entry becomes
// available when its bonus character is unlocked, and entries 0 and 1 (two
// skins of one robot) are never on together.
//
// Threads: the main thread (GUI processing and drawing).
#include "game/frontend/pages/gallery.h"

#include <cstdio>

#include "game/frontend/base/guiobjects.h"
#include "game/frontend/base/storylevels.h"
#include "game/frontend/cube/frontend.h"
#include "game/frontend/cube/gallerytextures.h"
#include "game/shell/altskins.h"
#include "game/shell/bonuscontent.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/levellist.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/runloop.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guilist.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guipartkeys.h"
#include "gameapi/gui/guiwindow.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vxcore/vxstr.h"

GalleryState g_gallery = {0, 0, nullptr, nullptr, -1};

// Returns to the same values as the static initialiser, so the two have to be changed together.
void GalleryReset() { g_gallery = GalleryState{0, 0, nullptr, nullptr, -1}; }

namespace {

constexpr int kImageCount = kGalleryImages;
constexpr int kMovieCount = kGalleryMovies;
// The images whose pictures fill the screen, cropped to its shape.
constexpr int kCroppedFirst = 16, kCroppedLast = 65, kCroppedExtra = 97;
constexpr f32 kWide = 16.0f / 9.0f, kNarrow = 4.0f / 3.0f;
constexpr int kSkinPairFirst = 0, kSkinPairSecond = 1;
// Text keys shown in place of a movie name when a faction has no unlocked movie.
constexpr const char* kNoLumari = "NoLumariMovies";
constexpr const char* kNoMorvai = "NoMorvaMovies";

// The hook may be unset, which counts as no cut-scene playing.
bool CutScenePlaying() { return g_shellFx.cutScenePlaying && g_shellFx.cutScenePlaying(); }

BonusItem* Item(u32 list, int index) {
    BonusContent* bc = BonusContentGet();
    return bc ? bc->GetItem(list, index) : nullptr;
}
// Missing bonus content and a missing item both count as locked.
bool Unlocked(u32 list, int index) {
    const BonusItem* i = Item(list, index);
    return i && i->Unlocked();
}

// The remainder of a negative number is negative in C++, so it is lifted back into range: Wrap(-1,
// 158) gives 157. The count must not be zero.
int Wrap(int value, int count) {
    value %= count;
    return value < 0 ? value + count : value;
}

// The walks below stop at the table's capacity even if the record claims more levels; without a
// record they see none.
s32 ListCount() {
    const LevelsAvailRecord* a = g_levelsAvail;
    if (!a) return 0;
    return a->levelCount < LEVELS_AVAIL_MAX ? a->levelCount : LEVELS_AVAIL_MAX;
}

// A slot whose first name is null or empty is unused, and the galleries neither count nor show it.
bool Named(const char* key) { return key && key[0]; }

GuiWindow* Bank(const char* name) { return g_guiManager ? g_guiManager->FindWindowInBanks(name) : nullptr; }

void CloseRoot(GuiWindow* w) {
    if (GuiWindow* root = GuiGetRootWindow(w)) root->Open(0);
}

// ---- the image and movie selectors

SelectorSet* Set(FrontEnd* fe, int set) { return fe ? &fe->selectors[set] : nullptr; }

void RegisterSelector(GuiWindow* w, int set) {
    FrontEnd* fe = GetFrontEnd();
    if (!fe || !w) return;
    SelectorRegister(Set(fe, set), w);
    // Registering any window of a ring puts its selection back to the first entry.
    if (set == FE_SELECT_IMAGES) fe->imageIndex = 0;
    else fe->movieIndex = 0;
}
void RegisterImageSelector(GuiWindow* w, const GuiArg&) { RegisterSelector(w, FE_SELECT_IMAGES); }
void RegisterMovieSelector(GuiWindow* w, const GuiArg&) { RegisterSelector(w, FE_SELECT_MOVIES); }

void DeselectImage(GuiWindow* w, const GuiArg&) {
    // The window that lost the selection is kept in the set, which SelectorRingStep later receives
    // together with the newly selected window to find the step.
    if (SelectorSet* s = Set(GetFrontEnd(), FE_SELECT_IMAGES)) s->deselected = w;
}
void DeselectMovie(GuiWindow* w, const GuiArg&) {
    if (SelectorSet* s = Set(GetFrontEnd(), FE_SELECT_MOVIES)) s->deselected = w;
}

void SelectImage(GuiWindow* w, const GuiArg&) {
    FrontEnd* fe = GetFrontEnd();
    // A selection is ignored until the timer has run out. GalleryStepSelector reloads it after
    // each real step, which limits how fast the ring can turn.
    if (fe && fe->selectorTimer <= 0.0f) GalleryStepSelector(fe, FE_SELECT_IMAGES, w);
}
void SelectMovie(GuiWindow* w, const GuiArg&) {
    FrontEnd* fe = GetFrontEnd();
    if (fe && fe->selectorTimer <= 0.0f) GalleryStepSelector(fe, FE_SELECT_MOVIES, w);
}

// These three fill the 3D text's buffer they are handed.
void GetImageIndex(GuiWindow*, void* out, s32) {
    // The stored index counts from 0 and the text from 1, so the first image reads "1 / 158".
    if (FrontEnd* fe = GetFrontEnd()) QueryTextCopyPrintf(out, "%i / %i", fe->imageIndex + 1, kImageCount);
}
void GetMovieIndex(GuiWindow*, void* out, s32) {
    if (FrontEnd* fe = GetFrontEnd()) QueryTextCopyPrintf(out, "%i / %i", fe->movieIndex + 1, kMovieCount);
}

void DisplayUnlockedImage(GuiWindow* w, const GuiArg&) {
    FrontEnd* fe = GetFrontEnd();
    if (!fe || !w) return;
    if (!Unlocked(BONUS_LIST_IMAGE, fe->imageIndex)) {
        GuiMenuSound("ui_error");
        return;
    }
    GuiWindow* page = Bank("UnlockedImage");
    // Bank returns null without a GUI manager, so passing this test also covers the use of
    // g_guiManager below.
    if (!page) return;
    // The way back is recorded before the selector closes and the picture's page is queued, so
    // that page knows where to return.
    page->backPage = w;
    w->Open(0);
    g_guiManager->QueuePage(page);
    GuiMenuSound("ui_gallery_enlarge");
}

// The picture's part of the texture that fills the screen's shape.
void Crop(GuiIcon* icon, int index) {
    // The icon is found by name and shared by all images, so the full rectangle is restored first;
    // otherwise the previous image's crop would remain.
    icon->u = icon->v = 0.0f;
    icon->width = icon->height = 1.0f;
    const bool cropped = (index >= kCroppedFirst && index <= kCroppedLast) || index == kCroppedExtra;
    if (!cropped) return;
    const f32 a = (g_levelState.gameFlags & GAME_FLAG_NEXTGEN) ? kWide : kNarrow;
    const f32 s = (g_gameState.flags & PLAY_FLAG_WIDE) ? kWide : kNarrow;
    // Compares the picture's shape a with the screen's shape s. A 16:9 picture on a 4:3 screen
    // gives c = -1/3, so the sides are cut: u is 0.125 and width 0.75. A 4:3 picture on a 16:9
    // screen gives c = 0.25, so top and bottom are cut: v is 0.125 and height 0.75. Equal shapes
    // give 0 and the full picture.
    const f32 c = 1.0f - a / s;
    if (c < 0.0f) {
        icon->u = (1.0f - s / a) * 0.5f;
        icon->width = s / a;
    } else {
        icon->v = c * 0.5f;
        icon->height = 1.0f - c;
    }
}

void GetUnlockedImageIcon(GuiWindow*, void* out, s32) {
    FrontEnd* fe = GetFrontEnd();
    GuiManager* m = g_guiManager;
    if (!fe || !m || !out) return;
    GuiIcon* icon = m->FindIcon("UnlockedIcon");
    *static_cast<GuiIcon**>(out) = icon;
    // The caller has already been given the null icon at this point; what is skipped is the
    // cropping and the loading of the picture.
    if (!icon) return;
    Crop(icon, fe->imageIndex);
    GalleryLargePictureShow(fe, icon, fe->imageIndex);
}

void DisplayUnlockedMovie(GuiWindow*, const GuiArg&) {
    FrontEnd* fe = GetFrontEnd();
    if (!fe) return;
    const BonusItem* item = Item(BONUS_LIST_MOVIE, fe->movieIndex);
    // A movie without a file name is treated like a locked one, since the path below is built from
    // displayName.
    if (!item || !item->Unlocked() || !item->displayName) {
        GuiMenuSound("ui_error");
        return;
    }
    fe->Set(FE_MOVIE_WAIT);
    char name[160];
    if (std::snprintf(name, sizeof name, "fmv\\%s", item->displayName) >= (int)sizeof name) return;
    if (!fe->TurnPending() && g_guiManager) g_guiManager->SetInputDisabled(1);
    PlayLangMovie(name);
}

// Stops a second PlayFmv that arrives while the first is still inside PlayLangMovie. The PlayFMV
// action and the theatre share it.
bool g_moviePlaying = false;
void PlayFmv(const char* name) {
    if (!name || g_moviePlaying) return;
    g_moviePlaying = true;
    PlayLangMovie(name);
    g_moviePlaying = false;
}
void PlayFMV(GuiWindow*, const GuiArg& a) { PlayFmv(GuiArgText(a)); }

// ---- the shield gallery

void GetNumGalleryImages(GuiWindow*, void* out, s32) {
    if (out) *static_cast<s32*>(out) = GalleryShieldCount();
}
// A query used for its effect: it writes no answer and just moves the gallery back to the first
// shield.
void ResetGalleryIndex(GuiWindow*, void*, s32) { g_gallery.shieldIndex = 0; }

void ProcGalleryIndex(GuiWindow* w, const GuiArg&) {
    const int count = GalleryShieldCount();
    const u32 pressed = PadPressed();
    if (pressed & 0x8000) g_gallery.shieldIndex--;
    if (pressed & 0x2000) g_gallery.shieldIndex++;
    // The upper limit is applied before the lower one. With no shields the index first becomes -1
    // and then 0, so it ends at 0 and not below. The ends do not wrap.
    if (g_gallery.shieldIndex > count - 1) g_gallery.shieldIndex = count - 1;
    if (g_gallery.shieldIndex < 0) g_gallery.shieldIndex = 0;
    if ((pressed & 0x10) && g_guiManager) g_guiManager->backOutRequest = w;
}

void GetGalleryIndex(GuiWindow*, void* out, s32) {
    const int count = GalleryShieldCount();
    // An empty gallery shows a message, as the counter would otherwise read 1/0.
    if (count == 0) {
        if (char* b = QueryTextBuffer(out)) GuiCopyCut(b, kGuiTextRingSize, LocalText("NoImagesUnlocked"));
        return;
    }
    QueryTextPrintf(out, "%s %i/%i", LocalText("ShieldsCollected"), g_gallery.shieldIndex + 1, count);
}

void GetGalleryImageName(GuiWindow*, void* out, s32) {
    const LevelImageUnlock* s = GalleryShield(g_gallery.shieldIndex);
    // The answer is left untouched when the index has no shield, as in an empty gallery.
    if (s && out) *static_cast<const char**>(out) = LocalText(s->names[0]);
}

void GetGalleryImage(GuiWindow*, void* out, s32) {
    GuiManager* m = g_guiManager;
    if (!m || !out) return;
    const LevelImageUnlock* s = GalleryShield(g_gallery.shieldIndex);
    // GalleryShield returns unlocked slots only, so the locked icon appears when there is no
    // shield at the index.
    GuiIcon* icon = m->FindIcon(s && s->unlocked ? "DemoTShield1" : "BonusImage_Locked");
    if (icon) *static_cast<GuiIcon**>(out) = icon;
}

// ---- the movie theatre

void MovieCountOut(void* out, int factionA) {
    const int n = GalleryMovieCount(factionA);
    // An empty list still reports one row, which MovieName fills with the "no movies" text.
    if (out) *static_cast<s32*>(out) = n > 0 ? n : 1;
}
void GetNumLumariMovies(GuiWindow*, void* out, s32) { MovieCountOut(out, 1); }
void GetNumMorvaiMovies(GuiWindow*, void* out, s32) { MovieCountOut(out, 0); }

void MovieName(GuiWindow* w, void* out, int factionA) {
    if (!w || !out) return;
    // The list item's own index picks the movie, in the same order that GalleryMovieCount counts
    // them.
    const LevelMovieUnlock* u = GalleryMovie(factionA, w->GetIndex());
    *static_cast<const char**>(out) = LocalText(u ? u->names[0] : factionA ? kNoLumari : kNoMorvai);
}
void GetLumariMovieName(GuiWindow* w, void* out, s32) { MovieName(w, out, 1); }
void GetMorvaiMovieName(GuiWindow* w, void* out, s32) { MovieName(w, out, 0); }

void PlayTheatreMovie(GuiWindow* w, int tab) {
    // Both lists can receive the event, but just the one whose tab is active may start a movie.
    if (!w || g_gallery.movieTab != tab) return;
    // The tab number and the faction argument run opposite ways: tab 0 asks for faction A with 1,
    // and tab 1 for the other side with 0.
    const LevelMovieUnlock* u = GalleryMovie(tab == 0 ? 1 : 0, w->GetIndex());
    // The first name is the text key shown in the list, the second the movie to play. The "no
    // movies" row finds no slot and plays nothing.
    if (u && u->names[1]) PlayFmv(u->names[1]);
}
void PlayLumariMovie(GuiWindow* w, const GuiArg&) { PlayTheatreMovie(w, 0); }
void PlayMorvaiMovie(GuiWindow* w, const GuiArg&) { PlayTheatreMovie(w, 1); }

// Each tab asks with its own number, so exactly the active one shows as enabled while the other is
// disabled in both states.
void MovieStyles(GuiWindow* w, int tab) {
    GuiManager* m = g_guiManager;
    if (!m || !w) return;
    const bool on = g_gallery.movieTab == tab;
    w->styles[0] = m->FindStyle(on ? "ENABLED" : "DISABLED");
    w->styles[1] = m->FindStyle(on ? "SELECTED" : "DISABLED");
}
void GetMovieSelectedStyle0(GuiWindow* w, void*, s32) { MovieStyles(w, 0); }
void GetMovieSelectedStyle1(GuiWindow* w, void*, s32) { MovieStyles(w, 1); }

void ProcMovieIndex(GuiWindow* w, const GuiArg&) {
    GuiManager* m = g_guiManager;
    if (!m || !w) return;
    GuiWindow* tabs[2] = {Bank("LumrMovies"), Bank("MorvaoMovies")};
    GuiWindow* lists[2] = {Bank("LumrMoviesLst"), Bank("MorvaoMoviesLst")};
    const int active = g_gallery.movieTab == 1 ? 1 : 0;
    // The two tabs carry opposite flags, rewritten on each call, so input handling follows
    // movieTab without a separate switch step.
    if (tabs[active]) tabs[active]->windowFlags &= (u8)~kGuiWindowNoBlockInput;
    if (tabs[1 - active]) tabs[1 - active]->windowFlags |= kGuiWindowNoBlockInput;
    GuiWindow* inactive = lists[1 - active];
    // The inactive list changes exactly when the tab does, so remembering it limits the rebuild to
    // the first call after a switch. Without this the lists would be refilled and the idle one
    // reset on every call.
    if (inactive != g_gallery.listSeen) {
        for (GuiWindow* l : lists)
            if (l && l->list) {
                l->list->RemoveDynamicItems();
                l->list->UpdateDynamic();
            }
        if (inactive && inactive->list) {
            inactive->list->selection = 0;
            inactive->list->scroll = 0;
        }
        g_gallery.listSeen = inactive;
    }
    const u32 pressed = PadPressed();
    // Pad input is read after the tabs were set up, so a new tab takes effect at the next call. If
    // both directions arrive together, the later test wins and tab 1 is chosen.
    if (pressed & 0x8000) g_gallery.movieTab = 0;
    if (pressed & 0x2000) g_gallery.movieTab = 1;
    if (pressed & 0x10) {
        CloseRoot(w);
        if (GuiWindow* bonus = Bank("BonusMenu")) m->QueuePage(bonus);
    }
}

// ---- classic skins

bool UnlockAll() { return (g_levelState.debugBits & DEBUG_UNLOCK_ALL) != 0; }

// The list row is the skin's number. Rows outside the table leave the buffer as it was.
void Q1Character(GuiWindow*, void* out, s32 index) {
    if (index < 0 || index >= ALTERNATE_SKINS) return;
    const AlternateSkin& s = g_alternateSkins[index];
    if (!s.unlocked) {
        QueryTextCopy(out, "? ? ?");
        return;
    }
    QueryTextCopyPrintf(out, "%s %s", LocalText(s.name), LocalText(s.inUse ? "On" : "Off"));
}

void SkinSwitch(int i) {
    AlternateSkin& s = g_alternateSkins[i];
    s.inUse = s.inUse ? 0 : 1;
    // Turning a skin off leaves its partner alone. Turning entry 0 on switches entry 1 off, and
    // the other way round, so a pair that starts valid stays valid.
    if (!s.inUse) return;
    if (i == kSkinPairFirst) g_alternateSkins[kSkinPairSecond].inUse = 0;
    if (i == kSkinPairSecond) g_alternateSkins[kSkinPairFirst].inUse = 0;
}

void ToggleQ1Character(GuiWindow* w, const GuiArg&) {
    const GuiListPart* list = w ? w->list : nullptr;
    const int i = list ? list->selection : -1;
    if (i < 0 || i >= ALTERNATE_SKINS) return;
    AlternateSkin& s = g_alternateSkins[i];
    // The unlock state is read again from the bonus content at each toggle, with the skin's number
    // used as the bonus character's number. A still locked skin is refused after the flag has been
    // refreshed.
    s.unlocked = Unlocked(BONUS_LIST_CHARACTER, i) ? 1 : 0;
    if (s.unlocked) SkinSwitch(i);
}

void GetQ1CharItemText(GuiWindow*, void* out, s32) {
    const AlternateSkin& s = g_alternateSkins[0];
    // The debug bit counts as unlocked for this single entry, in its text, its style and its
    // toggle alike.
    if (!s.unlocked && !UnlockAll()) {
        if (out) *static_cast<const char**>(out) = "????????";
        return;
    }
    QueryTextPrintf(out, s.inUse ? "%s - On" : "%s - Off", s.name);
}

void GetQ1CharStyle(GuiWindow* w, void*, s32) {
    GuiManager* m = g_guiManager;
    if (!m || !w) return;
    static const char* const kOn[4] = {"ENABLED", "SELECTED", "DEFAULT", "DSELECTED"};
    const bool off = !g_alternateSkins[0].unlocked && !UnlockAll();
    // A locked skin gets the disabled style in all four states, so selecting it does not change
    // its look.
    for (int i = 0; i < 4; ++i) w->styles[i] = m->FindStyle(off ? "DISABLED" : kOn[i]);
}

void ToggleQ1Char(GuiWindow*, const GuiArg&) {
    if (g_alternateSkins[0].unlocked || UnlockAll()) SkinSwitch(0);
}

// ---- the in-game unlock window

void GetUnlockText(GuiWindow*, void* out, s32) {
    // The copy is cut to the ring buffer's size, so a long translation cannot run past it.
    if (char* b = QueryTextBuffer(out)) GuiCopyCut(b, kGuiTextRingSize, LocalText("Unlock_Text"));
}
void GetUnlockImageText(GuiWindow*, void* out, s32) {
    // A missing name becomes an empty string, since a null must not reach the %s.
    QueryTextPrintf(out, "%s%s", LocalText("Unlock_Text"), g_gallery.unlockedName ? g_gallery.unlockedName : "");
}
void GetUnlockShieldsText(GuiWindow*, void* out, s32) {
    const LevelRecord* r = g_currentLevel;
    int named = 0, collected = 0;
    // The record is tested in the loop condition, so without a current level the text reads 0/0.
    // Named slots form the total, and progress is asked by slot number.
    for (int i = 0; r && i < LEVEL_IMAGE_UNLOCKS; ++i) {
        if (!Named(r->imageUnlocks[i].names[0])) continue;
        ++named;
        if (LevelProgressTest(i)) ++collected;
    }
    QueryTextPrintf(out, "%s %i/%i", LocalText("ShieldsCollected"), collected, named);
}
void GetUnlockMovieText(GuiWindow*, void* out, s32) {
    const LevelRecord* r = g_currentLevel;
    const s32 slot = g_gallery.unlockedMovieSlot;
    // The slot is checked against both ends before use; the value -1 and a missing level fall
    // through to the empty text.
    const char* key = r && slot >= 0 && slot < LEVEL_MOVIE_UNLOCKS ? r->movieUnlocks[slot].names[0] : nullptr;
    if (!Named(key)) {
        if (char* b = QueryTextBuffer(out)) b[0] = 0;
        return;
    }
    QueryTextPrintf(out, "%s %s", LocalText("UnlockedMovie"), LocalText(key));
}

// Rows tie the names used by GUI scripts to the functions above; a function without a row here
// cannot be reached from a script.
const GameGuiActionRow kActions[] = {
    {"RegisterImageSelector", RegisterImageSelector},
    {"RegisterMovieSelector", RegisterMovieSelector},
    {"DeselectImage", DeselectImage},
    {"DeselectMovie", DeselectMovie},
    {"SelectImage", SelectImage},
    {"SelectMovie", SelectMovie},
    {"DisplayUnlockedImage", DisplayUnlockedImage},
    {"DisplayUnlockedMovie", DisplayUnlockedMovie},
    {"PlayFMV", PlayFMV},
    {"ProcGalleryIndex", ProcGalleryIndex},
    {"PlayLumariMovie", PlayLumariMovie},
    {"PlayMorvaiMovie", PlayMorvaiMovie},
    {"ProcMovieIndex", ProcMovieIndex},
    {"ToggleQ1Character", ToggleQ1Character},
    {"ToggleQ1Char", ToggleQ1Char},
};

// Queries differ in what they expect behind the out pointer: a number, a string pointer, an icon
// pointer or a text buffer. The script's use of a name has to match its function's kind.
const GameGuiQueryRow kQueries[] = {
    {"GetImageIndex", GetImageIndex},
    {"GetMovieIndex", GetMovieIndex},
    {"GetUnlockedImageIcon", GetUnlockedImageIcon},
    {"GetNumGalleryImages", GetNumGalleryImages},
    {"ResetGalleryIndex", ResetGalleryIndex},
    {"GetGalleryIndex", GetGalleryIndex},
    {"GetGalleryImageName", GetGalleryImageName},
    {"GetGalleryImage", GetGalleryImage},
    {"GetNumLumariMovies", GetNumLumariMovies},
    {"GetNumMorvaiMovies", GetNumMorvaiMovies},
    {"GetLumariMovieName", GetLumariMovieName},
    {"GetMorvaiMovieName", GetMorvaiMovieName},
    {"GetMovieSelectedStyle0", GetMovieSelectedStyle0},
    {"GetMovieSelectedStyle1", GetMovieSelectedStyle1},
    {"Q1Character", Q1Character},
    {"GetQ1CharItemText", GetQ1CharItemText},
    {"GetQ1CharStyle", GetQ1CharStyle},
    {"GetUnlockText", GetUnlockText},
    {"GetUnlockImageText", GetUnlockImageText},
    {"GetUnlockShieldsText", GetUnlockShieldsText},
    {"GetUnlockMovieText", GetUnlockMovieText},
};

}  // namespace

// Moves the image or movie selection by the ring's step and then brings the picture on the cube up
// to date. Both kinds share the code: index is a reference into the frontend, so changes to it are
// stored directly.
void GalleryStepSelector(FrontEnd* fe, int set, GuiWindow* selected) {
    if (!fe || (set != FE_SELECT_IMAGES && set != FE_SELECT_MOVIES)) return;
    const bool images = set == FE_SELECT_IMAGES;
    const int count = images ? kImageCount : kMovieCount;
    u8& index = images ? fe->imageIndex : fe->movieIndex;
    s32* thumbs = images ? fe->imageThumbnails : fe->movieThumbnails;
    // During a cut-scene the step is 0, so the selection and the timer hold still while the
    // picture is still checked.
    const int step = CutScenePlaying() ? 0 : SelectorRingStep(&fe->selectors[set], selected);
    if (step != 0) {
        // The ring wraps at both ends: from image 0 a step of -1 leads to 157, which fits the
        // one-byte index.
        index = (u8)Wrap(index + step, count);
        fe->selectorTimer = fe->selectorReload;
    }
    if (step != 0 || index == 0) {
        // An entry without a thumbnail cannot be shown, so the step is taken back: going from 6 to
        // an empty 7 returns to 6. The timer, the arrow and the sound still respond.
        if (thumbs[index] == kThumbnailNone) index = (u8)Wrap(index - step, count);
        fe->arrowGlow[step < 0 ? FE_ARROW_LEFT : FE_ARROW_RIGHT] = 0.0f;
        GuiMenuSound("ui_gallery_enlarge");
    }
    VxMaterial* m = fe->pictureMaterial;
    // The material is updated only when its texture differs from the entry's thumbnail. While the
    // locked picture stands in, the two normally differ, so the unlock state is looked up again at
    // each call and the thumbnail appears once the entry opens.
    if (m && m->texture != (s16)thumbs[index]) {
        const bool open = Unlocked(images ? BONUS_LIST_IMAGE : BONUS_LIST_MOVIE, index);
        m->texture = (s16)(open ? thumbs[index] : fe->lockedTexture);
        VxMaterialUpdate(m);
    }
}

// Uses the same test as GalleryShield, and the two must agree: indices from 0 to the count minus 1
// then find a shield.
int GalleryShieldCount() {
    int n = 0;
    for (s32 i = 0; i < ListCount(); ++i)
        if (const LevelRecord* r = LevelRecordOfIndex(i))
            for (const LevelImageUnlock& u : r->imageUnlocks) n += Named(u.names[0]) && u.unlocked ? 1 : 0;
    return n;
}

// The countdown stands last in the condition, so n drops only on slots that are named and
// unlocked. With n = 2, two such slots are passed and the third is returned, as a pointer into the
// level's record and not a copy.
const LevelImageUnlock* GalleryShield(int n) {
    if (n < 0) return nullptr;
    for (s32 i = 0; i < ListCount(); ++i)
        if (const LevelRecord* r = LevelRecordOfIndex(i))
            for (const LevelImageUnlock& u : r->imageUnlocks)
                if (Named(u.names[0]) && u.unlocked && n-- == 0) return &u;
    return nullptr;
}

// Counts by asking for movies until none is left, so it cannot disagree with GalleryMovie. The
// level list is walked again for each one.
int GalleryMovieCount(int factionA) {
    int n = 0;
    while (GalleryMovie(factionA, n)) ++n;
    return n;
}

const LevelMovieUnlock* GalleryMovie(int factionA, int n) {
    if (n < 0) return nullptr;
    for (s32 i = 0; i < ListCount(); ++i) {
        const LevelRecord* r = LevelRecordOfIndex(i);
        // Both sides are turned into true or false before comparing, because the flag is a bit
        // whose value need not be 1.
        if (!r || ((r->levelFlags & LEVEL_FLAG_FACTION_A) != 0) != (factionA != 0)) continue;
        for (const LevelMovieUnlock& u : r->movieUnlocks)
            if (Named(u.names[0]) && u.unlocked && n-- == 0) return &u;
    }
    return nullptr;
}

// The gallery registers both tables, and the counts are taken from the arrays, so a new row needs
// no other change here.
const GameGuiRows g_galleryGuiRows = {kActions, GameGuiRowCount(kActions), kQueries, GameGuiRowCount(kQueries)};

#pragma once
// The bonus pages: the unlock gallery with its full-screen view, the movie
// list, the movie theatre of the level movies (by faction), the shields
// collected in the levels, the classic skins, and the texts of the in-game
// unlock window (see gallery.cpp).
#include "game/frontend/base/guirows.h"
#include "vx2api/vxcore/vxtypes.h"

class FrontEnd;
struct LevelMovieUnlock;
struct LevelImageUnlock;

constexpr int kGalleryImages = 158;
constexpr int kGalleryMovies = 7;

// The gallery state that lives outside the frontend.
struct GalleryState {
    s32 shieldIndex;
    s32 movieTab;  // 0 faction A, 1 faction B
    const void* listSeen;  // the inactive movie list of the last frame
    // What the in-game unlock window shows: the last unlocked item's name
    // and the current level's movie slot (-1 none).
    const char* unlockedName;
    s32 unlockedMovieSlot;
};
extern GalleryState g_gallery;
void GalleryReset();

// The image (158) or movie (7) selector steps by the ring's move; the
// index wraps at both ends, and an entry without a thumbnail is stepped
// back from.
void GalleryStepSelector(FrontEnd* fe, int set, class GuiWindow* selected);
// The shield slots that have a name and are collected, over the level list
// in list order; slot n of them (null past the end).
int GalleryShieldCount();
const LevelImageUnlock* GalleryShield(int n);
// The unlocked movie slots of faction A's levels (factionA 1) or the
// others'; slot n of them.
int GalleryMovieCount(int factionA);
const LevelMovieUnlock* GalleryMovie(int factionA, int n);

extern const GameGuiRows g_galleryGuiRows;

#pragma once
// The bonus gallery's textures: the image and movie thumbnails the frontend
// loads when it is made, the large picture of the full-screen view, and
// their release when the frontend goes (see gallerytextures.cpp).
#include "vx2api/vxcore/vxtypes.h"

class FrontEnd;
class GuiIcon;

constexpr s32 kThumbnailNone = -1;
constexpr u32 kThumbnailImage = 1;
constexpr u32 kThumbnailMovie = 2;

// The thumbnail of entry k of the image (1) or movie (2) list, loaded when
// it is still none; the texture it holds afterwards.
s32 GalleryThumbnailLoad(FrontEnd* fe, u32 kind, int k);
// Every thumbnail: images two at a time from both ends, then the movies;
// stops early once the cube is shut down.
void GalleryThumbnailsLoad(FrontEnd* fe);
// The name a thumbnail loads from: "gui\gfx\unlocks\..." with the item's
// file name, "$lang" replaced and the extension cut; false when it does
// not fit.
bool GalleryThumbnailName(char* out, int size, u32 kind, const char* fileName);
// The large picture of image index on the icon's material: loaded into the
// frontend's texture load area when another image's is there.
void GalleryLargePictureShow(FrontEnd* fe, GuiIcon* icon, int index);
// At the frontend's destruction: every texture the gallery loaded is
// released once, and the icon's material gets its own texture back.
void GalleryTexturesRelease(FrontEnd* fe);

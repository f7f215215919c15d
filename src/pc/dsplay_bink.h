#pragma once
// The movie player: plays one movie synchronously, letterboxed over the
// screen (or into a texture of the movie's size), paced by the movie's frame
// rate, silenced while the window is inactive, stopped or faded out by the
// caller's frame callback.
#include "platform/bink/bink.h"
#include "platform/d3d9/d3d9.h"
#include "vx2api/vxcore/vxtypes.h"

// Tags of MoviePlay (32-bit words; tag 1 ends the list; a tag not listed
// here takes no value and is ignored, tag 0 included).
constexpr int MOVIE_TAG_END = 1;
constexpr int MOVIE_TAG_NAME = 2;        // the movie's name (string); without it nothing plays
constexpr int MOVIE_TAG_MODE = 4;        // MOVIE_MODE_TEXTURE, anything else draws to the screen
constexpr int MOVIE_TAG_CALLBACK = 7;    // a MovieCallback called before every step
constexpr int MOVIE_TAG_KEEP_MUSIC = 13; // no value: the stream players are not stopped
constexpr int MOVIE_TAG_VOLUME = 14;     // the address of a float volume, 1.0 full (read at once)
// Consumed without effect: one value each for 5, 6, 10, 11, 12 and 15, two for 8.

constexpr int MOVIE_MODE_TEXTURE = 3;

// What a frame callback answers: stop at once, start a fade-out, or go on.
constexpr int MOVIE_CALLBACK_STOP = 1;
constexpr int MOVIE_CALLBACK_FADE = 2;
typedef int (*MovieCallback)();

constexpr u32 MOVIE_TILE_SIZE = 256;
constexpr u32 MOVIE_MAX_TILES = (BINK_MAX_DIMENSION / MOVIE_TILE_SIZE) * (BINK_MAX_DIMENSION / MOVIE_TILE_SIZE);
constexpr f32 MOVIE_FADE_MS = 1000.0f;
constexpr f32 MOVIE_FADE_STEP_MS = 33.333332f;  // taken off the fade at every drawn frame
constexpr u32 MOVIE_STEP_SLEEP_MS = 1;
constexpr u32 MOVIE_WAIT_US = 500;              // paced while a frame is not yet due
constexpr int MOVIE_FORMAT_CANDIDATES = 7;

// The textures one frame is copied into: one texture of the movie's size, or
// a grid of tiles (full tiles, then a partial column and row whose textures
// are rounded up to a power of two), row by row.
struct MovieTextureSet {
    int exists;
    D3dFormat format;
    u32 copyCode;
    u32 bytesPerPixel;
    u32 width, height;          // the movie's
    u32 tileSize;               // 0 for one texture
    u32 fullAcross, fullDown;   // full tiles
    u32 partialWidth;           // texture width of the partial column, 0 without one
    u32 partialHeight;          // texture height of the partial row, 0 without one
    u32 across, down;           // textures in a row and rows
    D3d9Texture* tiles[MOVIE_MAX_TILES];
    u8 dynamic[MOVIE_MAX_TILES];  // in the default pool (discarded at each lock), else managed
};

// Made at the first movie: the device it was made for, the formats chosen
// for opaque and for alpha frames with their copy codes, and whether the
// device takes textures of any size.
struct MovieSystem {
    int initialised;
    D3d9* d3d;
    D3d9Device* device;
    D3dFormat opaqueFormat;
    u32 opaqueCode;
    u32 opaqueBytes;
    D3dFormat alphaFormat;
    u32 alphaCode;
    u32 alphaBytes;
    int nonPow2;
};

// The one player, from open to close inside MoviePlay.
struct MoviePlayer {
    BinkMovie* bink;
    MovieTextureSet textures;
    int playing;              // 1 after the open, 0 at the last frame or the end of a fade
    D3d9Texture* target;      // render-to-texture mode, else null
    u32 targetWidth, targetHeight;
    int fading;
    f32 fadeTotal;            // milliseconds
    f32 fadeRemaining;
    f32 volume;               // 1.0 full
    f32 offsetX, offsetY;
    f32 scaleX, scaleY;
    int toTexture;
    s32 track;                // the sound track asked for
    int muted;                // silenced while the window is inactive
};

// MoviePlay(MOVIE_TAG_NAME, "movies\\intro.pss", MOVIE_TAG_CALLBACK, skip, MOVIE_TAG_END):
// returns when the movie ended or was stopped; a movie that cannot be opened
// plays nothing (with a warning).
void MoviePlay(int tag, ...);
// Before and after a device reset: the frame textures (and the render
// target) go and come back; nothing happens before the first movie.
void MovieRelease();
void MovieRestore();

// The player's name for a movie: the name cut at its first full stop (after
// the first character), with ".bik". 0 when it does not fit in size bytes.
int MovieMakeFileName(char* out, int size, const char* name);
// The format choice: the first usable candidate for opaque frames, the first
// usable alpha candidate for alpha frames. 0 when either has none.
typedef int (*MovieFormatUsable)(D3dFormat format, void* user);
int MovieChooseFormats(MovieSystem* system, MovieFormatUsable usable, void* user);
// The grid for a movie of width x height (no textures are made).
void MovieLayTiles(MovieTextureSet* set, u32 width, u32 height, int nonPow2);
// Screen mode's placement of a movie in a target: centred, scaled to fill
// the display (aspect = its width / height) with black bars where the
// movie's shape differs; sets the player's offsets and scales.
void MoviePlaceOnScreen(MoviePlayer* player, u32 movieWidth, u32 movieHeight, u32 targetWidth, u32 targetHeight,
                        f32 aspect);
// The display aspect of a Widescreen setting for a back buffer.
f32 MovieDisplayAspect(int widescreen, u32 backWidth, u32 backHeight);
// The frame pacing: microseconds to wait, spread over 1 ms sleeps.
void MoviePace(u32 microseconds);
void MoviePaceReset();

// Diagnostics and test hooks.
const MoviePlayer* MovieGetPlayer();
const MovieSystem* MovieGetSystem();
// The sleep of the steps and the pacing (null: the host's sleep). Tests
// replace it with one that moves their clock.
typedef void (*MovieSleepFunc)(u32 ms);
void MovieSetSleep(MovieSleepFunc sleep);

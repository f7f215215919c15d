#pragma once
// The run loop: level cycles for ever, each a load on the worker behind the
// loading screen, the level's frames and its exit; the shell's movies, the
// blocking-load frame and the loading-screen images.
#include <atomic>

#include "game/shell/loadhandshake.h"
#include "game/shell/shellhandles.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int LOAD_FADEIN_FRAMES = 30;
constexpr int LOAD_ACK_FRAMES = 3;
constexpr u32 LOAD_ACK_POLL_MS = 50;
constexpr int LEVEL_BLACK_FRAMES = 5;
constexpr int LOADING_IMAGES_MAX = 5;
constexpr u32 FIRST_BOOT_TOP_BLOCK = 0x200000;
constexpr f32 LOADING_IMAGE_SECONDS = 4.5f;
// The loading screens clear to a colour of their own, not the level's.
constexpr u32 LOADING_BACKGROUND = 0x80000000;

extern u32 g_loadArgument;
extern ShellCamera g_shellCamera;

// The level loader's job: the argument, then the progress value.
typedef u32 (*LoadJobFunc)(u32 argument);


[[noreturn]] void RunGame();
void RunGameSetup();  // RunGame up to its endless loop
void RunSession();
void LoadingScreen(LoadJobFunc job, u32 argument);
u32 LoadLevel(u32 argument);
void LoadWithoutWorker(LoadJobFunc job, u32 argument);
void RunLevel();
void DrawLoadingFrame();
void RenderEmptyFrames(int n);
void PlayLangMovie(const char* name);
int MovieFrameCallback();
void SetupNextLevel(u8** cursor, u8* end);
void ReleaseLevelScenes();

// The loading-screen images.
struct LoadingImages {
    std::atomic<u32> ready;
    ShellSpecial models[2];
    s32 modelIndex;  // the model the screen shows, chosen by the loader
    u32 prepared[2];
    s32 textureId;
    std::atomic<s32> count;
    ShellMaterial materials[LOADING_IMAGES_MAX];
    u32 guiOwned;
    f32 spinPhase;
};
extern LoadingImages g_loadingImages;
extern u32 g_startupImagesMode;

void LoadingImagesLoad();
void LoadingImagesRelease();
void LoadingModelsUpdate();
void DrawLoadingImage(f32 alpha, int fading, int index);
void DrawLoadingModel(f32 alpha);

// The image loader: large images borrow the particle system's memory. 0
// means "call again", -1 no image.
s32 LoadImageTexture(const char* name, u8** cursor, u8* end);
int ParticleMemoryReturn();

#pragma once
// The frontend: the one object of the frontend level's rotating cube of
// menu pages (see frontend.cpp). It lives in the level heap of the level
// that made it and goes at the next level load.
#include "game/frontend/cube/cubeobjects.h"
#include "game/frontend/cube/text3d.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

class GuiWindow;
struct VxMaterial;

constexpr int kCubeMatrices = 9;
constexpr int kPageStackSize = 6;
constexpr int kFrontEndNameSize = 32;
constexpr int kSelectorSets = 3;  // levels, images, movies
constexpr int kSelectorWindows = 3;
constexpr int kImageThumbnails = 158;
constexpr int kMovieThumbnails = 7;
constexpr int kLevelPictures = 12;
constexpr u32 kTextureLoadArea = 1572864;
constexpr f32 kAttractSeconds = 30.0f;
constexpr f32 kSelectorRepeat = 0.1f;
constexpr f32 kInputSettle = 0.2f;
constexpr f32 kSideTextDelay = 0.5f;
constexpr f32 kScrollMax = 250.0f;
constexpr f32 kScrollRate = 250.0f;
constexpr f32 kFrontEndFieldOfView = 0.75f;

// Flags of the frontend.
constexpr u32 FE_SCROLL_DELAY = 1u << 0;
constexpr u32 FE_CLOSE_REQUEST = 1u << 1;
constexpr u32 FE_CHANGE_PENDING = 1u << 2;
constexpr u32 FE_TURN_DONE = 1u << 3;
constexpr u32 FE_BACKOUT_PENDING = 1u << 4;
constexpr u32 FE_SCROLL_CHANGE = 1u << 5;
constexpr u32 FE_ATTACHED = 1u << 6;
constexpr u32 FE_SHUT_DOWN = 1u << 7;
constexpr u32 FE_CARRIED_WORD = 1u << 8;
constexpr u32 FE_RELEASE_TEXT = 1u << 9;
constexpr u32 FE_CUTSCENE_WAIT = 1u << 10;
constexpr u32 FE_CUTSCENE_REQUEST = 1u << 11;
constexpr u32 FE_FACTION_A = 1u << 13;
constexpr u32 FE_DEFERRED_CHANGE = 1u << 14;
constexpr u32 FE_REAPPLY_OPTIONS = 1u << 15;
constexpr u32 FE_RESET_BONUS = 1u << 16;
constexpr u32 FE_MOVIE_WAIT = 1u << 17;
constexpr u32 FE_TURN_CUTSCENE = 1u << 18;
constexpr u32 FE_PAUSED = 1u << 19;
constexpr u32 FE_ENTERED = 1u << 20;
constexpr u32 FE_DEFERRED_DRAWS = 1u << 21;
constexpr u32 FE_CUTSCENE_ARG = 1u << 23;
constexpr u32 FE_LEVEL_RESET = 1u << 24;
constexpr u32 FE_PROMPT_DRAWN = 1u << 26;
constexpr u32 FE_CHEAT_SHOWN = 1u << 27;
constexpr u32 FE_TO_OPTIONS = 1u << 28;
constexpr u32 FE_CONSTRUCTED = 1u << 29;

// Scroll modes.
constexpr s32 FE_SCROLL_OFF = 0;
constexpr s32 FE_SCROLL_ON = 1;
constexpr s32 FE_SCROLL_HOLD = 2;

// The arrows of the level selector and their glows.
enum FrontEndArrow : int { FE_ARROW_LEFT = 0, FE_ARROW_RIGHT = 1, FE_ARROW_LEFT_GLOW = 2, FE_ARROW_RIGHT_GLOW = 3 };

// A set of windows that step a selector: the three registered ones and the
// one last deselected.
struct SelectorSet {
    GuiWindow* windows[kSelectorWindows];
    GuiWindow* deselected;
};
enum FrontEndSelector : int { FE_SELECT_LEVELS = 0, FE_SELECT_IMAGES = 1, FE_SELECT_MOVIES = 2 };
// The step a selection makes in a set's ring of windows: moving onto the
// window after the one last deselected steps back (-1), any other move
// forward (1); 0 when nothing was deselected. The deselection is used up.
int SelectorRingStep(SelectorSet* set, GuiWindow* selected);
// A window joins the set once (at most three); false when it is full.
bool SelectorRegister(SelectorSet* set, GuiWindow* window);

// Made in cleared memory and value-initialised, so every field without an
// initialiser below starts at zero; the initialisers are construction's
// first step.
class FrontEnd {
public:
    FrontEnd() = default;
    ~FrontEnd() = default;
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // Construction's steps that reach the GUI, the scene and the shell.
    void Construct();
    // The matrix placed on the cube: about the pivot, by the rotation and
    // the wobble.
    void PlaceOnCube(VuMtx* out, const VuMtx* matrix) const;
    // The matrix moved about the pivot by the orientation matrix, and back.
    void Orient(VuMtx* out, const VuMtx* matrix) const;
    void Unorient(VuMtx* out, const VuMtx* matrix) const;
    // The matrix turned about the pivot (the translation of cube matrix 0).
    void AboutPivot(VuMtx* out, const VuMtx* matrix, const VuMtx* turn) const;
    void RebuildRotation();
    bool TurnPending() const { return rotationCode != -1; }
    // A cut-scene plays that the frontend did not start for a turn.
    bool ForeignCutScene() const;
    bool Test(u32 bits) const { return (flags & bits) != 0; }
    void Set(u32 bits) { flags |= bits; }
    void Clear(u32 bits) { flags &= ~bits; }
    GuiWindow* TopPage() const { return pageTop >= 0 ? pageStack[pageTop] : nullptr; }

    VuMtx cubeMatrices[kCubeMatrices];
    VuVec wobble;       // 1/65536 turn about each axis
    VuVec faceAngles;   // degrees over all turns
    VuVec startAngles;  // at the start of the turn in progress
    VuMtx rotation = VxMtxIdentity;
    VuMtx orientation = VxMtxIdentity;
    f32 wobblePhases[3];
    char levelName[kFrontEndNameSize];
    GuiWindow* pageStack[kPageStackSize];
    s8 pageTop = -1;
    f32 settleTime = kObjectSettleTime;
    CubeObjectRecord objects[kObjectGroups][kObjectsPerGroup];
    DeferredDraw deferred[kDeferredDraws];
    u16 deferredCount;
    s32 rotationCode = -1;  // -1 none, 0 no turn, 1 to 6 a quarter turn
    GuiWindow* closingWindow;
    GuiWindow* targetWindow;
    char cutSceneName[kFrontEndNameSize];  // the requested cut-scene, copied
    GuiWindow* cutSceneWindow;
    u32 flags;
    f32 wobbleRates[3] = {35.0f, 10.0f, 22.0f};
    VuVec wobbleAmplitudes = VuVec(0.9f, 1.0f, 1.1f);
    Text3DItem texts[kText3DItems];
    ListInfo lists[kListInfos];
    u8 imageIndex;
    u8 movieIndex;
    u8 levelIndex;
    s8 largeImage = -128;  // the image whose large picture is loaded, -128 none
    VxMaterial* pictureMaterial;
    s32 lockedTexture;  // 0 none
    s32 imageThumbnails[kImageThumbnails];
    s32 movieThumbnails[kMovieThumbnails];
    VxMaterial* levelPictures[kLevelPictures];
    VxMaterial* remapPair[2];
    SelectorSet selectors[kSelectorSets];
    RememberedSelection selections[kSelections];
    f32 attractTimer = kAttractSeconds;
    f32 attractReload = kAttractSeconds;
    VxHSpecial menuGlow;
    f32 textOffset = -1.0f;  // 3D texts stand this far above their objects
    f32 sideTextDelay;
    u8 arrowShown[2];
    f32 arrowGlow[2];
    VxHSpecial arrows[4];
    f32 selectorTimer;
    f32 selectorReload = kSelectorRepeat;
    f32 settleTimer;  // of the GUI input after a turn
    f32 settleReload = kInputSettle;
    u8 textureArea[kTextureLoadArea];
    VxHSpecial cubeRotate;
    s32 scrollMode = FE_SCROLL_HOLD;
    s32 nextScrollMode = FE_SCROLL_HOLD;
    f32 scrollOffset;
    f32 scrollRate = kScrollRate;
};

// GetFrontEnd: the frontend, made on first use while a level runs (null
// when it cannot be made: no level, a load under way, no room).
FrontEnd* GetFrontEnd();
// The frontend when it exists, without making it.
FrontEnd* FrontEndIfAny();
bool IsFrontEndActive();
// The destruction the level loader asks for before each load.
void FrontEndShutdown();
// The pause logic tells the frontend whether the game is paused.
void FrontEndSetPaused(u32 paused);
// The option buttons' refresh from the saved settings (the options pages'
// ResetChanges), which the frontend runs as it is made and on each back-out
// so that edits not accepted are undone; the install fills it, null does
// nothing.
extern void (*g_frontEndOptionsReset)();

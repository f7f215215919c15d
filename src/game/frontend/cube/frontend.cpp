// frontend: the frontend object.
//
// The frontend level's scene holds a cube whose faces carry the menu pages;
// the pages are GUI windows, and everything the cube does between them (its
// turns, wobble and scroll, the objects and texts drawn on it) is kept in
// the one FrontEnd made here. GUI scripts reach it only through the game's
// GUI functions; the first of them that needs it makes it (GetFrontEnd).
//
// Lifetime: the object is taken from the level heap of the level that made
// it, cleared, and constructed; it goes at the next level load, when the
// shell calls FrontEndShutdown on the main thread before the loader's job
// is queued. While it goes, and while a load runs, GetFrontEnd makes no new
// one (a window closed by the shutdown may fire a frontend action).
//
// The objects its pages name belong to the level's scene: construction binds
// every GUI window's 3D object names to that scene and the shutdown forgets
// them, so no window keeps a handle into a scene that has gone.
//
// Threads: the main thread only (GUI processing and drawing, the pause
// logic and the level cycle's shutdown).
#include "game/frontend/cube/frontend.h"

#include <cstring>
#include <new>

#include "game/frontend/base/guiobjects.h"
#include "game/frontend/base/savechecksum.h"
#include "game/frontend/base/storylevels.h"
#include "game/frontend/cube/gallerytextures.h"
#include "game/frontend/cube/materialpool.h"
#include "game/shell/bonuscontent.h"
#include "game/shell/cheats.h"
#include "game/shell/fxhooks.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/savedata.h"
#include "game/shell/savepayload.h"
#include "game/shell/soundmgr.h"
#include "gameapi/gui/guimanager.h"
#include "pc/audio.h"
#include "pc/pcsave.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxtrig.h"

void (*g_frontEndOptionsReset)() = nullptr;

namespace {

FrontEnd* g_frontEnd = nullptr;
bool g_goingAway = false;

constexpr f32 kDegreesToAngle = 65536.0f / 360.0f;

const char* const kSpecialNames[6] = {"Menu_Glow",          "cubeRotate",       "scrollRightArrowGlow",
                                      "scrollLeftArrowGlow", "scrollRightArrow", "scrollLeftArrow"};

const char* const kSounds[] = {"ui_soulvane_select_storymode",
                               "ui_soulvane_menu_pop_out",
                               "ui_soulvane_energy_lp",
                               "ui_soulvane_hilight",
                               "ui_soulvane_return",
                               "ui_gallery_enlarge",
                               "ui_gallery_shrink",
                               "ui_soulvane_flyin",
                               "ui_soulvane_exit",
                               "ui_unlock",
                               "ui_error"};

VxScene* LevelScene() { return g_currentLevel ? g_currentLevel->scenes[0] : nullptr; }

bool MayMake() {
    return !g_goingAway && g_currentLevel && !(g_levelState.gameFlags & GAME_FLAG_LOADING);
}

void HideAndRemember(FrontEnd* fe, VxScene* scene) {
    if (!scene) return;
    const s32 n = VxSceneGetSpecialCount(scene);
    for (s32 i = 0; i < n; ++i) {
        VxHSpecial h;
        VxSpecialClear(&h);
        VxSpecialGetByIndex(&h, scene, i);
        VxSpecialSetVisible(&h, 0);
    }
    VxHSpecial* slots[6] = {&fe->menuGlow,
                            &fe->cubeRotate,
                            &fe->arrows[FE_ARROW_RIGHT_GLOW],
                            &fe->arrows[FE_ARROW_LEFT_GLOW],
                            &fe->arrows[FE_ARROW_RIGHT],
                            &fe->arrows[FE_ARROW_LEFT]};
    for (int i = 0; i < 6; ++i) VxSpecialFind(scene, slots[i], kSpecialNames[i]);
}

s32 ImageTexture(const char* name) {
    GuiImage* image = g_guiManager ? g_guiManager->FindImage(name) : nullptr;
    return image ? image->texture : 0;
}

// Each faction's chain gets the GUI image named after its level as a
// picture: faction A fills slots 0 to 5, faction B 6 to 11.
void PrepareLevelPictures(FrontEnd* fe) {
    for (int faction = 0; faction < 2; ++faction) {
        const int factionA = faction == 0 ? 1 : 0;
        LevelRecord* r = StoryFirstLevel(factionA);
        for (int k = 0; k < kStoryLevelSlots && r; ++k) {
            char name[kFrontEndNameSize + 8];
            VxStrNCpy(name, r->name ? r->name : "", kFrontEndNameSize);
            VxStrCat(name, "Image");
            const s32 texture = ImageTexture(name);
            if (texture) fe->levelPictures[faction * kStoryLevelSlots + k] = PictureMaterialTake(texture);
            r = StoryNextLevel(r);
        }
    }
}

// The save of the slot named at start-up, read into a scratch buffer: the
// game's payload and state change only when its checksum agrees and the
// game's reader accepts it, so a damaged slot leaves the game as it was.
bool ContinueFromSlot(s32 slot) {
    if (slot < 0) return false;
    static u8 scratch[SAVE_PAYLOAD_SIZE + 4];
    if (!VxPcLoadSlot(slot, scratch, sizeof scratch)) return false;
    if (!SaveMenuChecksumOk(scratch, SAVE_PAYLOAD_SIZE)) {
        VX_WARNING("save slot %d: its checksum does not agree; the game goes on without it", (int)slot);
        return false;
    }
    if (SaveReadPayload(scratch, SAVE_PAYLOAD_SIZE) != SAVE_READ_OK) return false;
    std::memcpy(g_saveData.payload, scratch, SAVE_PAYLOAD_SIZE);
    return true;
}

void PreloadSounds() {
    for (const char* name : kSounds) {
        const s32 id = AudioFindSound(name);
        if (id >= 0) AudioVisitSound(id, AudioRequestSound);
    }
}

}  // namespace

void FrontEnd::Construct() {
    if (g_frontEndOptionsReset) g_frontEndOptionsReset();
    HideAndRemember(this, LevelScene());
    GuiObjectsRebind(LevelScene());
    remapPair[0] = remapPair[1] = nullptr;
    lockedTexture = ImageTexture("LockedImage");
    for (int i = 0; i < 2; ++i) {
        arrowShown[i] = 0;
        arrowGlow[i] = 1.0f;
    }
    pictureMaterial = lockedTexture ? PictureMaterialTake(lockedTexture) : nullptr;
    attractTimer = attractReload;
    if (g_guiManager) g_guiManager->flags &= ~kGuiMenuSounds;
    PreloadSounds();
    PrepareLevelPictures(this);
    BonusContentGet();
    for (s32& t : imageThumbnails) t = kThumbnailNone;
    for (s32& t : movieThumbnails) t = kThumbnailNone;
    GalleryThumbnailsLoad(this);
    Set(FE_DEFERRED_DRAWS | FE_CUTSCENE_ARG);
    MusicReleaseHold();
    if (g_cheatState.mask) Set(FE_CHEAT_SHOWN);
    if (g_shellFx.gameCameraSetFieldOfView) g_shellFx.gameCameraSetFieldOfView(kFrontEndFieldOfView);
    g_levelState.viewAspectScale = kFrontEndFieldOfView;
    g_levelState.baseViewAspect = kFrontEndFieldOfView;
    if (ContinueFromSlot(g_levelState.loadGameSlot)) g_levelState.gameFlags |= GAME_FLAG_FRONTEND_REQUESTED;
    Set(FE_CONSTRUCTED);
}

void FrontEnd::AboutPivot(VuMtx* out, const VuMtx* matrix, const VuMtx* turn) const {
    const VxVec pivot{cubeMatrices[0].m[12], cubeMatrices[0].m[13], cubeMatrices[0].m[14]};
    VuMtx m = *matrix;
    m.m[12] -= pivot.x;
    m.m[13] -= pivot.y;
    m.m[14] -= pivot.z;
    VxMtxMul(out, &m, turn);
    out->m[12] += pivot.x;
    out->m[13] += pivot.y;
    out->m[14] += pivot.z;
}

void FrontEnd::PlaceOnCube(VuMtx* out, const VuMtx* matrix) const {
    VuMtx turn = rotation;
    VxMtxRotateX(&turn, (VxAngle)wobble.x);
    VxMtxRotateY(&turn, (VxAngle)wobble.y);
    VxMtxRotateZ(&turn, (VxAngle)wobble.z);
    AboutPivot(out, matrix, &turn);
}

void FrontEnd::Orient(VuMtx* out, const VuMtx* matrix) const { AboutPivot(out, matrix, &orientation); }

void FrontEnd::Unorient(VuMtx* out, const VuMtx* matrix) const {
    // The orientation is a turn: its inverse is its transpose.
    VuMtx back = VxMtxIdentity;
    VxMtxTranspose3x3(&back, &orientation);
    back.m[3] = back.m[7] = back.m[11] = 0.0f;
    back.m[12] = back.m[13] = back.m[14] = 0.0f;
    back.m[15] = 1.0f;
    AboutPivot(out, matrix, &back);
}

void FrontEnd::RebuildRotation() {
    rotation = VxMtxIdentity;
    VxMtxPreRotateX(&rotation, (VxAngle)(faceAngles.x * kDegreesToAngle));
    VxMtxPreRotateY(&rotation, (VxAngle)(faceAngles.y * kDegreesToAngle));
    VxMtxPreRotateZ(&rotation, (VxAngle)(faceAngles.z * kDegreesToAngle));
}

bool FrontEnd::ForeignCutScene() const {
    const bool playing = g_shellFx.cutScenePlaying && g_shellFx.cutScenePlaying();
    return playing && !Test(FE_TURN_CUTSCENE);
}

int SelectorRingStep(SelectorSet* set, GuiWindow* selected) {
    if (!set || !set->deselected) return 0;
    int count = 0, at = -1;
    for (int i = 0; i < kSelectorWindows && set->windows[i]; ++i) {
        if (set->windows[i] == selected) at = i;
        count = i + 1;
    }
    GuiWindow* after = at >= 0 && count > 0 ? set->windows[(at + 1) % count] : nullptr;
    const int step = set->deselected == after ? -1 : 1;
    set->deselected = nullptr;
    return step;
}

bool SelectorRegister(SelectorSet* set, GuiWindow* window) {
    if (!set || !window) return false;
    for (GuiWindow*& slot : set->windows) {
        if (slot == window) return true;
        if (!slot) {
            slot = window;
            return true;
        }
    }
    return false;
}

FrontEnd* GetFrontEnd() {
    if (g_frontEnd || !MayMake()) return g_frontEnd;
    PictureMaterialsCreate();
    void* memory = LevelHeapAlloc(sizeof(FrontEnd), true);
    if (!memory) {
        VX_WARNING("the frontend was not made: the level heap has no room for its %u bytes", (u32)sizeof(FrontEnd));
        return nullptr;
    }
    g_frontEnd = new (memory) FrontEnd();
    g_frontEnd->Construct();
    return g_frontEnd;
}

FrontEnd* FrontEndIfAny() { return g_frontEnd; }

bool IsFrontEndActive() { return g_frontEnd != nullptr; }

void FrontEndShutdown() {
    FrontEnd* fe = g_frontEnd;
    if (!fe) return;
    g_goingAway = true;
    g_storyScreen.faction = fe->Test(FE_FACTION_A) ? 1 : 0;
    // No shell word rides in the carried-word flag: the shell keeps none
    // that the frontend sets aside.
    GalleryTexturesRelease(fe);
    PictureMaterialGive(fe->pictureMaterial);
    for (VxMaterial*& m : fe->levelPictures) {
        PictureMaterialGive(m);
        m = nullptr;
    }
    g_frontEnd = nullptr;
    fe->~FrontEnd();
    if (GuiManager* m = g_guiManager) {
        m->flags |= kGuiMenuSounds;
        m->frameTimeOverride = -1.0f;
        m->CloseAllExcept(nullptr);
        m->SetInputDisabled(0);
    }
    GuiObjectsRebind(nullptr);
    g_goingAway = false;
}

void FrontEndSetPaused(u32 paused) {
    if (FrontEnd* fe = g_frontEnd) {
        if (paused)
            fe->Set(FE_PAUSED);
        else
            fe->Clear(FE_PAUSED);
    }
}

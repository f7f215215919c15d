#pragma once
// The reticle: two textured rings that rest at a fixed screen point, glide
// to the screen point of the target the target manager picks, shrink or
// grow, spin while a lock is held, pulse their alpha and turn red over some
// targets. The target manager steers it through SetTarget, ReturnToRest and
// BackToPlain; the GUI action DrawReticle glides and draws it. Screen
// points are in the HUD's 640 by 480 units. Main thread only.
#include "game/hud/base/hudwindow.h"
#include "game/hud/base/pulseanimator.h"
#include "vx2api/vxmath/vxvec.h"

class GuiWindow;
class GuiStyle;
struct AimTargetRecord;
struct HudSprite;

// The rectangle the target hint point is kept in.
constexpr f32 kReticleHintLeft = 48.0f;
constexpr f32 kReticleHintTop = 33.0f;
constexpr f32 kReticleHintWidth = 544.0f;
constexpr f32 kReticleHintHeight = 380.0f;
constexpr f32 kReticleArmSeconds = 0.15f;
constexpr f32 kReticlePlainScale = 0.75f;
constexpr f32 kReticleLockedScale = 0.82f;
constexpr f32 kReticleOuterFactor = 1.35f;
constexpr s32 kReticleSfxLocked = 214;
constexpr s32 kReticleSfxArrived = 215;

// What the reticle shares with the target manager and the draw relay.
struct ReticleShared {
    f32 lockRect[4] = {235.0f, 40.0f, 170.0f, 170.0f};  // left, top, width, height
    f32 detectTimer = 1.0f;
    u8 arrived = 0;
    u8 lockShown = 0;  // set by a successful lock search
    GuiStyle* white = nullptr;
    GuiStyle* red = nullptr;
    f32 outerAngle = 0.0f;
    u8 drawInner = 1, drawOuter = 1, drawHealth = 1;
};
extern ReticleShared g_reticle;

// The target manager's lock hold, which the reticle reads: while it is on
// the reticle shows a held lock and a lock search keeps its target.
struct TargetHold {
    u8 on = 0;
    u8 second = 0;
    f32 timer = 0.0f;
};
extern TargetHold g_targetHold;

// The screen point (and z) of a world position through the active camera's
// view-projection matrix; a point at w 0 lands at the screen's centre.
VuVec* HudViewProjToScreen(VuVec* out, const VuVec& world);

class ReticleWindow : public HUDWindow {
public:
    ReticleWindow();
    void Process(int argument) override;
    void Update(int show, u8 hudOff) override;

    void SetTarget(const VuVec& world);
    void ReturnToRest();
    void BackToPlain();
    bool InLockRect(const VuVec& world) const;
    // The rest point by the player's form; a change puts the reticle back.
    void SetRestForForm(bool vehicle);
    // Once an engine frame: follows a moving target and eases the point.
    void Glide();
    void DrawInner(GuiWindow* element);
    void DrawOuter(GuiWindow* element);
    // Places the health window on the reticle and colours its segments.
    void DrawHealth(GuiWindow* health);
    // The health the reticle's segments show (0 without a shown lock).
    f32 TargetHealth() const;

    GuiWindow* window = nullptr;
    GuiStyle* style = nullptr;  // the current style: white, or red over a target
    PulseAnimator inner;
    PulseAnimator outer;
    f32 armTimer = 0.0f;
    u8 locked = 0;
    VuVec rest{320.0f, 128.0f, 0.0f};
    VuVec vehicleRest{320.0f, 220.0f, 0.0f};
    VuVec footRest{320.0f, 128.0f, 0.0f};
    VuVec from{320.0f, 128.0f, 0.0f};
    VuVec current{320.0f, 128.0f, 0.0f};
    VuVec target{320.0f, 128.0f, 0.0f};
    f32 scale = 0.6f, targetScale = 0.6f, restScale = 0.6f;
    f32 angle = 0.0f, targetAngle = 0.0f, restAngle = 0.0f;
    u8 hint = 1;
    f32 innerAlpha = 0.0f, outerAlpha = 0.0f;
    f32 pieceSize[2] = {50.0f, 50.0f};
    VuVec targetWorld;
    u32 lastFrame = 0xffffffffu;
    s32 mode = 0;  // 1 while the target manager has turned it red
    // The record the target manager last locked: its creature's energy
    // shows in the health segments while the record still holds it.
    const AimTargetRecord* targetRecord = nullptr;

private:
    void DrawPiece(GuiWindow* element, const HudSprite& sprite, f32 factor, f32 turn, f32 alpha);
};

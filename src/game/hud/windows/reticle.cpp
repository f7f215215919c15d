// The reticle (see reticle.h).
#include "game/hud/windows/reticle.h"

#include <cmath>

#include "game/hud/base/huddraw.h"
#include "game/hud/base/hudlayout.h"
#include "game/hud/base/hudsprites.h"
#include "game/hud/base/hudview.h"
#include "game/hud/windows/drawpieces.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/gametime.h"
#include "game/shell/soundmgr.h"
#include "game/shell/worldhooks.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guiwindow.h"
#include "pc/audio.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxcore/vxtime.h"
#include "vx2api/vxmath/vxmtx.h"

// Turns a world target into a screen point and moves, scales, spins and fades two rings and a
// health window around it. SetTarget, ReturnToRest and BackToPlain only set goals: target,
// targetScale, targetAngle and locked. Process then eases scale and angle and steps the pulses,
// while Glide works out current, the point the draw methods use. g_targetHold.on decides whether a
// target counts as locked, and g_reticle carries the lock rectangle, the styles and the detect
// timer.
ReticleShared g_reticle;
TargetHold g_targetHold;

namespace {

constexpr f32 kQuarterTurn = 1.57079633f;
// Of a creature's second flags word: kept out of the health display.
constexpr u32 kCreatureNoHealthShown = 0x8000;

// Exact comparison is enough here, since a resting target is a plain copy of rest. The w component
// is left out.
bool Same(const VuVec& a, const VuVec& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

void Sfx(s32 id) {
    if (g_shellWorld.sfxPlay) g_shellWorld.sfxPlay(id, 1.0f);
}

bool PlayerInAircraft() {
    Creature* p = HudPlayer();
    return p && HudPlayerInVehicle() && g_shellCreature.vehicleFormIsAircraft &&
           g_shellCreature.vehicleFormIsAircraft(p);
}

f32 Clamp(f32 v, f32 lo, f32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

VuVec* HudViewProjToScreen(VuVec* out, const VuVec& world) {
    VxVec4 p{0.0f, 0.0f, 0.0f, 0.0f};
    const VuMtx* m = VxCameraGetViewProjMatrix();
    const VxVec v{world.x, world.y, world.z};
    if (m) VxVecMtxTransform4(&p, &v, m);
    // With no matrix p stays zero, so that case also takes the w 0 path and lands on 320, 240.
    // With both layout scales at 1, a p.x * r of 0.5 gives x 480.
    const f32 r = p.w != 0.0f ? 1.0f / p.w : 0.0f;
    out->x = 320.0f + g_hudLayout.hudScale * 320.0f * p.x * r;
    out->y = 240.0f - g_hudLayout.further[0] * 240.0f * p.y * r;
    out->z = p.z * r;
    out->w *= g_hudLayout.further[2];
    return out;
}

ReticleWindow::ReticleWindow() : HUDWindow(kHudNoDescriptor) {
    window = HudFindWindow("target_main");
    // The reset must come before the style lookups, as it clears white and red.
    g_reticle = ReticleShared{};
    g_reticle.white = HudFindStyle("CROSSHAIR_WHITE");
    g_reticle.red = HudFindStyle("CROSSHAIR_RED");
    style = g_reticle.white;
    inner.base = 0.4f;
    inner.peak = 1.0f;
    inner.riseTime = inner.fallTime = 0.25f;
    inner.SetMode(PULSE_RESET);
    outer.base = 0.0f;
    outer.peak = 1.0f;
    outer.riseTime = outer.fallTime = 0.25f;
    outer.SetMode(PULSE_RESET);
}

void ReticleWindow::Process(int) {
    const f32 dt = GameFrameTime;
    if (scale != targetScale) SeekFloat(&scale, targetScale, SEEK_0_25);
    if (locked) {
        targetAngle += dt * 180.0f;
        // Both angles drop by a full turn together, so the gap that SeekFloat closes stays the
        // same: 365 and 361 become 5 and 1. Wrapping targetAngle alone would send the ring back
        // through most of a turn.
        if (targetAngle >= 360.0f && angle >= 360.0f) {
            targetAngle -= 360.0f;
            angle -= 360.0f;
        }
    }
    if (angle != targetAngle) SeekFloat(&angle, targetAngle, SEEK_0_25);
    innerAlpha = inner.Step();
    outerAlpha = outer.Step();
    // A change of form runs BackToPlain from here, which clears locked and armTimer before the
    // code below reads them.
    if (HudPlayer()) SetRestForForm(HudPlayerInVehicle());
    f32* r = g_reticle.lockRect;
    if (HudPlayerInVehicle() && !PlayerInAircraft()) {
        r[0] = 205.0f, r[1] = 130.0f, r[2] = 230.0f, r[3] = 170.0f;
    } else if (PlayerInAircraft()) {
        r[0] = 270.0f, r[1] = 160.0f, r[2] = 100.0f, r[3] = 100.0f;
    } else {
        r[0] = 235.0f, r[1] = 40.0f, r[2] = 170.0f, r[3] = 170.0f;
    }
    if (armTimer < kReticleArmSeconds) armTimer += dt;
    const f32 dx = current.x - target.x, dy = current.y - target.y, dz = current.z - target.z;
    // The squared distance is compared, so arrival means less than one screen unit away. The
    // arrived flag makes the sound play once per arrival; leaving the point or losing the lock
    // rearms it.
    if (locked && dx * dx + dy * dy + dz * dz < 1.0f) {
        if (!g_reticle.arrived) Sfx(kReticleSfxArrived);
        g_reticle.arrived = 1;
    } else {
        g_reticle.arrived = 0;
    }
}

void ReticleWindow::Update(int show, u8 hudOff) {
    if (!show) {
        HudClose(window, hudOff);
        // A stopped pulse is left alone, so hiding does not start it again.
        if (inner.mode != PULSE_STOPPED) inner.SetMode(PULSE_FALL_TO_ZERO);
        if (outer.mode != PULSE_STOPPED) outer.SetMode(PULSE_FALL_TO_ZERO);
        return;
    }
    // Without the hint both rings fade out, yet the window is still opened below.
    if (!hint) {
        inner.SetMode(PULSE_FALL_TO_ZERO);
        outer.SetMode(PULSE_FALL_TO_ZERO);
    } else if (!locked) {
        inner.SetMode(PULSE_FALL_ONLY);
        outer.SetMode(PULSE_FALL_ONLY);
    } else {
        inner.SetMode(PULSE_RESET);
        outer.SetMode(PULSE_FALL_ONLY);
    }
    if (window && !window->IsOpen()) window->Open(1);
}

void ReticleWindow::SetTarget(const VuVec& world) {
    targetWorld = world;
    HudViewProjToScreen(&target, world);
    target.z = 0.0f;
    if (!g_targetHold.on) {
        locked = 0;
        targetScale = kReticlePlainScale;
        targetAngle = restAngle;
        // The loop sounds while the timer is above 0. The timer loses a frame's time on each
        // SetTarget call, and BackToPlain sets it to 1 again, so a steady search is heard for
        // about a second.
        if (g_reticle.detectTimer > 0.0f) {
            const VuMtx* listener = GetListenerMatrix();
            if (listener) AudioPlayNameAt("hud_detecting_lp", &listener->m[12]);
        }
    } else {
        targetScale = kReticleLockedScale;
        // Only the step from unlocked to locked plays the sound. ReturnToRest sets locked
        // silently, so a SetTarget after it stays silent too.
        if (!locked) Sfx(kReticleSfxLocked);
        locked = 1;
    }
    g_reticle.detectTimer = Clamp(g_reticle.detectTimer - GameFrameTime, 0.0f, 1.0f);
}

void ReticleWindow::ReturnToRest() {
    target = rest;
    if (g_targetHold.on) {
        targetScale = kReticleLockedScale;
        locked = 1;
    } else {
        targetScale = kReticlePlainScale;
        locked = 0;
        targetAngle = restAngle;
    }
}

void ReticleWindow::BackToPlain() {
    // Repeated calls must stop here once the reticle is at its goal; otherwise each would set
    // armTimer back to 0 and the glide would never finish.
    if (targetScale == restScale && Same(target, rest)) return;
    target = rest;
    // This is where a glide starts: from and armTimer are reset together. SetTarget and
    // ReturnToRest leave both alone, so once armTimer has run out their new point is taken up at
    // the next Glide without easing.
    from = current;
    targetScale = restScale;
    armTimer = 0.0f;
    targetAngle = restAngle;
    locked = 0;
    g_reticle.detectTimer = 1.0f;
}

bool ReticleWindow::InLockRect(const VuVec& world) const {
    VuVec p;
    HudViewProjToScreen(&p, world);
    // Process picks the rectangle by the player's form, so the answer follows its last step. On
    // foot, x 235 to 405 and y 40 to 210 are inside, borders included.
    const f32* r = g_reticle.lockRect;
    return p.x >= r[0] && p.x <= r[0] + r[2] && p.y >= r[1] && p.y <= r[1] + r[3];
}

void ReticleWindow::SetRestForForm(bool vehicle) {
    const VuVec& want = vehicle ? vehicleRest : footRest;
    if (Same(rest, want)) return;
    // rest has to change first, because BackToPlain copies it into target.
    rest = want;
    BackToPlain();
}

void ReticleWindow::Glide() {
    const u32 frame = VxSys.frameCounter;
    if (frame == lastFrame) return;
    lastFrame = frame;
    // A target equal to rest has no world point behind it. Any other is projected anew each frame,
    // so it keeps its place as the camera moves.
    if (!Same(target, rest)) {
        HudViewProjToScreen(&target, targetWorld);
        target.z = 0.0f;
    }
    // armTimer can overshoot by part of a frame, hence the cap at 1. The sine eases both ends: u 0
    // gives s 0, 0.25 gives about 0.15, 0.5 gives 0.5 and 1 gives 1.
    const f32 u = armTimer / kReticleArmSeconds < 1.0f ? armTimer / kReticleArmSeconds : 1.0f;
    const f32 s = (std::sin((2.0f * u - 1.0f) * kQuarterTurn) + 1.0f) * 0.5f;
    current.x = target.x * s + from.x * (1.0f - s);
    current.y = target.y * s + from.y * (1.0f - s);
    current.z = target.z * s + from.z * (1.0f - s);
}

void ReticleWindow::DrawPiece(GuiWindow* element, const HudSprite& sprite, f32 factor, f32 turn, f32 alpha) {
    if (!element) return;
    const f32 w = pieceSize[0] * scale * factor, h = pieceSize[1] * scale * factor;
    // The clamp is written back to current, so a later BackToPlain starts its glide from the point
    // that was drawn.
    current.x = Clamp(current.x, kReticleHintLeft, kReticleHintLeft + kReticleHintWidth);
    current.y = Clamp(current.y, kReticleHintTop, kReticleHintTop + kReticleHintHeight);
    const u32 rgb = style ? (style->backgroundColour & 0x00ffffffu) : 0x00ffffffu;
    // Full alpha is 128, not 255: a pulse of 0.5 gives 64, and values outside 0 to 1 are held to 0
    // and 128.
    const f32 a = alpha * 128.0f < 128.0f ? alpha * 128.0f : 128.0f;
    const u32 colour = rgb | ((u32)(a > 0.0f ? (int)a : 0) << 24);
    HudDrawIcon(sprite.icon, current.x - w * 0.5f, current.y - h * 0.5f, w, h, colour, turn, 0.5f, 0.5f);
}

// The pieces' icons were bound once with the HUD's sprite tables.
void ReticleWindow::DrawInner(GuiWindow* element) {
    DrawPiece(element, g_hudSprites.reticle[0], 1.0f, angle, innerAlpha);
}

void ReticleWindow::DrawOuter(GuiWindow* element) {
    // The outer ring turns by the shared outerAngle, not by the angle Process spins.
    DrawPiece(element, g_hudSprites.reticle[1], kReticleOuterFactor, g_reticle.outerAngle, outerAlpha);
}

// The health window sits on the reticle, kept inside the hint rectangle;
// its first five children are the segments, coloured by the target's
// health.
void ReticleWindow::DrawHealth(GuiWindow* health) {
    if (!health) return;
    f32 cx = current.x, cy = current.y;
    cx = cx < kReticleHintLeft ? kReticleHintLeft : (cx > kReticleHintLeft + kReticleHintWidth ? kReticleHintLeft + kReticleHintWidth : cx);
    cy = cy < kReticleHintTop ? kReticleHintTop : (cy > kReticleHintTop + kReticleHintHeight ? kReticleHintTop + kReticleHintHeight : cy);
    const f32 sw = pieceSize[0] * scale * kReticleOuterFactor, sh = pieceSize[1] * scale * kReticleOuterFactor;
    // With scale 0.6 the outer ring is 50 * 0.6 * 1.35 = 40.5 wide, so a window 100 wide gets
    // scale 0.405. A zero width keeps the old scale and avoids the division.
    if (health->width > 0.0f) health->scale = sw / health->width;
    health->x = cx - sw * 0.5f;
    health->y = cy - sh * 0.5f;
    health->alpha = innerAlpha;
    HudSegment segments[5];
    HudReticleHealthSegments(TargetHealth(), segments);
    // The children keep pointers to these styles after the call, so they must outlive it.
    static GuiStyle styles[5];
    int i = 0;
    for (GuiWindow* c = health->FirstChild(); c && i < 5; c = c->NextSibling(), ++i) {
        styles[i].backgroundColour = segments[i].colour;
        for (int k = 0; k < 3; ++k) c->styles[k] = &styles[i];
    }
}

f32 ReticleWindow::TargetHealth() const {
    // A released or reused record or an object that has taken another id
    // would show the wrong one's energy; some creatures show none.
    const AimTargetRecord* r = targetRecord;
    if (mode != 1 || !r || !(r->flags & AIM_TARGET_VALID) || r->cls != 6) return 0.0f;
    // The id read through idRef must still match the one stored in the record, and both pointers
    // are tested before use.
    if (!r->idRef || *r->idRef != (u32)r->id || !r->creature || !g_shellCreature.energyFraction) return 0.0f;
    // Without the secondFlagWord hook no creature counts as hidden, and its energy is shown.
    if (g_shellCreature.secondFlagWord && (g_shellCreature.secondFlagWord(r->creature) & kCreatureNoHealthShown)) return 0.0f;
    return g_shellCreature.energyFraction(r->creature);
}

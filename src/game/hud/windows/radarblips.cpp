// The radar's contacts (see radarblips.h).
//
// Kinds, by what they look like: plain marks (centre dot, shields, pylons,
// helicopters and the other icons) at a steady alpha, their clamped forms
// fading on the rim, zone circles whose visible range widens by their size,
// a beacon's growing rings, one-shot pulses that end their own way, the
// growing triangle of kind 14, and the flickering, jittering static of kind
// 19. Sizes scale by the range factor F (1.0 at the standing range of 240),
// most also by the caller's size.
#include "game/hud/windows/radarblips.h"

#include <cmath>
#include <new>

#include "game/hud/base/hudsprites.h"
#include "game/hud/windows/hudmap.h"
#include "game/shell/levelrecord.h"
#include "vx2api/gamelib/vxbg.h"
#include "game/shell/gametime.h"
#include "game/shell/levelstate.h"
#include "game/shell/modules.h"
#include "game/vehicles/base/colourlerp.h"
#include "pc/audio.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

// Keeps the radar's contacts in a fixed set of slots and turns them into a flat list of sprites to
// draw. Owners call the Add functions with a key; AddBlip finds or takes a slot, projects the
// world point around the player and lets SetKind fill in the look from the kind table. Step then
// projects again what was not refreshed, and Animate moves sizes and alphas by the kind's motion
// and frees blips that have ended. BuildDrawList copies the active slots out last. The slots are
// shared state, so Step must run after the frame's refreshes and before the list is built.
RadarManager* g_radarManager = nullptr;
RadarDrawList g_radarDrawList = {};
RadarView g_radarView = {};

namespace {

enum Motion : u8 { M_STEADY, M_FADING, M_TRIANGLE, M_RING, M_PULSE, M_PULSE_ALPHA, M_GROW, M_STATIC, M_BLEND, M_DECAY };
// A layer colour of 0 in the table means "use the colour passed to SetKind", so 0 cannot serve as
// a fixed colour in a row.
constexpr u32 kArg = 0;           // the caller's colour
constexpr u32 kBlack = 0xff000000u;

// One sprite of a blip. The size multiplies the sprite's own width and height; useF and useS
// choose whether the range factor and the caller's size scale it too.
struct Layer {
    const char* sprite;
    u32 colour;
    f32 size;
    u8 useF, useS;
    f32 alpha;
};
// The fixed look of one kind. The period is the full cycle in seconds and the step the part of it
// that Phase folds onto; edge is the row shown when the blip is held on the rim.
struct KindRow {
    Layer l0, l1;
    Motion motion;
    f32 period, step;
    s32 edge;  // -1: already an edge form
};

#define ONE(n, c, sz, f, s, a) Layer{n, c, sz, f, s, a}
#define NONE Layer{nullptr, 0, 0, 0, 0, 0}
// The row's position is the kind number. The edge column and the literal kinds tested in Animate,
// Project and PlaceClamped all refer to these positions, so rows cannot be moved or inserted
// without changing them too.
const KindRow kKinds[kRadarKinds] = {
    /* 0*/ {ONE("radar_centre", kArg, 0.8f, 1, 1, 1), ONE("location_circle", kBlack, 0.8f, 1, 1, 1), M_STEADY, 0, 0, 15},
    /* 1*/ {ONE("radar_lshield", 0xffffffffu, 1.2f, 1, 1, 1), NONE, M_STEADY, 0, 0, 3},
    /* 2*/ {ONE("radar_mshield", 0xffffffffu, 1.2f, 1, 1, 1), NONE, M_STEADY, 0, 0, 4},
    /* 3*/ {ONE("radar_lshield_clamped", 0xffffffffu, 1.2f, 1, 1, 1), NONE, M_FADING, 2.0f, 1.0f, 15},
    /* 4*/ {ONE("radar_mshield_clamped", 0xffffffffu, 1.2f, 1, 1, 1), NONE, M_FADING, 2.0f, 1.0f, 15},
    /* 5*/ {ONE("radar_centre", kArg, 0.8f, 1, 1, 1), ONE("location_circle", kBlack, 0.8f, 1, 1, 1), M_FADING, 2.4f, 1.2f, 15},
    /* 6*/ {ONE("radar_centre", kArg, 1.5f, 1, 1, 1), ONE("location_circle", kBlack, 1.5f, 1, 1, 1), M_FADING, 2.4f, 1.2f, 15},
    /* 7*/ {ONE("radar_centre", kArg, 1.5f, 1, 1, 1), ONE("location_circle", kBlack, 1.5f, 1, 1, 1), M_STEADY, 0, 0, 15},
    /* 8*/ {ONE("radar_centre", kArg, 3.0f, 1, 1, 1), ONE("location_circle", kBlack, 0.8f, 1, 1, 1), M_STEADY, 0, 0, 15},
    /* 9*/ {ONE("radar_centre_outlined", 0xff0000ffu, 3.0f, 1, 0, 1), NONE, M_RING, 2.4f, 1.2f, 16},
    /*10*/ {ONE("radar_centre", kArg, 1.5f, 1, 0, 1), NONE, M_PULSE, 0.5f, 0.25f, 15},
    /*11*/ {ONE("location_circle", kArg, 1.5f, 1, 0, 1), NONE, M_STEADY, 0, 0, 15},
    /*12*/ {ONE("radar_centre", kArg, 14.0f * 0.92f, 1, 1, 0.25f), ONE("location_circle", kArg, 14.0f * 0.92f, 1, 1, 1), M_STEADY, 0, 0, 15},
    /*13*/ {ONE("grey_circle_dot", kArg, 14.0f, 1, 1, 0.85f), ONE("grey_circle", kArg, 14.0f, 1, 1, 1), M_STEADY, 0, 0, 15},
    /*14*/ {ONE("radar_triangle", 0xff00ff00u, 1.5f, 1, 0, 1), ONE("radar_triangle", 0xff0000ffu, 1.5f, 1, 0, 1), M_GROW, 0, 0, 15},
    /*15*/ {ONE("radar_triangle_outlined", kArg, 2.0f, 1, 0, 1), NONE, M_STEADY, 0, 0, -1},
    /*16*/ {ONE("radar_triangle_outlined", 0xff0000ffu, 2.0f, 1, 1, 1), NONE, M_STEADY, 2.0f, 1.0f, -1},
    /*17*/ {ONE("radar_triangle_outlined", kArg, 2.0f, 1, 1, 1), NONE, M_PULSE_ALPHA, 0.5f, 0.25f, -1},
    /*18*/ {ONE("breakable", 0xffffffffu, 0.8f, 1, 0, 1), NONE, M_STEADY, 0, 0, 15},
    /*19*/ {ONE("Fuzzy_Dot", 0xff00ffffu, 0.85f, 1, 1, 1), ONE("location_circle", kBlack, 0.85f, 1, 1, 1), M_STATIC, 0.5f, 0.25f, 20},
    /*20*/ {ONE("radar_triangle_outlined", 0xff00ffffu, 2.0f, 1, 1, 1), NONE, M_TRIANGLE, 2.0f, 1.0f, -1},
    /*21*/ {ONE("radar_centre", kArg, 0.8f, 1, 1, 0.6f), NONE, M_BLEND, 2.0f, 1.0f, 15},
    /*22*/ {ONE("radar_centre", kArg, 1.5f, 1, 0, 1), NONE, M_PULSE, 0.5f, 0.25f, 17},
    /*23*/ {ONE("radar_centre", kArg, 1.5f, 1, 0, 1), NONE, M_PULSE, 0.0f, 0.0f, 17},
    /*24*/ {ONE("radar_centre", 0xff0000ffu, 14.5f, 0, 1, 1), NONE, M_DECAY, 2.0f, 1.0f, 15},
    /*25*/ {ONE("Lightning", 0xffffffffu, 1.0f, 1, 1, 1), NONE, M_STEADY, 0, 0, 26},
    /*26*/ {ONE("Lightning_Clamped", 0xffffffffu, 1.0f, 1, 1, 1), NONE, M_FADING, 2.0f, 1.0f, -1},
    /*27*/ {ONE("Mast", 0xffffffffu, 1.0f, 1, 1, 1), NONE, M_STEADY, 0, 0, 28},
    /*28*/ {ONE("Mast_Clamped", 0xffffffffu, 1.0f, 1, 1, 1), NONE, M_FADING, 2.0f, 1.0f, -1},
    /*29*/ {ONE("heli_icon", 0xffffffffu, 1.2f, 1, 1, 1), NONE, M_STEADY, 0, 0, 30},
    /*30*/ {ONE("heli_icon_clamped", 0xffffffffu, 1.2f, 1, 1, 1), NONE, M_FADING, 2.0f, 1.0f, -1},
    /*31*/ {ONE("ward9_icon", 0xffffffffu, 1.0f, 1, 1, 1), NONE, M_STEADY, 0, 0, 32},
    /*32*/ {ONE("ward9_icon_clamped", 0xffffffffu, 1.0f, 1, 1, 1), NONE, M_FADING, 2.0f, 1.0f, -1},
    /*33*/ {ONE("alarm_icon", 0xffffffffu, 1.0f, 1, 1, 1), NONE, M_STEADY, 0, 0, 34},
    /*34*/ {ONE("alarm_icon_clamped", 0xffffffffu, 1.0f, 1, 1, 1), NONE, M_FADING, 2.0f, 1.0f, -1},
    /*35*/ {ONE("flame_icon", 0xffffffffu, 1.2f, 1, 1, 1), NONE, M_STEADY, 0, 0, 36},
    /*36*/ {ONE("flame_icon_clamped", 0xffffffffu, 1.2f, 1, 1, 1), NONE, M_FADING, 2.0f, 1.0f, -1},
    /*37*/ {ONE("fan_icon", 0xffffffffu, 1.2f, 1, 1, 1), NONE, M_STEADY, 0, 0, 38},
    /*38*/ {ONE("fan_icon_clamped", 0xffffffffu, 1.2f, 1, 1, 1), NONE, M_FADING, 2.0f, 1.0f, -1},
    /*39*/ {ONE("nitrogen_icon", 0xffffffffu, 1.2f, 1, 1, 1), NONE, M_STEADY, 0, 0, 40},
    /*40*/ {ONE("nitrogen_icon_clamped", 0xffffffffu, 1.2f, 1, 1, 1), NONE, M_FADING, 2.0f, 1.0f, -1},
};
#undef ONE
#undef NONE

// A kind outside the table, such as the -1 of an unused slot, reads row 0 instead of memory beyond
// the array.
const KindRow& Row(s32 kind) { return kKinds[kind >= 0 && kind < kRadarKinds ? kind : 0]; }

f32 Clock() { return g_levelState.levelTime; }
bool Stopped() { return LevelStateIsPaused() != 0; }

// For example, kind 1 has size 1.2 with both switches on, so a range factor of 0.5 and a caller's
// size of 2 give 1.2 again.
f32 LayerSize(const Layer& l, f32 F, f32 s) { return l.size * (l.useF ? F : 1.0f) * (l.useS ? s : 1.0f); }


// The phase within the period, reduced by the step once at or above it.
f32 Phase(const RadarBlip& b, f32 t) {
    // Steady kinds have a period of 0, and fmod by 0 would give NaN.
    if (!(b.period > 0.0f)) return 0.0f;
    f32 p = std::fmod(t - b.start, b.period);
    // fmod keeps the sign of its first argument, so a clock behind the start would give a negative
    // phase.
    if (p < 0.0f) p += b.period;
    // With period 2.4 and step 1.2, 4.0 s after the start gives 1.6, which folds to 0.4: the
    // motion runs twice in each period.
    if (b.step > 0.0f && p >= b.step) p -= b.step;
    return p;
}

}  // namespace

s32 RadarEdgeForm(s32 kind) {
    const s32 e = Row(kind).edge;
    return e < 0 ? 15 : e;
}

// Restarts the blip's clocks. The state entries are cleared only for the kinds that run a state
// machine in Animate, and a zero there makes Animate begin from its first stage.
void RadarBlip::Activate(s32 k, f32 clock) {
    flags |= kBlipActive;
    kind = k;
    start = change = now = clock;
    // Zero deadlines are already past, so static noise picks a jittered point and a flicker on its
    // first Animate.
    nextJitter = nextFlicker = 0.0f;
    hiddenUntil = 0.0f;
    if (k == 14) {
        growth = 0.0f;
        state[0] = 0;
    }
    if (k == 10 || k == 22 || k == 23 || k == 17) state[1] = 0;
}

// Runs on each successful refresh. Colours, sizes and alphas are written again every time, but the
// clocks, period and step change only with the kind, so a refreshed blip goes on with its
// animation instead of starting over.
void RadarBlip::SetKind(s32 k, u32 c, f32 s, u8 clamp, f32 clock, f32 F) {
    // Done before the comparison below, so an invalid kind is stored as 0 and does not restart the
    // blip on each refresh.
    if (k < 0 || k >= kRadarKinds) k = 0;
    const KindRow& r = Row(k);
    if (k != kind) {
        Activate(k, clock);
        period = r.period;
        step = r.step;
    }
    scale = s;
    edgeClamp = clamp;
    sprite[0] = HudRadarSprite(r.l0.sprite);
    sprite[1] = r.l1.sprite ? HudRadarSprite(r.l1.sprite) : nullptr;
    if (r.l1.sprite)
        flags |= kBlipTwoLayers;
    else
        flags &= ~kBlipTwoLayers;
    // A single-layer row also has colour 0 in its second layer and takes the caller's colour,
    // which is harmless because no sprite is set to draw it.
    colour[0] = r.l0.colour == kArg ? c : r.l0.colour;
    colour[1] = r.l1.colour == kArg ? c : r.l1.colour;
    size[0] = LayerSize(r.l0, F, s);
    size[1] = LayerSize(r.l1, F, s);
    alpha[0] = r.l0.alpha;
    alpha[1] = r.l1.alpha;
}

// Applies the kind's motion on top of what SetKind wrote. Each case changes only the values it
// animates, so a steady blip keeps its table size and alpha.
void RadarBlip::Animate(f32 t, f32 dt, f32 F) {
    now = t;
    const KindRow& r = Row(kind);
    const f32 phase = Phase(*this, t);
    // The share of the current step, from 0 up to but not including 1; it stays 0 for kinds
    // without a step.
    const f32 frac = step > 0.0f ? phase / step : 0.0f;
    // Set by the motions that decide for themselves when to free the slot, which keeps the common
    // expiry at the end from cutting them short.
    bool ownEnding = false;
    switch (r.motion) {
        case M_STEADY:
            // Kind 16 is the rim form of a beacon. The previous share is kept in extra, so a drop
            // from the upper half to the lower, such as 0.98 to 0.01, marks a new beat and sounds
            // once.
            if (kind == 16 && (flags & kBlipBeeps)) {
                if (frac < 0.5f && extra >= 0.5f && g_radarManager && g_radarManager->beepSound >= 0)
                    AudioPlayAt(g_radarManager->beepSound, nullptr);
                extra = frac;
            }
            break;
        case M_FADING: alpha[0] = alpha[1] = 1.0f - frac; break;
        case M_TRIANGLE: {
            // The unfolded phase tells the rising half from the falling one. With period 2 and
            // step 1, alpha is 0.25 at 0.25 s and again 0.25 at 1.75 s.
            const f32 full = period > 0.0f ? std::fmod(t - start, period) : 0.0f;
            alpha[0] = full < step ? frac : 1.0f - frac;
            break;
        }
        case M_RING:
            if (flags & kBlipTimer) {
                // A timer holds its ring at the fraction of its time left.
                const f32 least = Row(0).l0.size;
                // The floor is row 0's size, 0.8, and meets the linear part without a jump: a
                // fraction of 0.5 gives 1.5, while 0.2 would give 0.6 and is held at 0.8.
                size[0] = (fraction > least / 3.0f ? fraction * 3.0f : least) * F * scale;
                // The cycle lasts two flash times, 0.5 s: the ring shows for the first 0.25 s and
                // is hidden for the next.
                alpha[0] = (flags & kBlipFlash) && std::fmod(t - start, 2.0f * kRadarTimerFlashSeconds) >=
                                                       kRadarTimerFlashSeconds
                               ? 0.0f
                               : 1.0f;
                break;
            }
            // A ring grows from nothing while it fades, one ring per step.
            size[0] = frac * 3.0f * F;
            alpha[0] = 1.0f - frac;
            if ((flags & kBlipBeeps) && frac < 0.5f && extra >= 0.5f && g_radarManager && g_radarManager->beepSound >= 0)
                AudioPlayAt(g_radarManager->beepSound, nullptr);
            extra = frac;
            break;
        case M_PULSE:
        case M_PULSE_ALPHA: {
            ownEnding = true;
            const bool alphaOnly = r.motion == M_PULSE_ALPHA;
            const f32 unseen = t - lastRefresh;
            // state[1] runs 0 start, 1 repeating pulse, 2 a one-frame hand-over, 3 the closing
            // swell. A refresh with the same kind does not set it back, so a swell once begun runs
            // to its end.
            if (state[1] == 0) {
                timer = 0.0f;
                state[1] = 1;
            }
            if (state[1] == 1) {
                timer += dt;
                if (period > 0.0f && timer >= period) timer = 0.0f;
                // With a period of 0.5 s the size falls from 1.5 to 0.75 and the alpha from 1 to
                // 0.5, then both jump back.
                if (!alphaOnly) size[0] = (1.0f - timer) * 1.5f * F;
                alpha[0] = 1.0f - timer;
                // Closing needs both half a second without a refresh and a life longer than one
                // period, so a pulse asked for only once is still seen in full.
                if (unseen > 0.5f && t - start > period) {
                    state[1] = 2;
                    period = 1.0f;
                    step = 0.5f;
                    timer = 0.0f;
                }
            } else if (state[1] == 2) {
                state[1] = 3;
                timer = 0.0f;
            } else {
                timer += dt;
                // Rises to 1 at 0.5 s and falls to 0 at 1 s: 0.25 s and 0.75 s both give 0.5.
                const f32 w = timer < 0.5f ? timer / 0.5f : 1.0f - (timer - 0.5f) / 0.5f;
                if (!alphaOnly) size[0] = 3.0f * F * (w > 0.0f ? w : 0.0f);
                alpha[0] = w > 0.0f ? w : 0.0f;
                // Clearing the active flag is all it takes to free the slot; FindFreeBlip may hand
                // it out again at once.
                if (timer >= 1.0f) flags &= ~kBlipActive;
            }
            if (t - change > period && period > 0.0f) change = t - period;
            break;
        }
        case M_GROW: {
            ownEnding = true;
            // state[0] runs 0 start, 1 layer 1 growing inside a full-size layer 0, 2 the final
            // swell and shrink.
            if (state[0] == 0) {
                state[0] = 1;
                growthTarget = 1.0f;
            }
            if (state[0] == 1) {
                alpha[0] = alpha[1] = 1.0f;
                size[0] = 1.5f * F;
                // Each frame closes a share of the remaining gap, so growth nears its target
                // without landing on it; the test below therefore accepts 0.95.
                growth += (growthTarget - growth) * SEEK_0_5;
                size[1] = 1.5f * F * growth;
                if (growth + 0.05f >= 1.0f && growthTarget >= 1.0f) {
                    state[0] = 2;
                    flags &= ~kBlipTwoLayers;  // layer 0 hidden: layer 1 draws alone below
                    period = 1.0f;
                    step = 0.5f;
                    timer = 0.0f;
                }
            } else {
                timer += dt;
                if (timer < 0.5f) {
                    // Swells from 1.5 to 3 times the range factor in half a second; the other
                    // branch shrinks and fades it from there.
                    size[0] = 1.5f * F + (1.5f * F) * (timer / 0.5f);
                    alpha[0] = 1.0f;
                } else {
                    const f32 w = 1.0f - (timer - 0.5f) / 0.5f;
                    size[0] = 3.0f * F * w;
                    alpha[0] = w;
                    // Reached at about 0.955 s, when the mark is already too small and faint for
                    // its removal to show.
                    if (w <= 0.09f) flags &= ~kBlipActive;
                }
                // Copied on each frame, because a refresh writes layer 0's own colour back through
                // SetKind.
                sprite[0] = sprite[1] ? sprite[1] : sprite[0];
                colour[0] = colour[1];
            }
            break;
        }
        case M_STATIC: {
            alpha[0] = alpha[1] = (std::fmod(t - start, period) < step) ? frac : 1.0f - frac;
            // Layer 0 goes dark for 0.1 s, then waits at least 0.2 s from the start of that gap;
            // the coin toss adds a random extra about half the time, so the flicker has no even
            // beat.
            if (t >= nextFlicker) {
                hiddenUntil = t + 0.1f;
                nextFlicker = t + 0.2f + ((VxRand() & 1) ? VxRandFloat() : 0.0f);
            }
            if (t < hiddenUntil) alpha[0] = 0.0f;
            if (t >= nextJitter) {
                nextJitter = t + 0.3f + ((VxRand() & 1) ? VxRandFloat() : 0.0f);
                // The point is moved by up to extra world units along x and z separately, so the
                // spread is a square about the centre and not a circle.
                displayed = VuVec(world.x + (VxRandFloat() * 2.0f - 1.0f) * extra, 0.0f,
                                  world.z + (VxRandFloat() * 2.0f - 1.0f) * extra);
                VuVec at;
                f32 a;
                u8 cl = 0;
                VuVec e;
                // Asked without edge-clamp, so a jittered point out of range, or a stopped level,
                // frees the blip until its owner adds it again.
                if (g_radarManager && g_radarManager->Project(displayed, &at, &a, kind, 0, &cl, &e, scale))
                    radar = at;
                else
                    flags &= ~kBlipActive;
            }
            break;
        }
        case M_BLEND: {
            const f32 full = period > 0.0f ? std::fmod(t - start, period) : 0.0f;
            const f32 w = full < step ? frac : 1.0f - frac;
            // The weight rises for one step and falls for the next, so the colour passes between
            // the two ends without a jump.
            colour[0] = ColourLerp(0xff00ff00u, 0xff0000ffu, w);
            alpha[0] = 0.6f;
            ownEnding = true;
            if (t - lastRefresh > kRadarExpirySeconds) flags &= ~kBlipActive;
            break;
        }
        case M_DECAY: alpha[0] = 0.6f - 0.6f * frac; break;
    }
    // lastRefresh moves only when AddBlip could project the point, so a blip that leaves the range
    // without edge-clamp expires even while its owner still calls.
    if (!ownEnding && t - lastRefresh > kRadarExpirySeconds) flags &= ~kBlipActive;
}

// Uses the stored world point, so the mark still shifts as the player moves and turns. It does not
// change the kind: the switch to or from the rim form happens only in AddBlip.
void RadarBlip::Reproject(const RadarManager& manager) {
    VuVec at, e;
    f32 a;
    u8 cl = 0;
    if (!manager.Project(world, &at, &a, kind, edgeClamp, &cl, &e, scale)) return;
    // Kind 19 shows its jittered point, which Animate alone may set; writing the true point here
    // would undo the jitter.
    if (kind != 19) this->radar = at;
    clamped = cl;
    if (cl) edge = e;
}

// ---- the manager --------------------------------------------------------------------------

RadarManager::RadarManager() {
    type = QL_RADARMANAGER;
    // Must come before Reset, which reaches the slots through this pointer.
    blips = storage_;
    beepSound = AudioFindSound("RadarBeep");
    Reset();
    g_radarManager = this;
}

RadarManager::~RadarManager() {
    // Leaves the global alone if another manager has taken it since, so destroying an old one does
    // not unhook the new.
    if (g_radarManager == this) g_radarManager = nullptr;
}

void RadarManagerRegister() {
    ThingFactoryRegister(MODULE_RADAR_MANAGER, sizeof(RadarManager),
                         [](void* memory, u8**, u8**, u32) -> thing* { return new (memory) RadarManager(); });
}

void RadarManager::EnterLevel(LevelRecord* record, u8** cursor, u8**) {
    // The loader runs this on the worker; the map is the main thread's,
    // which sets it up while the loader waits.
    const char* path = record ? record->path : nullptr;
    VxBGOnMainThread([cursor, path] { HudMapLevelLoad(cursor, path); });
}

void RadarManager::Reset() {
    for (int i = 0; i < kRadarBlips; ++i) {
        blips[i] = RadarBlip{};
        // No real kind is -1, so the first SetKind sees a change and activates the slot.
        blips[i].kind = -1;
        blips[i].pulse = 1.0f;
    }
    word = 0;
}

// Freed slots keep their old key, hence the test of the active flag. AddBlip searches here before
// taking a slot, which keeps one active blip to a key.
s32 RadarManager::FindBlipByKey(u32 key) const {
    for (int i = 0; i < kRadarBlips; ++i)
        if ((blips[i].flags & kBlipActive) && blips[i].key == key) return i;
    return -1;
}

s32 RadarManager::FindFreeBlip() const {
    for (int i = 0; i < kRadarBlips; ++i)
        if (!(blips[i].flags & kBlipActive)) return i;
    return -1;
}

// Turns a world point into radar units. When it returns false, out must not be used, and edge is
// written only when clamped comes back as 1.
bool RadarManager::Project(const VuVec& world, VuVec* out, f32* alpha, s32 kind, u8 edgeClamp, u8* clamped,
                           VuVec* edge, f32 size) const {
    if (Stopped() || !g_radarView.player) return false;
    VuVec p;
    if (!g_radarView.player(&p)) return false;
    f32 x = world.x - p.x, z = world.z - p.z;
    const f32 y = world.y - p.y;
    // Camera-forward is up on the radar.
    const f32 heading = g_radarView.heading ? g_radarView.heading() : 0.0f;
    // Headings count 65536 to the turn. At 16384 the angle is minus a quarter turn: a point on
    // world +x lands straight up, and one on +z lands to the left.
    const f32 a = -heading * (6.28318531f / 65536.0f);
    const f32 c = std::cos(a), s = std::sin(a);
    const f32 rx = x * c + z * s, rz = -x * s + z * c;
    x = rx;
    z = rz;
    const f32 r2 = range * range;
    f32 T2 = r2;
    if (kind == 12 || kind == 13) {
        // Zones stay visible past the range by their own size, added as squares. At range 240 a
        // size of 0.35 gives w = 240, so the zone shows out to about 339.
        const f32 w = (0.65f + size) * range;
        T2 += w * w;
    }
    // Height counts towards the distance, so a contact far above or below can be out of range
    // while close on the map.
    const f32 d2 = x * x + y * y + z * z;
    *clamped = 0;
    *alpha = 1.0f;
    if (!edgeClamp) {
        if (d2 >= T2) return false;
        const f32 inner = 0.85f * range * 0.85f * range;
        // Fades over the last 15% of the range, in squared distance: at range 240 the fade starts
        // at 204, a contact at 222 gets about 0.52, and the alpha reaches 0 at the limit.
        if (d2 > inner) *alpha = 1.0f - (d2 - inner) / (T2 - inner);
        *out = VuVec(x / range, y / range, z / range);
        return true;
    }
    if (d2 > T2) {
        const f32 len = std::sqrt(x * x + z * z);
        // The rim sits a little outside the unit circle, further out for larger marks up to size
        // 1: size 0.5 lands at 1.27 and size 1 or more at 1.32.
        const f32 want = (1.22f + 0.1f * (size < 1.0f ? size : 1.0f)) * range;
        // A contact straight overhead has no direction on the ground; it is put at the centre
        // instead of dividing by zero.
        const f32 k = len > 0.0f ? want / len : 0.0f;
        *edge = VuVec(x * k, 0.0f, z * k);
        *out = VuVec(x * k / range, 0.0f, z * k / range);
        *clamped = 1;
        return true;
    }
    *out = VuVec(x / range, y / range, z / range);
    return true;
}

void RadarManager::PlaceClamped(RadarBlip& b, s32 kind, u32 colour, f32 size, f32 clock) {
    const s32 e = RadarEdgeForm(kind);
    // SetKind comes first because it rewrites sizes, flags and colours, and on a change of kind
    // the period and step; the adjustments below would be lost the other way round.
    b.SetKind(e, colour, size, 1, clock, factor);
    switch (kind) {
        case 9:
            b.period = 2.0f;
            b.step = 1.0f;
            break;
        case 10:
            b.size[0] = 2.0f * factor;
            break;
        case 14:
            b.flags &= ~kBlipTwoLayers;
            // Rim form 15 takes the caller's colour, so kind 14 has its own fixed colour put back
            // here.
            b.colour[0] = 0xff00ff00u;
            break;
        case 22:
        case 23:
            b.period = 0.5f;
            b.step = 0.25f;
            break;
        default: break;
    }
}

s32 RadarManager::AddBlip(u32 key, const VuVec* world, s32 kind, u8 edgeClamp, u32 colour, f32 size) {
    if (Stopped() || blocked || !world) return 0;
    if (kind < 0 || kind >= kRadarKinds) return -1;
    // Falls off evenly on both sides of the standing range: 240 gives 1.0, while 120 and 360 both
    // give 0.5.
    factor = 1.0f - std::fabs(range - kRadarRange) / kRadarRange;
    // The key is looked up first so that a refresh stays in its slot and its animation runs on.
    s32 i = FindBlipByKey(key);
    if (i < 0) i = FindFreeBlip();
    if (i < 0) return -1;
    RadarBlip& b = blips[i];
    // Stored before the projection, so an active blip that fails it still holds its owner's latest
    // position.
    b.world = *world;
    b.refreshed = 1;
    b.flags &= ~(kBlipTimer | kBlipFlash);  // a timer says so again each frame
    VuVec at, edge;
    f32 alpha = 1.0f;
    u8 clamped = 0;
    // The index comes back even though the slot may be inactive, which is why the wrappers below
    // test the active flag before they touch the blip.
    if (!Project(*world, &at, &alpha, kind, edgeClamp, &clamped, &edge, size)) return i;
    const f32 clock = Clock();
    if (!(b.flags & kBlipActive)) {
        // A new blip: the kind's look below activates it.
        b.key = key;
        b.kind = -1;
    }
    b.lastRefresh = clock;
    b.clamped = clamped;
    if (!clamped) {
        if (kind != 19) b.radar = at;
        b.SetKind(kind, colour, size, edgeClamp, clock, factor);
        // Brings in the fade near the limit of the range. It lasts only for motions that leave
        // alpha alone, since Animate overwrites it for the others.
        if (alpha < b.alpha[0]) b.alpha[0] = alpha;
    } else {
        b.radar = at;
        // The stored kind becomes the rim form, so crossing the rim either way is a change of kind
        // and restarts the animation.
        PlaceClamped(b, kind, colour, size, clock);
    }
    b.edge = edge;
    return i;
}

s32 RadarManager::AddBeacon(u32 key, const VuVec* world, f32 pulse, u8 beeps, f32 size) {
    const s32 i = AddBlip(key, world, 9, 1, 0xffffffffu, size);
    if (i < 0 || !(blips[i].flags & kBlipActive)) return i;
    RadarBlip& b = blips[i];
    // Clamped to the rim it is the edge form, which beeps to its own beat.
    if (b.kind != 9 && b.kind != RadarEdgeForm(9)) return i;
    if (beeps)
        b.flags |= kBlipBeeps;
    else
        b.flags &= ~kBlipBeeps;
    // On the rim the period set by PlaceClamped stays; the pulse shapes only the full ring.
    if (b.kind != 9) return i;
    b.pulse = pulse;
    // A pulse of 1 gives 2.4 s and a step of 1.2 s, the same as the table; a pulse of 0 gives the
    // quickest beat, 0.9 s with two rings in it.
    b.period = 1.5f * pulse + 0.9f;
    b.step = b.period * 0.5f;
    return i;
}

s32 RadarManager::AddTimerBlip(u32 key, const VuVec* world, f32 fraction, u8 flash, f32 size) {
    const s32 i = AddBlip(key, world, 9, 1, 0xffffffffu, size);
    // A timer held on the rim has kind 16, not 9, so it returns here and shows as the plain rim
    // mark without the timer flags.
    if (i < 0 || !(blips[i].flags & kBlipActive) || blips[i].kind != 9) return i;
    RadarBlip& b = blips[i];
    // Written as a negated test so that NaN also becomes 0.
    b.fraction = !(fraction > 0.0f) ? 0.0f : fraction > 1.0f ? 1.0f : fraction;
    b.flags = (b.flags & ~(kBlipBeeps | kBlipFlash)) | kBlipTimer | (flash ? kBlipFlash : 0u);
    // Row 9 has a fixed colour that ignores the caller's, so white has to be set after AddBlip.
    b.colour[0] = 0xffffffffu;
    // SetKind has just written the table size, so the ring is brought to its fraction at once; a
    // dt of 0 advances no timers.
    b.Animate(Clock(), 0.0f, factor);
    return i;
}

s32 RadarManager::AddStatic(u32 key, const VuVec* world, u32 colour, f32 jitter) {
    const s32 i = AddBlip(key, world, 19, 1, colour, 1.0f);
    // Set after AddBlip, since only then is the slot known. Animate reads it as the jitter
    // distance when it next picks a point.
    if (i >= 0 && (blips[i].flags & kBlipActive)) blips[i].extra = jitter;
    return i;
}

void RadarManager::Step() {
    const f32 clock = Clock();
    for (int i = 0; i < kRadarBlips; ++i) {
        RadarBlip& b = blips[i];
        if (!(b.flags & kBlipActive)) continue;
        // Comes before Animate so that the position is current; a blip refreshed this frame was
        // already projected by AddBlip.
        if (!b.refreshed) b.Reproject(*this);
        b.Animate(clock, GameFrameTime, factor);
        // Cleared last, so the mark covers exactly the refreshes made between two Steps.
        b.refreshed = 0;
    }
}

void RadarDrawListAdd(const RadarBlip& b, int layer) {
    RadarDrawList& l = g_radarDrawList;
    const HudSprite* s = b.sprite[layer & 1];
    // The list holds 80 items counted by layer, not by blip, so 40 two-layer blips fill it and
    // anything later is left out.
    if (l.count >= kRadarBlips || !s) return;
    RadarDrawItem& it = l.items[l.count++];
    it.sprite = s;
    it.x = b.radar.x;
    it.y = b.radar.z;
    it.width = s->width * b.size[layer & 1];
    it.height = s->height * b.size[layer & 1];
    // Turns the rim direction into degrees, 65536 units to the turn, so 16384 becomes 90. Only the
    // direction of edge matters here, not its length.
    it.rotation = (f32)VxAngAtan2(b.edge.x, b.edge.z) * 360.0f / 65536.0f;
    it.pivotX = 0.5f;
    // Two thirds of the height is the centroid of a triangle standing on its base, so kind 14
    // grows about its own middle.
    it.pivotY = b.kind == 14 ? 2.0f / 3.0f : 0.5f;
    it.colour = b.colour[layer & 1];
    it.alpha = b.alpha[layer & 1];
}

void RadarManager::BuildDrawList() const {
    g_radarDrawList.count = 0;
    for (int i = 0; i < kRadarBlips; ++i) {
        const RadarBlip& b = blips[i];
        if (!(b.flags & kBlipActive)) continue;
        RadarDrawListAdd(b, 0);
        // Layer 1 is added right after its own layer 0, and slots follow in index order, so the
        // list's order depends on which slots were free.
        if (b.flags & kBlipTwoLayers) RadarDrawListAdd(b, 1);
    }
}

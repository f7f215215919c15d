// The particle positioner's menu tree: the Options menu and every menu it
// opens, with the list and type commands, saving and loading, the
// clipboard, orphans, quick delete, test pages and the editor settings, and
// the value menus over the current placement's type. Every menu but the
// Options menu is built when chosen and destroyed when backed out of.
#include <cstdio>
#include <cstring>

#include "game/editors/editorcamera.h"
#include "game/editors/parpositioner.h"
#include "game/editors/placementmenus.h"
#include "gameapi/edtools/eduicolour.h"
#include "gameapi/particle/parfile.h"
#include "gameapi/particle/partype.h"
#include "gameapi/particle/vxparticleemit.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// Turns menu choices into edits of particle types, placements and editor settings. An item's
// callback either opens a further menu under the one it came from or applies the choice at once.
// Most value items share OnValue, which switches on the item's id, writes the type or the
// placement and then passes the placement's values to its live emitter; graph items go through
// OnGradient. These callbacks look the target up again through ParCurrentRunning when they run, so
// they do nothing without a running current placement. List and data commands work on the current
// type in g_parEditor instead.
const u32* const kColours = kPlacementColours;
// Marks types without a running placement in the type list and in Quick Delete.
const u32 kUnused[4] = {0x80000050u, 0x80FF0000u, 0x80808080u, 0x80404040u};
// Created by ParMenusBuild and given up by ParMenusDestroy. Its next pointer leads to the submenus
// that are open.
eduiMenu* g_options = nullptr;

ParPositionerState& E() { return *ParPositioner(); }
ParEditorState& P() { return g_parEditor; }
// Widens the limits of the value items, not the stored values. Gravity runs from -10 to 10 at
// super scale 1 and from -100 to 100 at 10.
f32 S() { return (f32)E().superScale; }

// The type of the current placement's running emitter.
VxParticleType* Target(s32* index = nullptr) {
    // A current placement whose emitter is not running counts as no target: the result is null and
    // the index -1.
    const ParInstance* p = ParCurrentRunning();
    if (index) *index = p ? p->typeIndex : -1;
    return p ? VxParticleTypeGet(p->typeIndex) : nullptr;
}

bool TypeUsed(s32 type) {
    // Placements that wait to be started do not count as use.
    for (const ParInstance& p : ParInstances)
        if (ParPlacementRunning(&p) && p.typeIndex == type) return true;
    return false;
}

void Add(eduiMenu* m, eduiItem* item) { PlacementAdd(m, item); }
eduiMenu* Sub(eduiMenu* from, const char* name, s32 w, s32 h) { return PlacementSubMenu(from, name, w, h); }

// The whole tree closes: the Options menu stays built, every menu opened
// from it goes (after the frame's menu processing).
void CloseTree() {
    // Retired rather than destroyed on the spot, because OnPickType, OnAddEffect and OnSort call
    // this from an item of the very menus that go.
    if (g_options) PlacementMenuRetire(g_options->next);
    // A null popup is what tells the editor that the tree is closed and the pad is its own again.
    E().popup = nullptr;
}

void Message(eduiMenu* from, const char* text, int ok) { eduiMessageBox(from, text, ok); }

// ---- the value items over the type and the placement ------------------------

enum Field : u32 {
    // These are the item ids that OnValue switches on. F_JIB0 to F_JIB3 must stay consecutive,
    // since OnValue subtracts F_JIB0 to get the array index.
    F_EMIT_VEL, F_GRAVITY, F_START_X, F_START_Y, F_START_Z, F_RAMP, F_VEL_X, F_VEL_Y, F_VEL_Z, F_VAR_X, F_VAR_Y,
    F_VAR_Z, F_PPS, F_LIFE, F_ON, F_RAND_ON, F_OFF, F_RAND_OFF, F_REPEAT, F_BOX_X, F_BOX_Y, F_BOX_Z, F_CUT_OFF,
    F_CUT_ON, F_DRAW_CUT, F_SOUND_CUT, F_CAMERA_CUT, F_GHOSTS, F_GHOST_SEP, F_STAR_POINTS, F_STAR_RATIO, F_DIST_X,
    F_DIST_Y, F_MIN_SIZE, F_MAX_SIZE, F_MIN_ROT, F_MAX_ROT, F_JIB0, F_JIB1, F_JIB2, F_JIB3, F_PLANE, F_BOUNCE,
    F_SPHERES, F_TORUS_LIFE, F_TORUS_MAJOR, F_TORUS_MINOR, F_BASE_PRI, F_DYNAMIC, F_SCALE_FACTOR, F_SWITCH_ID,
    F_SWITCH_VAR, F_CUT_SCENES, F_GROUP, F_MASTER, F_THINNING, F_HIGH, F_MEDIUM, F_LOW, F_TEST_THINNING,
    F_SUPER_SCALE, F_GOOD, F_EVIL, F_XZ_LOCK,
};

// Polar sorts keep a magnitude in x and angles in y and z of the start, velocity and variation
// vectors. The others keep plain co-ordinates there, so each use has to ask first.
bool Polar(const VxParticleType& t) { return VxParticleSortIsPolar(t.sortType) != 0; }
// The menus work in degrees while the type stores angle units; Deg and Ang convert in the two
// directions.
f32 Deg(f32 angle) { return ParAngleToDegrees(angle); }
f32 Ang(f32 degrees) { return (f32)ParDegreesToAngle(degrees); }

// Needed after a change to rate, life, on and off times or ghosts, because the type's stored
// particle count follows from them.
void Recount(s32 index) { ParTypeUpdateCount(index); }

// Works in two stages. Ids that belong to the editor or the particle system are written and return
// at once, so they work without a placement; the rest need a running target, and after the write
// its emitter is brought up to date.
void OnValue(eduiMenu*, eduiItem* item, u32) {
    const f32 v = PlacementItemValue(item);
    const bool ticked = (item->flags & EDUI_ITEM_TICKED) != 0;
    ParPositionerState& e = E();
    switch (item->id) {  // the editor's own settings first
    case F_SUPER_SCALE: e.superScale = (int)v; return;
    case F_SCALE_FACTOR: e.scaleFactor = v; return;
    case F_MASTER: g_vxParticle.masterTestSwitch = (s16)v; return;
    case F_TEST_THINNING: g_vxParticle.thinningLevel = v; return;
    case F_XZ_LOCK: e.xzLock = ticked; return;
    default: break;
    }
    s32 index = -1;
    VxParticleType* t = Target(&index);
    ParInstance* p = const_cast<ParInstance*>(ParCurrentRunning());
    if (!t || !p) return;
    const bool polar = Polar(*t);
    switch (item->id) {
    case F_EMIT_VEL: t->emitterVelocity = v; break;
    // The baked curves have to be rebuilt to match the new gravity.
    case F_GRAVITY: t->gravity = v, VxParticleBakeCurves(t); break;
    case F_START_X: t->start.x = v; break;
    case F_START_Y: t->start.y = polar ? Ang(v) : v; break;
    // Three ways to store one item: a plain co-ordinate as it is, the improved radial sort's angle
    // through its own setter, and the angle of the other polar sorts straight into the field.
    case F_START_Z:
        if (!polar) t->start.z = v;
        else if (t->sortType == VX_PARTICLE_SORT_IMPROVED_RADIAL) ParTypeSetStartZAngle(t, Ang(v));
        else t->start.z = Ang(v);
        break;
    case F_RAMP: t->rampTime = v; break;
    case F_VEL_X: t->velocity.x = v; break;
    case F_VEL_Y: t->velocity.y = polar ? Ang(v) : v; break;
    case F_VEL_Z: t->velocity.z = polar ? Ang(v) : v; break;
    case F_VAR_X: t->variation.x = v; break;
    case F_VAR_Y: t->variation.y = polar ? Ang(v) : v; break;
    // Split the same way as the start Z above.
    case F_VAR_Z:
        if (!polar) t->variation.z = v;
        else if (t->sortType == VX_PARTICLE_SORT_IMPROVED_RADIAL) ParTypeSetVariationZAngle(t, Ang(v));
        else t->variation.z = Ang(v);
        break;
    case F_PPS: t->particlesPerSecond = (s16)v, Recount(index); break;
    case F_LIFE: t->life = v, Recount(index); break;
    case F_ON: t->onTime = v, Recount(index); break;
    case F_RAND_ON: t->randomOnTime = v, Recount(index); break;
    case F_OFF: t->offTime = v, Recount(index); break;
    case F_RAND_OFF: t->randomOffTime = v, Recount(index); break;
    case F_REPEAT: t->repeatFlag = ticked; break;
    // With the XZ lock on, X and Z are written together: entering 2 for X makes Z 2 as well. Y
    // stays free.
    case F_BOX_X: t->repeatBox.x = v, (void)(e.xzLock ? t->repeatBox.z = v : 0); break;
    case F_BOX_Y: t->repeatBox.y = v; break;
    case F_BOX_Z: t->repeatBox.z = v, (void)(e.xzLock ? t->repeatBox.x = v : 0); break;
    case F_CUT_OFF: ParTypeSetCutOffRadius(t, v); break;
    case F_CUT_ON: ParTypeSetCutOnRadius(t, v); break;
    case F_DRAW_CUT: t->drawCutOffRadius = v; break;
    case F_SOUND_CUT: t->soundCutOffRadius = v; break;
    case F_CAMERA_CUT: t->cameraCutOffRadius = v; break;
    case F_GHOSTS: t->ghosts = (s16)v, Recount(index); break;
    case F_GHOST_SEP: t->ghostSeparation = v; break;
    case F_STAR_POINTS: t->starPoints = (s16)v; break;
    case F_STAR_RATIO: t->starRadiusRatio = v; break;
    case F_DIST_X: t->distortion[0] = v; break;
    case F_DIST_Y: t->distortion[1] = v; break;
    case F_JIB0: case F_JIB1: case F_JIB2: case F_JIB3: {
        // The setter takes all four numbers, so the present ones are copied and one is replaced;
        // F_JIB2 replaces j[2].
        f32 j[4] = {t->jibber[0], t->jibber[1], t->jibber[2], t->jibber[3]};
        j[item->id - F_JIB0] = v;
        ParTypeSetJibber(t, j);
        break;
    }
    case F_PLANE: p->planeOffset = v; break;
    case F_BOUNCE: p->bounceFactor = v; break;
    case F_SPHERES: t->sphereCount = (u8)v; break;
    case F_TORUS_LIFE: t->torusLife = v; break;
    case F_TORUS_MAJOR: t->torusMajor = v; break;
    case F_TORUS_MINOR: t->torusMinor = v; break;
    case F_BASE_PRI: p->basePriority = (u16)v; break;
    case F_DYNAMIC: p->dynamicPriority = ticked; break;
    case F_SWITCH_ID: p->switchId = (s32)v; break;
    case F_SWITCH_VAR: p->switchValue = v; break;
    case F_CUT_SCENES: t->disableInCutScenes = ticked; break;
    case F_GROUP: p->groupId = (u16)v; break;
    case F_THINNING: t->maxThinning = v; break;
    // One bit for each level: 4 high, 2 medium, 1 low. The other bits are kept, so unticking
    // Medium on a mask of 7 leaves 5.
    case F_HIGH: p->detailMask = (u8)((p->detailMask & ~4u) | (ticked ? 4u : 0u)); break;
    case F_MEDIUM: p->detailMask = (u8)((p->detailMask & ~2u) | (ticked ? 2u : 0u)); break;
    case F_LOW: p->detailMask = (u8)((p->detailMask & ~1u) | (ticked ? 1u : 0u)); break;
    // Bit 1 is Good and bit 2 is Evil. They belong to the type, so its other placements change
    // too.
    case F_GOOD: t->damageFlags = (u8)((t->damageFlags & ~1u) | (ticked ? 1u : 0u)); break;
    case F_EVIL: t->damageFlags = (u8)((t->damageFlags & ~2u) | (ticked ? 2u : 0u)); break;
    // An id that nothing above handles must not go on to touch the emitter.
    default: return;
    }
    // The running emitter takes the placement's values.
    VxParticleEmitter* em = VxParticleEmitterGet(p->handle);
    // The whole set is sent whichever item changed, so the placement cases above need no push of
    // their own.
    VxParticleSetGenParams(p->handle, p->reflectAngle[0], p->reflectAngle[1], p->planeOffset, p->bounceFactor);
    VxParticleSetSwitch(p->handle, p->switchType, p->switchId, p->switchValue);
    VxParticleSetPriority(p->handle, p->basePriority, p->dynamicPriority);
    // The group and the detail mask are written straight into the emitter, so they depend on the
    // lookup having found one.
    if (em) {
        em->groupId = p->groupId;
        em->detailMask = p->detailMask;
    }
}

eduiItem* Float(eduiMenu* m, Field id, const char* name, f32 lo, f32 hi, f32 value, f32 step = 0.001f,
                const char* format = nullptr) {
    // The item takes a lower limit and a span, not two limits: -10 to 10 is passed as -10 and 20.
    eduiItem* item = eduiItemCreateFloat(id, kColours, 0, OnValue, lo, hi - lo, value, name);
    if (item) {
        eduiItemSetStep(item, step);
        if (format) eduiItemSetFormat(item, format);
    }
    Add(m, item);
    return item;
}
void Int(eduiMenu* m, Field id, const char* name, s32 lo, s32 hi, s32 value) {
    // Here too the second number is a span, so 3 to 20 goes in as 3 and 17.
    Add(m, eduiItemCreateInt(id, kColours, 0, OnValue, lo, hi - lo, value, name));
}
void Toggle(eduiMenu* m, Field id, const char* name, bool on, u32 group = 0) {
    Add(m, eduiItemCreateToggle(id, kColours, on, group, OnValue, name));
}
// The limits are given in degrees but the value in stored angle units, and it is converted here.
// OnValue does the reverse with Ang.
void Angle(eduiMenu* m, Field id, const char* name, f32 lo, f32 hi, f32 angle) {
    Float(m, id, name, lo, hi, Deg(angle), 0.1f, "(%1.01f)");
}

// ---- envelopes and gradients -----------------------------------------------------

enum Envelope : u32 { G_COLOUR, G_ALPHA, G_WIDTH, G_HEIGHT, G_ROTATION, G_COLLISION, G_MAJOR, G_MINOR1, G_MINOR2 };
eduiItem* g_sizeItems[4];  // width, height, min, max while the size menu is open
// The envelope graph comes first, then the items for the minimum and the maximum.
eduiItem* g_rotationItems[3];

// Adds the used points to a graph whose height runs from 0 to 1. With limits 100 and 300, a value
// of 200 is shown at 0.5. Keys already in the graph stay, so a refill has to remove them first.
void FillV(eduiItem* item, const VxParticlePoint* points, f32 lo, f32 hi) {
    const int n = ParEnvelopeUsedPoints(points);
    for (int i = 0; i < n; ++i) {
        // Equal limits would divide by zero; such a curve is drawn flat at the top.
        const f32 shown = hi > lo ? (points[i].value - lo) / (hi - lo) : 1.0f;
        eduiGradientAddKey(item, points[i].time, 0.0f, 0.0f, shown);
    }
}

// Reads a graph back as keys, with values still between 0 and 1. The out array must have room for
// VX_PARTICLE_POINTS keys.
int Keys(eduiItem* item, ParKey* out) {
    eduiGradientRecord r[VX_PARTICLE_POINTS];
    const int n = eduiGradientGetKeys(item, r, VX_PARTICLE_POINTS);
    for (int i = 0; i < n; ++i) out[i] = ParKey{r[i].position, r[i].value, r[i].red, r[i].green, r[i].blue};
    return n;
}

// Any change to a graph rewrites the whole curve of the target type from the keys now in the
// widget. The minimum and maximum items of the size and rotation menus also come through here,
// because a new limit changes what the same graph height means.
void OnGradient(eduiMenu*, eduiItem* item) {
    VxParticleType* t = Target();
    if (!t) return;
    ParKey keys[VX_PARTICLE_POINTS], other[VX_PARTICLE_POINTS];
    const int n = Keys(item, keys);
    switch (item->id) {
    case G_COLOUR: ParTypeSetColourGradient(t, keys, n); break;
    case G_ALPHA: ParTypeSetAlphaEnvelope(t, keys, n); break;
    case G_WIDTH: case G_HEIGHT: {
        if (!g_sizeItems[0] || !g_sizeItems[1]) return;
        // Width and height share one minimum and maximum, so both curves are read and stored
        // together, whichever of the four items changed. This replaces the keys read above.
        const int w = Keys(g_sizeItems[0], keys), h = Keys(g_sizeItems[1], other);
        ParTypeSetSizeEnvelopes(t, keys, w, other, h, PlacementItemValue(g_sizeItems[2]), PlacementItemValue(g_sizeItems[3]));
        break;
    }
    case G_ROTATION:
        if (g_rotationItems[1])
            ParTypeSetRotationEnvelope(t, keys, n, PlacementItemValue(g_rotationItems[1]), PlacementItemValue(g_rotationItems[2]));
        break;
    default: {
        // The remaining four curves have no setter in use here and are written point by point.
        VxParticlePoint* target = item->id == G_COLLISION ? t->collision
                                  : item->id == G_MAJOR   ? t->torusMajorEnvelope
                                  : item->id == G_MINOR1  ? t->torusMinorEnvelope1
                                                          : t->torusMinorEnvelope2;
        // With too few keys the type keeps its previous curve.
        if (n < PAR_MIN_KEYS) return;
        // Collision values lie between the particle sizes times 0.0001, and torus values between 0
        // and 1. With sizes 0 and 10000, a key at 0.5 is stored as 0 + 0.5 * (1 - 0) = 0.5.
        // OpenSpheres must use the same factor, or the graph would open at other heights than it
        // was saved with.
        const f32 lo = item->id == G_COLLISION ? t->minSize * 0.0001f : 0.0f;
        const f32 hi = item->id == G_COLLISION ? t->maxSize * 0.0001f : 1.0f;
        for (int i = 0; i < n; ++i) target[i] = {keys[i].position, lo + keys[i].value * (hi - lo)};
        break;
    }
    }
}

eduiItem* GradientV(eduiMenu* m, Envelope id, const char* name, const VxParticlePoint* points, f32 lo, f32 hi) {
    eduiItem* item = eduiItemCreateGradientV(id, kColours, OnGradient, name);
    if (item) FillV(item, points, lo, hi);
    Add(m, item);
    return item;
}

// ---- the value menus (each needs the current placement's running emitter) ----

#define TYPE_MENU(var)                 \
    VxParticleType* var = Target();    \
    if (!var) return;

// TYPE_MENU hides a return: without a running current placement the function ends there and no
// menu appears. The functions below that use it behave alike.
void OpenEmitterVel(eduiMenu* m, eduiItem*, u32) {
    TYPE_MENU(t);
    Float(Sub(m, "Emitter Vel", 180, 250), F_EMIT_VEL, "Emitter Vel", -10 * S(), 10 * S(), t->emitterVelocity);
}
void OpenGravity(eduiMenu* m, eduiItem*, u32) {
    TYPE_MENU(t);
    Float(Sub(m, "Gravity", 180, 250), F_GRAVITY, "Gravity", -10 * S(), 10 * S(), t->gravity);
}
void OpenStart(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    // The same three fields get different labels and limits by sort. The choice has to agree with
    // OnValue, which applies the same Polar test when it stores them.
    if (!Polar(*t)) {
        eduiMenu* m = Sub(from, "Random Start", 180, 300);
        Float(m, F_START_X, "Rand Start X", 0, 5 * S(), t->start.x);
        Float(m, F_START_Y, "Rand Start Y", 0, 5 * S(), t->start.y);
        Float(m, F_START_Z, "Rand Start Z", 0, 5 * S(), t->start.z);
        return;
    }
    // The improved radial sort takes the Z angle from -90 to 90, the other polar sorts from -180
    // to 0.
    const bool improved = t->sortType == VX_PARTICLE_SORT_IMPROVED_RADIAL;
    eduiMenu* m = Sub(from, "Base Emit Vector", 180, 300);
    Float(m, F_START_X, "Base Mag", 0, 5 * S(), t->start.x);
    Angle(m, F_START_Y, "Base Rot Y", -180, 180, t->start.y);
    Angle(m, F_START_Z, "Base Rot Z", improved ? -90.0f : -180.0f, improved ? 90.0f : 0.0f, t->start.z);
    if (t->sortType == VX_PARTICLE_SORT_RADIAL || t->sortType == VX_PARTICLE_SORT_STAR_RADIAL)
        Float(m, F_RAMP, "Ramp Time", 0, S(), t->rampTime);
}
void OpenVelocity(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    // The normal sort has a velocity along three axes. The form below, a magnitude and two angular
    // velocities, serves the rotor and improved radial sorts, the other two for which OpenEmitter
    // lists this menu.
    if (t->sortType == VX_PARTICLE_SORT_NORMAL) {
        eduiMenu* m = Sub(from, "Start Velocity", 250, 300);
        // Super scale moves the upper limit and leaves the lower one at -5: the range is -5 to 5
        // at scale 1 and -5 to 15 at scale 2.
        Float(m, F_VEL_X, "Start Vel X", -5, -5 + 10 * S(), t->velocity.x);
        Float(m, F_VEL_Y, "Start Vel Y", -5, -5 + 10 * S(), t->velocity.y);
        Float(m, F_VEL_Z, "Start Vel Z", -5, -5 + 10 * S(), t->velocity.z);
        return;
    }
    const bool improved = t->sortType == VX_PARTICLE_SORT_IMPROVED_RADIAL;
    eduiMenu* m = Sub(from, "Emit Point Velocity", 250, 300);
    Float(m, F_VEL_X, "Mag Velocity", 0, 5 * S(), t->velocity.x);
    Angle(m, F_VEL_Y, "Rot Y Vel", -180, 180, t->velocity.y);
    Angle(m, F_VEL_Z, "Rot Z Vel", improved ? -90.0f : -180.0f, improved ? 90.0f : 0.0f, t->velocity.z);
}
void OpenVariation(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    eduiMenu* m = Sub(from, "Emitter Variation", 180, 300);
    if (!Polar(*t)) {
        Float(m, F_VAR_X, "Rand Emit X", 0, 5 * S(), t->variation.x);
        Float(m, F_VAR_Y, "Rand Emit Y", 0, 5 * S(), t->variation.y);
        Float(m, F_VAR_Z, "Rand Emit Z", 0, 5 * S(), t->variation.z);
    } else if (t->sortType == VX_PARTICLE_SORT_RADIAL_ROTOR) {
        // For the rotor sort the two angles are signed steps from -90 to 90. The other polar sorts
        // take random spreads, which start at zero.
        Float(m, F_VAR_X, "Rand Mag", 0, 5 * S(), t->variation.x);
        Angle(m, F_VAR_Y, "Step Rot Y", -90, 90, t->variation.y);
        Angle(m, F_VAR_Z, "Step Rot Z", -90, 90, t->variation.z);
    } else {
        Float(m, F_VAR_X, "Rand Mag X", 0, 5 * S(), t->variation.x);
        Angle(m, F_VAR_Y, "Rand Rot Y", 0, 180, t->variation.y);
        Angle(m, F_VAR_Z, "Rand Rot Z", 0, t->sortType == VX_PARTICLE_SORT_IMPROVED_RADIAL ? 90.0f : 180.0f, t->variation.z);
    }
}
void OpenRate(eduiMenu* m, eduiItem*, u32) {
    TYPE_MENU(t);
    Int(Sub(m, "Particles per Second", 250, 250), F_PPS, "Particles per Second", 0, (s32)(1200 * S()), t->particlesPerSecond);
}
void OpenLife(eduiMenu* m, eduiItem*, u32) {
    TYPE_MENU(t);
    // The life limit of 10 does not grow with super scale.
    Float(Sub(m, "Particle Life", 180, 250), F_LIFE, "Particle Life", 0, 10, t->life);
}
void OpenTiming(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    eduiMenu* m = Sub(from, "Emitter Timing", 250, 300);
    // The on time starts at 0.01, so the item cannot set an emitter to be on for no time at all.
    Float(m, F_ON, "On Time", 0.01f, 0.01f + 5 * S(), t->onTime);
    Float(m, F_RAND_ON, "Random On Time", 0, 5 * S(), t->randomOnTime);
    Float(m, F_OFF, "Off Time", 0, 5 * S(), t->offTime);
    Float(m, F_RAND_OFF, "Random Off Time", 0, 5 * S(), t->randomOffTime);
}
void OpenRepeatBox(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    eduiMenu* m = Sub(from, "Repeat Box", 250, 300);
    // A lower limit of 0.1 keeps the sides of the box above zero.
    Float(m, F_BOX_X, "Repeat Box X", 0.1f, 0.1f + 5 * S(), t->repeatBox.x);
    Float(m, F_BOX_Y, "Repeat Box Y", 0.1f, 0.1f + 5 * S(), t->repeatBox.y);
    Float(m, F_BOX_Z, "Repeat Box Z", 0.1f, 0.1f + 5 * S(), t->repeatBox.z);
    // The lock is an editor setting, not part of the type, so it stays as set when another effect
    // is edited.
    Toggle(m, F_XZ_LOCK, "XZ Lock", E().xzLock != 0);
}
void OpenRadii(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    eduiMenu* m = Sub(from, "Repeat / Radii", 250, 200);
    Toggle(m, F_REPEAT, "Repeat", t->repeatFlag != 0);
    PlacementAddPlain(m, "Repeat Box...", OpenRepeatBox);
    Float(m, F_CUT_OFF, "CutOff Rad", 0, 25 * S(), t->cutOffRadius);
    Float(m, F_CUT_ON, "CutOn Rad", 0, 25 * S(), t->cutOnRadius);
    Float(m, F_DRAW_CUT, "DrawCutOff Rad", 0, 25 * S(), t->drawCutOffRadius);
    Float(m, F_SOUND_CUT, "SoundCutOff Rad", 0, 25 * S(), t->soundCutOffRadius);
    Float(m, F_CAMERA_CUT, "CameraCutOff Rad", 0, 5 * S(), t->cameraCutOffRadius);
}
void OpenGhosts(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    eduiMenu* m = Sub(from, "Particle Ghosts", 200, 300);
    Int(m, F_GHOSTS, "Number of Ghosts", 0, 10, t->ghosts);
    Float(m, F_GHOST_SEP, "Ghost Separation", 0, 1, t->ghostSeparation);
}
void OpenStar(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    eduiMenu* m = Sub(from, "Star Settings", 200, 300);
    Int(m, F_STAR_POINTS, "Number of Points", 3, 20, t->starPoints);
    Float(m, F_STAR_RATIO, "Radius Ratio", 0.1f, 0.9f, t->starRadiusRatio);
}
void OpenEmitter(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    // Which entries appear is settled here, from the sort at the time of opening. OnSort closes
    // the tree, so this menu does not stay open under a sort it was not built for.
    const u8 s = t->sortType;
    eduiMenu* m = Sub(from, "Emitter Settings", 250, 300);
    PlacementAddPlain(m, "Emitter Vel...", OpenEmitterVel);
    PlacementAddPlain(m, "Gravity...", OpenGravity);
    // Both labels lead to OpenStart, which tests the sort again to pick the matching items.
    PlacementAddPlain(m, Polar(*t) ? "Base Emit Vector..." : "Random Start...", OpenStart);
    if (s == VX_PARTICLE_SORT_NORMAL) PlacementAddPlain(m, "Start Velocity...", OpenVelocity);
    if (s == VX_PARTICLE_SORT_RADIAL_ROTOR || s == VX_PARTICLE_SORT_IMPROVED_RADIAL)
        PlacementAddPlain(m, "Emit Point Velocity...", OpenVelocity);
    PlacementAddPlain(m, "Emitter Variation...", OpenVariation);
    PlacementAddPlain(m, "Particles per Sec...", OpenRate);
    PlacementAddPlain(m, "Particle Life...", OpenLife);
    PlacementAddPlain(m, "Emitter Timing...", OpenTiming);
    PlacementAddPlain(m, "Repeat / Radii...", OpenRadii);
    // The last argument limits ghosts to four of the sorts, as the one for the star settings does
    // to the star radial sort.
    PlacementAddPlain(m, "Particle Ghosts...", OpenGhosts,
                      s == VX_PARTICLE_SORT_NORMAL || s == VX_PARTICLE_SORT_RADIAL || s == VX_PARTICLE_SORT_RADIAL_ROTOR ||
                          s == VX_PARTICLE_SORT_SPHEROID);
    PlacementAddPlain(m, "Star Settings...", OpenStar, s == VX_PARTICLE_SORT_STAR_RADIAL);
}

void OpenColour(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    eduiMenu* m = Sub(from, "Particle Colour", 250, 250);
    eduiItem* g = eduiItemCreateGradient(G_COLOUR, kColours, OnGradient, "Colour Grad");
    // Colour bytes become fractions for the widget, so 51 is shown as 0.2.
    if (g)
        for (int i = 0; i < ParGradientUsedPoints(t->colour); ++i)
            eduiGradientAddKeyRgb(g, t->colour[i].time, t->colour[i].red / 255.0f, t->colour[i].green / 255.0f,
                                  t->colour[i].blue / 255.0f);
    Add(m, g);
    // Glass reuses the alpha curve for distortion. The graph keeps the id G_ALPHA under either
    // label, so an edit is stored in the same place.
    const bool glass = t->blendMode == VX_PARTICLE_BLEND_GLASS;
    GradientV(m, G_ALPHA, glass ? "Distortion Grad" : "Alpha Grad", t->alpha, 0.0f, 255.0f);
    if (glass) {
        Float(m, F_DIST_X, "X-axis Distortion", 0, 1, t->distortion[0]);
        Float(m, F_DIST_Y, "Y-axis Distortion", 0, 1, t->distortion[1]);
    }
}

void OnBlend(eduiMenu*, eduiItem* item, u32) {
    s32 index = -1;
    // The item's id is the blend mode itself. The type's index and the placement are passed along,
    // so the change is made by the particle code and not by writing the field here.
    if (Target(&index)) ParTypeSetBlendMode(index, (u8)item->id, P().currentPlacement);
}
// Stores the two corners as 524288 plus 256 times the pad position, so 0.5 becomes 524416. Floats
// of that size step by 1/16, which keeps positions to 1/4096 of the pad. OpenTextureSelect does
// the reverse, and the two must use the same numbers.
void OnTexturePad(eduiMenu*, eduiItem* item, u32) {
    VxParticleType* t = Target();
    if (!t) return;
    const eduiItemPad2D* pad = reinterpret_cast<const eduiItemPad2D*>(item);
    t->textureRect[0] = 524288.0f + pad->x[0] * 256.0f;
    t->textureRect[1] = 524288.0f + pad->y[0] * 256.0f;
    t->textureRect[2] = 524288.0f + pad->x[1] * 256.0f;
    t->textureRect[3] = 524288.0f + pad->y[1] * 256.0f;
    // The curves are baked again so that they match the new rectangle.
    VxParticleBakeCurves(t);
}
void OpenTextureSelect(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    eduiMenu* m = Sub(from, "Texture Select", 180, 300);
    eduiItem* item = eduiItemCreatePad2D(0, kColours, OnTexturePad, "Texture Select");
    if (eduiItemPad2D* pad = reinterpret_cast<eduiItemPad2D*>(item)) {
        // Undoes the packing of OnTexturePad: 524416 less 524288, over 256, gives 0.5.
        pad->x[0] = (t->textureRect[0] - 524288.0f) / 256.0f;
        pad->y[0] = (t->textureRect[1] - 524288.0f) / 256.0f;
        pad->x[1] = (t->textureRect[2] - 524288.0f) / 256.0f;
        pad->y[1] = (t->textureRect[3] - 524288.0f) / 256.0f;
    }
    Add(m, item);
}
void OpenTexture(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    eduiMenu* m = Sub(from, "Texture", 180, 300);
    const u8 b = t->blendMode;
    Add(m, eduiItemCreateRadio(VX_PARTICLE_BLEND_ADDATIVE, kColours, b == 0, 1, OnBlend, "Addative"));
    Add(m, eduiItemCreateRadio(VX_PARTICLE_BLEND_MODULATIVE, kColours, b == 2, 1, OnBlend, "Modulative"));
    Add(m, eduiItemCreateRadio(VX_PARTICLE_BLEND_SUBTRACTIVE, kColours, b == 3, 1, OnBlend, "Subtractive"));
    // Glass is offered for the normal and spheroid sorts alone. OpenSort holds the same rule from
    // the other side, so a new sort that supports glass has to be added in both.
    if (t->sortType == VX_PARTICLE_SORT_NORMAL || t->sortType == VX_PARTICLE_SORT_SPHEROID)
        Add(m, eduiItemCreateRadio(VX_PARTICLE_BLEND_GLASS, kColours, b == 7, 1, OnBlend, "Glass"));
    if (b != VX_PARTICLE_BLEND_GLASS) PlacementAddPlain(m, "Texture Selector...", OpenTextureSelect);
}

// The pointers are cleared before the items they point to are destroyed, so that OnSizeBound and
// OnCopySize find null and stop.
void SizeBack(eduiMenu* menu, eduiMenu*) {
    for (eduiItem*& i : g_sizeItems) i = nullptr;
    eduiMenuDestroy(menu);
}
void OnSizeBound(eduiMenu* menu, eduiItem* item, u32) {
    (void)item;
    // Passing the width graph is enough, since OnGradient reads both graphs and both limits for
    // either of them.
    if (g_sizeItems[0]) OnGradient(menu, g_sizeItems[0]);
}
// Item 0 copies width to height and item 1 the other way. The copy is made in the type first, and
// the graph that was overwritten is then rebuilt from it.
void OnCopySize(eduiMenu* menu, eduiItem* item, u32) {
    VxParticleType* t = Target();
    if (!t || !g_sizeItems[0] || !g_sizeItems[1]) return;
    const bool toHeight = item->id == 0;
    if (toHeight) ParTypeCopyWidthToHeight(t);
    else ParTypeCopyHeightToWidth(t);
    // The other widget shows the copied points.
    eduiItem* other = g_sizeItems[toHeight ? 1 : 0];
    // FillV adds keys to what is there, so the old ones are removed first; otherwise both curves
    // would be mixed in one graph.
    eduiItemGradient* g = reinterpret_cast<eduiItemGradient*>(other);
    while (g->first) eduiGradientRemoveKey(other, g->first);
    FillV(other, toHeight ? t->height : t->width, t->minSize, t->maxSize);
    (void)menu;
}
void OpenSize(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    eduiMenu* m = Sub(from, "Particle Size", 220, 300);
    if (!m) return;
    // The menu needs its own back function because the items are also remembered in g_sizeItems.
    m->back = SizeBack;
    g_sizeItems[0] = GradientV(m, G_WIDTH, "Width Envelope", t->width, t->minSize, t->maxSize);
    g_sizeItems[1] = GradientV(m, G_HEIGHT, "Height Envelope", t->height, t->minSize, t->maxSize);
    for (int k = 0; k < 2; ++k) {
        eduiItem* item = eduiItemCreateFloat(k, kColours, 0, OnSizeBound, 0, 5000 * S(), k ? t->maxSize : t->minSize,
                                             k ? "Max Size" : "Min Size");
        if (item) eduiItemSetStep(item, 0.1f), eduiItemSetFormat(item, "(%1.01f)");
        // Slot 2 is the minimum and slot 3 the maximum, the order in which OnGradient reads them.
        g_sizeItems[2 + k] = item;
        Add(m, item);
    }
    Add(m, eduiItemCreate(0, kColours, 0, 0, OnCopySize, "Copy Width to Height"));
    Add(m, eduiItemCreate(1, kColours, 0, 0, OnCopySize, "Copy Height to Width"));
}

void RotationBack(eduiMenu* menu, eduiMenu*) {
    // Cleared before the menu goes, for the same reason as in SizeBack.
    for (eduiItem*& i : g_rotationItems) i = nullptr;
    eduiMenuDestroy(menu);
}
void OnRotationBound(eduiMenu* menu, eduiItem*, u32) {
    if (g_rotationItems[0]) OnGradient(menu, g_rotationItems[0]);
}
void OpenRotation(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    eduiMenu* m = Sub(from, "Particle Rotation", 180, 300);
    if (!m) return;
    m->back = RotationBack;
    VxParticlePoint shown[VX_PARTICLE_POINTS];
    // The limits are kept in degrees but the points in angle units, so the points are converted
    // before FillV relates them. With limits -180 and 180, a point of 90 degrees appears at 270 /
    // 360 = 0.75.
    for (int i = 0; i < VX_PARTICLE_POINTS; ++i) shown[i] = {t->rotation[i].time, Deg(t->rotation[i].value)};
    g_rotationItems[0] = GradientV(m, G_ROTATION, "Rotation Envelope", shown, t->minRotation, t->maxRotation);
    for (int k = 0; k < 2; ++k) {
        // -720 with a span of 1440 allows two full turns either way.
        eduiItem* item = eduiItemCreateFloat(k, kColours, 0, OnRotationBound, -720, 1440, k ? t->maxRotation : t->minRotation,
                                             k ? "Max Rotation" : "Min Rotation");
        if (item) eduiItemSetStep(item, 0.1f);
        g_rotationItems[1 + k] = item;
        Add(m, item);
    }
}

void OpenJibber(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    eduiMenu* m = Sub(from, "Particle Jibber", 180, 300);
    Float(m, F_JIB0, "Jibber X Freq", 0, 32, t->jibber[0]);
    Float(m, F_JIB1, "Jibber X Amp", 0, 1000, t->jibber[1]);
    Float(m, F_JIB2, "Jibber Y Freq", 0, 32, t->jibber[2]);
    Float(m, F_JIB3, "Jibber Y Amp", 0, 1000, t->jibber[3]);
}
void OpenBounces(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    // Not null here: TYPE_MENU has just found its type through the same placement. The two values
    // belong to the placement, so others of the same type keep theirs.
    const ParInstance* p = ParCurrentRunning();
    eduiMenu* m = Sub(from, "Particle Bounce", 200, 300);
    Float(m, F_PLANE, "Plane Offset", -2 * S(), 2 * S(), p->planeOffset);
    Float(m, F_BOUNCE, "Bounce Factor", 0, 2, p->bounceFactor);
}

// The sound being edited, counted from 0. OpenSound sets it, and the ID and control menus below
// read it, so they must be reached through OpenSound.
int g_soundSlot = 0;
void OnSoundId(eduiMenu*, eduiItem* item, u32) {
    s32 index = -1;
    if (Target(&index)) ParTypeSetSound(index, g_soundSlot, (s32)item->id);
}
void OnSoundControl(eduiMenu*, eduiItem* item, u32) {
    s32 index = -1;
    if (Target(&index)) ParTypeSetSoundControl(index, g_soundSlot, (s32)item->id);
}
void OpenSoundId(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    const s32 current = t->sounds[g_soundSlot].index;
    eduiMenu* m = Sub(from, "Sound ID", 180, 200);
    if (!m) return;
    // The id is -1 as an unsigned number; OnSoundId casts it back and passes -1 for no sound.
    Add(m, eduiItemCreateRadio((u32)-1, kColours, current < 0, 1, OnSoundId, "NONE"));
    // The sound table is a set of functions that may not be installed. Without a count, the menu
    // holds NONE alone.
    const s32 n = g_parSoundTable.count ? g_parSoundTable.count() : 0;
    for (s32 i = 0; i < n; ++i) {
        const char* name = g_parSoundTable.name ? g_parSoundTable.name(i) : nullptr;
        // Entries without a name are left out, but the id remains the table index, so the later
        // ones do not shift.
        if (!name || !name[0]) continue;
        eduiItem* item = eduiItemCreateRadio((u32)i, kColours, current == i, 1, OnSoundId, name);
        Add(m, item);
        // Opens a long list with the cursor on the sound in use.
        if (item && current == i) m->current = item;
    }
}
void OpenSoundControl(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    // The position in this list is the control number stored in the type, so the order must not
    // change.
    static const char* const names[] = {"Off", "On Edge", "Off Edge", "Per Particle", "Continuous"};
    eduiMenu* m = Sub(from, "Sound Control", 180, 250);
    for (u32 i = 0; i < 5; ++i)
        Add(m, eduiItemCreateRadio(i, kColours, t->sounds[g_soundSlot].control == (s32)i, 1, OnSoundControl, names[i]));
}
void OpenSound(eduiMenu* from, eduiItem* item, u32) {
    TYPE_MENU(t);
    g_soundSlot = (int)item->id;
    char name[32];
    std::snprintf(name, sizeof name, "Sound %d Menu", g_soundSlot + 1);
    eduiMenu* m = Sub(from, name, 250, 300);
    PlacementAddPlain(m, "Sound ID...", OpenSoundId);
    PlacementAddPlain(m, "Sound Control...", OpenSoundControl);
}
void OpenSounds(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    eduiMenu* m = Sub(from, "Attached Sounds", 250, 300);
    for (u32 i = 0; i < VX_PARTICLE_SOUNDS; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Sound %u...", i + 1);
        // The id carries the slot to OpenSound, which numbers it from 1 in the title.
        Add(m, eduiItemCreate(i, kColours, 0, 0, OpenSound, name));
    }
}

void OnDefaultEnvelope(eduiMenu*, eduiItem*, u32) {
    if (VxParticleType* t = Target()) ParTypeDefaultCollisionEnvelope(t);
}
void OpenDamageFlags(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    eduiMenu* m = Sub(from, "Damage Flags", 200, 250);
    // The two toggles have different groups, where radio items share one, because an effect may
    // carry both flags.
    Toggle(m, F_GOOD, "Good", (t->damageFlags & 1) != 0, 1);
    Toggle(m, F_EVIL, "Evil", (t->damageFlags & 2) != 0, 2);
}
void OpenSpheres(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    eduiMenu* m = Sub(from, "Collision Spheres", 180, 300);
    // Limits are the particle sizes times 0.0001, as OnGradient uses when it stores an edit.
    GradientV(m, G_COLLISION, "Collision Envelope", t->collision, t->minSize * 0.0001f, t->maxSize * 0.0001f);
    Int(m, F_SPHERES, "Num Spheres", 0, 8, t->sphereCount);
    PlacementAddPlain(m, "Default Envelope", OnDefaultEnvelope);
}
void OpenTorus(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    eduiMenu* m = Sub(from, "Collision Torus", 250, 250);
    Float(m, F_TORUS_LIFE, "Torus Life", 0, 5 * S(), t->torusLife);
    Float(m, F_TORUS_MAJOR, "Base Major Radius", 0.01f, 0.01f + 5 * S(), t->torusMajor);
    Float(m, F_TORUS_MINOR, "Base Minor Radius", 0.01f, 0.01f + 5 * S(), t->torusMinor);
    GradientV(m, G_MAJOR, "Major Radius Envelope", t->torusMajorEnvelope, 0, 1);
    GradientV(m, G_MINOR1, "Minor Radius Envelope 1", t->torusMinorEnvelope1, 0, 1);
    GradientV(m, G_MINOR2, "Minor Radius Envelope 2", t->torusMinorEnvelope2, 0, 1);
}
void OpenDamage(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    eduiMenu* m = Sub(from, "Particle Damage", 250, 300);
    PlacementAddPlain(m, "Damage Flags...", OpenDamageFlags);
    PlacementAddPlain(m, "Collision Spheres...", OpenSpheres);
    PlacementAddPlain(m, "Collision Torus...", OpenTorus);
}

void OnScaleEffect(eduiMenu*, eduiItem*, u32) {
    s32 index = -1;
    // Scales the type itself, so its other placements are affected as well. The factor is the
    // editor setting from the item above this command.
    if (Target(&index)) VxParticleTypeScale(index, E().scaleFactor);
}
void OpenScale(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    eduiMenu* m = Sub(from, "Scale Effect", 180, 250);
    Float(m, F_SCALE_FACTOR, "Scale Factor", 0.1f, 10.0f, E().scaleFactor);
    PlacementAddPlain(m, "Scale Effect", OnScaleEffect);
}
void OpenInstance(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    const ParInstance* p = ParCurrentRunning();
    eduiMenu* m = Sub(from, "Instance Settings", 250, 300);
    // The limits are those of the 16-bit field that holds the priority.
    Int(m, F_BASE_PRI, "Base Priority", 0, 65535, p->basePriority);
    Toggle(m, F_DYNAMIC, "Dynamic Priority", p->dynamicPriority != 0);
    PlacementAddPlain(m, "Scale Effect...", OpenScale);
}

// Has its own call to the emitter, since this radio item does not pass through OnValue.
void OnSwitchType(eduiMenu*, eduiItem* item, u32) {
    ParInstance* p = const_cast<ParInstance*>(ParCurrentRunning());
    if (!p) return;
    p->switchType = (s32)item->id;
    VxParticleSetSwitch(p->handle, p->switchType, p->switchId, p->switchValue);
}
void OpenSwitchType(eduiMenu* from, eduiItem*, u32) {
    // Needs the placement but not its type, hence a plain check in place of TYPE_MENU.
    const ParInstance* p = ParCurrentRunning();
    if (!p) return;
    eduiMenu* m = Sub(from, "Switch Type", 180, 250);
    Add(m, eduiItemCreateRadio(0, kColours, p->switchType == 0, 1, OnSwitchType, "None"));
    Add(m, eduiItemCreateRadio(1, kColours, p->switchType == 1, 1, OnSwitchType, "Global Switch"));
}
void OpenSwitch(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    const ParInstance* p = ParCurrentRunning();
    eduiMenu* m = Sub(from, "Switch Menu", 180, 250);
    PlacementAddPlain(m, "Switch Type...", OpenSwitchType);
    Int(m, F_SWITCH_ID, "Switch ID", -1, 128, p->switchId);
    Float(m, F_SWITCH_VAR, "Switch Var", 0, 20, p->switchValue);
}

void OnDrawFlag(eduiMenu*, eduiItem* item, u32) {
    s32 index = -1;
    if (Target(&index)) ParTypeSetDrawFlag(index, (u8)item->id, P().currentPlacement);
}
void OpenDrawFlag(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    eduiMenu* m = Sub(from, "Draw Flag", 180, 300);
    const struct {
        u8 flag;
        const char* name;
    } rows[] = {{VX_PARTICLE_DRAW_BEFORE_FOG, "Before Fog"}, {VX_PARTICLE_DRAW_AFTER_FOG, "After Fog"},
                {VX_PARTICLE_DRAW_SUPER_EARLY, "Super Early"}, {VX_PARTICLE_DRAW_PANEL, "Panel Mode"}};
    for (const auto& r : rows) Add(m, eduiItemCreateRadio(r.flag, kColours, t->drawFlag == r.flag, 1, OnDrawFlag, r.name));
}
// Opens without a placement too. In that case it holds just the master test switch, which belongs
// to the particle system as a whole.
void OpenRender(eduiMenu* from, eduiItem*, u32) {
    eduiMenu* m = Sub(from, "Render Settings", 250, 250);
    const ParInstance* p = ParCurrentRunning();
    VxParticleType* t = Target();
    if (p && t) {
        // The draw flag is tied to the blend mode: glass does not get the choice.
        PlacementAddPlain(m, "Draw Flag...", OpenDrawFlag, t->blendMode != VX_PARTICLE_BLEND_GLASS);
        Toggle(m, F_CUT_SCENES, "Disable in Cut-Scenes", t->disableInCutScenes != 0);
        Int(m, F_GROUP, "Group ID", 0, 32, p->groupId);
    }
    Int(m, F_MASTER, "Master Test Switch", 0, 32, g_vxParticle.masterTestSwitch);
}

// Sets the particle system's mask to a single level, which lets one level be watched alone. It
// does not alter the mask of any placement.
void OnDetailLevel(eduiMenu*, eduiItem* item, u32) { g_vxParticle.detailMask = (u8)item->id; }
void OpenDetailTest(eduiMenu* from, eduiItem*, u32) {
    eduiMenu* m = Sub(from, "Detail Level Test", 250, 250);
    Float(m, F_TEST_THINNING, "Thinning Level", 1, 10, g_vxParticle.thinningLevel);
    // With several bits set, as in a mask of 7, none of the three radio items is ticked.
    const u8 d = g_vxParticle.detailMask;
    Add(m, eduiItemCreateRadio(4, kColours, d == 4, 1, OnDetailLevel, "High Detail"));
    Add(m, eduiItemCreateRadio(2, kColours, d == 2, 1, OnDetailLevel, "Medium Detail"));
    Add(m, eduiItemCreateRadio(1, kColours, d == 1, 1, OnDetailLevel, "Low Detail"));
}
void OpenDetail(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    const ParInstance* p = ParCurrentRunning();
    eduiMenu* m = Sub(from, "Detail Level Settings", 250, 250);
    Float(m, F_THINNING, "Maximum Thinning", 1, 10, t->maxThinning);
    // Each level has a group of its own because all three may be on together, as they are in a new
    // placement.
    Toggle(m, F_HIGH, "High Detail", (p->detailMask & 4) != 0, 1);
    Toggle(m, F_MEDIUM, "Medium Detail", (p->detailMask & 2) != 0, 2);
    Toggle(m, F_LOW, "Low Detail", (p->detailMask & 1) != 0, 3);
    PlacementAddPlain(m, "Detail Level Test...", OpenDetailTest);
}

void OnSort(eduiMenu*, eduiItem* item, u32) {
    s32 index = -1;
    // The open menus were built for the old sort, so they go. The item can still be read on the
    // next line because closing merely retires its menu.
    CloseTree();
    if (Target(&index)) ParTypeSetSortType(index, (u8)item->id, P().currentPlacement);
}
void OpenSort(eduiMenu* from, eduiItem*, u32) {
    TYPE_MENU(t);
    eduiMenu* m = Sub(from, "GenSort Type", 180, 250);
    const bool glass = t->blendMode == VX_PARTICLE_BLEND_GLASS;
    const struct {
        u8 sort;
        const char* name;
    } rows[] = {{VX_PARTICLE_SORT_NORMAL, "Normal"},        {VX_PARTICLE_SORT_RADIAL, "Radial"},
                {VX_PARTICLE_SORT_RADIAL_ROTOR, "Radial Rotor"}, {VX_PARTICLE_SORT_SPHEROID, "Spheroid"},
                {VX_PARTICLE_SORT_BOUNCE_Y, "BounceY"},      {VX_PARTICLE_SORT_BOUNCE_XZ, "BounceXZ"},
                {VX_PARTICLE_SORT_IMPROVED_RADIAL, "Improved Radial"}, {VX_PARTICLE_SORT_STAR_RADIAL, "Star Radial"}};
    for (const auto& r : rows) {
        // For a glass effect the other sorts stay visible but grey and without a callback, so
        // choosing one does nothing.
        const bool offered = !glass || r.sort == VX_PARTICLE_SORT_NORMAL || r.sort == VX_PARTICLE_SORT_SPHEROID;
        if (offered) Add(m, eduiItemCreateRadio(r.sort, kColours, t->sortType == r.sort, 1, OnSort, r.name));
        else Add(m, eduiItemCreate(r.sort, kPlacementGrey, 0, 0, nullptr, r.name));
    }
}

// ---- lists, types and the data menu --------------------------------------------

s32 SlotOfKind(u8 kind) {
    // Any kind other than character or level falls to the general slot.
    return kind == PAR_LIST_CHAR ? P().charSlot : (kind == PAR_LIST_LEVEL ? P().levelSlot : P().generalSlot);
}

s32 LowestOfKind(u8 kind) {
    // Index 0 is not a usable type, so the search starts at 1. An empty list gives -1, which
    // leaves the editor with no current type and nothing for Cross to place.
    for (s32 i = 1; i < VX_PARTICLE_MAX_TYPES; ++i)
        if (const VxParticleType* t = VxParticleTypeGet(i))
            if (t->listKind == kind) return i;
    return -1;
}

int CountOfKind(u8 kind) {
    int n = 0;
    for (s32 i = 1; i < VX_PARTICLE_MAX_TYPES; ++i)
        if (const VxParticleType* t = VxParticleTypeGet(i)) n += t->listKind == kind;
    return n;
}

void OnEffectList(eduiMenu*, eduiItem* item, u32) {
    const u8 kind = (u8)item->id;
    // Picking the list that is already shown keeps the current type; otherwise it would jump to
    // the lowest one.
    if (kind == E().listKind) return;
    E().listKind = kind;
    P().currentType = LowestOfKind(kind);
}
void OpenEffectList(eduiMenu* from, eduiItem*, u32) {
    eduiMenu* m = Sub(from, "Effect List", 180, 250);
    const u8 k = E().listKind;
    Add(m, eduiItemCreateRadio(PAR_LIST_GENERAL, kColours, k == PAR_LIST_GENERAL, 1, OnEffectList, "General"));
    Add(m, eduiItemCreateRadio(PAR_LIST_LEVEL, kColours, k == PAR_LIST_LEVEL, 1, OnEffectList, "Level"));
    Add(m, eduiItemCreateRadio(PAR_LIST_CHAR, kColours, k == PAR_LIST_CHAR, 1, OnEffectList, "Char"));
}

void OnPickType(eduiMenu*, eduiItem* item, u32) {
    P().currentType = (s32)item->id;
    CloseTree();
}
void OnAddEffect(eduiMenu*, eduiItem*, u32) {
    ParEditorAddType();
    CloseTree();
}
void OpenTypes(eduiMenu* from, eduiItem*, u32) {
    char name[32];
    std::snprintf(name, sizeof name, "Particle Types (%d)", CountOfKind(E().listKind));
    eduiMenu* m = Sub(from, name, 180, 250);
    if (!m) return;
    for (s32 i = 1; i < VX_PARTICLE_MAX_TYPES; ++i) {
        const VxParticleType* t = VxParticleTypeGet(i);
        if (!t || t->listKind != E().listKind) continue;
        // The id is the type's index, so sorting the items by name later does not change which
        // type is picked.
        eduiItem* item = eduiItemCreateRadio((u32)i, TypeUsed(i) ? kColours : kUnused, P().currentType == i, 1,
                                             OnPickType, t->name);
        Add(m, item);
        if (item && P().currentType == i) m->current = item;
    }
    // Sorting comes before the prepend, or "Add Effect" would be sorted in among the names.
    eduiMenuSortItems(m);
    if (eduiItem* add = eduiItemCreate(0, kColours, 0, 0, OnAddEffect, "Add Effect")) eduiMenuPrependItem(m, add);
}

void OnTypeName(eduiMenu*, eduiItem* item, u32) {
    VxParticleType* t = VxParticleTypeGet(P().currentType);
    const eduiItemText* text = reinterpret_cast<const eduiItemText*>(item);
    // While the text is empty the type keeps its old name.
    if (!t || !text->text[0]) return;
    // The whole field is cleared, so no tail of a longer old name remains. Copying at most one
    // byte less than the field leaves a terminating zero.
    std::memset(t->name, 0, sizeof t->name);
    std::memcpy(t->name, text->text, strnlen(text->text, VX_PARTICLE_NAME_SIZE - 1));
}
// An empty name cannot be confirmed: the menu stays with a message.
void TypeNameBack(eduiMenu* menu, eduiMenu*) {
    const eduiItemText* text = menu->first ? reinterpret_cast<const eduiItemText*>(menu->first) : nullptr;
    if (text && !text->text[0]) {
        Message(menu, "Name Duplicate", 0);
        return;
    }
    eduiMenuDestroy(menu);
}
void OpenTypeName(eduiMenu* from, eduiItem*, u32) {
    const VxParticleType* t = VxParticleTypeGet(P().currentType);
    if (!t) return;
    eduiMenu* m = Sub(from, "Type Name", 250, 250);
    if (!m) return;
    m->back = TypeNameBack;
    eduiItem* item = eduiItemCreateText(0, kColours, OnTypeName, "Type Name");
    if (eduiItemText* text = reinterpret_cast<eduiItemText*>(item)) {
        std::snprintf(text->text, sizeof text->text, "%s", t->name);
        // Matches the number of characters OnTypeName can store.
        text->maxLength = VX_PARTICLE_NAME_SIZE - 1;
    }
    Add(m, item);
}

void OnDeleteEffect(eduiMenu*, eduiItem*, u32) {
    ParEditorDeleteType(P().currentType);
    P().currentType = -1;
}
void OnCopyEffect(eduiMenu*, eduiItem*, u32) { ParEditorCopyType(); }
void OnSaveList(eduiMenu* menu, eduiItem*, u32) {
    const char* text = nullptr;
    // A text supplied by the save call is shown in preference to the general messages.
    const int ok = ParFileSaveList(E().listKind, &text);
    Message(menu, text ? text : (ok ? "Saved OK" : "File Save Error"), ok);
}
void OnLoadAll(eduiMenu* menu, eduiItem*, u32) {
    const char* text = nullptr;
    const int ok = ParFileLoadAll(&text);
    Message(menu, text ? text : "Loaded OK", ok);
}

const char* ListName(u8 kind) {
    return kind == PAR_LIST_LEVEL ? "Level List" : (kind == PAR_LIST_CHAR ? "Char List" : "General List");
}
void OnCut(eduiMenu*, eduiItem*, u32) {
    VxParticleType* t = VxParticleTypeGet(P().currentType);
    if (!t) return;
    // Cutting changes the list mark and nothing else. The type keeps its index, so placements that
    // refer to it are not disturbed.
    t->listKind = PAR_LIST_CLIPBOARD;
    E().clipboardType = P().currentType;
}
void OnPaste(eduiMenu*, eduiItem*, u32) {
    // The type joins the list shown now, which need not be the one it was cut from. The clipboard
    // is emptied either way.
    if (VxParticleType* t = VxParticleTypeGet(E().clipboardType)) t->listKind = E().listKind;
    E().clipboardType = -1;
}
void OnEmptyClipboard(eduiMenu*, eduiItem*, u32) {
    // Deleting a type can alter the current type, so it is noted first. It is put back if it still
    // exists: with 4 current and 7 on the clipboard, 4 remains; if both are 7, there is nothing to
    // restore.
    const s32 keep = P().currentType;
    ParEditorDeleteType(E().clipboardType);
    E().clipboardType = -1;
    if (keep != -1 && VxParticleTypeGet(keep)) P().currentType = keep;
}
void OpenClipboard(eduiMenu* from, eduiItem*, u32) {
    const VxParticleType* t = VxParticleTypeGet(P().currentType);
    if (!t) return;
    eduiMenu* m = Sub(from, "Clipboard Menu", 300, 250);
    char text[64];
    const VxParticleType* clip = VxParticleTypeGet(E().clipboardType);
    // The clipboard holds one type, so the menu offers either the cut or the paste and empty
    // commands, not both.
    if (!clip) {
        std::snprintf(text, sizeof text, "Cut %s from %s", t->name, ListName(E().listKind));
        PlacementAddPlain(m, text, OnCut);
    } else {
        std::snprintf(text, sizeof text, "Paste %s into %s", clip->name, ListName(E().listKind));
        PlacementAddPlain(m, text, OnPaste);
        PlacementAddPlain(m, "Empty Clipboard", OnEmptyClipboard);
    }
}

void OpenOrphans(eduiMenu* from, eduiItem*, u32) {
    eduiMenu* m = Sub(from, "Orphan List", 180, 250);
    for (const ParInstance& p : ParInstances) {
        // An orphan is a placement whose entry is in use but whose type index is -1; the stored
        // type name is all that tells what it was.
        if (p.handle == PAR_HANDLE_FREE || p.typeIndex != -1) continue;
        char name[VX_PARTICLE_NAME_SIZE];
        std::memcpy(name, p.typeName, sizeof name);
        // Forces an end to the string, as the stored name may fill the whole field.
        name[VX_PARTICLE_NAME_SIZE - 1] = 0;
        eduiItem* item = eduiItemCreate(0, kColours, 0, 0, nullptr, name);
        if (item) item->alignment = EDUI_ALIGN_LEFT;
        Add(m, item);
    }
}
void OnDeleteOrphans(eduiMenu*, eduiItem*, u32) {
    // Goes over the whole table by index, since ParPlacementDelete takes one and the free entries
    // can lie anywhere.
    for (s32 i = 0; i < PAR_MAX_PLACEMENTS; ++i)
        if (ParInstances[i].handle != PAR_HANDLE_FREE && ParInstances[i].typeIndex == -1) ParPlacementDelete(i);
    ParOrphanCount = 0;
}
void OnQuickDelete(eduiMenu* menu, eduiItem* item, u32) {
    ParEditorDeleteType((s32)item->id);
    // The item leaves the menu before it is freed, so the menu does not keep a link to it. The
    // menu stays open for the next deletion.
    eduiMenuRemoveItem(menu, item);
    eduiItemFree(menu, item);
}
void OpenQuickDelete(eduiMenu* from, eduiItem*, u32) {
    eduiMenu* m = Sub(from, "Quick Delete", 180, 250);
    for (s32 i = 1; i < VX_PARTICLE_MAX_TYPES; ++i) {
        const VxParticleType* t = VxParticleTypeGet(i);
        if (!t || t->listKind != E().listKind) continue;
        // The colour warns which types still have running placements; choosing one of those
        // affects them too.
        Add(m, eduiItemCreate((u32)i, TypeUsed(i) ? kColours : kUnused, 0, 0, OnQuickDelete, t->name));
    }
}
void OnInfoStyle(eduiMenu*, eduiItem* item, u32) { E().infoStyle = (int)item->id; }
void OpenInfoStyle(eduiMenu* from, eduiItem*, u32) {
    eduiMenu* m = Sub(from, "Info Box Style", 180, 250);
    Add(m, eduiItemCreateRadio(0, kColours, E().infoStyle == 0, 1, OnInfoStyle, "Normal"));
    Add(m, eduiItemCreateRadio(1, kColours, E().infoStyle == 1, 1, OnInfoStyle, "Co-ordinates"));
}

void OpenData(eduiMenu* from, eduiItem*, u32) {
    eduiMenu* m = Sub(from, "Data Menu", 180, 250);
    // The entries reflect the state at opening: commands on a type need a current one, and the
    // orphan commands appear while there are orphans.
    const bool type = VxParticleTypeGet(P().currentType) != nullptr;
    PlacementAddPlain(m, "Type Name...", OpenTypeName);
    if (type) PlacementAddPlain(m, "Delete Effect", OnDeleteEffect);
    if (type) PlacementAddPlain(m, "Copy Effect", OnCopyEffect);
    static const char* const saves[] = {"Save General list", "Save Level list", "Save Char list"};
    const u8 k = E().listKind;
    // Saving covers the list shown and is labelled with it, while the load below reads all of
    // them.
    PlacementAddPlain(m, saves[k == PAR_LIST_LEVEL ? 1 : (k == PAR_LIST_CHAR ? 2 : 0)], OnSaveList);
    PlacementAddPlain(m, "Load all from file", OnLoadAll);
    if (type) PlacementAddPlain(m, "Clipboard...", OpenClipboard);
    if (ParOrphanCount > 0) {
        PlacementAddPlain(m, "List Orphans...", OpenOrphans);
        PlacementAddPlain(m, "Delete Orphans", OnDeleteOrphans);
    }
    PlacementAddPlain(m, "Quick Delete Types...", OpenQuickDelete);
    PlacementAddPlain(m, "Info Box Style...", OpenInfoStyle);
}

// ---- settings and test pages ------------------------------------------------------

void OpenSuperScale(eduiMenu* from, eduiItem*, u32) {
    // Menus fix their limits when built, so a new scale shows in value menus opened after the
    // change.
    Int(Sub(from, "Super Scale", 180, 300), F_SUPER_SCALE, "Super Scale", 1, 100, E().superScale);
}
void OnDpad(eduiMenu*, eduiItem* item, u32) { E().dpadMode = (int)item->id; }
void OpenDpad(eduiMenu* from, eduiItem*, u32) {
    // The order is that of the dpadMode numbers, 0 to 3.
    static const char* const names[] = {"Emitter Rotate", "Gravity Rotate", "Offset", "Reflections"};
    eduiMenu* m = Sub(from, "Dpad Mode", 180, 250);
    for (u32 i = 0; i < 4; ++i) Add(m, eduiItemCreateRadio(i, kColours, E().dpadMode == (int)i, 1, OnDpad, names[i]));
}
void OnPage(eduiMenu*, eduiItem* item, u32) {
    // The id packs two numbers: the page in the low four bits and the action above them. "Clear
    // Page 2" is (2 << 4) | 2 = 34, which gives slot 2 and action 2.
    const s32 slot = (s32)(item->id & 0xF), what = (s32)(item->id >> 4);
    if (what == 0) ParListStartPending(slot);
    else if (what == 1) ParListRelease(slot);
    else ParListDiscard(slot);
}
void OpenPages(eduiMenu* from, eduiItem*, u32) {
    eduiMenu* m = Sub(from, "Test Page Menu", 180, 250);
    static const char* const verbs[] = {"Start", "Stop", "Clear"};
    for (u32 what = 0; what < 3; ++what)
        for (u32 page = 1; page <= 2; ++page) {
            char name[32];
            std::snprintf(name, sizeof name, "%s Page %u", verbs[what], page);
            // Packs the id as OnPage unpacks it. Four bits leave room for pages up to 15.
            Add(m, eduiItemCreate((what << 4) | page, kColours, 0, 0, OnPage, name));
        }
}
void OnReset(eduiMenu*, eduiItem*, u32) {
    for (ParInstance& p : ParInstances)
        if (ParPlacementRunning(&p)) {
            // Releasing stops the emitter, and the pending mark then keeps the entry in use, so
            // that ParPlacementStartAll can start it afresh. A free mark would give the placement
            // up.
            VxParticleRelease(&p.handle);
            p.handle = PAR_HANDLE_PENDING;
        }
    ParPlacementStartAll();
}
void OnSnap(eduiMenu*, eduiItem* item, u32) { E().snap = (item->flags & EDUI_ITEM_TICKED) != 0; }
void OnJump(eduiMenu*, eduiItem* item, u32) {
    eduiCameraSet(&E().gameLocation, 0, 0);
    // The camera's offset is cleared so that the jump ends on the game location itself.
    eduiCameraGetRecord()->offset = {0, 0, 0};
    // The item is a command, so a tick left by choosing it is taken away.
    item->flags &= (u8)~EDUI_ITEM_TICKED;
}

// Backing out of Options closes the tree but does not destroy the menu, unlike the submenus' back
// functions.
void OptionsBack(eduiMenu*, eduiMenu*) { CloseTree(); }

}  // namespace

eduiMenu* ParMenusBuild() {
    // A second call returns the menu already built, so there is one Options menu at a time.
    if (g_options) return g_options;
    g_options = eduiMenuCreate(PLACEMENT_MENU_X, PLACEMENT_MENU_Y, 250, 300, 0, OptionsBack, "Options");
    eduiMenu* m = g_options;
    if (!m) return nullptr;
    const struct {
        const char* name;
        eduiItemFunc open;
    } rows[] = {{"Effect List...", OpenEffectList},        {"Particle Type...", OpenTypes},
                {"Data Menu...", OpenData},                {"GenSort Type...", OpenSort},
                {"Particle Colour...", OpenColour},        {"Particle Texture...", OpenTexture},
                {"Emitter Settings...", OpenEmitter},      {"Particle Size...", OpenSize},
                {"Particle Rotation...", OpenRotation},    {"Particle Jibber...", OpenJibber},
                {"Particle Bounces...", OpenBounces},      {"Attached Sounds...", OpenSounds},
                {"Particle Damage...", OpenDamage},        {"Instance Settings...", OpenInstance},
                {"Super Scale...", OpenSuperScale},        {"Dpad Mode...", OpenDpad},
                {"Switch Menu...", OpenSwitch},            {"Render Settings...", OpenRender},
                {"Detail Level Settings...", OpenDetail},  {"Test Page Menu...", OpenPages},
                {"Reset Particles", OnReset}};
    // The order of the rows is the order on screen. Entries that need a placement are listed
    // regardless; their open functions check for it.
    for (const auto& r : rows) PlacementAddPlain(m, r.name, r.open);
    Add(m, eduiItemCreateToggle(0, kColours, E().snap, 0, OnSnap, "Snap"));
    PlacementAddPlain(m, "Jump To Game Location", OnJump);
    return m;
}

void ParMenusDestroy() {
    if (!g_options) return;
    // Retires Options with whatever hangs from it, and the flush then frees at once, without
    // waiting for another frame. The pointer is cleared last, so ParMenusBuild can build anew.
    PlacementMenuRetire(g_options);
    PlacementMenusFlush();
    g_options = nullptr;
}

eduiMenu* ParOptionsMenu() { return g_options; }

// Removes a type in a fixed order: selection, particle chunks, placements, then the table entry,
// and last the editor's references to it. An index of 0 or below, or one without a type, changes
// nothing.
void ParEditorDeleteType(s32 k) {
    VxParticleType* t = k > 0 ? VxParticleTypeGet(k) : nullptr;
    if (!t) return;
    // The selection is dropped first, as the placement it names may be deleted or handed to
    // another type below.
    if (P().currentPlacement >= 0 && ParInstances[P().currentPlacement].typeIndex == k) P().currentPlacement = -1;
    // Has to come before ParTypeRemove, while the type can still be reached.
    VxParticleTypeReleaseChunks(t);
    // A type of the same name elsewhere takes the placements over; without
    // one they go.
    const s32 other = VxParticleTypeLookup(t->name, PAR_SLOT_CHAR, k);
    if (other < 0)
        for (s32 i = 0; i < PAR_MAX_PLACEMENTS; ++i)
            if (ParInstances[i].handle != PAR_HANDLE_FREE && ParInstances[i].typeIndex == k) ParPlacementDelete(i);
    // Placements left in the table because a namesake exists are expected to come out of this call
    // pointing at it and pending; the loop below looks for exactly that.
    ParTypeRemove(k);
    if (other >= 0)
        for (s32 i = 0; i < PAR_MAX_PLACEMENTS; ++i) {
            ParInstance& p = ParInstances[i];
            if (p.typeIndex != other || p.handle != PAR_HANDLE_PENDING) continue;
            // The entry is marked free for the start call and, if no emitter came of it, pending
            // again. Without the last step a failed start would leave the placement looking like
            // an unused entry.
            p.handle = PAR_HANDLE_FREE;
            ParPlacementStart(i);
            if (p.handle == PAR_HANDLE_FREE) p.handle = PAR_HANDLE_PENDING;
        }
    // Neither the clipboard nor the current type may keep an index that a later new type could
    // take over.
    if (E().clipboardType == k) E().clipboardType = -1;
    if (P().currentType == k) P().currentType = -1;
    // The old selection may be gone, so the nearest placement within 1 is chosen, as in a normal
    // frame.
    ParPlacementSelectNearest(1.0f);
}

s32 ParEditorAddType() {
    const s32 k = VxParticleTypeFreeSlot();
    // No free slot or no storage gives -1, before anything has been changed.
    VxParticleType* t = k > 0 ? VxParticleTypeStorage(k) : nullptr;
    if (!t) return -1;
    *t = *VxParticleTemplate();
    std::snprintf(t->name, sizeof t->name, "New%d", (int)k);
    t->listKind = E().listKind;
    const s32 slot = SlotOfKind(E().listKind);
    t->listSlot = (u8)slot;
    // The set must be marked as used for its new type. The check keeps a slot number outside the
    // table from being written through.
    if (slot >= 0 && slot < VX_PARTICLE_SETS) VxParticleSets[slot].used = 1;
    // The type enters the table once its fields are filled. ParTypeUpdateCount takes an index, so
    // it has to follow this.
    VxParticleTypes[k] = t;
    ++VxParticleTypeCount;
    P().currentType = k;
    ParTypeUpdateCount(k);
    return k;
}

s32 ParEditorCopyType() {
    const VxParticleType* from = VxParticleTypeGet(P().currentType);
    const s32 k = from ? VxParticleTypeFreeSlot() : -1;
    VxParticleType* t = k > 0 ? VxParticleTypeStorage(k) : nullptr;
    if (!t) return -1;
    *t = *from;
    // The plain copy took over the source's curve pointer and shared emitters. They belong to the
    // source, so the copy starts without any, and its own curves are baked at the end.
    t->bakedCurves = nullptr;
    t->lastUse = 0.0f;
    for (u16& s : t->sharedEmitters) s = VX_PARTICLE_NO_EMITTER;
    // Twelve characters and a terminating zero; the three digits added below make fifteen.
    // "SmokePlumeLarge" copied to slot 7 becomes "SmokePlumeLa007".
    char base[13];
    std::memset(base, 0, sizeof base);
    std::memcpy(base, from->name, strnlen(from->name, 12));
    char name[32];
    std::snprintf(name, sizeof name, "%s%03d", base, (int)(k % 1000));
    std::memset(t->name, 0, sizeof t->name);
    std::memcpy(t->name, name, strnlen(name, VX_PARTICLE_NAME_SIZE - 1));
    VxParticleTypes[k] = t;
    ++VxParticleTypeCount;
    P().currentType = k;
    // Replaces the curves cleared above, if a baking function is installed. It runs after the type
    // is in the table and current.
    if (g_vxParticleHooks.bakeCurves) g_vxParticleHooks.bakeCurves(t);
    return k;
}

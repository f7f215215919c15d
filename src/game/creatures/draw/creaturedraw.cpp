// Creature drawing and the per-frame effects (see creaturedraw.h).
#include "game/creatures/draw/creaturedraw.h"

#include <algorithm>
#include <cmath>

#include "chardef/animinstance.h"
#include "chardef/charbasepose.h"
#include "chardef/characterdef.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/forms/creatureanim.h"
#include "chardef/creaturepoi.h"
#include "game/creatures/combat/creaturedamage.h"
#include "game/creatures/draw/creaturedrawvx.h"
#include "game/creatures/forms/creatureform.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/held/creatureheld.h"
#include "game/creatures/combat/creaturemelee.h"
#include "game/creatures/base/creaturemove.h"
#include "game/creatures/held/creaturesense.h"
#include "game/creatures/states/creatureupdate.h"
#include "game/creatures/base/creatureworld.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelmanager.h"
#include "game/shell/levelstate.h"
#include "game/shell/playview.h"
#include "game/shell/renderhooks.h"
#include "game/shell/renderobjectlights.h"
#include "game/shell/shellhandles.h"
#include "game/shell/vfxremap.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/world/managers/physman.h"
#include "game/world/records/physobj.h"
#include "gameapi/particle/vxparticleemit.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

// Draws a creature and runs its per-frame effects. CreatureDraw tests visibility and range, hooks
// the posing joints, draws the model that the drive mode and form select, then adds the meter bar,
// muzzle effects, shield and ground blob before it clears the hooks. The draw also leaves results
// on the creature, such as its model matrix, slam point, vehicle muzzle points and drawn bit.
// CreatureEffectsStep is separate from the draw and runs on timers and counters kept in the
// creature. PlayerShadowView aims the shadow view from the player's height above the ground and
// the camera's corner rays.
VuVec g_creatureLastMovingVelocity;
u8 g_creatureTwistOn = 1;
u32 g_creatureDrawShadowMaps = 0;
CreatureDamageFxLinks g_creatureDamageFx = {};
void (*g_creaturePedestrianPlayer)(const VuVec&, f32, const f32[3], u16) = nullptr;
void (*g_creatureDrawBlobShadow)(const VuVec&, f32, const VuVec&, f32, f32, f32) = nullptr;

namespace {

// Refilled by CreatureEggShieldsLookUp. Index 0 is drawn for side 1, index 1 for any other side.
ShellSpecial g_eggShields[2] = {nullptr, nullptr};  // red, blue

// Slots in the creature's effectIds, not effect ids themselves; a slot that holds -1 emits
// nothing.
constexpr s32 kSmokeCloud1 = 7, kSmokeCloud2 = 8;
constexpr s32 kChargeEffects[3] = {14, 15, 16};  // "Charge1" .. "Charge3"

// Rows 0 to 2 are the side, up and forward axes and row 3 is the position. The fourth word of a
// row is neither read nor written by these helpers.
VuVec Row(const VuMtx& m, int r) { return VuVec(m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]); }
void SetRow(VuMtx* m, int r, const VuVec& v) { m->m[4 * r] = v.x, m->m[4 * r + 1] = v.y, m->m[4 * r + 2] = v.z; }
// Row 3 is left alone, so a model grows or turns about its own position instead of moving.
void ScaleRows(VuMtx* m, f32 sx, f32 sy, f32 sz) {
    SetRow(m, 0, Row(*m, 0).Scale(sx));
    SetRow(m, 1, Row(*m, 1).Scale(sy));
    SetRow(m, 2, Row(*m, 2).Scale(sz));
}

// The field starts at bit 6, so the shift gives a small number: 0 draws the robot or vehicle
// model, anything else the transformation model.
u32 DriveMode(const Creature* c) { return (c->flags & CREATURE_DRIVE_MODE) >> 6; }
bool InVehicleForm(const Creature* c) { return (c->flags & CREATURE_VEHICLE_FORM) != 0; }

// The pose hooks the character library calls with the creature as user.
void TwistHook(AnimInstance*, VuMtx* joint, uintptr_t user, const VxQuat*) {
    // The user word is the creature pointer AddPoseHooks registered, so the creature must live as
    // long as the hook does.
    CreatureTwistJoint(joint, reinterpret_cast<Creature*>(user), nullptr);
}
void TiltHook(AnimInstance*, VuMtx* joint, uintptr_t user, const VxQuat*) {
    CreatureTiltJoint(joint, reinterpret_cast<Creature*>(user), nullptr);
}
void CopyHook(AnimInstance*, VuMtx* joint, uintptr_t user, const VxQuat*) {
    CreatureCopyJoint(joint, reinterpret_cast<Creature*>(user));
}

// Of the kinds 0 to 31, this leaves out 0, 6, 12, 13 and 17.
bool KindTwists(s32 k) { return (k >= 1 && k <= 5) || (k >= 7 && k <= 11) || (k >= 14 && k <= 16) || (k >= 18 && k <= 31); }

// The hooks serve a single draw: CreatureDraw adds them before the models and clears them at its
// end, so they do not pile up from frame to frame.
void AddPoseHooks(Creature* c) {
    AnimInstance* in = c->animInstance;
    const CharacterDef* d = c->characterDef;
    if (!in || !d) return;
    // A negative slot means the character has no such joint, and no hook is added for it.
    const s32 twist = d->jointSlots[1], tilt = d->jointSlots[2];
    if (c->flags2 & CREATURE_KIND_POSING) {
        if (KindTwists(c->characterKind) && twist >= 0) charbaseAddJointHook(in, twist, TwistHook, (uintptr_t)c);
        if (c->characterKind == KIND_WRENLOCK_TURRET && tilt >= 0) charbaseAddJointHook(in, tilt, TiltHook, (uintptr_t)c);
        // The bit is cleared after this draw's hooks are in, so the switch takes effect from the
        // next draw, which goes to the copy hook unless the bit has been set again.
        if (!g_creatureTwistOn) c->flags2 &= ~CREATURE_KIND_POSING;
    } else if (twist >= 0) {
        charbaseAddJointHook(in, twist, CopyHook, (uintptr_t)c);
    }
}

// The creature's light record to the renderer; the mirror image is lit from
// below, as its reflection is.
void HandLights(const RtlObjectLight& l, bool mirrored) {
    static_assert(RTL_OBJECT_LIGHTS == RENDER_OBJECT_LIGHTS, "the record's lights are the renderer's");
    // The directions are copied because the mirrored pass changes them, and the creature's own
    // record must stay as it is for the next draw.
    VxVec dirs[RTL_OBJECT_LIGHTS];
    for (int i = 0; i < RTL_OBJECT_LIGHTS; ++i) {
        dirs[i] = l.direction[i];
        if (mirrored) dirs[i].y = -dirs[i].y;
    }
    RenderSetObjectLights(dirs, l.colour, l.ambient);
}

VuVec CameraPosition() {
    // Without a camera hook the draw range is measured from the world origin.
    if (!g_shellRender.cameraView) return VuVec(0.0f, 0.0f, 0.0f);
    ShellViewCamera v{};
    g_shellRender.cameraView(&v);
    return VuVec::FromVxVec(v.position);
}

// The first match wins: an air vehicle form uses the fixed range even if the creature has its own,
// then comes the creature's own range, where 0 means unset, then the character's, rounded.
f32 DrawRange(const Creature* c) {
    if (InVehicleForm(c)) {
        const VehicleForm* f = CreatureGetVehicleForm(c);
        if (f && f->vehicle && f->vehicle->air) return CREATURE_AIR_DRAW_RANGE;
    }
    if (c->drawRange) return (f32)c->drawRange;
    return c->characterDef ? std::round(c->characterDef->drawDistance) : 0.0f;
}

// The pedestrian system's view of the player: where it is, how fast, how
// large (three values of its camera tuning row: on foot the first, third
// and fourth, in a model the second, fifth and sixth) and which way it faces.
void FeedPedestrians(Creature* c, const VuMtx& m, bool onFoot, bool vehicleModel) {
    if (!(c->flags2 & CREATURE_BEHAVIOUR_PLAYER) || !g_creaturePedestrianPlayer) return;
    const VuVec at = onFoot ? CreatureBodyOrigin(c) : Row(m, 3);
    // A speed of 20 gives 0.2 + 1.0 = 1.2 normally, but 0.2 + 0.1 = 0.3 for the vehicle model,
    // whose speed counts a tenth.
    const f32 speed = 0.2f + CreatureGetSpeed(c) * 0.05f * (vehicleModel ? 0.1f : 1.0f);
    // The clamp keeps a camera class outside the table from reading past its rows.
    const f32* row = g_cameraTuning[std::clamp(c->cameraClass, 0, CAMERA_TUNING_ROWS - 1)];
    const f32 size[3] = {onFoot ? row[0] : row[1], onFoot ? row[2] : row[4], onFoot ? row[3] : row[5]};
    const VuVec fwd = Row(m, 2);
    // Off foot the heading comes from the matrix as drawn, after the caller's half turn. The model
    // scale does not matter, as the angle depends on the ratio of x and z.
    const u16 heading = onFoot ? c->heading : (u16)VxAngAtan2(fwd.x, fwd.z);
    g_creaturePedestrianPlayer(at, speed, size, heading);
}

// The model of the current drive mode and form at its matrix; 1 when it
// was on screen, 0 when not, -1 when nothing was drawn.
s32 DrawModels(Creature* c, u32 pass) {
    const CharacterDef* d = c->characterDef;
    const f32 s = d->scale;
    const u32 mode = DriveMode(c);
    // Bit 0 is all the model draws receive; CreatureDraw handles the sign and the force bit
    // itself.
    const int flags = (int)(pass & 1u);
    VuMtx m = VxMtxIdentity;
    if (mode == 0 && InVehicleForm(c)) {
        const VehicleForm* f = CreatureGetVehicleForm(c);
        // A wreck returns -1 and not 0, because CreatureDraw clears the drawn bit on 0 alone: a
        // wreck still counts as drawn.
        if (!f || f->IsWrecked()) return -1;
        m = f->GetMatrix();
        // The offset is a point in the vehicle's own axes, so it is carried into the world before
        // the rows are scaled and turned; afterwards it would be scaled and turned too.
        const VuVec offset = c->models.modelVecA.TransformedBy(m);
        m.SetTrans(offset);
        // Negating the side and forward rows together is a half turn about the up axis. Negating
        // one alone would mirror the model.
        ScaleRows(&m, -s, s, -s);
        FeedPedestrians(c, m, false, true);
        const int drew = charbaseDrawInstance(c->models.vehicleModelInstance, &m, nullptr, nullptr, flags, nullptr);
        // The muzzle points are refreshed here alone, so a vehicle out of draw range keeps those
        // of its last draw.
        CreatureVehicleMuzzles(c, m);
        return drew ? 1 : 0;
    }
    if (mode == 2) {
        const VehicleForm* f = CreatureGetVehicleForm(c);
        m = f ? f->GetMatrix() : CreatureGetMatrix(c);
        SetRow(&m, 0, Row(m, 0).Negate());
        SetRow(&m, 2, Row(m, 2).Negate());
        ScaleRows(&m, s, s, s);
        // Unlike modelVecA, this offset is added along the world axes and does not turn with the
        // model.
        m.SetTrans(Row(m, 3).Add(c->models.modelVecB));
        FeedPedestrians(c, m, false, false);
        return charbaseDrawInstance(c->models.transformModelInstance, &m, nullptr, nullptr, flags, nullptr) ? 1 : 0;
    }
    if (mode != 0) {
        CreatureTransformMatrix(c, &m);
        // The sparks get the side axis before the model scale is applied to it.
        CreatureScrapeSparks(c, Row(m, 0));
        ScaleRows(&m, s, s, s);
        FeedPedestrians(c, m, false, false);
        return charbaseDrawInstance(c->models.transformModelInstance, &m, nullptr, nullptr, flags, nullptr) ? 1 : 0;
    }
    m = CreatureGetMatrix(c);
    if (c->characterKind == KIND_QUILLAX) {
        // The up axis closes a twentieth of the gap to the ground normal at each draw, so a sudden
        // change of slope tilts the body gradually. The step counts draws, not time.
        c->groundUp = VuVecLerpClamped(c->groundUp, c->groundNormal, 0.05f);
        VuVec up = c->groundUp;
        up.Normalise();
        VuVec side, fwd = Row(m, 2);
        // Up is kept, the side is made square to it, and forward is rebuilt from both, so the body
        // leans with the slope while still facing its heading.
        side.Cross(up, fwd);
        side.Normalise();
        fwd.Cross(side, up);
        SetRow(&m, 0, side.Negate());
        SetRow(&m, 1, up);
        SetRow(&m, 2, fwd.Negate());
        VxMtxOrthonormalise(&m);
    } else {
        ScaleRows(&m, s, s, s);
    }
    m.SetTrans(CreatureBodyOrigin(c));
    // SlamPoint inverts this matrix later in the same draw. The vehicle and transformation
    // branches return earlier and leave the last robot matrix in place.
    c->modelMatrix = m;
    FeedPedestrians(c, m, true, false);
    return charbaseDrawInstance(c->animInstance, &m, nullptr, nullptr, flags, nullptr) ? 1 : 0;
}

// Must run after DrawModels, which stores the model matrix used here. When the slam event is not
// current or no slam is counted, the old point stays.
void SlamPoint(Creature* c) {
    const CreatureEventRecord& r = c->events[EVENT_SLAM];
    if (!CreatureEventCurrent(r) || c->slamCount <= 0 || !c->animInstance) return;
    // The record's point as the handler wrote it, in model space: the landing
    // carries it into the world by the model matrix.
    VuMtx inverse;
    VxMtxInvert(&inverse, &c->modelMatrix);
    c->slamPoint = Row(r.matrix, 3).TransformedBy(inverse);
}

// Bit 0x8 shows the bar in any form. Otherwise it needs the vehicle form, bit 0x1 set, bit 0x2
// clear, and either bit 0x4 or a meter not yet full: with 0x1 alone, 3 of 10 shows and 10 of 10
// does not.
bool MeterShown(const Creature* c) {
    const TransformAdvice& a = c->transformAdvice;
    if (a.adviceFlags & 0x8) return true;
    if (!InVehicleForm(c)) return false;
    return (a.adviceFlags & 0x1) && !(a.adviceFlags & 0x2) && ((a.adviceFlags & 0x4) || a.meterElapsed != a.meterTotal);
}

void MeterBar(Creature* c) {
    if (!g_shellHud.addStatBar || !MeterShown(c)) return;
    const TransformAdvice& a = c->transformAdvice;
    const s32 mode = DriveMode(c) ? 1 : InVehicleForm(c) ? 3 : 4;
    // The body height is the fallback when the current mode has no model instance or its bounds
    // cannot be read.
    f32 height = c->body.height;
    void* scene = nullptr;
    CharJointObj obj{};
    if (const AnimInstance* in = CreatureGetModeInstance(c, mode); in && charbaseInstanceJointObj(in, &scene, &obj))
        height = obj.boundsMax[1] * (c->characterDef ? c->characterDef->scale : 1.0f);
    // A zero or negative time gives q = 0, which avoids the division and shows a full bar. The bar
    // shows what is left: 3 of 10 gives 0.7.
    const f32 q = a.meterElapsed > 0.0f && a.meterTotal > 0.0f ? a.meterElapsed / a.meterTotal : 0.0f;
    const VuVec at = VuVec::FromVxVec(c->aiBody.position);
    g_shellHud.addStatBar(&at, height, 1.0f - q, 1, 3, 1.0f, 1);
}

// The muzzle effects each weapon copy started follow the creature; a slot
// whose effect stopped is free again.
void WeaponEffects(Creature* c) {
    for (int w = 0; w < CREATURE_WEAPONS; ++w) {
        WeaponDef& weapon = c->weapons[w];
        // Only a copy made for this creature starts effects; an empty slot's
        // zero words name no effect.
        if (weapon.owner != c) continue;
        // The handles and counters are copied into a temporary list, stepped there, and copied
        // back below.
        CreatureVfxAttachList list{};
        list.owner = c;
        list.velocity = CreatureGetBody(c) && CreatureGetBody(c)->mass ? CreatureGetBody(c)->mass->linearVelocity
                                                                       : VuVec(0.0f, 0.0f, 0.0f);
        static_assert(WEAPON_MUZZLE_SLOTS == CREATURE_ATTACHED_VFX, "a copy's muzzle slots are its attachment list");
        bool any = false;
        for (int i = 0; i < CREATURE_ATTACHED_VFX; ++i) {
            list.entries[i] = weapon.muzzleEffectHandles[i];
            list.counters[i] = c->weaponVfxCounters[w][i];
            any = any || list.entries[i] != CREATURE_ATTACHED_NONE;
        }
        if (!any) continue;
        CreatureAttachedVfx(&list);
        for (int i = 0; i < CREATURE_ATTACHED_VFX; ++i) {
            // A slot is released only when the step has just emptied it; handles still in use are
            // left as they are.
            if (list.entries[i] == CREATURE_ATTACHED_NONE && weapon.muzzleEffectHandles[i] != CREATURE_ATTACHED_NONE) {
                weapon.muzzleEffectHandles[i] = CREATURE_ATTACHED_NONE;
                weapon.muzzleEffectUsed[i] = 0;
            }
            c->weaponVfxCounters[w][i] = list.counters[i];
        }
    }
}

void ShadowBlob(Creature* c) {
    // The flag is a request for one draw: it is cleared below, so whoever wants the blob must set
    // it again before the next draw.
    const f32 target = (c->flags & CREATURE_SHADOW_BLOB) ? 1.0f : 0.0f;
    // The fade covers half the remaining gap every 0.25 s whatever the frame rate: a frame of 0.25
    // s gives k = 1 - 0.5 = 0.5.
    const f32 k = 1.0f - std::exp2(-GameFrameTime / 0.25f);
    c->shadowFade += (target - c->shadowFade) * k;
    if (c->shadowFade > 0.01f) {
        c->shadowSize = std::clamp(c->shadowSize, CREATURE_SHADOW_MIN, CREATURE_SHADOW_MAX);
        if (g_creatureDrawBlobShadow) {
            const VuVec size(c->shadowSize, c->shadowSize, c->shadowSize);
            g_creatureDrawBlobShadow(CreatureGetPosition(c), 100.0f, size, c->shadowFade, 0.0f, 2000.0f);
        }
    }
    c->flags &= ~CREATURE_SHADOW_BLOB;
}

}  // namespace

// The vehicle weapon part rides the vehicle model: its first two locators
// in the part's current pose, turned half a turn past the heading and moved
// to the part, are where the vehicle's shots leave.
void CreatureVehicleMuzzles(Creature* c, const VuMtx& vehicle) {
    // Without a weapon part, neither the points nor their count change.
    AnimInstance* part = c->characterDef->vehicleWeaponPart ? c->extraPart.instance : nullptr;
    if (!part) return;
    part->matrix = vehicle;
    const VuVec at = Row(part->matrix, 3);
    int i = 0;
    for (; i < 2; ++i) {
        VuMtx l;
        // Stopping at the first missing locator means the count covers the valid points from index
        // 0 on.
        if (!charbaseInstanceLocator(part, i, &l)) break;
        const VuVec local = Row(l, 3);
        VuVec turned;
        // The cast wraps the sum to one full turn, so 0xC000 + 0x8000 becomes 0x4000. With heading
        // 0, a locator at x 100 lands at x -100 from the part.
        VxVecRotateY(&turned, &local, (VxAngle)(u16)(c->heading + 0x8000));
        c->vehicleMuzzles[i] = turned.Add(at);
    }
    c->vehicleMuzzleCount = i;
}

void CreatureEggShieldsLookUp() {
    for (int i = 0; i < 2; ++i) {
        // Cleared before the search, so a level without this special does not keep the handle of
        // the level before.
        g_eggShields[i] = nullptr;
        ShellSpecial s = nullptr;
        if (LevelFindSpecial(&s, i == 0 ? "redEggShield" : "blueEggShield", 0, false)) g_eggShields[i] = s;
    }
}

// The early returns all come before AddPoseHooks, so no hook outlives a skipped draw. They also
// leave the drawn bit as it was.
void CreatureDraw(Creature* c, s32 pass) {
    const CharacterDef* d = c ? c->characterDef : nullptr;
    // Both hidden bits must be set; a creature with just one of them is still drawn.
    if (!d || d->loadState != CHARACTER_LOADED || (c->flags2 & CREATURE_HIDDEN) == CREATURE_HIDDEN) return;
    // The form is recorded before the range test, so it stays current for creatures too far away
    // to draw.
    c->flags = (c->flags & ~CREATURE_FORM_AT_DRAW) | ((c->flags & CREATURE_VEHICLE_FORM) ? CREATURE_FORM_AT_DRAW : 0);
    if (LevelManagerLightSet()) HandLights(c->lights, false);
    if (RigidBody* b = c->body.rigidBody(); b && b->mass && b->mass->linearVelocity.LengthSq() > 0.1f)
        g_creatureLastMovingVelocity = b->mass->linearVelocity;
    if (InVehicleForm(c)) CreatureUpdatePursuitSlots(c);
    const f32 range = DrawRange(c);
    // The level's scale multiplies the squared range: a scale of 0.25 halves the distance, not
    // quarters it.
    if (CreatureGetPosition(c).Sub(CameraPosition()).LengthSq() > LevelDrawRangeScale() * range * range) return;
    if (c->flags2 & CREATURE_COUNTED) CreatureLightSearch(c);
    g_creatureDrawShadowMaps = pass < 0 ? 0 : ShadowFrustumTestBody(CreatureGetBody(c));
    AddPoseHooks(c);
    const bool force = (pass & (s32)CREATURE_DRAW_FORCE_VISIBLE) != 0;
    // The former override is kept so that it can be put back after the models; -1 stands for none.
    const s32 previous = force ? CreatureDrawVisibilityOverride(1, 1) : 0;
    // The renderer casts this creature's draws into the maps its body touches.
    if (g_creatureDrawShadowMaps) ShadowFrustumDrawMask(g_creatureDrawShadowMaps);
    s32 shown = DrawModels(c, (u32)pass);
    // Reset at once, so that later draws, the mirror image among them, are not cast into this
    // creature's shadow maps.
    if (g_creatureDrawShadowMaps) ShadowFrustumDrawMask(0);
    SlamPoint(c);
    // The mirror image: the robot again at its mirror matrix, lit from below
    // as its reflection is.
    if ((c->flags3 & CREATURE_DRAW_MIRROR) && c->body.bodyProbeLength >= 0.0f && c->animInstance) {
        if (LevelManagerLightSet()) HandLights(c->lights, true);
        // This replaces the first draw's result, so with a mirror image the drawn bit tells
        // whether the image was on screen.
        shown = charbaseDrawInstance(c->animInstance, &c->mirrorMatrix, nullptr, nullptr, (int)(pass & 1), nullptr) ? 1 : 0;
    }
    if (force) CreatureDrawVisibilityOverride(previous != -1, previous);
    if (shown != 0) c->flags2 |= CREATURE_DRAWN;
    else c->flags2 &= ~CREATURE_DRAWN;
    MeterBar(c);
    WeaponEffects(c);
    CreatureDrawEggShield(c);
    ShadowBlob(c);
    if (c->animInstance) charbaseClearJointHooks(c->animInstance);
}

void CreatureDrawEggShield(Creature* c) {
    const bool vehicle = InVehicleForm(c);
    if (vehicle) {
        const PhysObj* o = CreatureGetPhysObj(c);
        // In the vehicle form the shield shows only while the physics object is immune to ranged
        // hits.
        if (!o || !o->scalars.IsRangedImmune()) return;
    }
    if ((c->flags3 & CREATURE_NO_SHIELD_FLASH) || c->shieldFlash[1] <= 0.01f || DriveMode(c)) return;
    VuMtx m;
    if (vehicle) CreatureVehicleShieldMatrix(c, &m);
    else CreaturePlaceHeld(c, &m);
    c->shieldMatrix = m;
    const int side = c->characterDef ? c->characterDef->side : 0;
    const ShellSpecial s = g_eggShields[side == 1 ? 0 : 1];
    CreatureDrawSpecialFaded(s, &m, c->shieldFlash[1]);
}

void CreatureEffectsStep(Creature* c) {
    const f32 dt = GameFrameTime;
    // Smoke, in the half of every 64 frames where bit 4 of the counter is set.
    if (c->smokeTime > -20.0f) c->smokeTime -= dt;
    if (c->smokeTime > 0.0f) {
        c->smokeCounter = (u8)((c->smokeCounter + 1) & 63);
        // Counts 16 to 31 emit the effect in slot 8 and counts 48 to 63 the one in slot 7; the
        // counts between emit nothing.
        if (c->smokeCounter & 0x10) {
            const s32 effect = c->effectIds[(c->smokeCounter & 0x20) ? kSmokeCloud1 : kSmokeCloud2];
            if (effect != -1) {
                const VuVec p = CreatureGetPosition(c);
                const VuVec at(p.x, p.y + 1.5f, p.z);
                u32 handle = 0;
                VxParticleEmit(&handle, effect, &at, 1);
                const VehicleForm* f = CreatureGetVehicleForm(c);
                const VuMtx m = f ? f->GetMatrix() : CreatureGetMatrix(c);
                VxParticleSetRotation(handle, 0, (s16)VxAngAtan2(m.m[8], m.m[10]));
            }
        }
    }
    // The timed drop: one object in the frame the time runs out.
    if (c->dropTime > -20.0f) {
        const bool was = c->dropTime > 0.0f;
        c->dropTime -= dt;
        // The test on both sides of the subtraction fires once, in the frame that crosses zero. A
        // time set to zero or less drops nothing.
        if (was && c->dropTime <= 0.0f && g_physManData) {
            VuMtx m = CreatureGetMatrix(c);
            // Two units up and 3.75 behind, along the creature's own axes.
            m.SetTrans(Row(m, 3).Add(Row(m, 1).Scale(2.0f)).Add(Row(m, 2).Scale(-3.75f)));
            VuVec v = VuVec(0.0f, -3.0f, -10.0f);
            VxVecMtxRotate(&v, &v, &m);
            // The throw is turned into the creature's axes first, then its velocity is added, so
            // the object leaves backwards and down relative to a moving creature.
            v = v.Add(CreatureGetVelocity(c));
            PhysMan::SpawnThrown(g_physManData, c->dropType, &m, v, 10.0f, 0.1f);
        }
    }
    // The damage locators' effects: each locator's record, which a hit near
    // it armed (CreatureMarkDamageAt), counts its level down; every time the
    // count crosses a multiple of the effect's period the effect starts
    // again, and between those it rides the locator.
    const CharacterDef* d = c->characterDef;
    const void* block = d ? d->damageEffects : nullptr;
    const CreatureDamageFxLinks& fx = g_creatureDamageFx;
    const s32 locators = block && fx.locatorCount ? fx.locatorCount(block) : 0;
    if (locators > 0 && fx.period && fx.start) {
        const bool vehicle = InVehicleForm(c);
        // While a vehicle form is transforming, no locator is stepped and the levels wait.
        s32 n = vehicle ? (DriveMode(c) == 0 ? CreatureCacheWheelCount(c) : 0) : locators;
        n = std::clamp(n, 0, vehicle ? CREATURE_WHEEL_LOCATORS : CREATURE_LOCATORS);
        bool posed = false;
        for (s32 i = 0; i < n; ++i) {
            CreatureLocatorState& r = vehicle ? c->wheelLocators[i] : c->locators[i];
            const f32 before = r.level;
            if (CountDown(&r.level)) continue;  // not armed, or it ran out this frame
            VuVec at;
            bool have;
            if (vehicle) {
                have = CreatureWheelPoint(c, i, &at);
            } else {
                // The pose is computed once per step, and only when an armed locator on foot needs
                // it.
                if (!posed && c->animInstance) CharacterPose(c->animInstance), posed = true;
                have = CreatureLocatorPoint(c, i, &at);
            }
            if (!have) continue;
            const f32 p = fx.period(block, r.effect);
            // With a period of 0.25, going from 0.51 to 0.48 changes the whole part from 2 to 1
            // and counts as a crossing. A period of zero or less never crosses.
            const bool crossed = p > 0.0f && std::trunc(before / p) != std::trunc(r.level / p);
            // A start needs a free slot, so an effect still held at a crossing is moved, not
            // started twice. A stopped one gives up its slot in a frame without a crossing, and
            // the next crossing can start it again.
            if (crossed && r.vfx == -1) {
                r.vfx = fx.start(block, r.effect, at);
            } else if (r.vfx != -1 && !crossed && !(g_shellFx.vfxIsPlaying && g_shellFx.vfxIsPlaying(r.vfx))) {
                r.vfx = -1;
            } else if (r.vfx != -1) {
                VfxInstanceMove(r.vfx, &at);
            }
        }
    }
    // The low-energy puffs, faster as the energy falls: at a random wheel of
    // the vehicle form, or at a random damage locator on foot.
    CreatureLowEnergyEntry e{};
    // The order matters: the puff timer counts down only while a low-energy entry applies, and
    // stands still otherwise.
    if (block && fx.lowEnergy && fx.lowEnergy(block, CreatureGetEnergyFraction(c), &e) && CountDown(&c->puffTime)) {
        VuVec at;
        bool have = false;
        if (InVehicleForm(c) && DriveMode(c) == 0) {
            const VehicleForm* f = CreatureGetVehicleForm(c);
            const u32 wheels = f ? f->GetWheelCount() : 0u;
            VuMtx w;
            if (wheels > 0 && f->GetWheelMatrix(VxRand() % wheels, &w)) at = Row(w, 3), have = true;
        } else if (!InVehicleForm(c) && DriveMode(c) == 0 && locators > 0) {
            have = CreatureLocatorPoint(c, (s32)(VxRand() % (u32)locators), &at);
        }
        if (have && fx.emitLowEnergy) fx.emitLowEnergy(e.entry, at);
        // With an entry energy of 0.5, 1000 maximum energy and times of 2.0 and 0.5, an energy of
        // 100 gives 100 / 500 x 1.5 + 0.5 = 0.8 s. The timer is set even when no point was found
        // for the puff.
        const f32 full = e.energy * c->maxEnergy;
        c->puffTime = full > 0.0f ? CreatureGetEnergy(c) / full * (e.highTime - e.lowTime) + e.lowTime : e.lowTime;
    }
    // The charging kind glows by its charge.
    if (c->characterKind == KIND_QUILLAX) {
        const u32 total = c->weapons[1].ClipSize(), done = c->weapons[1].Rounds();
        // An empty clip size counts as no charge. Half a clip gives 0.5, the middle effect.
        const f32 r = total ? (f32)done / (f32)total : 0.0f;
        CreatureEmitStrikeEffect(c, kChargeEffects[r > 0.66f ? 2 : r > 0.33f ? 1 : 0]);
    }
}

void PlayerShadowViewCompute(const VuVec& player, f32 pitchDegrees, f32 yawDegrees, f32 height, const VuVec corners[4],
                             f32 cameraFar, PlayerShadowAim* out) {
    const VuVec offset(0.0f, 0.0f, 400.0f);
    VuMtx turn, yaw;
    // 182.04445 is 65536 / 360, angle units per degree, so 90 degrees becomes 16384. The cast
    // through s32 lets negative angles wrap.
    VxMtxSetRotateX(&turn, (VxAngle)(s32)(pitchDegrees * 182.04445f));
    VxMtxSetRotateY(&yaw, (VxAngle)(s32)(yawDegrees * 182.04445f));
    VxMtxMul(&turn, &turn, &yaw);
    VuVec light;
    VxVecMtxRotate(&light, &offset, &turn);
    out->eye = player.Add(light);
    out->target = player;
    // The depth of 400 equals the distance from the eye to the player, so the far plane passes
    // through the target.
    VxMtxOrtho(&out->projection, -300.0f, 300.0f, -300.0f, 300.0f, 0.0f, 400.0f);
    f32 reach = 0.0f;
    bool unlimited = false;
    const f32 h = height < 0.0f ? 10.0f : height;
    for (int i = 0; i < 4; ++i) {
        const VuVec& r = corners[i];
        // A corner ray that is level or rises never meets the ground, so the camera's far value
        // sets the range.
        if (r.y > -0.01f) {
            unlimited = true;
            break;
        }
        // t stretches the ray until it has dropped h: a ray of (0.6, -0.8, 0) with h = 8 gives t =
        // 10, a reach of 6 and a far range of 16.
        const f32 t = h / -r.y;
        reach = std::max(reach, std::sqrt(r.x * r.x + r.z * r.z) * t);
    }
    const f32 far = unlimited ? cameraFar : std::min(reach + 10.0f, cameraFar);
    out->rangeNear = light.Length() + 20.0f;
    out->rangeFar = far;
}

void PlayerShadowView() {
    Creature* p = g_gameState.player;
    void* view = g_levelState.shadowView;
    if (!p || !LevelStateShadowMapsOn() || !view || !g_shellRender.shadowViewAim || !g_shellRender.cameraCornerRays)
        return;
    const VuVec at = CreatureGetPosition(p);
    VuVec hit;
    u32 surface = 0;
    const VuVec down(0.0f, -1.0f, 0.0f);
    // With no ground within 1000 units below the player, the view keeps its last aim.
    if (!g_creatureWorld.staticRay || !g_creatureWorld.staticRay(&at, &down, 1000.0f, &hit, &surface)) return;
    VxVec rays[4];
    f32 cameraFar = 0.0f;
    if (!g_shellRender.cameraCornerRays(rays, &cameraFar)) return;
    VuVec corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = VuVec::FromVxVec(rays[i]);
    PlayerShadowAim aim;
    // The shadow block's sun angles: word 1 the yaw, word 2 the pitch, as
    // the sun light turns them.
    PlayerShadowViewCompute(at, g_levelState.shadow[2].f, g_levelState.shadow[1].f, at.y - hit.y, corners, cameraFar,
                            &aim);
    g_shellRender.shadowViewAim(view, &aim.eye, &aim.target, &aim.projection, aim.rangeNear, aim.rangeFar);
}

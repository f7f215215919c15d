/*
 * Binds creatures to vehicles and steps the weapons, feats and handling of those vehicles each
 * frame. NewForm claims a slot and makes its vehicle, SetActive ties it to an owner, and Release
 * gives the slot back. Process sends active ground forms through GroundControl, which fires for
 * any owner but scores feats and runs HandlingAssist only for the player, and active aircraft
 * through AirWeapons. The tuning table and the assist state are globals, cleared on entering a
 * level. Creatures, HUD and effects are reached through hooks that may be unset, hence the tests
 * before the calls.
 */
#include "game/vehicles/managers/vehicleform.h"

#include <cmath>
#include <new>

#include "game/shell/creatureshooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gabimeter.h"
#include "game/shell/hudhooks.h"
#include "game/shell/modules.h"
#include "game/vehicles/actors/aircraft.h"
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/actors/vehicleweapon.h"
#include "game/vehicles/actors/vehicleweaponsets.h"
#include "game/vehicles/base/ddrivetype.h"
#include "game/vehicles/base/vehconfig.h"
#include "game/vehicles/base/vehmath.h"
#include "game/vehicles/managers/vehiclesdd.h"
#include "game/shell/gamestate.h"
#include "game/shell/recordutil.h"
#include "game/shell/gametime.h"
#include "game/shell/levelstate.h"
#include "game/world/records/effectids.h"
#include "game/world/records/pfxloop.h"
#include "game/world/records/lodmodelset.h"
#include "game/world/records/physobj.h"
#include "game/world/state/explosions.h"
#include "pc/vxpad.h"
#include "vx2api/vxmath/vxtrig.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"

// Set by the cVehicles constructor and cleared by its destructor; the free functions at the end do
// nothing while it is null.
cVehicles* g_vehicles = nullptr;
// One state is enough because GroundControl runs the assist only for the form the player owns.
HandlingAssistState g_handlingAssist;
bool g_handlingAssistOn = true;

namespace {

// Drive types of the form kinds 0 .. 27; 0 where the kind has none. Kinds
// past the table drive an ambulance.
constexpr u32 kFormDriveTypes[28] = {
    DDRIVETYPE_ALDRIXCAR,        DDRIVETYPE_WEXBOLTCAR,        DDRIVETYPE_WEXBOLTCAR_09,  DDRIVETYPE_TAMBERCAR,
    DDRIVETYPE_AMBULANCE,        DDRIVETYPE_CORVATHCAR,        DDRIVETYPE_DRAXMOORJET,    DDRIVETYPE_VELKRYSJET,
    DDRIVETYPE_MURKAN_HELI,      DDRIVETYPE_SENTRAXCAR,        DDRIVETYPE_AMBULANCE,      DDRIVETYPE_AMBULANCE,
    DDRIVETYPE_HACKMAWCAR,       DDRIVETYPE_GRUNDELCAR,        DDRIVETYPE_WRENLOCK_HELI,  0,
    DDRIVETYPE_AMBULANCE,        DDRIVETYPE_HELI,              DDRIVETYPE_MIG,            DDRIVETYPE_DRONECAR,
    DDRIVETYPE_DRONEFORKLIFT,    DDRIVETYPE_DRONECEMENTMIXER,  DDRIVETYPE_DRONEMIG,       DDRIVETYPE_DRONEARMOURCAR,
    DDRIVETYPE_DRONEPICKUP,      DDRIVETYPE_DRONETOWTRUCK,     DDRIVETYPE_ALDRIXCAR_Q1,   DDRIVETYPE_DRAXMOORJET_Q1,
};

// The handling presets; NaN marks a field the preset leaves as it was.
constexpr f32 X = __builtin_nanf("");
// One row per preset and one column per tuning field. Rows are addressed from 1 by ApplyPreset,
// and columns from 1 by the t() helper in HandlingAssist, so t(4) reads the fourth number of a
// row.
constexpr f32 kPresets[5][HANDLING_FIELDS] = {
    {2000, 500, X, 5000, 0.25f, 3, 0.3f, 0.3f, 1.5f, 1.5f, 2, 6, 3, 4, 3, 3, 1.2f, 1.2f, 15, 0, 150, 155, 0.4f, 0.1f, 1.5f},
    {4000, 500, X, 4000, 0.25f, 3, 0.7f, 0.7f, 1.5f, 1.5f, X, 6, X, 4, X, 3, 1.2f, 1.2f, 15, 0, 150, 155, 0.4f, 0.1f, 1.5f},
    {3000, 500, X, 3000, 0.25f, 3, 0.3f, 0.3f, 1.5f, 1.5f, X, 6, X, 4, X, 3, 1.2f, 1.2f, 15, 0, 150, 155, 0.4f, 0.1f, 1.5f},
    {750, 500, X, 5000, 0.25f, 3, 0.4f, 0.4f, 1, 1, 2, 3, 2, 5, 4, 3, 1.2f, 1.2f, 3.5f, 30, 20, 90, 0.4f, X, X},
    {2000, 500, X, 5000, 0.25f, 3, 0.3f, 0.3f, 1.5f, 1.5f, 2, 6, 3, 4, 2, 3, 1.2f, 1.2f, 15, 0, 150, 155, 0.4f, 0.1f, 1.5f},
};

f32 g_tuning[HANDLING_FIELDS];
bool g_tuningReady = false;

// Takes a preset number from 1 to 5. NaN is unequal to itself, so the comparison skips the fields
// a row leaves alone and the result depends on what was applied before: preset 2 keeps field 15 at
// 2 after preset 5, but at 4 after preset 4.
void ApplyPreset(int preset) {
    const f32* p = kPresets[preset - 1];
    for (int i = 0; i < HANDLING_FIELDS; ++i)
        if (p[i] == p[i]) g_tuning[i] = p[i];
}

// The table is zeroed before preset 5 goes in because that row has a NaN too, and such a field
// would otherwise keep its value from before the reset.
void EnsureTuning() {
    if (g_tuningReady) return;
    for (f32& f : g_tuning) f = 0.0f;
    ApplyPreset(5);
    g_tuningReady = true;
}

// The police car's light sets, from the level's object skins (none until
// the level-local file has named them).
void FindPoliceLights(FormGroundControl* c) {
    c->lights[0] = ObjectSkinGet(ObjectSkinKindOf("POLICELIGHT_BLUE"));
    c->lights[1] = ObjectSkinGet(ObjectSkinKindOf("POLICELIGHT_RED"));
}

// Without the hook nobody counts as the player, so feats, handling and lights for the player stay
// off.
bool OwnerIsPlayer(Creature* c) {
    return c && g_shellCreature.secondFlagWord && (g_shellCreature.secondFlagWord(c) & 0x4000u) != 0;
}

}  // namespace

// Zero means that no vehicle can be made, and Init then fails. Negative kinds and kind 15 give
// zero; kind 28 and above give the ambulance.
u32 VehicleFormDriveType(s32 kind) {
    if (kind < 0) return 0;
    return kind < 28 ? kFormDriveTypes[kind] : (u32)DDRIVETYPE_AMBULANCE;
}

// The set an aircraft form gets when first switched on. With -1 SetActive attaches none, and
// AirWeapons then has nothing to fire.
s32 VehicleFormWeaponSetKind(s32 kind) {
    switch (kind) {
    case 6: case 27: return 18;
    case 7: return 17;
    case 8: return 16;
    default: return -1;
    }
}

// Kinds without a case share preset 5, which is also the base that EnsureTuning lays down.
int VehicleHandlingPreset(s32 kind) {
    switch (kind) {
    case 3: return 1;
    case 0: case 26: return 2;
    case 5: return 3;
    case 20: return 4;
    default: return 5;
    }
}

// The base must be in place first, since the preset may leave fields untouched.
void VehicleHandlingSelect(s32 kind) {
    EnsureTuning();
    ApplyPreset(VehicleHandlingPreset(kind));
}

const f32* VehicleHandlingTuning() {
    EnsureTuning();
    return g_tuning;
}

// Only the flag is dropped here; the table is rebuilt by the next call that needs it.
void VehicleHandlingReset() {
    g_tuningReady = false;
    g_handlingAssist = HandlingAssistState();
}

bool VehicleForm::Init(s32 formKind) {
    if (used) return false;
    u32 type = VehicleFormDriveType(formKind);
    if (type == 0) return false;
    // From here on a failure leaves the slot marked used; NewForm wipes it when Init returns
    // false.
    used = 1;
    kind = formKind;
    ground = FormGroundControl();
    air = FormAirControl();
    // The back pointers are set after the controls are replaced by default ones, which would
    // otherwise wipe them.
    ground.form = this;
    air.form = this;
    weaponSetKind = -1;
    vehicle = nullptr;
    vehicleIndex = -1;
    if (g_vehiclesDD) {
        // Persistent: a partial reset that clears the level's vehicles keeps
        // the forms' ones, which their forms go on holding.
        s32 index = g_vehiclesDD->CreateVehicle(type, &VxMtxIdentity, true);
        if (index >= 0) {
            vehicleIndex = index;
            vehicle = g_vehiclesDD->GetVehicle((u32)index);
        }
    }
    // This covers both a missing vehicle manager and a refused creation, as each leaves the
    // pointer null.
    if (!vehicle) return false;
    if (PhysObj* o = vehicle->GetPhysObj()) o->kind = PHYSOBJ_KIND_VEHICLE_FORM;
    if (vehicle->air) weaponSetKind = VehicleFormWeaponSetKind(formKind);
    if (formKind == 9) FindPoliceLights(&ground);
    return true;
}

// Hands the vehicle to its owner or takes it back. The order matters: a ground vehicle is reset at
// the creature's place before it is activated, and energy and targets are settled before the
// per-drive counters are cleared at the end.
void VehicleForm::SetActive(bool on, Creature* owner) {
    // Stored even when there is no vehicle, so the form's owner is always that of the last call.
    creature = owner;
    if (!vehicle) return;
    bool player = OwnerIsPlayer(owner);
    if (player && on) VehicleHandlingSelect(kind);
    if (on && vehicle->ground && g_shellCreature.position) {
        VxVec p;
        if (g_shellCreature.position(owner, &p)) {
            // Only the position is taken over; the vehicle starts with the unrotated axes of the
            // identity matrix.
            VuMtx m = VxMtxIdentity;
            VxMtxSetTranslation(&m, VxVecTemp(p.x, p.y, p.z));
            vehicle->Reset(&m);
        }
    }
    vehicle->SetActive(on, player);
    // A flying form builds its weapon set the first time it is switched on.
    if (on && vehicle->air && weaponSetKind != -1 && !VehicleWeaponSetOf(vehicle))
        VehicleWeaponSetAttach(&g_vehicleWeapons, vehicle, weaponSetKind);
    active = on ? 1 : 0;
    if (PhysObj* o = vehicle->GetPhysObj()) {
        o->owner = owner;
        if (player && vehicle->ground) o->flags3 = (u8)((o->flags3 | 0x80) & ~0x40);
        // The vehicle is the creature's side and is hurt by whom it is.
        const PhysObj* own = on && owner && g_shellCreature.bodyPhysObj ? g_shellCreature.bodyPhysObj(owner) : nullptr;
        // Null when switching off or when the owner has no body object, and the vehicle then keeps
        // the sides it had.
        if (own) {
            o->SetSide(own->Side());
            o->SetHitSides(0, (own->flags2 & PHYSOBJ_F2_HURT_BY_SIDE0) ? 1 : 0,
                           (own->flags2 & PHYSOBJ_F2_HURT_BY_SIDE1) ? 1 : 0, (own->flags2 & PHYSOBJ_F2_HURT_BY_SIDE2) ? 1 : 0);
        }
        if (owner && g_shellCreature.creatureGetEnergy) {
            if (on) {
                f32 e = g_shellCreature.creatureGetEnergy(owner);
                // A maximum below the creature's energy is raised first, so energy 500 on a
                // maximum of 300 makes the maximum 500. The cap is the largest value an s16 can
                // hold.
                if (e > (f32)o->maxEnergy) o->maxEnergy = (s16)(e < 32767.0f ? e : 32767.0f);
                o->SetEnergy(e);
            } else if (g_shellCreature.creatureSetEnergy) {
                // On the way out the vehicle's remaining energy goes back to the creature, so
                // damage taken while driving stays with it.
                g_shellCreature.creatureSetEnergy(owner, o->energy);
            }
        }
    }
    // Switched off, the form lets its lock-on target go.
    if (!on && ground.target && g_shellHud.dropAimTarget) g_shellHud.dropAimTarget(&ground.target, player ? 1 : 0);
    if (!on && air.target && g_shellHud.dropAimTarget) g_shellHud.dropAimTarget(&air.target, player ? 1 : 0);
    // Cleared after the hooks, which are given the address of each pointer, and cleared even when
    // the hook is unset.
    if (!on) ground.target = air.target = nullptr;
    // The skins may not have been named yet when Init looked, so a form still lacking either light
    // asks again.
    if (on && kind == 9 && !(ground.lights[0] && ground.lights[1])) FindPoliceLights(&ground);
    // Cleared on both switching on and off, so that a half-finished jump or slide, a running siren
    // or a smoke timer does not carry over into the next drive.
    ground.featFlags = 0;
    ground.jumpDistance = ground.landingTimer = ground.speedDistance = ground.slideDistance = 0.0f;
    ground.slideCooldown = ground.fireHold = ground.lightTimer = ground.smokeTimer = 0.0f;
    ground.slideHoldTicks = 0;
}

// The bare switch: unlike SetActive(false), it keeps the creature, the lock-on targets and the
// feat counters, and hands no energy back.
void VehicleForm::SwitchOff() {
    if (!vehicle) return;
    vehicle->SetActive(false, false);
    active = 0;
}

void VehicleForm::ResetAt(const VuMtx* matrix) {
    if (vehicle) vehicle->Reset(matrix);
}

// Moves the vehicle without the reset that ResetAt makes: an aircraft through its own move, a
// ground vehicle by setting the transform of its body, if it has one.
void VehicleForm::Place(const VuMtx& matrix) {
    if (!vehicle) return;
    if (vehicle->air) vehicle->air->aircraft.MoveTo(matrix);
    else if (RigidBody* b = vehicle->GetBody()) b->SetTransform(matrix);
}

// Returns a copy, so the caller may keep it after the vehicle moves or goes. Without a vehicle or
// matrix it is the identity.
VuMtx VehicleForm::GetMatrix() const {
    const VuMtx* m = vehicle ? vehicle->GetMatrix() : nullptr;
    return m ? *m : VxMtxIdentity;
}

VuVec VehicleForm::GetPosition() const {
    const f32* p = vehicle ? vehicle->GetPosition() : nullptr;
    return p ? VuVec(p[0], p[1], p[2]) : VuVec(0.0f, 0.0f, 0.0f);
}

// The length of the whole velocity, so falling and sideways drift count as well as forward motion.
f32 VehicleForm::GetSpeed() const {
    VuVec v;
    GetVelocity(&v);
    return v.Length();
}

void VehicleForm::GetVelocity(VuVec* out) const {
    if (vehicle) vehicle->GetVelocity(out);
    else *out = VuVec(0.0f, 0.0f, 0.0f);
}

PhysObj* VehicleForm::GetPhysObj() const { return vehicle ? vehicle->GetPhysObj() : nullptr; }

RigidBody* VehicleForm::GetBody() const { return vehicle ? vehicle->GetBody() : nullptr; }

bool VehicleForm::IsActive() const { return vehicle && vehicle->IsActive(); }

bool VehicleForm::IsWrecked() const { return vehicle && vehicle->IsWrecked(); }

bool VehicleForm::IsDestroyed() const { return vehicle && vehicle->HasWreckFlag(); }

bool VehicleForm::IsAircraft() const { return vehicle && vehicle->air; }

bool VehicleForm::IsBoosting() const {
    if (!vehicle) return false;
    if (vehicle->air) return (vehicle->air->aircraft.flags2 & AC2_BOOSTING) != 0;
    return vehicle->ground && (vehicle->ground->flags2 & DDG2_BOOSTING) != 0;
}

// Zero without a vehicle and for aircraft. GetWheelMatrix and GetWheelSurface lean on this: an
// index below the count proves that the vehicle and its ground part exist.
u32 VehicleForm::GetWheelCount() const {
    return vehicle && !vehicle->air && vehicle->ground ? vehicle->ground->wheeled.wheelCount : 0u;
}

bool VehicleForm::GetWheelMatrix(u32 i, VuMtx* out) const {
    if (!out || i >= GetWheelCount()) return false;
    // The wheel frames of this frame (made once, from the chassis where the
    // physics left it): the description's wheel matrix is never moved.
    const WheelFrameSet* set = WheeledVehicleUpdateWheelFrames(&vehicle->ground->wheeled);
    // The frame set is checked against its own count too. On any failure the output is left
    // untouched, so callers must heed the result.
    if (!set || !set->done || !set->frames || i >= set->count) return false;
    *out = set->frames[i].world;
    return true;
}

u32 VehicleForm::GetWheelSurface(u32 i) const {
    if (i >= GetWheelCount()) return 0;
    const Wheel* w = vehicle->ground->wheeled.wheels[i];
    return w ? w->surfaceId : 0;
}

bool VehicleForm::IsBlocked() const { return vehicle && !vehicle->air && vehicle->ground && vehicle->ground->wheeled.IsBlocked(); }

VehicleWeaponSet* VehicleForm::GetWeaponSet() const {
    return vehicle && vehicle->air ? VehicleWeaponSetOf(vehicle) : nullptr;
}

void VehicleForm::SetAirHeightOffset(f32 value) {
    if (vehicle && vehicle->air) vehicle->air->aircraft.state.goalHeightOffset = value;
}

// One number for how the vehicle is turning, whichever sort it is: the roll of an aircraft or the
// steer input of a ground vehicle.
f32 VehicleForm::GetControlValue() const {
    if (!vehicle) return 0.0f;
    if (vehicle->air) return vehicle->air->aircraft.state.roll;
    return vehicle->ground ? vehicle->ground->wheeled.steerInput : 0.0f;
}

// Sets or clears only this bit of the drive input. DriveControls tests it ahead of gas and brake,
// so while it is seen there the gas button does not accelerate.
void VehicleForm::SetBrakeHold(bool on) {
    if (!vehicle || vehicle->air || !vehicle->ground) return;
    u32& c = vehicle->ground->input.controlFlags;
    c = on ? (c | DRIVE_BRAKE_HOLD) : (c & ~DRIVE_BRAKE_HOLD);
}

void VehicleForm::SetAirWord(f32 value) {
    if (vehicle && vehicle->air) vehicle->air->aircraft.state.facingBlend = value;
}

// The angle goes back to zero before the new rate applies, so each roll starts from level.
// AirWordNonZero then reads the rate to tell whether one is set.
void VehicleForm::SetAirWordPair(f32 value) {
    if (!vehicle || !vehicle->air) return;
    AircraftState& st = vehicle->air->aircraft.state;
    st.barrelRollAngle = 0.0f;
    st.barrelRollRate = value;
}

bool VehicleForm::AirWordNonZero() const {
    return vehicle && vehicle->air && vehicle->air->aircraft.state.barrelRollRate != 0.0f;
}

// Which word comes back depends on the vehicle: aircraft give their camera word, and everything
// else, a form without a vehicle included, gives the feat flags that GroundControl keeps.
u32 VehicleForm::GetCameraWord() const {
    if (vehicle && vehicle->air) return air.cameraWord;
    return ground.featFlags;
}

// Turns held buttons and the stick into this frame's drive input. The input is put to idle first,
// so a released button needs no handling of its own.
void VehicleForm::DriveControls(u32 held, f32 stickX) {
    if (!vehicle || vehicle->air || !vehicle->ground || !vehicle->IsActive()) return;
    DriveInput& in = vehicle->ground->input;
    DriveInputIdle(&in);
    in.controlFlags |= DRIVE_ACTIVE;
    const u32* mask = GetControlMaskTable();
    const bool gas = (held & mask[0]) != 0, brake = (held & mask[1]) != 0;
    if (in.controlFlags & DRIVE_BRAKE_HOLD) {
        in.controlFlags |= DRIVE_BRAKE | DRIVE_HANDBRAKE;
    } else if (gas && brake) {
        // Gas and brake together give the handbrake alone: neither the accelerate nor the brake
        // flag is set.
        in.controlFlags |= DRIVE_HANDBRAKE;
    } else if (brake) {
        in.controlFlags |= DRIVE_BRAKE;
    } else if (gas) {
        in.controlFlags |= DRIVE_ACCELERATE;
    }
    if (held & mask[3]) in.controlFlags |= DRIVE_REQUEST;
    if (held & mask[2]) in.controlFlags |= DRIVE_HANDBRAKE;
    // Buttons beat the stick, and the first of the two wins when both are held. Stick values
    // within 0.05 of the centre are ignored, while 0.06 passes through as it is, without
    // rescaling.
    if (held & mask[6]) in.steer = -1.0f;
    else if (held & mask[7]) in.steer = 1.0f;
    else if (std::fabs(stickX) > 0.05f) in.steer = ClampFloat(stickX, -1.0f, 1.0f);
}

// Gives a creature back to the player's input. A pending hand-over to the same creature is
// cancelled first, and the AI's driving, stop and target flags are then taken off its ground
// vehicle; aircraft keep theirs.
void VehicleForm::TakePlayerControl(Creature* creature) {
    if (!creature) return;
    if (g_vehicles && g_vehicles->handOver == creature) g_vehicles->handOver = nullptr;
    if (g_shellCreature.takeManualControl) g_shellCreature.takeManualControl(creature);
    VehicleForm* f = g_shellCreature.currentVehicleForm ? g_shellCreature.currentVehicleForm(creature) : nullptr;
    if (!f || !f->vehicle || f->vehicle->air || !f->vehicle->ground) return;
    DDGroundVehicle* g = f->vehicle->ground;
    g->flags &= (u8)~(DDG_AI_DRIVING | DDG_STOP_REQUESTED);
    g->target.flags &= (u8)~DT_ORDER_GIVEN;
    g->input.controlFlags &= ~DRIVE_TARGET;
}

void VehicleForm::SetAIDrive(bool on, u32 mode) {
    (void)mode;
    if (!vehicle || vehicle->air || !vehicle->ground) return;
    DDGroundVehicle* g = vehicle->ground;
    g->flags = (u8)(on ? (g->flags | DDG_AI_DRIVING) : (g->flags & ~DDG_AI_DRIVING));
    // A stop request is dropped whether the AI is switched on or off, so an old one cannot halt
    // the next drive.
    g->flags &= (u8)~DDG_STOP_REQUESTED;
}

// The flag word reaches ground vehicles only; aircraft have no parameter for it.
void VehicleForm::SetDriveTarget(const VuVec* target, const VuVec* look, f32 speed, u32 flagWord, f32 secondSpeed) {
    if (!vehicle) return;
    if (vehicle->air) vehicle->air->aircraft.SetDriveTarget(target, look, speed, secondSpeed);
    else if (vehicle->ground) vehicle->ground->SetDriveTarget(target, look, speed, flagWord, secondSpeed);
}

void VehicleForm::SetHalt(bool on) {
    if (vehicle) vehicle->RequestStop(on);
}

void VehicleForm::DriveTo(const VuVec* point, f32 speed, u32 flagWord, f32 secondSpeed) {
    if (vehicle) vehicle->DriveTo(point, speed, flagWord, secondSpeed);
}

namespace {

// The lock-on search of a form along its body's front, for the player or an
// AI owner; the held record (or null) goes to *target.
void FormAcquire(const VuVec& origin, const VuVec& forward, bool player, void** target) {
    if (g_shellHud.targetAcquire)
        g_shellHud.targetAcquire(&origin, &forward, player ? 0u : 1u, target, player ? 1 : 0, 1, 0, 0, 2, 0);
}

// The form's owner asks to fire (bit 0 primary, bit 1 secondary) and may:
// nothing fires while a transformation runs (flags 0x1c0).
u32 FormFireRequests(Creature* c) {
    const ShellCreatureHooks& h = g_shellCreature;
    const u32 word = h.flagWord ? h.flagWord(c) : 0u;
    if (word & 0x1c0u) return 0;
    return h.formFireRequests ? h.formFireRequests(c) & 3u : 0u;
}

// Besides the valid flag a record must have a position, so callers may read the position of
// whatever comes back without a further test.
const AimTargetRecord* ValidTarget(const void* target) {
    const AimTargetRecord* t = static_cast<const AimTargetRecord*>(target);
    return t && (t->flags & AIM_TARGET_VALID) && t->position ? t : nullptr;
}

}  // namespace

// Runs each frame for whoever owns the form, player or AI. The weapon step and the lock-on search
// come before the fire test, so both go on while nothing is being fired.
void VehicleForm::GroundWeapons() {
    if (!vehicle || !vehicle->ground || !creature) return;
    const ShellCreatureHooks& h = g_shellCreature;
    if (h.formWeaponsStep) h.formWeaponsStep(creature, GameFrameTime);
    const RigidBody* body = vehicle->GetBody();
    if (!body) return;
    // The matrix holds the body's right axis in elements 0 to 2, up in 4 to 6, forward in 8 to 10
    // and position in 12 to 14; the rest of the file reads it the same way.
    const VuMtx& m = body->transform;
    const VuVec forward(m.m[8], m.m[9], m.m[10]);
    VuVec extents;
    PhysBodyGetExtents(body, &extents);
    // The muzzle: the front of the body, half a metre in.
    VuVec muzzle = VuVec(m.m[12], m.m[13], m.m[14]).Add(forward.Scale(extents.z - 0.5f));
    FormAcquire(muzzle, forward, OwnerIsPlayer(creature), &ground.target);
    ground.fireRequests = (u8)FormFireRequests(creature);
    if (!ground.fireRequests || !h.formFire) return;
    // Toward the lock-on target, else the creature it targets, else ahead.
    VuVec direction = forward;
    const AimTargetRecord* t = ValidTarget(ground.target);
    VxVec p;
    bool aimed = false;
    if (t) {
        p = VxVec{t->position[0], t->position[1], t->position[2]};
        aimed = true;
    } else if (h.formTargetPosition && h.formTargetPosition(creature, &p)) {
        aimed = true;
    }
    if (aimed) {
        VuVec d = VuVec::FromVxVec(p).Sub(muzzle);
        // A target practically on the muzzle gives no usable direction, so the shot keeps going
        // straight ahead.
        if (d.Normalise() > 1e-4f) direction = d;
    }
    // Slot 0 answers to bit 0 and slot 1 to bit 1, so both may fire in one frame.
    for (s32 slot = 0; slot < 2; ++slot)
        if (ground.fireRequests & (1u << slot)) h.formFire(creature, slot, &muzzle, &direction, t);
}

// Picks a target, aims every weapon of the set, then fires the ones asked for. Aiming comes first
// so that a shot leaves with this frame's target and not the last one's.
void VehicleForm::AirWeapons() {
    if (!vehicle || !vehicle->air || !creature) return;
    VehicleWeaponSet* set = GetWeaponSet();
    const RigidBody* body = vehicle->GetBody();
    if (!set || !body) return;
    const ShellCreatureHooks& h = g_shellCreature;
    const bool player = OwnerIsPlayer(creature);
    const VuMtx& m = body->transform;
    const VuVec at(m.m[12], m.m[13], m.m[14]);
    const VuVec forward(m.m[8], m.m[9], m.m[10]);
    FormAcquire(at, forward, player, &air.target);
    // The pilot's lock-on button keeps the HUD's lock on its target.
    if (player && g_shellHud.targetLockHold && h.formLockHoldInput && h.formLockHoldInput(creature))
        g_shellHud.targetLockHold(FORM_LOCK_HOLD_SECONDS);
    const u32 word = h.flagWord ? h.flagWord(creature) : 0u;
    if (word & 0x1c0u) return;
    // The player's weapons home on its lock or go where it aims; an AI
    // pilot's aim at the player.
    const AimTargetRecord* t = player ? ValidTarget(air.target) : nullptr;
    // A point 100 metres ahead serves when there is neither a lock nor an aim point.
    VuVec aim = at.Add(forward.Scale(100.0f));
    if (player) {
        if (!t && h.formAimPoint) h.formAimPoint(creature, &aim);
    } else if (g_gameState.player && h.position) {
        VxVec p;
        if (h.position(g_gameState.player, &p)) aim = VuVec::FromVxVec(p);
    }
    // An AI pilot's shots are its own side's.
    const PhysObj* own = player ? nullptr : GetPhysObj();
    for (VehicleWeapon* w : set->weapons) {
        if (!w) continue;
        // Written again each frame because SetActive can change the side of the vehicle between
        // owners.
        if (own) w->weaponFlags = (w->weaponFlags & ~VWF_SIDE) | ((own->Side() << VWF_SIDE_SHIFT) & VWF_SIDE);
        // A locked weapon gets the record itself and loses the at-point flag; without a lock the
        // flag is set and only the point counts. Both branches must set the flag, as the weapon
        // keeps it from frame to frame.
        if (t) {
            w->weaponFlags &= ~VWF_AT_POINT;
            w->target = const_cast<AimTargetRecord*>(t);
            w->AimAt(VuVec(t->position[0], t->position[1], t->position[2]));
        } else {
            w->weaponFlags |= VWF_AT_POINT;
            w->AimAt(aim);
        }
    }
    const u32 requests = FormFireRequests(creature);
    if (requests & 1u) {  // primary
        set->Fire(0);
        set->Fire(1);
    }
    // The primary request fires weapons 0 and 1 as a pair. The secondary fires weapon 2, joined by
    // weapon 3 for set kinds 16 to 18.
    if (requests & 2u) {  // secondary
        set->Fire(2);
        if (weaponSetKind >= 16 && weaponSetKind <= 18) set->Fire(3);
    }
}

// Weapons run for any owner; everything after the player test is feat scoring, horn, smoke and
// handling. Feat bits are gathered in a local while the stored flags still show the last frame,
// which is how the start and end of a feat are told apart.
void VehicleForm::GroundControl() {
    if (!vehicle || !vehicle->ground) return;
    GroundWeapons();
    if (!OwnerIsPlayer(creature)) return;
    DDGroundVehicle* g = vehicle->ground;
    WheeledVehicle& w = g->wheeled;
    FormGroundControl& c = ground;
    const f32 dt = GameFrameTime;
    const PhysObj* o = vehicle->GetPhysObj();
    const f32 impacts = o ? o->impactSpeedSum : 0.0f;
    VuVec v;
    vehicle->GetVelocity(&v);
    const f32 speed = v.Length();
    const f32* score = g_gameState.responseScoring;
    // Sliding and the siren carry over, while airborne and fast must be earned again each frame
    // and survive only as their last-frame bits.
    u8 feats = (u8)(c.featFlags & (FORM_FEAT_SLIDING | FORM_FEAT_SIREN));
    if (c.featFlags & FORM_FEAT_AIRBORNE) feats |= FORM_FEAT_AIRBORNE_LAST;
    if (c.featFlags & FORM_FEAT_FAST) feats |= FORM_FEAT_FAST_LAST;

    // Jump: airborne and moving; the meter fills once past 10 m of flight.
    const bool airborne =
        w.GetAirborne() >= FORM_JUMP_AIRBORNE && w.forwardSpeed >= FORM_JUMP_MIN_SPEED && impacts <= 1.0f;
    if (airborne) {
        feats |= FORM_FEAT_AIRBORNE;
        // Distance is speed times frame time: 20 m/s at 30 frames a second adds 0.67 m, so the
        // meter starts to fill on the 16th frame. The feat event does not wait for that distance.
        c.jumpDistance += speed * dt;
        if (c.jumpDistance > FORM_JUMP_DISTANCE) g_gameState.AddGabi(score[SCORE_JUMP] * dt);
        if (speed > 0.0f) GabiFeatEvent(3);
    } else if (feats & FORM_FEAT_AIRBORNE_LAST) {
        // Only the first frame on the ground gets here. A hop too short to have scored starts no
        // landing timer.
        if (c.jumpDistance > FORM_JUMP_DISTANCE) c.landingTimer = 3.0f;
        c.jumpDistance = 0.0f;
    }
    if (c.landingTimer > 0.0f) c.landingTimer -= dt;

    // Slide: moving with a side speed of 2.5 mph or more, after the
    // cool-down; a stopped car holds its slide for 51 ticks.
    if (c.slideCooldown > 0.0f) c.slideCooldown -= dt;
    const VuMtx* m = vehicle->GetMatrix();
    // The velocity along the body's right axis, without its sign, so slides to either side count
    // alike.
    const f32 side = m ? std::fabs(v.x * m->m[0] + v.y * m->m[1] + v.z * m->m[2]) : 0.0f;
    bool sliding = false;
    // Only a car that was already sliding can hold while stopped. The hold adds no distance and
    // fills no meter, and moving sideways again restarts its tick count.
    if (speed < 0.01f && (c.featFlags & FORM_FEAT_SLIDING)) {
        sliding = ++c.slideHoldTicks <= FORM_SLIDE_HOLD_TICKS;
    } else if (c.slideCooldown <= 0.0f && speed >= 0.01f && side >= FORM_SLIDE_SIDE_SPEED) {
        sliding = true;
        c.slideHoldTicks = 0;
        c.slideDistance += speed * dt;
        if (c.slideDistance > FORM_SLIDE_DISTANCE) {
            GabiFeatEvent(4);
            g_gameState.AddGabi(score[SCORE_SLIDE] * dt);
        }
    }
    if (sliding) {
        feats |= FORM_FEAT_SLIDING;
    } else {
        feats &= (u8)~FORM_FEAT_SLIDING;
        if (c.featFlags & FORM_FEAT_SLIDING) {
            // A slide that scored is followed by a second without slides; a shorter one may start
            // again at once. The distance is read here before it is cleared.
            if (c.slideDistance > FORM_SLIDE_DISTANCE) c.slideCooldown = 1.0f;
            c.slideDistance = 0.0f;
            c.slideHoldTicks = 0;
        }
    }

    // Speed: past 95 mph for more than 5 m.
    if (speed > FORM_FAST_SPEED) {
        feats |= FORM_FEAT_FAST;
        c.speedDistance += speed * dt;
        if (c.speedDistance > FORM_FAST_DISTANCE) {
            GabiFeatEvent(2);
            g_gameState.AddGabi(score[SCORE_SPEEDY] * dt);
        }
    } else {
        // Falling back to the limit loses the whole run, so the distance has to be covered without
        // a break.
        c.speedDistance = 0.0f;
    }
    // Stored before HornButton, which toggles the siren bit in these flags; storing afterwards
    // would undo the toggle.
    c.featFlags = feats;
    HornButton(g_gameState.pad ? g_gameState.pad->pressed : 0u);

    // Damage smoke: a hard knock keeps the car from righting itself in the
    // air for five seconds.
    if (impacts > FORM_SMOKE_IMPACTS) c.smokeTimer = 5.0f;
    if (c.smokeTimer > 0.0f) {
        c.smokeTimer -= dt;
        w.flags |= WV_NO_AIR_RIGHTING;
    } else {
        w.flags &= (u8)~WV_NO_AIR_RIGHTING;
    }
    if (g_handlingAssistOn) HandlingAssist();
}

// Expects newly pressed buttons, not held ones, since a held button would toggle the siren every
// frame. In the siren car the button switches the siren; in others it sounds the horn once its
// cooldown has run out.
void VehicleForm::HornButton(u32 pressed) {
    if (!vehicle || !vehicle->ground) return;
    DDGroundVehicle* g = vehicle->ground;
    FormGroundControl& c = ground;
    if (pressed & GetControlMaskTable()[8]) {
        if (g->driveType == DDRIVETYPE_SENTRAXCAR) {
            c.featFlags ^= FORM_FEAT_SIREN;
            c.lightTimer = (c.featFlags & FORM_FEAT_SIREN) ? 0.0f : 0.5f;
        } else if (g->hornCooldown <= 0) {
            c.lightTimer = 1.5f;
            g->PlayHorn(1.0f);
        }
    }
    if (c.featFlags & FORM_FEAT_SIREN) {
        // Topping the timer up below 1 keeps the lights going for as long as the siren does.
        // Switching off sets it to 0.5, which leaves half a second of light.
        if (c.lightTimer < 1.0f) c.lightTimer += 1.0f;
        g->PlayHorn(1.0f);
    }
}

void VehicleForm::DrawLights() {
    if (!vehicle || !vehicle->ground || !ground.lights[0] || !ground.lights[1] || !(ground.lightTimer > 0.0f)) return;
    const RigidBody* chassis = vehicle->ground->wheeled.GetChassis();
    if (!chassis) return;
    ground.lightTimer -= GameFrameTime;
    // The two lights take turns of a quarter second. A timer of 1.3 gives phase 0.6 and the second
    // light; 1.2 gives 0.4 and the first.
    const f32 phase = std::fmod(2.0f * std::fmax(ground.lightTimer, 0.0f), 1.0f);
    VuMtx m = chassis->transform;
    // Lowers the lights by a quarter metre along the body's own up axis, so they stay in place on
    // a tilted car.
    for (int k = 0; k < 3; ++k) m.m[12 + k] -= 0.25f * m.m[4 + k];
    ground.lights[phase < 0.5f ? 0 : 1]->DrawNear(&m);
}

// Rewrites the car's steering lock, grip and engine force each frame from the tuning table. Values
// are eased and not set outright, so a change of preset or the handbrake comes in over several
// frames. In the air or below a forward speed of 1 nothing is touched and the last values stand.
void VehicleForm::HandlingAssist() {
    if (!vehicle || !vehicle->ground) return;
    DDGroundVehicle* g = vehicle->ground;
    WheeledVehicle& w = g->wheeled;
    RigidBody* body = w.GetChassis();
    if (!body || w.GetAirborne() > 0.9f || w.forwardSpeed < 1.0f) return;
    const f32* tuning = VehicleHandlingTuning();
    auto t = [tuning](int field) { return tuning[field - 1]; };  // fields 1 .. 25
    HandlingAssistState& st = g_handlingAssist;
    const f32 dt = GameFrameTime;
    const DriveInput& in = g->input;

    w.brakeForce = t(4);
    w.downforce = t(5);
    w.steerResponse = t(6);
    if (t(3) > 0.0f && w.chassisMass) w.chassisMass->SetMass(t(3));

    // The boost control held on the player's pad.
    const u32 held = g_gameState.pad ? g_gameState.pad->buttons : 0u;
    if (held & 0x40u) {
        // With preset 5, a 30th of a second and a forward speed of 11.17, the weight is about 0.5
        // and the low-speed lock aims midway between 2 and 0.3, at 1.15.
        st.lockTarget[0] = LerpClamped(t(11), t(7), ClampFloat(std::fabs(w.forwardSpeed) * 0.04474829f, 0.0f, 1.0f) * dt * 30.0f);
        st.lockTarget[1] = t(8);
    } else {
        st.lockTarget[0] = t(9);
        st.lockTarget[1] = t(10);
    }
    // At 30 frames a second each frame closes half of the remaining gap.
    w.lowSpeedLock = LerpClamped(w.lowSpeedLock, st.lockTarget[0], 15.0f * dt);
    w.highSpeedLock = LerpClamped(w.highSpeedLock, st.lockTarget[1], 15.0f * dt);

    // How far the steer hold has come between fields 24 and 25, from 0 to 1: with 0.1 and 1.5 a
    // hold of 0.8 gives 0.5. Equal fields can make this 0/0, which is unequal to itself and counts
    // as 0.
    auto holdFraction = [&]() {
        const f32 q = (st.steerHold - t(24)) / (t(25) - t(24));
        return q == q ? ClampFloat(q, 0.0f, 1.0f) : 0.0f;
    };
    f32 h = holdFraction();
    const f32 sp = std::fabs(w.speed) * 0.008938889f;
    // A long steer hold moves grip from fields 12 and 13 toward 14 and 15, and speed moves it
    // back. With preset 5, a full hold and sp at 0.5, static grip goes from 6 to 4 and back up to
    // 5.
    f32 gripStatic = LerpClamped(LerpClamped(t(12), t(14), h), t(12), sp);
    f32 gripSliding = LerpClamped(LerpClamped(t(13), t(15), h), t(13), sp);

    // The steer held hard one way for a while loosens the lock.
    const f32 steer = in.steer;
    // Steering over to the other side starts the hold again, so only time spent on one side adds
    // up.
    if ((steer > 0.0f && st.steerRight == 0) || (steer < 0.0f && st.steerRight == 1)) st.steerHold = 0.0f;
    if (std::fabs(steer) <= 0.75f) {
        // A relaxed steer drains the hold five times as fast as a hard one builds it.
        st.steerHold = std::fmax(st.steerHold - 5.0f * dt, 0.0f);
    } else {
        st.steerHold = std::fmin(st.steerHold + dt, t(25));
        st.steerRight = steer >= 0.0f ? 1 : 0;
    }
    // Taken again because the hold has just changed; the grip above used the value from before
    // this frame's steering.
    h = holdFraction();
    w.lowSpeedLock = LerpClamped(w.lowSpeedLock, t(9), dt * h * 30.0f);
    w.highSpeedLock = LerpClamped(w.highSpeedLock, t(10), dt * h * 30.0f);

    // The slip angle past the preset's lower angle, in a window that closes
    // as the slide goes on.
    const VuMtx& m = body->transform;
    const VuVec right(m.m[0], m.m[1], m.m[2]), ahead(m.m[8], m.m[9], m.m[10]), at(m.m[12], m.m[13], m.m[14]);
    VuVec v;
    vehicle->GetVelocity(&v);
    const f32 vLen = v.Length();
    // The angle between the velocity and the body's long axis, signed by side. The factor is
    // 360/65536, turning 16-bit angle units into degrees: 16384 becomes 90. The length test avoids
    // dividing by zero.
    const f32 slip = vLen > 1e-6f ? (f32)VehAngAsin(VxVecDot(&right, &v) / vLen) * 0.005493164f : 0.0f;
    // With preset 4 and a slide time of 2.25, u is 0.5, the lower angle 10.5 and the window 39.75,
    // so a slip of 30 has an excess of 19.5 and a share of about 0.49. While u is 0, a lower angle
    // of 150 is out of reach, as the arcsine ends at 90.
    const f32 u = ClampFloat((st.slideTime - 0.5f) / t(19), 0.0f, 1.0f);
    const f32 lower = LerpClamped(t(21), 1.0f, u);
    const f32 window = (t(22) - lower) * (1.0f - u);
    const f32 excess = slip >= 0.0f ? std::fmax(slip - lower, 0.0f) : std::fmin(slip + lower, 0.0f);
    // A closed window leaves the whole push, never more.
    const f32 share = window > 1e-6f ? ClampFloat(excess / window, -1.0f, 1.0f)
                                     : (excess > 0.0f ? 1.0f : excess < 0.0f ? -1.0f : 0.0f);
    // The push fades in with forward speed, from nothing at about 4.47 to its full share at about
    // 13.41.
    f32 a = share * ClampFloat((w.forwardSpeed - 4.4694443f) * 0.11187073f, 0.0f, 1.0f);
    if (st.holdTimer > 0.0f) {
        st.holdTimer = std::fmax(st.holdTimer - dt, 0.0f);
        // After the handbrake the push returns gradually: one second left on the timer halves it,
        // and the full two seconds suppress it.
        a *= 1.0f - st.holdTimer * 0.5f;
    }

    if (!(in.controlFlags & DRIVE_HANDBRAKE)) {
        if (a == 0.0f) {
            st.slideTime = 0.0f;
            w.engineForce = LerpClamped(w.engineForce, t(1), 7.5f * dt);
        } else {
            st.slideTime += dt;
            // The push opposes the sideways drift and acts two metres behind the body's origin, so
            // it works on the tail. Field 20 is its strength, and only preset 4 has it above zero.
            if (body->mass)
                body->mass->AddForceAtPoint(right.Scale(-w.mass * t(20) * a), at.Sub(ahead.Scale(2.0f)));
            w.engineForce = LerpClamped(w.engineForce, t(2), u);
            gripStatic *= t(23);
            gripSliding *= t(23);
        }
        for (u32 i = 0; i < w.wheelCount; ++i) {
            Wheel* wh = w.wheels[i];
            if (!wh) continue;
            wh->slidingFriction = LerpClamped(wh->slidingFriction, gripSliding, 15.0f * dt);
            wh->staticFriction = LerpClamped(wh->staticFriction, gripStatic, 15.0f * dt);
        }
        return;
    }
    // The handbrake: the rear wheels let go, the front ones bite.
    st.slideTime = 0.0f;
    // At preset 5's rate of 3 per second, the two-second cap is reached after two thirds of a
    // second on the handbrake.
    st.holdTimer = std::fmin(st.holdTimer + t(16) * dt, 2.0f);
    const f32 r = 7.5f * dt;
    w.engineForce = LerpClamped(w.engineForce, t(1), r);
    w.lowSpeedLock = LerpClamped(w.lowSpeedLock, t(17), r);
    w.highSpeedLock = LerpClamped(w.highSpeedLock, t(18), r);
    for (u32 i = 0; i < w.wheelCount; ++i) {
        Wheel* wh = w.wheels[i];
        if (!wh) continue;
        // A wheel level with the origin counts as a front wheel. With preset 5 and no steer hold,
        // static grip heads for 12 at the front and for 2.4 at the rear, which lets the tail swing
        // out.
        const bool front = wh->position.z >= 0.0f;
        wh->slidingFriction = LerpClamped(wh->slidingFriction, front ? 2.0f * gripSliding : 0.6f * t(15), r);
        wh->staticFriction = LerpClamped(wh->staticFriction, front ? 2.0f * gripStatic : 0.6f * t(14), r);
    }
}

cVehicles::cVehicles() {
    type = QL_VEHICLES;
    ObjectSkinClear();  // before the level-local file dresses the vehicle parts again
    VehicleWeaponSetsForget();
    g_vehicles = this;
}

cVehicles::~cVehicles() {
    // Release moves the last entry into the freed place, so the list is walked from the back,
    // where nothing can be skipped.
    for (u32 i = usedCount; i > 0; --i) Release(usedList[i - 1]);
    // The pointer is left alone when another manager has already put itself there.
    if (g_vehicles == this) g_vehicles = nullptr;
}

// Takes the first free slot and returns null when there is none or when Init fails. A failed slot
// is wiped, so it is free again and never enters the used list.
VehicleForm* cVehicles::NewForm(s32 formKind) {
    for (VehicleForm& f : forms) {
        if (f.used) continue;
        if (!f.Init(formKind)) {
            f = VehicleForm();
            return nullptr;
        }
        usedList[usedCount++] = &f;
        return &f;
    }
    return nullptr;
}

// Returns a form's slot and lets go of its vehicle. A form that is not in the used list, such as
// one already released, is ignored.
void cVehicles::Release(VehicleForm* form) {
    for (u32 i = 0; i < usedCount; ++i) {
        if (usedList[i] != form) continue;
        if (form->ground.target && g_shellHud.dropAimTarget) g_shellHud.dropAimTarget(&form->ground.target, 0);
        form->ground.target = nullptr;
        // Must come before the index is cleared, as the index is what names the vehicle to the
        // manager.
        if (form->vehicleIndex >= 0 && g_vehiclesDD) g_vehiclesDD->SetUntargetable((u32)form->vehicleIndex);
        form->vehicleIndex = -1;
        form->vehicle = nullptr;
        form->creature = nullptr;
        form->used = 0;
        form->active = 0;
        // The last entry fills the gap, so the list stays dense but not in order. This also holds
        // when the released form is the last one, whose place is then nulled.
        usedList[i] = usedList[--usedCount];
        usedList[usedCount] = nullptr;
        return;
    }
}

void cVehicles::EnterLevel(LevelRecord* record, u8** cursor, u8** end) {
    (void)record, (void)cursor, (void)end;
    PfxBind();
    // Keeps the preset, steer hold and slide times of the previous level out of this one.
    VehicleHandlingReset();
    LevelStateMemMarkEnd("cVehicles EnterLevel");
}

void cVehicles::Process(ThingContext* context, VxPad** pads) {
    (void)context, (void)pads;
    for (u32 i = 0; i < usedCount; ++i) {
        VehicleForm* f = usedList[i];
        // Forms that are switched off keep their slot but get no step.
        if (!f->vehicle || !f->vehicle->IsActive()) continue;
        if (f->vehicle->ground) f->GroundControl();
        else if (f->vehicle->air) f->AirWeapons();
    }
    // Explosions and looping effects are stepped once per frame, after the forms, whether or not a
    // form is active.
    g_explosionRing.ProcessFrame(GameFrameCounterNow());
    PfxLoopList::Sweep();
}

void cVehicles::Draw() {
    for (u32 i = 0; i < usedCount; ++i) {
        VehicleForm* f = usedList[i];
        if (!f->vehicle || !f->vehicle->IsActive()) continue;
        // DrawLights also counts the light timer down, so a form whose owner is not shown keeps
        // its timer standing.
        if (f->vehicle->ground && VehicleFormOwnerShows(f->creature)) f->DrawLights();
    }
    VehicleHeadingForHud();
    HudPopupsDraw();
}

void VehicleCameraHeadingUpdate() {
    Creature* player = g_gameState.player;
    if (!player || !g_shellFx.gameCameraSetVehicleHeading || !g_shellCreature.currentVehicleForm) return;
    const VehicleForm* f = g_shellCreature.currentVehicleForm(player);
    if (!f || !f->vehicle || !f->vehicle->IsActive()) return;
    // The camera swings behind the body: the heading of its backward axis.
    const VuMtx m = f->GetMatrix();
    // The cast wraps a negative angle into the 16-bit circle. A body facing along positive z gives
    // half a turn.
    g_shellFx.gameCameraSetVehicleHeading((f32)(u16)VxAngAtan2(-m.m[8], -m.m[10]));
}

void VehicleHeadingForHud() {
    Creature* player = g_gameState.player;
    if (!player || !g_shellHud.vehicleHeading || !g_shellCreature.flagWord || !g_shellCreature.currentVehicleForm)
        return;
    if (!(g_shellCreature.flagWord(player) & 0x40000u)) return;
    const VehicleForm* f = g_shellCreature.currentVehicleForm(player);
    HudVehicleHeading* h = f && f->vehicle ? g_shellHud.vehicleHeading() : nullptr;
    if (!h) return;
    const VuMtx m = f->GetMatrix();
    // Kept as a wrapped 16-bit angle, zero along positive z and growing toward positive x, which
    // is why the sine goes with x and the cosine with z below.
    h->heading = (u16)VxAngAtan2(m.m[8], m.m[10]);
    // The pointer sits half a metre back from the body along that heading.
    h->point[0] = m.m[12] - 0.5f * VxAngSin(h->heading);
    h->point[1] = m.m[13];
    h->point[2] = m.m[14] - 0.5f * VxAngCos(h->heading);
    h->point[3] = 1.0f;
}

namespace {

// The streak trails of one object: the frame they were last asked for, and one trail handle for
// each corner of the body.
struct StreakOwner {
    const PhysObj* object;
    u32 frame;
    u32 handles[4];
};
StreakOwner g_streakOwners[8];

// The trail handles of an object: its own, else the place of the one seen
// longest ago, taken with fresh trails.
u32* StreakHandles(const PhysObj* object) {
    const u32 now = GameFrameCounterNow();
    StreakOwner* oldest = &g_streakOwners[0];
    for (StreakOwner& o : g_streakOwners) {
        if (o.object == object) {
            o.frame = now;
            return o.handles;
        }
        if (o.frame < oldest->frame) oldest = &o;
    }
    *oldest = StreakOwner{object, now, {0, 0, 0, 0}};
    return oldest->handles;
}

}  // namespace

// Adds one point to each of four corner trails of a body that moves faster than 5 and is within 20
// metres of the player. Meant to be called once per frame for an object, as each call lengthens
// its trails.
void VehicleSpeedStreaks(PhysObj* object) {
    if (!object || !object->body || !object->body->mass || !g_shellFx.streakTrailAddPoint) return;
    const RigidBody* b = object->body;
    if (!(b->mass->linearVelocity.Length() > 5.0f)) return;
    VxVec player;
    if (!g_gameState.player || !g_shellCreature.position || !g_shellCreature.position(g_gameState.player, &player))
        return;
    const VuMtx& m = b->transform;
    const f32 dx = m.m[12] - player.x, dy = m.m[13] - player.y, dz = m.m[14] - player.z;
    const f32 d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(d < 20.0f)) return;
    VuVec half;
    PhysBodyGetExtents(b, &half);
    // Along is the body's longer way.
    const bool across = half.x > half.z;
    const f32 side = across ? half.z : half.x, along = across ? half.x : half.z;
    const f32 corners[4][2] = {{side, along}, {-side, along}, {side, -along}, {-side, -along}};
    // Fades with distance: 64 at 10 metres, and zero at 20, where the test above cuts off, so
    // streaks do not pop in or out.
    const u32 alpha = (u32)ClampFloat(128.0f - 6.4f * d, 0.0f, 255.0f);
    u32* handles = StreakHandles(object);
    for (int i = 0; i < 4; ++i) {
        // For a body wider than it is long the corners are turned by a quarter, not mirrored: half
        // sizes of 3 across and 1 along put the first corner at 3 to the right and 1 back.
        const f32 r = across ? corners[i][1] : corners[i][0], f = across ? -corners[i][0] : corners[i][1];
        const VuVec at(m.m[12] + m.m[0] * r + m.m[8] * f, m.m[13] + m.m[1] * r + m.m[9] * f,
                       m.m[14] + m.m[2] * r + m.m[10] * f);
        // Both edges are the same point, so the hook is given no width of its own here.
        const VuVec edges[2] = {at, at};
        g_shellFx.streakTrailAddPoint(edges, 0.3f, (alpha << 24) | 0x808080u, &handles[i]);
    }
}

void HudPopupsDraw() {
    if (g_shellHud.scorePopupsStepAndDraw) g_shellHud.scorePopupsStepAndDraw(GameFrameTime);
}

// Null when no manager exists, when its slots are full, or when the kind has no vehicle.
VehicleForm* VehicleFormNew(s32 kind) { return g_vehicles ? g_vehicles->NewForm(kind) : nullptr; }

void VehicleFormRelease(VehicleForm* form) {
    if (g_vehicles && form) g_vehicles->Release(form);
}

void VehiclesModuleRegister() {
    // The factory supplies memory of the registered size and the manager is built in place there,
    // so the size must be that of the class constructed.
    ThingFactoryRegister(MODULE_VEHICLES, sizeof(cVehicles), [](void* memory, u8** cursor, u8** end, u32) -> thing* {
        (void)cursor, (void)end;
        return new (memory) cVehicles();
    });
}

// The wheeled-vehicle model.
//
// A vehicle is one chassis body of the physics world (a box, or a compound
// of the box and one extra box) and up to 16 wheels that are rays cast from
// mount points down the chassis up axis (wheel.cpp). It works in two rhythms:
// - once per game frame its owner calls Update, which reads the drive input
//   and runs twelve phases in a fixed order: airborne state, skid level,
//   target drive (targetdrive.cpp), steering, throttle, centre of mass,
//   launch boost, axle coupling, slide level, air righting, linked steering
//   and the parking hold;
// - in every physics sub-step of a frame in which it was updated, the scene
//   calls it as the chassis body's controller: start assist, air steering,
//   drag and downforce on the chassis, then every wheel's step.
// A frame without an update gets no forces from the model: the chassis then
// moves as a plain rigid body, and the first sub-step that finds it so takes
// the vehicle off the body's controller until the next update.
//
// Axes: row 0 of the chassis transform is right, row 1 up, row 2 forward,
// row 3 the position; forward speed is the velocity along row 2. Steering
// angles are degrees (positive to the right). Every rate is a first-order
// smoothing clamped to 0..1 per frame, so the model stays stable at the
// game's frame-time clamp.
//
// Memory: nothing is allocated per frame or per step. The wheel blocks and
// wheel frames are carved once from the owner's memory cursor; the body, its
// geometry and mass record and the wheels' contact joints come from the
// kit's pools at set-up and go back at release.
//
// What it refuses: a description whose mass or chassis size is not a
// positive finite number, any other value that is not finite, more than 16
// wheels or one extra box (clamped, with a warning); a drive input, frame
// time or placement that is not finite (the frame runs as without a driver,
// or the placement is kept). So no NaN from the owner reaches the body.
//
// Main thread only: Update in the owner's frame processing, Step inside the
// physics step that follows it.
#include "game/vehicles/models/wheeledvehicle.h"

#include <cmath>
#include <new>

#include "game/shell/gametime.h"
#include "game/shell/levelheap.h"
#include "game/vehicles/base/vehmath.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/compoundgeom.h"
#include "gameapi/rigosdk/joints/contactjoint.h"
#include "gameapi/rigosdk/toolkit/rigovec.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"

using rigovec::Cross;
using rigovec::Dot;
using rigovec::Row;

namespace {

constexpr f32 kChassisFriction = 0.25f;
constexpr f32 kJointStrength = 0.5f;
constexpr f32 kSpeedFractionScale = 0.019976916f;  // 1 at 50 m/s
// A full circle is 65536 angle units, so a radian is 65536 / 2 pi of them: half pi comes out as
// 16384.
constexpr f32 kRadiansToAngle = 10430.378f;
constexpr f32 kSteerDeadZone = 0.1f;
constexpr f32 kLockAtRest = 45.0f;
// Steering blends from kLockAtRest to this by speed, each first multiplied by the description's
// own lock factor.
constexpr f32 kLockAtSpeed = 6.0f;
constexpr f32 kLaunchSpeed = 15.0f;
// The ground snap's rays.
constexpr f32 kSnapUp = 25.0f;
constexpr u16 kSnapMask = 1;
constexpr f32 kRowSlack = 0.000001f;

bool Finite(f32 v) { return std::isfinite(v); }
bool Finite(const VxVec& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const VuMtx& m) {
    for (f32 v : m.m)
        if (!Finite(v)) return false;
    return true;
}

// The fourth column is written too: 1 for the position row and 0 for the axis rows, so a row set
// here leaves the matrix a valid affine transform.
void SetRow(VuMtx* m, int r, const VxVec& v) {
    m->m[r * 4] = v.x;
    m->m[r * 4 + 1] = v.y;
    m->m[r * 4 + 2] = v.z;
    m->m[r * 4 + 3] = r == 3 ? 1.0f : 0.0f;
}

// Whether a cast hits; its hit point and distance when it does.
bool Cast(RigoScene* scene, const VuVec& o, const VuVec& d, f32 length, u32 castFlags, u16 mask, VuVec* point,
          f32* distance) {
    RigoRayHit hit{};
    if (!scene->RayCast(WheelRay(o, d, length), &hit, castFlags, mask)) return false;
    *point = o.Add(d.Scale(hit.distance));
    // distance may be null; GroundSnap's four wheel casts need only the hit point.
    if (distance) *distance = hit.distance;
    return true;
}

// One warning per kind of refused input, not one a frame.
void WarnOnce(bool* said, const char* what) {
    // The flag belongs to the caller and is a static there, so it is shared by all vehicles and
    // stays set for the rest of the run.
    if (*said) return;
    *said = true;
    VX_WARNING("WheeledVehicle: %s is not finite; the frame runs without it", what);
}

}  // namespace

// ---- the description -------------------------------------------------------

WheeledVehicleDesc::WheeledVehicleDesc() { SetDefaults(); }

void WheeledVehicleDesc::SetDefaults() {
    startMatrix = VxMtxIdentity;
    halfExtents = VuVec(2.0f, 1.0f, 4.0f);
    centreOfMass = VuVec(0.0f, 0.0f, 0.0f);
    inertiaMultipliers = VuVec(1.0f, 1.0f, 1.0f);
    mass = 100.0f;
    tuning[0] = 2.0f;
    tuning[1] = 1.0f;
    tuning[2] = 1.0f;
    engineForce = 1000.0f;
    brakeForce = 2000.0f;
    lowSpeedLock = 1.0f;
    highSpeedLock = 1.0f;
    spare = 1.0f;
    dragA = 1.5f;
    dragB = 0.5f;
    downforce = 0.25f;
    startAssist = 1.0f;
    airSteer = 1.0f;
    wheelRestLength = 0.0f;
    // Only the counts go back to 0. The wheel records keep what they held, and AddWheel carries
    // the compressions and contact length of the record it reuses into the new wheel.
    wheelCount = 0;
    extraBoxCount = 0;
}

// Appends one wheel at index wheelCount. On refusal it returns false with the count and the record
// untouched, so the indices of the wheels already added stay as they were.
bool WheeledVehicleDesc::AddWheel(const VuVec* p, const WheelSetupParams* w) {
    if (!p || !w) return false;
    if (wheelCount >= WHEELED_VEHICLE_MAX_WHEELS) {
        VX_WARNING("WheeledVehicleDesc::AddWheel: %d wheels already", WHEELED_VEHICLE_MAX_WHEELS);
        return false;
    }
    const f32 values[] = {w->steerFactor, w->staticFriction, w->slidingFriction, w->minimumLength,
                          w->dampingExtending, w->dampingCompressing, w->stiffness};
    bool finite = Finite(*p);
    for (f32 v : values) finite = finite && Finite(v);
    // The tests are written as !(x > 0) because any comparison with NaN is false: a NaN radius or
    // travel fails here as well, and Finite then catches infinity.
    if (!finite || !(w->radius > 0.0f) || !Finite(w->radius) || !(w->travel >= 0.0f) || !Finite(w->travel)) {
        VX_WARNING("WheeledVehicleDesc::AddWheel: wheel %d refused (a radius above 0, a travel of 0 or "
                   "more and finite values are needed)",
                   wheelCount);
        return false;
    }
    Wheel& r = wheels[wheelCount];
    // A vehicle starts from the compressions and contact length the record
    // already holds.
    const f32 compression = r.compression, previous = r.previousCompression, length = r.contactLength;
    r = Wheel();
    r.compression = compression;
    r.previousCompression = previous;
    r.contactLength = length;
    r.flags = WHEEL_IN_USE | (w->driven ? WHEEL_DRIVEN : 0);
    r.position = VuVec(p->x, p->y, p->z);
    // The sign follows the mount's side of the origin: a factor of 0.3 is stored as 0.3 at the
    // front and as -0.3 behind it, so rear wheels turn against the front ones for the same
    // steering angle.
    r.steerFactor = ClampFloat(p->z < 0.0f ? -w->steerFactor : w->steerFactor, -1.0f, 1.0f);
    r.radius = w->radius;
    r.staticFriction = w->staticFriction;
    r.slidingFriction = w->slidingFriction;
    r.travel = w->travel;
    r.minimumLength = w->minimumLength;
    r.dampingExtending = w->dampingExtending;
    r.dampingCompressing = w->dampingCompressing;
    r.stiffness = w->stiffness;
    ++wheelCount;
    return true;
}

// SetDefaults has to come first because it sets wheelCount to 0; without it a second call would
// append wheels 4 to 7 instead of rebuilding the same four.
void WheeledVehicleDesc::InitDefaultCar() {
    SetDefaults();
    mass = 300.0f;
    tuning[0] = 8.0f;
    tuning[1] = 1.85f;
    tuning[2] = 2.3f;
    halfExtents = VuVec(1.25f, 1.15f, 5.5f);
    startMatrix = VxMtxIdentity;
    centreOfMass = VuVec(0.0f, 0.0f, 0.0f);
    wheelRestLength = 1.3f;
    engineForce = 750.0f;
    brakeForce = 2000.0f;
    lowSpeedLock = 1.0f;
    highSpeedLock = 1.0f;
    dragA = 1.0f;
    dragB = 0.75f;
    inertiaMultipliers = VuVec(1.0f, 2.85f, 1.0f);
    // The values are positional, in the order of WheelSetupParams. The rear pair is driven,
    // unsteered and has the higher static friction (4 against 3.5); the front pair is steered and
    // not driven.
    const WheelSetupParams rear = {1, 0.0f, 0.5f, 4.0f, 2.0f, 1.2f, 0.5f, 0.5f, 0.5f, 0.6f};
    const WheelSetupParams front = {0, 1.0f, 0.5f, 3.5f, 2.0f, 1.2f, 0.5f, 0.5f, 0.5f, 0.6f};
    // The order matters beyond this function: rear left, rear right, front left, front right.
    // AxleCoupling treats wheels 0-1 and 2-3 as axles, and GroundSnap takes the right axis from
    // wheels 0 and 1 and the forward axis from 0 and 2.
    const VuVec places[4] = {VuVec(-0.925f, -0.3f, -3.9f), VuVec(0.925f, -0.3f, -3.9f), VuVec(-0.925f, -0.3f, 3.3f),
                             VuVec(0.925f, -0.3f, 3.3f)};
    for (int i = 0; i < 4; ++i) AddWheel(&places[i], i < 2 ? &rear : &front);
}

// ---- life cycle --------------------------------------------------------------

WheeledVehicle::WheeledVehicle() { SetDefaults(); }

// The body and the wheel joints are raw pointers that go back to their pools in Release, so the
// owner has to call that before the vehicle is destroyed.
WheeledVehicle::~WheeledVehicle() = default;

// Puts every run-time value back without freeing anything: the wheel, body and frame pointers are
// simply dropped. Whoever still owns a chassis must call DestroyChassis first, as Setup does when
// the wheels fail.
void WheeledVehicle::SetDefaults() {
    next = prev = nullptr;
    dt = 1.0f / 30.0f;
    mass = 100.0f;
    invMass = 1.0f / mass;
    halfExtents = VuVec(2.0f, 1.0f, 4.0f);
    describedCom = currentCom = VuVec(0.0f, 0.0f, 0.0f);
    inertiaMultipliers = VuVec(1.0f, 1.0f, 1.0f);
    velocity = reverseStart = VuVec(0.0f, 0.0f, 0.0f);
    engineForce = 1000.0f;
    brakeForce = 500.0f;
    lowSpeedLock = highSpeedLock = 1.0f;
    steerLockRest = kLockAtRest;
    steerResponse = 1.0f;
    dragA = 1.5f;
    dragB = 0.5f;
    downforce = 0.25f;
    startAssistFactor = 1.0f;
    shownSteer = steerInput = steeringAngle = throttle = 0.0f;
    speed = absForwardSpeed = forwardSpeed = speedFraction = 0.0f;
    smoothedAirborne = airborne = skidLevel = launchBoost = startAssist = 0.0f;
    targetSpeed = reverseTimer = reverseCooldown = blockedTime = blockedSum = postReverseDamping = 0.0f;
    blockedDirection = 0;
    parkingHold = slideLevel = 0.0f;
    wheelRestLength = 0.0f;
    wheelCount = 0;
    for (Wheel*& w : wheels) w = nullptr;
    chassisMass = nullptr;
    linked = nullptr;
    input = nullptr;
    tag = 2;
    powerScale = 1.0f;
    // These three option bits survive a reset, so a flag such as WV_NO_AIR_RIGHTING set before
    // Setup still holds after it. The other bits are cleared.
    flags &= WV_LAUNCH_BOOST | WV_NO_AIR_RIGHTING | WV_RAYS_THROUGH_BODY;
    flags2 = 0;
    frameSet = WheelFrameSet{};
    chassis = Chassis{};
    material = Material();
    m_frameLeft = 0.0f;
}

namespace {

// Whether a description can be built; says why not.
bool DescUsable(const WheeledVehicleDesc& d) {
    const f32 values[] = {d.centreOfMass.x, d.centreOfMass.y, d.centreOfMass.z, d.inertiaMultipliers.x,
                          d.inertiaMultipliers.y, d.inertiaMultipliers.z, d.engineForce, d.brakeForce,
                          d.lowSpeedLock, d.highSpeedLock, d.dragA, d.dragB, d.downforce, d.startAssist,
                          d.airSteer, d.wheelRestLength, d.tuning[0], d.tuning[1], d.tuning[2]};
    // The general result is kept back until mass and extents have been tested, so that a bad mass
    // or size gets its own warning with the values in it.
    bool finite = Finite(d.startMatrix);
    for (f32 v : values) finite = finite && Finite(v);
    if (!(d.mass > 0.0f) || !Finite(d.mass)) {
        VX_WARNING("WheeledVehicle::Setup: a mass of %g refused", (double)d.mass);
        return false;
    }
    const VxVec& h = d.halfExtents;
    if (!(h.x > 0.0f && h.y > 0.0f && h.z > 0.0f) || !Finite(h)) {
        VX_WARNING("WheeledVehicle::Setup: chassis half extents (%g, %g, %g) refused", (double)h.x, (double)h.y,
                   (double)h.z);
        return false;
    }
    if (!finite) {
        VX_WARNING("WheeledVehicle::Setup: a description value is not finite");
        return false;
    }
    // Just the wheels that will be built are checked; a count above the limit is not an error
    // here, and BuildWheels clamps it with a warning.
    const int wheels = d.wheelCount < WHEELED_VEHICLE_MAX_WHEELS ? d.wheelCount : WHEELED_VEHICLE_MAX_WHEELS;
    for (int i = 0; i < wheels; ++i) {
        const Wheel& w = d.wheels[i];
        // The contact state is checked along with the settings because the run-time wheel is a
        // copy of the whole record, so a NaN in a compression would be carried into the first
        // step.
        const f32 wv[] = {w.steerFactor, w.staticFriction, w.slidingFriction, w.minimumLength, w.stiffness,
                          w.dampingExtending, w.dampingCompressing, w.compression, w.previousCompression,
                          w.contactLength};
        bool ok = Finite(w.position) && w.radius > 0.0f && Finite(w.radius) && w.travel >= 0.0f &&
                  Finite(w.travel);
        for (f32 v : wv) ok = ok && Finite(v);
        if (!ok) {
            VX_WARNING("WheeledVehicle::Setup: wheel %d refused (a radius above 0, a travel of 0 or more and "
                       "finite values are needed)",
                       i);
            return false;
        }
    }
    // Only box 0 is looked at, since BuildChassis builds no other.
    if (d.extraBoxCount) {
        const WheeledVehicleExtraBox& e = d.extraBoxes[0];
        const VxVec& eh = e.halfExtents;
        if (!(eh.x > 0.0f && eh.y > 0.0f && eh.z > 0.0f) || !Finite(eh) || !Finite(e.local)) {
            VX_WARNING("WheeledVehicle::Setup: the extra chassis box is refused");
            return false;
        }
    }
    return true;
}

}  // namespace

// Checks first, then resets, builds the body, places it, builds the wheels and finally enters the
// scene. If a build step fails, the vehicle is back at its defaults with no body, and the memory
// cursor stands where it was on entry.
bool WheeledVehicle::Setup(RigoScene* s, u8** cursor, u8* memoryEnd, const WheeledVehicleDesc* desc,
                           const VuMtx* start) {
    // An already set-up vehicle reports success without looking at the arguments; a new
    // description takes effect only after Release.
    if (flags & WV_SET_UP) return true;
    if (!s || !desc || !cursor || !*cursor) {
        VX_WARNING("WheeledVehicle::Setup: no scene, description or memory");
        return false;
    }
    // Refusals up to here come before SetDefaults, so they leave the vehicle's values as they
    // were.
    if (!DescUsable(*desc)) return false;
    if (start && !Finite(*start)) {
        VX_WARNING("WheeledVehicle::Setup: the start matrix is not finite; the description's is used");
        start = nullptr;
    }
    SetDefaults();
    dt = 1.0f / 30.0f;
    scene = s;
    memoryCursor = cursor;
    mass = desc->mass;
    invMass = 1.0f / mass;
    for (int i = 0; i < 3; ++i) tuning[i] = desc->tuning[i];
    halfExtents = desc->halfExtents;
    halfExtents.w = 1.0f;
    describedCom = currentCom = desc->centreOfMass;
    engineForce = desc->engineForce;
    brakeForce = desc->brakeForce;
    lowSpeedLock = desc->lowSpeedLock;
    highSpeedLock = desc->highSpeedLock;
    dragA = desc->dragA;
    dragB = desc->dragB;
    downforce = desc->downforce;
    startAssist = desc->startAssist;
    airSteer = desc->airSteer;
    inertiaMultipliers = desc->inertiaMultipliers;
    // A multiplier of 0 or less would give the chassis no inertia or a
    // negative one.
    f32* im[3] = {&inertiaMultipliers.x, &inertiaMultipliers.y, &inertiaMultipliers.z};
    for (f32* m : im) {
        if (!(*m > 0.0f)) {
            VX_WARNING("WheeledVehicle::Setup: an inertia multiplier of %g taken as 1", (double)*m);
            *m = 1.0f;
        }
    }
    wheelRestLength = desc->wheelRestLength;
    flags |= WV_RAYS_THROUGH_BODY;

    if (!BuildChassis(*desc)) {
        SetDefaults();
        return false;
    }
    // Placed while wheelCount is still 0, so there is no ground snap and the lift is the half
    // height alone: 1.15 for the default car. A later PlaceAt, with four wheels, does snap and
    // lifts further. If start is given, the second call replaces the first placement entirely.
    PlaceAt(&desc->startMatrix);
    if (start) PlaceAt(start);
    // BuildWheels may have carved some wheel blocks before it runs out of room; rewinding the
    // cursor gives them all back at once.
    u8* const saved = *cursor;
    if (!BuildWheels(*desc, memoryEnd)) {
        *cursor = saved;
        // This must run before SetDefaults, which would clear chassis.body and lose the only
        // pointer to the body.
        DestroyChassis();
        SetDefaults();
        return false;
    }
    chassisMass->ScaleInertia(inertiaMultipliers);
    flags |= WV_SET_UP;
    if (!(chassis.body->flags & BODY_IN_SCENE)) EnterScene(scene);
    return true;
}

// Builds the body with its geometry and mass record. On false nothing is left allocated, so the
// caller has only its own fields to reset.
bool WheeledVehicle::BuildChassis(const WheeledVehicleDesc& desc) {
    RigidBody* body = nullptr;
    if (!desc.extraBoxCount) {
        body = RigidBody::CreateBox(mass, halfExtents);
    } else {
        if (desc.extraBoxCount > WHEELED_VEHICLE_MAX_EXTRA_BOXES)
            VX_WARNING("WheeledVehicle::Setup: %u extra boxes, only the first is built", desc.extraBoxCount);
        const WheeledVehicleExtraBox& e = desc.extraBoxes[0];
        // The compound is handed the address of this member, which lives as long as the vehicle,
        // and not an address inside the caller's description.
        extraBoxTransform = e.local;
        CompoundGeom* compound = new CompoundGeom(2);
        BoxGeom* main = new BoxGeom(halfExtents.x, halfExtents.y, halfExtents.z);
        BoxGeom* extra = new BoxGeom(e.halfExtents.x, e.halfExtents.y, e.halfExtents.z);
        // The mass record gets the main box's half extents alone; the size and place of the extra
        // box do not enter into it.
        RigidMass* m = new RigidMass(mass, VxVec{halfExtents.x, halfExtents.y, halfExtents.z});
        // Each of the four may be null when its pool is full, so nothing is joined together until
        // all of them exist.
        if (compound && main && extra && m) {
            compound->AddChild(main, nullptr);
            compound->AddChild(extra, &extraBoxTransform);
            main = extra = nullptr;  // the compound's now
            body = new RigidBody(m, compound);
        }
        // If an allocation failed, the parts are still separate and each is deleted by itself. If
        // only the body failed, main and extra are null by now, which delete ignores, and they go
        // with the compound.
        if (!body) {
            delete compound;
            delete main;
            delete extra;
            delete m;
        }
    }
    if (!body) {
        VX_WARNING("WheeledVehicle::Setup: the physics kit has no room for the chassis");
        return false;
    }
    Geom* g = body->geom;
    g->SetGroup(2);
    material = Material();
    material.SetFriction(kChassisFriction);
    // The geometry keeps a pointer to the vehicle's own material member, so the vehicle must stay
    // at its address for as long as the body exists. In a compound each child box gets the same
    // pointer.
    g->userWord = (uintptr_t)&material;
    if (g->shape == GEOM_COMPOUND) {
        CompoundGeom* c = static_cast<CompoundGeom*>(g);
        for (s16 i = 0; i < c->count; ++i) c->children[i]->userWord = (uintptr_t)&material;
    }
    chassisMass = body->mass;
    chassisMass->SetCentreOfMass(currentCom);
    chassisMass->flags &= ~RIGID_MASS_ANGULAR_DAMPING;
    chassis.body = body;
    chassis.kind = 2;
    chassis.halfExtents = halfExtents;
    // The controller base has its own body pointer, which is kept equal to chassis.body here and
    // cleared in DestroyChassis.
    SceneController::body = body;
    return true;
}

// Works in three passes: wheel blocks, one array of frames, then the joints. The members
// wheelCount and frameSet are written only after the last of them succeeds.
bool WheeledVehicle::BuildWheels(const WheeledVehicleDesc& desc, u8* memoryEnd) {
    int count = desc.wheelCount;
    if (count > WHEELED_VEHICLE_MAX_WHEELS) {
        VX_WARNING("WheeledVehicle::Setup: %d wheels, the first %d are built", count, WHEELED_VEHICLE_MAX_WHEELS);
        count = WHEELED_VEHICLE_MAX_WHEELS;
    }
    for (int i = 0; i < count; ++i) {
        void* block = LevelHeapAllocAt(memoryCursor, memoryEnd, sizeof(Wheel), false);
        if (!block) return false;
        Wheel* w = new (block) Wheel(desc.wheels[i]);
        // Only the two known bits are taken over from the description; other bits in its flags
        // would otherwise reach the run-time wheel.
        w->flags = desc.wheels[i].flags & (WHEEL_IN_USE | WHEEL_DRIVEN);
        w->owner = this;
        w->joint = nullptr;
        wheels[i] = w;
    }
    WheelFrame* frames = nullptr;
    // Without wheels no frame memory is carved: the set then has a null array and a count of 0.
    if (count) {
        void* block = LevelHeapAllocAt(memoryCursor, memoryEnd, (u32)(sizeof(WheelFrame) * count), false);
        if (!block) return false;
        frames = static_cast<WheelFrame*>(block);
        for (int i = 0; i < count; ++i) new (&frames[i]) WheelFrame{};
    }
    for (int i = 0; i < count; ++i) {
        ContactJoint* j = new ContactJoint(chassis.body, nullptr, kJointStrength, 0);
        if (!j) {
            // wheelCount is still 0 at this point, so the caller's DestroyChassis would not find
            // these joints; the ones already made have to be deleted here.
            for (int k = 0; k < i; ++k) {
                delete wheels[k]->joint;
                wheels[k]->joint = nullptr;
            }
            return false;
        }
        j->enabled = 0;
        wheels[i]->joint = j;
    }
    wheelCount = (u16)count;
    frameSet.frames = frames;
    frameSet.count = (u32)count;
    return true;
}

// The joints were made on the body, so they are deleted before it. The wheel blocks and frames are
// not freed, as they lie in the owner's memory.
void WheeledVehicle::DestroyChassis() {
    for (int i = 0; i < wheelCount; ++i) {
        delete wheels[i]->joint;
        wheels[i]->joint = nullptr;
    }
    delete chassis.body;  // with its geometry and mass record
    chassis.body = nullptr;
    chassisMass = nullptr;
    SceneController::body = nullptr;
}

// Undoes Setup from the outside in: linking joint, controller, scene, then the body itself. The
// set-up flag goes first, so a second call does nothing. The wheel blocks, wheelCount and the
// frame set stay readable afterwards.
void WheeledVehicle::Release() {
    if (!(flags & WV_SET_UP)) return;
    flags &= ~WV_SET_UP;
    if (flags & WV_JOINT_IN_SCENE) {
        if (scene) scene->RemoveJoint(&vehicleJoint);
        flags &= ~WV_JOINT_IN_SCENE;
    }
    // Comes before LeaveScene because it finds the scene to deregister from through the body.
    Unregister();
    LeaveScene();
    DestroyChassis();
}

bool WheeledVehicle::InScene() const { return chassis.body && (chassis.body->flags & BODY_IN_SCENE); }

void WheeledVehicle::EnterScene(RigoScene* into) {
    if (!into || !chassis.body || InScene()) return;
    // The joints follow only when the scene has accepted the body; after a refusal none of them is
    // left in the scene on its own.
    if (!into->AddBody(chassis.body)) return;  // the scene has said why
    for (int i = 0; i < wheelCount; ++i) into->AddJoint(wheels[i]->joint);
}

void WheeledVehicle::LeaveScene() {
    if (!InScene()) return;
    // AddToScene may have put the body into a scene other than the vehicle's own, so the body's
    // scene is asked first.
    RigoScene* from = chassis.body->scene ? chassis.body->scene : scene;
    for (int i = 0; i < wheelCount; ++i) from->RemoveJoint(wheels[i]->joint);
    from->RemoveBody(chassis.body);
}

void WheeledVehicle::AddToScene(RigoScene* s) {
    if (flags & WV_SET_UP) EnterScene(s ? s : scene);
}

// The argument is ignored: the vehicle leaves the scene its body is in, whichever one is named.
void WheeledVehicle::RemoveFromScene(RigoScene*) {
    if (flags & WV_SET_UP) LeaveScene();
}

// Called from Release and from a Step without a fresh update. The next Update registers the
// vehicle again. The body's controller is cleared only if it is still this vehicle, so another
// controller set meanwhile is kept.
void WheeledVehicle::Unregister() {
    if (!(flags2 & WV_CONTROLLER)) return;
    flags2 &= ~WV_CONTROLLER;
    RigoScene* s = chassis.body && chassis.body->scene ? chassis.body->scene : scene;
    if (s) s->RemoveController(this);
    if (chassis.body && chassis.body->controller == this) chassis.body->controller = nullptr;
}

// ---- placement -----------------------------------------------------------------

bool WheeledVehicle::GroundSnap(const VuMtx& m, VuMtx* out) {
    // Any false return leaves *out untouched, so PlaceAt goes on with the matrix it was given.
    if (wheelCount < 4 || !scene) return false;
    const VuVec up(0.0f, 1.0f, 0.0f), down(0.0f, -1.0f, 0.0f);
    const VuVec at = Row(m, 3);
    VuVec hit;
    f32 reach = kSnapUp;
    VuVec start = at.Add(VuVec(0.0f, kSnapUp + 0.01f, 0.0f));
    f32 distance = 0.0f;
    // Looks for a ceiling first, so that a vehicle placed under a bridge lands on the road below
    // and not on the deck. With a ceiling 6 above, the wheel rays start 5 above and are 7.99 long;
    // with none they start 25.01 above and are 27 long, ending 1.99 below the given point.
    if (Cast(scene, at.Add(VuVec(0.0f, 0.01f, 0.0f)), up, kSnapUp, RIGO_CAST_POINT, kSnapMask, &hit, &distance)) {
        start = hit.Add(VuVec(0.0f, -1.0f, 0.0f));
        reach = distance;
    }
    VuVec hits[4];
    const VuVec right = Row(m, 0), forward = Row(m, 2);
    for (int i = 0; i < 4; ++i) {
        const VuVec& p = wheels[i]->position;
        // Only the mount's sideways and forward offsets count. Its height is left out, as the rays
        // fall straight down in world space from the common start height.
        const VuVec from = start.Add(right.Scale(p.x)).Add(forward.Scale(p.z));
        if (!Cast(scene, from, down, reach + 2.0f, RIGO_CAST_POINT | RIGO_CAST_NO_INSIDE, kSnapMask, &hits[i],
                  nullptr))
            return false;
    }
    // Three hits give the orientation: rear left to rear right is the right axis, rear left to
    // front left the forward axis, and their cross product the ground's up. The fourth hit only
    // takes part in the averaged position.
    VuVec r = hits[1].Sub(hits[0]);
    VuVec f = hits[2].Sub(hits[0]);
    VuVec u = Cross(f, r);
    VuVec p = hits[0].Add(hits[1]).Add(hits[2]).Add(hits[3]).Scale(0.25f);
    r.Normalise();
    u.Normalise();
    // The right axis is kept as measured and forward is rebuilt square to it, because the two
    // measured directions need not meet at a right angle.
    f = Cross(r, u);
    u = Cross(f, r);
    *out = m;
    SetRow(out, 0, r);
    SetRow(out, 1, u);
    SetRow(out, 2, f);
    SetRow(out, 3, p);
    return true;
}

// Puts the vehicle at rest at a new place: clears the drive state, the wheels' motion and the
// body's velocities, then snaps to the ground and lifts the body along its up axis. The position
// of *m therefore means a point on the ground, not the body's origin.
void WheeledVehicle::PlaceAt(const VuMtx* m) {
    if (!m) return;
    if (!Finite(*m)) {
        VX_WARNING("WheeledVehicle::PlaceAt: the matrix is not finite; the vehicle stays where it is");
        return;
    }
    flags &= ~(WV_REVERSING_OUT | WV_LAUNCH_BOOST);
    // The record of the last Update belongs to its caller; dropping the pointer keeps later code
    // from acting on a drive input given before the move.
    input = nullptr;
    // The whole target-drive state goes, the blocked time with it.
    targetSpeed = reverseTimer = reverseCooldown = postReverseDamping = 0.0f;
    blockedTime = blockedSum = 0.0f;
    blockedDirection = 0;
    throttle = steerInput = steeringAngle = shownSteer = 0.0f;
    currentCom = describedCom;
    launchBoost = startAssist = 0.0f;
    powerScale = 1.0f;
    f32 radius = 0.0f, travel = 0.0f;
    for (int i = 0; i < wheelCount; ++i) {
        Wheel* w = wheels[i];
        w->steeringAngle = w->spin = w->rollDistance = w->load = 0.0f;
        w->skid = VuVec(0.0f, 0.0f, 0.0f);
        if (w->radius > radius) radius = w->radius;
        if (w->travel > travel) travel = w->travel;
    }
    VuMtx M = *m;
    GroundSnap(*m, &M);
    // The body's origin goes above the ground by its half height, the largest wheel radius and a
    // fifth of the longest travel. For the default car that is 0.24 + 1.15 + 0.5 = 1.89.
    const f32 lift = 0.2f * travel + halfExtents.y + radius;
    M.m[12] += M.m[4] * lift;
    M.m[13] += M.m[5] * lift;
    M.m[14] += M.m[6] * lift;
    // A rotation whose rows are not unit is mended: a vanishing row gives
    // the identity, any other is made orthonormal from rows 0 and 1.
    bool unit = true, vanishing = false;
    for (int r = 0; r < 3; ++r) {
        const f32 sq = Row(M, r).LengthSq();
        unit = unit && VxFAbs(sq - 1.0f) < kRowSlack;
        vanishing = vanishing || sq < kRowSlack;
    }
    if (!unit) {
        if (vanishing) {
            for (int r = 0; r < 3; ++r) SetRow(&M, r, rigovec::Axis(r));
        } else {
            VuVec x = Row(M, 0), y = Row(M, 1);
            x.Normalise();
            y.Normalise();
            // Rows 0 and 1 need not be square to each other: the third is
            // made unit too, or the mended rotation would still scale.
            VuVec z = Cross(x, y);
            z.Normalise();
            y = Cross(z, x);
            SetRow(&M, 0, x);
            SetRow(&M, 1, y);
            SetRow(&M, 2, z);
        }
    }
    RigidBody* body = chassis.body;
    // After Release there is no body: the state above has still been reset, but there is nothing
    // to move.
    if (!body) return;
    if (chassisMass) chassisMass->SetCentreOfMass(currentCom);
    body->SetTransform(M);
    if (chassisMass) {
        chassisMass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
        chassisMass->angularVelocity = VuVec(0.0f, 0.0f, 0.0f);
    }
    body->Wake();
}

// ---- the frame ---------------------------------------------------------------------

bool WheeledVehicle::InputUsable(const DriveInput* in) const {
    static bool said;
    if (!Finite(in->steer)) {
        WarnOnce(&said, "the drive input's steer");
        return false;
    }
    // The target fields are checked only when the target drive is asked for, so an owner that
    // drives by steer and pedals may leave them unset without losing the frame's input.
    if (!(in->controlFlags & DRIVE_TARGET)) return Finite(in->powerScale);
    const f32 values[] = {in->speedCap, in->gainBlend, in->arriveOffset, in->powerScale};
    bool ok = Finite(in->targetPoint) && Finite(in->nextPoint);
    for (f32 v : values) ok = ok && Finite(v);
    if (!ok) WarnOnce(&said, "a value of the drive input's target drive");
    return ok;
}

// The once-a-frame entry. It shapes the input, samples the body's motion and runs the phases, then
// sets WV_STEPPED and the time budget that let Step apply forces.
void WheeledVehicle::Update(f32 frameTime, DriveInput* in) {
    if (!(flags & WV_SET_UP)) return;
    // Cleared before any early return: a frame that stops short, because of a bad time, a frozen
    // body or a missing scene, gets no forces in its sub-steps.
    flags2 &= ~WV_STEPPED;
    frameSet.done = 0;
    if (!InScene()) {
        RelaxWheels();
        return;
    }
    static bool saidTime;
    // Tested before dt is written, so the old dt stays. A frame time of 0 is accepted, and the
    // smoothing rates that scale with dt are then 0.
    if (!Finite(frameTime) || frameTime < 0.0f) {
        WarnOnce(&saidTime, "the frame time");
        return;
    }
    if (in && !InputUsable(in)) in = nullptr;
    dt = frameTime;
    input = in;
    if (in && (in->controlFlags & DRIVE_ACTIVE)) {
        flags |= WV_DRIVEN;
        f32 s = in->steer;
        // Cubing softens small steers and keeps their sign: 0.5 becomes about 0.13, while anything
        // from about 0.984 up reaches full steer through the factor 1.05. The result is written
        // back into the caller's record, so the owner must set steer anew each frame or the curve
        // is applied again.
        s = VxFSign(s) * VxPowFast(VxFAbs(s), 3.0f);
        in->steer = ClampFloat(s * 1.05f, -1.0f, 1.0f);
    } else {
        flags &= ~WV_DRIVEN;
    }
    if (!(flags & WV_DRIVEN)) {
        throttle = 0.0f;
        steerInput *= 0.8f;
        steeringAngle *= 0.8f;
    }
    RigidBody* body = chassis.body;
    body->Wake();
    // A frozen body stops here, before the controller is registered and the step flag is set.
    if (body->flags & BODY_FROZEN) return;
    if (!(flags2 & WV_CONTROLLER)) {
        flags2 |= WV_CONTROLLER;
        body->controller = this;
        SceneController::body = body;
    }
    // Velocity and speeds are sampled once here, and Step uses the same values for drag and
    // downforce in every sub-step of the frame.
    velocity = chassisMass->linearVelocity;
    velocity.w = 1.0f;
    const VuMtx& t = body->transform;
    forwardSpeed = Dot(velocity, Row(t, 2));
    absForwardSpeed = VxFAbs(forwardSpeed);
    speed = velocity.Length();
    speedFraction = ClampFloat(speed * kSpeedFractionScale, 0.0f, 1.0f);
    // Airborne and Skid divide by the wheel count, so a vehicle without wheels ends its frame here
    // and gets no model forces either.
    if (!wheelCount) return;
    flags2 |= WV_STEPPED;
    m_frameLeft = dt;
    // The order carries data. Airborne sets the smoothed level that CentreOfMass, Slide and
    // AirRighting read, and Steering applies the dead zone to the steer that LaunchBoost and later
    // Step use.
    Airborne();
    Skid();
    // WV_DRIVEN was set above only for a non-null input, so in can be read here.
    if ((flags & WV_DRIVEN) && (in->controlFlags & DRIVE_TARGET)) TargetDrive();
    Steering();
    Throttle();
    CentreOfMass();
    LaunchBoost();
    AxleCoupling();
    Slide();
    AirRighting();
    LinkedSteering();
    ParkingHold();
}

// A rest length of 0 turns this off. Otherwise each call closes a tenth of the remaining gap
// whatever the frame time: a contact length of 1.0 with a rest length of 1.3 goes to 1.03.
void WheeledVehicle::RelaxWheels() {
    if (wheelRestLength == 0.0f) return;
    for (int i = 0; i < wheelCount; ++i) {
        Wheel* w = wheels[i];
        w->compression = LerpClamped(w->compression, wheelRestLength, 0.1f);
        w->contactLength = LerpClamped(w->contactLength, wheelRestLength, 0.1f);
        w->PlaceCentre();
    }
}

void WheeledVehicle::Airborne() {
    int touching = 0;
    for (int i = 0; i < wheelCount; ++i)
        if (wheels[i]->load > 0.01f) ++touching;
    // A wheel counts as touching by its load, not by its ray. Near full reach the spring pulls and
    // the load is negative, so such a wheel counts as airborne. Two loaded wheels out of four give
    // 0.5.
    airborne = 1.0f - (f32)touching / (f32)wheelCount;
    // At a frame time of 1/30 s a fifth of the gap is closed, so one wheel of four leaving the
    // ground for one frame raises the level from 0 to 0.05.
    smoothedAirborne += (airborne - smoothedAirborne) * ClampFloat(6.0f * dt, 0.0f, 1.0f);
}

void WheeledVehicle::Skid() {
    f32 s = 0.0f;
    for (int i = 0; i < wheelCount; ++i) s += wheels[i]->skid.LengthSq();
    // The root of the summed squares is divided by the wheel count and by 15. Four wheels with a
    // skid of 3 each give 6 / 4 / 15 = 0.1; a sum below 0.01 counts as no skid.
    skidLevel = s >= 0.01f ? ClampFloat(VxSqrt(s) / (f32)wheelCount * 0.06666667f, 0.0f, 1.0f) : 0.0f;
}

void WheeledVehicle::Steering() {
    if (!(flags & WV_DRIVEN) || (input->controlFlags & DRIVE_TARGET)) return;
    // Runs before the new angle is worked out, so the shown angle trails the real one by a frame
    // as well as by the smoothing.
    shownSteer = LerpClamped(shownSteer, steeringAngle, 15.0f * dt);
    // The floor keeps the lock slightly under its rest value even at a standstill: with both lock
    // factors at 1 it is 45 - 39 x 0.05 = 43.05 degrees, falling to 6 at full speed fraction.
    const f32 t = speedFraction > 0.05f ? speedFraction : 0.05f;
    const f32 lock = LerpClamped(steerLockRest * lowSpeedLock, kLockAtSpeed * highSpeedLock, t);
    // The dead zone, on the input's steer in place.
    f32& v = input->steer;
    const f32 k = 1.0f - kSteerDeadZone;
    // What lies beyond the dead zone is stretched back to the full range, so there is no jump at
    // its edge: 0.1 gives 0, 0.55 gives 0.5 and 1 still gives 1.
    v = v >= 0.0f ? ClampFloat((v - kSteerDeadZone) / k, 0.0f, 1.0f)
                  : -ClampFloat((-v - kSteerDeadZone) / k, 0.0f, 1.0f);
    steerInput = ClampFloat(LerpClamped(steerInput, v, steerResponse * 10.0f * dt), -1.0f, 1.0f);
    steeringAngle = steerInput * lock;
    for (int i = 0; i < wheelCount; ++i) wheels[i]->SetSteer(steeringAngle);
}

void WheeledVehicle::Throttle() {
    if (!(flags & WV_DRIVEN)) {
        throttle *= 1.0f - 1.2f * dt;
        return;
    }
    const u32 c = input->controlFlags;
    if (c & DRIVE_TARGET) return;
    if (c & DRIVE_BRAKE) {
        // Braking drops a positive throttle to 0 at once and then goes down by 1 per second to -1:
        // from 0.8 the first frame gives 0, the next at 1/30 s gives -0.033.
        const f32 t = throttle - dt;
        throttle = t < -1.0f ? -1.0f : (t > 0.0f ? 0.0f : t);
    } else if (c & DRIVE_ACCELERATE) {
        // The lower clamp works the other way round: accelerating out of a braking throttle of
        // -0.5 starts from 0 in the same frame.
        throttle = ClampFloat(throttle + dt, 0.0f, 1.0f);
    } else {
        throttle *= 1.0f - 15.0f * dt;
    }
}

void WheeledVehicle::CentreOfMass() {
    // Only the height moves. In full flight it drifts to the height of the body's origin, and back
    // to the described height once a wheel carries load again.
    const f32 target = smoothedAirborne > 0.99f ? 0.0f : describedCom.y;
    currentCom.y += (target - currentCom.y) * ClampFloat(6.0f * dt, 0.0f, 1.0f);
    chassisMass->SetCentreOfMass(currentCom);
}

void WheeledVehicle::LaunchBoost() {
    // Without an input record both the flag and the level stay as they were; with one, the flag
    // must be earned again each frame.
    if (!input) return;
    flags &= ~WV_LAUNCH_BOOST;
    if (!(flags & WV_DRIVEN)) return;
    if (speed > kLaunchSpeed) {
        launchBoost = 0.0f;
        return;
    }
    // The level first decays and is raised again below if the boost applies. At 1/30 s the decay
    // takes it all and the rise brings it to 0.2, so it holds near 0.2 instead of building up to
    // 1.
    launchBoost = LerpClamped(launchBoost, 0.0f, 30.0f * dt);
    // Not while the chassis already turns the way the steer asks.
    const f32 w = chassisMass->angularVelocity.y;
    const f32 s = input->steer;
    // A steer of exactly 0 with any yaw rate also ends the phase here, leaving only the decay.
    if (!(w == 0.0f || (w > 0.0f && s < 0.0f) || (w < 0.0f && s > 0.0f))) return;
    if (input->controlFlags & DRIVE_ACCELERATE) {
        flags |= WV_LAUNCH_BOOST;
        launchBoost = LerpClamped(launchBoost, 1.0f, 6.0f * dt);
    }
}

void WheeledVehicle::AxleCoupling() {
    // Wheels are paired by index, so they must be added axle by axle; an odd last wheel is left
    // alone. Both ends move by the same amount, which keeps their sum: at 1/30 s spins of 10 and
    // 20 become 12 and 18.
    for (int i = 0; i + 1 < wheelCount; i += 2) {
        const f32 d = wheels[i]->spin - wheels[i + 1]->spin;
        wheels[i]->spin -= d * 6.0f * dt;
        wheels[i + 1]->spin += d * 6.0f * dt;
    }
}

void WheeledVehicle::Slide() {
    // Any recent loss of a wheel's load clears the level at once instead of letting it fade.
    if (smoothedAirborne >= 0.01f) {
        slideLevel = 0.0f;
        return;
    }
    f32 m = 0.0f;
    for (int i = 0; i < wheelCount; ++i) {
        const f32 s = wheels[i]->skid.Length();
        // The worst wheel decides here, unlike skidLevel, which combines them all.
        if (s > m) m = s;
    }
    if (m > 5.0f) m = 5.0f;
    slideLevel += (m - slideLevel) * ClampFloat(30.0f * dt, 0.0f, 1.0f);
}

void WheeledVehicle::AirRighting() {
    if ((flags & WV_NO_AIR_RIGHTING) || !(smoothedAirborne > 0.5f) || absForwardSpeed < 1.0f) return;
    RigidBody* body = chassis.body;
    const VuMtx& t = body->transform;
    VuVec d = velocity;
    d.Normalise();
    // The nose follows the flight path, but only up to a slope of about a quarter, so a steep fall
    // does not point the vehicle at the ground. The second normalise makes the limited direction
    // unit again.
    d.y = ClampFloat(d.y, -0.25f, 0.25f);
    d.Normalise();
    // The correction grows with forward speed up to 5, and is 0 when the vehicle flies backwards.
    const f32 k = ClampFloat(forwardSpeed * 0.2f, 0.0f, 1.0f);
    // The error is the height component of the forward axis against the wanted direction, closed
    // at a rate of 3 per second: 0.3 against 0.1 at 1/30 s gives a turn of 0.02 radians.
    const f32 pitch = (t.m[9] - d.y) * 3.0f * dt * k;
    const f32 roll = -t.m[1] * 3.0f * dt * k;
    if (VxFAbs(pitch) < 0.001f && VxFAbs(roll) < 0.001f) return;
    VuMtx rx, rz, r;
    MtxSetRotationX(&rx, (VxAngle)(pitch * kRadiansToAngle));
    VxMtxSetRotateZ(&rz, (VxAngle)(roll * kRadiansToAngle));
    MtxMulRot(&r, &rx, &rz);
    MtxMulRot(&r, &r, &t);
    // The turn is about the body's present position, so the translation is copied over; t refers
    // to the live transform and must be read before SetTransform changes it.
    r.m[12] = t.m[12];
    r.m[13] = t.m[13];
    r.m[14] = t.m[14];
    body->SetTransform(r);
    chassisMass->angularVelocity.ScaleAssign(0.9f);
}

void WheeledVehicle::LinkedSteering() {
    if (!linked || !linked->chassis.body || !chassis.body) return;
    const VuMtx& own = chassis.body->transform;
    const VuMtx& other = linked->chassis.body->transform;
    VuVec dir = Row(own, 3).Sub(Row(other, 3));
    dir.Normalise();
    // The dot product is the sine of the angle between the linked vehicle's heading and the line
    // to this one. Half gives about 5461 units, which the two factors turn into radians and then
    // 30 degrees. The cast to s16 keeps angles to the left negative instead of close to 360.
    const f32 a = (f32)(s16)VehAngAsin(Dot(dir, Row(other, 0))) * 9.58738e-5f * 57.295776f;
    for (int i = 0; i < linked->wheelCount; ++i) {
        Wheel* w = linked->wheels[i];
        // This writes to the other vehicle's wheels: its front wheels point towards this vehicle
        // and its rear wheels are set straight.
        w->steeringAngle = w->position.z >= 0.0f ? a * w->steerFactor : 0.0f;
    }
}

void WheeledVehicle::ParkingHold() {
    bool request = false;
    if (input && (input->controlFlags & DRIVE_ACTIVE)) {
        const u32 c = input->controlFlags;
        // The target drive counts as a request unless its full-gain flag is set; the pedals and
        // DRIVE_REQUEST count in either case.
        request = ((c & DRIVE_TARGET) && !(input->targetFlags & DRIVE_TARGET_FULL_GAIN)) ||
                  (c & (DRIVE_ACCELERATE | DRIVE_BRAKE | DRIVE_REQUEST));
    }
    if (!request && speed <= 1.0f) {
        if (parkingHold < 0.01f) parkingHold = 0.01f;
    } else {
        parkingHold = 0.0f;
    }
    // Counts frames, not seconds: the first still frame gives 0.05, and the cap of 10 is reached
    // after 250 of them. Any request, or a speed above 1, sets it back to 0.
    if (parkingHold > 0.0f && speed < 1.0f) parkingHold = VxFMin(parkingHold + 0.04f, 10.0f);
}

// ---- the sub-step ----------------------------------------------------------------

void WheeledVehicle::Update(RigoScene*, f32 h) { Step(h); }

void WheeledVehicle::Step(f32 h) {
    // A sub-step with no fresh Update behind it, or after the frame's time is used up, ends the
    // registration and applies nothing.
    if (!InScene() || !(flags2 & WV_STEPPED)) {
        Unregister();
        return;
    }
    // From here until the next Update dt is the sub-step's length, not the frame's.
    dt = h;
    RigidMass* m = chassisMass;
    const VuMtx& t = chassis.body->transform;
    const VuVec right = Row(t, 0), up = Row(t, 1), forward = Row(t, 2), at = Row(t, 3);
    const bool driven = (flags & WV_DRIVEN) && input;
    if (driven && !(input->controlFlags & DRIVE_TARGET)) {
        if (startAssist > 0.0f) {
            // Holds the vehicle back as it pulls away, growing with forward speed up to 2. At mass
            // 300, speed 1 and full assist the force is -15 x 300 x 0.5 = -2250. It fades over one
            // second under acceleration and six times faster without it.
            const f32 f = -15.0f * mass * startAssist * ClampFloat(0.5f * forwardSpeed, 0.0f, 1.0f) *
                          startAssistFactor;
            m->AddForce(forward.Scale(f));
            const f32 rate = (input->controlFlags & DRIVE_ACCELERATE) ? h : 6.0f * h;
            startAssist = ClampFloat(startAssist - rate, 0.0f, 1.0f);
        } else if (speed <= 5.0f && (input->controlFlags & DRIVE_ACCELERATE) && throttle < 0.2f) {
            startAssist = 1.0f;
        }
    }
    // The push acts 2 units behind the origin and against the steer: with steer to the right the
    // tail goes left, so the nose turns right.
    if (driven && smoothedAirborne >= 0.5f && VxFAbs(input->steer) >= 0.1f)
        m->AddForceAtPoint(right.Scale(-300.0f * input->steer * airSteer), at.Sub(forward.Scale(2.0f)));
    const f32 v = forwardSpeed < 100.0f ? forwardSpeed : 100.0f;
    f32 drag = -(dragA * dragB) * v * v;
    // Squaring loses the sign, so it is put back for reverse motion and the drag always opposes
    // the forward speed. For the default car 20 gives a force of -300.
    if (v < 0.0f) drag = -drag;
    m->AddForce(forward.Scale(drag));
    // Downforce needs an input record, most of the wheels loaded and a tilt under about 45
    // degrees, so an overturned car is not pressed along its own down axis.
    if (input && smoothedAirborne <= 0.4f && up.y >= 0.707f) {
        const f32 s = speed < 100.0f ? speed : 100.0f;
        m->AddForceAtPoint(up.Scale(-s * s * downforce), at);
    }
    for (int i = 0; i < wheelCount; ++i) wheels[i]->Step();
    // The sub-steps of one frame share its time; once they have used it the
    // vehicle waits for its next update.
    m_frameLeft -= h;
    // The small tolerance absorbs rounding: two sub-steps of 1/60 s use up a frame of 1/30 s even
    // if the subtraction leaves a trace.
    if (m_frameLeft <= RIGO_STEP_MIN) flags2 &= ~WV_STEPPED;
}

// ---- queries and settings ------------------------------------------------------------

f32 WheeledVehicle::GetVelocity(VuVec* out) const {
    // The two results differ: out gets the whole velocity sampled by the last Update, while the
    // return value is only the size of its forward part.
    if (out) *out = velocity;
    return absForwardSpeed;
}

void WheeledVehicle::SetPowerScale(f32 s) {
    if (!Finite(s)) {
        VX_WARNING("WheeledVehicle::SetPowerScale: %g refused", (double)s);
        return;
    }
    // Holds until the next PlaceAt or Setup, which put it back to 1.
    powerScale = s;
}

void WheeledVehicle::SetCollisionGroup(u32 group) {
    // Has an effect only while a body exists; Setup makes a new one in group 2, so a group chosen
    // earlier has to be set again.
    if (chassis.body && chassis.body->geom) chassis.body->geom->SetGroup((int)group);
}

void WheeledVehicle::SetChassisGeomFlag(bool on) {
    if (!chassis.body || !chassis.body->geom) return;
    Geom* g = chassis.body->geom;
    g->flags = on ? (u8)(g->flags | GEOM_FAST) : (u8)(g->flags & ~GEOM_FAST);
}

// aircraftsetup: building, placing, switching and releasing aircraft
// (aircraft.h). Each air type names one set-up of flight parameters,
// emitters, moving parts and wing trails; types that fly alike share one.
#include <cmath>

#include "game/shell/levelstate.h"
#include "game/vehicles/actors/aircraft.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/world/records/effectids.h"
#include "game/world/records/physobjowner.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/geometries/capsulegeom.h"
#include "gameapi/rigosdk/geometries/compoundgeom.h"
#include "gameapi/rigosdk/geometries/massprops.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

// Builds an aircraft from a table row and then carries it in and out of the physics world.
// AircraftCreate looks the type up in kIdentities, lets AircraftSetup fill in flight parameters,
// capsule sizes, emitters, parts and trails, and only then builds the body from those sizes and
// places it. Later placements go through PlaceAt and MoveTo, which keep position, matrix, body,
// route and hull in step. DDAirVehicle wraps one aircraft with its orders and passes switching on,
// switching off and release down to it. Bodies must leave the scene before they are deleted, so
// Release switches off first and DestroyBodies follows.
constexpr VxAngle kQuarterTurn = 16384;
constexpr f32 kTopSpeed = 223.47223f;       // 500 miles per hour
constexpr f32 kRobotTopSpeed = 71.51111f;   // 160
constexpr f32 kReverseLimit = 8.938889f;    // 20
constexpr f32 kCityHoverHeight = 12.5f;

// The hull's record, one for every aircraft.
PhysObj g_hullRecord{};

// Picks a row in Params and a case in AircraftSetup; a new value needs both, since Params sends an
// unlisted one to the robot jet row and AircraftSetup would add no emitters, parts or trails for
// it.
enum SetUp {
    SETUP_HELI,
    SETUP_HELI_SMALL,
    SETUP_ROBOT_HELI,
    SETUP_TILT_ROTOR,
    SETUP_FIGHTER_SURFACES,
    SETUP_FIGHTER,
    SETUP_STEALTH,
    SETUP_BOMBER,
    SETUP_DRONE,
    SETUP_ROBOT_JET_38,
    SETUP_ROBOT_JET_40,
    SETUP_ROBOT_JET_52,
};

// Ties a drive type to its set-up and to the values AircraftCreate copies over its own defaults
// after the set-up has run.
struct Identity {
    u32 type;
    const char* name;
    SetUp setUp;
    u32 engine;
    u32 quickCastKind;
    const char* model;
    VuVec smoke;
};

// Searched by type, so the order of rows is free but each type must appear once: the first match
// wins. Two types may share a set-up and still differ in name, sound and model.
const Identity kIdentities[] = {
    {DDRIVETYPE_HELI, "HELICOPTER", SETUP_HELI, SFX_HELICOPTER, 7, "HELICOPTER_BODY", VuVec(0, -2, 2)},
    {DDRIVETYPE_HELISMALL, "HELICOPTER", SETUP_HELI_SMALL, SFX_HELICOPTER, 7, "HELICOPTER_BODY", VuVec(0, -2, 2)},
    {DDRIVETYPE_MIG, "MIG29", SETUP_FIGHTER_SURFACES, SFX_JETFIGHTER_ENGINE, 7, "MIG_BODY", VuVec(0, -1, 2)},
    {DDRIVETYPE_F22, "F22-RAPTOR", SETUP_FIGHTER, SFX_JETFIGHTER_ENGINE, 7, "F22_BODY", VuVec(0, -1, 2)},
    {DDRIVETYPE_STEALTHJET, "STEALTHJET", SETUP_STEALTH, SFX_STEALTHFIGHTER_ENGINE, 7, "STEALTHJET_BODY", VuVec(0, -1, 2)},
    {DDRIVETYPE_OSPREY, "OSPREY", SETUP_TILT_ROTOR, SFX_HELICOPTER, 7, "OSPREY_BODY", VuVec(0, 1, 2)},
    {DDRIVETYPE_STEALTH_B2, "STEALTHB2", SETUP_BOMBER, SFX_STEALTHFIGHTER_ENGINE, 7, "STEALTH_B2", VuVec(0, 0, 2)},
    {DDRIVETYPE_WRENLOCK_HELI, "WL_HELI", SETUP_HELI, SFX_HELICOPTER, 7, nullptr, VuVec(0, -2, 2)},
    {DDRIVETYPE_MURKAN_HELI, "MURKAN_HELI", SETUP_ROBOT_HELI, SFX_HELICOPTER, 8, nullptr, VuVec(0, -2, 2)},
    {DDRIVETYPE_VELKRYSJET, "VELKRYSJET", SETUP_ROBOT_JET_38, SFX_VELKRYS_ENGINE, 8, nullptr, VuVec(0, -1, 2)},
    {DDRIVETYPE_DRAXMOORJET, "DRAXMOORJET", SETUP_ROBOT_JET_40, SFX_DRAXMOOR_ENGINE, 8, nullptr, VuVec(0, -1, 2)},
    {DDRIVETYPE_DRONEMIG, "DRONEMIG29", SETUP_DRONE, SFX_JETFIGHTER_ENGINE, 7, nullptr, VuVec(0, -1, 2)},
    {DDRIVETYPE_DRAXMOORJET_Q1, "DRAXMOORJET_Q1", SETUP_ROBOT_JET_52, SFX_DRAXMOOR_ENGINE, 8, nullptr, VuVec(0, -1, 2)},
};

// Gives null for a type without a row; AircraftCreate then returns before it has changed anything,
// and the aircraft stays uncreated.
const Identity* IdentityOf(u32 type) {
    for (const Identity& i : kIdentities)
        if (i.type == type) return &i;
    return nullptr;
}

// Class (jet), capsule half length, pivot height, hover height, climb-offset
// limit, climb and descent rate, minimum forward speed, pitch-from-speed and
// roll-from-side scales, forward and side drag, forward and reverse thrust,
// boost top speed (0: the top speed), top speed, reverse limit, pitch limits,
// roll limit.
struct ParamRow {
    bool jet;
    f32 halfLength, pivotY;
    // Copied whole into the aircraft, so later changes such as the city hover height touch that
    // aircraft's copy and not the row.
    AircraftParams p;
};

// The arguments are all plain floats in the order listed above ParamRow, so two swapped values
// would still compile. The yaw rate limit is the one field not passed in: it is 120 for every
// set-up.
AircraftParams P(f32 hover, f32 climbLimit, f32 climb, f32 descent, f32 minFwd, f32 pitchScale, f32 rollScale,
                 f32 fwdDrag, f32 sideDrag, f32 fwdThrust, f32 revThrust, f32 boostTop, f32 top, f32 revLimit,
                 f32 pitchMin, f32 pitchMax, f32 rollLimit) {
    AircraftParams a;
    a.hoverHeight = hover;
    a.climbLimit = climbLimit;
    a.climbRate = climb;
    a.descentRate = descent;
    a.minForwardSpeed = minFwd;
    a.pitchFromSpeed = pitchScale;
    a.rollFromSide = rollScale;
    a.forwardDrag = fwdDrag;
    a.sideDrag = sideDrag;
    a.forwardThrust = fwdThrust;
    a.reverseThrust = revThrust;
    a.boostTopSpeed = boostTop;
    a.topSpeed = top;
    a.reverseSpeedLimit = revLimit;
    a.pitchMin = pitchMin;
    a.pitchMax = pitchMax;
    a.rollLimit = rollLimit;
    a.yawRateLimit = 120.0f;
    return a;
}

// Builds the row afresh on each call. A boost top speed of 0 stands for the ordinary top speed,
// and AircraftCreate replaces it: the plain helicopters end with 223.47223 for both, while the
// robot helicopter keeps 134.08333 above its 71.51111.
ParamRow Params(SetUp s) {
    switch (s) {
    case SETUP_HELI:
    case SETUP_HELI_SMALL:
        return {false, 8, 3.3f, P(20, 10, 5, 2.5f, 0, 1, 1, 0.001f, 0.0005f, 1, 0.5f, 0, kTopSpeed, kReverseLimit, -8, 20, 45)};
    case SETUP_ROBOT_HELI:
        return {false, 8, 3.5f,
                P(20, 100, 50, 20, 0, 1, 1, 0.0002f, 0.005f, 2, 2, 134.08333f, kRobotTopSpeed, 40.225f, -8, 20, 45)};
    case SETUP_TILT_ROTOR:
        return {false, 8, 6.0f,
                P(20, 10, 5, 2.5f, 17.877777f, 1, 1, 0.001f, 0.0005f, 1, 0.5f, 0, kTopSpeed, kReverseLimit, -5, 5, 45)};
    case SETUP_FIGHTER_SURFACES:
        return {true, 12, 0, P(20, 20, 20, 10, 4.469444f, 0, 1.5f, 0.0005f, 0.0005f, 2, 0.5f, 0, kTopSpeed, kReverseLimit, 0, 0, 70)};
    case SETUP_FIGHTER:
    case SETUP_STEALTH:
        return {true, 12, 0, P(20, 100, 20, 10, 8.938889f, 0, 1.5f, 0.0005f, 0.0005f, 2, 0.5f, 0, kTopSpeed, kReverseLimit, 0, 0, 70)};
    case SETUP_BOMBER:
        return {true, 12, 0, P(20, 100, 20, 10, 8.938889f, 0, 1.5f, 0.0005f, 0.0005f, 1, 0.5f, 0, kTopSpeed, kReverseLimit, 0, 0, 70)};
    case SETUP_DRONE:
        return {true, 5, 0, P(20, 20, 20, 10, 0, 0, 1.5f, 0.0005f, 0.0005f, 2, 0.5f, 0, kTopSpeed, kReverseLimit, 0, 0, 70)};
    case SETUP_ROBOT_JET_38:
        return {true, 8, 0,
                P(20, 100, 50, 20, 41.565834f, 0, 1, 0.0002f, 0.005f, 2, 2, kTopSpeed, kRobotTopSpeed, 18.771667f, -45, 45, 80)};
    case SETUP_ROBOT_JET_40:
    case SETUP_ROBOT_JET_52:
    default:
        return {true, 8, 0,
                P(15, 100, 50, 20, 41.565834f, 0, 1, 0.0002f, 0.005f, 2, 2, kTopSpeed, kRobotTopSpeed, 18.771667f, -45, 45, 80)};
    }
}

// Adds the copy at negative x first, so it has the lower index. An offset of (0.9, -0.1, -7) gives
// emitters at x -0.9 and 0.9. Each call takes two emitter slots, and what no longer fits is
// dropped by AddEmitter.
void MirroredEmitters(Aircraft* a, u32 effect, u8 count, bool directed, bool rotated, const VuVec& at) {
    a->AddEmitter(effect, count, directed, rotated, VuVec(-at.x, at.y, at.z));
    a->AddEmitter(effect, count, directed, rotated, at);
}

// One value serves as both half width and half height of the trail; the negative x side again
// comes first.
void MirroredTrails(Aircraft* a, const VuVec& at, f32 h, u32 colour) {
    a->AddWingTrail(VuVec(-at.x, at.y, at.z), h, h, 0.5f, colour);
    a->AddWingTrail(at, h, h, 0.5f, colour);
}

// The matrix starts uninitialised, so the rotation has to fill it before the position is written
// into its last row; the other way round the position could be overwritten. Angles run 65536 to
// the turn: 4551 is about 25 degrees and 2275 about 12.5.
VuMtx PartMatrix(VxAngle x, VxAngle y, VxAngle z, const VuVec& at) {
    VuMtx m;
    const VxAngVec angles = {x, y, z};
    VxMtxSetRotateXYZ(&m, &angles);
    m.m[12] = at.x, m.m[13] = at.y, m.m[14] = at.z;
    return m;
}

// Appends to the emitter, part and trail lists without clearing them, so the counts must be zero
// on entry, as AircraftCreate leaves them. BuildBody depends on the capsule sizes and the mass
// written here, and PlaceAt on the pivot offset.
void AircraftSetup(Aircraft* a, SetUp s) {
    const ParamRow row = Params(s);
    a->params = row.p;
    a->capsuleHalfLength = row.halfLength;
    a->pivotOffset = VuVec(0.0f, row.pivotY, 0.0f);
    a->capsuleRadius = 2.0f;
    a->sparkHeight = 2.0f;
    a->mass = AIRCRAFT_MASS;
    // The flag is cleared as well as set, so an aircraft made anew as another type does not keep
    // the old class.
    a->flags2 = row.jet ? (u8)(a->flags2 | AC2_JET) : (u8)(a->flags2 & ~AC2_JET);
    constexpr u32 kColourStealth = 0x3f3f80ffu, kColourRobot = 0x3fffff7fu;
    // The moving parts keep pointers into this array and read their values through them. They
    // survive a state reset, which assigns over the same storage, but not a move of the aircraft
    // to another address.
    f32* src = a->state.partSources;
    switch (s) {
    case SETUP_HELI: MirroredEmitters(a, PFX_HELIEXHAUST, 30, true, true, VuVec(2.5f, 1.25f, -1.0f)); break;
    case SETUP_HELI_SMALL: a->AddEmitter(PFX_HELIEXHAUST, 30, true, true, VuVec(0.0f, 0.5f, -2.0f)); break;
    case SETUP_ROBOT_HELI:
        // The two exhausts sit at different heights, 1.25 and 1.5, so they are added singly and
        // not as a mirrored pair.
        a->AddEmitter(PFX_HELIEXHAUST, 30, true, true, VuVec(-1.5f, 1.25f, -0.5f));
        a->AddEmitter(PFX_HELIEXHAUST, 30, true, true, VuVec(1.5f, 1.5f, -0.5f));
        break;
    case SETUP_TILT_ROTOR: {
        // Each engine starts a quarter turn back about x and has its own source value, 4 or 5, so
        // the two can tilt apart.
        const VuMtx l = PartMatrix(-kQuarterTurn, 0, 0, VuVec(-7.2f, 4.5f, 0.0f));
        const VuMtx r = PartMatrix(-kQuarterTurn, 0, 0, VuVec(7.2f, 4.5f, 0.0f));
        a->AddMovingPart(&l, 25.0f, 90.0f, &src[4], "OSPREY_ENGINE");
        a->AddMovingPart(&r, 25.0f, 90.0f, &src[5], "OSPREY_ENGINE");
        break;
    }
    case SETUP_FIGHTER_SURFACES: {
        MirroredEmitters(a, PFX_JETEXHAUST, 240, true, true, VuVec(0.75f, -1.25f, -7.0f));
        const VuMtx al = PartMatrix(0, -2275, 0, VuVec(-3.5f, -1.0f, -4.0f));
        const VuMtx ar = PartMatrix(0, 2275, 0, VuVec(3.5f, -1.0f, -4.0f));
        const VuMtx el = PartMatrix(0, -4551, 0, VuVec(-1.65f, -1.2f, -7.15f));
        const VuMtx er = PartMatrix(0, 4551, 0, VuVec(1.65f, -1.2f, -7.15f));
        a->AddMovingPart(&al, 45.0f, 45.0f, &src[0], "MIG_AILERON_L");
        a->AddMovingPart(&ar, 45.0f, 45.0f, &src[1], "MIG_AILERON_R");
        // Both elevators read source 2 and so move together, while the ailerons have sources 0 and
        // 1 and can move against each other. Elevators also scale unevenly: 45 for negative
        // values, 25 for positive.
        a->AddMovingPart(&el, 45.0f, 25.0f, &src[2], "MIG_ELEVATOR_L");
        a->AddMovingPart(&er, 45.0f, 25.0f, &src[2], "MIG_ELEVATOR_R");
        break;
    }
    case SETUP_FIGHTER: MirroredEmitters(a, PFX_JETEXHAUST, 240, true, true, VuVec(0.9f, -0.1f, -7.0f)); break;
    case SETUP_STEALTH:
        MirroredEmitters(a, PFX_JETEXHAUST, 240, true, true, VuVec(0.25f, 0.25f, -6.0f));
        MirroredTrails(a, VuVec(6.5f, 0.3f, -4.0f), 0.2f, kColourStealth);
        break;
    case SETUP_BOMBER: a->AddEmitter(PFX_JETEXHAUST, 30, true, true, VuVec(0.0f, 0.25f, -4.0f)); break;
    case SETUP_DRONE: MirroredEmitters(a, PFX_JETEXHAUST, 240, true, true, VuVec(0.3f, -0.4f, -3.0f)); break;
    case SETUP_ROBOT_JET_38:
        MirroredEmitters(a, PFX_JETEXHAUST, 240, true, true, VuVec(0.9f, -0.1f, -5.9f));
        // Not rotated, so these keep the identity orientation, unlike the jet exhausts, which
        // AddEmitter turns a quarter about x. With the exhaust pair this set-up needs six emitter
        // slots.
        MirroredEmitters(a, PFX_HELIEXPLODE, 30, true, false, VuVec(1.0f, -0.1f, -5.9f));
        MirroredEmitters(a, PFX_HELIEXPLODE, 30, true, false, VuVec(1.0f, 0.85f, 3.6f));
        MirroredTrails(a, VuVec(6.5f, 0.3f, -2.9f), 0.1f, kColourRobot);
        break;
    case SETUP_ROBOT_JET_40:
        MirroredEmitters(a, PFX_JETEXHAUST, 240, true, true, VuVec(0.4f, 0.5f, -4.0f));
        MirroredEmitters(a, PFX_HELIEXPLODE, 30, false, false, VuVec(0.5f, 0.5f, -4.0f));
        MirroredTrails(a, VuVec(6.25f, 0.5f, -1.5f), 0.1f, kColourRobot);
        break;
    case SETUP_ROBOT_JET_52: MirroredTrails(a, VuVec(2.0f, 0.5f, 2.5f), 0.1f, kColourRobot); break;
    }
}

// Velocities live in the mass record, so a body without one has nothing to clear.
void ZeroMotion(RigidBody* b) {
    if (!b || !b->mass) return;
    b->mass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
    b->mass->angularVelocity = VuVec(0.0f, 0.0f, 0.0f);
}

// The body's own flag decides, so a second call does not add it twice; without a scene nothing
// happens.
void AddBodyOnce(RigoScene* scene, RigidBody* b) {
    if (scene && b && !(b->flags & BODY_IN_SCENE)) scene->AddBody(b);
}

// Goes by the scene stored in the body and not by the current physics world, so it is taken out of
// the one that holds it.
void RemoveBodyIfIn(RigidBody* b) {
    if (b && (b->flags & BODY_IN_SCENE) && b->scene) b->scene->RemoveBody(b);
}

}  // namespace

// ---- the aircraft's parts -------------------------------------------------------

void Aircraft::AddEmitter(u32 effect, u8 count, bool directed, bool rotated, const VuVec& at) {
    // A full list drops the request without a sign to the caller, so the order of calls decides
    // which emitters survive.
    if (emitterCount >= AIRCRAFT_EMITTERS) return;
    AircraftEmitter& e = emitters[emitterCount++];
    e.local = VxMtxIdentity;
    // Turns the matrix before the position goes in, since the rotation is written over the
    // identity and the position must be the last word.
    if (rotated) VxMtxSetRotateX(&e.local, -kQuarterTurn);
    e.local.m[12] = at.x, e.local.m[13] = at.y, e.local.m[14] = at.z;
    e.effect = effect;
    e.count = count;
    e.spare = 0;
    e.flags = (u8)(AIRCRAFT_EMITTER_ENABLED | (directed ? AIRCRAFT_EMITTER_DIRECTED : 0));
}

void Aircraft::AddMovingPart(const VuMtx* local, f32 negativeScale, f32 positiveScale, const f32* source,
                             const char* model) {
    if (movingPartCount >= AIRCRAFT_MOVING_PARTS) return;
    AircraftMovingPart& p = parts[movingPartCount++];
    p.local = *local;
    // Keeps the pointer and not the value: the source must outlive the part, as the aircraft's own
    // state does.
    p.source = source;
    p.model = model;
    // The magnitude is stored, so a caller may give the negative side's scale with either sign;
    // the positive scale is kept as given.
    p.negativeScale = std::fabs(negativeScale);
    p.positiveScale = positiveScale;
    p.value = 0.0f;
    p.enabled = 1;
}

void Aircraft::AddWingTrail(const VuVec& tip, f32 halfWidth, f32 halfHeight, f32 width, u32 colour) {
    if (wingTrailCount >= AIRCRAFT_WING_TRAILS) return;
    AircraftWingTrail& t = trails[wingTrailCount++];
    // The count is reset at creation without clearing the slots, so this wipes what an earlier
    // aircraft left in the fields not set below.
    t = AircraftWingTrail();
    t.tip = tip;
    t.halfWidth = halfWidth;
    t.halfHeight = halfHeight;
    t.width = width;
    t.colour = colour;
}

// ---- creation and placement ---------------------------------------------------

void Aircraft::InitState() {
    worldMatrix = headingMatrix = VxMtxIdentity;
    position = altitudePoint = VuVec(0.0f, 1.0f, -30.0f);
    velocity = previousVelocity = acceleration = VuVec(0.0f, 0.0f, 0.0f);
    lookPoint = VuVec(0.0f, 0.0f, 0.0f);
    // A mask of flags to keep: any other bit of flags1 is dropped. AircraftCreate must therefore
    // set AC1_CREATED before this, or rely on the mask to hold it, as it does.
    flags1 &= (u8)(AC1_CREATED | AC1_PLAYER | AC1_VISIBLE | 0x80);
    flags2 &= (u8)~(AC2_DRIVE_TARGET | AC2_WRECKED);
    // The goal height offset is the one state value that outlives the reset, so it is saved around
    // the assignment.
    const f32 goal = state.goalHeightOffset;
    state = AircraftState();
    state.goalHeightOffset = goal;
}

void Aircraft::ResetFlightState() {
    position = previousPosition = altitudePoint = VuVec(0.0f, 1.0f, -30.0f);
    velocity = previousVelocity = acceleration = VuVec(0.0f, 0.0f, 0.0f);
    // Unlike InitState this names the flags to clear, so whether the aircraft is in the scene or
    // the world is unchanged by a new placement.
    flags1 &= (u8)~(AC1_CRASHED | AC1_DRAWN);
    flags2 &= (u8)~(AC2_DRIVE_TARGET | AC2_WRECKED);
    rotorStrikeTimer = turnDelay = 0;
    const f32 goal = state.goalHeightOffset;
    state = AircraftState();
    state.goalHeightOffset = goal;
}

// Makes a capsule inside a one-child compound, takes mass properties from that and joins both in a
// rigid body. The body pointer is written only on success. Until AddChild succeeds the capsule is
// deleted separately; after that the failure path deletes just the compound.
bool Aircraft::BuildBody() {
    CapsuleGeom* capsule = new CapsuleGeom(capsuleRadius, capsuleHalfLength);
    if (!capsule) return false;
    VxMtxSetRotateX(&capsuleMatrix, kQuarterTurn);  // its axis along the forward axis
    CompoundGeom* compound = new CompoundGeom(1);
    if (!compound || !compound->AddChild(capsule, &capsuleMatrix)) {
        delete compound;
        delete capsule;
        return false;
    }
    // The compound's mass properties take their inertia from its bounds,
    // which only a placement sets: unplaced, the inertia came out infinite
    // and its inverse not a number, and the first contact broke the body.
    compound->SetTransform(VxMtxIdentity);
    MassProps props;
    props.Clear();
    compound->SetMassProps((f32)mass, &props);
    RigidMass* m = new RigidMass(props);
    RigidBody* b = m ? new RigidBody(m, compound) : nullptr;
    if (!b) {
        delete m;
        delete compound;
        return false;
    }
    body = b;
    return true;
}

// Changes the caller's matrix: it is raised by the pivot offset and one more unit, so passing the
// same matrix twice would lift the aircraft twice. A helicopter with pivot 3.3 placed at height 0
// ends at 4.3. The flight state is reset first because that also overwrites the position, which
// MoveTo then sets.
void Aircraft::PlaceAt(VuMtx* m) {
    ResetFlightState();
    physObj.serial = PhysObjNextSerial();
    m->m[12] += pivotOffset.x;
    m->m[13] += pivotOffset.y + 1.0f;
    m->m[14] += pivotOffset.z;
    MoveTo(*m);
}

// Moves without resetting the flight state. Row 2 of the matrix is the forward direction, and the
// near and far points lie 5 and 10 units along it.
void Aircraft::MoveTo(const VuMtx& m) {
    position = altitudePoint = VuVec(m.m[12], m.m[13], m.m[14]);
    worldMatrix = m;
    forwardDir = VuVec(m.m[8], m.m[9], m.m[10]);
    nearPoint = position.Add(forwardDir.Scale(5.0f));
    farPoint = position.Add(forwardDir.Scale(10.0f));
    if (body) {
        body->SetTransform(worldMatrix);
        // A moved body would otherwise carry its old speed into the new place.
        ZeroMotion(body);
    }
    RouteTargetReattach(&route, &position, &forwardDir);
    // Comes after the body's move, because the hull copies the body's transform.
    PlaceHull();
}

// Does nothing for an aircraft already created. With keepBody the present body is reused; without
// it the pointer is overwritten when BuildBody succeeds, and the hull pointer is cleared in either
// case, so earlier bodies must have been destroyed beforehand.
void AircraftCreate(Aircraft* a, DDVehicle* owner, u32 type, bool keepBody) {
    if (a->flags1 & AC1_CREATED) return;
    const Identity* id = IdentityOf(type);
    if (!id) return;
    a->flags1 = (u8)((a->flags1 | AC1_CREATED) & ~AC1_PLAYER);
    a->flags3 &= (u8)~AC3_NO_QUICKCAST;
    a->flags2 = (u8)((a->flags2 & ~(0x01 | AC2_JET)) | AC2_FROZEN);
    a->driveType = type;
    a->owner = owner;
    a->emitterCount = a->movingPartCount = a->wingTrailCount = 0;
    a->state.goalHeightOffset = 0.0f;
    a->modelMatrix = VxMtxIdentity;
    a->smokeOffset = VuVec(0.0f, -2.0f, 2.0f);
    a->params.boostTopSpeed = 0.0f;
    a->quickCastKind = 7;
    a->hull = nullptr;
    a->engineSound = SFX_HELICOPTER;
    a->boostStartSound = SFX_NITROSTART;
    a->boostLoopSound = SFX_NITROLOOP;
    a->rollSound = SFX_METEOR_WHOOSH;
    a->damageMode = 1;
    a->InitState();

    // Has to precede BuildBody, which reads the capsule radius, half length and mass set here.
    AircraftSetup(a, id->setUp);
    if (!keepBody) a->BuildBody();
    a->physObj.Init(a->body, PHYSOBJ_KIND_PLAIN, SFX_IMPACT_VEHICLE_LARGE_HARD, id->name);
    a->modelSet = id->model;
    a->smokeOffset = id->smoke;
    a->engineSound = id->engine;
    a->quickCastKind = id->quickCastKind;
    if (type == DDRIVETYPE_OSPREY) a->modelMatrix.m[13] = -1.5f, a->modelMatrix.m[14] = 2.5f;

    a->physObj.type = 1087;
    if (a->body) {
        // Leads from a body back to its record. The address is inside the aircraft, so the
        // aircraft must stay where it is while the body lives.
        a->body->userWord = reinterpret_cast<uintptr_t>(&a->physObj);
        if (a->body->geom) a->body->geom->SetGroup(AIRCRAFT_GROUP_AI);
        a->body->SetFrozen(true);
    }
    a->physObj.SetEnergySide(1000.0f, 2);
    a->physObj.serial = PhysObjNextSerial();
    a->material = Material();
    a->materialWord = -1;
    // Must follow AircraftSetup, which overwrites all the parameters, including the zero written
    // above.
    if (a->params.boostTopSpeed == 0.0f) a->params.boostTopSpeed = a->params.topSpeed;
    a->state.currentMinSpeed = a->params.minForwardSpeed;
    a->flags2 &= (u8)~AC2_FOLLOW_ROUTE;
    a->route.reattached = 0;
    a->route.follower.InitForVehicles();
    // Starts from the position InitState gave, (0, 1, -30); PlaceAt adds pivot and clearance, so a
    // helicopter with pivot 3.3 begins at height 5.3.
    VuMtx start = VxMtxIdentity;
    start.m[12] = a->position.x, start.m[13] = a->position.y, start.m[14] = a->position.z;
    a->PlaceAt(&start);
    a->RemoveFromScene();
}

// ---- in the world ----------------------------------------------------------------

void Aircraft::ApplyLevelHoverHeight() {
    // Overwrites the set-up's own height, 20 for the helicopters, and switching the aircraft off
    // does not bring it back.
    if (AircraftCityLevel()) params.hoverHeight = kCityHoverHeight;
}

void Aircraft::AddToScene() {
    if (flags1 & AC1_IN_SCENE) return;
    // The flag records that the aircraft should be in the scene, even if body or hull is still
    // absent; CreateHull reads it to add a hull made later.
    flags1 |= AC1_IN_SCENE;
    RigoScene* scene = PhysWorldGet();
    AddBodyOnce(scene, body);
    AddBodyOnce(scene, hull);
}

void Aircraft::RemoveFromScene() {
    if (!(flags1 & AC1_IN_SCENE)) return;
    flags1 &= (u8)~AC1_IN_SCENE;
    RemoveBodyIfIn(body);
    RemoveBodyIfIn(hull);
}

// May be called again with the same values: scene membership changes only when AC1_IN_WORLD
// differs from the request. Switching off sets the serial to 0, and switching on does not renew
// it; PlaceAt does.
void Aircraft::SetActive(bool on, bool playerDriven) {
    Geom* g = body ? body->geom : nullptr;
    if (g) g->flags |= GEOM_WORLD_CONTACTS;
    if (playerDriven) {
        ApplyLevelHoverHeight();
        // Must be set before CreateHull, which refuses an aircraft without it. The flag and the
        // hull both stay when the player leaves.
        flags3 |= AC3_WAS_PLAYER;
        if (!hull) CreateHull();
    } else if (g) {
        g->flags &= (u8)~GEOM_WORLD_CONTACTS;
    }
    if (body) body->flags &= (u16)~BODY_GRAVITY;
    if (on && !(flags1 & AC1_IN_WORLD)) {
        AddToScene();
        flags1 |= AC1_IN_WORLD;
    } else if (!on && (flags1 & AC1_IN_WORLD)) {
        physObj.serial = 0;
        RemoveFromScene();
        flags1 &= (u8)~AC1_IN_WORLD;
    }
    flags1 = playerDriven ? (u8)(flags1 | AC1_PLAYER) : (u8)(flags1 & ~AC1_PLAYER);
    flags1 = on ? (u8)(flags1 | AC1_IN_WORLD) : (u8)(flags1 & ~AC1_IN_WORLD);
    flags2 &= (u8)~AC2_WRECKED;
}

// Needs a body and makes at most one hull. The hull's record names the aircraft's body, not the
// hull, and there is one record for every aircraft, so each new hull rewrites it.
void Aircraft::CreateHull() {
    if (!(flags3 & AC3_WAS_PLAYER) || hull || !body) return;
    hull = RigidBody::CreateSphere(1000.0f, IsJet() ? 5.0f : 9.0f);
    if (!hull) return;
    g_hullRecord.Init(body, PHYSOBJ_KIND_PLAIN, SFX_IMPACT_VEHICLE_LARGE_HARD, "HULL");
    g_hullRecord.flags0 |= PHYSOBJ_F0_IGNORE_HITS;
    hull->userWord = reinterpret_cast<uintptr_t>(&g_hullRecord);
    hull->flags &= (u16)~BODY_GRAVITY;
    if (hull->geom) hull->geom->SetGroup(AIRCRAFT_GROUP_HULL);
    PlaceHull();
    if (body->geom) {
        body->geom->SetGroup(AIRCRAFT_GROUP_HULL);
        // The fast flag passes from the body's geometry to the hull's, which takes over the
        // player's collisions with the world.
        body->geom->flags &= (u8)~GEOM_FAST;
    }
    if (hull->geom) hull->geom->flags |= (u8)(GEOM_FAST | GEOM_WORLD_TOI);
    // SetActive makes the hull before it adds the aircraft to the scene; this line serves an
    // aircraft that is already there.
    if (flags1 & AC1_IN_SCENE) AddBodyOnce(PhysWorldGet(), hull);
}

void Aircraft::PlaceHull() {
    if (!hull || !body) return;
    hull->SetTransform(body->transform);
    ZeroMotion(hull);
}

// Each body is taken out before its delete, or the scene would keep a dangling pointer. The
// pointers are nulled, so a second call finds nothing to delete.
void Aircraft::DestroyBodies() {
    if (hull) {
        RemoveBodyIfIn(hull);
        delete hull;
        hull = nullptr;
    }
    if (flags1 & AC1_IN_WORLD) {
        physObj.serial = 0;
        RemoveFromScene();
        flags1 &= (u8)~AC1_IN_WORLD;
    }
    if (body) {
        RemoveBodyIfIn(body);
        delete body;
        body = nullptr;
    }
    // The record lives on inside the aircraft, so its pointer to the deleted body must go.
    physObj.body = nullptr;
}

// Speeds are in miles per hour; FlyToTarget converts them. Both points are copied, and if either
// is null the earlier target stands. The flag stays until a state reset.
void Aircraft::SetDriveTarget(const VuVec* target, const VuVec* look, f32 speed, f32 secondSpeed) {
    if (!target || !look) return;
    targetPoint = *target;
    targetLookPoint = *look;
    state.driveSpeed = speed;
    state.secondSpeed = secondSpeed;
    flags2 |= AC2_DRIVE_TARGET;
}

// ---- the air vehicle ---------------------------------------------------------------

void DDAirVehicle::Reset(const VuMtx* matrix) {
    order.targetPoint = VuVec(0.0f, 0.0f, 0.0f);
    order.nextPoint = VuVec(0.0f, 0.0f, 0.0f);
    order.speedCap = DRIVE_SPEED_CAP_IDLE;
    order.gainBlend = 0.0f;
    order.reserved0 = 0.0f;
    order.arriveOffset = 5.0f;
    order.powerScale = 1.0f;
    // Keeps the top two bits of the low byte and clears the rest, so those two outlive a reset, as
    // does bit 0x80 of orderFlags.
    order.targetFlags &= 0xC0u;
    orderWord = 0;
    orderFlags &= 0x80u;
    // A copy, because PlaceAt raises the matrix it is given; null places the vehicle at the
    // origin, unrotated.
    VuMtx m = matrix ? *matrix : VxMtxIdentity;
    aircraft.PlaceAt(&m);
}

// Reads three floats and drops any heading: the vehicle faces along z.
void DDAirVehicle::ResetAt(const f32* p) {
    VuMtx m = VxMtxIdentity;
    m.m[12] = p[0], m.m[13] = p[1], m.m[14] = p[2];
    Reset(&m);
}

void DDAirVehicle::SetActive(bool on, bool player) {
    active = on ? 1 : 0;
    playerDriven = player ? 1 : 0;
    aircraft.SetActive(on, player);
    Geom* g = aircraft.body ? aircraft.body->geom : nullptr;
    if (!g) return;
    // Runs after Aircraft::SetActive, so this group and the flags below have the last word over
    // what CreateHull gave the body.
    g->SetGroup(player ? 1 : AIRCRAFT_GROUP_AI);
    if (!on) return;
    g->flags = player ? (u8)(g->flags | GEOM_FAST) : (u8)(g->flags & ~GEOM_FAST);
    if (!player) g->flags &= (u8)~GEOM_WORLD_CONTACTS;
}

// Switching off comes first, to take the bodies out of the scene and clear the serial before
// DestroyBodies frees them.
void DDAirVehicle::Release() {
    active = playerDriven = 0;
    aircraft.SetActive(false, false);
    if (aircraft.body && aircraft.body->geom) aircraft.body->geom->SetGroup(AIRCRAFT_GROUP_AI);
    aircraft.DestroyBodies();
}

void DDAirVehicle::RegisterQuickCast() {
    auto add = g_physObjWorld.quickCastAdd;
    // The callback may be unset, and then nothing is registered. The last argument tells a
    // player's aircraft, 1, from the others, 2.
    if (!used || !active || (aircraft.flags3 & AC3_NO_QUICKCAST) || !add || !aircraft.body) return;
    const VuMtx& t = aircraft.body->transform;
    const VuVec p(t.m[12], t.m[13], t.m[14]);
    add(&p, aircraft.physObj.radius, 9, aircraft.quickCastKind, aircraft.body, playerDriven ? 1u : 2u);
}

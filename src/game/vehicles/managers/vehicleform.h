#pragma once
// VehicleForm: one of the vehicle-form slots that give a robot its vehicle
// form. The form binds a creature to the direct-drive vehicle it turns into;
// while that vehicle is active it is the creature's active body, and the
// creature's accessors answer from it.
//
// The slots belong to the Vehicles module (cVehicles, thing type 8): the
// creature side takes a free one, initialises it with its form kind (which
// makes the vehicle of the kind's drive type in the direct-drive module),
// switches it on and off as the robot transforms and releases it when the
// creature goes. Main thread only.
#include "game/shell/thing.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

class Creature;
class DDVehicle;
class RigidBody;
struct VehicleWeaponSet;
struct PhysObj;
struct LodModelSet;

constexpr int VEHICLE_FORMS_MAX = 32;
constexpr u8 VEHICLE_FORM_KEEP_SAFE_POSITION = 0x2;  // flags: the creature's safe position is not refreshed

// Ground controller feat flags.
constexpr u8 FORM_FEAT_AIRBORNE_LAST = 0x01;
constexpr u8 FORM_FEAT_AIRBORNE = 0x02;
constexpr u8 FORM_FEAT_FAST_LAST = 0x04;
constexpr u8 FORM_FEAT_FAST = 0x08;
constexpr u8 FORM_FEAT_SLIDING = 0x20;
constexpr u8 FORM_FEAT_SIREN = 0x80;

// The handling tuning record: 25 fields, field 3 never written.
constexpr int HANDLING_FIELDS = 25;

struct VehicleForm;

struct FormGroundControl {
    f32 jumpDistance = 0.0f, landingTimer = 0.0f, speedDistance = 0.0f, slideDistance = 0.0f;
    f32 slideCooldown = 0.0f, fireHold = 0.0f, lightTimer = 0.0f, smokeTimer = 0.0f;
    s16 slideHoldTicks = 0;
    VehicleForm* form = nullptr;
    void* target = nullptr;
    const LodModelSet* lights[2] = {};  // the police car's blue and red
    u8 featFlags = 0;
    u8 fireRequests = 0;
};

struct FormAirControl {
    VehicleForm* form = nullptr;
    void* target = nullptr;
    u32 cameraWord = 0;
};

struct VehicleForm {
    u8 used = 0;
    u8 active = 0;
    s32 kind = 0;
    Creature* creature = nullptr;
    DDVehicle* vehicle = nullptr;
    s32 vehicleIndex = -1;
    VuMtx modelMatrix = VxMtxIdentity;
    u8 flags = 0;
    FormGroundControl ground;
    FormAirControl air;
    s32 weaponSetKind = -1;

    // Takes a free slot for kind: the vehicle of the kind's drive type is
    // made switched off at the identity. False for a used slot, a kind
    // without a drive type or no free direct-drive slot (the form then has
    // no vehicle and must not be switched on).
    bool Init(s32 formKind);
    // Binds the form to creature and switches its vehicle on or off; the
    // player's form picks the handling preset of its kind. The vehicle
    // takes the creature's energy and sides when switched on and hands the
    // energy back when switched off.
    void SetActive(bool on, Creature* owner);
    void SwitchOff();
    void ResetAt(const VuMtx* matrix);
    // Its vehicle's body at the matrix; an aircraft's own place follows, so
    // that its flight goes on from there.
    void Place(const VuMtx& matrix);

    // Of the form's vehicle; identity, the origin, 0 or null without one.
    VuMtx GetMatrix() const;
    VuVec GetPosition() const;
    f32 GetSpeed() const;
    void GetVelocity(VuVec* out) const;
    PhysObj* GetPhysObj() const;
    RigidBody* GetBody() const;
    bool IsActive() const;
    bool IsWrecked() const;
    bool IsDestroyed() const;
    bool IsAircraft() const;
    bool IsBoosting() const;  // its vehicle's boost runs
    u32 GetWheelCount() const;
    // Wheel i's world frame of a ground form; false (out untouched) for an
    // air form or a wheel it does not have.
    bool GetWheelMatrix(u32 i, VuMtx* out) const;
    // The surface byte of the ground under wheel i of a ground form (0
    // without contact, for an air form or a wheel it does not have).
    u32 GetWheelSurface(u32 i) const;
    // A ground form's vehicle reports itself blocked (pressed against
    // something while its drive asks it to move); false for an air form.
    bool IsBlocked() const;
    // The weapon set of a flying form (built when first switched on); null
    // otherwise.
    VehicleWeaponSet* GetWeaponSet() const;
    void SetAirHeightOffset(f32 value);  // air only
    // One float of the vehicle's control state: a ground form's smoothed
    // steer, an air form's roll (degrees); 0 without a vehicle.
    f32 GetControlValue() const;
    // Ground only: the brake hold, the one control bit the resets of the
    // drive input keep; while it is set the player's controls brake.
    void SetBrakeHold(bool on);
    // Air only: the facing blend override of the aircraft.
    void SetAirWord(f32 value);
    // Air only: a barrel roll at the rate given (degrees per second, its
    // sign the way), from an angle of 0.
    void SetAirWordPair(f32 value);
    // Air only: a barrel roll is running (homing missiles lose it).
    bool AirWordNonZero() const;
    // The controller word the camera reads: a ground form's feat flags
    // (airborne, fast, sliding), an air form's camera word.
    u32 GetCameraWord() const;
    // The vehicle state's controls of a ground form whose vehicle is
    // active: the drive input back at rest, then the held buttons through
    // the vehicle masks of the control-mask table and the steer (the
    // digital left and right, else the stick past its dead zone). An air
    // form reads the pad itself and takes nothing here.
    void DriveControls(u32 heldButtons, f32 stickX);
    // The creature takes the wheel of its current form: out of the
    // module's hand-over word, its vehicle AI cleared and its manual
    // control flags set (the creature side, through its hooks), and the
    // ground vehicle out of AI driving.
    static void TakePlayerControl(Creature* creature);
    // Ground only: the AI drives (the stop request cleared with it).
    void SetAIDrive(bool on, u32 mode);
    // Ground only: the stop request that halts an AI-driven vehicle.
    void SetHalt(bool on);
    void SetDriveTarget(const VuVec* target, const VuVec* look, f32 speed, u32 flagWord, f32 secondSpeed);
    // Looks one unit past the point, seen from the body.
    void DriveTo(const VuVec* point, f32 speed, u32 flagWord, f32 secondSpeed);
    // The ground controller's frame while the vehicle is active: for the
    // player the jump, slide and speed feats that feed the score meter and
    // the damage smoke after a hard knock.
    void GroundControl();
    // The ground form's weapons (any owner's): the owner's weapons stepped,
    // the lock-on target from the body's front, and the owner's fire
    // requests shot from the front of the body toward the target, the
    // creature it targets, or straight ahead; nothing fires while a
    // transformation runs.
    void GroundWeapons();
    // The flying form's weapons (any owner's, with a weapon set): the
    // lock-on target from the body's front; the player's lock-on button
    // holds the HUD's lock; then, unless a transformation runs, every
    // weapon homes on the player's lock or aims (the player's where it
    // aims, an AI pilot's at the player) and the fire requests shoot: the
    // primary weapons 0 and 1, the secondary weapon 2 and, for the three
    // robots' own sets, weapon 3.
    void AirWeapons();
    // The player's handling assist on the ground: the tuning record's brake,
    // lock and grip targets, and a push against a slide past the preset's
    // angle (see HandlingAssistState).
    void HandlingAssist();
    // The horn button of the player's car: the police car's switches its
    // siren (its lights flash and its horn sounds while on), any other
    // sounds the horn and flashes the lights for 1.5 s.
    void HornButton(u32 pressedButtons);
    // The form's lights while their timer runs (the draw slot).
    void DrawLights();
};

// The assist's own values: the lock-factor targets, the slide time, the
// hold timer, the steer-hold time and its direction. One set for the
// player's car, cleared with the tuning record.
struct HandlingAssistState {
    f32 lockTarget[2] = {0.0f, 0.0f};
    f32 slideTime = 0.0f;
    f32 holdTimer = 0.0f;
    f32 steerHold = 0.0f;
    u8 steerRight = 0;
};
extern HandlingAssistState g_handlingAssist;
extern bool g_handlingAssistOn;  // the assist switch, on by default
// The drive input's flag that hands the rear wheels their slide grip.
constexpr u32 DRIVE_HANDBRAKE = 8;
// The drive input's brake hold (the bit its resets keep).
constexpr u32 DRIVE_BRAKE_HOLD = 0x80;

// The feats' thresholds.
constexpr f32 FORM_JUMP_AIRBORNE = 0.99f;
constexpr f32 FORM_JUMP_MIN_SPEED = 5.0f;         // m/s forward
constexpr f32 FORM_JUMP_DISTANCE = 10.0f;         // m before it counts
constexpr f32 FORM_SLIDE_SIDE_SPEED = 1.1173611f; // 2.5 mph sideways
constexpr f32 FORM_SLIDE_DISTANCE = 5.0f;
constexpr s16 FORM_SLIDE_HOLD_TICKS = 51;
constexpr f32 FORM_FAST_SPEED = 42.45972f;        // 95 mph
constexpr f32 FORM_FAST_DISTANCE = 5.0f;
constexpr f32 FORM_SMOKE_IMPACTS = 75.0f;
constexpr f32 FORM_LOCK_HOLD_SECONDS = 0.07f;  // one press of the lock-on button

// The drive type of a form kind; 0 for kind 15, which has none.
u32 VehicleFormDriveType(s32 kind);
// The weapon set kind of a form kind; -1 none.
s32 VehicleFormWeaponSetKind(s32 kind);
// The handling preset (1..5) of a form kind, and the record itself.
int VehicleHandlingPreset(s32 kind);
void VehicleHandlingSelect(s32 kind);
const f32* VehicleHandlingTuning();
void VehicleHandlingReset();

// The Vehicles module: the 32 form slots and the list of those in use.
class cVehicles : public thing {
public:
    VehicleForm forms[VEHICLE_FORMS_MAX];
    u32 usedCount = 0;
    VehicleForm* usedList[VEHICLE_FORMS_MAX] = {};
    // The creature whose form a script drives; TakePlayerControl hands it
    // back.
    Creature* handOver = nullptr;

    cVehicles();
    ~cVehicles() override;

    // A free slot initialised with kind and put in the used list; null when
    // all 32 are used or the kind gives no vehicle.
    VehicleForm* NewForm(s32 kind);
    // Releases the form's vehicle slot and the form; nothing for a form not
    // in the used list.
    void Release(VehicleForm* form);

    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;
    void Process(ThingContext* context, VxPad** pads) override;
    void Draw() override;
};

extern cVehicles* g_vehicles;

// The level's form slots as the creature side takes and returns them: null
// while the Vehicles module does not exist or every slot is taken.
VehicleForm* VehicleFormNew(s32 kind);
void VehicleFormRelease(VehicleForm* form);

// The speed streaks of a physics object whose body moves faster than 5 m/s
// within 20 m of the player: a point on each of four trails at the side
// corners of its extents, fainter with the distance. The trails of up to
// eight objects are kept (the longest unseen gives its place up).
void VehicleSpeedStreaks(PhysObj* object);

// The game camera's reference heading while the player is in a vehicle
// form (the vehicle manager's process calls it then): the heading of the
// active vehicle body's backward axis as an unsigned 16-bit angle; nothing
// while the form has no active vehicle.
void VehicleCameraHeadingUpdate();

// The player's vehicle heading for the HUD while the player drives a
// vehicle form: the heading of the body's forward axis and the pointer half
// a metre behind the body along it (the module's draw slot).
void VehicleHeadingForHud();

// The HUD's score pop-ups stepped by the frame time and drawn (the module's
// draw slot); nothing without a HUD.
void HudPopupsDraw();

// Registers the module's factory (the program's glue calls it once).
void VehiclesModuleRegister();

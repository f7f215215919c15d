// ddgroundsetup: building a ground vehicle of a drive type (ddgroundvehicle.h).
// Each ground type is three rows: its chassis (mass, size, engine and
// handling), its wheels and its record values (skins, sounds, flags, exhaust
// points, ramming, wheel insets). Types that share a set-up share a row.
#include <cstring>

#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/world/records/effectids.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/geometries/geom.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

// Plain aggregate, so the rows below can be constexpr and written as nested braces; V() turns it
// into the VuVec that the description and the record take.
struct Vec3 {
    f32 x, y, z;
};

// The rows fill this by position, so a field added or moved here shifts the meaning of the numbers
// in each row. DirectDriveSetup copies the fields one by one into the WheeledVehicleDesc.
struct ChassisRow {
    f32 mass;
    // Half extents, so the box is twice this: the police row's {0.9375, 0.5, 2.40625} makes a box
    // 1.875 wide, 1 high and 4.8125 long.
    Vec3 half;
    // Becomes centreOfMass. The non-zero rows all have a negative y, which puts the weight below
    // the middle of the box.
    Vec3 com;
    // Goes into the y component of inertiaMultipliers; x and z stay at 1 for these types.
    f32 inertiaY;
    f32 engine, brake;
    f32 lockLo, lockHi;
    f32 dragA, dragB;
    f32 downforce;
    f32 airSteer;
    f32 restLength;
    // When false, extraHalf and extraAt are not read and the description keeps the extra box count
    // that SetDefaults gave it.
    bool extra;
    Vec3 extraHalf, extraAt;
};

// One entry makes two wheels, mirrored in x. The remaining values are shared by both wheels of the
// pair.
struct WheelPair {
    // Given for the +x side; AddWheelPair negates x for the other wheel.
    Vec3 at;
    bool driven;
    f32 steer;
    f32 staticFriction, slidingFriction;
    // Which side is added first, and so which of the two gets the lower place in the order of
    // AddWheel calls. False adds the -x wheel first.
    bool plusFirst;
};

// Radius, travel and stiffness hold for all the wheels of the vehicle; position, drive, steer and
// friction can differ from pair to pair.
struct WheelRow {
    // How many entries of pair are used, 0 to 3. Both the set-up loop and DirectDriveWheelCount go
    // by this number, so it must match the entries written out; unused ones are zero and not read.
    u8 pairs;
    WheelPair pair[3];
    f32 radius, travel, stiffness;
};

// One type's record values; null names and negative flags keep the
// defaults of a fresh vehicle.
struct RecordRow {
    // A null body also skips bodyOffset, so the body matrix then stays the identity.
    const char* body;
    Vec3 bodyOffset;
    const char* wheel;
    const char* driver;
    // Gates both driver and driverOffset in ApplyRecord; when false the two are ignored.
    bool hasDriver;
    Vec3 driverOffset;
    const char* lights[4];  // headlights, brake, reverse, back
    u32 sound[4];           // idle, engine, second layer, horn; 0 keeps the default
    u8 flags2;
    u8 exhausts;            // 0, 1 (one point as given) or 2 (the point mirrored, -x first)
    Vec3 exhaust;
    s16 ramShare, ramStrength;  // 0 keeps the default
    // A separate switch is needed because 0 is a real inset: the van asks for 0.0, and that must
    // replace the defaults of 0.15 and 0.175.
    bool hasInsets;
    // The order is others, then first, in the rows as well; the Sentrax row's 0.075f, 0.125f means
    // 0.075 for the others and 0.125 for the first.
    f32 insetOthers, insetFirst;
    // Written in every case, with no keep value; 0 is also what a fresh vehicle has.
    f32 lightOffset;
    // A fresh vehicle has a shadow skin, so a row needs an explicit way to take it off.
    bool noShadow;
};

// Fills three neighbouring damping parameters of each wheel in AddWheelPair; no row can set its
// own.
constexpr f32 kStdDriveDamping = 0.5f;
constexpr Vec3 kZero = {0.0f, 0.0f, 0.0f};
// Short names for the flags2 bits, so that a row can combine them; ApplyRecord ORs them in.
constexpr u8 F3 = DDG2_SCALE_WHEELS, F4 = DDG2_QUICKCAST_KIND2, F5 = DDG2_THROW_DEBRIS;
// A sound slot kept at its default.
constexpr u32 KEEP = 0;

// ---- chassis ---------------------------------------------------------------

constexpr ChassisRow kPolice = {300, {0.9375f, 0.5f, 2.40625f}, kZero, 2, 2000, 3000, 0.8f, 0.8f, 1.5f, 1, 0.25f, 1, 0.7f,
                                false, kZero, kZero};
// Compared with the police row the mass is equal, but the centre of mass is lowered by 0.2 and the
// engine force is 750 instead of 2000.
constexpr ChassisRow kTaxi = {300, {1, 0.5f, 2.5f}, {0, -0.2f, 0}, 2.857f, 750, 2000, 1, 1, 1, 0.75f, 0.25f, 1, 0.7f,
                              false, kZero, kZero};
constexpr ChassisRow kAmbulance = {300, {1.1f, 0.8f, 3}, {0, -0.1f, 0.5f}, 2.85f, 750, 2000, 1, 1, 1, 0.75f, 0.25f, 1,
                                   1.1f, false, kZero, kZero};
constexpr ChassisRow kVan = {300, {1, 0.9f, 2.5f}, {0, -0.1f, 0}, 2.85f, 750, 2000, 1, 1, 1, 0.75f, 0.25f, 1, 1.1f,
                             false, kZero, kZero};
constexpr ChassisRow kSports = {300, {0.75f, 0.5f, 2.125f}, kZero, 2, 2000, 3000, 0.8f, 0.8f, 1.5f, 0.7f, 0.25f, 1, 0.7f,
                                false, kZero, kZero};
// The same box and mass as the police row with a weaker engine, 1250 against 2000, and a dragB of
// 0.7 instead of 1. Both saloon types use it and differ in their wheels and record values.
constexpr ChassisRow kSaloon = {300, {0.9375f, 0.5f, 2.40625f}, kZero, 2, 1250, 3000, 0.8f, 0.8f, 1.5f, 0.7f, 0.25f, 1,
                                0.7f, false, kZero, kZero};
constexpr ChassisRow kPickup = {300, {1.1f, 0.8f, 2.5f}, {0, -0.1f, 0}, 2.85f, 750, 2000, 1, 1, 1, 0.75f, 0.25f, 1, 1.2f,
                                false, kZero, kZero};
constexpr ChassisRow kJeep = {300, {0.9375f, 0.5f, 2}, kZero, 2, 850, 3000, 0.8f, 0.8f, 2.5f, 1.9f, 0.25f, 1, 0.7f,
                              false, kZero, kZero};
constexpr ChassisRow kHumvee = {300, {1.1875f, 0.5f, 2}, kZero, 2, 1250, 3000, 0.8f, 0.8f, 2.5f, 0.9f, 0.25f, 1, 1.1f,
                                false, kZero, kZero};
// Shared by two types, so a change here alters the handling of the convoy truck and the coms truck
// together.
constexpr ChassisRow kConvoy = {750, {1.75f, 1.25f, 3.6f}, {0, -0.4f, -0.25f}, 4, 1000, 2000, 0.8f, 1, 2.85f, 0.95f,
                                0.25f, 1, 1.1f, false, kZero, kZero};
// The extra box is centred 1 above the hull centre with a half height of 0.3, so it spans 0.7 to
// 1.3 and overlaps the hull, whose top is at 0.75, by 0.05.
constexpr ChassisRow kShilka = {1000, {1.75f, 0.75f, 3.75f}, {0, -0.25f, 0}, 2, 1250, 3000, 0.8f, 0.8f, 2.5f, 0.9f, 0.25f,
                                1, 0, true, {1.25f, 0.3f, 1.5f}, {0, 1, 0}};
// Serves four types, the static ones included. The static types share chassis, wheels and record
// values with the others, so nothing in these tables tells them apart.
constexpr ChassisRow kSamsite = {5000, {2.25f, 0.5f, 4}, kZero, 2, 1250, 3000, 0.8f, 0.8f, 2.5f, 0.9f, 0.25f, 1, 0,
                                 false, kZero, kZero};
// Downforce is 0.5 here and 0.25 in the other chassis rows. The airSteer of 4 is shared with the
// Sentrax and Tamber rows; the rest have 1.
constexpr ChassisRow kWexbolt = {300, {0.9375f, 0.5f, 2.625f}, {0, -0.2f, 0}, 2, 1500, 2000, 0.8f, 0.8f, 1.9f, 0.8f, 0.5f,
                                 4, 0.7f, false, kZero, kZero};
constexpr ChassisRow kSentrax = {300, {0.9375f, 0.5f, 2.25f}, {0, -0.2f, 0}, 2, 1500, 2000, 0.8f, 0.8f, 1.9f, 0.8f, 0.25f,
                                 4, 0.7f, false, kZero, kZero};
// The extra box is centred at y 1.5 with half height 0.75, so it runs from 0.75 to 2.25 and rests
// exactly on the hull top. Changing the hull's half height means moving extraAt.y as well.
constexpr ChassisRow kAldrix = {750, {1.425f, 0.75f, 4.5f}, {0, -0.1f, -0.25f}, 3, 4000, 4000, 0.8f, 1.25f, 2.85f, 2.25f,
                                0.25f, 1, 1.1f, true, {1.425f, 0.75f, 1.25f}, {0, 1.5f, 0}};
// A hull 2 units shorter than kAldrix, 7 against 9. The extra box keeps its size but moves forward
// by 1 in z, covering -0.25 to 2.25.
constexpr ChassisRow kAldrixQ1 = {750, {1.425f, 0.75f, 3.5f}, {0, -0.1f, -0.25f}, 3, 4000, 4000, 0.8f, 1.25f, 2.85f,
                                  2.25f, 0.25f, 1, 1.1f, true, {1.425f, 0.75f, 1.25f}, {0, 1.5f, 1}};
constexpr ChassisRow kDroneCar = {300, {0.9875f, 0.5f, 2}, {0, -0.1f, 0}, 2, 1500, 2000, 0.8f, 0.8f, 1.9f, 0.8f, 0.25f, 1,
                                  0.7f, false, kZero, kZero};
// Used by types that Wheels gives no pairs. The engine, brake and lock values are still copied
// into the description, but no wheel is added to use them.
constexpr ChassisRow kTurret = {1000, {1, 0.5f, 1}, kZero, 1, 1500, 2000, 0.8f, 1.25f, 2.85f, 1.5f, 0.25f, 1, 0, false,
                                kZero, kZero};
// One of two rows whose brake force is below the engine force, 400 against 500; the other is
// kWard9Drone.
constexpr ChassisRow kForklift = {600, {0.75f, 1, 1.75f}, {0, -0.4f, 0}, 2, 500, 400, 0.8f, 0.8f, 1.9f, 0.8f, 0.25f, 1,
                                  0.7f, false, kZero, kZero};
// The box, engine and drag match kConvoy; the mass is 500 instead of 750 and the centre of mass
// lies 0.3 lower, at -0.7.
constexpr ChassisRow kMixer = {500, {1.75f, 1.25f, 3.6f}, {0, -0.7f, -0.25f}, 4, 1000, 2000, 0.8f, 1, 2.85f, 0.95f, 0.25f,
                               1, 1.1f, false, kZero, kZero};
// The only row whose low-speed lock, 1.2, is larger than its high-speed lock, 0.8; elsewhere the
// two are equal or the high-speed one is larger.
constexpr ChassisRow kTamber = {300, {0.9375f, 0.5f, 2.40625f}, {0, -0.1f, 0}, 2, 1500, 3000, 1.2f, 0.8f, 1.5f, 0.7f,
                                0.25f, 4, 0.7f, false, kZero, kZero};
constexpr ChassisRow kHackmaw = {600, {1.5f, 1.5f, 4.125f}, {0, -0.85f, 0}, 2, 4000, 4000, 0.8f, 0.8f, 1.5f, 1.7f, 0.25f,
                                 1, 1.1f, false, kZero, kZero};
constexpr ChassisRow kCorvath = {500, {1.375f, 0.8f, 3}, {0, -0.45f, -0.15f}, 3, 1500, 2000, 0.8f, 1, 2.85f, 0.75f, 0.25f,
                                 1, 1.1f, false, kZero, kZero};
constexpr ChassisRow kGrundel = {1500, {2.5f, 0.75f, 4}, {0, -0.45f, 0}, 2, 1250, 3000, 0.8f, 0.8f, 2.5f, 0.9f, 0.25f, 1,
                                 0.7f, false, kZero, kZero};
constexpr ChassisRow kDronePickup = {500, {1.375f, 0.8f, 3}, {0, -0.3f, -0.25f}, 4, 1500, 2000, 0.8f, 1, 2.85f, 0.95f,
                                     0.25f, 1, 1.1f, false, kZero, kZero};
constexpr ChassisRow kWard9Suv = {500, {1.05f, 0.65f, 2.375f}, {0, -0.15f, 0.35f}, 2, 2500, 5000, 0.8f, 0.8f, 1.5f, 0.7f,
                                  0.25f, 1, 0.7f, false, kZero, kZero};
// The box is 4 high and the centre of mass sits at -1.25, which is 0.75 above its bottom face. The
// box is far taller than that of a car, so the weight is moved down by much more.
constexpr ChassisRow kWard9Drone = {600, {2.25f, 2, 2.5f}, {0, -1.25f, 0}, 2, 2400, 900, 0.8f, 0.8f, 7.5f, 1, 0.25f, 1,
                                    0, false, kZero, kZero};

// Null for the bus, whose set-up is the model's default car.
const ChassisRow* Chassis(u32 type) {
    // A type not listed here gets null too, and DirectDriveSetup then stops before it asks for
    // wheels. A new type therefore needs a case here first; an entry in Wheels alone has no
    // effect.
    switch (type) {
    case DDRIVETYPE_POLICECAR: return &kPolice;
    case DDRIVETYPE_TAXI: return &kTaxi;
    case DDRIVETYPE_AMBULANCE: return &kAmbulance;
    case DDRIVETYPE_VAN: return &kVan;
    case DDRIVETYPE_SPORTSCAR: return &kSports;
    case DDRIVETYPE_SALOON:
    case DDRIVETYPE_SALOON2: return &kSaloon;
    case DDRIVETYPE_PICKUP: return &kPickup;
    case DDRIVETYPE_JEEP: return &kJeep;
    case DDRIVETYPE_HUMVEE: return &kHumvee;
    case DDRIVETYPE_CONVOYTRUCK:
    case DDRIVETYPE_COMSTRUCK: return &kConvoy;
    case DDRIVETYPE_SHILKA: return &kShilka;
    case DDRIVETYPE_SAMSITE:
    case DDRIVETYPE_SAMSITE_STATIC:
    case DDRIVETYPE_ARTILERY:
    case DDRIVETYPE_ARTILERY_STATIC: return &kSamsite;
    case DDRIVETYPE_WEXBOLTCAR:
    case DDRIVETYPE_WEXBOLTCAR_09: return &kWexbolt;
    case DDRIVETYPE_SENTRAXCAR: return &kSentrax;
    case DDRIVETYPE_ALDRIXCAR: return &kAldrix;
    case DDRIVETYPE_ALDRIXCAR_Q1: return &kAldrixQ1;
    case DDRIVETYPE_DRONECAR: return &kDroneCar;
    case DDRIVETYPE_WRENLOCK_TURRET:
    case DDRIVETYPE_AAGUN_ROCKETS:
    case DDRIVETYPE_AAGUN_LASER:
    case DDRIVETYPE_AAGUN_BULLITS: return &kTurret;
    case DDRIVETYPE_DRONEFORKLIFT: return &kForklift;
    case DDRIVETYPE_DRONECEMENTMIXER:
    case DDRIVETYPE_DRONEARMOURCAR: return &kMixer;
    case DDRIVETYPE_TAMBERCAR: return &kTamber;
    case DDRIVETYPE_HACKMAWCAR: return &kHackmaw;
    case DDRIVETYPE_CORVATHCAR: return &kCorvath;
    case DDRIVETYPE_GRUNDELCAR: return &kGrundel;
    case DDRIVETYPE_DRONEPICKUP:
    case DDRIVETYPE_DRONETOWTRUCK: return &kDronePickup;
    case DDRIVETYPE_WARD9SUV: return &kWard9Suv;
    case DDRIVETYPE_WARD9DRONE: return &kWard9Drone;
    default: return nullptr;
    }
}

// ---- wheels ----------------------------------------------------------------

constexpr WheelPair Rear(Vec3 at, f32 s, f32 d) { return {at, true, 0.0f, s, d, false}; }
// An undriven pair with full steer. Like the other two helpers it leaves plusFirst false, so the
// -x wheel is added first.
constexpr WheelPair Front(Vec3 at, f32 s, f32 d) { return {at, false, 1.0f, s, d, false}; }
// A driven pair that also steers by the given amount. With a steer of 1 at the front and Rear()
// behind, this gives four driven wheels; the forklift and the Ward9 drone use 0.5 on both pairs.
constexpr WheelPair Both(Vec3 at, f32 steer, f32 s, f32 d) { return {at, true, steer, s, d, false}; }

// Adds four wheels in the order (-0.75, z -1.5), (0.75, z -1.5), (-0.75, z 1.5), (0.75, z 1.5).
// The rows that have wheels all begin with a pair at negative z, so the first two wheels are rear
// ones.
constexpr WheelRow kWheelsPolice = {2, {Rear({0.75f, -0.2f, -1.5f}, 5, 3), Front({0.75f, -0.2f, 1.5f}, 4.5f, 3)}, 0.35f, 0.5f, 0.6f};
constexpr WheelRow kWheelsTaxi = {2, {Rear({0.925f, -0.3f, -1.425f}, 4, 2), Front({0.925f, -0.3f, 1.725f}, 3.5f, 2)}, 0.352f, 0.5f, 0.5f};
constexpr WheelRow kWheelsAmbulance = {2, {Rear({0.9f, -0.3f, -1.26f}, 4, 2), Front({0.9f, -0.3f, 2.34f}, 3.5f, 2)}, 0.5f, 1, 0.5f};
constexpr WheelRow kWheelsVan = {2, {Rear({0.925f, -0.3f, -1.625f}, 4, 2), Front({0.925f, -0.3f, 1.625f}, 3.5f, 2)}, 0.352f, 1, 0.5f};
constexpr WheelRow kWheelsSports = {2, {Rear({0.65f, -0.2f, -1.125f}, 5, 3), Front({0.65f, -0.2f, 1.25f}, 4.5f, 3)}, 0.332f, 0.5f, 0.6f};
constexpr WheelRow kWheelsSaloon = {2, {Rear({0.75f, -0.2f, -1.2825f}, 5, 3), Front({0.75f, -0.2f, 1.71f}, 4.5f, 3)}, 0.332f, 0.5f, 0.6f};
constexpr WheelRow kWheelsSaloon2 = {2, {Rear({0.75f, -0.2f, -1.425f}, 5, 3), Front({0.75f, -0.2f, 1.71f}, 4.5f, 3)}, 0.332f, 0.5f, 0.6f};
constexpr WheelRow kWheelsPickup = {2, {Rear({0.925f, -0.3f, -1.9125f}, 4, 2), Front({0.925f, -0.3f, 2.1675f}, 3.5f, 2)}, 0.5f, 1, 0.5f};
// The front pair is driven as well, so all four wheels pull.
constexpr WheelRow kWheelsJeep = {2, {Rear({0.765f, -0.3f, -1.5f}, 5, 3), Both({0.765f, -0.3f, 1.5f}, 1, 4.5f, 3)}, 0.375f, 0.5f, 0.6f};
constexpr WheelRow kWheelsHumvee = {2, {Rear({1, -0.3f, -1.765f}, 5, 3), Both({1, -0.3f, 1.765f}, 1, 4.5f, 3)}, 0.5f, 0.75f, 0.6f};
// Six wheels. The third pair is written out since the helpers fix plusFirst to false: wheels 4 and
// 5, counted from 0, are +1.5 and then -1.5 at z -2.9, the reverse of the pairs before.
constexpr WheelRow kWheelsConvoy = {3,
                                    {Rear({1.5f, -1.3f, -1.16f}, 3, 1), Front({1.5f, -1.3f, 2.9f}, 4, 3),
                                     {{1.5f, -1.3f, -2.9f}, true, 0.0f, 3, 1, true}},
                                    0.635f, 0.75f, 1};
constexpr WheelRow kWheelsShilka = {2, {Rear({1.5f, -0.3f, -2.25f}, 5, 3), Both({1.5f, -0.3f, 2.25f}, 1, 4.5f, 3)}, 0.5f, 1, 1};
constexpr WheelRow kWheelsSamsite = {2, {Rear({2, -0.3f, -2.75f}, 5, 3), Both({2, -0.3f, 2.75f}, 1, 4.5f, 3)}, 0.5f, 1, 1};
constexpr WheelRow kWheelsWexbolt = {2, {Rear({0.75f, -0.3f, -1.4375f}, 6, 4), Front({0.75f, -0.3f, 1.4375f}, 4.5f, 2.5f)}, 0.332f, 0.5f, 0.6f};
constexpr WheelRow kWheelsSentrax = {2, {Rear({0.8f, -0.3f, -1.365f}, 6, 4), Front({0.8f, -0.3f, 1.365f}, 4.5f, 2.5f)}, 0.332f, 0.5f, 0.6f};
constexpr WheelRow kWheelsAldrix = {3,
                                    {Rear({1.15f, -0.3f, -2.4f}, 3, 2), Front({1.15f, -0.3f, 3.75f}, 3.5f, 2.5f),
                                     {{1.15f, -0.3f, -3.75f}, true, 0.0f, 3, 2, true}},
                                    0.566f, 0.5f, 1};
constexpr WheelRow kWheelsAldrixQ1 = {3,
                                      {Rear({1.225f, -0.3f, -1.104f}, 3, 2), Front({1.225f, -0.3f, 2.4f}, 3.5f, 2.5f),
                                       {{1.225f, -0.3f, -2.4f}, true, 0.0f, 3, 2, true}},
                                      0.636f, 0.5f, 1};
constexpr WheelRow kWheelsDroneCar = {2, {Rear({0.75f, -0.3f, -1.35f}, 5, 3), Front({0.75f, -0.3f, 1.35f}, 4.5f, 3)}, 0.35f, 0.5f, 0.6f};
// Zero pairs make the set-up loop do nothing and the wheel count 0. The other zeros are never
// read.
constexpr WheelRow kWheelsNone = {0, {}, 0, 0, 0};
constexpr WheelRow kWheelsForklift = {2, {Both({0.75f, -0.6f, -0.875f}, 0.5f, 5, 3), Both({0.75f, -0.6f, 0.875f}, 0.5f, 4.5f, 3)}, 0.35f, 0.75f, 1};
// The third pair, at z -1.22, neither drives nor steers. No helper gives that combination, so it
// is spelled out; it keeps the usual -x first order.
constexpr WheelRow kWheelsMixer = {3,
                                   {Rear({1.2875f, -1.3f, -2.745f}, 3, 1), Front({1.2875f, -1.3f, 3.355f}, 4, 3),
                                    {{1.2875f, -1.3f, -1.22f}, false, 0.0f, 3, 1, false}},
                                   0.6f, 0.75f, 1};
constexpr WheelRow kWheelsTamber = {2, {Rear({0.725f, -0.2f, -1.195f}, 6, 4), Front({0.725f, -0.2f, 1.195f}, 4.5f, 2.5f)}, 0.345f, 0.5f, 0.6f};
// The third pair comes from Rear(), so it is driven and adds -x first, unlike the third pair of
// the convoy and Aldrix rows. Pairs are listed in adding order, not by z: -2.86, 2.86, then
// -1.001.
constexpr WheelRow kWheelsHackmaw = {3,
                                     {Rear({1, -0.9f, -2.86f}, 5, 3), Front({1, -0.9f, 2.86f}, 4.5f, 3),
                                      Rear({1, -0.9f, -1.001f}, 5, 3)},
                                     0.66f, 1, 0.75f};
constexpr WheelRow kWheelsCorvath = {2, {Rear({1.125f, -0.7f, -2.4f}, 3, 1), Front({1.125f, -0.7f, 2.4f}, 4, 3)}, 0.575f, 0.75f, 1};
constexpr WheelRow kWheelsGrundel = {2, {Rear({2.25f, -0.55f, -2.25f}, 5, 3), Both({2.25f, -0.55f, 2.25f}, 1, 4.5f, 3)}, 0.5f, 1, 1};
// For a type on the kMixer chassis, but with two pairs instead of three. Types that share a
// chassis can therefore differ in wheel count and in model memory.
constexpr WheelRow kWheelsArmour = {2, {Rear({1.2875f, -1.3f, -2.07f}, 3, 1), Front({1.2875f, -1.3f, 2.53f}, 4, 3)}, 0.6f, 0.75f, 1};
constexpr WheelRow kWheelsDronePickup = {2, {Rear({1.1875f, -0.7f, -2}, 3, 1), Front({1.1875f, -0.7f, 2}, 4, 3)}, 0.575f, 0.75f, 1};
// The drone pickup's wheels with the axles further apart: 5.4 between them instead of 4, on the
// same chassis row.
constexpr WheelRow kWheelsTowTruck = {2, {Rear({1.1875f, -0.7f, -2.7f}, 3, 1), Front({1.1875f, -0.7f, 2.7f}, 4, 3)}, 0.575f, 0.75f, 1};
constexpr WheelRow kWheelsWard9Suv = {2, {Rear({0.875f, -0.3f, -1.01745f}, 7, 5), Front({0.875f, -0.3f, 1.88955f}, 6.5f, 5)}, 0.418f, 0.5f, 1};
constexpr WheelRow kWheelsWard9Drone = {2, {Both({2.05f, -1.5f, -1.7f}, 0.5f, 5, 3), Both({2.05f, -1.5f, 1.7f}, 0.5f, 4.5f, 3)}, 1, 0.75f, 1};

// Never null, so callers use the result without a check. The bus also lands in the default here,
// which is why callers must deal with it before they ask.
const WheelRow* Wheels(u32 type) {
    switch (type) {
    case DDRIVETYPE_POLICECAR: return &kWheelsPolice;
    case DDRIVETYPE_TAXI: return &kWheelsTaxi;
    case DDRIVETYPE_AMBULANCE: return &kWheelsAmbulance;
    case DDRIVETYPE_VAN: return &kWheelsVan;
    case DDRIVETYPE_SPORTSCAR: return &kWheelsSports;
    case DDRIVETYPE_SALOON: return &kWheelsSaloon;
    case DDRIVETYPE_SALOON2: return &kWheelsSaloon2;
    case DDRIVETYPE_PICKUP: return &kWheelsPickup;
    case DDRIVETYPE_JEEP: return &kWheelsJeep;
    case DDRIVETYPE_HUMVEE: return &kWheelsHumvee;
    case DDRIVETYPE_CONVOYTRUCK:
    case DDRIVETYPE_COMSTRUCK: return &kWheelsConvoy;
    case DDRIVETYPE_SHILKA: return &kWheelsShilka;
    case DDRIVETYPE_SAMSITE:
    case DDRIVETYPE_SAMSITE_STATIC:
    case DDRIVETYPE_ARTILERY:
    case DDRIVETYPE_ARTILERY_STATIC: return &kWheelsSamsite;
    case DDRIVETYPE_WEXBOLTCAR:
    case DDRIVETYPE_WEXBOLTCAR_09: return &kWheelsWexbolt;
    case DDRIVETYPE_SENTRAXCAR: return &kWheelsSentrax;
    case DDRIVETYPE_ALDRIXCAR: return &kWheelsAldrix;
    case DDRIVETYPE_ALDRIXCAR_Q1: return &kWheelsAldrixQ1;
    case DDRIVETYPE_DRONECAR: return &kWheelsDroneCar;
    case DDRIVETYPE_DRONEFORKLIFT: return &kWheelsForklift;
    case DDRIVETYPE_DRONECEMENTMIXER: return &kWheelsMixer;
    case DDRIVETYPE_TAMBERCAR: return &kWheelsTamber;
    case DDRIVETYPE_HACKMAWCAR: return &kWheelsHackmaw;
    case DDRIVETYPE_CORVATHCAR: return &kWheelsCorvath;
    case DDRIVETYPE_GRUNDELCAR: return &kWheelsGrundel;
    case DDRIVETYPE_DRONEARMOURCAR: return &kWheelsArmour;
    case DDRIVETYPE_DRONEPICKUP: return &kWheelsDronePickup;
    case DDRIVETYPE_DRONETOWTRUCK: return &kWheelsTowTruck;
    case DDRIVETYPE_WARD9SUV: return &kWheelsWard9Suv;
    case DDRIVETYPE_WARD9DRONE: return &kWheelsWard9Drone;
    default: return &kWheelsNone;  // the turrets and guns rest on their chassis
    }
}

// ---- record values -----------------------------------------------------------

#define NOLIGHTS {nullptr, nullptr, nullptr, nullptr}
// A macro because the brace list has to stand in place inside a row's initialiser. It sets the
// headlights and leaves the other three light skins null.
#define HEAD(h) {h, nullptr, nullptr, nullptr}

// Builds the row of an ordinary car: generic wheels, no exhaust points, default ramming, shadow
// kept. The idle and second-layer sounds stay at their defaults. A null driver switches hasDriver
// off, and the offset passed with it is then ignored.
constexpr RecordRow Car(const char* body, Vec3 off, const char* driver, Vec3 dOff, const char* head, u32 engine, u32 horn,
                        u8 flags2, f32 inset) {
    // One inset serves both fields and hasInsets is always on, so cars built here never use the
    // 0.15 and 0.175 of a fresh vehicle.
    return {body, off, "GENERICWHEEL2", driver, driver != nullptr, dOff, HEAD(head), {KEEP, engine, KEEP, horn}, flags2,
            0,    kZero, 0, 0, true, inset, inset, 0.0f, false};
}

// No driver and no headlight skin, so dOff has no effect, and F4 is left out although the other
// Car() rows set it.
const RecordRow kRecPolice = Car("POLICECAR", {0, -0.05f, -0.1f}, nullptr, kZero, nullptr, SFX_POLICECAR_ENG_ACC,
                                 SFX_POLICECAR_HORN, F3 | F5, 0.075f);
// The bus has no row in Chassis or Wheels, yet its skins, sounds and flags come from here like
// those of other types.
const RecordRow kRecBus = Car("BUS", {0, -0.9f, -1.5f}, "VEHICLEDRIVER", {0.6f, -0.25f, -4.5f}, "SCHOOLBUS_HEADLIGHTS",
                              SFX_BUS_ENG_IDLE, SFX_BUS_HORN, F3 | F4 | F5, 0.2f);
// The inset is negative, -0.09, and is stored as given; nothing clamps it to zero.
const RecordRow kRecTaxi = Car("TAXI", {0, -0.15f, 0}, "VEHICLEDRIVER", {0.35f, -0.45f, -0.3f}, "TAXI_HEADLIGHTS",
                               SFX_SALOON_ENG_IDLE, SFX_SALOON_HORN, F3 | F4 | F5, -0.09f);
const RecordRow kRecAmbulance = Car("AMBULANCE", {0, -0.6f, 0.5f}, "VEHICLEDRIVER", {0.35f, -0.475f, -1},
                                    "AMBULANCE_HEADLIGHTS", SFX_AMBULANCE_ENG_IDLE, SFX_AMBULANCE_HORN, F3 | F4 | F5, 0.05f);
const RecordRow kRecVan = Car("VAN", {0, -0.5f, 0}, "VEHICLEDRIVER", {0.45f, -0.45f, -1}, "VAN_HEADLIGHTS",
                              SFX_VAN_ENG_ACC, SFX_VAN_HORN, F3 | F4 | F5, 0.0f);
const RecordRow kRecSports = Car("SPORTCAR", {0, -0.1f, 0.05f}, "VEHICLEDRIVER", {0.35f, -0.45f, 0.1f},
                                 "SPORTCAR_HEADLIGHTS", SFX_SPORTS_ENG_IDLE, SFX_SPORTS_HORN, F3 | F4 | F5, 0.1f);
const RecordRow kRecSaloon = Car("SALOON", {0, -0.07f, -0.01f}, "VEHICLEDRIVER", {0.35f, -0.45f, 0.1f},
                                 "SALOON_HEADLIGHTS", SFX_SALOON_ENG_IDLE, SFX_SALOON_HORN, F3 | F4 | F5, 0.15f);
const RecordRow kRecSaloon2 = Car("SALOON2", {0, -0.125f, -0.01f}, "VEHICLEDRIVER", {0.35f, -0.45f, -0.15f},
                                  "SALOON2_HEADLIGHTS", SFX_SALOON_ENG_IDLE, SFX_SALOON_HORN, F3 | F4 | F5, 0.1f);
const RecordRow kRecPickup = Car("PICKUP", {0, -0.65f, 0}, "VEHICLEDRIVER", {0.35f, -0.45f, -0.3f}, "PICKUP_HEADLIGHTS",
                                 SFX_PICKUP_ENG_IDLE, SFX_PICKUP_HORN, F3 | F4 | F5, 0.1f);
// The jeep's engine and horn slots hold the horn and the engine sound, in
// that order.
const RecordRow kRecJeep = {"JEEP_BODY", {0, -1, 0}, "JEEP_WHEEL", "VEHICLEJEEPDRIVER", true, {0.35f, -0.475f, -0.175f},
                            NOLIGHTS, {KEEP, SFX_JEEP_HORN, KEEP, SFX_JEEP_ENG_ACC}, F5, 0, kZero, 0, 0, false, 0, 0, 0,
                            false};
// KEEP in the horn slot leaves SFX_NONE, because a fresh vehicle has defaults only for the idle
// and engine sounds. With hasInsets false, the zeros after it are not applied.
const RecordRow kRecHumvee = {"HUMVEE_BODY", {0, -0.25f, 0}, "HUMVEE_WHEEL", "VEHICLEJEEPDRIVER", true, {0.5f, -0.3f, -0.2f},
                              NOLIGHTS, {KEEP, SFX_HUMMER_ENG_IDLE, KEEP, KEEP}, F5, 0, kZero, 0, 0, false, 0, 0, 0, false};
const RecordRow kRecConvoy = {"CONVOYTRUCK1_BODY", {0, -2.5f, 0}, "CONVOYTRUCK1_WHEEL", "VEHICLEJEEPDRIVER", true,
                              {0.75f, -0.3f, -1.2f}, NOLIGHTS, {KEEP, SFX_TRUCK_ENG_IDLE, KEEP, KEEP}, F5, 0, kZero, 0, 0,
                              false, 0, 0, 0, false};
// The wheel skin is null although the physics model has four wheels: skins and wheel rows are
// chosen independently.
const RecordRow kRecShilka = {"SHILKA_BODY", {0, -0.45f, 0}, nullptr, nullptr, false, kZero, NOLIGHTS,
                              {KEEP, SFX_TANK_ENG_IDLE, KEEP, KEEP}, 0, 0, kZero, 0, 0, false, 0, 0, 0, false};
// All four sounds are kept, so the vehicle ends up with SFX_ENG_IDLE and SFX_ENG_ACC and no second
// layer or horn.
const RecordRow kRecSamsite = {"SAMSITE_BODY", kZero, nullptr, nullptr, false, kZero, NOLIGHTS, {KEEP, KEEP, KEEP, KEEP},
                               0, 0, kZero, 0, 0, false, 0, 0, 0, false};
// Uses the convoy truck's chassis and wheels but has its own skins and engine sound, without a
// wheel or driver skin.
const RecordRow kRecComsTruck = {"COMSTRUCK_BODY", kZero, nullptr, nullptr, false, kZero, NOLIGHTS,
                                 {KEEP, SFX_APC_ENG_ACC, KEEP, KEEP}, 0, 0, kZero, 0, 0, false, 0, 0, 0, false};
// Two exhaust points: (-0.4, -0.6, -2.4) first, then (0.4, -0.6, -2.4). The ram values 192 and 256
// equal the defaults.
const RecordRow kRecWexbolt = {nullptr, kZero, "WEXBOLTWHEEL", nullptr, false, kZero,
                               {"WEXBOLT_HEADLIGHTS", "WEXBOLTBRAKELIGHTS", "WEXBOLTREVERSELIGHTS", "WEXBOLT_BACKLIGHTS"},
                               {SFX_CAMARO_ENG_IDLE, SFX_CAMARO_ENG_REV_MED, SFX_CAMARO_ENG_REV_HI, SFX_HORN1}, F5, 2,
                               {0.4f, -0.6f, -2.4f}, 192, 256, false, 0, 0, -0.075f, true};
const RecordRow kRecWexbolt09 = {nullptr, kZero, "WEXBOLT07WHEEL", nullptr, false, kZero,
                                 {"WEXBOLT07_HEADLIGHTS", "WEXBOLT07BRAKELIGHTS", "WEXBOLT07REVERSELIGHTS",
                                  "WEXBOLT07_BACKLIGHTS"},
                                 {SFX_CAMARO_ENG_IDLE, SFX_CAMARO_ENG_REV_MED, SFX_CAMARO_ENG_REV_HI, SFX_HORN1}, F5, 2,
                                 {0.5f, -0.55f, -2.5f}, 192, 256, false, 0, 0, -0.08f, true};
const RecordRow kRecSentrax = {nullptr, kZero, "GENERICWHEEL", nullptr, false, kZero,
                               {"SENTRAX_HEADLIGHTS", "SENTRAX_BRAKELIGHTS", "SENTRAX_REVERSELIGHTS", "SENTRAX_BACKLIGHTS"},
                               {SFX_SENTRAX_ENG_IDLE, SFX_SENTRAX_ENG_ACC, SFX_SENTRAX_ENG_REV_HI, SFX_SENTRAX_HORN}, F5, 2,
                               {0.1f, -0.7f, -2.5f}, 204, 256, true, 0.075f, 0.125f, -0.075f, true};
// Without insets of its own, this type keeps 0.15 and 0.175. Its exhaust points sit high, at y
// 2.8, and are mirrored to x -1.1 and 1.1.
const RecordRow kRecAldrix = {nullptr, kZero, "ALDRIXWHEEL", nullptr, false, kZero,
                              {"SOVRA_HEADLIGHTS", "SOVRA_BRAKELIGHTS", "SOVRA_REVERSELIGHTS", "SOVRA_BACKLIGHTS"},
                              {SFX_ALDRIX_ENG_IDLE, SFX_ALDRIX_ENG_ACC, SFX_ALDRIX_ENG_REV_HI, SFX_ALDRIX_HORN}, F3 | F5, 2,
                              {1.1f, 2.8f, 1.15f}, 243, 256, false, 0, 0, -0.075f, true};
// Here hasInsets is on with two zeros, so both insets really become 0, unlike in kRecAldrix. The
// back lights have no skin.
const RecordRow kRecAldrixQ1 = {nullptr, kZero, "ALDRIXWHEEL", nullptr, false, kZero,
                                {"SOVRAQ1_HEADLIGHTS", "SOVRA_BRAKELIGHTS", "SOVRA_REVERSELIGHTS", nullptr},
                                {SFX_ALDRIX_ENG_IDLE, SFX_ALDRIX_ENG_ACC, SFX_ALDRIX_ENG_REV_HI, SFX_ALDRIX_HORN}, F3 | F5,
                                2, {1.2f, 3, 1}, 243, 256, true, 0, 0, -0.075f, true};
// Zero ram values leave the defaults of 192 and 256 in place.
const RecordRow kRecDroneCar = {nullptr, kZero, "WEXBOLTWHEEL", nullptr, false, kZero, NOLIGHTS,
                                {KEEP, SFX_SPORTS_ENG_IDLE, KEEP, SFX_SPORTS_HORN}, F5, 2, {0.4f, -0.75f, -2.5f}, 0, 0,
                                false, 0, 0, 0, true};
// Sets no skins at all and removes the shadow. The three gun rows further down differ from it only
// in naming a body.
const RecordRow kRecTurret = {nullptr, kZero, nullptr, nullptr, false, kZero, NOLIGHTS, {KEEP, KEEP, KEEP, KEEP}, 0, 0,
                              kZero, 0, 0, false, 0, 0, 0, true};
const RecordRow kRecForklift = {nullptr, kZero, "WEXBOLTWHEEL", nullptr, false, kZero, NOLIGHTS,
                                {KEEP, SFX_BUGGY_ENG_IDLE, KEEP, SFX_AMBULANCE_HORN}, F5, 2, {0.9f, -0.75f, 0.1f}, 0, 0,
                                false, 0, 0, 0, true};
// A single exhaust point, used as given at x 1 with no mirrored partner. The truck sound goes into
// the idle slot, so the engine slot keeps SFX_ENG_ACC.
const RecordRow kRecMixer = {nullptr, kZero, "GENERICWHEEL3", nullptr, false, kZero, NOLIGHTS,
                             {SFX_TRUCK_ENG_IDLE, KEEP, KEEP, KEEP}, F3 | F5, 1, {1, 1, 1.1f}, 0, 0, false, 0, 0, 0, true};
const RecordRow kRecTamber = {nullptr, kZero, "TAMBERWHEEL", nullptr, false, kZero,
                              {"TAMBER_HEADLIGHTS", "TAMBER_BRAKELIGHTS", "TAMBER_REVERSELIGHTS", "TAMBER_BACKLIGHTS"},
                              {SFX_TAMBER_ENG_IDLE, SFX_TAMBER_ENG_ACC, SFX_TAMBER_ENG_REV_HI, SFX_TAMBER_HORN}, F5, 2,
                              {0.6f, -0.6f, -1.75f}, 243, 256, false, 0, 0, 0.05f, true};
const RecordRow kRecHackmaw = {nullptr, kZero, "HACKMAW_WHEEL", nullptr, false, kZero, NOLIGHTS,
                               {SFX_ALDRIX_ENG_IDLE, SFX_ALDRIX_ENG_ACC, KEEP, SFX_ALDRIX_HORN}, F3 | F5, 2,
                               {1.15f, 0.35f, 1.3f}, 243, 256, false, 0, 0, 0, true};
// The ram strength of 384 is one and a half times the default 256; only this row and kRecGrundel
// raise it. Both insets become 0.
const RecordRow kRecCorvath = {nullptr, kZero, "CORVATH_WHEEL", nullptr, false, kZero,
                               {"CORVATH_HEADLIGHTS", "CORVATH_BRAKELIGHTS", "CORVATH_REVERSELIGHTS", "CORVATH_BACKLIGHTS"},
                               {SFX_CORVATH_ENG_IDLE, SFX_CORVATH_ENG_ACC, SFX_CORVATH_ENG_REV_HI, SFX_CORVATH_HORN}, F5, 2,
                               {0.7f, 1.5f, -1}, 243, 384, true, 0, 0, 0.35f, true};
const RecordRow kRecGrundel = {nullptr, kZero, nullptr, nullptr, false, kZero, NOLIGHTS,
                               {SFX_GRUNDELTANK_ENG_IDLE, SFX_GRUNDELTANK_ENG_ACC, KEEP, KEEP}, F3, 2,
                               {0.4f, -0.75f, -2.5f}, 243, 384, false, 0, 0, 0, true};
const RecordRow kRecAagunRockets = {"AAGUN_ROCKETS", kZero, nullptr, nullptr, false, kZero, NOLIGHTS,
                                    {KEEP, KEEP, KEEP, KEEP}, 0, 0, kZero, 0, 0, false, 0, 0, 0, true};
const RecordRow kRecAagunLaser = {"AAGUN_LASER", kZero, nullptr, nullptr, false, kZero, NOLIGHTS,
                                  {KEEP, KEEP, KEEP, KEEP}, 0, 0, kZero, 0, 0, false, 0, 0, 0, true};
const RecordRow kRecAagunBullits = {"AAGUN_BULLITS", kZero, nullptr, nullptr, false, kZero, NOLIGHTS,
                                    {KEEP, KEEP, KEEP, KEEP}, 0, 0, kZero, 0, 0, false, 0, 0, 0, true};
const RecordRow kRecArmour = {nullptr, kZero, "GENERICWHEEL3", nullptr, false, kZero, NOLIGHTS,
                              {KEEP, SFX_VAN_ENG_ACC, KEEP, KEEP}, 0, 2, {1, -1.5f, -4.5f}, 0, 0, false, 0, 0, 0, true};
// The insets are 0 for the others and 0.05 for the first.
const RecordRow kRecDronePickup = {nullptr, kZero, "DRONEPICKUP_WHEEL", nullptr, false, kZero, NOLIGHTS,
                                   {KEEP, SFX_PICKUP_ENG_IDLE, KEEP, KEEP}, F5, 2, {0.6f, -1.1f, -3.8f}, 0, 0, true, 0,
                                   0.05f, 0, true};
const RecordRow kRecTowTruck = {nullptr, kZero, "GENERICWHEEL2", nullptr, false, kZero, NOLIGHTS,
                                {KEEP, SFX_PICKUP_ENG_IDLE, KEEP, KEEP}, F3 | F5, 2, {0.7f, -1.25f, -4.2f}, 0, 0, false, 0,
                                0, 0, true};
// Keeps the shadow, since noShadow is false, and raises the ram share from 192 to 243 while the
// strength stays at 256.
const RecordRow kRecWard9Suv = {"W9SUV_BODY", {0, -0.2f, 0}, "GENERICWHEEL3", "VEHICLEJEEPDRIVER", true,
                                {0.4f, -0.35f, -0.5f}, NOLIGHTS, {KEEP, SFX_POLICECAR_ENG_ACC, KEEP, SFX_POLICECAR_HORN},
                                F3 | F5, 0, kZero, 243, 256, true, 0, 0.05f, 0, false};
const RecordRow kRecWard9Drone = {"W9DRONE_BODY", {0, -2.4f, 0}, nullptr, nullptr, false, kZero, NOLIGHTS,
                                  {KEEP, SFX_WARD9_DRONE, KEEP, SFX_POLICECAR_HORN}, 0, 2, {0.1f, 1.3f, -0.85f}, 0, 0,
                                  false, 0, 0, 0, false};

// Chosen separately from the chassis and wheels, so types that share those can still look and
// sound different. Null for an unlisted type; the caller then leaves the fresh values alone.
const RecordRow* Record(u32 type) {
    switch (type) {
    case DDRIVETYPE_POLICECAR: return &kRecPolice;
    case DDRIVETYPE_BUS: return &kRecBus;
    case DDRIVETYPE_TAXI: return &kRecTaxi;
    case DDRIVETYPE_AMBULANCE: return &kRecAmbulance;
    case DDRIVETYPE_VAN: return &kRecVan;
    case DDRIVETYPE_SPORTSCAR: return &kRecSports;
    case DDRIVETYPE_SALOON: return &kRecSaloon;
    case DDRIVETYPE_SALOON2: return &kRecSaloon2;
    case DDRIVETYPE_PICKUP: return &kRecPickup;
    case DDRIVETYPE_JEEP: return &kRecJeep;
    case DDRIVETYPE_HUMVEE: return &kRecHumvee;
    case DDRIVETYPE_CONVOYTRUCK: return &kRecConvoy;
    case DDRIVETYPE_SHILKA: return &kRecShilka;
    case DDRIVETYPE_SAMSITE:
    case DDRIVETYPE_SAMSITE_STATIC:
    case DDRIVETYPE_ARTILERY:
    case DDRIVETYPE_ARTILERY_STATIC: return &kRecSamsite;
    case DDRIVETYPE_COMSTRUCK: return &kRecComsTruck;
    case DDRIVETYPE_WEXBOLTCAR: return &kRecWexbolt;
    case DDRIVETYPE_WEXBOLTCAR_09: return &kRecWexbolt09;
    case DDRIVETYPE_SENTRAXCAR: return &kRecSentrax;
    case DDRIVETYPE_ALDRIXCAR: return &kRecAldrix;
    case DDRIVETYPE_ALDRIXCAR_Q1: return &kRecAldrixQ1;
    case DDRIVETYPE_DRONECAR: return &kRecDroneCar;
    case DDRIVETYPE_WRENLOCK_TURRET: return &kRecTurret;
    case DDRIVETYPE_DRONEFORKLIFT: return &kRecForklift;
    case DDRIVETYPE_DRONECEMENTMIXER: return &kRecMixer;
    case DDRIVETYPE_TAMBERCAR: return &kRecTamber;
    case DDRIVETYPE_HACKMAWCAR: return &kRecHackmaw;
    case DDRIVETYPE_CORVATHCAR: return &kRecCorvath;
    case DDRIVETYPE_GRUNDELCAR: return &kRecGrundel;
    case DDRIVETYPE_AAGUN_ROCKETS: return &kRecAagunRockets;
    case DDRIVETYPE_AAGUN_LASER: return &kRecAagunLaser;
    case DDRIVETYPE_AAGUN_BULLITS: return &kRecAagunBullits;
    case DDRIVETYPE_DRONEARMOURCAR: return &kRecArmour;
    case DDRIVETYPE_DRONEPICKUP: return &kRecDronePickup;
    case DDRIVETYPE_DRONETOWTRUCK: return &kRecTowTruck;
    case DDRIVETYPE_WARD9SUV: return &kRecWard9Suv;
    case DDRIVETYPE_WARD9DRONE: return &kRecWard9Drone;
    default: return nullptr;
    }
}

// Decided by type alone and not worked out from mass: the samsite row's mass of 5000 does not
// bring it in. Anything unlisted gets the medium impact sound.
bool LargeImpact(u32 type) {
    switch (type) {
    case DDRIVETYPE_BUS:
    case DDRIVETYPE_HUMVEE:
    case DDRIVETYPE_CONVOYTRUCK:
    case DDRIVETYPE_SHILKA:
    case DDRIVETYPE_ALDRIXCAR:
    case DDRIVETYPE_DRONECEMENTMIXER:
    case DDRIVETYPE_HACKMAWCAR:
    case DDRIVETYPE_GRUNDELCAR:
    case DDRIVETYPE_ALDRIXCAR_Q1:
        return true;
    default:
        return false;
    }
}

VuVec V(const Vec3& v) { return VuVec(v.x, v.y, v.z); }

// Relies on exhaustCount having been set to 0 before the first call. At 2 the point is dropped
// silently, which keeps the index at 0 or 1.
void AddExhaust(DDGroundVehicle* g, const VuVec& p) {
    if (g->exhaustCount >= 2) return;  // a third point is not kept
    g->exhaustPoints[g->exhaustCount++] = p;
}

// Must run on a record that already holds its fresh values: KEEP sounds, zero ram values and
// hasInsets false all mean that nothing is written. Skin names are stored as pointers to string
// literals, so nothing has to be freed.
void ApplyRecord(DDGroundVehicle* g, const RecordRow& r) {
    g->skins[DDG_SKIN_BODY] = r.body;
    if (r.body) {
        // Elements 12 to 14 are the translation. Only they are written, so the rest of the matrix
        // must already be the identity.
        g->bodyModelMatrix.m[12] = r.bodyOffset.x;
        g->bodyModelMatrix.m[13] = r.bodyOffset.y;
        g->bodyModelMatrix.m[14] = r.bodyOffset.z;
    }
    g->skins[DDG_SKIN_WHEEL] = r.wheel;
    if (r.hasDriver) {
        g->skins[DDG_SKIN_DRIVER] = r.driver;
        g->driverOffset = V(r.driverOffset);
    }
    // Light names are assigned even when null. That changes nothing on a fresh record, where these
    // skins are null already.
    g->skins[DDG_SKIN_HEADLIGHTS] = r.lights[0];
    g->skins[DDG_SKIN_BRAKE] = r.lights[1];
    g->skins[DDG_SKIN_REVERSE] = r.lights[2];
    g->skins[DDG_SKIN_BACKLIGHTS] = r.lights[3];
    if (r.noShadow) g->skins[DDG_SKIN_SHADOW] = nullptr;
    // Maps the order of the row's sound array to the record's slot numbers, so the rows do not
    // depend on how the DDG_SND_ values are numbered. The order here must match the comment on
    // RecordRow::sound.
    const int slots[4] = {DDG_SND_IDLE, DDG_SND_ENGINE, DDG_SND_LAYER2, DDG_SND_HORN};
    // Ids are narrowed to 16 bits when stored, so an effect id above 65535 would lose its upper
    // bits.
    for (int i = 0; i < 4; ++i)
        if (r.sound[i] != KEEP) g->sounds[slots[i]] = (u16)r.sound[i];
    // ORed in, so bits already set survive; flags2 has to be cleared beforehand or bits of an
    // earlier type would remain.
    g->flags2 |= r.flags2;
    if (r.exhausts == 1) AddExhaust(g, V(r.exhaust));
    // The -x point takes index 0 and the given point index 1, the same left-right order as most
    // wheel pairs.
    if (r.exhausts == 2) {
        AddExhaust(g, VuVec(-r.exhaust.x, r.exhaust.y, r.exhaust.z));
        AddExhaust(g, V(r.exhaust));
    }
    // Zero means keep, so a row cannot ask for a ram share or strength of 0.
    if (r.ramShare) g->ramShare = r.ramShare;
    if (r.ramStrength) g->ramStrength = r.ramStrength;
    if (r.hasInsets) {
        g->wheelInsetOthers = r.insetOthers;
        g->wheelInsetFirst = r.insetFirst;
    }
    g->lightOffset = r.lightOffset;
}

// Adds exactly two wheels per call, which is what the factor of 2 in DirectDriveWheelCount relies
// on.
void AddWheelPair(WheeledVehicleDesc* d, const WheelPair& p, const WheelRow& row) {
    // Filled by position: driven, steer, radius, the two frictions, travel, three dampings,
    // stiffness. Both wheels get the same set, so left and right cannot differ except in x.
    WheelSetupParams w = {(u8)(p.driven ? 1 : 0), p.steer, row.radius, p.staticFriction, p.slidingFriction, row.travel,
                          kStdDriveDamping, kStdDriveDamping, kStdDriveDamping, row.stiffness};
    // For the convoy truck's first pair these are (-1.5, -1.3, -1.16) and (1.5, -1.3, -1.16).
    const VuVec minus(-p.at.x, p.at.y, p.at.z), plus(p.at.x, p.at.y, p.at.z);
    d->AddWheel(p.plusFirst ? &plus : &minus, &w);
    d->AddWheel(p.plusFirst ? &minus : &plus, &w);
}

}  // namespace

// Fills the description only; no model is built and the vehicle's record is not touched. The
// result depends on nothing but the type.
void DirectDriveSetup(u32 type, WheeledVehicleDesc* d) {
    // The model supplies the whole description, wheels included, so neither the chassis nor the
    // wheel tables are consulted.
    if (type == DDRIVETYPE_BUS) {
        d->InitDefaultCar();
        return;
    }
    // Comes before the table lookup so that an unlisted type still leaves with a filled
    // description, and so that fields the rows do not cover have a value.
    d->SetDefaults();
    const ChassisRow* c = Chassis(type);
    if (!c) return;  // no set-up: the common defaults and no wheels
    d->halfExtents = V(c->half);
    // The description itself carries no placement; DirectDriveVehicleCreate passes the start
    // matrix separately to Setup and to Reset.
    d->startMatrix = VxMtxIdentity;
    d->centreOfMass = V(c->com);
    d->mass = c->mass;
    d->inertiaMultipliers = VuVec(1.0f, c->inertiaY, 1.0f);
    d->engineForce = c->engine;
    d->brakeForce = c->brake;
    d->lowSpeedLock = c->lockLo;
    d->highSpeedLock = c->lockHi;
    d->dragA = c->dragA;
    d->dragB = c->dragB;
    d->downforce = c->downforce;
    d->airSteer = c->airSteer;
    d->wheelRestLength = c->restLength;
    // At most one extra box is used, always in slot 0.
    if (c->extra) {
        d->extraBoxCount = 1;
        // Set to the identity first, because only the translation is written afterwards.
        d->extraBoxes[0].local = VxMtxIdentity;
        d->extraBoxes[0].local.m[12] = c->extraAt.x;
        d->extraBoxes[0].local.m[13] = c->extraAt.y;
        d->extraBoxes[0].local.m[14] = c->extraAt.z;
        d->extraBoxes[0].halfExtents = V(c->extraHalf);
    }
    const WheelRow* w = Wheels(type);
    // Pairs are added in row order, so wheel indices follow the table: pair i gives wheels 2i and
    // 2i + 1. The other entries are skipped.
    for (int i = 0; i < w->pairs; ++i) AddWheelPair(d, w->pair[i], *w);
}

// Gives the count without building a description, so it must agree with what DirectDriveSetup
// adds. The 4 for the bus stands for the wheels of InitDefaultCar and cannot be derived from the
// tables.
u32 DirectDriveWheelCount(u32 type) {
    if (type == DDRIVETYPE_BUS) return 4;
    // The chassis test mirrors the early return in DirectDriveSetup: no chassis row means no
    // wheels. The convoy truck has 3 pairs and gives 6, a turret gives 0.
    return Chassis(type) ? 2u * Wheels(type)->pairs : 0u;
}

// Has to cover what the model's Setup takes between cursor and end, so a change to the wheel count
// or to either structure must show up here too.
u32 DirectDriveModelMemory(u32 type) {
    // The model's wheel records and its frame block, each rounded to the
    // heap's 16 bytes.
    const u32 n = DirectDriveWheelCount(type);
    // Adding 15 and clearing the low four bits rounds up to a multiple of 16: a size of 100 would
    // become 112, and 112 stays 112. Each wheel is rounded by itself before the multiplication.
    const u32 wheel = ((u32)sizeof(Wheel) + 15u) & ~15u;
    // The frames form one block, so the whole array is rounded once. A type without wheels still
    // counts one frame, which keeps the block from being empty.
    const u32 frames = ((u32)sizeof(WheelFrame) * (n ? n : 1) + 15u) & ~15u;
    return n * wheel + frames + 32u;
}

// Returns false when the model cannot be set up. By then the fresh state and the type's values are
// already written, but the physics object, target and placement are not. With skipSetup the
// existing model in g->wheeled is reused, and cursor and end are not used.
bool DirectDriveVehicleCreate(DDGroundVehicle* g, DDVehicle* vehicle, u32 type, const VuMtx* matrix, bool skipSetup,
                              u8** cursor, u8* end) {
    // 1-4: the record's fresh state.
    g->flags = DDG_CREATED;
    // Cleared here because ApplyRecord only ORs bits in; the same goes for exhaustCount, which
    // AddExhaust counts up from 0.
    g->flags2 = 0;
    g->owner = vehicle;
    g->driveType = type;
    g->skidSoundLevel = 0.0f;
    g->exhaustCount = 0;
    g->upsideDownTime = 0;
    g->wreckTimer = 0.0f;
    g->lightOffset = 0.0f;
    g->engineGear = 0;
    // Clears every skin so that no name from an earlier type stays behind; the shadow is put back
    // further down.
    for (const char*& s : g->skins) s = nullptr;
    g->wheelInsetOthers = 0.15f;
    g->wheelInsetFirst = 0.175f;
    // ApplyRecord overwrites only the translation, and only for types with a body skin.
    g->bodyModelMatrix = VxMtxIdentity;
    // Silences all slots first; idle and engine then get the common sounds. A horn or second layer
    // exists only if the type's row names one.
    for (u16& s : g->sounds) s = (u16)SFX_NONE;
    g->sounds[DDG_SND_IDLE] = SFX_ENG_IDLE;
    g->sounds[DDG_SND_ENGINE] = SFX_ENG_ACC;
    g->hornCooldown = g->gearChangeCooldown = g->crashCooldown = 0;
    g->engineVolume = 0.0f;
    g->enginePitch = 1.0f;
    g->damageMode = 1;
    g->wreckStage = WRECK_NONE;
    // These are the values that a 0 in the row leaves standing, so they have to be set before
    // ApplyRecord.
    g->ramShare = 192;
    g->ramStrength = 256;
    g->tyreSmokeTime = 0;
    DriveInputIdle(&g->input);
    g->driverOffset = VuVec(0.0f, 0.0f, 0.0f);
    // Must follow the loop that nulls the skins and come before ApplyRecord, which takes the
    // shadow away again for noShadow types.
    g->skins[DDG_SKIN_SHADOW] = "VEHICLESHADOW";

    // 5-6: the description and the type's values.
    WheeledVehicleDesc desc;
    // Built even with skipSetup, although only the Setup call reads it.
    DirectDriveSetup(type, &desc);
    if (const RecordRow* r = Record(type)) ApplyRecord(g, *r);

    // 7: the model, out of the scene until the vehicle is switched on.
    RigoScene* scene = PhysWorldGet();
    // Only a new model requires a scene. With skipSetup a missing scene is no failure: the model
    // is simply not added and the rest goes on.
    if (!skipSetup) {
        if (!scene) {
            VX_WARNING("DirectDriveVehicleCreate: no physics world; no %s is built", g_dDriveTypeNames[type]);
            return false;
        }
        // Setup gets the address of the caller's cursor together with the end of the memory. A
        // failure leaves before the physics object is initialised.
        if (!g->wheeled.Setup(scene, cursor, end, &desc, matrix)) return false;
        g->wheeled.memoryCursor = nullptr;  // the slot's cursor is not the model's to keep
        g->wheeled.RemoveFromScene(scene);
    } else if (scene) {
        // A reused model is put into the scene here, while a newly built one has just been taken
        // out of it.
        g->wheeled.AddToScene(scene);
    }
    RigidBody* chassis = g->Chassis();

    // 8-11: the physics object, the groups and the serial.
    const u32 impact = LargeImpact(type) ? SFX_IMPACT_VEHICLE_LARGE_HARD : SFX_IMPACT_VEHICLE_MEDIUM_HARD;
    g->physObj.Init(chassis, PHYSOBJ_KIND_GROUND_VEHICLE, impact, g_dDriveTypeNames[type]);
    g->physObj.SetEnergySide(1000.0f, 0);
    g->physObj.impactSound = impact;
    g->physObj.type = 1087;
    // Lets code that holds just the rigid body find its physics object. The address points into g,
    // so the record must stay where it is while the body is in use.
    if (chassis) chassis->userWord = reinterpret_cast<uintptr_t>(&g->physObj);
    g->wheeled.SetCollisionGroup(4);
    g->wheeled.SetTag(20);
    // Taken on every successful pass, also when the model is reused, so a re-created vehicle does
    // not carry on with its earlier serial.
    g->physObj.serial = PhysObjNextSerial();
    // ORed in so that whatever flags3 already holds is kept.
    g->physObj.flags3 |= 0x2;

    // 12: the drive target.
    g->flags &= ~DDG_AI_DRIVING;
    // Drops a goal left from earlier use and marks the target as created in one step; the other
    // bits stay as they were.
    g->target.flags = (u8)((g->target.flags & ~DT_GOAL_GIVEN) | DT_CREATED);
    // The target points at the model and the input inside the same record, so moving or copying g
    // would leave both pointers at the old place.
    g->target.model = &g->wheeled;
    g->target.input = &g->input;
    g->target.goalPoint = VuVec(0.0f, 0.0f, 0.0f);
    g->target.route.reattached = 0;
    g->target.route.follower.InitForVehicles();

    // 13: placed at the start.
    g->Reset(matrix);
    // Success is reported only after Reset has placed the vehicle. On the skipSetup path Reset is
    // the only user of matrix, so a reused model depends on that call for its position.
    return true;
}

// The record's sound slots are filled with SFX_NONE above, while the header has its own constant
// for an empty slot; the build stops if the two drift apart.
static_assert(DDG_SOUND_NONE == SFX_NONE, "the record's none is the effect ids' none");

#pragma once
// One walking person of the crowd and what it shares with the rest of the
// crowd. A Pedestrian walks its footpath in a lane, or over open ground back
// toward it, as straight segments (start, delta, duration) interpolated
// every frame; it runs from the dangers of the quick-cast danger pool,
// turns back or leaves its route when obstacles keep blocking it, steps
// round the player's avoidance ellipse, shoots at the player when it is an
// armed guard, and asks to be released once it has been out of range for
// ten seconds. Headings are 16-bit angles in the low bits of a word.
//
// PedCrowd is the part of the Pedestrians module (managers/pedestrians.h)
// that its pedestrians read and write: the character types and their kind
// lists, the spawn ring, the avoidance ellipse, the frame counter, the
// ground-probe budget, the panic-sound timer, and what the module reads of
// the camera and the player each frame. The module fills it and calls the
// pedestrians' operations; tests drive a crowd of their own.
//
// Main thread only.
#include "game/vehicles/base/pedkinds.h"
#include "game/vehicles/base/pedspawnlists.h"
#include "game/vehicles/models/routefollower.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

struct AnimInstance;
struct CharacterDef;
struct LevelZone;
struct RouteNode;

constexpr int PED_POOL = 310;
constexpr int PED_PATH_SLOTS = 260;           // slots 260..309 are kept for occupants and guards
constexpr int PED_CHARACTER_TYPES = 63;
constexpr int PED_CHARACTER_TYPES_OLD = 31;   // without the next-generation flag
constexpr int PED_KIND_LISTS = 8;
constexpr int PED_ANIMS = 8;
constexpr u16 PED_NO_ANIM_SLOT = 0xFFFF;
constexpr u16 PED_ANIM_STATE_NONE = 10;
constexpr int PED_PROBES_PER_FRAME = 8;
constexpr int PED_PERCENTAGE_KINDS = 7;

// Behaviour constants.
constexpr f32 PED_DANGER_RANGE = 70.0f;
constexpr f32 PED_CLOSE_DANGER = 10.0f;
constexpr f32 PED_DANGER_CONE = 0.5735f;
constexpr f32 PED_OBSTACLE_RADIUS = 1.0f;
constexpr f32 PED_LOOK_RANGE = 50.0f;
constexpr f32 PED_REPATH_DELAY = 4.4f;
constexpr s16 PED_REPATHS_OFF_NETWORK = 2;
constexpr f32 PED_PROBE_STEP = 2.0f;
constexpr f32 PED_VEHICLE_FLIGHT_SQ = 3600.0f;  // 60 m
constexpr f32 PED_LINGER_TIME = 10.0f;
constexpr f32 PED_UNSEEN_KEEP_SQ = 10000.0f;    // 100 m
constexpr f32 PED_PANIC_INTERVAL = 2.5f;
constexpr f32 PED_PANIC_RANGE_SQ = 900.0f;      // 30 m
constexpr f32 PED_NEAR_DETAIL_SQ = 14400.0f;    // 120 m

// The quick-cast pools the crowd reads: obstacles and dangers.
constexpr u32 PED_OBSTACLE_POOL_MASK = 0x2;
constexpr u32 PED_DANGER_POOL_MASK = 0x4;

enum PedState : u32 { PED_WALK = 0, PED_RUN = 1, PED_STAND = 9 };

// The animations each character type binds, in this order.
enum PedAnim : int {
    PED_ANIM_WALK = 0,
    PED_ANIM_RUN,
    PED_ANIM_DIVE,
    PED_ANIM_PRONE_IDLE,
    PED_ANIM_PRONE_GETUP,
    PED_ANIM_COWER,
    PED_ANIM_FALL,
    PED_ANIM_STANDING,
};

// Pedestrian::flags.
constexpr u32 PED_TYPE_MASK = 0x3F;
constexpr u32 PED_STATE_SHIFT = 6;
constexpr u32 PED_STATE_MASK = 0xFu << PED_STATE_SHIFT;
constexpr u32 PED_DETAIL_SHIFT = 10;
constexpr u32 PED_DETAIL_MASK = 0x3u << PED_DETAIL_SHIFT;
constexpr u32 PED_ALIVE = 1u << 12;
constexpr u32 PED_FORWARD = 1u << 13;
constexpr u32 PED_CROSSING = 1u << 14;
constexpr u32 PED_FOLLOWS_ROUTE = 1u << 15;
constexpr u32 PED_FLEES_VEHICLE = 1u << 17;
constexpr u32 PED_RELEASE = 1u << 19;
constexpr u32 PED_OFF_NETWORK = 1u << 20;
constexpr u32 PED_WAITS_PROBE = 1u << 21;
constexpr u32 PED_BIT22 = 1u << 22;
constexpr u32 PED_ALERT = 1u << 23;
constexpr u32 PED_ARMED = 1u << 24;
constexpr u32 PED_FACE_ON_RUN = 1u << 25;
constexpr u32 PED_INSIDE_ELLIPSE = 1u << 26;
constexpr u32 PED_OUTSIDE_ELLIPSE = 1u << 27;

// Detail levels.
constexpr u32 PED_DETAIL_FAR = 0;
constexpr u32 PED_DETAIL_UNSEEN = 1;
constexpr u32 PED_DETAIL_NEAR = 2;

struct PedAnimRecord {
    s32 words[3] = {0, 0, 0};  // the entry's first and second animations and its name
    f32 speed = 0.0f;          // length in frames / stride, 0 without either
    f32 stride = 0.0f;
    u8 loop = 0;
};

struct PedCharacterType {
    CharacterDef* def = nullptr;
    u32 kind = 0;
    u32 variant = 0;  // 0 "walk" ..., 1 "walk2" ...
    s32 anims[PED_ANIMS] = {-1, -1, -1, -1, -1, -1, -1, -1};
    PedAnimRecord records[PED_ANIMS];

    // Looks the eight names of its variant up in its character.
    void BindAnims();
};

// The player's avoidance ellipse, written every frame by the creature
// manager; a radius of 0 leaves every pedestrian outside.
struct PedAvoidance {
    VuVec centre;
    f32 speedScale = 1.0f;
    f32 radius = 0.0f;
    f32 xScale = 1.0f;
    f32 zScale = 1.0f;
    u16 heading = 0;
};

struct Pedestrian;

struct PedCrowd {
    PedCharacterType types[PED_CHARACTER_TYPES];
    u32 typeCount = 0;
    u8 lists[PED_KIND_LISTS][PED_CHARACTER_TYPES] = {};
    u32 listCounts[PED_KIND_LISTS] = {};
    PedAvoidance avoidance;
    VuVec spawnCentre;
    f32 spawnRadius = 0.0f;
    u16 frameCounter = 0;         // 0..255
    f32 panicTimer = 0.0f;
    s8 probesThisFrame = 0;
    s16 probeResume = 0;
    u16 probeWaitingMax = 0;
    f32 turnFactor = 1.0f;        // 1 - 2^(-35000 dt)
    // What the module reads each frame.
    f32 dt = 0.0f;
    VuVec camera;
    bool playerPresent = false;
    VuVec player;
    bool playerDriving = false;   // in vehicle form
    bool screamsOff = false;      // the level silences the screams
    f32 drawDistance = 0.0f;
    // Pedestrian percentages by kind (Civvy .. Jumpsuit), from the level.
    f32 percentages[PED_PERCENTAGE_KINDS] = {};

    // Collects the character types from the loaded characters (in order)
    // and binds their animations; at most 31 entries, 63 with the
    // next-generation flag.
    void CollectTypes(CharacterDef* const* defs, int count, bool nextGen);
    // A random type of a kind list, -1 when the list is empty.
    s32 PickFromList(u32 kind) const;
    // By a level zone's kind code (2 mixed, 3 to 9 one kind), -1 none.
    s32 PedPickCharacterType(u32 zoneKindCode) const;
    // Plays "pub_panic" at the player, every 2.5 s at the most, for a
    // pedestrian within 30 m of the player; never when screams are off.
    void PlayPanicSound(const Pedestrian& p);
    const PedCharacterType* TypeOf(const Pedestrian& p) const;
};

struct Pedestrian {
    VuVec position;
    VuVec routeVelocity;
    u32 goalHeading = 0;
    u32 drawnHeading = 0;
    u32 avoidHeading = 0;
    u32 flags = 0;
    s16 slot = -1;
    s16 cell = -1;
    u16 animSlot = PED_NO_ANIM_SLOT;
    s16 zone = -1;
    s16 scareCount = 0;
    s16 offNetworkSteps = 0;
    f32 sign = 1.0f;
    f32 lingerTimer = 0.0f;
    f32 runTimer = 0.0f;
    f32 lookDelay = 0.0f;
    f32 runStartTimer = 0.0f;
    f32 repathDelay = 0.0f;
    f32 shotTimer = 0.0f;
    f32 alertRadius = 0.0f;
    f32 walkSpeed = 0.0f;
    f32 runSpeed = 0.0f;
    f32 speed = 0.0f;
    f32 slope = 0.0f;
    VuVec segmentStart;
    f32 segmentElapsed = 0.0f;
    f32 segmentDuration = 0.0f;
    VuVec target;
    VuVec direction;
    VuVec segmentDelta;
    VuVec groundForward;
    VuVec drawnPosition;
    RouteFollower follower;
    f32 lateral = 0.0f;

    Pedestrian() { follower.flags = ROUTE_FOLLOW_LIGHTS; }

    bool Alive() const { return (flags & PED_ALIVE) != 0; }
    bool Has(u32 bit) const { return (flags & bit) != 0; }
    u32 State() const { return (flags & PED_STATE_MASK) >> PED_STATE_SHIFT; }
    u32 Detail() const { return (flags & PED_DETAIL_MASK) >> PED_DETAIL_SHIFT; }
    u32 TypeIndex() const { return flags & PED_TYPE_MASK; }
    void SetStateBits(u32 s) { flags = (flags & ~PED_STATE_MASK) | ((s & 0xF) << PED_STATE_SHIFT); }
    void SetDetailBits(u32 d) { flags = (flags & ~PED_DETAIL_MASK) | ((d & 3) << PED_DETAIL_SHIFT); }

    // Setting out (spawning, pedestrianinit.cpp).
    bool InitAtNode(PedCrowd& crowd, s16 slot, const RouteNode* node, const VuVec& point, u32 state,
                    u32 zoneKindCode, s16 zone);
    bool InitAsOccupant(PedCrowd& crowd, s16 slot, const VuMtx& matrix, u32 state, const PedSeat& seat);
    bool InitAsGuard(PedCrowd& crowd, s16 slot, const VuVec& point, u32 state);

    // Behaviour (pedestrian.cpp).
    void ResetForSpawn(const PedCrowd& crowd, s16 slot);
    void ChooseLane();
    void PlaceOnRoute(PedCrowd& crowd, const VuVec* wanted);
    bool SteerFree(PedCrowd& crowd, bool forced, const VuVec* wanted);
    void StartSegment();
    void StartSegmentToward(const VuVec& dir, f32 distance);
    bool AdvanceOnRoute(PedCrowd& crowd);
    bool TurnBack(PedCrowd& crowd);
    void LeaveRoute(PedCrowd& crowd);
    void Repath(PedCrowd& crowd);
    bool ObstacleAhead();
    bool SenseDanger(PedCrowd& crowd);
    void Look(PedCrowd& crowd);
    void SetState(PedCrowd& crowd, u32 state);
    void Think(PedCrowd& crowd, bool inView);
    bool IsThinkFrame(const PedCrowd& crowd) const;
    void KeepFleeingVehicle(const PedCrowd& crowd);
    void NextSegment(PedCrowd& crowd);
    void UpdateTimers(f32 dt);
    void Move(const PedCrowd& crowd);
    void AvoidPlayer(const PedCrowd& crowd);
    void ShootAtPlayer(const PedCrowd& crowd);
    bool CheckLinger(const PedCrowd& crowd, bool inView);
    void FaceGoal();
    // The goal: the follower's to point plus the lateral offset along its
    // to side, or the target point off the network; as an x-z offset.
    VuVec PedGoalOffset() const;
    void SetDetail(u32 detail);
    void FaceAndRestart();
    bool SetDetailByDistance(bool inView, f32 distanceSq);
};

// Goal heading = the angle of the goal offset; the heading.
u32 PedFaceGoal(Pedestrian* p);
// Downward casts at the physics scene from 3, 9 and 20 m above the point
// over 6, 18 and 40 m; the first hit (point and normal). False on none or
// without a scene.
bool PedGroundProbe(const VuVec& point, VuVec* hit, VuVec* normal);
// The angle of an x-z vector as a heading word (atan2 of x over z).
u32 PedHeadingOf(const VxVec& v);

// The animation slot a visible pedestrian plays in.
struct PedAnimSlot {
    AnimInstance* instance = nullptr;
    u32 word = 0;
    VuMtx matrix = VxMtxIdentity;
    u32 words[4] = {0, 1, 0, 0};
    u16 state = PED_ANIM_STATE_NONE;

    // Poses the slot and plays the animation of the pedestrian's state.
    void Update(const Pedestrian& p, const PedCharacterType* type, f32 dt);
    // Rotation about Y by the drawn heading + half a turn, at the drawn position.
    void Pose(const Pedestrian& p);
    // Gives back its instance; the slot is free.
    void Free();
};

// The speed of a type's walk or run: its animation's length over stride,
// or, for a character without animation data, its definition's own walk or
// run speed; 0 without a type.
f32 PedTypeSpeed(const PedCharacterType* type, int anim);

// The animation group of a state: walk, run or standing.
s32 PedStateAnim(const PedCharacterType* type, u32 state);

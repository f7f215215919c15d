// missiondummyaircraft: the attack passes of a linked actor's aircraft.
//
// The aircraft's drive target is the current spline's point at the
// distance flown; that distance only moves on while the aircraft is within
// 50.0 of it (flat), so the target waits for it. Its place is the
// creature's, which is the flying form's while that form is active.
#include "game/missions/events/missiondummyaircraft.h"

#include <cstring>

#include "game/creatures/base/creature.h"
#include "game/creatures/states/creaturestate.h"
#include "game/creatures/base/modulegroup.h"
#include "game/missions/actors/missionactor.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/events/missiondragnet.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/world/records/physobj.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxscalar.h"

// Flies the first creature of a linked actor's group along named splines, in passes that fire at
// the player. Update fetches the creature anew each frame, then runs the entry spline, the passes,
// the health floor, the flee countdown and the health bar in that order, until FLIGHT_FINISHED is
// set. The steps share flightFlags, currentSpline, pathDistance and the timers. A non-negative
// startSpline holds the passes back, and negative passes switch them off. EndFlight is where a
// flight closes, either finishing at once or starting the flee countdown that finishes it later.
MISSION_MODULE_CLASS(MissionDummyAircraft, MISSION_DUMMY_AIRCRAFT_TYPE);

namespace {

// Hashes of the keywords that ClassCommand switches on, except kFinish, which GetValue answers as
// a query.
constexpr u32 kSpline = 0x3ca47186, kEntrySpline = 0x505cd4ab, kEvent = 0x3b025cd6, kPasses = 0xbbfe3847;
constexpr u32 kSlow = 0xf80f360d, kFast = 0xe5c7cb5b, kWait = 0x189925f2, kMinHealth = 0x137421ae;
constexpr u32 kFleeTime = 0xb971b264, kFleeHealth = 0x9fe0ff80, kValueA = 0xbdeb2d20, kValueB = 0xb40d9b4f;
constexpr u32 kBurstGap = 0x74176ca7, kBurstLength = 0x2caf0f5, kBursts = 0x961836b3, kFirstOnZero = 0xd7b8394f;
constexpr u32 kEndAfterPass = 0xb1a804c0, kBar = 0xaf6e9ef2, kBarHidden = 0xb1e5ea7a, kDraw = 0xce96f3b9;
constexpr u32 kBarKept = 0x4b66eb31, kPortrait = 0xe3478f4f, kBarNumber = 0xa15ad2b9, kReturnScript = 0xdf9af1a6;
constexpr u32 kFlyOffScript = 0x8ddf6213, kLink = 0x48f49417, kReset = 0xeddf869a, kFinish = 0x1f5c1028;

// The fire bits of the creature's request word: weapon A and weapon B.
constexpr u32 kFireA = REQUEST_ATTACK, kFireB = REQUEST_FIRE_LEFT;
constexpr u32 kStateFlying = 0x40000, kStateGrounded = 0x100000, kStateLock = 0x2000000;
constexpr f32 kReach = 50.0f, kEndReach = 5.0f, kFarPlayer = 200.0f, kShotRange = 150.0f, kShotAhead = 25.0f;
constexpr f32 kShotGap = 0.5f, kPassWait = 1.0f, kBehind = 10.0f, kFloorRange = 150.0f;
constexpr f32 kLastPassAhead = 50.0f;


// Gives the origin if the position call leaves p unwritten.
VxVec Where(Creature* c) {
    VxVec p{0.0f, 0.0f, 0.0f};
    MissionCreaturePosition(c, &p);
    return p;
}

// Height is left out, so an aircraft well above or below its spline still counts as near it.
f32 Flat(const VxVec& a, const VxVec& b) {
    const f32 dx = a.x - b.x, dz = a.z - b.z;
    return VxSqrt(dx * dx + dz * dz);
}

}  // namespace

// Fly tests eventCount before it reads an event, so the 10000 in an unused slot is not acted on.
MissionDummyAircraft::MissionDummyAircraft() {
    for (AircraftSpline& s : splines) {
        s = AircraftSpline{};
        for (AircraftSplineEvent& e : s.events) e = AircraftSplineEvent{10000, 0};
    }
    ResetFlight();
}

// Settings from earlier keywords are lost here, the linked actor and the entry choice included,
// but loaded splines stay usable for passes. The current speed is not touched; ApplyArgs takes it
// from slowSpeed.
void MissionDummyAircraft::ResetFlight() {
    slowSpeed = 75.0f;
    fastSpeed = 150.0f;
    pathDistance = 10.0f;
    waitTimer = fireCooldown = airValueA = airValueB = burstTimer = 0.0f;
    burstGap = 2.0f;
    burstLength = 0.5f;
    burstChoice = 0.6f;
    fleeTimer = fleeTime = fleeHealth = minHealth = 0.0f;
    currentSpline = passes = startSpline = -1;
    eventIndex = portrait = 0;
    bar = 1;
    creature = nullptr;
    linkedActor = nullptr;
    returnScript[0] = flyOffScript[0] = 0;
    // The mask drops the bar, burst, pass and finished bits. FLIGHT_FIRST_ON_ZERO ends up set
    // whatever it was, so the next first pass takes spline 0.
    flightFlags = (u16)((flightFlags & (FLIGHT_FIRST_ON_ZERO | FLIGHT_ENTRY_STARTED | 0xF800)) | FLIGHT_FIRST_ON_ZERO);
}

VehicleForm* MissionDummyAircraft::Form() const { return creature ? CreatureGetVehicleForm(creature) : nullptr; }

bool MissionDummyAircraft::AddSpline(const char* text) {
    if (splineCount >= (u32)AIRCRAFT_SPLINES) return false;
    char name[64];
    ArgCopyString(text, name, sizeof name);
    AircraftSpline& s = splines[splineCount];
    // The block belongs to the slot, not to the name. If loading fails, splineCount stays put and
    // the next spline reuses the same slot and block.
    if (!s.block) s.block = ModuleManager::AllocBlock(this);
    s.path = SplinePath{};
    // A table too long for the block goes to the level heap.
    if (!s.path.InitByName(name, 0, s.block, MISSION_MODULE_BLOCK_SIZE) && !s.path.InitByName(name, 0, nullptr, 0))
        return false;
    ++splineCount;
    return true;
}

// Takes "spline distance value", so "Road 120 45" stores value 45 at distance 120 of the spline
// Road. The spline must have been added before, since the name is looked up among those loaded so
// far; an unknown name or a missing word drops the event.
void MissionDummyAircraft::AddEvent(const char* text) {
    char line[32];
    ArgCopyString(text, line, sizeof line);
    char* words[3] = {line, nullptr, nullptr};
    for (int w = 1, i = 0; line[i] && w < 3; ++i)
        if (line[i] == ' ') {
            line[i] = 0;
            words[w++] = line + i + 1;
        }
    if (!words[1] || !words[2]) return;
    for (u32 k = 0; k < splineCount; ++k) {
        AircraftSpline& s = splines[k];
        const char* name = s.path.GetName();
        if (!name || VxStrICmp(name, words[0]) != 0) continue;
        // A ninth event for the same spline is dropped. Fly walks the table in the order given, so
        // distances should rise: after 300, an event at 100 waits until 300 has fired.
        if (s.eventCount < (u32)AIRCRAFT_SPLINE_EVENTS)
            s.events[s.eventCount++] = AircraftSplineEvent{(u16)VxAtoI(words[1]), (s16)VxAtoI(words[2])};
        return;
    }
}

bool MissionDummyAircraft::ClassCommand(const char* text, u32 hash) {
    if (!text || text[0] != NAME_LITERAL_MARK) return false;
    const char* value = text + NAME_LITERAL_SIZE;
    switch (hash) {
    case kSpline: AddSpline(value); break;
    case kEntrySpline:
        // The entry spline takes an ordinary slot as well, so PassStep can pick it again later. If
        // loading fails, startSpline keeps its old value.
        if (AddSpline(value)) startSpline = (s32)splineCount - 1;
        break;
    case kEvent: AddEvent(value); break;
    case kPasses: passes = CutToInt(ArgFloat(value)); break;
    case kSlow: slowSpeed = ArgFloat(value); break;
    case kFast: fastSpeed = ArgFloat(value); break;
    case kWait: waitTimer = ArgFloat(value); break;
    case kMinHealth: minHealth = ArgFloat(value); break;
    case kFleeTime: fleeTime = ArgFloat(value); break;
    case kFleeHealth: fleeHealth = ArgFloat(value); break;
    case kValueA: airValueA = ArgFloat(value); break;
    case kValueB: airValueB = ArgFloat(value); break;
    case kBurstGap:
        burstGap = ArgFloat(value);
        flightFlags |= FLIGHT_BURSTS;
        break;
    case kBurstLength:
        burstLength = ArgFloat(value);
        flightFlags |= FLIGHT_BURSTS;
        break;
    case kBursts: flightFlags |= FLIGHT_BURSTS; break;
    case kFirstOnZero: flightFlags |= FLIGHT_FIRST_ON_ZERO; break;
    case kEndAfterPass: flightFlags |= FLIGHT_END_AFTER_PASS; break;
    case kBar: flightFlags |= FLIGHT_BAR; break;
    case kBarHidden: flightFlags |= FLIGHT_BAR_HIDDEN; break;
    case kDraw: flightFlags &= (u16)~FLIGHT_BAR_HIDDEN; break;
    case kBarKept: flightFlags |= FLIGHT_BAR_KEPT; break;
    case kPortrait: portrait = PortraitIndexFromHash(HashFromAtLiteral(value)); break;
    case kBarNumber: bar = CutToInt(ArgFloat(value)); break;
    case kReturnScript: ArgCopyString(value, returnScript, sizeof returnScript); break;
    case kFlyOffScript: ArgCopyString(value, flyOffScript, sizeof flyOffScript); break;
    case kLink: {
        MissionModule* m = ModuleManager::FindModule(HashFromAtLiteral(value), owner);
        // A module that is not found or is no actor clears the link, and Update then does nothing
        // until a link is set.
        MissionModule* a = m ? m->AsActor() : nullptr;
        linkedActor = a ? static_cast<MissionActor*>(a) : nullptr;
        break;
    }
    case kReset: ResetFlight(); break;
    default: break;
    }
    return false;  // the base handling sees every command too
}

void MissionDummyAircraft::ParseArg(const char* text) {
    ClassCommand(text, HashFromAtLiteral(text));
    BaseParseArg(text);
}

void MissionDummyAircraft::ApplyArgs() {
    speed = slowSpeed;
    if (flightFlags & FLIGHT_BAR) MissionHudShowAllyHealth(portrait, bar);
}

// The bar must be switched off before ResetFlight, which clears FLIGHT_BAR and puts the bar number
// back to 1.
void MissionDummyAircraft::Release() {
    if (flightFlags & FLIGHT_BAR) MissionHudSetFlag(MissionHudBarBit(bar), false);
    ResetFlight();
    MissionModule::Release();
}

f32 MissionDummyAircraft::GetValue(const u32* words) {
    if (words && words[0] == kFinish) return (flightFlags & FLIGHT_FINISHED) ? 1.0f : 0.0f;
    return BaseGetValue(words);
}

// The name is stored in the actor as well as handed to its current group, so an actor without a
// group still holds the new script name. An empty name selects the fallback.
void MissionDummyAircraft::SetActorScript(const char* name, const char* fallback) {
    if (!linkedActor) return;
    VxStrNCpy(linkedActor->scriptName, name && name[0] ? name : fallback, MISSION_ACTOR_SCRIPT_SIZE);
    if (linkedActor->group) linkedActor->group->SetScript(linkedActor->scriptName);
}

// Does nothing while the creature has no vehicle form or the form has no physics object.
// HealthFloor reads the ranged immunity set here as its sign to stay out.
void MissionDummyAircraft::SetImmune(bool on) {
    VehicleForm* f = Form();
    PhysObj* o = f ? f->GetPhysObj() : nullptr;
    if (!o) return;
    const u8 flag = on ? 1 : 0;
    o->scalars.SetInvulnerable(flag);
    o->scalars.SetRangedImmune(flag);
    o->scalars.SetMeleeImmune(flag);
    o->scalars.SetCollisionImmune(flag);
    o->scalars.SetMeleeWeaponImmune(flag);
}

// Makes the spline current from distance 1.0 and, unless told otherwise, puts the aircraft at its
// start. FLIGHT_ENTRY_ENDED suppresses the placing once, so the first pass after the entry spline
// begins without a visible jump.
void MissionDummyAircraft::StartSpline(s32 index, bool place) {
    flightFlags &= (u16)~FLIGHT_FINISHED;
    currentSpline = index;
    pathDistance = 1.0f;
    if ((flightFlags & FLIGHT_ENTRY_ENDED) || !place) {
        flightFlags &= (u16)~FLIGHT_ENTRY_ENDED;  // it goes on from where it is
        return;
    }
    // The direction comes from the points at 1.0 and 11.0, with +Z standing in if they coincide.
    // On a straight spline from the origin along +X, the direction is (1, 0, 0) and the aircraft
    // is put at x = 1 - 10 = -9. That is 10 from the first target, inside kReach, so the target
    // starts moving at once.
    const SplinePath& path = splines[index].path;
    VuVec a, b;
    path.PositionAt(1.0f, &a);
    path.PositionAt(11.0f, &b);
    VuVec f = b.Sub(a);
    const f32 l = f.Length();
    f = l > 0.0f ? f.Scale(1.0f / l) : VuVec(0.0f, 0.0f, 1.0f);
    // Level, facing along the spline, 10.0 behind its start.
    VuMtx frame = VxMtxIdentity;
    frame.m[0] = f.z, frame.m[2] = -f.x;
    frame.m[8] = f.x, frame.m[9] = f.y, frame.m[10] = f.z;
    frame.m[12] = a.x - kBehind * f.x, frame.m[13] = a.y - kBehind * f.y, frame.m[14] = a.z - kBehind * f.z;
    eventIndex = 0;
    VehicleForm* form = Form();
    const u32 state = g_shellCreature.flagWord ? g_shellCreature.flagWord(creature) : 0;
    // The change of state and the sleeping body are needed just once; a creature already flying
    // skips them and is simply placed anew.
    if (!(state & kStateFlying)) {
        if (g_shellCreature.changeFlags) g_shellCreature.changeFlags(creature, kStateGrounded, kStateFlying);
        if (RigidBody* body = creature->body.rigidBody()) body->Sleep();
    }
    if (!form) return;
    form->ResetAt(&frame);
    form->SetActive(true, creature);
    if (form->vehicle) form->vehicle->SetSpeedScale(2.0f);
    // Without a health floor the aircraft cannot be hurt during its flight. With one it must take
    // damage, or HealthFloor would never see its energy fall.
    if (minHealth <= 0.0f) {
        SetImmune(true);
        return;
    }
    if (PhysObj* o = form->GetPhysObj()) o->flags3 |= PHYSOBJ_F3_WEIGHT_CLASS;
    SetImmune(false);
}

// Moves the target along the spline, steers the form towards it with the player as the look point,
// and fires events the distance has reached. The caller decides when the spline is over.
void MissionDummyAircraft::Fly(AircraftSpline& s) {
    const f32 dt = GameFrameTime;
    s.path.PositionAt(pathDistance, &pathPoint);
    // The speed is in miles per hour, hence the conversion before it is added to a distance in
    // metres.
    if (Flat(Where(creature), pathPoint) < kReach) pathDistance += dt * speed * MPH_TO_METRES;
    if (VehicleForm* f = Form()) {
        const VxVec p = Where(g_gameState.player);
        const VuVec look(p.x, p.y, p.z);
        f->SetDriveTarget(&pathPoint, &look, speed, 14, speed);
        // The form's air words: the facing blend override and the goal
        // height offset; an event starts a roll at its value's rate.
        f->SetAirWord(airValueA);
        f->SetAirHeightOffset(airValueB);
    }
    // At most one event a frame, in order.
    if (eventIndex < (s32)s.eventCount && eventIndex < AIRCRAFT_SPLINE_EVENTS &&
        (f32)s.events[eventIndex].distance <= pathDistance) {
        if (VehicleForm* f = Form()) f->SetAirWordPair((f32)s.events[eventIndex].value);
        // The event counts as used even when there was no form to receive its value.
        ++eventIndex;
    }
}

// Both tests are needed, because the target may run up to kReach ahead of the aircraft. With a
// length of 500, the distance must be past 499.5 and the aircraft within 5 of the point at 499.9.
bool MissionDummyAircraft::AtSplineEnd(const AircraftSpline& s) const {
    const f32 length = s.path.totalLength;
    VuVec end;
    s.path.PositionAt(length - 0.1f, &end);
    return pathDistance > length - 0.5f && Flat(Where(creature), end) < kEndReach;
}

// Flies the entry spline once, before the passes. FLIGHT_ENTRY_STARTED keeps the aircraft from
// being put back at the start each frame.
void MissionDummyAircraft::EntryStep() {
    if (startSpline < 0 || startSpline >= (s32)splineCount) return;
    if (!(flightFlags & FLIGHT_ENTRY_STARTED)) {
        StartSpline(startSpline, true);
        flightFlags |= FLIGHT_ENTRY_STARTED;
    }
    AircraftSpline& s = splines[startSpline];
    Fly(s);
    if (!AtSplineEnd(s)) return;
    // Clearing startSpline opens PassStep, which Update calls next, so a pass can begin in this
    // same frame.
    currentSpline = startSpline = -1;
    pathDistance = 0.0f;
    flightFlags = (u16)((flightFlags & ~FLIGHT_ENTRY_STARTED) | FLIGHT_ENTRY_ENDED);
}

// With a flee time the flight is not finished yet: FleeStep sets FLIGHT_FINISHED later. Callers
// set passes to -1 themselves, or PassStep would go on flying during the countdown.
void MissionDummyAircraft::EndFlight() {
    SetActorScript(returnScript, "Default");
    flightFlags &= (u16)~FLIGHT_BAR_HIDDEN;
    if (fleeTime > 0.0f)
        fleeTimer = fleeTime;
    else
        flightFlags |= FLIGHT_FINISHED;
}

// Runs one frame of a pass: wait, choose a spline, set the speed, fire, fly, and test for the end.
void MissionDummyAircraft::PassStep() {
    if (startSpline >= 0 || passes < 0) return;
    const f32 dt = GameFrameTime;
    // Covers the starting delay from the kWait keyword as well as the pause after a spline. The
    // aircraft creeps towards the last target and fires nothing meanwhile.
    if (waitTimer > 0.0f) {
        if (VehicleForm* f = Form()) f->DriveTo(&pathPoint, 1.0f, 14, 1.0f);
        waitTimer -= dt;
        creature->flags2 &= ~CREATURE_MISSION_GROUP;
        return;
    }
    creature->flags2 |= CREATURE_MISSION_GROUP;
    if (currentSpline < 0) {
        if (splineCount == 0) return;  // no spline to fly
        // The random choice covers every loaded spline, so it can repeat the one just flown.
        const s32 i = (flightFlags & FLIGHT_FIRST_ON_ZERO) ? 0 : (s32)(VxRand() % splineCount);
        StartSpline(i, true);
        flightFlags &= (u16)~FLIGHT_FIRST_ON_ZERO;
        // Passes are counted at their start. With 3, the count goes to 2, 1 and then 0, and the
        // third is marked as the last. FLIGHT_END_AFTER_PASS prevents that mark, because the
        // flight then ends at the end of the first spline, whatever the count.
        --passes;
        const bool last = passes < 1 && !(flightFlags & FLIGHT_END_AFTER_PASS);
        flightFlags = last ? (u16)(flightFlags | FLIGHT_LAST_PASS) : (u16)(flightFlags & ~FLIGHT_LAST_PASS);
        if (!last) SetActorScript("DummyAircraft", "DummyAircraft");
    }
    AircraftSpline& s = splines[currentSpline];
    if (AtSplineEnd(s)) {
        waitTimer = kPassWait;
        currentSpline = -1;
        if (flightFlags & FLIGHT_END_AFTER_PASS) {
            EndFlight();
            passes = -1;
        }
        return;
    }
    const VxVec me = Where(creature), p = Where(g_gameState.player);
    const f32 dx = p.x - me.x, dz = p.z - me.z;
    const f32 dist = VxSqrt(dx * dx + dz * dz);
    VehicleForm* f = Form();
    const VuMtx m = f ? f->GetMatrix() : CreatureGetMatrix(creature);
    // Distance to the player along the aircraft's flat heading, negative when the player is
    // behind. Heading along +Z with the player 60 ahead and 80 to the side gives dist 100 and
    // ahead 60.
    const f32 ahead = dx * m.m[8] + dz * m.m[10];
    // Fast while the player is far off and still in front, slow for the approach and once the
    // player has been passed. The speed eases towards the new value instead of jumping.
    speed = LerpClamped(speed, dist >= kFarPlayer && ahead >= 0.0f ? fastSpeed : slowSpeed, dt * 10.0f);
    if (flightFlags & FLIGHT_BURSTS) {
        if (burstTimer > 0.0f) {
            burstTimer -= dt;
            // A burst of weapon B is a single request, so its timer is cut to zero at once; weapon
            // A is requested every frame until the timer runs out.
            if (flightFlags & FLIGHT_BURST_B) {
                burstTimer = 0.0f;
                creature->inputRequests |= kFireB;
            } else {
                creature->inputRequests |= kFireA;
            }
        } else if (fireCooldown > 0.0f) {
            fireCooldown -= dt;
        } else {
            // With random values from 0 to 1 and the default settings, the gap is 2 to 3 seconds,
            // the burst 0.5 to 1 second, and weapon B comes up about 40 percent of the time. The
            // gap starts counting after the burst.
            fireCooldown = burstGap + VxRandFloat() * burstGap * 0.5f;
            burstTimer = (VxRandFloat() + 1.0f) * burstLength;
            flightFlags = VxRandFloat() > burstChoice ? (u16)(flightFlags | FLIGHT_BURST_B)
                                                      : (u16)(flightFlags & ~FLIGHT_BURST_B);
        }
    } else if (!(flightFlags & FLIGHT_LAST_PASS) && dist < kShotRange) {
        // The cooldown runs on while the player is in range but not in front, so a shot may follow
        // as soon as the player comes more than 25 ahead.
        fireCooldown -= dt;
        if (fireCooldown <= 0.0f && ahead > kShotAhead) {
            creature->inputRequests |= kFireB;
            fireCooldown = kShotGap;
        }
    }
    Fly(s);
    // The last pass does not wait for the end of its spline: it ends once the player is less than
    // 50 ahead, or already behind.
    if ((flightFlags & FLIGHT_LAST_PASS) && ahead < kLastPassAhead) {
        EndFlight();
        passes = -1;
    }
}

// Keeps the creature's energy from staying under a share of its maximum: with a maximum of 1000
// and minHealth 0.2, the floor is 200. Reaching it also ends the flight, but only with the player
// near.
void MissionDummyAircraft::HealthFloor() {
    if (fleeTimer > 0.0f) return;
    VehicleForm* f = Form();
    const PhysObj* o = f ? f->GetPhysObj() : nullptr;
    if (o && o->scalars.IsRangedImmune()) return;
    if (!g_shellCreature.creatureGetEnergy || !g_shellCreature.creatureSetEnergy) return;
    const f32 floor = creature->maxEnergy * minHealth;
    if (g_shellCreature.creatureGetEnergy(creature) > floor) return;
    g_shellCreature.creatureSetEnergy(creature, floor);
    // With the player 150 or more away, the energy is held at the floor and the flight carries on.
    if (Flat(Where(g_gameState.player), Where(creature)) >= kFloorRange) return;
    EndFlight();
    SetImmune(true);
    waitTimer = kPassWait;
    // Stops the entry spline and the passes alike, wherever the aircraft was on them.
    currentSpline = passes = startSpline = -1;
}

// Counts down after EndFlight and ends early if health drops below fleeHealth. At the default of 0
// the timer alone decides.
void MissionDummyAircraft::FleeStep() {
    if (fleeTimer <= 0.0f) return;
    fleeTimer -= GameFrameTime;
    const f32 health = g_shellCreature.energyFraction ? g_shellCreature.energyFraction(creature) : 1.0f;
    if (fleeTimer > 0.0f && health >= fleeHealth) return;
    const u32 state = g_shellCreature.flagWord ? g_shellCreature.flagWord(creature) : 0;
    // While the kStateLock bit is set the actor keeps its present script, but the flight still
    // finishes.
    if (!(state & kStateLock)) SetActorScript(flyOffScript, "FlyOff");
    flightFlags |= FLIGHT_FINISHED | FLIGHT_BAR_HIDDEN;
    SetImmune(true);
}

// A value of -1 asks for the creature's own energy fraction, or a full bar if that hook is not
// set. FLIGHT_BAR_KEPT overrides the hidden flag.
void MissionDummyAircraft::HealthBar(f32 v) {
    if (!(flightFlags & FLIGHT_BAR)) return;
    if (v == -1.0f) v = g_shellCreature.energyFraction ? g_shellCreature.energyFraction(creature) : 1.0f;
    MissionHudSetAllyHealth(v, bar);
    const bool hidden = (flightFlags & FLIGHT_BAR_HIDDEN) && !(flightFlags & FLIGHT_BAR_KEPT);
    MissionHudSetFlag(MissionHudBarBit(bar), !hidden);
}

void MissionDummyAircraft::Update() {
    if (linkedActor && !linkedActor->Live()) linkedActor = nullptr;
    ModuleGroup* group = linkedActor ? linkedActor->group : nullptr;
    // The member is looked up every frame, so a creature that has left the group is not used
    // through an old pointer.
    creature = group ? group->GetMember(0) : nullptr;
    if (!creature) return;  // nothing flies, not even the base update
    if (!(flightFlags & FLIGHT_FINISHED)) {
        EntryStep();
        PassStep();
        HealthFloor();
        FleeStep();
        HealthBar(-1.0f);
    } else if (creature->moveModeFlags & CREATURE_AI_DEAD) {
        HealthBar(0.0f);
    }
    BaseUpdate();
}

// The sample level played through (playrun_kit.h): a watch on the game's
// state says, on standard output, each milestone of the play as it is first
// reached, in order, with the frame it came on:
//   frontend  the frontend runs;
//   level     a level other than the frontend runs with the player in it
//             (the line names the level);
//   ring      the player has walked into the mission's offer ring, the
//             ring is taken and the level's director script has moved on
//             to the fight ("Fight");
//   enemy     a robot other than the player's (a creature of a robot's
//             kind, not a civilian) stands in the level;
//   engaged   it has the player as its target and has closed in on it;
//   hit       the enemy's blows have taken some of the player's energy;
//   defeated  the player's blows have taken the enemy's energy (it is down
//             at 1 or less, or gone from the level), and the director has
//             moved on to the drive to the exit ("Drive");
//   transform the player is in its vehicle form;
//   drive     the vehicle form has gone 10 m from where it was first seen,
//             with the camera's reference heading behind the car;
//   won       the exit ring is taken and the director has moved on to the
//             won mission ("Won");
//   levelend  the level-complete screen is up;
//   left      it has closed and another level runs: the next of the
//             faction's set, or the frontend.
// With BRINDLEMARK_PLAYTHROUGH_ROUTE=second the milestones are another
// route's (the level line says which side is played):
//   frontend, level as above;
//   look      the mouse moved right has turned the view 20 degrees or more
//             about the vertical, its pitch kept within 5;
//   tilt      moved up, it has tilted the view 5 degrees or more, its
//             heading kept within 3;
//   transform as above;
//   flipped   the car, at rest for half a second, is turned on its roof by
//             the watch, as a crash would leave it;
//   righted   the game has set it back on its wheels, on the ground, where
//             it lay;
//   void      the car is put by the watch 20 beyond the ground's edge, where
//             it falls, as a crash over the edge would leave it;
//   back      the game has brought the player back onto the ground inside
//             the world's edge, and it stays there for a second;
//   paused    the pause screen has been up for 40 frames;
//   quit      its Quit has brought the frontend back.
// With BRINDLEMARK_PLAYTHROUGH_ROUTE=clock the player climbs onto a prop and
// lets the mission's 90 s clock run out:
//   frontend, level as above;
//   prop      the player stands on one of the level's loose physics props,
//             its feet at the prop's top, still for a sixth of a second;
//   jump      it jumps from there: its feet go 0.5 above the prop's top;
//   failed    the clock at 0:00, the director in Lost and the HUD's
//             mission-failed screen up, its title window open over the
//             level with the screen's title (the line names its label);
//   prompt    the screen has faded the level out and put up its prompt to
//             go on; the level is paused;
//   onward    Enter taken: the prompt is gone and the screen goes on;
//   again     the screen over and the mission started over: the director
//             in Retry, the clock full again and counting, the offer ring
//             offered again and not taken, no enemy in the level, the
//             creatures' AI running again, the level not paused and the
//             player at the start with the view as before the failure.
// A milestone is looked for only once the one before it is reached. The
// run's end says how many were reached. BRINDLEMARK_PLAYTHROUGH_SHOTS names
// milestones (separated by commas) whose frames are kept as screenshots
// through the renderer's screenshot path, each said with the file it went
// to in the data folder.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ai/airun.h"
#include "ai/aiscript.h"
#include "game/ai/scripts.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/missiontimer.h"
#include "chardef/characterdef.h"
#include "game/creatures/manager/creatman.h"
#include "game/creatures/base/creature.h"
#include "game/fx/camstate.h"
#include "game/fx/gamecamera.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/hudhooks.h"
#include "game/shell/missionshooks.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiwindow.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/managers/vehicleform.h"
#include "main/playrun_kit.h"
#include "main/playthrough_hud.h"
#include "game/world/records/physobj.h"
#include "game/world/state/physworld.h"
#include "game/world/managers/scenemanager.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/toolkit/array.h"
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxscreenshot.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxmathtypes.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr u32 kRingTaken = 0x2;  // a ring record's taken flag
constexpr VxVec kStartAt = {0.0f, 0.0f, -6.0f};  // the sample's start
// The sample's ground ends 200 from the middle; the game warns 10 inside it.
constexpr f32 kGroundEdge = 200.0f, kWorldEdge = 190.0f;
// The sample's props are 2 x 2 x 2 about their centre; the player stands on
// one with its feet within this of the centre, across.
constexpr f32 kPropHalfHeight = 1.0f, kPropReach = 1.4f;

u32 g_frames;      // the watch's calls: every frame, the loading screens' too
u32 g_gameFrames;  // the frames the game's frame counter moved on, as the scripted keys count them
u32 g_lastCounter;

bool PlayerAt(VxVec* at) {
    Creature* player = g_gameState.player;
    return player && g_shellCreature.position && g_shellCreature.position(player, at);
}

const char* DirectorState() {
    Scripts* s = Scripts::Instance();
    if (!s || s->directorCount < 1 || !s->directors[0].state) return "";
    const char* name = s->directors[0].state->name;
    return name ? name : "";
}

// The player's flag word says it is in its vehicle form.
bool InVehicle() {
    Creature* player = g_gameState.player;
    return player && g_shellCreature.flagWord && (g_shellCreature.flagWord(player) & 0x40000u) != 0;
}

bool InLevel() { return !FrontEndActive() && g_currentLevel && g_currentLevel->name; }

bool Frontend() { return FrontEndActive(); }

bool Level() {
    VxVec at{};
    if (!InLevel() || !PlayerAt(&at)) return false;
    std::printf("playthrough: level %s, the player at %.1f %.1f %.1f, on the %s side\n", g_currentLevel->name,
                (double)at.x, (double)at.y, (double)at.z,
                (g_gameState.flags & PLAY_FLAG_FACTION_A) ? "first" : "second");
    return true;
}

bool Ring() {
    Beacon* ring = g_gameState.offerRings[0];
    if (!InLevel() || !ring || !g_shellMission.beaconFlags) return false;
    if (!(g_shellMission.beaconFlags(ring) & kRingTaken)) return false;
    if (VxStrICmp(DirectorState(), "Fight") != 0) return false;
    VxVec at{};
    if (PlayerAt(&at)) std::printf("playthrough: the ring taken, the player at %.1f %.1f %.1f\n", (double)at.x,
                                   (double)at.y, (double)at.z);
    return true;
}

Creature* g_enemy;  // the first robot seen beside the player's
f32 g_playerEnergy;  // the player's energy when the enemy came

// The enemy is looked up again each frame: a defeated creature leaves the
// manager, and its record may be reused.
Creature* Enemy() {
    if (!g_creatMan) return nullptr;
    for (Creature* c = g_creatMan->creatures.first; c; c = c->next)
        if (c != g_gameState.player && (c->flags & CREATURE_NAMED_ROBOT) && (!g_enemy || c == g_enemy)) return c;
    return nullptr;
}

f32 Gap(Creature* a, Creature* b) {
    const VuVec d = CreatureGetPosition(a).Sub(CreatureGetPosition(b));
    return std::sqrt(d.x * d.x + d.z * d.z);
}

bool EnemyStands() {
    Creature* e = InLevel() ? Enemy() : nullptr;
    if (!e || !g_gameState.player) return false;
    g_enemy = e;
    g_playerEnergy = CreatureGetEnergy(g_gameState.player);
    const VuVec at = CreatureGetPosition(e);
    const char* name = e->characterDef && e->characterDef->name ? e->characterDef->name : "?";
    std::printf("playthrough: the enemy %s at %.1f %.1f %.1f, %.1f from the player, energy %.0f\n", name,
                (double)at.x, (double)at.y, (double)at.z, (double)Gap(e, g_gameState.player),
                (double)CreatureGetEnergy(e));
    return true;
}

bool Engaged() {
    Creature* e = Enemy();
    return e && CreatureAttackTarget(e) == g_gameState.player && Gap(e, g_gameState.player) < 4.0f;
}

VxVec g_transformedAt;

bool Transformed() {
    if (!InVehicle() || !PlayerAt(&g_transformedAt)) return false;
    std::printf("playthrough: transformed at %.1f %.1f %.1f\n", (double)g_transformedAt.x, (double)g_transformedAt.y,
                (double)g_transformedAt.z);
    return true;
}

// The heading of the car body's backward axis, which the camera swings
// behind; false without a car.
bool CarBackHeading(u16* heading) {
    Creature* player = g_gameState.player;
    const VehicleForm* f = player && g_shellCreature.currentVehicleForm ? g_shellCreature.currentVehicleForm(player)
                                                                         : nullptr;
    if (!f || !f->vehicle) return false;
    const VuMtx m = f->GetMatrix();
    *heading = (u16)VxAngAtan2(-m.m[8], -m.m[10]);
    return true;
}

// The car has gone 10 m, and the camera's reference heading is the car's
// (within a degree: the body moved on after the frame's camera step).
bool Driven() {
    VxVec at{};
    if (!InVehicle() || !PlayerAt(&at)) return false;
    const f32 dx = at.x - g_transformedAt.x, dz = at.z - g_transformedAt.z;
    if (dx * dx + dz * dz < 100.0f) return false;
    u16 car = 0;
    if (!g_gameCamera || !CarBackHeading(&car)) return false;
    const u16 camera = (u16)(s32)g_gameCamera->vehicleReferenceHeading;
    std::printf("playthrough: the car at %.1f %.1f %.1f heading %u, the camera's reference heading %u\n",
                (double)at.x, (double)at.y, (double)at.z, (unsigned)car, (unsigned)camera);
    return std::abs((s16)(u16)(car - camera)) < 182;
}

bool Hit() {
    Creature* p = g_gameState.player;
    if (!p || !(CreatureGetEnergy(p) < g_playerEnergy)) return false;
    std::printf("playthrough: the player's energy %.0f of %.0f\n", (double)CreatureGetEnergy(p), (double)g_playerEnergy);
    return true;
}

// The creature code counts a robot of 1 energy or less as down.
bool Defeated() {
    Creature* e = Enemy();
    if (e && CreatureGetEnergy(e) > 1.0f) return false;
    return VxStrICmp(DirectorState(), "Drive") == 0;
}

bool Won() {
    if (VxStrICmp(DirectorState(), "Won") != 0) return false;
    VxVec at{};
    if (PlayerAt(&at)) std::printf("playthrough: the exit taken, the player at %.1f %.1f %.1f\n", (double)at.x,
                                   (double)at.y, (double)at.z);
    return true;
}

const char* g_wonLevel;  // the level the mission was won on

bool LevelEnd() {
    GuiWindow* w = g_guiManager ? g_guiManager->FindWindow("levelCompleteScreen", 1) : nullptr;
    if (!w || !w->IsOpen() || !g_currentLevel) return false;
    g_wonLevel = g_currentLevel->name;
    return true;
}

bool Left() {
    if (FrontEndActive()) {
        std::printf("playthrough: back on the frontend\n");
        return true;
    }
    if (!InLevel() || !g_gameState.player || (g_wonLevel && VxStrICmp(g_currentLevel->name, g_wonLevel) == 0))
        return false;
    std::printf("playthrough: on to the level %s%s\n", g_currentLevel->name, LevelStateIsPaused() ? ", paused" : "");
    return true;
}

// ---- standing on a prop and jumping from it ---------------------------------

// The loose physics body (a prop: the crate or the barrel) the player's feet
// are on: its top within 0.35 of them and the feet over it; null for none.
RigidBody* PropUnderPlayer(f32* top) {
    VxVec at{};
    RigoScene* w = PhysWorldGet();
    if (!w || !PlayerAt(&at)) return nullptr;
    ArrayBuffer<RigidBody*, SCENE_PRESTEP_MOST> list;
    w->GetBodies(&list);
    for (s32 i = 0; i < list.count; ++i) {
        RigidBody* b = list.data[i];
        PhysObj* o = b ? PhysBodyOwner(b) : nullptr;
        if (!o || o == &g_sceneDefaultRecord || (o->kind != PHYSOBJ_KIND_MANAGED && o->kind != PHYSOBJ_KIND_PLAIN))
            continue;
        const VuMtx& m = b->GetTransform();
        const f32 dx = at.x - m.m[12], dz = at.z - m.m[14], t = m.m[13] + kPropHalfHeight;
        if (dx * dx + dz * dz < kPropReach * kPropReach && std::fabs(at.y - t) < 0.35f) {
            *top = t;
            return b;
        }
    }
    return nullptr;
}

// The player has stood on a prop, still (under 2 cm a frame), for a sixth of
// a second.
f32 g_propTop;
u32 g_propFrames;
VxVec g_lastAt;
bool OnProp() {
    VxVec at{};
    f32 top = 0.0f;
    RigidBody* b = InLevel() && !InVehicle() && PlayerAt(&at) ? PropUnderPlayer(&top) : nullptr;
    const f32 dx = at.x - g_lastAt.x, dy = at.y - g_lastAt.y, dz = at.z - g_lastAt.z;
    g_propFrames = b && dx * dx + dy * dy + dz * dz < 0.0004f ? g_propFrames + 1 : 0;
    g_lastAt = at;
    if (g_propFrames < 10) return false;
    g_propTop = top;
    std::printf("playthrough: the player on a prop at %.1f %.1f %.1f, its top at %.2f\n", (double)at.x, (double)at.y,
                (double)at.z, (double)top);
    return true;
}

// From it the player jumps: its feet go 0.5 or more above the prop's top.
bool JumpedOff() {
    VxVec at{};
    if (!PlayerAt(&at) || at.y < g_propTop + 0.5f) return false;
    std::printf("playthrough: the player jumped from the prop to %.1f\n", (double)at.y);
    return true;
}

// ---- the second route ------------------------------------------------------

// The view's heading and pitch in degrees, from its forward row.
void CameraAngles(f32* heading, f32* pitch) {
    const VxCamera* c = VxCameraGetCurrent();
    const VuMtx m = c ? c->matrix : VxMtxIdentity;
    *heading = std::atan2(m.m[8], m.m[10]) * 57.29578f;
    *pitch = std::asin(std::fmax(-1.0f, std::fmin(1.0f, m.m[9]))) * 57.29578f;
}
f32 AngleApart(f32 a, f32 b) {
    f32 d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}
f32 g_lookHeading = 1000.0f, g_lookPitch;

// The mouse moved to the right turns the view about the vertical: the
// heading moves by 20 degrees or more while the pitch stays within 5.
bool Looked() {
    f32 h, p;
    CameraAngles(&h, &p);
    if (g_lookHeading > 999.0f) g_lookHeading = h, g_lookPitch = p;
    if (AngleApart(h, g_lookHeading) < 20.0f) return false;
    std::printf("playthrough: the view turned from %.0f to %.0f degrees, its pitch from %.0f to %.0f\n",
                (double)g_lookHeading, (double)h, (double)g_lookPitch, (double)p);
    const bool level = std::fabs(p - g_lookPitch) < 5.0f;
    g_lookPitch = p;
    return level;
}

// Moved up, it tilts the view: the pitch moves by 5 degrees or more while
// the heading stays within 3.
bool Tilted() {
    f32 h, p;
    CameraAngles(&h, &p);
    if (std::fabs(p - g_lookPitch) < 1.0f) g_lookHeading = h;  // the turn may still be settling
    if (std::fabs(p - g_lookPitch) < 5.0f) return false;
    std::printf("playthrough: the view tilted from %.0f to %.0f degrees, its heading from %.0f to %.0f\n",
                (double)g_lookPitch, (double)p, (double)g_lookHeading, (double)h);
    return AngleApart(h, g_lookHeading) < 3.0f;
}

// The car the test turns over once it has come to rest, and where.
VxVec g_flippedAt;
u32 g_restFrames;

DDGroundVehicle* PlayerCar() {
    Creature* player = g_gameState.player;
    const VehicleForm* f = player && g_shellCreature.currentVehicleForm ? g_shellCreature.currentVehicleForm(player)
                                                                         : nullptr;
    return InVehicle() && f && f->vehicle ? f->vehicle->ground : nullptr;
}

// The car at rest for half a second is turned on its roof where it stands,
// a little above the ground (the test's hand, as a crash would leave it).
bool Flipped() {
    DDGroundVehicle* car = PlayerCar();
    RigidBody* chassis = car ? car->Chassis() : nullptr;
    if (!chassis) return false;
    g_restFrames = std::fabs(car->wheeled.speed) < 0.5f ? g_restFrames + 1 : 0;
    if (g_restFrames < 30) return false;
    VuMtx m = chassis->GetTransform();
    for (int i : {0, 1, 2, 4, 5, 6}) m.m[i] = -m.m[i];  // half a turn about its forward axis
    m.m[13] += 1.0f;
    chassis->SetTransform(m);
    g_flippedAt = {m.m[12], m.m[13], m.m[14]};
    std::printf("playthrough: the car turned over at %.1f %.1f %.1f\n", (double)m.m[12], (double)m.m[13],
                (double)m.m[14]);
    return true;
}

// The game brings it back on its wheels, on the ground, within 3 m of
// where it was turned over.
bool Righted() {
    DDGroundVehicle* car = PlayerCar();
    RigidBody* chassis = car ? car->Chassis() : nullptr;
    if (!chassis) return false;
    const VuMtx& m = chassis->GetTransform();
    const f32 dx = m.m[12] - g_flippedAt.x, dz = m.m[14] - g_flippedAt.z;
    if (m.m[5] < 0.95f || m.m[13] < -0.5f || m.m[13] > 3.0f || dx * dx + dz * dz > 9.0f) return false;
    std::printf("playthrough: the car upright again at %.1f %.1f %.1f\n", (double)m.m[12], (double)m.m[13],
                (double)m.m[14]);
    return true;
}

// Righted, the car is put by the watch 20 beyond the ground's edge, a
// little above it, where it falls (as a crash over the edge would leave it).
bool OverTheEdge() {
    DDGroundVehicle* car = PlayerCar();
    RigidBody* chassis = car ? car->Chassis() : nullptr;
    if (!chassis) return false;
    VuMtx m = chassis->GetTransform();
    m.m[12] = kGroundEdge + 20.0f;
    m.m[13] = 2.0f;
    chassis->SetTransform(m);
    std::printf("playthrough: the car put over the edge at %.1f %.1f %.1f\n", (double)m.m[12], (double)m.m[13],
                (double)m.m[14]);
    return true;
}

// The game brings the player back onto the ground inside the world's edge,
// at the level's safe place (the start), where it stays for a second: set
// down, it stands still (it moves less than half a metre in that second).
u32 g_backFrames;
VxVec g_backAt;
bool BackFromTheVoid() {
    VxVec at{};
    const bool back = InLevel() && PlayerAt(&at) && std::fabs(at.x) < kWorldEdge && std::fabs(at.z) < kWorldEdge &&
                      at.y > -0.5f && at.y < 3.0f;
    g_backFrames = back ? g_backFrames + 1 : 0;
    if (g_backFrames == 1) g_backAt = at;
    if (g_backFrames < 60) return false;
    const f32 moved = std::hypot(at.x - g_backAt.x, at.z - g_backAt.z);
    const f32 fromStart = std::hypot(at.x - kStartAt.x, at.z - kStartAt.z);
    DDGroundVehicle* car = PlayerCar();
    std::printf("playthrough: back from the void at %.1f %.1f %.1f%s, %.1f from the start, moved %.2f in the last "
                "second, the car's speed %.2f\n",
                (double)at.x, (double)at.y, (double)at.z, InVehicle() ? " in its vehicle form" : "", (double)fromStart,
                (double)moved, car ? (double)car->wheeled.speed : 0.0);
    return fromStart < 3.0f && moved < 0.5f;
}

// The pause screen up over the level, for the two thirds of a second its
// opening takes.
u32 g_pausedFrames;
bool Paused() {
    const bool paused = InLevel() && LevelStateIsPaused() && g_shellHud.pauseWindow && g_shellHud.pauseWindow() != 0;
    g_pausedFrames = paused ? g_pausedFrames + 1 : 0;
    return g_pausedFrames >= 40;
}

// Its Quit taken: the frontend again, its prompt's text shown for a while
// yet (the text blinks once it is in), so that the picture taken over the
// next frames has it.
bool QuitToFrontend() {
    if (!FrontEndActive() || !PlaythroughFrontendTextShown()) return false;
    std::printf("playthrough: back on the frontend from the pause screen\n");
    return true;
}

// ---- the clock's route -------------------------------------------------------

// The level's clock, made by the director's script; null while there is none.
MissionTimer* Clock() {
    Scripts* s = Scripts::Instance();
    if (!s || s->directorCount < 1) return nullptr;
    MissionModule* m = ModuleManager::FindModule(MissionWordHash("PlazaClock"), &s->directors[0]);
    return m ? static_cast<MissionTimer*>(m) : nullptr;
}

bool GuiOpen(const char* name) {
    GuiWindow* w = g_guiManager ? g_guiManager->FindWindow(name, 1) : nullptr;
    return w && w->IsOpen();
}

f32 g_viewBefore;  // the view's heading as the clock ran out
bool MissionFailedUp() {
    f32 pitch = 0.0f;
    CameraAngles(&g_viewBefore, &pitch);
    PlaythroughFailedScreen f;
    MissionTimer* clock = Clock();
    if (!InLevel() || !PlaythroughFailedScreenRead(&f) || !f.active || f.variant != 1) return false;
    if (VxStrICmp(DirectorState(), "Lost") != 0 || !clock || clock->timeLeft > 0.0f) return false;
    if (!GuiOpen("MissionFailedTitleScreen")) return false;
    std::printf("playthrough: the mission-failed screen up, its title %s\n", f.title ? f.title : "(none)");
    return f.title != nullptr;
}

bool FailedPromptUp() {
    PlaythroughFailedScreen f;
    return PlaythroughFailedScreenRead(&f) && f.active && f.promptOpen && GuiOpen("ContinueWindow") &&
           LevelStateIsPaused();
}

bool WentOnward() {
    PlaythroughFailedScreen f;
    return PlaythroughFailedScreenRead(&f) && !GuiOpen("ContinueWindow") && (!f.active || f.step > 7);
}

f32 g_clockSeen = -1.0f;  // the clock's time left when the mission had started over
bool StartedOver() {
    PlaythroughFailedScreen f;
    MissionTimer* clock = Clock();
    Beacon* ring = g_gameState.offerRings[0];
    if (!InLevel() || (PlaythroughFailedScreenRead(&f) && f.active) || VxStrICmp(DirectorState(), "Retry") != 0 ||
        !clock || !ring)
        return false;
    // The clock must be seen counting down from nearly full.
    if (g_clockSeen < 0.0f) {
        g_clockSeen = clock->timeLeft;
        return false;
    }
    if (!(clock->timeLeft < g_clockSeen) || clock->timeLeft < 85.0f) return false;
    g_enemy = nullptr;
    const bool taken = g_shellMission.beaconFlags && (g_shellMission.beaconFlags(ring) & kRingTaken);
    // The player at the start, the view as it was before the failure (over
    // the player toward the plaza), within 10 degrees.
    VxVec at{};
    f32 view = 0.0f, pitch = 0.0f;
    CameraAngles(&view, &pitch);
    const bool home = PlayerAt(&at) && std::fabs(at.x - kStartAt.x) < 1.0f && std::fabs(at.z - kStartAt.z) < 1.0f;
    std::printf("playthrough: started over, the clock at %.1f s, the ring %s, %s, the AI %s, the level %s, the "
                "player at %.1f %.1f %.1f, the view %.0f degrees (%.0f before)\n",
                (double)clock->timeLeft, taken ? "taken" : "offered", Enemy() ? "an enemy in the level" : "no enemy",
                ScriptsAiFrozen() ? "frozen" : "running", LevelStateIsPaused() ? "paused" : "running", (double)at.x,
                (double)at.y, (double)at.z, (double)view, (double)g_viewBefore);
    return !taken && !Enemy() && !ScriptsAiFrozen() && !LevelStateIsPaused() && home &&
           AngleApart(view, g_viewBefore) < 10.0f;
}

struct Milestone {
    const char* name;
    bool (*reached)();
};
const Milestone kFirstRoute[] = {{"frontend", Frontend},       {"level", Level},      {"ring", Ring},
                                 {"enemy", EnemyStands},        {"engaged", Engaged},  {"hit", Hit},
                                 {"defeated", Defeated},
                                 {"transform", Transformed},    {"drive", Driven},     {"won", Won},
                                 {"levelend", LevelEnd},        {"left", Left}};
const Milestone kSecondRoute[] = {{"frontend", Frontend}, {"level", Level},         {"look", Looked},         {"tilt", Tilted},
                                  {"transform", Transformed},
                                  {"flipped", Flipped},   {"righted", Righted},     {"void", OverTheEdge},
                                  {"back", BackFromTheVoid}, {"paused", Paused},
                                  {"quit", QuitToFrontend}};
const Milestone kClockRoute[] = {{"frontend", Frontend},      {"level", Level},       {"prop", OnProp},
                                 {"jump", JumpedOff},           {"failed", MissionFailedUp},
                                 {"prompt", FailedPromptUp},    {"onward", WentOnward}, {"again", StartedOver}};
const Milestone* kMilestones = kFirstRoute;
int kCount = (int)(sizeof kFirstRoute / sizeof kFirstRoute[0]);
int g_next;

std::vector<std::string> g_shotsWanted;  // milestones to keep a picture of
std::vector<std::string> g_shotsDue;     // reached, waiting for the capture
bool g_shooting;

void ShotsWanted() {
    const char* list = std::getenv("BRINDLEMARK_PLAYTHROUGH_SHOTS");
    for (const char* p = list; p && *p;) {
        const char* end = std::strchr(p, ',');
        const std::string name = end ? std::string(p, (size_t)(end - p)) : std::string(p);
        if (!name.empty()) g_shotsWanted.push_back(name);
        p = end ? end + 1 : nullptr;
    }
}

// A capture runs over a few frames; the next one starts once it is over.
void ShotStep() {
    if (!g_shooting && g_shotsDue.empty()) return;
    g_shooting = VxScreenshot("pictures\\screenshot", 1.0f, 0, 0, 0, -1) != 0;
    if (g_shooting) return;
    std::printf("playthrough: screenshot of %s written to %s\n", g_shotsDue.front().c_str(), VxScreenshotWritten());
    g_shotsDue.erase(g_shotsDue.begin());
}

// Runs on the main thread as the frame ends; during a level load the game
// state is the loader's, so only frames outside a load are looked at.
void Watch() {
    ++g_frames;
    if (g_gameState.frameCounter != g_lastCounter) g_lastCounter = g_gameState.frameCounter, ++g_gameFrames;
    ShotStep();
    if (g_levelState.gameFlags & GAME_FLAG_LOADING) return;
    if (g_next < kCount && kMilestones[g_next].reached()) {
        std::printf("playthrough: milestone %s at frame %u (key frame %u)\n", kMilestones[g_next].name,
                    (unsigned)g_frames, (unsigned)g_gameFrames);
        for (const std::string& w : g_shotsWanted)
            if (w == kMilestones[g_next].name) g_shotsDue.push_back(w);
        ++g_next;
    }
    std::fflush(stdout);
}

// What the watch saw last, for a run that stopped short.
void SayReached() {
    VxVec at{};
    if (PlayerAt(&at))
        std::printf("playthrough: at the end the player at %.1f %.1f %.1f%s, the director in state %s\n", (double)at.x,
                    (double)at.y, (double)at.z, InVehicle() ? " in its vehicle form" : "", DirectorState());
    if (g_gameState.player)
        std::printf("playthrough: at the end the player's energy %.0f\n", (double)CreatureGetEnergy(g_gameState.player));
    if (Creature* e = g_enemy ? Enemy() : nullptr) {
        const VuVec p = CreatureGetPosition(e);
        std::printf("playthrough: at the end the enemy at %.1f %.1f %.1f, energy %.0f, %s the player\n", (double)p.x,
                    (double)p.y, (double)p.z, (double)CreatureGetEnergy(e),
                    CreatureAttackTarget(e) == g_gameState.player ? "targeting" : "not targeting");
    }
    if (MissionTimer* clock = InLevel() ? Clock() : nullptr)
        std::printf("playthrough: at the end the clock at %.1f s\n", (double)clock->timeLeft);
    if (InLevel() && LevelStateIsPaused()) std::printf("playthrough: at the end the level %s is paused\n", g_currentLevel->name);
    std::printf("playthrough: reached %d of %d milestones\n", g_next, kCount);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    ShotsWanted();
    const char* route = std::getenv("BRINDLEMARK_PLAYTHROUGH_ROUTE");
    if (route && std::strcmp(route, "second") == 0) {
        kMilestones = kSecondRoute;
        kCount = (int)(sizeof kSecondRoute / sizeof kSecondRoute[0]);
    } else if (route && std::strcmp(route, "clock") == 0) {
        kMilestones = kClockRoute;
        kCount = (int)(sizeof kClockRoute / sizeof kClockRoute[0]);
    }
    return PlayRunMain(argc, argv, Watch, SayReached);
}

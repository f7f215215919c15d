// The whole game as the program runs it, with the program's own glue, and a
// watch on the creature manager's frame (playrun_kit.h). On the first level
// frame three robots of the player's character are made in front of the
// player, without a script. Every level frame the watch notes:
//   - whether each creature's AI body carries its pool slot as its index
//     byte and its radius in the byte beside it;
//   - for the third robot, made a jet-mode kind whose afterburner mode 2
//     lasts one second, how long that mode really lasts.
// At kFrameRemove the first robot lifts the second (knocked flat), attacks it and has it as
// its AI's opponent; the second is then taken out of the level, and the
// watch notes whether anyone still holds it, targets it or faces it, over
// the frames in which its slot is freed. At kFrameImpulse the player is
// given a small upward impulse of a tenth of a second's knock time, and the
// watch notes whether it is over a quarter second later. At kFrameFlash a hit flashes the
// player's shield, and the watch notes the flash a frame and a second
// later. At kFrameBox the player is stood
// on a loose box of the level (its pin let go), and the watch counts the
// frames it stands on the box's top; the program's error reports are
// counted throughout. At kFrameSpline the player runs a scripted spline run
// of a few frames; once it has ended the watch notes whether the player's
// AI is still bound to its body. At kFrameCar the player is switched into
// its car by the mission hook, at kFrameCarAgain once more while it drives,
// and at kFrameRobot back: the watch notes whether the car was running,
// where it stood, whether the second switch moved it, and whether it
// stopped. At kFrameSpacing the third robot is stood almost on the first's
// spot, and the watch notes how far apart they are half a second later.
// The run's end says it all on standard output.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ai/ailevel.h"
#include "ai/airun.h"
#include "chardef/characterdef.h"
#include "game/creatures/manager/creatman.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/combat/creaturemelee.h"
#include "game/creatures/base/creaturemove.h"
#include "game/creatures/held/creaturepickup.h"
#include "game/creatures/forms/creatureplace.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/world/managers/scenemanager.h"
#include "game/world/records/physobj.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/toolkit/array.h"
#include "main/playrun_kit.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr u32 kFrameRemove = 20;  // level frames after the robots came
constexpr u32 kFrameImpulse = 24;
constexpr u32 kImpulseCheck = 38;
constexpr u32 kFrameFlash = 30;
constexpr u32 kFrameBox = 40;
constexpr u32 kBoxFrames = 60;
constexpr u32 kFrameSpline = 110;
constexpr u32 kSplineCheck = 125;
constexpr u32 kFrameCar = 135;
constexpr u32 kFrameCarAgain = 150;
constexpr u32 kFrameRobot = 175;
constexpr u32 kFrameSpacing = 178;
constexpr u32 kSpacingCheck = 193;
constexpr s32 kJetKind = 22;

Creature* g_robots[3];
u32 g_first;  // the game's frame the robots came on (0 not yet)

VxReportHook g_errorHook;
int g_errors;

int g_indexChecks, g_indexWrong;
f32 g_jetClock = -1.0f, g_jetMode2 = -1.0f;  // seconds in mode 2 (-1 not seen to end)
int g_grabbed = -1, g_stillHeld = -1, g_stillTargeted = -1, g_stillFaced = -1, g_laterHeld;
int g_boxFound, g_onBox;
f32 g_boxTop, g_boxHalf;
RigidBody* g_box;
int g_splineAiBound = -1;
int g_impulseSet = -1, g_impulseOver = -1;
f32 g_flashAfter = -1.0f, g_flashLater = -1.0f;  // the shield's flash a frame and a second after a hit
int g_carActive = -1, g_carStopped = -1;
f32 g_carGap = -1.0f, g_carJump = -1.0f;  // car from robot; car moved (level) by a second switch
VuVec g_robotAt;
f32 g_spacingBefore = -1.0f, g_spacingAfter = -1.0f, g_spacingReach = -1.0f;  // the two robots' gap, their radii

void CountError(const char* text) {
    ++g_errors;
    if (g_errorHook) g_errorHook(text);
}

void Setup() {
    g_errorHook = VxErrorHook;
    VxErrorHook = CountError;
}

Creature* Robot(Creature* player, f32 ahead, f32 aside) {
    VxVec at{};
    if (!g_shellCreature.position(player, &at) || !g_shellCreature.spawnCreature) return nullptr;
    const VxAngle h = (VxAngle)player->heading;
    const f32 s = VxAngSin(h), c = VxAngCos(h);
    at.x += -s * ahead + c * aside, at.z += -c * ahead - s * aside;
    const s32 character = player->characterDef ? player->characterDef->defIndex : -1;
    return g_shellCreature.spawnCreature(character, &at, (u16)(player->heading + 0x8000), nullptr);
}

void CheckIndexBytes() {
    for (Creature* c = g_creatMan->creatures.first; c; c = c->next) {
        ++g_indexChecks;
        const u8 radius = (u8)std::clamp(c->aiBody.radius, 0.0f, 255.0f);
        if (c->aiBody.index != c->aiBody.slot || c->aiBody.onGround != radius) ++g_indexWrong;
    }
}

void WatchJet() {
    Creature* jet = g_robots[2];
    if (!jet || g_jetMode2 >= 0.0f) return;
    if (g_jetClock < 0.0f) {
        jet->characterKind = kJetKind;
        jet->kindMode = 2;
        jet->modeTimer = 0.0f;
        g_jetClock = 0.0f;
        return;
    }
    g_jetClock += GameFrameTime;
    if (jet->kindMode != 2) {
        g_jetMode2 = g_jetClock;
        jet->characterKind = g_gameState.player->characterKind;
    } else if (g_jetClock > 5.0f) {
        g_jetMode2 = 99.0f;
    }
}

// The first robot lifts the second, has it in its sights and in its AI's;
// then the second leaves the level.
void Remove() {
    Creature* a = g_robots[0];
    Creature* b = g_robots[1];
    if (!a || !b || !g_shellCreature.removeCreature) return;
    b->body.PlaceAt(CreatureGetPosition(a).Add(VuVec(-VxAngSin((VxAngle)a->heading), 0.0f,
                                                     -VxAngCos((VxAngle)a->heading))),
                    (u16)a->heading);
    b->flags2 |= CREATURE_HELD_DOWN;  // knocked flat, as a lift of a robot needs
    g_grabbed = CreatureGrab(a, b->body.rigidBody());
    g_creatMan->attackSlots.Join(&a->attack, &b->attack);
    a->ai.opponent = &b->aiBody;
    g_shellCreature.removeCreature(b);
    g_stillHeld = a->heldBody || a->heldObj == &b->body.physObj ? 1 : 0;
    g_stillTargeted = a->attack.attackTarget == &b->aiBody ? 1 : 0;
    g_stillFaced = a->ai.opponent == &b->aiBody ? 1 : 0;
    g_robots[1] = nullptr;
}

// A loose box of the level: a managed object about two units high.
RigidBody* FindBox() {
    RigoScene* w = PhysWorldGet();
    if (!w) return nullptr;
    ArrayBuffer<RigidBody*, SCENE_PRESTEP_MOST> list;
    w->GetBodies(&list);
    for (s32 i = 0; i < list.count; ++i) {
        RigidBody* b = list.data[i];
        PhysObj* o = b ? PhysBodyOwner(b) : nullptr;
        if (!o || o->kind != PHYSOBJ_KIND_MANAGED || !b->mass || !b->geom) continue;
        VuVec lo, hi;
        b->GetAABB(&lo, &hi);
        if (hi.y - lo.y < 1.5f || hi.y - lo.y > 2.5f) continue;
        o->SetPinned(0.0f, 0, 0);
        b->SetFrozen(false);
        b->Wake();
        return b;
    }
    return nullptr;
}

void StandOnBox(Creature* player) {
    g_box = FindBox();
    if (!g_box) return;
    g_boxFound = 1;
    VuVec lo, hi;
    g_box->GetAABB(&lo, &hi);
    g_boxTop = hi.y;
    g_boxHalf = (hi.y - lo.y) * 0.5f;
    VuMtx m;
    VxMtxSetRotateY(&m, (VxAngle)player->heading);
    m.SetTrans(VxVec{(lo.x + hi.x) * 0.5f, hi.y + 0.05f, (lo.z + hi.z) * 0.5f});
    CreatureTeleport(player, m, 0, 0);
}

// On the box: over it, on the ground, and as high as its top above its
// centre (a tilting box's bounds grow, its top stays where it was).
void WatchBox(Creature* player) {
    if (!g_box) return;
    VuVec lo, hi;
    g_box->GetAABB(&lo, &hi);
    const VuMtx& m = g_box->GetTransform();
    const f32 top = m.m[13] + g_boxHalf;
    const VuVec feet = CreatureBodyOrigin(player);
    const bool over = feet.x > lo.x && feet.x < hi.x && feet.z > lo.z && feet.z < hi.z;
    if (over && feet.y > top - 0.3f && feet.y < top + 0.3f && !CreatureIsAirborne(player)) ++g_onBox;
}

f32 LevelGap(Creature* a, Creature* b) {
    VuVec d = CreatureGetPosition(a).Sub(CreatureGetPosition(b));
    d.y = 0.0f;
    return d.Length();
}

// Two robots stood almost on one spot.
void Crowd() {
    Creature* a = g_robots[0];
    Creature* b = g_robots[2];
    if (!a || !b) return;
    const VuVec at = CreatureGetPosition(a);
    b->body.PlaceAt(VuVec(at.x + 0.2f, at.y, at.z + 0.1f), (u16)b->heading);
    g_spacingBefore = LevelGap(a, b);
    g_spacingReach = CreatureGetRadius(a) + CreatureGetRadius(b);
}

void Watch() {
    Creature* player = g_gameState.player;
    if (g_gameState.frameCounter == 0 || !player || !g_creatMan) return;
    if (!g_first) {
        g_robots[0] = Robot(player, 6.0f, -3.0f);
        g_robots[1] = Robot(player, 6.0f, 3.0f);
        g_robots[2] = Robot(player, 12.0f, 0.0f);
        g_first = g_gameState.frameCounter;
        return;
    }
    const u32 frame = g_gameState.frameCounter - g_first;
    CheckIndexBytes();
    WatchJet();
    if (frame == kFrameRemove) Remove();
    if (frame > kFrameRemove && frame < kFrameRemove + 10 && g_robots[0] && g_robots[0]->heldBody) ++g_laterHeld;
    if (frame == kFrameImpulse) {
        CreatureImpulse(player, VuVec(0.0f, 1.0f, 0.0f), 1.0f, 0.1f);
        g_impulseSet = (player->flags & CREATURE_IMPULSE) ? 1 : 0;
    }
    if (frame == kImpulseCheck) g_impulseOver = (player->flags & CREATURE_IMPULSE) ? 0 : 1;
    if (frame == kFrameFlash) CreatureShieldFlash(player, nullptr);
    if (frame == kFrameFlash + 1) g_flashAfter = player->shieldFlash[1];
    if (frame == kFrameFlash + 61) g_flashLater = player->shieldFlash[1];
    if (frame == kFrameBox) StandOnBox(player);
    if (frame > kFrameBox && frame <= kFrameBox + kBoxFrames) WatchBox(player);
    if (frame == kFrameSpline && g_shellCreature.followSpline)
        g_shellCreature.followSpline(player, 0.05f, "NoSplineOfThatName");
    if (frame == kSplineCheck)
        g_splineAiBound = player->ai.body == &player->aiBody && player->aiBody.ai == &player->ai &&
                                  player->ai.placementIndex == AI_NONE8 &&
                                  (player->flags2 & CREATURE_BEHAVIOUR_PLAYER)
                              ? 1
                              : 0;
    VehicleForm* f = CreatureGetVehicleForm(player);
    if (frame == kFrameCar && f && g_shellCreature.switchForm) {
        g_robotAt = CreatureBodyOrigin(player);
        g_shellCreature.switchForm(player, 1);
        g_carActive = f->IsActive() ? 1 : 0;
        g_carGap = f->GetPosition().Sub(g_robotAt).Length();
    }
    if (frame == kFrameCarAgain && f && g_shellCreature.switchForm) {
        const VuVec before = f->GetPosition();
        g_shellCreature.switchForm(player, 1);
        VuVec moved = f->GetPosition().Sub(before);
        moved.y = 0.0f;  // the vehicle's own reset sets it on its wheels
        g_carJump = moved.Length();
    }
    if (frame == kFrameRobot && f && g_shellCreature.switchForm) {
        g_shellCreature.switchForm(player, 0);
        g_carStopped = f->IsActive() ? 0 : 1;
    }
    if (frame == kFrameSpacing) Crowd();
    if (frame == kSpacingCheck && g_robots[0] && g_robots[2]) g_spacingAfter = LevelGap(g_robots[0], g_robots[2]);
}

void Say() {
    std::printf("creaturerun: index bytes %d wrong of %d\n", g_indexWrong, g_indexChecks);
    std::printf("creaturerun: jet mode 2 lasted %.3f s\n", (double)g_jetMode2);
    std::printf("creaturerun: grabbed %d; after removal held %d targeted %d faced %d, held later %d\n", g_grabbed,
                g_stillHeld, g_stillTargeted, g_stillFaced, g_laterHeld);
    std::printf("creaturerun: impulse set %d, over %d\n", g_impulseSet, g_impulseOver);
    std::printf("creaturerun: shield flash %.3f then %.3f\n", (double)g_flashAfter, (double)g_flashLater);
    std::printf("creaturerun: box %d top %.2f, stood on it %d of %u frames; errors %d\n", g_boxFound,
                (double)g_boxTop, g_onBox, kBoxFrames, g_errors);
    std::printf("creaturerun: spline run over, ai bound %d\n", g_splineAiBound);
    std::printf("creaturerun: car active %d gap %.2f, again moved %.2f, stopped %d\n", g_carActive, (double)g_carGap,
                (double)g_carJump, g_carStopped);
    std::printf("creaturerun: crowded robots %.2f apart, then %.2f; radii %.2f\n", (double)g_spacingBefore,
                (double)g_spacingAfter, (double)g_spacingReach);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) { return PlayRunMainWithSetup(argc, argv, Setup, Watch, Say); }

// The creature manager's frame (creatman.h) and what runs the creatures'
// own steps (creaturestep.h): the process pass, the creature loop before and
// after it, and placing a group's leader, which turns it back into a robot.
#include "game/creatures/manager/creatman.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <new>

#include "ai/ailevel.h"
#include "ai/aisteer.h"
#include "chardef/characterdef.h"
#include "chardef/charactermem.h"
#include "chardef/charbase.h"
#include "chardef/creaturepoi.h"
#include "chardef/creaturescfg.h"
#include "chardef/pfxids.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/held/creatureadvice.h"
#include "game/creatures/forms/creatureanim.h"
#include "game/creatures/draw/creaturedraw.h"
#include "game/creatures/forms/creatureform.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/held/creatureheld.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/creatures/base/creaturemove.h"
#include "game/creatures/held/creatureperception.h"
#include "game/creatures/held/creaturepickup.h"
#include "game/creatures/forms/creatureplace.h"
#include "game/creatures/held/creaturesense.h"
#include "game/creatures/manager/creaturestep.h"
#include "game/creatures/states/creatureupdate.h"
#include "game/creatures/forms/dronevehicle.h"
#include "game/shell/aihooks.h"
#include "game/shell/debugmenu.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "game/shell/missionshooks.h"
#include "game/shell/modules.h"
#include "game/shell/specialentry.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/records/explosionnames.h"
#include "game/world/state/explosions.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/geometries/geom.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// Who keeps its place when two crowd: the player always, then a robot
// engaging a target, then the one earlier in the list.
u16 SpacingPriority(const Creature* c, s32 index) {
    if (CreatManIsPlayer(c)) return 0xFFFF;
    const u16 order = (u16)(CREATMAN_RELATION_SETS - index);
    return (u16)((c->attack.attackTarget ? 0x200 : 0x100) | order);
}

// A creature the spacing leaves where it is: one whose place is not its
// own capsule's to take (a vehicle, one changing form, one held or holding,
// clinging to a wall), one that no longer moves (dead), and one standing as
// an obstacle, which the steering bends round instead.
bool SpacingHeld(const Creature* c) {
    return (c->flags & (CREATURE_VEHICLE_FORM | CREATURE_DRIVE_MODE | CREATURE_CLIMBING)) ||
           (c->flags2 & CREATURE_DEAD) || c->heldBody || c->body.physObj.IsHeld() || c->obstacleRadius > 0.0f;
}

}  // namespace

bool CreatMan::PlaceGroupLeader(ModuleGroup* group, const VuMtx& m) {
    Creature* c = group ? group->GetMember(0) : nullptr;
    if (!c) return false;
    if (c->stateNumber == CREATURE_STATE_CLIMB) CreatureSetState(c, CREATURE_STATE_IDLE, nullptr);
    if (c->flags & CREATURE_VEHICLE_FORM) CreatureSwitchToRobot(c);
    CreatureTeleport(c, m, 1, 0);
    return true;
}

void CreatMan::Process(ThingContext*, VxPad** pads) {
    // The frame the animation events' stamps are read against: a stamp
    // counts for the frame that wrote it and the next, so the counter moves
    // on every pass (standing still, every event ever stamped, and every
    // record never stamped, would fire each frame).
    ++g_creatureFrame;
    FreePending();
    // The level's AI data for this frame: the navigation follows the player
    // of this frame (a swap may have made a new one), and the nodes,
    // obstacles and locators riding on moving objects follow them.
    if (AiLevel* level = CreatureAiLevel()) aiUpdateLevel(level, g_gameState.player ? &g_gameState.player->aiBody : nullptr, nullptr);
    RemoveExpired();
    UpdatePerception();
    UpdateLineOfSight();
    for (Creature* c = creatures.first; c; c = c->next) CreaturePreStep(c);
    elapsed += GameFrameTime;
    // The transform block a mission module sets runs out with play time.
    if (g_creatureTransformBlock > 0.0f) g_creatureTransformBlock -= GameFrameTime;
    PreUpdateCreatures();
    if (g_creatManLinks.updateDrones) g_creatManLinks.updateDrones();
    for (ModuleGroup& g : groups)
        if (g.nameHash) UpdateGroup(&g);
    // Spacing between the first creatures of the list. A creature with an
    // obstacle radius stands in the steering's way for this frame (not in
    // its own); the AI's moves of the first creatures bend round what
    // stands in them.
    for (Creature* c = creatures.first; c; c = c->next) {
        if (!(c->obstacleRadius > 0.0f)) continue;
        AiObstacle* o = aiAddObstacle(&c->aiBody.position, c->obstacleRadius);
        if (o && c->aiBody.slot < 64) o->ignoreTypes |= 1ull << c->aiBody.slot;
    }
    AiBody* bodies[CREATMAN_RELATION_SETS];
    Creature* spaced[CREATMAN_RELATION_SETS];
    SeparationMover movers[CREATMAN_RELATION_SETS];
    u8 blocked[CREATMAN_RELATION_SETS];
    VuVec positions[CREATMAN_RELATION_SETS];
    s32 count = 0;
    for (Creature* c = creatures.first; c && count < CREATMAN_RELATION_SETS; c = c->next, ++count) {
        c->aiBody.flags2 &= ~AI_BODY2_AVOIDED;
        c->spacingPush = VuVec(0.0f, 0.0f, 0.0f);
        bodies[count] = &c->aiBody;
        spaced[count] = c;
        positions[count] = VuVec(c->aiBody.position.x, c->aiBody.position.y, c->aiBody.position.z);
        SeparationMover& m = movers[count];
        m = SeparationMover{};
        m.position = &positions[count];
        m.radius = CreatureGetRadius(c);
        m.bottom = positions[count].y;
        m.top = positions[count].y + c->body.height;
        // The player stands apart from the robots' crowd: it is never
        // pushed, and keeps them at arm's length only. One held where it is
        // neither moves nor moves others.
        m.group = CreatManIsPlayer(c) ? -1 : 0;
        blocked[count] = c->characterKind == KIND_ENERGY_DRONE || SpacingHeld(c) ? 1 : 0;
        m.priority = blocked[count] && !CreatManIsPlayer(c) ? 0 : SpacingPriority(c, count);
    }
    CreatureSeparationPass(count, movers, blocked, 3.0f);
    // The spacing moves the AI's bodies, which the navigation then sees, and
    // the creatures, whose move steps take it.
    for (s32 i = 0; i < count; ++i) {
        const f32 dx = positions[i].x - bodies[i]->position.x, dz = positions[i].z - bodies[i]->position.z;
        if (dx == 0.0f && dz == 0.0f) continue;
        bodies[i]->position.x = positions[i].x;
        bodies[i]->position.z = positions[i].z;
        spaced[i]->spacingPush = VuVec(dx, 0.0f, dz);
    }
    AiLevel* level = CreatureAiLevel();
    aiAvoidObstacles(level, count, bodies);
    // What the avoidance bent is the move the creature makes: its AI's move
    // output was handed to it before the pass.
    const bool frozen = g_shellAi.aiFrozen && g_shellAi.aiFrozen();
    for (s32 i = 0; i < count && level && !frozen; ++i) {
        Creature* c = static_cast<Creature*>(bodies[i]->owner);
        if (c && (bodies[i]->flags2 & AI_BODY2_AVOIDED) && (bodies[i]->flags2 & CREATURE_AI_ACTIVE) &&
            !(c->flags2 & CREATURE_DEAD))
            CreatureAiSteer(c);
    }
    const VxPad* pad = g_gameState.pad ? g_gameState.pad : (pads ? pads[0] : nullptr);
    UpdateCreatures(pad);
    UpdateRadar();
    FindResetZones();
}

void CreatMan::PreUpdateCreatures() {
    for (Creature* c = creatures.first; c; c = c->next) {
        if (c->flags2 & CREATURE_BEHAVIOUR_PLAYER) CreaturePlayerStep(c);
        else CreatureNpcStep(c);
        CreatureRequestMoveSounds(c);
    }
}

void CreatMan::UpdateCreatures(const VxPad* pad) {
    const f32 dt = GameFrameTime;
    g_creatManUpdateDone = 0;
    for (Creature* c = creatures.first; c; c = c->next) {
        if (!c->characterDef || c->characterDef->loadState != CHARACTER_LOADED) continue;
        if (c == g_gameState.player) PlayerHurtFeedback(c);
        if (c->hitImmuneTime > 0.0f) c->hitImmuneTime -= dt;
        if (c->hitSlowTime > 0.0f) c->hitSlowTime -= dt;
        if (c->hitImmuneTime > 0.0f) c->body.physObj.flags0 |= 0x80;
        else c->body.physObj.flags0 &= (u8)~0x80u;
        c->driveVector = c->faceVector = VuVec(0.0f, 0.0f, 0.0f);
        c->faceWeight = 0.0f;
        if (c->aiBody.flags2 & 0x80) {
            CreaturePadInput(c, pad);
            if (c->flags3 & 0x4000000) {
                c->inputRequests |= INPUT_TRANSFORM;
                c->flags3 &= ~0x4000000u;
            }
        } else {
            CreatureUpdateMoveRequest(c);
        }
        // Once a frame, on the player's turn, however many creatures run.
        if (g_splineFollower && c == g_gameState.player) {
            g_splineFollower->timeLeft -= dt;
            if (g_splineFollower->timeLeft <= 0.0f) CreatureFollowSplineStop(g_splineFollower);
        }
        CreatureFrameRequests(c);
        // The tutorial's scripted prompts drive the player, timed by the
        // scripted camera path that shows them.
        if (c == g_gameState.player && g_playerScriptedInput)
            PlayerScriptedInput(c, g_shellFx.cameraPathProgress ? g_shellFx.cameraPathProgress() : 1.0f);
        // While the shield is shown on hits it glows faintly.
        if (c->flags3 & CREATURE_RANGED_IMMUNE) c->shieldFlash[0] = 0.2f;
        if (g_creatureUpdate.weaponsStep) g_creatureUpdate.weaponsStep(c);
        c->flags3 &= ~CREATURE_RANGED_IMMUNE;
        if (g_creatureUpdate.checkTransitions) g_creatureUpdate.checkTransitions(c);
        if (g_creatureUpdate.stateUpdate) g_creatureUpdate.stateUpdate(c);
        // The non-players' kind extras: guards coming back, combat modes.
        if (c != g_gameState.player) CreatureKindExtras(c);
        CreatureUpdateMotion(c);
        CreatureFallWatch(c);
        if (c == g_gameState.player) CreatureEdgeCheck(c);
        CreatureEffectsStep(c);
        CreatureExtraPartUpdate(c);
        if (c->formBlend > 0.0f) c->formBlend -= dt;
        for (CreatureEventRecord& r : c->events) r.eventFlags &= ~1u;
        CreatureUpdateWeaponLayers(c);
        CreatureResolveHit(c);
    }
    for (Creature* c = creatures.first; c; c = c->next) {
        if (c->heldObj && !c->heldObj->body) c->heldBody = c->thrownBody = nullptr, c->thrownIgnoreTime = 0.0f;
        CreatureBreakApart(c);
        // The shield's flash fades toward what this frame asked of it.
        SeekFloat(&c->shieldFlash[1], c->shieldFlash[0], SEEK_0_25);
        c->shieldFlash[0] = 0.0f;
        if (c == g_gameState.player && g_shellHud.showSpeedometer)
            g_shellHud.showSpeedometer((c->flags & CREATURE_VEHICLE_FORM) ? 1 : 0, 0);
    }
    g_creatManUpdateDone = 1;
}

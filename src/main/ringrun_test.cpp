// The whole game as the program runs it, with the program's own glue, and
// a watch on robots that attack the player (playrun_kit.h). On the first
// level frame two robots of the player's character, on the other side, are
// made in front of the player facing it, running the level's fighter
// script; the player's character is given a combat idle (its idle
// animation) and a damage-effects block with one vehicle effect, as a
// character file gives them. Every level frame the watch notes:
//   - whether both robots hold different slots of the player's ring;
//   - the player's idle animation while it stands in its move state, with
//     and without attackers round it;
//   - whether the level's AI data was brought up to date in the frame (a
//     run-time record the watch sets to 0 or 1 must show it in its second
//     flag bit after the next frame);
//   - from kFrameObstacle on, when the nearer robot stands in the steering's
//     way (its obstacle radius set, as a mission sets it), whether the
//     avoidance bent the farther robot's move.
// At kFrameGone the robots leave; at kFrameForm the player is asked to turn
// into its car, and at kFrameHit a blast lands on the car's last wheel. The
// run's end says it all on standard output, with the wheel locators the
// blast marked.
#include <cstdio>
#include <cstring>

#include "ai/ailevel.h"
#include "ai/airun.h"
#include "chardef/characterdef.h"
#include "game/creatures/manager/creatman.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/states/creaturestate.h"
#include "game/shell/aihooks.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/world/records/damageeffects.h"
#include "main/playrun_kit.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr f32 kNear = 7.0f, kFar = 11.0f;  // the robots' distances in front of the player
constexpr u32 kFrameObstacle = 60;         // level frames after the robots came
constexpr u32 kFrameGone = 120;            // the robots leave
constexpr u32 kFrameForm = 150;
constexpr u32 kFrameHit = 210;
constexpr u32 kTransformPending = 0x4000000;  // the third flag word's transform request

Creature* g_robots[2];
s32 g_slots[2] = {-1, -1};  // the slots they held when they left
u32 g_first;  // the game's frame the robots came on (0 not yet)
DamageEffects g_effects;

int g_ringFrames, g_sameSlot, g_firstRingFrame = -1;
int g_combatIdle, g_idleWithAttackers, g_combatIdleAlone, g_idleAlone;
int g_levelChecks, g_levelUpdated;
u32 g_recordValue = 2;  // what the watch left in the record; 2 none yet
int g_avoidedBefore, g_avoidedAfter;
int g_wheels = -1, g_wheelHit = -1, g_marked, g_otherMarked;

Creature* Robot(Creature* player, f32 distance) {
    VxVec at{};
    if (!g_shellCreature.position(player, &at) || !g_shellCreature.spawnCreature) return nullptr;
    const VxAngle h = (VxAngle)player->heading;
    at.x -= VxAngSin(h) * distance, at.z -= VxAngCos(h) * distance;  // the robot's forward
    const s32 character = player->characterDef ? player->characterDef->defIndex : -1;
    Creature* c = g_shellCreature.spawnCreature(character, &at, (u16)(player->heading + 0x8000), "Fighter");
    if (c) c->body.physObj.SetSide(player->body.physObj.Side() == 1 ? 2 : 1);
    return c;
}

void Arrive(Creature* player) {
    g_robots[0] = Robot(player, kNear);
    g_robots[1] = Robot(player, kFar);
    CharacterDef* d = player->characterDef;
    if (d && (d->animSlots[ANIM_COMBAT_IDLE] & 0xFFFF) == CHARACTER_SLOT_NONE) d->animSlots[ANIM_COMBAT_IDLE] = d->animSlots[ANIM_IDLE];
    std::memset(static_cast<void*>(&g_effects), 0, sizeof g_effects);
    g_effects.locatorCount = 1;
    g_effects.AddEntry(DamageEffectEntry{PFX_NONE, 1.0f, 1.0f, 1.0f, 0.0f, (u8)DAMAGE_FORM_VEHICLE, 0});
    if (d) d->damageEffects = &g_effects;
    g_first = g_gameState.frameCounter;
}

bool InRing(const Creature* target, s32 slot) {
    if (!g_creatMan || slot < 0 || slot >= ATTACK_SLOTS) return false;
    const AttackSlots& s = g_creatMan->attackSlots;
    for (int i = target->attack.attackersHead, n = 0; i >= 0 && n < ATTACK_SLOTS; i = s.slots[i].next, ++n)
        if (i == slot) return true;
    return false;
}

// The record the level's update keeps: its second flag bit follows
// whether its value is 0, once a frame.
void LevelRecord() {
    AiLevel* level = g_shellAi.levelData ? g_shellAi.levelData() : nullptr;
    if (!level) return;
    AiRunRecord& r = level->records[AI_RUN_RECORDS - 1];
    if (g_recordValue != 2) {
        ++g_levelChecks;
        if (((r.flags & 2u) != 0) == (g_recordValue == 0)) ++g_levelUpdated;
    }
    g_recordValue = g_levelChecks & 1;
    r.value = g_recordValue;
    r.flags |= 1u;
}

void Watch() {
    Creature* player = g_gameState.player;
    if (g_gameState.frameCounter == 0 || !player || !g_creatMan) return;
    if (!g_first) {
        Arrive(player);
        return;
    }
    const u32 frame = g_gameState.frameCounter - g_first;
    LevelRecord();
    if (player->stateNumber == STATE_MOVE) {
        const bool combat = player->loco.idleAnim == ANIM_COMBAT_IDLE;
        if (player->attack.attackersHead >= 0) ++(combat ? g_combatIdle : g_idleWithAttackers);
        else ++(combat ? g_combatIdleAlone : g_idleAlone);
    }
    Creature* a = g_robots[0];
    Creature* b = g_robots[1];
    if (a && b) {
        const bool ring = CreatureAttackTarget(a) == player && CreatureAttackTarget(b) == player &&
                          InRing(player, a->attack.attackSlot) && InRing(player, b->attack.attackSlot);
        if (ring) {
            ++g_ringFrames;
            if (g_firstRingFrame < 0) g_firstRingFrame = (int)frame;
            if (a->attack.attackSlot == b->attack.attackSlot) ++g_sameSlot;
        }
        if (b->aiBody.flags2 & AI_BODY2_AVOIDED) ++(frame > kFrameObstacle ? g_avoidedAfter : g_avoidedBefore);
        // The nearer robot stands in the farther one's way.
        if (frame == kFrameObstacle) a->obstacleRadius = 1.0f;
        if (frame == kFrameGone) {
            g_slots[0] = a->attack.attackSlot, g_slots[1] = b->attack.attackSlot;
            for (Creature*& r : g_robots) {
                if (g_shellCreature.removeCreature) g_shellCreature.removeCreature(r);
                r = nullptr;
            }
        }
    }
    // The player turns into its car as a mission asks it to (its pending
    // transform), then a blast lands on the car's last wheel.
    if (frame == kFrameForm) player->flags3 |= kTransformPending;
    if (frame == kFrameHit) {
        const VehicleForm* f = CreatureGetVehicleForm(player);
        VuMtx m;
        g_wheels = f && f->IsActive() ? (int)f->GetWheelCount() : 0;
        if (g_wheels > 1 && f->GetWheelMatrix((u32)g_wheels - 1, &m) && g_shellCreature.blastHit) {
            g_wheelHit = g_wheels - 1;
            g_shellCreature.blastHit(player, VuVec(m.m[12], m.m[13], m.m[14]), 50.0f);
            for (int i = 0; i < CREATURE_WHEEL_LOCATORS; ++i)
                if (player->wheelLocators[i].peak > 0.0f) ++(i == g_wheelHit ? g_marked : g_otherMarked);
        }
    }
}

void Say() {
    std::printf("ringrun: slots %d %d; ring frames %d from %d, same slot %d; ring after %d\n", g_slots[0], g_slots[1],
                g_ringFrames, g_firstRingFrame, g_sameSlot,
                g_gameState.player ? g_gameState.player->attack.attackersHead : -2);
    std::printf("ringrun: combat idle %d, idle with attackers %d, combat idle alone %d, idle alone %d\n",
                g_combatIdle, g_idleWithAttackers, g_combatIdleAlone, g_idleAlone);
    std::printf("ringrun: level updated %d of %d\n", g_levelUpdated, g_levelChecks);
    std::printf("ringrun: avoided %d before %d after\n", g_avoidedBefore, g_avoidedAfter);
    std::printf("ringrun: wheels %d hit %d marked %d other %d\n", g_wheels, g_wheelHit, g_marked, g_otherMarked);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) { return PlayRunMain(argc, argv, Watch, Say); }

#pragma once
// Shared by the state tests: a robot with a character definition, no body in
// a scene, and an animation instance that plays whatever slot the states
// request: a switch starts the slot's group at phase 0 and each frame
// advances it by the frame time over the slot's length. Frames run on a
// fixed frame time with scripted input words and stick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "chardef/animinstance.h"
#include "chardef/characterdef.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/base/creature_testkit.h"
#include "game/creatures/states/creaturestate.h"
#include "game/creatures/states/statefactory.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/shell_testkit.h"
#include "vx2api/vxmath/vxtrig.h"

namespace statetest {

class StateTest : public creaturetest::CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        g_creatureSetState = CreatureStateMachineSetState;
        g_creatureStateServices = {};
        g_creaturePunchCount = 0;
        def = std::make_unique<CharacterDef>();
        *def = CharacterDef{};
        for (u32& s : def->animSlots) s = CHARACTER_SLOT_NONE;
        def->walkSpeed = 3.0f;
        def->runSpeed = 6.0f;
        def->strafeForwardSpeed = 2.0f;
        def->strafeBackwardSpeed = 1.5f;
        def->jumpPower = 8.0f;
        def->jumpMovementScale = 1.0f;
        def->fallMovementScale = 1.0f;
        c = Make(VuVec(0.0f, 0.0f, 0.0f));
        c->characterDef = def.get();
        c->characterKind = KIND_WEXBOLT;
        anim = std::make_unique<AnimInstance>();
        *anim = AnimInstance{};
        anim->current.group = -1;
        anim->incoming.group = -1;
        c->animInstance = anim.get();
        for (f32& l : lengths) l = 0.5f;
        c->airFlags = CREATURE_TOUCHED_GROUND;
    }

    void TearDown() override {
        g_creatureSetState = nullptr;
        g_creatureStateServices = {};
        g_gameState.player = nullptr;
        CreatureTest::TearDown();
    }

    // Creation as the creature's creation does it: the factory of its kind,
    // the whole mask, state 0.
    void Start() {
        c->stateFactory = CreatureStateFactoryFor(c->characterKind);
        c->transitionMaskSource = TRANS_ALL;
        CreatureSetState(c, STATE_MOVE, nullptr);
        c->currentState->Release();
    }

    void Abilities(u32 word1, u32 word2 = 0) {
        def->abilities = word1;
        def->abilities2 = word2;
    }

    // The character has animations for these slots (group = slot).
    void Give(std::initializer_list<s32> slots) {
        for (s32 s : slots) def->animSlots[s] = (u32)s;
    }

    // One frame: input, the state step, then the animation plays the request.
    void Frame(u32 input = 0, f32 stickX = 0.0f, f32 stickZ = 0.0f) {
        c->inputRequests = input;
        const f32 amount = std::sqrt(stickX * stickX + stickZ * stickZ);
        c->moveAmount = amount;
        c->moveDir = amount > 0.0f ? VuVec(stickX / amount, 0.0f, stickZ / amount) : VuVec(0.0f, 0.0f, 0.0f);
        c->flags4 = 0;
        CreatureStateStep(c);
        Animate();
    }

    void Frames(int n, u32 input = 0, f32 stickX = 0.0f, f32 stickZ = 0.0f) {
        for (int i = 0; i < n; ++i) Frame(input, stickX, stickZ);
    }

    void Animate() {
        const s32 slot = c->requestedAnim;
        c->animRequestFlags = 0;
        if (slot <= 0 || slot >= CHARACTER_ANIM_SLOTS) return;
        const u32 group = def->animSlots[slot];
        if (group == CHARACTER_SLOT_NONE) return;
        if ((u32)anim->current.group != group) {
            anim->current.group = (s32)group;
            anim->current.phase = 0.0f;
            return;
        }
        anim->current.phase = std::min(anim->current.phase + kDt / lengths[slot], 1.0f);
    }

    s32 State() const { return c->stateNumber; }

    std::unique_ptr<CharacterDef> def;
    Creature* c = nullptr;
    std::unique_ptr<AnimInstance> anim;
    f32 lengths[CHARACTER_ANIM_SLOTS];
};

}  // namespace statetest

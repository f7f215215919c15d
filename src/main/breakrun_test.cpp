// The whole game as the program runs it, with the program's own glue, and
// a watch on a wrecked robot's pieces. On the first level frame a second
// robot of the player's character, on the other side, is made standing a
// few units in front of the player; the sample's robots are all of named
// kinds, which never break apart, so this one is made a minor robot. At
// level frame 20 it dies. Every level frame the watch notes its break
// steps and the level's loose bodies: how many there were once it broke,
// how many of them it owns, the lowest any of them came, and the game time
// from the break until the last of them had gone. The run's end says what
// it saw on standard output.
#include <cstdio>

#include "chardef/characterdef.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/states/creaturestate.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/world/managers/scenemanager.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "main/playrun_kit.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr f32 kApart = 6.0f;
constexpr u32 kDieFrame = 20;

Creature* g_other;
u32 g_levelFrames;
int g_broken;            // its break field reached 3
s32 g_pieces = -1;       // loose bodies the frame it broke
s32 g_owned = 0;         // of them, its own
f32 g_lowest = 1e9f;     // the lowest piece's y over their lives
f32 g_since = -1.0f;     // game time since the break
f32 g_goneAfter = -1.0f; // game time from the break until none was left

void MakeOther(Creature* player) {
    VxVec at{};
    if (!g_shellCreature.position || !g_shellCreature.position(player, &at) || !g_shellCreature.spawnCreature) return;
    const VxAngle h = (VxAngle)player->heading;
    at.x -= VxAngSin(h) * kApart, at.z -= VxAngCos(h) * kApart;
    const s32 character = player->characterDef ? player->characterDef->defIndex : -1;
    g_other = g_shellCreature.spawnCreature(character, &at, (u16)(player->heading + 0x8000), nullptr);
    if (!g_other) return;
    g_other->body.physObj.SetSide(player->body.physObj.Side() == 1 ? 2 : 1);
    g_other->flags &= ~CREATURE_NAMED_ROBOT;
}

void Watch() {
    Creature* player = g_gameState.player;
    if (g_gameState.frameCounter == 0 || !player) return;
    ++g_levelFrames;
    if (!g_other) MakeOther(player);
    if (!g_other) return;
    if (g_levelFrames == kDieFrame) CreatureSetState(g_other, STATE_DIE, nullptr);
    BodyList* list = g_sceneManager ? g_sceneManager->bodies : nullptr;
    if (!list) return;
    if (!g_broken && ((g_other->flags2 & CREATURE_BREAK_FIELD) >> 5) == 3) {
        g_broken = 1;
        g_since = 0.0f;
        g_pieces = list->Count();
        for (BodyListEntry* e = list->head; e; e = e->next)
            if (e->owner == g_other) ++g_owned;
        return;
    }
    if (g_since < 0.0f || g_goneAfter >= 0.0f) return;
    g_since += GameFrameTime;
    for (BodyListEntry* e = list->head; e; e = e->next)
        if (e->body && e->body->GetTransform().m[13] < g_lowest) g_lowest = e->body->GetTransform().m[13];
    if (list->Count() == 0) g_goneAfter = g_since;
}

void Say() {
    std::printf("breakrun: other %d broken %d pieces %d owned %d lowest %.2f gone after %.2f\n", g_other ? 1 : 0,
                g_broken, (int)g_pieces, (int)g_owned, (double)g_lowest, (double)g_goneAfter);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) { return PlayRunMain(argc, argv, Watch, Say); }

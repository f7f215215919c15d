// The whole game as the program runs it, with the program's own glue, and
// a watch on the player's fists. On the first level frame a second robot of
// the player's character, on the other side, is made standing in front of
// the player, facing it, and at the frames MELEERUN_SWINGS names the player
// starts a punch as its attack button starts one (the scripted keys have
// no attack button: they press through the menu pad). Every level frame the watch notes which of the player's slots
// plays, whether a fist event fired in the frame and whether the other
// robot lost energy. At the run's end it says, on standard output, the
// slots that played and, for the frames the other robot was hurt in,
// whether a fist had fired in that frame or the one before; and it counts
// the frames of a swing, before the first hurt, in which the other robot
// stood in reach while no fist fired (they must not hurt).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chardef/animinstance.h"
#include "chardef/characterdef.h"
#include "chardef/creaturepoi.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/forms/creatureanim.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/states/creaturestate.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "main/playrun_kit.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

const char* const kSlots[] = {"idle", "walk", "run", "jump_launch", "jump_cycle", "jump_land", "punchcombo1",
                              "punchcombo2a", "punchcombo2b", "punchcombo3a", "punchcombo3b", "punchcombo3c",
                              "punchcombo3d", "transformintovehicle", "transformoutofvehicle", "recoil1",
                              "recoil2", "death1"};
constexpr f32 kApart = 2.2f;  // the other robot's distance in front of the player
constexpr f32 kReach = 3.0f;  // a fist's strike sphere reaches a body this close

Creature* g_other;
f32 g_lastEnergy = -1.0f;
u32 g_lastFired;  // the creature frame a fist last fired in (0 none)
bool g_hurtOnce;
std::vector<std::string> g_played;
int g_hurtFrames, g_hurtUnmarked, g_reachUnmarked;
f32 g_firstEnergy = -1.0f;
std::vector<u32> g_swings;

bool Swing(const std::string& slot) { return slot.rfind("punchcombo", 0) == 0; }

std::string PlayingSlot(Creature* c) {
    if (!c->animInstance || c->animInstance->current.group < 0) return "";
    for (const char* s : kSlots)
        if (CreatureSlotGroup(c, CharacterAnimSlotFind(s)) == c->animInstance->current.group) return s;
    return "";
}

bool FistFiredNow(const Creature* c) {
    // A record stamped in this frame holds the frame + 1.
    for (int e : {EVENT_LEFTFIST, EVENT_RIGHTFIST})
        if (c->events[e].stamp == g_creatureFrame + 1) return true;
    return false;
}

void MakeOther(Creature* player) {
    VxVec at{};
    if (!g_shellCreature.position || !g_shellCreature.position(player, &at) || !g_shellCreature.spawnCreature) return;
    const VxAngle h = (VxAngle)player->heading;
    at.x -= VxAngSin(h) * kApart, at.z -= VxAngCos(h) * kApart;  // the robot's forward
    const s32 character = player->characterDef ? player->characterDef->defIndex : -1;
    g_other = g_shellCreature.spawnCreature(character, &at, (u16)(player->heading + 0x8000), nullptr);
    if (!g_other) return;
    g_other->body.physObj.SetSide(player->body.physObj.Side() == 1 ? 2 : 1);
    // The sample's one robot is of a guarded kind, which takes no blow until
    // its guard breaks; the one struck here is of a kind every blow hurts.
    g_other->characterKind = KIND_KETTRIN;
}

// Runs on the main thread after the frame (the level's creatures are not
// being built then).
void Watch() {
    Creature* player = g_gameState.player;
    if (g_gameState.frameCounter != 0 && player) {
        if (!g_other) MakeOther(player);
        const std::string slot = PlayingSlot(player);
        bool seen = false;
        for (const std::string& s : g_played) seen = seen || s == slot;
        if (!slot.empty() && !seen) g_played.push_back(slot);
        const bool fired = FistFiredNow(player);
        if (g_other) {
            const f32 e = CreatureGetEnergy(g_other);
            if (g_firstEnergy < 0.0f) g_firstEnergy = e;
            const bool hurt = g_lastEnergy >= 0.0f && e < g_lastEnergy;
            // Fired in this frame's pose or the last one's: the weapons step
            // strikes with the record while it is current.
            const bool marked = fired || (g_lastFired && g_lastFired + 1 == g_creatureFrame);
            if (hurt) {
                ++g_hurtFrames;
                if (!marked) ++g_hurtUnmarked;
                g_hurtOnce = true;
            }
            VxVec p{}, o{};
            if (!g_hurtOnce && Swing(slot) && !marked && g_shellCreature.position(player, &p) &&
                g_shellCreature.position(g_other, &o) && std::hypot(o.x - p.x, o.z - p.z) < kReach)
                ++g_reachUnmarked;
            g_lastEnergy = e;
        }
        if (fired) g_lastFired = g_creatureFrame;
        for (u32 f : g_swings)
            if (f == g_gameState.frameCounter && player->stateNumber == STATE_MOVE) {
                player->inputRequests |= REQUEST_ATTACK;
                CreatureSetState(player, STATE_PUNCH, nullptr);
            }
    }
}

void Say() {
    std::printf("meleerun: played");
    for (const std::string& s : g_played) std::printf(" %s", s.c_str());
    std::printf("\nmeleerun: other %d; energy %ld to %ld; hurt in %d frames, %d unmarked; %d unmarked swing frames in "
                "reach before\n",
                g_other ? 1 : 0, std::lround(g_firstEnergy), std::lround(g_lastEnergy), g_hurtFrames, g_hurtUnmarked,
                g_reachUnmarked);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    for (const char* p = std::getenv("MELEERUN_SWINGS"); p && *p;) {
        char* end = nullptr;
        const unsigned long f = std::strtoul(p, &end, 10);
        if (end == p) return 1;
        g_swings.push_back((u32)f);
        p = end;
    }
    return PlayRunMain(argc, argv, Watch, Say);
}

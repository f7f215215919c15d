// The game with a watch on the player's death and its way back
// (playrun_kit.h). The scripted keys walk the robot away from the start;
// at level frame 60 the watch deals it a blow of more than its energy, as
// an enemy's would. Each level frame the watch looks for these, in order,
// and says each on standard output with its level frame as it is first
// seen:
//   died      the player is state-locked in its death, and the HUD's
//             game-over screen (not the mission-failed one) is up;
//   prompt    the screen has put up its prompt to go on; the level is
//             paused;
//   down      the death is complete: the player's energy at 0 and its
//             down bit set;
//   restarted the screen has faded out and the game has restarted the
//             level's scripts (the play state's respawn bit is set);
//   remade    a third of a second after the director's reset of the
//             level's parts (the respawn bit cleared again) made the player
//             again where it died: it faces the way it did, and the game
//             camera stands behind it, looking its way;
//   back      a player able to play stands at the start with its full
//             energy, the director has set the mission up again (the
//             clock counting from full, the offer ring offered), the
//             screen has faded back in and the level runs.
// The run's end says how many it reached and where the player was.
#include <cmath>
#include <cstdio>

#include "game/ai/scripts.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/manager/creaturestep.h"
#include "game/creatures/states/creaturestate.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/missiontimer.h"
#include "game/shell/gamestate.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelstate.h"
#include "game/shell/missionshooks.h"
#include "main/playrun_kit.h"
#include "main/playthrough_hud.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

constexpr u32 kBlowFrame = 60;
constexpr f32 kBlow = 100000.0f;
constexpr u32 kRingTaken = 0x2;                   // a ring record's taken flag
constexpr VxVec kStartAt = {0.0f, 0.0f, -6.0f};   // the sample's start

u32 g_levelFrames;
f32 g_fullEnergy;
VuVec g_diedAt;
u32 g_remadeFrames;

// Where a robot faces, on the ground plane: its body matrix's third row
// points behind it.
VuVec Facing(const Creature* c) {
    VuVec f(-c->body.matrix.m[8], 0.0f, -c->body.matrix.m[10]);
    f.Normalise();
    return f;
}
VuVec g_diedFacing;

const char* DirectorState() {
    Scripts* s = Scripts::Instance();
    if (!s || s->directorCount < 1 || !s->directors[0].state) return "";
    const char* name = s->directors[0].state->name;
    return name ? name : "";
}

MissionTimer* Clock() {
    Scripts* s = Scripts::Instance();
    if (!s || s->directorCount < 1) return nullptr;
    MissionModule* m = ModuleManager::FindModule(MissionWordHash("PlazaClock"), &s->directors[0]);
    return m ? static_cast<MissionTimer*>(m) : nullptr;
}

bool Died() {
    Creature* p = g_gameState.player;
    PlaythroughFailedScreen f;
    if (!(p->flags & CREATURE_STATE_LOCK) || p->stateNumber != STATE_DIE) return false;
    if (!PlaythroughFailedScreenRead(&f) || !f.active || f.variant != 0) return false;
    g_diedAt = CreatureGetPosition(p);
    g_diedFacing = Facing(p);
    std::printf("respawnrun: died at %.1f %.1f %.1f, the screen's title %s\n", (double)g_diedAt.x, (double)g_diedAt.y,
                (double)g_diedAt.z, f.title ? f.title : "(none)");
    return true;
}

bool Prompt() {
    PlaythroughFailedScreen f;
    return PlaythroughFailedScreenRead(&f) && f.active && f.promptOpen && LevelStateIsPaused();
}

bool Down() {
    Creature* p = g_gameState.player;
    return !(CreatureGetEnergy(p) > 0.0f) && (p->flags2 & CREATURE_DOWN);
}

bool Restarted() { return (g_gameState.objectiveFlags & OBJECTIVE_RESPAWN_REQUESTED) != 0; }

bool Remade() {
    Creature* p = g_gameState.player;
    const bool reset = !(g_gameState.objectiveFlags & OBJECTIVE_RESPAWN_REQUESTED) &&
                       VxStrICmp(DirectorState(), "Respawn") == 0 && !(p->flags & CREATURE_STATE_LOCK);
    g_remadeFrames = reset ? g_remadeFrames + 1 : 0;
    const VxCamera* camera = VxCameraGetCurrent();
    if (g_remadeFrames < 20 || !camera) return false;
    const VuVec at = CreatureGetPosition(p), facing = Facing(p);
    VuVec back(camera->matrix.m[12] - at.x, 0.0f, camera->matrix.m[14] - at.z);
    back.Normalise();
    VuVec view(camera->matrix.m[8], 0.0f, camera->matrix.m[10]);
    view.Normalise();
    const f32 kept = VxVecDot(&facing, &g_diedFacing), behind = -VxVecDot(&back, &facing),
              along = VxVecDot(&view, &facing);
    std::printf("respawnrun: remade at %.1f %.1f %.1f, its facing against the one it died with %.2f, the camera "
                "behind it %.2f, looking its way %.2f\n",
                (double)at.x, (double)at.y, (double)at.z, (double)kept, (double)behind, (double)along);
    return true;
}

bool Back() {
    Creature* p = g_gameState.player;
    MissionTimer* clock = Clock();
    Beacon* ring = g_gameState.offerRings[0];
    ShellFadeState fade;
    ShellFadeQuery(&fade);
    if ((p->flags & CREATURE_STATE_LOCK) || (p->flags2 & CREATURE_DOWN) || !clock || !ring) return false;
    if (ShellFadeActive(fade) || LevelStateIsPaused()) return false;
    const VuVec at = CreatureGetPosition(p);
    const bool home = std::fabs(at.x - kStartAt.x) < 1.0f && std::fabs(at.z - kStartAt.z) < 1.0f;
    const bool taken = g_shellMission.beaconFlags && (g_shellMission.beaconFlags(ring) & kRingTaken);
    std::printf("respawnrun: back at %.1f %.1f %.1f, energy %.0f of %.0f, the director in %s, the clock at %.1f s, "
                "the ring %s\n",
                (double)at.x, (double)at.y, (double)at.z, (double)CreatureGetEnergy(p), (double)g_fullEnergy,
                DirectorState(), (double)clock->timeLeft, taken ? "taken" : "offered");
    return home && CreatureGetEnergy(p) >= g_fullEnergy && clock->timeLeft > 85.0f && !taken;
}

struct Milestone {
    const char* name;
    bool (*reached)();
};
const Milestone kMilestones[] = {
    {"died", Died}, {"prompt", Prompt}, {"down", Down}, {"restarted", Restarted}, {"remade", Remade}, {"back", Back}};
constexpr int kCount = (int)(sizeof kMilestones / sizeof kMilestones[0]);
int g_next;

void Watch() {
    Creature* p = g_gameState.player;
    if (g_gameState.frameCounter == 0 || !p || (g_levelState.gameFlags & GAME_FLAG_LOADING)) return;
    ++g_levelFrames;
    if (g_levelFrames == 1) g_fullEnergy = CreatureGetEnergy(p);
    if (g_levelFrames == kBlowFrame) {
        const VuVec from = CreatureGetPosition(p).Add(VuVec(0.0f, 1.0f, 2.0f));
        CreatureHitReaction(p, kBlow, 3, from);
    }
    if (g_levelFrames >= kBlowFrame && g_next < kCount && kMilestones[g_next].reached()) {
        std::printf("respawnrun: %s at level frame %u\n", kMilestones[g_next].name, (unsigned)g_levelFrames);
        ++g_next;
    }
    std::fflush(stdout);
}

void Say() {
    if (Creature* p = g_gameState.player) {
        const VuVec at = CreatureGetPosition(p);
        std::printf("respawnrun: at the end the player at %.1f %.1f %.1f, energy %.0f, the director in %s\n",
                    (double)at.x, (double)at.y, (double)at.z, (double)CreatureGetEnergy(p), DirectorState());
    }
    std::printf("respawnrun: reached %d of %d\n", g_next, kCount);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) { return PlayRunMain(argc, argv, Watch, Say); }

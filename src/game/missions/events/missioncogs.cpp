// missioncogs: the cog pickups.
//
// Sequential mode shows one cog at a time with the next on the radar and a
// tracer towards it; all-at-once mode shows every cog as a spinning model,
// marks those within range on the radar and counts the collected ones a
// frame late. A climbing player collects nothing. A list of more than 80
// points keeps its first 80 cogs.
#include "game/missions/events/missioncogs.h"

#include "game/creatures/base/creature.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/events/eventsupport.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelstate.h"
#include "game/shell/recordutil.h"
#include "game/world/records/effectids.h"
#include "gameapi/particle/vxparticleemit.h"
#include "vx2api/vx3d/vxobjdraw.h"
#include "vx2api/vxmath/vxtrig.h"

// Lets the player collect cogs laid out on a level's point list and reports the result in
// progress. ClassCommand stores the list and the mode, which ApplyArgs needs when it copies the
// points and sets the window from first to end. Draw then does the work of each frame: radar,
// effects, models and collection. In sequence the window slides along the list one cog at a time;
// all at once it spans the whole list and activeBits tells which cogs are left.
MISSION_MODULE_CLASS(MissionCogPickups, 0x02c26805);

MissionCogHooks g_missionCogHooks;

namespace {

constexpr u32 kKeySpline = 0x3ca47186;
constexpr u32 kKeyAll = 0x7724778a;
constexpr u32 kKeySequential = 0x50c47bdf;
constexpr u32 kKeyRange = 0x6b3d5998;
constexpr u32 kKeyRadarRange = 0x52b837dc;
constexpr u32 kKeyAgain = 0x9225afce;
constexpr u32 kKeyOn = 0xd49ad6d1;
constexpr u32 kKeyOff = 0xd49a1f83;
constexpr u32 kKeyItemCount = 0x3b881bb4;
constexpr u32 kQueryStart = 0x40c73a04;
constexpr u32 kQueryCurrent = 0xf8748b1a;
constexpr s32 kCogSound = 211;

// The order must match kEffects, because ApplyArgs fills effects by position and Draw picks from
// it by these names.
enum { NODE2, NODE1, NODE3, PICKUP, TRACER };
const char* const kEffects[5] = {"PickNode2", "PickNode1", "PickNode3", "PickNodePickup", "PickNodeTracer"};

}  // namespace

bool MissionCogPickups::ClassCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    switch (hash) {
    case kKeySpline: {
        char name[64];
        ArgCopyString(value, name, sizeof name);
        pointList = LevelFindSpecialEntry(name);
        return true;
    }
    case kKeyAll: cogFlags |= COG_ALL_AT_ONCE; return true;
    case kKeySequential: cogFlags &= ~COG_ALL_AT_ONCE; return true;
    case kKeyRange: {
        const f32 v = EventNumber(value);
        // Kept squared to compare with squared distances: a range of 5 gives 25, the default.
        reachTerm = v * v;
        return true;
    }
    case kKeyRadarRange: {
        const f32 v = EventNumber(value);
        radarRangeSq = v * v;
        radarScale = MissionRadarToRange(v);
        return true;
    }
    case kKeyAgain: {
        // A value n stands for bit 5n + 4, so 2 makes bit 14 active again. The test below keeps
        // the index inside the three words of activeBits: 19 gives 99 and is ignored.
        const s32 k = 5 * CutToInt(EventNumber(value)) + 4;
        if (k >= 0 && k < 96) activeBits[k >> 5] |= 1u << (k & 31);
        return true;
    }
    case kKeyOn:
    case kKeyOff: current = startRequest = 0; return true;
    case kKeyItemCount:
        if (MissionModule* m = ModuleManager::FindModule(HashFromAtLiteral(value), owner))
            if (g_missionCogHooks.sendItemCount) g_missionCogHooks.sendItemCount(m, count, 3);
        return false;
    default: return false;
    }
}

void MissionCogPickups::ApplyArgs() {
    count = EventPointCount(pointList);
    // Without this cut the copy below would run past the end of cogs.
    if (count > COG_MOST) count = COG_MOST;
    for (s32 k = 0; k < count; ++k) {
        // Cog 40, for example, is bit 8 of word 1.
        activeBits[k >> 5] |= 1u << (k & 31);
        const VxVec* p = EventPoint(pointList, k);
        cogs[k] = VuVec(p->x, p->y, p->z);
    }
    LevelFindSpecial(&cogModel, "cog", 0, false);
    for (int i = 0; i < 5; ++i) effects[i] = ParticleFindInSet(kEffects[i], 0);
    // Zero means that no radar range was given; 500 agrees with the default radarRangeSq of
    // 250000.
    if (radarScale == 0.0f) radarScale = MissionRadarToRange(500.0f);
    first = 0;
    tracerTimer = 0.5f;
    // In sequence the window opens with one cog even for an empty list. Its active bit is then
    // clear, so Draw passes over it and progress is not touched.
    end = (cogFlags & COG_ALL_AT_ONCE) ? count : 1;
}

void MissionCogPickups::Draw() {
    const f32 dt = GameFrameTime;
    const bool paused = LevelStateIsPaused() != 0;
    const bool all = (cogFlags & COG_ALL_AT_ONCE) != 0;
    startRequest = 0;
    VxVec p{0.0f, 0.0f, 0.0f};
    const bool havePlayer = EventPlayerPosition(&p);
    Creature* player = g_gameState.player;
    const f32 r = player && g_shellCreature.radius ? g_shellCreature.radius(player) : 0.0f;
    const f32 reach = r * r + reachTerm;
    const bool canCollect = havePlayer && player->stateNumber != CREATURE_STATE_CLIMB;
    if (!paused) {
        spin += dt * 20000.0f;
        // One subtraction is enough as long as a frame adds less than a full turn, about 3.3 s at
        // this speed.
        if (spin > 65535.0f) spin -= 65535.0f;
    }
    const VxAngle angle = (VxAngle)CutToInt(spin);
    s32 collected = 0;
    // end is read again on each pass. When a sequential cog is taken the window moves on, and this
    // same loop goes on to the next cog within the frame.
    for (s32 k = first; k < end && k < COG_MOST; ++k) {
        if (!Active(k)) {
            ++collected;
            continue;
        }
        // The effects and the model sit 2 above the point, while the collection test below
        // measures from the point itself.
        const VxVec q{cogs[k].x, cogs[k].y + 2.0f, cogs[k].z};
        if (!all) {
            if (!paused && k < count - 1 && tracerTimer > 0.0f) {
                tracerTimer -= dt;
                if (tracerTimer <= 0.0f) {
                    // Adding the half second, not assigning it, keeps the overshoot, so the
                    // tracer's pace does not drift with the frame time.
                    tracerTimer += 0.5f;
                    const VxVec d{cogs[k + 1].x - cogs[k].x, cogs[k + 1].y - cogs[k].y, cogs[k + 1].z - cogs[k].z};
                    const f32 len = VxVecLength(&d);
                    if (effects[TRACER] >= 0)
                        VxParticleAddEffectRotated(effects[TRACER], &cogs[k], 15, dt, (s16)VxAngAtan2(len, d.y),
                                                   (s16)VxAngAtan2(d.z, -d.x), nullptr);
                }
            }
            MissionRadarAdd(&cogs[k], cogs[k], 7, 1, 0xFF00FF00, 1.0f);
            if (k < count - 1) MissionRadarAdd(&cogs[k + 1], cogs[k + 1], 5, 0, 0xFF00FF00, 1.0f);
            if (!paused) {
                EventParticles(effects[NODE2], q, 30);
                EventParticles(effects[NODE1], q, 30);
                EventParticles(effects[NODE3], q, 30);
            }
        } else {
            MissionRadarAdd(&radarScale, p, 13, 1, 0x80808080, radarScale);
            if (EventDistSq(p, cogs[k]) < radarRangeSq) MissionRadarAdd(&cogs[k], cogs[k], 0, 1, 0xFF00FF00, 1.0f);
            if (cogModel) {
                VuMtx m = VxMtxIdentity;
                // Each cog is turned 1024 units, 1/64 of a turn, further than the one before it;
                // the mask wraps the sum to 16 bits.
                m.SetRotateY3x3((VxAngle)((k * 1024 + angle) & 0xFFFF));
                VxMtxScaleAxes(&m, 0.33f);
                m.SetTrans(q);
                VxSpecialDraw(static_cast<const VxHSpecial*>(cogModel), &m);
            }
            if (!paused) EventParticles(effects[NODE1], q, 30);
        }
        if (canCollect) {
            const f32 dx = p.x - cogs[k].x, dy = p.y - cogs[k].y, dz = p.z - cogs[k].z;
            // Height counts a quarter: a player 8 above the cog adds 2 squared, which is 4 and
            // well within the default reachTerm of 25.
            if (dx * dx + dz * dz + (0.25f * dy) * (0.25f * dy) < r * r + reach) {
                EventBurst(effects[PICKUP], cogs[k]);
                SfxPlay(kCogSound, 1.0f);
                if (!all) {
                    // With three cogs the window goes from 0-1 to 1-2 to 2-3. Taking the last one
                    // leaves first and end both at 3, which completes the module and empties the
                    // window, so later frames draw nothing.
                    ++first;
                    if (end < count) ++end;
                    if (first >= end) {
                        progress = 1.0f;
                        first = end = 0;
                    }
                } else {
                    // The loop has already passed this cog, so only the next frame adds it to
                    // collected.
                    activeBits[k >> 5] &= ~(1u << (k & 31));
                }
            }
        }
    }
    // The comparison comes first so that an empty list gives 1 and not 0 / 0. One cog of three
    // gives a third.
    if (all) progress = collected >= count ? 1.0f : (f32)collected / (f32)count;
}

f32 MissionCogPickups::GetValue(const u32* words) {
    // Null words are read as query 0, which goes to the base class.
    switch (words ? words[0] : 0) {
    case kQueryStart: return (f32)startRequest;
    case kQueryCurrent: return (f32)current;
    default: return BaseGetValue(words);
    }
}

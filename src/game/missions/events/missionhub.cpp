// missionhub: the sub-mission hub and the Vyrium cubes.
//
// The hub copies the level record's progress block when it is built and
// keeps it up to date; the save writer reads it back through the Module
// Manager. A node offers its sub-mission once per entry (again only after
// the player has been out of it for a second); the offer page buys it when
// the cubes pay, each purchase raising the next price by 20; accepting a
// bought or completed sub-mission raises the start request for one frame.
#include "game/missions/events/missionhub.h"

#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/events/eventsupport.h"
#include "game/missions/manager/missionfactory.h"
#include "game/shell/bonuscontent.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/recordutil.h"
#include "game/shell/specialentry.h"
#include "game/shell/worldhooks.h"
#include "game/world/records/effectids.h"
#include "gameapi/particle/vxparticleemit.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdrawhelp.h"
#include "vx2api/vxmath/vxmtx.h"

// Turns the level's cube and node lists into pickups and purchasable sub-missions. The constructor
// restores the saved progress, and ApplyArgs resolves the lists and models and lifts notReady,
// without which Update and Draw do no hub work. Update handles the nodes: it answers the request
// flags that arrive in g_gameState and raises the start request. Draw does more than draw: it
// advances the fade that Update waits for, and it collects the cubes. Progress lives both in
// hubProgress, which is saved, and in g_gameState, so changes must reach both.
MISSION_MODULE_CLASS(MissionSubMissionHub, 0x77c5a7ae);

namespace {

constexpr u32 kKeyCubes = 0x84c95648;
constexpr u32 kKeyNodes = 0xaa773552;
constexpr u32 kKeyKind = 0x7cbce79b;
constexpr u32 kKeyOn = 0xd49ad6d1;
constexpr u32 kKeyOff = 0xd49a1f83;
constexpr u32 kKeyComplete = 0x9225afce;
constexpr u32 kQueryStart = 0x40c73a04;
constexpr u32 kQueryCurrent = 0xf8748b1a;
constexpr u32 kBonusSubmission = 1;
constexpr u32 kBonusCubes = 9;
constexpr s32 kCubeSound = 211;

// These index kEffects and the effects array, which ApplyArgs fills in the same order, so a
// reordering must be made in both.
enum { PICKUP2, PICKUP1, PICKUP3, PICKUP_PICKUP };
const char* const kEffects[8] = {"Pickup2", "Pickup1", "Pickup3", "PickupPickup",
                                 "PickupTracer", "PickupCollect1", "PickupCollect2", "PickupCollect3"};
// Draw picks by node state from the first three: 0 until bought, 1 when bought, 2 when completed.
const char* const kModels[6] = {"cubeSidesBlue", "cubeSidesRed", "cubeSidesGreen",
                                "cubeSidesBlue", "cubeSidesBlue", "cubeSidesBlue"};

s32 MarkerOfKind(u32 kind) {
    switch (kind) {
    case 0xceb55898: return 8;   // Hunt
    case 0x5edc611f: return 9;   // Scavenger
    case 0xcf081989: return 10;  // Sumo
    case 0xa272902d: return 11;  // Attack
    case 0xcefea8e6: return 13;  // Race
    default: return 12;          // destruction
    }
}

// Yields a squared distance, 2r² + 9, to be compared with squared distances without a root. A
// radius of 2 gives 17, about 4.1 units; with no player or no radius hook it is 9, or 3 units.
f32 Reach(Creature* player) {
    const f32 r = player && g_shellCreature.radius ? g_shellCreature.radius(player) : 0.0f;
    return r * r + (r * r + 9.0f);
}

const VxHSpecial* H(ShellSpecial s) { return static_cast<const VxHSpecial*>(s); }

void BonusUnit(u32 kind) {
    if (BonusContent* b = BonusContentGet()) b->AddProgress(kind);
}

const SubMissionProgress* HubProgress(MissionSubMissionHub* hub) { return hub ? &hub->hubProgress : nullptr; }

}  // namespace

// Node n has bits 2n and 2n+1, so node 2 is read from bits 4 and 5. The index wraps at four, which
// keeps the shift below 8.
u32 SubMissionGetState(u32 states, int n) { return (states >> (2 * (n & 3))) & 3; }

void SubMissionSetState(u32* states, int n, u32 state) {
    const int shift = 2 * (n & 3);
    *states = (*states & ~(3u << shift)) | ((state & 3) << shift);
}

// The bit is the guard: a second call for the same cube returns before any count moves. Cube 99 is
// word 3, bit 3. The hub's own cubesCollected is not touched here, so the caller must raise it.
void CubeProgressCollect(SubMissionProgress* progress, int i) {
    if (!progress || i < 0 || i >= HUB_CUBES) return;
    const u32 bit = 1u << (i & 31);
    if (progress->cubeBits[i >> 5] & bit) return;
    progress->cubeBits[i >> 5] |= bit;
    ++progress->cubeTotal;
    ++g_gameState.collectedCubes;
    BonusUnit(kBonusCubes);
}

MissionSubMissionHub::MissionSubMissionHub() {
    if (g_currentLevel) {
        for (int i = 0; i < 4; ++i) hubProgress.cubeBits[i] = g_currentLevel->subMissionBits[i];
        hubProgress.cubeTotal = g_currentLevel->subMissionBits[4];
        hubProgress.states = g_currentLevel->challengeRatings;
    }
    hubProgress.cubeBits[3] &= 0xF;  // bits 100..127 name no cube
    g_gameState.subMissionHash = 0;
    g_gameState.challengeStates = hubProgress.states;
    // The price is not stored but rebuilt from the states: it starts at 20, and two nodes bought
    // or completed make it 60.
    for (int n = 0; n < HUB_NODES; ++n)
        if (State(n) >= SUBMISSION_BOUGHT) cubesRequired += HUB_PRICE_STEP;
    // Counted from the bits rather than taken from cubeTotal, so the five cubes of a reveal
    // request, which set no bit, are gone in the next hub.
    for (int i = 0; i < HUB_CUBES; ++i) cubesCollected += (hubProgress.cubeBits[i >> 5] >> (i & 31)) & 1;
    g_gameState.collectedCubes = cubesCollected;
}

void MissionSubMissionHub::ApplyArgs() {
    // The counts must match exactly, since bits, spots and kinds are all indexed by list position.
    // Otherwise notReady stays 1 and GetValue answers 0.
    if (EventPointCount(cubeList) != HUB_CUBES || EventPointCount(nodeList) != HUB_NODES) return;
    notReady = 0;
    for (int i = 0; i < HUB_CUBES; ++i) {
        const VxVec* p = EventPoint(cubeList, i);
        BuildingInstance* b = g_shellWorld.buildingAt ? g_shellWorld.buildingAt(p) : nullptr;
        // A cube in a building remembers the part that holds it. One outside gets a starting angle
        // by index, wrapping at 16 bits, so neighbours do not turn in step: cube 29 starts at
        // 66700 - 65536 = 1164.
        cubeSpots[i] = b ? HubCubeSpot{b, EventBuildingPart(b, *p), 0} : HubCubeSpot{nullptr, -1, (u16)(i * 2300)};
    }
    for (int i = 0; i < 8; ++i) effects[i] = ParticleFindInSet(kEffects[i], 0);
    LevelFindSpecial(&cubeModel, "vyriumCubePickup", 0, false);
    LevelFindSpecial(&frameModel, "cubeFrame", 0, false);
    for (int i = 0; i < 6; ++i) LevelFindSpecial(&sideModels[i], kModels[i], 0, false);
}

// Writes both copies: the hub's own is the one saved, while the offer in Update reads the play
// state's.
void MissionSubMissionHub::SetState(int i, u32 state) {
    SubMissionSetState(&hubProgress.states, i, state);
    SubMissionSetState(&g_gameState.challengeStates, i, state);
}

bool MissionSubMissionHub::ClassCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    char name[64];
    switch (hash) {
    case kKeyCubes:
    case kKeyNodes:
        ArgCopyString(value, name, sizeof name);
        (hash == kKeyCubes ? cubeList : nodeList) = LevelFindSpecialEntry(name);
        return true;
    case kKeyKind:
        kinds[kindCount] = HashFromAtLiteral(value);
        MissionHudChallengeKind(kindCount, kinds[kindCount]);
        // Holding the count at 3 keeps the next write inside the four slots.
        if (++kindCount > 3) kindCount = 3;
        return false;
    case kKeyOn:
        // Only the first switch-on starts the delay. Switching off leaves enabled set, so a later
        // switch-on resumes at once with the fade as it stood.
        if (!enabled) {
            enabled = 1;
            startDelay = 0.1f;
        }
        hubFlags |= HUB_ACTIVE;
        current = startRequest = 0;
        return true;
    case kKeyOff:
        hubFlags &= ~HUB_ACTIVE;
        current = startRequest = 0;
        return true;
    case kKeyComplete: {
        f32 n = 0.0f;
        ArgReadFloatOrMax(value, &n);
        // Sub-missions are numbered from one and wrap: 1 gives node 0, 5 gives node 0 again, and 0
        // gives node 3.
        const int i = (CutToInt(n) - 1) & 3;
        if (State(i) != SUBMISSION_COMPLETED) BonusUnit(kBonusSubmission);
        SetState(i, SUBMISSION_COMPLETED);
        MissionHudShowScreen(HUD_SCREEN_SUBMISSION_COMPLETE, true, 0);
        return false;
    }
    default: return false;
    }
}

bool MissionSubMissionHub::InsideNode(int i, const VxVec& p, f32 reach) const {
    const VxVec* n = EventPoint(nodeList, i);
    if (!n) return false;
    const f32 dx = p.x - n->x, dy = p.y - n->y, dz = p.z - n->z;
    // The height difference is quartered before squaring, so the zone reaches four times as far up
    // and down as it does sideways.
    return dx * dx + dz * dz + (0.25f * dy) * (0.25f * dy) < reach;
}

void MissionSubMissionHub::Update() {
    // Cleared before any early return, so a request lasts until the next update even if the hub is
    // switched off or has no player.
    startRequest = 0;
    if (!enabled || startDelay > 0.0f) {
        if (!LevelStateIsPaused()) startDelay -= GameFrameTime;
        return;
    }
    if (notReady || !(hubFlags & HUB_ACTIVE)) return;
    VxVec p;
    if (!EventPlayerPosition(&p)) return BaseUpdate();
    const f32 reach = Reach(g_gameState.player);
    if (offerDelay > 0.0f) offerDelay -= GameFrameTime;
    if (g_gameState.flags & HUB_FLAG_REVEAL) {
        cubesCollected += 5;
        g_gameState.flags &= ~HUB_FLAG_REVEAL;
        g_gameState.collectedCubes = cubesCollected;
        MissionHudSubMissionCounter(true, false);
        showAll ^= 1;
    }
    for (int i = 0; i < EventPointCount(nodeList) && i < HUB_NODES; ++i) {
        // The fade moves only in Draw, so nodes stay unresponsive until the hub has been drawn for
        // about two seconds.
        if (fade < 1.0f || !InsideNode(i, p, reach)) continue;
        if (State(i) == SUBMISSION_NOT_FOUND) SetState(i, SUBMISSION_FOUND);
        // Taken before the purchase below is handled. A node that was too dear at this point stays
        // locked for the rest of this update, even if it becomes bought.
        const bool locked = State(i) <= SUBMISSION_FOUND && cubesCollected < cubesRequired;
        if (offerDelay <= 0.0f && g_gameState.buttonLockTimer <= 0.0f) {
            // Drops an acceptance left from earlier, so that it cannot start the node now being
            // offered.
            g_gameState.flags &= ~HUB_FLAG_ACCEPTED;
            const u32 s = SubMissionGetState(g_gameState.challengeStates, i);
            MissionHudOffer(kinds[i], cubesRequired, s >= SUBMISSION_BOUGHT, s == SUBMISSION_COMPLETED);
        }
        // The purchase and acceptance flags are looked at only while the player is inside a node,
        // which is how they find the node they belong to.
        if (g_gameState.flags & HUB_FLAG_BOUGHT) {
            if (State(i) <= SUBMISSION_FOUND) {
                cubesRequired += HUB_PRICE_STEP;
                SetState(i, SUBMISSION_BOUGHT);
            }
            g_gameState.flags &= ~HUB_FLAG_BOUGHT;
        }
        if (g_gameState.flags & HUB_FLAG_ACCEPTED) {
            g_gameState.flags &= ~HUB_FLAG_ACCEPTED;
            if (State(i) >= SUBMISSION_BOUGHT && !locked) {
                // Numbered from one, because 0 means that no sub-mission is current.
                current = i + 1;
                g_gameState.subMissionHash = kinds[i];
                startRequest = 1;
            }
        }
        // Renewed on every update inside a node, so it can run out only while the player is
        // outside. All nodes share this one delay.
        offerDelay = 1.0f;
    }
    for (int i = 0; i < EventPointCount(nodeList) && i < HUB_NODES; ++i) {
        const VxVec* n = EventPoint(nodeList, i);
        const u32 s = State(i);
        if (s == SUBMISSION_NOT_FOUND && !showAll) continue;
        // A completed node passes its point's address and any other the address one word further
        // on, so the two kinds of mark are told apart.
        if (s == SUBMISSION_COMPLETED) MissionRadarAdd(n, *n, 0, showAll, 0xFFFF0000, 1.0f);
        else MissionRadarAdd(reinterpret_cast<const u32*>(n) + 1, *n, 0, showAll, 0xFFFF4040, 1.0f);
    }
    BaseUpdate();
}

void MissionSubMissionHub::Draw() {
    if (!enabled || startDelay > 0.0f) return;
    const f32 dt = GameFrameTime;
    // Rises by half per second, so the full fade takes two seconds. It runs before the test below
    // and therefore also while the hub is switched off.
    if (fade < 1.0f) {
        fade += 0.5f * dt;
        if (fade > 1.0f) fade = 1.0f;
    }
    if (notReady || !(hubFlags & HUB_ACTIVE)) return;
    const bool paused = LevelStateIsPaused() != 0;
    VxVec p{0.0f, 0.0f, 0.0f};
    const bool player = EventPlayerPosition(&p);
    const f32 reach = Reach(g_gameState.player);
    VxVec camera{0.0f, 0.0f, 0.0f};
    VxCameraGetPosition(&camera);
    for (int i = 0; i < EventPointCount(cubeList) && i < HUB_CUBES; ++i) {
        if ((hubProgress.cubeBits[i >> 5] >> (i & 31)) & 1) continue;
        const VxVec* c = EventPoint(cubeList, i);
        const VxVec q{c->x, c->y + 2.0f, c->z};
        const f32 d2 = EventDistSq(camera, q);
        // Beyond 300 units from the camera a cube is neither drawn nor tested, so a wrecked hiding
        // place counts only once the camera is nearer.
        if (d2 >= 90000.0f) continue;
        if (showAll && d2 < 62500.0f) MissionRadarAdd(c, q, 0, 0, 0x7F000050, 1.0f);
        HubCubeSpot& spot = cubeSpots[i];
        VuMtx m = VxMtxIdentity;
        m.SetRotateY3x3((VxAngle)spot.spin);
        // 10000 steps a second of the 65536 in a turn, about 6.6 seconds for each. The cast wraps
        // the angle.
        if (!paused) spot.spin = (u16)(spot.spin + CutToInt(dt * 10000.0f));
        m.SetTrans(q);
        if (!paused) EventParticles(effects[PICKUP1], q, 30);
        if (cubeModel) VxSpecialDrawFaded(H(cubeModel), &m, fade);
        if (fade >= 1.0f && player) {
            const f32 dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
            // Tested against the raised position where the cube is drawn, with height halved, so
            // the touch reaches twice as far vertically.
            if (dx * dx + dz * dz + (0.5f * dy) * (0.5f * dy) < reach) {
                EventBurst(effects[PICKUP_PICKUP], q);
                CubeProgressCollect(&hubProgress, i);
                MissionHudSubMissionCounter(true, false);
                SfxPlay(kCubeSound, 1.0f);
                ++cubesCollected;
                // Skips the wreck test, which would raise cubesCollected a second time for the
                // same cube.
                continue;
            }
        }
        // A cube hidden in a building is won by wrecking the part that holds it.
        if (EventBuildingPartWrecked(spot.building, spot.face)) {
            CubeProgressCollect(&hubProgress, i);
            ++cubesCollected;
        }
    }
    if (!paused) {
        nodeAngle += CutToInt(dt * 10000.0f);
        if (nodeAngle >= 65536) nodeAngle -= 65536;
    }
    for (int i = 0; i < EventPointCount(nodeList) && i < HUB_NODES; ++i) {
        const VxVec* n = EventPoint(nodeList, i);
        // Measured from the player, not the camera: nodes are drawn within 200 units.
        if (EventDistSq(p, *n) >= 40000.0f) continue;
        VuMtx m = VxMtxIdentity;
        const VxVec two{2.0f, 2.0f, 2.0f};
        VxMtxSetScale(&m, &two);
        // Each node runs 8000 steps ahead of the one before it, and the mask keeps the sum within
        // one turn.
        VxMtxPreRotateY(&m, (VxAngle)((i * 8000 + nodeAngle) & 0xFFFF));
        const VxVec at{n->x, n->y + 3.5f, n->z};
        m.SetTrans(at);
        if (frameModel) VxSpecialDrawFaded(H(frameModel), &m, fade);
        const u32 s = State(i);
        const ShellSpecial side = sideModels[s == SUBMISSION_BOUGHT ? 1 : (s == SUBMISSION_COMPLETED ? 2 : 0)];
        if (side) VxSpecialDrawFaded(H(side), &m, fade);
        const f32 dist = VxVecDistNoDiff(&camera, &at);
        MissionMarker(7, at, dist, 1.9f, 1.0f, 1.0f, 0, 0, 1.0f);
        MissionMarker(MarkerOfKind(kinds[i]), at, dist, 1.9f, 1.0f, 1.0f, 0, 0, 1.0f);
    }
}

// Null words are treated as key 0 and go to the base class.
f32 MissionSubMissionHub::GetValue(const u32* words) {
    if (notReady) return 0.0f;
    switch (words ? words[0] : 0) {
    case kQueryStart: return (f32)startRequest;
    case kQueryCurrent: return (f32)current;
    default: return BaseGetValue(words);
    }
}

// The hook hands out a pointer to the hub's live block, not a copy, so it is valid only as long as
// the hub exists.
void MissionSubMissionHubInstall() { g_moduleManagerClassHooks.hubProgress = HubProgress; }

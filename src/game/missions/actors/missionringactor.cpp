// missionringactor: the rings that offer the level's sub-missions.
//
// A ring is locked until the level record's count of completed rings
// reaches it; the next one to play is the current ring (green blip and the
// beacon model), completed rings stay in yellow. Entering a ring's radius
// offers its mission once per entry. The play state holds pointers to the
// four ring records and marks a ring taken when its mission is accepted;
// a taken ring fades out. The actor never spawns.
#include "game/missions/actors/missionringactor.h"

#include "game/creatures/base/creature.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/bonuscontent.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/locator.h"
#include "game/shell/missionshooks.h"
#include "game/shell/namehash.h"
#include "game/shell/recordutil.h"
#include "gameapi/particle/vxparticleemit.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdrawhelp.h"
#include "vx2api/vxcore/vxtext.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxscalar.h"

// Keeps a fixed array of four rings whose flag words carry their state. Script commands add and
// describe rings, and MarkProgress derives the locked, completed and current flags from the level
// record. Update tests the player against the rings, adds radar blips and works out the fades and
// facing that Draw later reads. The play state holds the same records as Beacon pointers and
// changes them through the hooks set at the end, so a ring's address must stay valid until Release
// removes it.
MISSION_MODULE_CLASS(MissionRingActor, 0xadf0882b);

namespace {

constexpr u32 kCmdAddYellow = 0xe7b33772;
constexpr u32 kCmdAdd = 0x22fe9854;
constexpr u32 kCmdComplete = 0x9225afce;
constexpr u32 kCmdUntakeNamed = 0xdb0ade9e;
constexpr u32 kCmdUntakeAll = 0x33dd5068;
constexpr u32 kCmdClearTaken = 0x7d2867c9;
constexpr u32 kCmdEnable = 0x7a256e68;
constexpr u32 kCmdShow = 0xd49ad6d1;
constexpr u32 kCmdHide = 0xd49a1f83;
constexpr u32 kQueryAnyTaken = 0x7ba39d24;

constexpr s32 kBlipCurrent = 22;
constexpr u32 kBlipCurrentColour = 0xFF00FF00;
constexpr s32 kBlipCompleted = 23;
constexpr u32 kBlipCompletedColour = 0x7F00FFFF;
constexpr f32 kSpinPerSecond = 45.0f;
constexpr f32 kPulseRate = 0.8f;

// The word commands, by their name hashes.
struct Words {
    u32 placement = NameHash("Placement");
    u32 radius = NameHash("Radius");
    u32 title = NameHash("Title");
    u32 description = NameHash("description");
    u32 current = NameHash("Current");
    u32 unlock = NameHash("Unlock");
    u32 disable = NameHash("Disable");
};
// Built on the first call, so the hashes do not depend on the order in which global objects are
// set up.
const Words& W() {
    static const Words w;
    return w;
}

// The local buffer holds just the lookup key, cut to its 64 bytes; the ring keeps the pointer that
// the text lookup returns.
const char* Text(const char* value) {
    char label[64];
    ArgCopyString(value, label, sizeof label);
    return static_cast<const char*>(VxTextGet(label));
}

// Swings the pulse between 0.2 and 1, turning at each end. The step is per call, and Update calls
// this twice a frame for a ring in full view, so 0.2 to 1 takes 0.8 / (2 x 0.8) = half a second. A
// pulse of 0 from Start is lifted to 0.2 at once.
void Bounce(OfferRing* r) {
    r->pulse += GameFrameTime * r->pulseDirection * kPulseRate;
    if (r->pulse >= 1.0f) {
        r->pulse = 1.0f;
        r->pulseDirection = -1.0f;
    } else if (r->pulse < 0.2f) {
        r->pulse = 0.2f;
        r->pulseDirection = 1.0f;
    }
}

// Moves both fades a step towards 0, so it has to be called each frame until they get there.
void FadeOut(OfferRing* r) {
    SeekFloat(&r->nearFade, 0.0f, SEEK_0_1);
    SeekFloat(&r->farFade, 0.0f, SEEK_0_1);
}

// An unset hook counts as not busy.
bool GuiBusy() { return g_shellFrontend.frontEndTransition && g_shellFrontend.frontEndTransition(); }

// The ring's facing: towards the camera, flattened, the ring's axis up.
void Face(OfferRing* r, const VxVec& cameraPos, const VxVec& cameraForward) {
    // Runs from the camera to the ring, with the height difference dropped.
    VxVec d{r->position.x - cameraPos.x, 0.0f, r->position.z - cameraPos.z};
    f32 len = VxSqrt(d.x * d.x + d.z * d.z);
    // With the camera straight above or below the ring there is no flat direction, so the camera's
    // own forward is used. If that is vertical too, +z is taken, which avoids a division by zero.
    if (len == 0.0f) {
        d = VxVec{cameraForward.x, 0.0f, cameraForward.z};
        len = VxSqrt(d.x * d.x + d.z * d.z);
    }
    if (len > 0.0f) d = VxVec{d.x / len, 0.0f, d.z / len};
    else d = VxVec{0.0f, 0.0f, 1.0f};
    const VxVec up{r->axis.x, r->axis.y, r->axis.z};
    // side = up x forward
    const VxVec side{up.y * d.z - up.z * d.y, up.z * d.x - up.x * d.z, up.x * d.y - up.y * d.x};
    // Side, up and forward become the first three matrix rows in Draw. An upright axis with
    // forward (0, 0, 1) gives side (1, 0, 0).
    r->facing[0] = VuVec(side.x, side.y, side.z);
    r->facing[1] = VuVec(up.x, up.y, up.z);
    r->facing[2] = VuVec(d.x, d.y, d.z);
}

}  // namespace

// A null actor or an index outside the four rings reads as no flags.
u32 MissionRingFlags(MissionRingActor* actor, int ring) {
    return actor && ring >= 0 && ring < MISSION_RINGS ? actor->rings[ring].flags : 0;
}

MissionRingActor::MissionRingActor() {
    maxAlive = 0;
    maxTotal = MISSION_ACTOR_NO_LIMIT;
}

void MissionRingActor::Init() {
    MissionActor::Init();
    // Draw skips an effect whose index is negative and a beacon that was not found.
    greenEffect = ParticleFind("GreenRing");
    yellowEffect = ParticleFind("YellowRing");
    LevelFindSpecial(&beacon, "Beacon", 0, false);
}

// Clears what belongs to one run. Names, places and the locked, completed and current flags stay,
// since the commands that set them are not sent again here.
void MissionRingActor::Start() {
    for (OfferRing& r : rings) {
        r.spin = VxRandFloat();
        r.pulseDirection = 1.0f;
        r.flags &= ~RING_TAKEN;
        r.pulse = 0.0f;
        r.fadeTimer = 0.0f;
    }
    MissionActor::Start();
}

// Matches by address, so entries that point at another actor's rings are left alone.
void MissionRingActor::Release() {
    // The play state must not keep records of a module that is gone.
    for (Beacon*& b : g_gameState.offerRings)
        for (OfferRing& r : rings)
            if (b == RingAsBeacon(&r)) b = nullptr;
    MissionActor::Release();
}

// The base handling runs first; the creature may be null.
void MissionRingActor::OnSpawned(Creature* creature) {
    MissionActor::OnSpawned(creature);
    if (creature) creature->flags2 |= CREATURE_MISSION_STEP;
}

// Ring words are tried first, then the spawner's, and the base parser gets what neither took.
void MissionRingActor::ParseArg(const char* text) {
    const u32 hash = HashFromAtLiteral(text);
    if (HandleRingCommand(text, hash) || HandleSpawnerCommand(text, hash)) return;
    BaseParseArg(text);
}

bool MissionRingActor::ClassHandleCommand(const char* text, u32 hash) {
    return HandleRingCommand(text, hash) || MissionActor::ClassHandleCommand(text, hash);
}

// Searches only rings that were added, so a blank record cannot match. With duplicate names the
// first one wins.
OfferRing* MissionRingActor::FindRing(u32 hash) {
    for (int i = 0; i < ringCount && i < MISSION_RINGS; ++i)
        if (rings[i].nameHash == hash) return &rings[i];
    return nullptr;
}

// With n rings done, rings below n are completed, rings up to n are unlocked, and ring n is
// current. For n = 2, rings 0 and 1 are completed, 2 is current and 3 keeps its lock; for n = 4
// none is current. Without a level record n is 0. Completed flags are only added and locks only
// removed, but the current flag is worked out afresh, which overrides an earlier choice by
// command.
void MissionRingActor::MarkProgress() {
    const s32 n = g_currentLevel ? g_currentLevel->objectivesDone : 0;
    for (int k = 0; k < MISSION_RINGS; ++k) {
        OfferRing& r = rings[k];
        if (n >= k + 1) r.flags |= RING_COMPLETED;
        if (n >= k) r.flags &= ~RING_LOCKED;
        r.flags &= ~RING_CURRENT;
        g_gameState.offerRings[k] = RingAsBeacon(&r);
    }
    if (n >= 0 && n < MISSION_RINGS) rings[n].flags |= RING_CURRENT;
}

// Returns true when the word belongs to the rings, even if nothing could be done with it; false
// passes the text on. Placement, radius, title and description apply to the ring added last, so
// they must follow its add command.
bool MissionRingActor::HandleRingCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    OfferRing* last = ringCount > 0 && ringCount <= MISSION_RINGS ? &rings[ringCount - 1] : nullptr;
    const Words& w = W();
    switch (hash) {
    case kCmdAddYellow:
    case kCmdAdd: {
        // Four records only: a fifth ring is not taken.
        if (ringCount >= MISSION_RINGS) return true;
        OfferRing& r = rings[ringCount];
        if (hash == kCmdAddYellow) r.flags |= RING_YELLOW;
        // Wiped first because MarkProgress, called below, sets both again where the level record
        // calls for them.
        r.flags &= ~(RING_COMPLETED | RING_CURRENT);
        r.nameHash = MissionWordHash(value);
        ++ringCount;
        MarkProgress();
        return true;
    }
    case kCmdComplete:
        if (OfferRing* r = FindRing(MissionWordHash(value))) {
            // Tested before the flag is set: a ring that was completed already counts as a replay
            // for the bonus, a first completion does not.
            if (r->flags & RING_COMPLETED)
                if (BonusContent* bonus = BonusContentGet()) bonus->AddProgress(BONUS_KIND_REPLAY_MISSIONS);
            r->flags = (r->flags & ~RING_TAKEN) | RING_COMPLETED;
        }
        return true;
    case kCmdUntakeNamed: {
        const u32 name = MissionWordHash(value);
        // Unlike FindRing, this clears every added ring that has the name.
        for (int i = 0; i < ringCount && i < MISSION_RINGS; ++i)
            if (rings[i].nameHash == name) rings[i].flags &= ~RING_TAKEN;
        return true;
    }
    // Also drops the ringTaken latch. The untake-all command alone leaves the latch, so the
    // any-taken query goes on reading 1.
    case kCmdClearTaken: ringTaken = 0; [[fallthrough]];
    case kCmdUntakeAll:
        for (OfferRing& r : rings) r.flags &= ~RING_TAKEN;
        return true;
    case kCmdEnable: flags &= ~(MODULE_STOPPED | MODULE_HIDDEN); return true;
    case kCmdShow: visible = 1; return true;
    case kCmdHide: visible = 0; return true;
    default: break;
    }
    // A zero hash is no ring word, so the text goes on to the next handler.
    if (hash == 0) return false;
    if (hash == w.placement) {
        if (!last) return true;
        LocatorTransform t;
        LocatorTransformInit(&t);
        // If the locator is missing the ring keeps its old position, yet it is still marked as
        // placed and given an upright axis.
        if (LocatorGetTransform(&t, MissionWordHash(value)))
            last->position = VuVec(t.matrix.m[12], t.matrix.m[13], t.matrix.m[14]);
        last->flags |= RING_PLACED;
        last->axis = VuVec(0.0f, 1.0f, 0.0f);
        return true;
    }
    if (hash == w.radius) {
        if (!last) return true;
        f32 r = 0.0f;
        ArgReadFloatOrMax(value, &r);
        // A radius drives the offer test: a broken one leaves the ring as it was.
        if (r == r && r >= 0.0f) last->radius = r;
        return true;
    }
    if (hash == w.title || hash == w.description) {
        if (last) (hash == w.title ? last->title : last->description) = Text(value);
        return true;
    }
    if (hash == w.current || hash == w.unlock) {
        OfferRing* r = FindRing(MissionWordHash(value));
        if (!r) return true;
        // "Current" moves the current flag in any case, while "Unlock" moves it only if the ring
        // was locked. The lock must therefore be read here, before it is cleared below.
        const bool makeCurrent = hash == w.current || (r->flags & RING_LOCKED);
        if (makeCurrent) {
            for (OfferRing& o : rings) o.flags &= ~RING_CURRENT;
            r->flags |= RING_CURRENT;
        }
        if (hash == w.unlock) r->flags &= ~RING_LOCKED;
        return true;
    }
    if (hash == w.disable) {
        // The enable command clears these same two flags but does not bring back the taken marks
        // removed here.
        flags |= MODULE_STOPPED | MODULE_HIDDEN;
        for (OfferRing& r : rings) r.flags &= ~RING_TAKEN;
        return true;
    }
    return false;
}

f32 MissionRingActor::GetValue(const u32* words) {
    // While the level is being left, every query reads 0, so a ring taken just before is not
    // reported.
    if (g_levelState.levelExitRequest || g_levelState.levelExitDelay > 0.0f) return 0.0f;
    const u32 q = words ? words[0] : 0;
    // Ring names are tried before the built-in queries.
    if (OfferRing* r = FindRing(q)) return r->flags & RING_TAKEN ? 1.0f : 0.0f;
    if (q == kQueryAnyTaken) return ringTaken ? 1.0f : 0.0f;
    // Answers for the first ring alone.
    if (q == MISSION_QUERY_END) return rings[0].flags & RING_TAKEN ? 1.0f : 0.0f;
    return MissionActor::GetValue(words);
}

void MissionRingActor::Update() {
    // A pause or a front-end transition freezes the ring work, but the base update at the end
    // still runs.
    if (!GuiBusy() && !LevelStateIsPaused()) {
        const f32 dt = GameFrameTime;
        // Settled over all rings before the main loop, so one taken or fading ring holds back
        // offers from the others whatever their order.
        bool blocked = false;
        for (const OfferRing& r : rings)
            if ((r.flags & RING_TAKEN) || r.fadeTimer > 0.0f) blocked = true;
        VxVec player{};
        const bool havePlayer = MissionCreaturePosition(g_gameState.player, &player);
        const VxCamera* cam = VxCameraGetCurrent();
        VxVec camPos{}, camFwd{0.0f, 0.0f, 1.0f};
        if (cam) {
            camPos = VxVec{cam->matrix.m[12], cam->matrix.m[13], cam->matrix.m[14]};
            camFwd = VxVec{cam->matrix.m[8], cam->matrix.m[9], cam->matrix.m[10]};
        }
        for (int i = 0; i < MISSION_RINGS; ++i) {
            OfferRing& r = rings[i];
            // The countdown runs even while the rings are hidden. It ends early once the near
            // effect is almost gone, and the timer is set to exactly 0 because later tests ask for
            // more than 0.
            if ((r.flags & RING_TAKEN) && r.fadeTimer > 0.0f) {
                r.fadeTimer -= dt;
                FadeOut(&r);
                if (r.fadeTimer <= 0.0f || r.nearFade < 0.02f) r.fadeTimer = 0.0f;
            }
            if (!visible) {
                FadeOut(&r);
                continue;
            }
            // A latch: it stays set after the ring itself is untaken.
            if (r.flags & RING_TAKEN) ringTaken = 1;
            if (!(r.flags & (RING_TAKEN | RING_LOCKED))) {
                Bounce(&r);
                r.spin += dt * kSpinPerSecond;
                if (r.spin > 360.0f) r.spin -= 360.0f;
                // The offer test ignores height and compares squares, so a radius of 5 is tested
                // against 25. The comparison is strict, so a radius of 0 never offers.
                const f32 dx = player.x - r.position.x, dz = player.z - r.position.z;
                if (havePlayer && dx * dx + dz * dz < r.radius * r.radius) {
                    if (!(r.flags & RING_INSIDE) && !blocked && g_gameState.missionOfferTimer <= 0.0f)
                        g_gameState.OfferMission(RingAsBeacon(&r));
                    // Set even when no offer was made. A player who walks in while offers are held
                    // back must leave and enter again to get one.
                    r.flags |= RING_INSIDE;
                } else {
                    r.flags &= ~RING_INSIDE;
                }
            } else {
                // This is the module's own flag word, not the ring's r.flags.
                flags |= MODULE_FINISHED;
            }
            const VxVec at{r.position.x, r.position.y, r.position.z};
            // Added before the skip below, so a locked or fading ring can still have its blip.
            // Current wins over completed when both are set.
            if (r.flags & RING_CURRENT) MissionRadarAdd(&r, at, kBlipCurrent, 0, kBlipCurrentColour, 1.0f);
            else if (r.flags & RING_COMPLETED) MissionRadarAdd(&r, at, kBlipCompleted, 0, kBlipCompletedColour, 0.82f);
            if ((r.flags & (RING_LOCKED | RING_TAKEN)) || r.fadeTimer > 0.0f) {
                FadeOut(&r);
                continue;
            }
            Bounce(&r);
            Face(&r, camPos, camFwd);
            // Unlike the offer test, this distance includes height and is measured from the
            // camera.
            const f32 cx = camPos.x - r.position.x, cy = camPos.y - r.position.y, cz = camPos.z - r.position.z;
            const f32 d2 = cx * cx + cy * cy + cz * cz;
            // Cross-fades by squared distance: the beacon model grows with distance while the
            // particle ring dies away. At d2 = 18000, about 134 units, farFade is 0.2 + 0.8 x 0.5
            // = 0.6 before the pulse, and nearFade is 0.5.
            r.farFade = d2 < 400.0f ? 0.0f : d2 <= 90000.0f ? 0.2f + 0.8f * (d2 - 1000.0f) / 34000.0f : 1.0f;
            r.farFade *= r.pulse;
            r.nearFade = d2 < 1000.0f ? 1.0f : d2 <= 35000.0f ? 1.0f - (d2 - 1000.0f) / 34000.0f : 0.0f;
        }
        // Runs after the loop, so the unlocked rings are first treated as open in the next update.
        if (g_levelState.debugBits & DEBUG_UNLOCK_ALL)
            for (OfferRing& r : rings) r.flags &= ~RING_LOCKED;
    }
    MissionActor::Update();
}

// Draws from the fades and facing that Update left behind and changes no ring. The beacon model
// stays visible during a pause, but no particles are emitted then.
void MissionRingActor::Draw() {
    const bool paused = LevelStateIsPaused();
    for (OfferRing& r : rings) {
        const s32 effect = (r.flags & (RING_YELLOW | RING_COMPLETED)) ? yellowEffect : greenEffect;
        if ((r.flags & RING_CURRENT) && r.farFade >= 0.01f && beacon) {
            VuMtx m;
            for (int row = 0; row < 3; ++row) {
                m.m[row * 4 + 0] = r.facing[row].x;
                m.m[row * 4 + 1] = r.facing[row].y;
                m.m[row * 4 + 2] = r.facing[row].z;
                m.m[row * 4 + 3] = 0.0f;
            }
            // The position goes into the last row, the same place the locator and camera matrices
            // are read from above.
            m.m[12] = r.position.x;
            m.m[13] = r.position.y;
            m.m[14] = r.position.z;
            m.m[15] = 1.0f;
            VxSpecialDrawFaded(static_cast<const VxHSpecial*>(beacon), &m, r.farFade);
        }
        if (r.nearFade >= 0.01f && !paused && effect >= 0) {
            const VxVec at{r.position.x, r.position.y, r.position.z};
            // The amount follows the fade: nearFade 0.5 passes 30.
            VxParticleAddEffectRotated(effect, &at, CutToInt(r.nearFade * 60.0f), GameFrameTime, 0, 0, nullptr);
        }
    }
}

namespace {

// The play state sees a ring as its mission offer: the ring's title, its
// taken flag (the only offer flag a ring has) and the fade of a taken ring.
const char* RingTitle(Beacon* b) {
    // Callers get a usable string even for a ring without a title.
    const OfferRing* r = BeaconAsRing(b);
    return r && r->title ? r->title : "";
}
u32 RingOfferFlags(Beacon* b) { return b ? BeaconAsRing(b)->flags & RING_TAKEN : 0; }
// Only the taken bit is let through, so the play state cannot disturb the lock, completed, current
// or inside flags.
void RingSetOfferFlags(Beacon* b, u32 offerFlags) {
    if (!b) return;
    OfferRing* r = BeaconAsRing(b);
    r->flags = (r->flags & ~RING_TAKEN) | (offerFlags & RING_TAKEN);
}
// The self-comparison refuses NaN, which would fail the timer tests in Update. The countdown
// itself runs there, and only for a taken ring.
void RingSetFade(Beacon* b, f32 seconds) {
    if (b && seconds == seconds) BeaconAsRing(b)->fadeTimer = seconds;
}

}  // namespace

void MissionRingActorInstall() {
    g_moduleManagerClassHooks.ringFlags = MissionRingFlags;
    // Works on a copy of the present table, so the entries not replaced here keep their values.
    ShellMissionHooks h = g_shellMission;
    h.beaconTitle = RingTitle;
    h.beaconFlags = RingOfferFlags;
    h.beaconSetFlags = RingSetOfferFlags;
    h.beaconSetFade = RingSetFade;
    ShellSetMissionHooks(&h);
}

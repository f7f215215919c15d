// missiontunnel: the tunnel explosion.
//
// After its start delay the fire front runs along its spline at a speed in
// miles per hour; the event points of the marked splines fire once each as
// the front passes within their radius (which grows from nothing over the
// delay). At the end it sends its command to the linked module once and,
// when it arrived moving, plays the end explosion. A second mode shakes the
// ground around the player with random blasts. A front with no spline bound
// stands still and does nothing but the base update.
#include "game/missions/events/missiontunnel.h"

#include "game/creatures/base/creature.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/namehash.h"
#include "game/shell/recordutil.h"
#include "game/world/managers/physman.h"
#include "game/world/records/physblast.h"
#include "game/world/state/physquery.h"
#include "gameapi/particle/vxparticleemit.h"
#include "pc/audio.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxscalar.h"

// Drives a fire front along a spline and derives blasts, particles, sounds, hits and point events
// from where it stands. Commands mostly just set state (path, speed, delay, flags, timers), and
// the next Update acts on it. Update places the front from the fraction along, fires what belongs
// there and only then advances the delay or the fraction, so effects use the position from before
// the step. The arrival step repeats on later updates, which lets an end command that comes late
// still go out. An event spline must be named before its event name and radius, because those go
// to the newest entry.
MISSION_MODULE_CLASS(MissionTunnelExplosion, 0x33187f15);

namespace {

constexpr u32 kKeySpeed = 0x929813a8;
constexpr u32 kKeyAtEnd = 0x50f1f17b;
constexpr u32 kKeyBlip = 0x50aec0ef;
constexpr u32 kKeyFire = 0x5d2dee57;
constexpr u32 kKeyRumble = 0xf1681619;
constexpr u32 kKeyLink = 0x48f49417;
constexpr u32 kKeyEventSpline = 0x71069967;
constexpr u32 kKeyEventName = 0x9fb55408;
constexpr u32 kKeyEventRadius = 0x1ea3a8d2;
constexpr u32 kKeySnap = 0xb4b9ca8a;
constexpr u32 kQueryPlayerDist = 0x20ad2a2b;
constexpr f32 kBehind = 30.0f;
// Counts 1600 units as a mile, so 60 becomes about 26.7 units a second and a 1600-unit spline
// takes a minute.
constexpr f32 kMphToUnits = 1600.0f / 3600.0f;
constexpr u32 kDebrisType = 506;

// These values index both the name table below and the effects array, so all must keep the same
// order and length. EXP_SMALL, EXP_MEDIUM and EXP_LARGE must stay adjacent, since the rumble adds
// a random 0 to 2 to EXP_SMALL.
enum Effect { EXPLODE1, SMOKE1, SMOKE2, EXP_SMALL, EXP_MEDIUM, EXP_LARGE, DUST_SMALL, DUST_MED, DUST_LARGE, EXP_END,
              SMOKE_END };
const char* const kEffectNames[TUNNEL_EFFECTS] = {
    "TunnelExplode1", "TunnelSmoke1",    "TunnelSmoke2",   "TunnelExpSmall", "TunnelExpMedium", "TunnelExpLarge",
    "TunnelDustSmall", "TunnelDustMed",  "TunnelDustLarge", "TunnelExpEnd",  "TunnelSmokeEnd"};

struct Words {
    u32 spline = NameHash("SPLINE");
    u32 start = NameHash("Start");
    u32 reset = NameHash("Reset");
    u32 endExplosion = NameHash("EndExplosion");
    u32 param = NameHash("Param");
};
const Words& W() {
    static const Words w;
    return w;
}

// A blast at a point after the objects there are unpinned; the player's
// body is spared both.
void FireBlast(const VxVec& at, f32 force, f32 radius, bool front) {
    const VuVec p(at.x, at.y, at.z);
    // Unpinning has to come first, so that pinned objects are free to move when the blast is
    // applied.
    PhysUnpinInRadius(p, radius);
    PhysBlast b;
    b.Init();
    b.position = p;
    b.force = force;
    b.radius = radius;
    RigidBody* player = g_gameState.player ? CreatureGetBody(g_gameState.player) : nullptr;
    b.skipImpulse = b.skipDamage = player;
    if (front) b.flags = 8;
    b.Apply();
}

VxVec Raised(const VxVec& v, f32 up) { return VxVec{v.x, v.y + up, v.z}; }

VxVec Jitter(const VxVec& q) {
    // Up to 8 either way on the ground, but 0 to 8 upwards in height, so the result does not drop
    // below the given point.
    return VxVec{q.x + VxRandFloat() * 16.0f - 8.0f, q.y + VxRandFloat() * 8.0f, q.z + VxRandFloat() * 16.0f - 8.0f};
}

}  // namespace

void MissionShakeNear(const VxVec& point, f32 a, f32 strength, f32 c, f32 e) {
    VxVec p;
    if (!EventPlayerPosition(&p)) return;
    // Maps distance to a fade: 25 or less gives 0, 50 gives (50 - 25) * 0.02 = 0.5, and 75 or more
    // is clamped to 1. The strength is then multiplied by one minus this.
    f32 t = (VxSqrt(EventDistSq(p, point)) - 25.0f) * 0.02f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const f32 n = 1.0f - t;
    if (n < 0.01f || !g_shellFx.gameCameraShake) return;
    ShakeRecord* shake = g_shellFx.gameCameraShake();
    const f32 scale = g_shellFx.gameCameraShakeScale ? g_shellFx.gameCameraShakeScale(2) : 1.0f;
    if (shake) ShakeAdd(shake, a, n * scale * strength, c, e);
}

void MissionTunnelExplosion::ApplyArgs() {
    // Looks the effects up once so that Update can work with indices; a negative index means there
    // is no such effect.
    for (int i = 0; i < TUNNEL_EFFECTS; ++i) effects[i] = ParticleFindInSet(kEffectNames[i], 0);
}

bool MissionTunnelExplosion::ClassCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    const Words& w = W();
    // The event name and radius keys apply to this newest entry and do nothing while no event
    // spline has been added.
    MissionTunnelEvents* last = eventCount > 0 ? &events[eventCount - 1] : nullptr;
    if (hash == w.spline) {
        // The old block is released and the path cleared before a new one is bound. If no block
        // can be had, the path stays unbound and Update does nothing but the base work.
        ModuleManager::FreeBlocks(this);
        path = SplinePath{};
        char name[64];
        ArgCopyString(value, name, sizeof name);
        if (void* buffer = ModuleManager::AllocBlock(this)) path.InitByName(name, 0, buffer, MISSION_MODULE_BLOCK_SIZE);
    } else if (hash == kKeySpeed) {
        speedSetting = EventNumber(value);
        // A new speed setting also stops the front; it moves again only when Start copies the
        // setting into speed.
        speed = 0.0f;
    } else if (hash == w.start) {
        const f32 d = EventNumber(value);
        // The delay is kept above zero even for "Start 0", because Update's effects need either a
        // running delay or a front that has already left the beginning.
        delay = delayTotal = d > 0.0f ? d : 0.001f;
        speed = speedSetting;
        startedFlag = 1;
    } else if (hash == w.reset) {
        // Speed is cleared too, so the front waits at the beginning for another Start. The fired
        // bits are left alone, so points that went off before stay silent on the next run.
        along = speed = 0.0f;
        finished = 0;
    } else if (hash == kKeyAtEnd) {
        // Puts the front at the end with no speed: the next Update sends the end command, but its
        // arrival step sees a speed of zero and leaves the end effects unarmed.
        along = 1.0f;
        speed = 0.0f;
        finished = startedFlag = 1;
    } else if (hash == w.endExplosion) {
        along = 1.0f;
        speed = 0.0f;
        finished = 1;
        // The timers are armed here because the arrival step arms them only for a front that was
        // still moving.
        endBlastTimer = 2.0f;
        endSmokeTimer = 4.0f;
        blipOn = 0;
    } else if (hash == kKeyBlip) {
        blipStyle = HashFromAtLiteral(value);
        blipOn = 1;
    } else if (hash == kKeyFire) {
        fireOn = 1;
    } else if (hash == kKeyRumble) {
        rumbleOn = 1;
        // The first random blast comes 0.5 to 1 second after the command.
        rumbleTimer = (VxRandFloat() + 1.0f) * 0.5f;
    } else if (hash == kKeyLink) {
        endLink.Init(HashFromAtLiteral(value), owner);
    } else if (hash == w.param) {
        endCommand = HashFromAtLiteral(value);
    } else if (hash == kKeyEventSpline) {
        if (eventCount < TUNNEL_EVENT_SPLINES) {
            char name[64];
            ArgCopyString(value, name, sizeof name);
            // An entry is added even when the spline is not found, so that the name and radius
            // that follow land on it and not on the spline before. Update skips entries with a
            // null spline.
            events[eventCount++] = MissionTunnelEvents{LevelFindSpecialEntry(name), 0, 0.0f, {}};
        }
    } else if (hash == kKeyEventName) {
        if (last) last->eventName = HashFromAtLiteral(value);
    } else if (hash == kKeyEventRadius) {
        if (last) {
            const f32 r = EventNumber(value);
            // Stored squared, to be compared with squared distances without a root.
            last->radiusSq = r * r;
        }
    } else if (hash == kKeySnap) {
        snapFlag = 1;
    } else {
        return false;
    }
    return true;
}

void MissionTunnelExplosion::Event(u32 name, const VxVec& at, const VuMtx& frame) {
    const VxVec forward{frame.m[8], frame.m[9], frame.m[10]};
    auto thrown = [&](f32 k, f32 down, f32 spin) {
        if (!g_physManData) return;
        VuMtx m = frame;
        // Takes the front's orientation but starts one unit below the event point.
        m.SetTrans(VxVec{at.x, at.y - 1.0f, at.z});
        PhysMan::SpawnThrown(g_physManData, kDebrisType, &m, VuVec(k * forward.x, down, k * forward.z), spin, 1.0f);
    };
    auto blast = [&](f32 force, f32 radius, f32 shake, s32 effect) {
        FireBlast(at, force, radius, false);
        ++blasts;
        MissionShakeNear(at, 0.5f, shake, 1.0f, 1.0f);
        EventBurst(effects[effect], at);
    };
    // The names fall into three groups of rising strength: thrown debris, blasts with shake and
    // particles, and plain dust.
    switch (name) {
    case 0x362fcf00: thrown(1.0f, -2.0f, 2.0f); break;
    case 0xda5c3060: thrown(2.0f, -3.0f, 5.0f); break;
    case 0x10fec1a4: thrown(4.0f, -5.0f, 10.0f); break;
    case 0x71967e57: blast(10000.0f, 30.0f, 0.5f, EXP_SMALL); break;
    case 0x265d58db: blast(20000.0f, 40.0f, 0.75f, EXP_MEDIUM); break;
    case 0xd008883b: blast(30000.0f, 50.0f, 1.0f, EXP_LARGE); break;
    case 0x0b713bc0: EventBurst(effects[DUST_SMALL], at); break;
    case 0xd4ceaa7c: EventBurst(effects[DUST_MED], at); break;
    case 0x30a2491c: EventBurst(effects[DUST_LARGE], at); break;
    default: break;  // the point is only marked
    }
}

void MissionTunnelExplosion::Update() {
    const f32 dt = GameFrameTime;
    // Starts each update at a far value, so the distance query gives a real figure only while the
    // fire is lit, the delay is over and the player has a position.
    playerDistSq = 1e8f;
    if (!path.IsBound()) {
        BaseUpdate();
        return;
    }
    const f32 length = path.totalLength;
    const f32 d = length * along;
    VuVec behind;
    // The trailing point is held at the start of the spline until the front has gone 30 units: at
    // 16 units it is still at 0, at 50 it is at 20.
    path.PositionAt(d - kBehind > 0.0f ? d - kBehind : 0.0f, &behind);
    VuMtx frame;
    path.MatrixAt(d, &frame);
    const VxVec f{frame.m[12], frame.m[13], frame.m[14]};

    if (blipOn) {
        RadarBlipStyleRecord s{0, 0xFF808000};
        u8 flag = 1;
        switch (blipStyle) {
        case 0xcec2809c: s = {10, 0xFF808000}; break;
        case 0: s = {0, 0xFF808000}; break;
        case 0xa35e5a6b: s = {35, 0xFF808080}; break;
        case 0xe24e1343: s = {1, 0xFFFFFFFF}, flag = 0; break;
        case 0xfa9bbcdd: s = {0, 0xFF800000}, flag = 0; break;
        default: s = RadarBlipStyle(blipStyle); break;
        }
        MissionRadarAdd(this, f, s.kind, flag, s.colour, 1.0f);
    }

    VxVec q;
    if (rumbleOn && EventPlayerPosition(&q)) {
        EventParticles(effects[EXPLODE1], q, 120);
        EventParticles(effects[SMOKE1], q, 60);
        EventParticles(effects[SMOKE2], q, 40);
        if (rumbleTimer > 0.0f) rumbleTimer -= dt;
        if (rumbleTimer <= 0.0f) {
            // Adding to the timer instead of setting it carries the overshoot on, which keeps the
            // average gap at one second (0.75 to 1.25).
            rumbleTimer += VxRandFloat() * 0.5f + 0.75f;
            const VxVec r = Jitter(q);
            FireBlast(r, 20000.0f, 40.0f, false);
            ++blasts;
            MissionShakeNear(r, 0.5f, 0.75f, 1.0f, 1.0f);
            EventBurst(effects[EXP_MEDIUM], r);
            for (int i = 0; i < 3; ++i) {
                // Each jitter starts from the last one, so the three bursts wander away from the
                // player; a pick of 3 leaves that step without a burst.
                q = Jitter(q);
                const u32 pick = VxRand() % 4;
                if (pick < 3) EventBurst(effects[EXP_SMALL + (int)pick], q);
            }
        }
    }

    // Runs during the delay as well, so the fire already burns and blasts at the starting point
    // before the front moves.
    if ((along > 0.0f || delay > 0.0f) && !finished) {
        for (VuVec& s : soundPoints) s = VuVec(behind.x, behind.y + 3.0f, behind.z);
        AudioPlayNameAt("fire_lg", &soundPoints[0].x);
        AudioPlayNameAt("fire_md", &soundPoints[1].x);
        AudioPlayNameAt("fire_sm", &soundPoints[2].x);
        if (fireOn) {
            shakeTimer -= dt;
            if (shakeTimer <= 0.0f) {
                MissionShakeNear(Raised(f, 3.0f), 1.0f, 1.0f, 1.0f, 1.0f);
                shakeTimer += 0.3f;
            }
            blastTimer -= dt;
            if (blastTimer <= 0.0f) {
                FireBlast(f, 50000.0f, 20.0f, true);
                ++blasts;
                blastTimer += 0.2f;
            }
            VxVec p;
            if (delay <= 0.0f) {
                if (EventPlayerPosition(&p)) playerDistSq = EventGroundDistSq(p, behind);
                // The hit circle is centred 30 units behind with a radius of 30, so on a straight
                // stretch it reaches just up to the front.
                CreaturesHitInRadius(behind, kBehind, 1, nullptr);
                if (effects[EXPLODE1] >= 0) {
                    EventParticles(effects[EXPLODE1], Raised(f, 3.0f), 60);
                    EventParticles(effects[EXPLODE1], behind, 30);
                    EventParticles(effects[SMOKE1], Raised(f, 3.0f), 30);
                    EventParticles(effects[SMOKE2], Raised(f, 3.0f), 10);
                }
            }
        }
        // The delay usually ends slightly below zero. Unclamped, -0.03 against a total of 0.001
        // would make grow 31 and let points fire far outside their radius.
        if (delay < 0.0f) delay = 0.0f;
        // Scales the squared radius, not the radius: halfway through the delay a radius of 20
        // gives 400 * 0.5 = 200, a reach of about 14.
        const f32 grow = delayTotal > 0.0f ? 1.0f - delay / delayTotal : 1.0f;
        soundTimer -= dt;
        VxVec p;
        if (soundTimer <= 0.0f && EventPlayerPosition(&p)) {
            // The gap is random up to 0.75 seconds plus a fixed part that is longer for the larger
            // sounds.
            soundTimer += VxRandFloat() * 0.75f;
            const u32 pick = VxRand() % 8;
            if (pick <= 2) AudioPlayNameAt("expl_sm", &p.x), soundTimer += 0.3f;
            else if (pick <= 5) AudioPlayNameAt("expl_lg", &p.x), soundTimer += 0.5f;
            else AudioPlayNameAt("expl_huge", &p.x), soundTimer += 0.75f;
        }
        for (int e = 0; e < eventCount; ++e) {
            MissionTunnelEvents& ev = events[e];
            if (!ev.spline) continue;
            // Points past the limit are ignored, since the fired bits have room for just that
            // many.
            const s32 n = EventPointCount(ev.spline) < TUNNEL_EVENT_POINTS ? EventPointCount(ev.spline)
                                                                            : TUNNEL_EVENT_POINTS;
            for (s32 i = 0; i < n; ++i) {
                // One bit per point, 32 to a word: point 37 is bit 5 of word 1.
                const u32 bit = 1u << (i & 31);
                if (ev.fired[i >> 5] & bit) continue;
                const VxVec* at = EventPoint(ev.spline, i);
                if (EventGroundDistSq(*at, f) >= grow * ev.radiusSq) continue;
                // Marked before the event runs, so a name that Event does not know uses the point
                // up as well.
                ev.fired[i >> 5] |= bit;
                Event(ev.eventName, *at, frame);
            }
        }
    }

    // Dividing by the length turns units into a fraction: 60 on 1600 units adds 1/60 per second.
    // The update in which the delay runs out does not move the front yet.
    if (delay > 0.0f) delay -= dt;
    else if (speed > 0.0f && length > 0.0f) along += speed * kMphToUnits / length * dt;

    if (along < 0.9999f) {
        progress = along;
    } else {
        // The command is cleared only once it has been sent. While the link does not resolve it is
        // kept and tried again on the next update.
        if (endCommand && endLink.Resolve()) {
            endLink.module->Command(nullptr, endCommand, 0);
            ++endCommandsSent;
            endCommand = 0;
        }
        // Equal to the threshold above, so every later update comes back to this branch until
        // Reset moves the front.
        along = 0.9999f;
        if (speed != 0.0f) {
            endBlastTimer = 2.0f;
            endSmokeTimer = 4.0f;
            finished = 1;
            blipOn = 0;
        }
        // Clearing the speed after the test keeps the end timers from being armed again on the
        // next update.
        speed = 0.0f;
        progress = 1.0f;
    }
    front = VuVec(f.x, f.y, f.z);

    if (fireOn && (endBlastTimer > 0.0f || endSmokeTimer > 0.0f)) {
        VuMtx m = VxMtxIdentity;
        VuVec a, b, e;
        // Two points just short of the end give the direction in which the spline leaves, and the
        // end effects are aimed along it.
        path.PositionAt(length - 0.2f, &a);
        path.PositionAt(length - 0.1f, &b);
        path.PositionAt(length - 1.0f, &e);
        m.SetTrans(a);
        VxMtxAimYAt(&m, &b);
        const VxVec at = Raised(e, 3.0f);
        if (endBlastTimer > 0.0f) {
            endBlastTimer -= dt;
            if (effects[EXP_END] >= 0)
                VxParticleAddEffect(effects[EXP_END], &at, nullptr, 30, dt, nullptr, &m);
        }
        if (endSmokeTimer > 0.0f) {
            endSmokeTimer -= dt;
            if (effects[SMOKE_END] >= 0)
                VxParticleAddEffect(effects[SMOKE_END], &at, nullptr, 30, dt, nullptr, &m);
        }
    }
    BaseUpdate();
}

f32 MissionTunnelExplosion::GetValue(const u32* words) {
    switch (words ? words[0] : 0) {
    case kQueryPlayerDist: return playerDistSq;
    case MISSION_QUERY_PROGRESS_E: return progress;
    default: return BaseGetValue(words);
    }
}

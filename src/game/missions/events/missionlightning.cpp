// missionlightning: the lightning spawner.
//
// The carrier (a special of the level, drawn by the module while it hides
// the scene's copy) travels its spline over a set time, bobbing if asked,
// its drawn point easing after the path point with a 0.15 s half-life.
// While waves are on, a bolt strikes a point of the target spline every
// interval; half a second later the bolt ends and the named actor spawns a
// creature there facing the player, unless its group is full. A wave is cut
// so that the actor never holds more than maxAlive creatures.
#include "game/missions/events/missionlightning.h"

#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionmessage.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/events/eventsupport.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/modulehooks.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/namehash.h"
#include "game/shell/recordutil.h"
#include "vx2api/vx3d/vxlightning.h"
#include "vx2api/vx3d/vxobjdraw.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxcore/vxtext.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"

// Commands set up paths, waves, timers and display flags, and the per-frame update acts on them.
// It moves the carrier first, so a bolt starts from the point drawn this frame, then runs the
// bolt, the countdown display, the base timer, the radar and the message. WaveUpdate decides how
// many bolts remain and how long to wait; the end of a bolt calls SpawnCommand, which calls
// WaveUpdate again and so keeps the wave going. The key that starts a wave reads the actor, the
// limit and the interval at once, so those must be set before it.
MISSION_MODULE_CLASS(MissionLightningSpawner, 0x1363e01f);

namespace {

constexpr u32 kKeyTargets = 0x8e661819;
constexpr u32 kKeyBob = 0x71d0e866;
constexpr u32 kKeyWave = 0x5903828e;
constexpr u32 kKeyMaxAlive = 0x3cbb909e;
constexpr u32 kKeyWaveOff = 0x34035aac;
constexpr u32 kKeyInterval = 0x25e1087d;
constexpr u32 kKeyIntervalAdd = 0xc5f66f47;
constexpr u32 kKeyCountdown = 0xc4d0a11a;
constexpr u32 kKeyClock = 0xa8e895b6;
constexpr u32 kKeyShow = 0xb1e5ea7a;
constexpr u32 kKeyInOrder = 0x1894916f;
constexpr u32 kKeyRadarWindow = 0xe6768afb;
// The bolt's alpha ramp in Update multiplies by 2, the inverse of this value; change one and the
// other must follow.
constexpr f32 kBoltTime = 0.5f;
constexpr f32 kRadarWindowRange = 160.0f;

struct Words {
    u32 string = NameHash("String");
    u32 spline = NameHash("SPLINE");
    u32 time = NameHash("Time");
    u32 start = NameHash("Start");
    u32 creature = NameHash("Creature");
    u32 setMessage = NameHash("SetMessage");
    u32 draw = NameHash("Draw");
    u32 random = NameHash("Random");
    u32 radar = NameHash("Radar");
};
// The names are hashed once, on the first call, and every later command compares against the same
// set.
const Words& W() {
    static const Words w;
    return w;
}

const VxHSpecial* H(ShellSpecial s) { return static_cast<const VxHSpecial*>(s); }

// The block is taken once and reused when a path is named again. If none can be had, the path
// keeps its former binding; otherwise it is reset first so nothing of the old spline survives.
void BindPath(SplinePath* path, void** buffer, MissionModule* self, const char* value) {
    char name[64];
    ArgCopyString(value, name, sizeof name);
    if (!*buffer) *buffer = ModuleManager::AllocBlock(self);
    if (!*buffer) return;
    *path = SplinePath{};
    path->InitByName(name, 0, *buffer, MISSION_MODULE_BLOCK_SIZE);
}

}  // namespace

MissionLightningSpawner::MissionLightningSpawner() {
    boltSpecial = EventBoltLook();
    arrivalPfx = ParticleFindInSet("PickNodePickup", 0);
}

void MissionLightningSpawner::ApplyArgs() {
    LevelFindSpecial(&carrier, carrierName, 0, false);
    if (carrier) {
        // The row lengths are the scale of the scene's copy, kept because Draw overwrites the
        // matrix diagonal. Without a matrix the sizes stay 1.
        if (const VuMtx* m = VxSpecialGetMatrix(H(carrier)))
            for (int i = 0; i < 3; ++i) {
                const VxVec row{m->m[i * 4], m->m[i * 4 + 1], m->m[i * 4 + 2]};
                carrierSize[i] = VxVecLength(&row);
            }
    }
    if (path.IsBound()) {
        VuVec start;
        path.PositionAt(0.0f, &start);
        // Placing the eased point at the start of the path keeps the carrier from sliding in from
        // elsewhere on the first frames.
        smoothed = start;
        carrierMatrix.SetTrans(start);
    }
}

void MissionLightningSpawner::Draw() {
    if (!(flags2 & LIGHTNING_DRAWN) || !carrier) return;
    VuMtx m = carrierMatrix;
    // Only the diagonal is written and the rest holds translation alone, so the carrier is drawn
    // without rotation. The countdown fraction in scale shrinks it as time runs out.
    m.m[0] = carrierSize[0] * scale;
    m.m[5] = carrierSize[1] * scale;
    m.m[10] = carrierSize[2] * scale;
    VxSpecialDraw(H(carrier), &m);
}

void MissionLightningSpawner::Release() {
    if (carrier && (flags2 & LIGHTNING_DRAWN)) VxSpecialSetVisible(H(carrier), 1);
    MissionHudSetFlag(kMissionHudBarBit2, false);
    MissionHudSetRadar(0);
    MissionModule::Release();
}

bool MissionLightningSpawner::ClassCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    const Words& w = W();
    if (hash == w.string) {
        ArgCopyString(value, carrierName, sizeof carrierName);
        return false;  // the base parser reads it too
    }
    if (hash == w.spline) {
        BindPath(&path, &pathBuffer, this, value);
        // A new path puts the carrier back at its beginning, where it waits for the start key.
        state = 0;
        elapsed = along = 0.0f;
    } else if (hash == kKeyTargets) {
        BindPath(&targetPath, &targetBuffer, this, value);
    } else if (hash == w.time) {
        duration = EventNumber(value);
        elapsed = 0.0f;
    } else if (hash == w.start) {
        along = elapsed = 0.0f;
        state = 1;
    } else if (hash == kKeyBob) {
        bobOn = 1;
        bobAmplitude = EventNumber(value);
    } else if (hash == w.creature) {
        spawnModule = HashFromAtLiteral(value);
    } else if (hash == kKeyWave) {
        waveSize = CutToInt(EventNumber(value));
        waveMode = 1;
        spawned = nextPoint = 0;
        WaveUpdate();
    } else if (hash == kKeyMaxAlive) {
        maxAlive = CutToInt(EventNumber(value));
    } else if (hash == kKeyWaveOff) {
        // A bolt already showing still plays to its end, but SpawnCommand then finds the wave off
        // and sends nothing.
        waveMode = 0;
    } else if (hash == kKeyInterval) {
        baseInterval = EventNumber(value);
    } else if (hash == kKeyIntervalAdd) {
        // Unlike the plain interval key, which waits for the next WaveUpdate, this one takes
        // effect immediately and restarts the wait.
        baseInterval += EventNumber(value);
        WaveUpdate();
    } else if (hash == kKeyCountdown) {
        countdown = countdownStart = EventNumber(value);
        flags2 |= LIGHTNING_COUNTDOWN;
        MissionHudShowAllyHealth(14, 2);
    } else if (hash == kKeyClock) {
        clockTotal = EventNumber(value);
    } else if (hash == w.setMessage) {
        messageTimer = EventNumber(value);
    } else if (hash == w.draw) {
        if (carrier) VxSpecialSetVisible(H(carrier), 0);
        flags2 |= LIGHTNING_DRAWN;
    } else if (hash == kKeyShow) {
        if (carrier) VxSpecialSetVisible(H(carrier), 1);
        flags2 &= ~LIGHTNING_DRAWN;
    } else if (hash == kKeyInOrder) {
        flags2 |= LIGHTNING_IN_ORDER;
    } else if (hash == w.random) {
        flags2 |= LIGHTNING_RANDOM;
    } else if (hash == w.radar) {
        flags2 |= LIGHTNING_RADAR;
    } else if (hash == kKeyRadarWindow) {
        flags2 |= LIGHTNING_RADAR_WINDOW;
    }
    return false;  // every key reaches the base parser as well
}

// Sets remaining and the wait for the next bolt. Update never recounts, so once remaining is 0 it
// stays there until a bolt ends or a wave or interval-add key calls this.
void MissionLightningSpawner::WaveUpdate() {
    MissionModule* m = ModuleManager::FindModule(spawnModule, owner);
    if (!m) {
        boltCountdown = interval;
        return;
    }
    const s32 n = ActorGroupCount(m);
    // In order, the wave size is not reduced by what has spawned, so only the living limit stops
    // it. Otherwise, a wave of 10 with 4 spawned leaves 6; with 5 alive and a limit of 8, that is
    // cut to 3.
    remaining = (flags2 & LIGHTNING_IN_ORDER) ? waveSize : waveSize - spawned;
    if (remaining + n > maxAlive) remaining = maxAlive - n;
    if (remaining < 1) {
        interval = 0.0f;
        remaining = 0;
        boltCountdown = 0.0f;
    } else {
        interval = baseInterval;
        boltCountdown = interval;
    }
}

void MissionLightningSpawner::SpawnCommand() {
    MissionModule* m = ModuleManager::FindModule(spawnModule, owner);
    if (!m || !waveMode) return;
    // This cap is separate from maxAlive. A full group leaves spawned and nextPoint alone, so the
    // skipped creature is not counted.
    if (ActorGroupCount(m) < LIGHTNING_GROUP_FULL) {
        VxVec player{target.x, target.y, target.z};
        EventPlayerPosition(&player);
        const f32 yaw = (f32)VxAngAtan2(player.x - target.x, player.z - target.z);
        const MissionSpawnAtMessage message(target, yaw);
        m->Command(message.Text(), 0, 1);
        ++spawned;
        // Wraps after the last point: with 4 points the order is 0, 1, 2, 3, 0.
        if (nextPoint < targetPath.PointCount() - 1) ++nextPoint;
        else nextPoint = 0;
    }
    WaveUpdate();
}

void MissionLightningSpawner::Update() {
    const f32 dt = GameFrameTime;
    // Travel.
    if (path.IsBound()) {
        // Elapsed is clamped a frame after it passes the duration, so along can briefly exceed 1:
        // 10.02 s of 10 gives 1.002. A zero duration holds the carrier at the start.
        along = duration != 0.0f && elapsed != 0.0f ? elapsed / duration : 0.0f;
        VuVec p;
        path.PositionAt(along * path.totalLength, &p);
        if (bobOn) {
            bobPhase = VxFmod(elapsed, 1.0f);
            // One bob cycle a second, inside a half sine over the whole trip, so it vanishes at
            // both ends. With amplitude 4, a quarter cycle at mid-path lifts by 4.
            bobOffset = bobAmplitude * VxAngSin((VxAngle)(bobPhase * 65536.0f)) * VxAngSin((VxAngle)(along * 32768.0f));
            p.y += bobOffset;
        }
        SeekVec(&smoothed, &p, Seek0_15);
        smoothed.w = 1.0f;
        carrierMatrix.SetTrans(smoothed);
        if (state == 1) {
            if (elapsed < duration) elapsed += dt;
            else {
                elapsed = duration;
                state = 2;
            }
        }
    }
    // Bolts. The point struck must exist: a wave over a missing or short
    // target spline strikes nothing and ends.
    if (waveMode && remaining >= 1 && !(flags2 & LIGHTNING_BOLT)) {
        // The wait stands still while a bolt shows, so an interval of 2 s puts strikes about 2.5 s
        // apart.
        if (boltCountdown >= 0.0f) {
            boltCountdown -= dt;
        } else {
            // Out of order, points are taken from the high end: 3 remaining strikes point 2. The
            // random flag counts only together with the in-order flag, and the point count test
            // avoids a modulo by zero.
            s32 point = remaining - 1;
            if (flags2 & LIGHTNING_IN_ORDER)
                point = (flags2 & LIGHTNING_RANDOM) && targetPath.PointCount() > 0
                            ? (s32)(VxRand() % (u32)targetPath.PointCount())
                            : nextPoint;
            const VxVec* at = EventPoint(targetPath.spline, point);
            if (at) {
                target = VuVec(at->x, at->y, at->z);
                flags2 |= LIGHTNING_BOLT;
                boltTimer = kBoltTime;
            } else {
                remaining = 0;
            }
        }
    }
    if (flags2 & LIGHTNING_BOLT) {
        VxVec dir{target.x - smoothed.x, target.y - smoothed.y, target.z - smoothed.z};
        VxVecNormalise(&dir, &dir);
        // The bolt brightens as it ages: alpha is 0 at 0.5 s left, about 63 at 0.25 s and 127 at
        // the end.
        const u32 alpha = (u32)CutToInt((1.0f - 2.0f * boltTimer) * 127.0f) & 0xFF;
        boltColour = (alpha << 24) | 0x7F7F7F;
        VxRndrAddLightning(1, &smoothed, &target, &dir, 3.0f, 2.0f, 0.03f, 3.0f, boltColour);
        if (CountDown(&boltTimer)) {
            SpawnCommand();
            EventBurst(arrivalPfx, target);
            flags2 &= ~LIGHTNING_BOLT;
        }
    }
    // The countdown bar and the clock.
    if (flags2 & LIGHTNING_COUNTDOWN) {
        CountDown(&countdown);
        scale = SafeDivide(countdown, countdownStart);
        MissionHudSetAllyHealth(scale, 2);
        // The clock loses the time the countdown has used: from 60 down to 45 with a total of 90,
        // it shows 75 and the bar 0.75.
        const f32 clock = clockTotal - (countdownStart - countdown);
        MissionHudSetClock(clock > 0.0f ? clock : 0.0f);
    }
    BaseUpdate();
    // Worked out afresh after the base update, so the module counts as finished only while a
    // running timer stands at or below zero.
    if ((flags & MODULE_TIMER_RUNNING) && timer <= 0.0f) flags |= MODULE_FINISHED;
    else flags &= ~MODULE_FINISHED;
    if (flags2 & LIGHTNING_RADAR) {
        MissionRadarAdd(&smoothed, smoothed, 9, 0, 0xFF008000, 1.0f);
        VxVec player;
        // The window flag does nothing without the radar flag. Distances are compared squared: 200
        // away gives 40000 against 25600, which turns the radar on.
        if ((flags2 & LIGHTNING_RADAR_WINDOW) && EventPlayerPosition(&player))
            MissionHudSetRadar(EventDistSq(player, smoothed) > kRadarWindowRange * kRadarWindowRange ? 1 : 0);
    }
    if (messageTimer > 0.0f) {
        MissionHudMsg(static_cast<const char*>(VxTextGet("SoulvaneSurvive")), 1.0f);
        messageTimer -= dt;
        if (messageTimer <= 0.0f) messageTimer = 0.0f;
    }
}

f32 MissionLightningSpawner::GetValue(const u32* words) {
    // The key that switches waves off as a command asks here whether the current wave has no bolts
    // left. It answers 0 with waves off; any other question gets the travelled fraction.
    if (words && words[0] == kKeyWaveOff) return waveMode ? (remaining < 1 ? 1.0f : 0.0f) : 0.0f;
    return along;
}

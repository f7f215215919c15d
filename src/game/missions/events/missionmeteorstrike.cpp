// missionmeteorstrike: the meteor strike.
//
// A meteor is launched two seconds before its time from up the sky, on a
// slanting line whose length is what gravity and the launch speed cover in
// the time left, so that it reaches its point exactly when it strikes. The
// point is a random one of the list that lies beyond 70 of the player and
// in his sight, or after half the tries the last free point of the list.
// More Time keys than the module holds meteors are ignored.
#include "game/missions/events/missionmeteorstrike.h"

#include <cstring>

#include "game/creatures/held/creatureadvice.h"
#include "game/creatures/base/creatureworld.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionmessage.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/events/eventsupport.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/namehash.h"
#include "game/shell/recordutil.h"
#include "game/world/records/effectids.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/records/explosionnames.h"
#include "game/world/state/explosions.h"
#include "gameapi/particle/vxparticleemit.h"
#include "vx2api/vx3d/vxdrawhelp.h"
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"

// Reads its keys into an array of meteors and runs each one through waiting, falling and struck,
// with Update choosing the stage from the launched and landed flags. Launch picks the point and
// works the flight backwards from it, Update moves the meteor along that line, and Strike sets off
// the effects and messages the target module. Strike passes the impact to Scorch, which fills free
// fire slots that Draw then burns down. The keys must be read before the first Update, because the
// point list and count drive the rest.
MISSION_MODULE_CLASS(MissionMeteorStrike, 0x0f9b83b7);

namespace {

constexpr u32 kKeyTarget = 0x48f49417;
constexpr u32 kKeyUnused = 0x80f3c19b;
constexpr u32 kKeyCreature = 0xb57e8911;
constexpr u32 kLaunchSound = 157;
constexpr u32 kStrikeSound = 158;
constexpr f32 kLaunchLead = 2.0f;
constexpr f32 kLaunchSpeed = 50.0f;
constexpr f32 kNearest = 70.0f;

struct Words {
    u32 spline = NameHash("SPLINE");
    u32 time = NameHash("Time");
};
const Words& W() {
    static const Words w;
    return w;
}

// The stored impact is compared with a list point axis by axis, with a tolerance of 0.001 rather
// than exact float equality.
bool SamePoint(const VuVec& a, const VxVec& b) {
    return VxFAbs(a.x - b.x) <= 0.001f && VxFAbs(a.y - b.y) <= 0.001f && VxFAbs(a.z - b.z) <= 0.001f;
}

}  // namespace

// A failed lookup is not handled here: users of these members test for a negative effect id or a
// null model and skip that part of the drawing.
MissionMeteorStrike::MissionMeteorStrike() {
    smokeEffect = ParticleFind("MeteorSmoke");
    LevelFindSpecial(&meteorModel, "Meteor", 0, false);
    fireEffect = ParticleFindInSet("LargeFire", 0);
    fireSmokeEffect = ParticleFindInSet("LargeFireSmoke", 0);
}

bool MissionMeteorStrike::ClassCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    const Words& w = W();
    if (hash == w.spline) {
        char name[32];
        ArgCopyString(value, name, sizeof name);
        pointList = LevelFindSpecialEntry(name);
    } else if (hash == kKeyTarget) {
        targetModule = HashFromAtLiteral(value);
    } else if (hash == kKeyUnused) {
        // The value is stored and has no further effect in this module.
        unusedHash = HashFromAtLiteral(value);
    } else if (hash == w.time && count < METEOR_COUNT) {
        // The value is a time, optionally followed by a comma and a creature name: "12.5, Name"
        // gives a time of 12.5 and looks up "Name" with the leading spaces skipped. Times need not
        // be in ascending order, since each meteor keeps its own elapsed clock.
        char buffer[64];
        ArgCopyString(value, buffer, sizeof buffer);
        Meteor& m = meteors[count];
        m = Meteor{};
        m.time = VxAtoF(buffer);
        if (const char* comma = std::strchr(buffer, ',')) {
            const char* name = comma + 1;
            while (*name == ' ') ++name;
            m.creatureType = EventCreatureType(name);
        }
        ++count;
    }
    return false;
}

// Makes at most n tries, so an empty list returns false before the modulo by n is reached. With
// four points, tries 0 and 1 are random and tries 2 and 3 scan from the end; with a single point
// there is no random try.
bool MissionMeteorStrike::Launch(Meteor* m) {
    const s32 n = EventPointCount(pointList);
    VxVec player{0.0f, 0.0f, 0.0f};
    EventPlayerPosition(&player);
    const auto taken = [&](const VxVec& p) {
        // Landed meteors still have launched set, so a point stays taken after its strike. Update
        // sets launched before it moves on to the next meteor, which is what keeps two launches in
        // one pass apart.
        for (const Meteor& o : meteors)
            if (&o != m && o.launched && SamePoint(o.impact, p)) return true;
        return false;
    };
    for (s32 tries = 0; tries < n; ++tries) {
        const bool random = tries < n / 2;
        const VxVec* candidate = nullptr;
        if (random) {
            candidate = EventPoint(pointList, (s32)(VxRand() % (u32)n));
        } else {
            for (s32 i = n - 1; i >= 0 && !candidate; --i) {
                const VxVec* p = EventPoint(pointList, i);
                if (p && !taken(*p) && EventDistSq(*p, player) > 0.0f) candidate = p;
            }
        }
        if (!candidate || taken(*candidate)) continue;
        // Distances are compared squared, 4900 for 70. The scan from the end drops both the
        // distance and the sight test and merely refuses a point exactly at the player's position.
        const bool farEnough = !random || EventDistSq(*candidate, player) > kNearest * kNearest;
        const VuVec c(candidate->x, candidate->y, candidate->z);
        if (!farEnough || !(!random || PointVisibleToPlayer(c, 1))) continue;
        m->impact = VuVec(c.x, c.y, c.z);
        const f32 r = VxRandFloat();
        // One draw sets both slants, so x and z are always opposite: a draw of 0.75 gives x 0.15
        // and z -0.15. The vector is not of unit length, which does no harm because start and
        // movement scale by the same vector.
        m->direction = VuVec(0.6f * r - 0.3f, -0.4f, 0.6f * (1.0f - r) - 0.3f);
        const f32 t = m->time - m->elapsed;
        // The 4.905 is half of the 9.81 that Update adds to the speed, and kLaunchSpeed is also
        // the starting speed below; change them together or the meteor misses its point. With 2
        // seconds left the length is 19.62 + 100 = 119.62, so the start lies 0.4 of that, about
        // 47.8, above the impact.
        const f32 length = 4.905f * t * t + kLaunchSpeed * t;
        m->start = VuVec(c.x - m->direction.x * length, c.y - m->direction.y * length, c.z - m->direction.z * length);
        m->position = m->start;
        m->speed = kLaunchSpeed;
        ++launchedCount;
        return true;
    }
    return false;
}

// Lights up to fireCount fires in slots whose burnTime has run out, and fewer when the slots are
// used up. Each is offset by up to 8 in x and z and put at the height of the downward cast; a base
// of 25 with a draw of 0.5 burns for 27.5 seconds.
void MissionMeteorStrike::Scorch(const VuVec& impact, f32 burnTime, f32 size, int fireCount) {
    if (g_creatureWorld.addScorchMark) g_creatureWorld.addScorchMark(&impact, 0, size, 0.0f);
    int lit = 0;
    for (MeteorFire& f : fires) {
        if (lit >= fireCount) break;
        if (f.burnTime > 0.0f) continue;
        const f32 r1 = VxRandFloat(), r2 = VxRandFloat();
        const VxVec at{impact.x + (r1 - 0.5f) * 16.0f, impact.y, impact.z + (r2 - 0.5f) * 16.0f};
        VxVec ground{at.x, at.y - 0.2f, at.z};
        EventSphereCastDown(VxVec{at.x, at.y + 0.25f, at.z}, 0.25f, 16.0f, &ground);
        f = MeteorFire{ground.x, ground.y, ground.z, burnTime + VxRandFloat() * 5.0f};
        ++lit;
    }
}

void MissionMeteorStrike::Strike(Meteor* m) {
    // Everything here uses the impact and not the flown position, which can be slightly off it
    // because movement goes in whole frame steps.
    SfxPlayAt(kStrikeSound, &m->impact, 1.0f);
    Scorch(m->impact, 25.0f, 8.0f, 4);
    ExplosionRequest e;
    e.Reset();
    e.SetType(EFX_GENERIC_HUGE);
    e.position = m->impact;
    e.sourceKind = 2;
    DetonateExplosion(&g_explosionRing, &e);
    // The shake hooks are optional: without a record there is no shake, and without a scale hook
    // the scale is 1.
    if (g_shellFx.gameCameraShake)
        if (ShakeRecord* shake = g_shellFx.gameCameraShake()) {
            const f32 scale = g_shellFx.gameCameraShakeScale ? g_shellFx.gameCameraShakeScale(2) : 1.0f;
            ShakeAdd(shake, 2.0f, scale * 1.5f, 1.2f, 0.8f);
        }
    m->landed = 1;
    // The target is kept as a hash and looked up at each strike, so no module pointer is held in
    // between.
    MissionModule* target = targetModule ? ModuleManager::FindModule(targetModule, owner) : nullptr;
    if (!target) return;
    VxVec player{m->impact.x, m->impact.y, m->impact.z};
    EventPlayerPosition(&player);
    const f32 heading = (f32)VxAngAtan2(player.x - m->impact.x, player.z - m->impact.z);
    // The creature type goes out ahead of the spawn message, so the target has received it by the
    // time it is told to spawn.
    if (m->creatureType) {
        const VxPtr32<ModCreType> word(m->creatureType);
        const MissionBinaryMessage message(kKeyCreature, &word, sizeof word);
        target->Command(message.Text(), 0, 1);
    }
    const MissionSpawnAtMessage message(VxVec{m->impact.x, m->impact.y, m->impact.z}, heading);
    target->Command(message.Text(), 0, 1);
}

void MissionMeteorStrike::Update() {
    const f32 dt = GameFrameTime;
    s32 landed = 0;
    for (s32 k = 0; k < count; ++k) {
        Meteor& m = meteors[k];
        if (!m.launched) {
            if (m.time - m.elapsed <= kLaunchLead) {
                Launch(&m);
                SfxPlayAt(kLaunchSound, &m.position, 1.0f);
                m.launched = 1;
            } else {
                m.elapsed += dt;
            }
        } else if (!m.landed && m.elapsed < m.time) {
            const f32 step = dt * m.speed;
            m.position.x += m.direction.x * step;
            m.position.y += m.direction.y * step;
            m.position.z += m.direction.z * step;
            m.elapsed += dt;
            m.speed += dt * 9.81f;
            // The aim is made while the translation is still zero, so that the direction can serve
            // as the point aimed at; the position therefore goes in last.
            m.matrix = VxMtxIdentity;
            const VxVec dir{m.direction.x, m.direction.y, m.direction.z};
            VxMtxAimYAt(&m.matrix, &dir);
            VxMtxPreRotateX(&m.matrix, 16384);
            // One full turn a second: at 1.25 seconds the product is 81920, which the u16 cast
            // wraps to 16384, a quarter turn.
            VxMtxPreRotateZ(&m.matrix, (VxAngle)(u16)(s32)(m.elapsed * 65536.0f));
            m.matrix.SetTrans(m.position);
            if (smokeEffect >= 0) VxParticleAddEffect(smokeEffect, &m.position, nullptr, 60, dt, &m.matrix, nullptr);
        } else if (!m.landed) {
            Strike(&m);
        }
        landed += m.landed ? 1 : 0;
    }
    // Strike sets landed during the loop, so a strike counts in the same pass. Two of eight landed
    // give 0.25, and a module without meteors stays at 0 without dividing by zero.
    progress = landed > 0 ? (f32)landed / (f32)count : 0.0f;
    if (progress < 1.0f) {
        SfxRequest(kLaunchSound);
        SfxRequest(kStrikeSound);
    }
    BaseUpdate();
}

// The fires' clocks run here and not in Update. The flame stops in a fire's last second while the
// smoke goes on to the end.
void MissionMeteorStrike::Draw() {
    const f32 dt = GameFrameTime;
    if (fireEffect >= 0 && fireSmokeEffect >= 0)
        for (MeteorFire& f : fires) {
            if (f.burnTime <= 0.0f) continue;
            f.burnTime -= dt;
            const VxVec at{f.x, f.y, f.z};
            if (f.burnTime > 1.0f) VxParticleAddEffectRotated(fireEffect, &at, 30, dt, 0, 0, nullptr);
            const VxVec above{f.x, f.y + 0.25f, f.z};
            VxParticleAddEffectRotated(fireSmokeEffect, &above, 30, dt, 0, 0, nullptr);
        }
    if (!meteorModel) return;
    for (s32 k = 0; k < count; ++k)
        if (!meteors[k].landed && meteors[k].launched)
            VxSpecialDrawFaded(static_cast<const VxHSpecial*>(meteorModel), &meteors[k].matrix, 1.0f);
}

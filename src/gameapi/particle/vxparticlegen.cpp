// Particle generators.
//
// Particles are never stepped: a generator writes a particle's whole flight
// once (start position, velocity, birth time and the rate at which it walks
// through its type's 64 baked samples) and the renderer evaluates it from its
// age. A generator takes the next slot of the emitter's ring of particles
// (overwriting the oldest when the ring wraps), picks the position and
// velocity of its kind from the type's three vectors and fresh random
// numbers, lets the type's modifier adjust the velocity, adds the emitter's
// drift offset and inherited velocity and writes the ghost copies into the
// slots after it. Positions are in the emitter's space.
//
// The bounce kinds cannot change a particle in flight, so they queue an
// event for the moment of impact that rewrites the stored start state so the
// path from then on is the bounced one: off a floor plane y = plane offset,
// or off a vertical wall. They use the renderer's closed form of the motion.
//
// One 32-bit linear congruential seed serves every generator; the PosRevTree
// modifier has a second generator of its own.
#include "gameapi/particle/vxparticlegen.h"

#include <cmath>

#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

u32 g_vxParticleSeed = VX_PARTICLE_SEED;
u32 g_vxParticleTreeSeed = 1;

namespace {

constexpr f32 kTreeRateScale = 6.652304e-10f;

// A float as an angle by truncation; 0 where an angle cannot hold it.
VxAngle Ang(f32 v) { return (v > -2147483520.0f && v < 2147483520.0f) ? (VxAngle)v : 0; }

f32 R() { return VxRandFloatSeed(&g_vxParticleSeed); }
f32 S(f32 v) { return (2.0f * R() - 1.0f) * v; }

// The second generator: a whole number 0 to 32767.
u32 TreeRandom() {
    g_vxParticleTreeSeed = g_vxParticleTreeSeed * 214013u + 2531011u;
    return (g_vxParticleTreeSeed >> 16) & 0x7FFF;
}

f32 LifeRate(f32 life) { return life > 0.0f ? 64.0f / life : VX_PARTICLE_UNBORN_RATE; }

VxVec Rot(const VxParticleEmitter* e, VxVec v) {
    VxVec out;
    VxVecMtxRotate(&out, &v, &e->emission);
    return out;
}

// (x, y, z) turned about Z by b, then about Y by a, then by the emission.
VxVec Turned(const VxParticleEmitter* e, VxVec v, VxAngle b, VxAngle a) {
    VxVecRotateZ(&v, &v, b);
    VxVecRotateY(&v, &v, a);
    return Rot(e, v);
}

VxVec NormalVelocity(const VxParticleEmitter* e, const VxParticleType* t) {
    const f32 x = S(t->variation.x), y = S(t->variation.y) + t->emitterVelocity, z = S(t->variation.z);
    return Rot(e, {x, y, z});
}

VxVec RandomBox(const VxParticleEmitter* e, const VxParticleType* t) {
    const f32 x = S(t->start.x), y = S(t->start.y), z = S(t->start.z);
    return Rot(e, {x, y, z});
}

// The magnitude of the radial kinds, grown from 0 over the ramp time.
f32 RampedMagnitude(const VxParticleEmitter* e, const VxParticleType* t) {
    const f32 elapsed = VxParticleEmitterClock(e) - e->startTime;
    if (t->rampTime != 0.0f && elapsed < t->rampTime) return t->start.x * elapsed / t->rampTime;
    return t->start.x;
}

VxVec RotorVector(const VxParticleEmitter* e, const VxParticleType* t, f32 time) {
    const f32 dt = time - e->phaseStart;
    return {t->velocity.x * dt + t->start.x, t->velocity.y * dt + t->start.y, t->velocity.z * dt + t->start.z};
}

// The slot of the ring index, which then advances.
VxParticle* TakeSlot(VxParticleEmitter* e, int per, VxParticleBlock** chunk, u16* index) {
    if (e->capacity == 0 || e->chunkCount <= 0) return nullptr;
    if (e->ringIndex >= e->capacity) e->ringIndex = 0;
    int c = e->ringIndex / per, i = e->ringIndex % per;
    if (c >= e->chunkCount) c = i = e->ringIndex = 0;
    ++e->ringIndex;
    if (chunk) *chunk = e->chunks[c];
    if (index) *index = (u16)i;
    return &e->chunks[c]->particles[i];
}

struct Made {
    VxParticle* particle;
    VxParticleBlock* chunk;
    u16 index;
};

// Steps 1 and 2 of every kind: the slot, the birth and the life rate.
bool Begin(VxParticleEmitter* e, const VxParticleType* t, f32 time, Made* m) {
    m->particle = TakeSlot(e, VxParticlePerChunk(t), &m->chunk, &m->index);
    if (!m->particle) return false;
    m->particle->birth = time;
    m->particle->rate = LifeRate(t->life);
    e->lastEmission = time;
    return true;
}

void Modify(const VxParticleEmitter* e, const VxParticleType* t, VxVec* p, VxVec* v, VxParticle* out) {
    if (e->posGen) e->posGen(p, v, t->life, &out->rate);
}

void Offset(const VxParticleEmitter* e, VxVec* p, VxVec* v, const VxVec* point) {
    VxVecAdd(p, p, &e->driftOffset);
    if (point) VxVecAdd(p, p, point);
    VxVecAdd(v, v, &e->inheritVelocity);
}

// Steps 5 to 8: the offsets, the particle, its ghosts, the bake.
VxParticle* Finish(VxParticleEmitter* e, const VxParticleType* t, Made* m, VxVec p, VxVec v, const VxVec* point,
                   bool ghosts) {
    Offset(e, &p, &v, point);
    VxParticle* out = m->particle;
    out->position = p;
    out->velocity = v;
    const VxParticle first = *out;
    if (ghosts)
        for (int k = 1; k <= t->ghosts; ++k) {
            VxParticle* g = TakeSlot(e, VxParticlePerChunk(t), nullptr, nullptr);
            if (!g) break;
            *g = first;
            g->birth = first.birth + (f32)k * t->ghostSeparation;
        }
    if (!t->bakedCurves) VxParticleBakeCurves(VxParticleTypeGet(e->type));
    return out;
}

bool Glass(const VxParticleType* t) { return t->blendMode == VX_PARTICLE_BLEND_GLASS; }

// A kind's own start position and velocity (step 3).
typedef void (*Shape)(const VxParticleEmitter* e, const VxParticleType* t, f32 time, VxVec* p, VxVec* v);

enum Bounce { kNoBounce, kFloor, kWall };

VxParticleEvent* BounceEvent(const VxParticleEmitter* e, const Made& m, s32 kind, f32 time, f32 root) {
    if (!VxParticleEventRoomForBounce()) return nullptr;
    VxParticleEvent* ev = VxParticleEventTake();
    if (!ev) return nullptr;
    ev->chunk = m.chunk;
    ev->kind = kind;
    ev->particle = m.index;
    ev->type = e->type;
    ev->planeOffset = e->planeOffset;
    ev->bounceFactor = e->bounceFactor;
    ev->wallAngle = e->reflectAngle[1];
    ev->impactTime = root;
    ev->birth = time;
    VxParticleEventQueue(ev, VxParticleClockOf(VxParticleTypeGet(e->type)), time + root);
    return ev;
}

// The wall's normal: +x turned about Y by the angle.
VxVec WallNormal(u16 angle) {
    VxVec n = {1.0f, 0.0f, 0.0f};
    VxVecRotateY(&n, &n, (VxAngle)angle);
    return n;
}

// The impact of a bounce kind, queued for its time (no impact: none).
void SetUpBounce(const VxParticleEmitter* e, const VxParticleType* t, const Made& m, f32 time, const VxVec& p,
                 const VxVec& v, Bounce bounce) {
    if (bounce == kFloor) {
        f32 root = 0.0f;
        if (VxParticleLaterRoot(t->gravity * VX_PARTICLE_GRAVITY_SCALE, v.y, p.y - e->planeOffset, &root) &&
            root >= 0.0f && root < t->life)
            BounceEvent(e, m, VX_PEV_FLOOR, time, root);
        return;
    }
    const VxVec n = WallNormal(e->reflectAngle[1]);
    const VxVec w = {n.x * e->planeOffset, 0.0f, n.z * e->planeOffset};
    const f32 d0 = (p.x - w.x) * n.x + (p.z - w.z) * n.z;
    const f32 d1 = (p.x + v.x * t->life - w.x) * n.x + (p.z + v.z * t->life - w.z) * n.z;
    if ((d0 > 0.0f && d1 < 0.0f) || (d0 < 0.0f && d1 > 0.0f)) BounceEvent(e, m, VX_PEV_WALL, time, d0 / (d0 - d1) * t->life);
}

// The frame every kind shares: the slot, the kind's shape, the modifier, a
// bounce kind's impact, the offsets and the ghosts. Only the flat kinds
// (Normal and Spheroid) make glass particles.
VxParticle* Generate(VxParticleEmitter* e, f32 time, const VxVec* point, Shape shape, bool flat, Bounce bounce) {
    const VxParticleType* t = VxParticleTypeGet(e->type);
    Made m;
    if (!t || (!flat && Glass(t)) || !Begin(e, t, time, &m)) return nullptr;
    VxVec p, v;
    shape(e, t, time, &p, &v);
    Modify(e, t, &p, &v, m.particle);
    if (bounce != kNoBounce) SetUpBounce(e, t, m, time, p, v, bounce);
    return Finish(e, t, &m, p, v, point, bounce == kNoBounce);
}

// The radial kinds: a vector along y (or x) turned about Z by b, then about
// Y by a, and the velocity the same way.
void Radial(const VxParticleEmitter* e, const VxParticleType* t, VxVec along, VxAngle b, VxAngle a, bool alongX,
            VxVec* p, VxVec* v) {
    const f32 speed = S(t->variation.x) + t->emitterVelocity;
    *p = Turned(e, along, b, a);
    *v = Turned(e, alongX ? VxVec{speed, 0.0f, 0.0f} : VxVec{0.0f, speed, 0.0f}, b, a);
}

void NormalShape(const VxParticleEmitter* e, const VxParticleType* t, f32 time, VxVec* p, VxVec* v) {
    const f32 dt = time - e->phaseStart;
    *p = RandomBox(e, t);
    p->x += t->velocity.x * dt;
    p->y += t->velocity.y * dt;
    p->z += t->velocity.z * dt;
    *v = NormalVelocity(e, t);
}

// The bounce kinds: the random box and Normal's velocity, no moving start.
void BoxShape(const VxParticleEmitter* e, const VxParticleType* t, f32, VxVec* p, VxVec* v) {
    *p = RandomBox(e, t);
    *v = NormalVelocity(e, t);
}

void SpheroidShape(const VxParticleEmitter* e, const VxParticleType* t, f32, VxVec* p, VxVec* v) {
    const VxAngle up = VxAngAsin(2.0f * R() - 1.0f);
    const VxAngle round = Ang(R() * 65536.0f);
    VxVec d = {VxSqrt(R()), 0.0f, 0.0f};
    VxVecRotateZ(&d, &d, up);
    VxVecRotateY(&d, &d, round);
    d.x *= t->start.x;
    d.y *= t->start.y;
    d.z *= t->start.z;
    *p = Rot(e, d);
    *v = NormalVelocity(e, t);
}

void RadialShape(const VxParticleEmitter* e, const VxParticleType* t, f32, VxVec* p, VxVec* v) {
    const VxAngle a = Ang(S(t->variation.y) + t->start.y);
    const VxAngle b = Ang(S(t->variation.z) + t->start.z);
    Radial(e, t, {0.0f, RampedMagnitude(e, t), 0.0f}, b, a, false, p, v);
}

void RotorShape(const VxParticleEmitter* e, const VxParticleType* t, f32 time, VxVec* p, VxVec* v) {
    const VxVec q = RotorVector(e, t, time);
    const VxAngle a = (VxAngle)e->rotorAngles[0] + Ang(q.y);
    const VxAngle b = (VxAngle)e->rotorAngles[1] + Ang(q.z);
    Radial(e, t, {0.0f, q.x, 0.0f}, b, a, false, p, v);
}

void ImprovedRadialShape(const VxParticleEmitter* e, const VxParticleType* t, f32 time, VxVec* p, VxVec* v) {
    const VxVec q = RotorVector(e, t, time);
    // The elevation drawn uniformly in its sine: an even spread over the band.
    const f32 lo = VxAngSin(Ang(q.z - t->variation.z)), hi = VxAngSin(Ang(q.z + t->variation.z));
    const VxAngle elevation = VxAngAsin(lo + R() * (hi - lo));
    const VxAngle heading = Ang((R() * 65536.0f - 32768.0f) * t->variation.y / 32768.0f) + Ang(q.y);
    Radial(e, t, {q.x, 0.0f, 0.0f}, elevation, heading, true, p, v);
}

void StarRadialShape(const VxParticleEmitter* e, const VxParticleType* t, f32, VxVec* p, VxVec* v) {
    const VxAngle a = Ang(S(t->variation.y) + t->start.y);
    const VxAngle b = Ang(S(t->variation.z) + t->start.z);
    const s32 points = t->starPoints > 0 ? t->starPoints : 1;
    const s32 segment = 65536 / points;
    const s32 within = (s32)(((s64)a + 65536) % segment + segment) % segment;
    const f32 f = (f32)within / (f32)segment;
    const f32 ratio = t->starRadiusRatio;
    const f32 radius = ((1.0f - VxAngSin(Ang(f * 32768.0f))) * (1.0f - ratio) + ratio) * RampedMagnitude(e, t);
    Radial(e, t, {0.0f, radius, 0.0f}, b, a, false, p, v);
}

VxParticle* GenNormal(VxParticleEmitter* e, f32 time, const VxVec* point) {
    return Generate(e, time, point, NormalShape, true, kNoBounce);
}
VxParticle* GenSpheroid(VxParticleEmitter* e, f32 time, const VxVec* point) {
    return Generate(e, time, point, SpheroidShape, true, kNoBounce);
}
VxParticle* GenRadial(VxParticleEmitter* e, f32 time, const VxVec* point) {
    return Generate(e, time, point, RadialShape, false, kNoBounce);
}
VxParticle* GenRadialRotor(VxParticleEmitter* e, f32 time, const VxVec* point) {
    return Generate(e, time, point, RotorShape, false, kNoBounce);
}
VxParticle* GenImprovedRadial(VxParticleEmitter* e, f32 time, const VxVec* point) {
    return Generate(e, time, point, ImprovedRadialShape, false, kNoBounce);
}
VxParticle* GenStarRadial(VxParticleEmitter* e, f32 time, const VxVec* point) {
    return Generate(e, time, point, StarRadialShape, false, kNoBounce);
}
VxParticle* GenBounceY(VxParticleEmitter* e, f32 time, const VxVec* point) {
    return Generate(e, time, point, BoxShape, false, kFloor);
}
VxParticle* GenBounceXZ(VxParticleEmitter* e, f32 time, const VxVec* point) {
    return Generate(e, time, point, BoxShape, false, kWall);
}

// Velocity modifiers.
void ModPos(VxVec* p, VxVec* v, f32, f32*) {
    v->x = 2.0f * p->x;
    v->z = 2.0f * p->z;
}
void ModPosRev(VxVec* p, VxVec* v, f32, f32*) {
    v->x = -p->x;
    v->z = -p->z;
}
void ModSplash(VxVec* p, VxVec* v, f32, f32*) {
    v->x = 4.0f * p->x;
    v->z = 4.0f * p->z;
}
void ModAshRock(VxVec* p, VxVec* v, f32, f32*) {
    v->x = 16.0f * p->x;
    v->z = 16.0f * p->z;
}
void ModPosRevTree(VxVec* p, VxVec* v, f32 life, f32* rate) {
    v->x -= 0.6f * p->x;
    v->z -= 0.6f * p->z;
    p->y -= 0.4f * VxSqrt(p->x * p->x + p->z * p->z);
    const f32 span = life + life * (f32)TreeRandom() * kTreeRateScale;
    if (rate) *rate = LifeRate(span);
}
void ModPosAll(VxVec* p, VxVec* v, f32, f32*) {
    v->x = 5.4f * p->x;
    v->y = 5.4f * p->y;
    v->z = 5.4f * p->z;
}

// The particle a bounce names, null when its slot was used again since.
VxParticle* BouncedParticle(const VxParticleEvent* ev) {
    if (!ev->chunk || ev->particle >= VX_PARTICLE_CHUNK) return nullptr;
    VxParticle* p = &ev->chunk->particles[ev->particle];
    return p->birth == ev->birth ? p : nullptr;
}

}  // namespace

const VxParticleSortGen g_vxParticleSortGens[VX_PARTICLE_SORT_TYPES] = {
    GenNormal, GenNormal,  GenNormal,   GenNormal,   GenNormal,         GenNormal,    GenRadial,
    GenRadialRotor, GenSpheroid, GenBounceY, GenBounceXZ, GenImprovedRadial, GenStarRadial};

const VxParticlePosGen g_vxParticlePosGens[VX_PARTICLE_POS_GENERATORS] = {
    ModPos, ModPosRev, ModSplash, ModAshRock, ModPosRevTree, ModPosAll};

void VxParticleGenReset() {
    g_vxParticleSeed = VX_PARTICLE_SEED;
    g_vxParticleTreeSeed = 1;
}

f32 VxParticleRandom() { return R(); }

VxParticle* VxParticleGenerate(VxParticleEmitter* e, f32 time, const VxVec* point) {
    if (!e || !e->sortGen) return nullptr;
    return e->sortGen(e, time, point);
}

void VxParticleRecordSphere(VxParticleEmitter* e, const VxParticle* p, f32 time, int restart) {
    const VxParticleType* t = e ? VxParticleTypeGet(e->type) : nullptr;
    if (!t || !p || t->sphereCount == 0) return;
    const int n = t->sphereCount < VX_PARTICLE_MAX_SPHERES ? t->sphereCount : VX_PARTICLE_MAX_SPHERES;
    if (restart) {
        e->sphereIndex = 0;
        e->nextSphereTime = time;
    }
    if (time < e->nextSphereTime) return;
    VxParticleSphere& s = e->spheres[e->sphereIndex % n];
    VxVecAdd(&s.position, &p->position, &e->position);
    s.velocity = p->velocity;
    s.time = time;
    e->sphereIndex = (u16)((e->sphereIndex + 1) % n);
    e->nextSphereTime = time + t->life / (f32)n;
}

int VxParticleLaterRoot(f32 g, f32 v, f32 h, f32* root) {
    if (g == 0.0f) {
        if (v == 0.0f) return 0;
        *root = -h / v;
        return std::isfinite(*root);
    }
    const f32 disc = v * v - 4.0f * g * h;
    if (!(disc >= 0.0f)) return 0;
    const f32 s = VxSqrt(disc);
    const f32 a = (-v + s) / (2.0f * g), b = (-v - s) / (2.0f * g);
    *root = a > b ? a : b;
    return std::isfinite(*root);
}

int VxParticleBounceFloor(VxParticleEvent* ev) {
    VxParticle* p = BouncedParticle(ev);
    const VxParticleType* t = VxParticleTypeGet(ev->type);
    if (!p || !t) return 0;
    const f32 g = t->gravity * VX_PARTICLE_GRAVITY_SCALE;
    const f32 dt = ev->impactTime;
    const f32 y = p->position.y + p->velocity.y * dt + g * dt * dt;  // the impact point
    const f32 vy = -((2.0f * g * dt + p->velocity.y) * ev->bounceFactor) - 2.0f * g * dt;
    p->velocity.y = vy;
    p->position.y = y - vy * dt - g * dt * dt;
    f32 next = 0.0f;
    if (!VxParticleLaterRoot(g, vy, p->position.y - ev->planeOffset, &next)) return 0;
    if (!(next < t->life) || !(next >= dt + VX_PARTICLE_BOUNCE_GAP)) return 0;
    ev->impactTime = next;
    VxParticleEventQueue(ev, ev->clock, ev->birth + next);
    return 1;
}

void VxParticleBounceWall(VxParticleEvent* ev) {
    VxParticle* p = BouncedParticle(ev);
    if (!p) return;
    const VxVec n = WallNormal(ev->wallAngle);
    const f32 dt = ev->impactTime;
    const f32 ix = p->position.x + p->velocity.x * dt, iz = p->position.z + p->velocity.z * dt;
    const f32 along = p->velocity.x * n.x + p->velocity.z * n.z;
    p->velocity.x -= (1.0f + ev->bounceFactor) * along * n.x;
    p->velocity.z -= (1.0f + ev->bounceFactor) * along * n.z;
    p->position.x = ix - p->velocity.x * dt;
    p->position.z = iz - p->velocity.z * dt;
}

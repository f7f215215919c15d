// Live PARTs.
//
// A spawn takes the slot at the pool cursor, stealing a live PART unless it
// is protected ("Slot Cannot be Stolen"); when every slot is protected the
// spawn is refused. Each frame a moving PART predicts its first contact over
// the next 0.1 s with one sphere sweep (two or three while it grows or is
// pushed out of a steep surface) and meets it in the frame it falls due:
// there it bounces (velocity reflected, damped by its bounce factor, and on
// a floor also vertically) and comes to rest once slow, or stops at once
// with "No Bounce". A PART ends when its life runs out, when it stops with
// "Die when stopped", when its shrink phase runs out, when it is not seen at
// draw time (unless protected by "Don't die when off-screen") or when its
// slot is stolen; ending emits its die debris and releases its riding
// emitter. Main thread only.
#include "game/world/state/partinstances.h"

#include <cmath>
#include <cstring>
#include <new>

#include "game/world/records/partservices.h"
#include "game/world/state/partsweep.h"
#include "vx2api/vxmath/vxrand.h"

namespace {

// Fixed ring of PART slots in memory the caller owns. cursor is the slot the next spawn tries
// first and stays in 0 to count - 1; while count is 0 the pool is empty and PartInstanceCreate
// returns before it takes a modulo by count.
struct Pool {
    PartInstance* slots = nullptr;
    s32 count = 0;
    s32 cursor = 0;
} g_pool;

f32 Dot(const VxVec& a, const VxVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
f32 LengthSquared(const VxVec& v) { return Dot(v, v); }
VxVec Position(const PartInstance& p) { return {p.matrix.m[12], p.matrix.m[13], p.matrix.m[14]}; }
void SetPosition(PartInstance* p, const VxVec& v) { p->matrix.m[12] = v.x, p->matrix.m[13] = v.y, p->matrix.m[14] = v.z; }

// Draws fresh rotation, at spawn and again at each bounce. It reads the flags, rotationBase and
// rotationVariation, so a spawn must copy those first. Both kinds of rotation can be set on one
// PART.
void NewSpin(PartInstance* p) {
    if (p->flags & PART_ROTATE_RANDOMLY) {
        // The remainder runs from 0 to 65534, so dividing by 21845 gives 0 to 2 and the axis is 1,
        // 2 or 3 with equal shares. A remainder of 50000 gives 2 + 1 = 3.
        const auto axis = [] { return (u8)((VxRandSeed(&g_parts.seed) % 65535u) / 21845u + 1u); };
        p->spinAxis[0] = axis();
        // Redrawn until it differs from the first axis, so the two random spins never share an
        // axis.
        do p->spinAxis[1] = axis();
        while (p->spinAxis[1] == p->spinAxis[0]);
        for (s32& r : p->spinRate) r = (s32)((2.0f * PartRandom() - 1.0f) * 65536.0f);
    }
    if (p->flags & PART_ORDERED_ROTATE)
        for (int i = 0; i < 3; ++i)
            p->rotationSpeed[i] = (s32)((f32)p->rotationBase[i] + (2.0f * PartRandom() - 1.0f) * (f32)p->rotationVariation[i]);
}

// Axis numbers are 1 for X, 2 for Y and 3 for Z; another value turns nothing.
void TurnOwn(VuMtx* m, int axis, VxAngle a) {
    if (axis == 1) VxMtxPreRotateX(m, a);
    else if (axis == 2) VxMtxPreRotateY(m, a);
    else if (axis == 3) VxMtxPreRotateZ(m, a);
}

// Velocity is left as it was, so code that reads it later still sees the last direction of travel.
// The PART may be dead on return, so callers must test PART_ALIVE before they move it further.
void Stop(PartInstance* p) {
    p->state |= PART_STOPPED;
    if (p->flags & PART_DIE_WHEN_STOPPED) PartInstanceKill(p);
}

// The contact that fell due this frame; the time it leaves of the frame.
f32 Contact(PartInstance* p, f32 dt) {
    f32 remaining = dt;
    if (p->flags & PART_NO_BOUNCE) {
        Stop(p);
    } else {
        // With a frame of 0.05 s and a contact 0.02 s into it, 0.03 s is left for the motion after
        // the bounce.
        remaining = dt - p->timeToContact;
        SetPosition(p, p->contactPoint);
        const VxVec n = p->contactNormal;
        const f32 vn = Dot(p->velocity, n);
        // Mirrors the velocity about the surface: v - 2(v.n)n. For v = (2, -4, 0) on a floor with
        // n = (0, 1, 0), v.n is -4 and the result is (2, 4, 0); a bounce of 0.75 then makes it
        // (1.5, 3, 0).
        p->velocity = {p->velocity.x - 2.0f * vn * n.x, p->velocity.y - 2.0f * vn * n.y, p->velocity.z - 2.0f * vn * n.z};
        NewSpin(p);
        p->velocity.x *= p->bounce;
        p->velocity.z *= p->bounce;
        // Only a surface facing mostly upwards damps the vertical speed and can bring the PART to
        // rest. Off a wall the PART keeps its vertical speed and goes on falling.
        if (n.y > 0.5f) {
            p->velocity.y *= p->bounce;
            if (LengthSquared(p->velocity) < PART_REST_SPEED_SQUARED) Stop(p);
        }
    }
    // Runs even if Stop has just killed the PART: killing leaves the slot's data in place, so the
    // contact point and effect types can still be read. The matrix turns the debris to the surface
    // normal.
    if (p->impactDebris >= 0 && g_partServices.particleEmit) {
        VuMtx m = VxMtxIdentity;
        VxMtxSetYAxis(&m, &p->contactNormal);
        g_partServices.particleEmit(p->impactDebris, &p->contactPoint, p->debrisScale, &m);
    }
    if (p->impactPart >= 0) PartStartEmitter(p->impactPart, &p->contactPoint, 1);
    return remaining;
}

enum SweepOutcome { kNoHit, kContact, kPushedOut };

// One sweep of radius r along d: a hit ahead or a start on a floor is the
// contact; a start inside a steeper surface pushes the PART out.
SweepOutcome SweepOnce(PartInstance* p, const VxVec& d, f32 t, f32 r) {
    f32 fraction = 0.0f, penetration = 0.0f;
    VxVec normal{};
    const VxVec at = Position(*p);
    const int hit = PartSweep(&at, &d, r, &fraction, &normal, &penetration);
    if (!hit) return kNoHit;
    // A start in contact with a floor falls through to the contact below, so the PART can bounce
    // or rest there. On a steeper surface it is moved by 1.05 times the penetration, a little more
    // than needed, so that the next sweep can start clear.
    if (hit == PART_SWEEP_IN_CONTACT && !(normal.y > 0.5f)) {
        SetPosition(p, {at.x - penetration * normal.x * 1.05f, at.y - penetration * normal.y * 1.05f,
                        at.z - penetration * normal.z * 1.05f});
        return kPushedOut;
    }
    const f32 f = fraction > 0.0f ? fraction : 0.0f;
    p->state |= PART_CONTACT_PENDING;
    // The fraction is of the swept segment, so it scales with t: a hit at 0.5 over 0.1 s falls due
    // in 0.05 s. A fraction of zero or less makes the contact due at once, where the PART stands.
    p->timeToContact = f * t;
    // Where the sphere meets the surface along the swept segment.
    p->contactPoint = {at.x + f * d.x, at.y + f * d.y, at.z + f * d.z};
    p->contactNormal = normal;
    return kContact;
}

}  // namespace

// Defaults for a request, where -1 means no emitter, trail, debris or impact PART. The empty model
// index passes the model check, but PartInstanceCreate still refuses a request with neither
// hasMatrix nor hasStart. The small starting growTimer gives the PART a radius above zero from its
// first sweep.
PartSpawnRequest PartSpawnRequestTemplate() {
    PartSpawnRequest r{};
    r.matrix = VxMtxIdentity;
    r.radius = PART_RADIUS;
    r.gravity = -5.0f;
    r.bounce = 0.75f;
    r.growTimer = 1.0f / 60.0f;
    r.modelIndex = PART_MODEL_EMPTY;
    r.emitterType = r.trailType[0] = r.trailType[1] = r.impactDebris = r.impactPart = r.dieDebris = -1;
    r.trailRate[0] = r.trailRate[1] = 60.0f;
    r.debrisScale = 1.0f;
    r.tint[0] = r.tint[1] = r.tint[2] = 1.0f;
    r.drawScale = 1.0f;
    return r;
}

// Carves the pool out of the caller's memory and moves the caller's cursor past it. If the slots
// do not fit, the cursor is left alone and the pool stays empty, so spawns are refused. The PART
// tables are cleared either way.
void PartSystemInit(s32 count, u8** cursor, u8* end) {
    g_pool.slots = nullptr;
    g_pool.count = 0;
    g_pool.cursor = 0;
    if (cursor && *cursor && count > 0) {
        // Rounds up to a multiple of 16: 0x1004 becomes 0x1010, and 0x1010 stays.
        u8* at = (u8*)(((uintptr_t)*cursor + 15) & ~(uintptr_t)15);
        const size_t bytes = sizeof(PartInstance) * (size_t)count;
        // A null end means no limit is checked. at <= end is tested first because rounding up can
        // pass the end, and the negative difference would turn into a huge size.
        if (!end || (at <= end && (size_t)(end - at) >= bytes)) {
            g_pool.slots = reinterpret_cast<PartInstance*>(at);
            for (s32 i = 0; i < count; ++i) new (&g_pool.slots[i]) PartInstance{};
            g_pool.count = count;
            *cursor = at + bytes;
        }
    }
    PartTablesClear();
}

// Wipes the slots without PartInstanceKill, so no die debris is emitted and riding emitters are
// not released.
void PartResetInstances() {
    for (s32 i = 0; i < g_pool.count; ++i) g_pool.slots[i] = PartInstance{};
    g_pool.cursor = 0;
}

PartInstance* PartInstanceAt(s32 i) { return i >= 0 && i < g_pool.count ? &g_pool.slots[i] : nullptr; }
s32 PartInstanceCapacity() { return g_pool.count; }
s32 PartPoolCursor() { return g_pool.cursor; }
s32 PartInstancesAlive() {
    s32 n = 0;
    for (s32 i = 0; i < g_pool.count; ++i) n += (g_pool.slots[i].state & PART_ALIVE) ? 1 : 0;
    return n;
}

PartInstance* PartInstanceCreate(const PartSpawnRequest* r) {
    // The request is checked in full before a slot is chosen, so a refused one steals nothing.
    if (!r || g_pool.count <= 0) return nullptr;
    if (!r->hasModel && r->modelIndex != PART_MODEL_EMPTY && r->modelIndex != PART_MODEL_NULL) return nullptr;
    if (r->hasModel && !(g_partServices.modelExists && g_partServices.modelExists(&r->model))) return nullptr;
    if (!r->hasMatrix && !r->hasStart) return nullptr;
    PartInstance* p = nullptr;
    // At most one lap of the pool. If all the slots are live and protected, the cursor ends where
    // it began and the spawn is refused.
    for (s32 step = 0; step < g_pool.count; ++step) {
        PartInstance& s = g_pool.slots[g_pool.cursor];
        if (!(s.state & PART_ALIVE) || !(s.flags & PART_SLOT_PROTECTED)) {
            p = &s;
            break;
        }
        g_pool.cursor = (g_pool.cursor + 1) % g_pool.count;
    }
    if (!p) return nullptr;
    // Must come before the slot is wiped: the kill needs the old PART's matrix, die debris and
    // riding emitter.
    if (p->state & PART_ALIVE) PartInstanceKill(p);
    *p = PartInstance{};
    if (r->hasMatrix) {
        p->matrix = r->matrix;
    } else {
        p->matrix = VxMtxIdentity;
        SetPosition(p, r->start);
    }
    p->velocity = r->velocity;
    p->gravity = r->gravity;
    p->bounce = r->bounce;
    p->radius = r->radius;
    p->flags = r->flags;
    if (r->hasModel) p->model = r->model;
    for (int i = 0; i < 2; ++i) p->trailType[i] = r->trailType[i], p->trailRate[i] = r->trailRate[i];
    p->impactDebris = r->impactDebris;
    p->impactPart = r->impactPart;
    p->dieDebris = r->dieDebris;
    p->debrisScale = r->debrisScale;
    p->drawScale = r->drawScale;
    // A life of zero or less never runs out, since PartInstancesUpdate counts down only positive
    // values.
    p->lifeLeft = r->life;
    for (int i = 0; i < 3; ++i) p->rotationBase[i] = r->rotationBase[i], p->rotationVariation[i] = r->rotationVariation[i];
    p->growTimer = r->growTimer;
    p->currentRadius = p->growTimer / PART_GROW_TIME * p->radius;
    p->state = PART_ALIVE | PART_GROWING;
    if (r->tint[0] != 1.0f || r->tint[1] != 1.0f || r->tint[2] != 1.0f) {
        for (int i = 0; i < 3; ++i) p->tint[i] = r->tint[i];
        p->state |= PART_TINTED;
    }
    NewSpin(p);
    p->ridingEmitter = PART_NO_EMITTER;
    if (r->emitterType >= 0 && g_partServices.emitterStart) {
        const VxVec at = Position(*p);
        p->ridingEmitter = g_partServices.emitterStart(r->emitterType, &at, r->debrisScale);
    }
    // Worked out from the slot taken, so the next spawn starts just after it; in a pool of 4, slot
    // 3 leads back to 0.
    g_pool.cursor = (s32)(p - g_pool.slots + 1) % g_pool.count;
    return p;
}

// Safe to call twice: the alive bit is cleared before the services are called, so a repeated or
// nested call returns at once and the debris and release happen once. The rest of the slot stays
// readable until it is wiped or reused.
void PartInstanceKill(PartInstance* p) {
    if (!p || !(p->state & PART_ALIVE)) return;
    p->state &= ~PART_ALIVE;
    if (p->ridingEmitter != PART_NO_EMITTER && g_partServices.emitterRelease) g_partServices.emitterRelease(p->ridingEmitter);
    p->ridingEmitter = PART_NO_EMITTER;
    if (p->dieDebris >= 0 && g_partServices.particleEmit) {
        const VxVec at = Position(*p);
        g_partServices.particleEmit(p->dieDebris, &at, p->debrisScale, nullptr);
    }
}

// Predicts the first contact within t seconds, replacing any earlier prediction. On return either
// PART_CONTACT_PENDING is set with its time, point and normal, or no contact is expected. It can
// also move the PART out of a surface and change its growing and shrinking bits.
void PartInstanceSweep(PartInstance* p, f32 t) {
    if (!p) return;
    p->state &= ~PART_CONTACT_PENDING;
    const auto along = [p](f32 s) {
        return VxVec{p->velocity.x * s, p->velocity.y * s + 0.5f * p->gravity * s * s, p->velocity.z * s};
    };
    VxVec d = along(t);
    p->timeToContact = t;
    // The sweep is a straight segment, which would cut beneath an arc that rises and falls back.
    // With an upward speed of 0.2 and gravity of -5, 0.1 s gives a drop of 0.005, so the sweep is
    // cut to 0.04 s, the peak.
    if (p->velocity.y > 0.0f && d.y <= 0.0f && p->gravity != 0.0f) {
        t = -p->velocity.y / p->gravity;  // the sweep stops at the top of the arc
        d = along(t);
    }
    const f32 l2 = LengthSquared(d);
    // Moves shorter than about 0.03 units or longer than 100, and those that are not finite, are
    // not swept, which leaves no contact pending.
    if (!std::isfinite(l2) || l2 < 0.001f || l2 > 10000.0f) return;
    if (p->state & PART_GROWING) {
        // Sweeps with the radius the PART will have grown to by the end of the sweep, capped at
        // its full radius.
        const f32 r = std::fmin((t + p->growTimer) / PART_GROW_TIME * p->radius, p->radius);
        const SweepOutcome o = SweepOnce(p, d, t, r);
        if (o != kPushedOut) return;
    }
    // Reached when a growing PART was pushed out, or when it was not growing. Growth is held while
    // the current radius is tried, from the new position if it was pushed; PartInstancesUpdate
    // turns it on again when timeToContact runs down and the PART is still undersized.
    p->state &= ~(PART_GROWING | PART_SHRINKING);
    if (SweepOnce(p, d, t, p->currentRadius) != kPushedOut) return;
    // Still stuck at its present size, the PART begins to shrink, and this is the radius it would
    // have after t. Unless growth resumes, PartInstancesUpdate kills it when growTimer reaches
    // zero.
    const f32 r = (p->growTimer - t) / PART_GROW_TIME * p->radius;
    if (r > 0.0f) {
        p->state |= PART_SHRINKING;
        if (SweepOnce(p, d, t, r) == kPushedOut) p->state &= ~PART_CONTACT_PENDING;
    }
}

// Steps each live PART: due contact, new sweep, motion, size, rotation, life, then its emitter and
// trails. A PART can die at several of these points, so later steps test PART_ALIVE again and the
// slot is wiped last.
void PartInstancesUpdate(f32 dt) {
    for (s32 i = 0; i < g_pool.count; ++i) {
        PartInstance* p = &g_pool.slots[i];
        if (!(p->state & PART_ALIVE)) continue;
        if (!(p->state & PART_STOPPED)) {
            f32 remaining = dt;
            bool moving = true;
            if (!(p->flags & PART_IGNORE_TERRAIN)) {
                // A contact found 0.08 s ahead with 0.05 s frames has 0.03 s left after the first
                // frame, so it is met here in the second, leaving 0.02 s of motion.
                if (p->timeToContact <= dt) {
                    if (p->currentRadius < p->radius) p->state |= PART_GROWING;
                    else p->state &= ~(PART_GROWING | PART_SHRINKING);
                    if (p->state & PART_CONTACT_PENDING) {
                        remaining = Contact(p, dt);
                        p->state &= ~PART_CONTACT_PENDING;
                    }
                }
                moving = (p->state & PART_ALIVE) && !(p->state & PART_STOPPED);
                if (moving) {
                    PartInstanceSweep(p, PART_LOOK_AHEAD);
                    // A contact that falls within the rest of this frame holds the PART still, so
                    // it cannot pass through the surface; the next frame meets the contact.
                    if ((p->state & PART_CONTACT_PENDING) && p->timeToContact <= remaining) remaining = 0.0f;
                    p->timeToContact -= remaining;
                }
            }
            if (moving && remaining > 0.0f) {
                // Height moves by the speed from before gravity is added. From rest with gravity
                // -5 and 0.05 s frames, the first frame only sets the speed to -0.25 and the
                // second drops the PART by 0.0125.
                p->matrix.m[12] += remaining * p->velocity.x;
                p->matrix.m[13] += remaining * p->velocity.y;
                p->velocity.y += remaining * p->gravity;
                p->matrix.m[14] += remaining * p->velocity.z;
            }
            if (moving && (p->state & PART_GROWING)) {
                p->growTimer += dt;
                p->currentRadius = p->growTimer / PART_GROW_TIME * p->radius;
                if (p->currentRadius > p->radius) {
                    p->currentRadius = p->radius;
                    p->state &= ~PART_GROWING;
                }
            } else if (moving && (p->state & PART_SHRINKING)) {
                p->growTimer -= dt;
                if (p->growTimer <= 0.0f) PartInstanceKill(p);
                else p->currentRadius = p->growTimer / PART_GROW_TIME * p->radius;
            }
            if (moving) {
                if (p->flags & PART_ROTATE_RANDOMLY)
                    for (int k = 0; k < 2; ++k) TurnOwn(&p->matrix, p->spinAxis[k], (VxAngle)((f32)p->spinRate[k] * dt));
                if (p->flags & PART_ORDERED_ROTATE)
                    for (int k = 0; k < 3; ++k)
                        if (p->rotationSpeed[k]) TurnOwn(&p->matrix, k + 1, (VxAngle)((f32)p->rotationSpeed[k] * dt));
                // Replaces whatever rotation the spins above gave. A zero velocity has no
                // direction to aim along, so the old orientation is kept.
                if ((p->flags & PART_FACE_MOVEMENT) && LengthSquared(p->velocity) > 0.0f) {
                    VuMtx aim = VxMtxIdentity;
                    const VxVec at = Position(*p);
                    aim.m[12] = at.x, aim.m[13] = at.y, aim.m[14] = at.z;
                    const VxVec behind{at.x - p->velocity.x, at.y - p->velocity.y, at.z - p->velocity.z};
                    VxMtxAimZAt(&aim, &behind);
                    // The first 12 floats are the axes; the position in m[12] to m[14] stays.
                    std::memcpy(p->matrix.m, aim.m, 12 * sizeof(f32));
                }
            }
        }
        // Outside the moving block, so a PART at rest still ages.
        if ((p->state & PART_ALIVE) && p->lifeLeft > 0.0f) {
            p->lifeLeft -= dt;
            if (p->lifeLeft <= 0.0f) PartInstanceKill(p);
        }
        // True for a PART at rest with PART_DEBRIS_STOPS, or one that is not drawn: its riding
        // emitter is told to stop and its trails pause.
        const bool debrisHeld = ((p->state & PART_STOPPED) && (p->flags & PART_DEBRIS_STOPS)) || (p->flags & PART_DISABLE_DRAW);
        const VxVec at = Position(*p);
        if ((p->state & PART_ALIVE) && p->ridingEmitter != PART_NO_EMITTER) {
            if (g_partServices.emitterMove) {
                VuMtx m = p->matrix;
                const VxVec behind{at.x - p->velocity.x, at.y - p->velocity.y, at.z - p->velocity.z};
                if (LengthSquared(p->velocity) > 0.0f) VxMtxAimYAt(&m, &behind);
                g_partServices.emitterMove(p->ridingEmitter, &m, &at);
            }
            if (debrisHeld && g_partServices.emitterStop) g_partServices.emitterStop(p->ridingEmitter);
        }
        if ((p->state & PART_ALIVE) && !debrisHeld && g_partServices.particleAtRate)
            for (int k = 0; k < 2; ++k)
                if (p->trailType[k] >= 0) g_partServices.particleAtRate(p->trailType[k], &at, p->trailRate[k], dt, p->debrisScale);
        if (!(p->state & PART_ALIVE)) {
            PartInstanceKill(p);
            *p = PartInstance{};
        }
    }
}

// Drawing also ends PARTs: one that is not seen dies here, unless the game is paused or it has
// PART_KEEP_OFF_SCREEN. PARTs with PART_DISABLE_DRAW are skipped, so they never die this way.
void PartDrawAll(u32 paused) {
    if (g_partServices.pushLighting) g_partServices.pushLighting();
    for (s32 i = 0; i < g_pool.count; ++i) {
        PartInstance* p = &g_pool.slots[i];
        if (!(p->state & PART_ALIVE) || (p->flags & PART_DISABLE_DRAW)) continue;
        // The tint stays for the PARTs after this one until the state is popped.
        if ((p->state & PART_TINTED) && g_partServices.setAmbient) g_partServices.setAmbient(p->tint);
        // Scaled on a copy, so drawScale changes only the look and not the stored matrix or the
        // sweep radius.
        VuMtx m = p->matrix;
        if (p->drawScale != 1.0f) {
            const VxVec s{p->drawScale, p->drawScale, p->drawScale};
            VxMtxPreScale(&m, &s);
        }
        // Stays 0 when the model does not exist or a model service is not set, so such a PART
        // counts as unseen.
        int seen = 0;
        if (g_partServices.modelExists && g_partServices.modelExists(&p->model) && g_partServices.modelDraw)
            seen = g_partServices.modelDraw(&p->model, &m);
        if (!seen && !paused && !(p->flags & PART_KEEP_OFF_SCREEN)) PartInstanceKill(p);
    }
    if (g_partServices.popLighting) g_partServices.popLighting();
}

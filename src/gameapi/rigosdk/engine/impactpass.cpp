// The continuous pass. After an island holding fast geoms has integrated,
// the bodies of its fast pairs go back to where the step began; each pair
// closing faster than 40 units a second is cast along its motion, every body
// then advances only to its earliest impact, and the island steps again with
// the time that is left. The body's impact scratch value: -1 not rewound yet,
// 1 rewound, the fraction of its earliest impact, 0 once advanced.
#include <algorithm>

#include "gameapi/rigosdk/agents/agent.h"
#include "gameapi/rigosdk/engine/island.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

constexpr int kFastPairs = 50;
constexpr f32 kFastClosing = 40.0f;

struct FastPair {
    Agent* agent;
    f32 fraction;
};

VuVec Velocity(const RigidBody* b) {
    return b && b->mass ? b->mass->linearVelocity : VuVec(0.0f, 0.0f, 0.0f);
}

void MoveBody(RigidBody* b, const VuVec& by) {
    if (!b || !b->mass) return;
    b->mass->position.AddAssign(by);
    b->mass->GetTransform(&b->transform);
    b->PlaceGeom();
    b->UpdateCollider();
}

void Rewind(RigidBody* b, const VuVec& d) {
    if (!b || b->impactFraction >= 0.0f) return;
    b->impactFraction = 1.0f;
    MoveBody(b, d.Negate());
}

}  // namespace

bool CompareImpactFractions(const FastPair& a, const FastPair& b) { return a.fraction < b.fraction; }

void IslandImpactPass(Island* island, f32* h) {
    const f32 dt = *h;
    FastPair pairs[kFastPairs];
    int n = 0;
    for (Agent* a = island->agents; a; a = a->next) {
        const bool fast = (a->geomA && (a->geomA->flags & GEOM_FAST)) || (a->geomB && (a->geomB->flags & GEOM_FAST));
        if (!fast) continue;
        if (n == kFastPairs) {
            VX_WARNING("Too Many Fast Pairs");  // the rest step without a cast
            break;
        }
        pairs[n++] = FastPair{a, 1.0f};
        if (a->geomA && a->geomA->owner) a->geomA->owner->impactFraction = -1.0f;
        if (a->geomB && a->geomB->owner) a->geomB->owner->impactFraction = -1.0f;
    }
    for (int i = 0; i < n; ++i) {
        RigidBody* A = pairs[i].agent->geomA->owner;
        RigidBody* B = pairs[i].agent->geomB->owner;
        const VuVec vA = Velocity(A), vB = Velocity(B);
        const VuVec rel = vA.Sub(vB);
        const VuVec dA = vA.Scale(dt), dB = vB.Scale(dt);
        Rewind(A, dA);
        Rewind(B, dB);
        if (rel.Length() > kFastClosing) {
            f32 f = 1.0f;
            if (pairs[i].agent->TimeOfImpact(dA, dB, &f) && f >= 0.0f) pairs[i].fraction = f;
        }
    }
    std::stable_sort(pairs, pairs + n, CompareImpactFractions);
    for (int i = 0; i < n; ++i) {
        RigidBody* A = pairs[i].agent->geomA->owner;
        RigidBody* B = pairs[i].agent->geomB->owner;
        const f32 f = pairs[i].fraction;
        if ((!A || A->impactFraction >= f) && (!B || B->impactFraction >= f)) {
            if (A && A->impactFraction > f) A->impactFraction = f;
            if (B && B->impactFraction > f) B->impactFraction = f;
        }
    }
    for (int i = 0; i < n; ++i) {
        RigidBody* bodies[2] = {pairs[i].agent->geomA->owner, pairs[i].agent->geomB->owner};
        for (RigidBody* b : bodies) {
            if (!b || !(b->impactFraction > 0.0f)) continue;
            const f32 f = b->impactFraction > 1.0f ? 1.0f : b->impactFraction;
            MoveBody(b, Velocity(b).Scale(dt * f));
            b->impactFraction = 0.0f;
        }
    }
    *h = n > 0 ? (1.0f - pairs[0].fraction) * dt : 0.0f;
}

// Islands and the solver.
//
// An island is a set of moving bodies that agents and joints connect. Static
// bodies never join one, so a pile on the floor is one island and two piles
// are two. Whenever something leaves an island it is marked for rebuilding,
// and the next sub-step splits it into the groups that its remaining agents
// and joints still connect. Most partings leave the island whole, so the
// rebuild first searches near the bodies that parted (a few dozen bodies at
// most) and breaks off a small group it finds cut off; only when that fails
// does it sort the whole island into groups.
//
// One island pass: controllers, forces, contacts, then the rows of joints
// and contact joints are laid in the unclaimed tail of the kit heap (nothing
// allocates from the heap until they are read back), solved by projected
// Gauss-Seidel with warm starting, swept once more from the ground up so that
// stacks carry their weight (the support sweep below), read back, and the
// bodies integrated. A pass in which no body stays awake puts the island to
// sleep.
#include "gameapi/rigosdk/engine/island.h"

#include <emmintrin.h>

#include "gameapi/rigosdk/agents/agent.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/scenecontroller.h"
#include "gameapi/rigosdk/joints/contactjoint.h"
#include "gameapi/rigosdk/toolkit/rigovec.h"
#include "vx2api/vxcore/vxerror.h"

using namespace rigovec;

// A body woken wakes its island (declared with the body, kept here so that
// the entities never include the engine).
void RigidBody::Wake() {
    flags &= ~BODY_ASLEEP;
    restCounter = 0;
    if (island) island->flags |= ISLAND_AWAKE;
}

namespace {

// The row area must keep this many rows free before a joint writes.
constexpr s32 kJointRowReserve = 10;
constexpr f32 kMinPass = 0.0001f;

// Four lanes at a time: a row's vector groups and the mass record's vectors
// are four floats each; the fourth lane of a product carries no meaning and
// is masked off before the sum.
inline __m128 Lanes(const f32* p) { return _mm_loadu_ps(p); }
inline __m128 Lanes(const VuVec& v) { return _mm_load_ps(&v.x); }
inline f32 Sum3(__m128 s) {
    s = _mm_and_ps(s, _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)));
    s = _mm_add_ps(s, _mm_movehl_ps(s, s));
    s = _mm_add_ss(s, _mm_shuffle_ps(s, s, 1));
    return _mm_cvtss_f32(s);
}
// The row's Jacobians applied to the velocity changes gathered so far.
inline f32 RowChange(const ConstraintRow& row) {
    __m128 s = _mm_setzero_ps();
    if (const RigidMass* m = row.mass1) {
        s = _mm_add_ps(_mm_mul_ps(Lanes(row.linear1), Lanes(m->force)),
                       _mm_mul_ps(Lanes(row.angular1), Lanes(m->torque)));
    }
    if (const RigidMass* m = row.mass2) {
        s = _mm_add_ps(s, _mm_add_ps(_mm_mul_ps(Lanes(row.linear2), Lanes(m->force)),
                                     _mm_mul_ps(Lanes(row.angular2), Lanes(m->torque))));
    }
    return Sum3(s);
}
// force += mLinear x change, torque += mAngular x change (their fourth
// floats are 0, so the records' fourth floats stay as they are).
inline void ApplyChange(RigidMass* m, const f32* mLinear, const f32* mAngular, f32 change) {
    const __m128 c = _mm_set1_ps(change);
    _mm_store_ps(&m->force.x, _mm_add_ps(Lanes(m->force), _mm_mul_ps(Lanes(mLinear), c)));
    _mm_store_ps(&m->torque.x, _mm_add_ps(Lanes(m->torque), _mm_mul_ps(Lanes(mAngular), c)));
}

// Adds delta to the row's impulse within its bounds (a friction row's follow
// its normal row's impulse; the lower bound wins when they cross) and gives
// the change made.
inline f32 Accumulate(ConstraintRow& row, f32 delta) {
    if (row.normalRow) {
        f32 bound = row.normalRow->impulse * row.friction;
        if (bound < 0.0f) bound = -bound;
        row.upper = bound;
        row.lower = -bound;
    }
    const f32 old = row.impulse;
    f32 now = old + delta;
    if (now > row.upper) now = row.upper;
    if (now < row.lower) now = row.lower;
    row.impulse = now;
    return now - old;
}

// out = M v over the 3 x 3 part (M is symmetric).
inline void MulInertia(f32* out, const VuMtx& m, const f32* v) {
    out[0] = m.m[0] * v[0] + m.m[4] * v[1] + m.m[8] * v[2];
    out[1] = m.m[1] * v[0] + m.m[5] * v[1] + m.m[9] * v[2];
    out[2] = m.m[2] * v[0] + m.m[6] * v[1] + m.m[10] * v[2];
    out[3] = 0.0f;
}

}  // namespace

// The scene's island list ------------------------------------------------------

Island* IslandListNew(Island** head) {
    Island* island = new Island();
    if (!island) return nullptr;
    island->next = *head;
    if (*head) (*head)->prev = island;
    *head = island;
    return island;
}

void IslandListUnlink(Island** head, Island* island) {
    if (island->prev) island->prev->next = island->next;
    else if (*head == island) *head = island->next;
    if (island->next) island->next->prev = island->prev;
    island->next = island->prev = nullptr;
}

void IslandListFree(Island** head, Island* island) {
    IslandListUnlink(head, island);
    delete island;
}

// Structure ------------------------------------------------------------------

void Island::AddBody(RigidBody* body) {
    if (!body || !body->mass) return;
    body->islandPrev = nullptr;
    body->islandNext = bodies;
    if (bodies) bodies->islandPrev = body;
    else bodiesTail = body;
    bodies = body;
    body->island = this;
    if (!body->IsAsleep()) flags |= ISLAND_AWAKE;
}

void Island::RemoveBody(RigidBody* body) {
    flags |= ISLAND_REBUILD;
    partedCount = -1;
    UnlinkBody(body);
}

void Island::UnlinkBody(RigidBody* body) {
    if (bodiesTail == body) bodiesTail = body->islandPrev;
    if (body->islandPrev) body->islandPrev->islandNext = body->islandNext;
    else if (bodies == body) bodies = body->islandNext;
    if (body->islandNext) body->islandNext->islandPrev = body->islandPrev;
    body->islandNext = body->islandPrev = nullptr;
    body->island = nullptr;
}

void Island::AddAgent(Agent* agent) {
    agent->island = this;
    agent->prev = nullptr;
    agent->next = agents;
    if (agents) agents->prev = agent;
    else agentsTail = agent;
    agents = agent;
    if ((agent->geomA && (agent->geomA->flags & GEOM_FAST)) ||
        (agent->geomB && (agent->geomB->flags & GEOM_FAST))) {
        flags |= ISLAND_FAST;
    }
}

void Island::RemoveAgent(Agent* agent) {
    NoteParted(agent->geomA ? agent->geomA->owner : nullptr, agent->geomB ? agent->geomB->owner : nullptr);
    UnlinkAgent(agent);
}

void Island::UnlinkAgent(Agent* agent) {
    if (agentsTail == agent) agentsTail = agent->prev;
    if (agent->prev) agent->prev->next = agent->next;
    else if (agents == agent) agents = agent->next;
    if (agent->next) agent->next->prev = agent->prev;
    agent->next = agent->prev = nullptr;
    agent->island = nullptr;
}

void Island::AddJoint(Joint* joint) {
    joint->prev = nullptr;
    joint->next = joints;
    if (joints) joints->prev = joint;
    else jointsTail = joint;
    joints = joint;
}

void Island::RemoveJoint(Joint* joint) {
    partedCount = -1;
    if (jointsTail == joint) jointsTail = joint->prev;
    if (joint->prev) joint->prev->next = joint->next;
    else if (joints == joint) joints = joint->next;
    if (joint->next) joint->next->prev = joint->prev;
    joint->next = joint->prev = nullptr;
}

Agent* Island::FindAgent(const Geom* a, const Geom* b) const {
    // Each geom knows its agents: look through the shorter list for the
    // pair's agents in this island. One is the answer, none means none; two
    // agents of one pair would make the answer depend on the island's order,
    // so only then walk it.
    if (a && b) {
        const Geom* g = a->agentCount <= b->agentCount ? a : b;
        const Geom* other = g == a ? b : a;
        Agent* found = nullptr;
        int matches = 0;
        for (Agent* x = g->agents; x; x = x->geomNext[x->SideOf(g)]) {
            const Geom* y = x->geomA == g ? x->geomB : x->geomA;
            if (y == other && x->island == this) {
                found = x;
                ++matches;
            }
        }
        if (matches <= 1) return found;
    }
    for (Agent* g = agents; g; g = g->next) {
        if ((g->geomA == a && g->geomB == b) || (g->geomA == b && g->geomB == a)) return g;
    }
    return nullptr;
}

void Island::RemoveAgentsOf(const Geom* geom) {
    Agent* next = nullptr;
    for (Agent* g = agents; g; g = next) {
        next = g->next;
        if (g->geomA != geom && g->geomB != geom) continue;
        RemoveAgent(g);
        delete g;
        flags |= ISLAND_REBUILD;
    }
}

namespace {
// The last entry of a list from its remembered tail, walking only when the
// tail does not end the list.
template <typename T, typename Next>
T* ListLast(T* head, T* tail, Next next) {
    if (!head) return nullptr;
    T* last = tail && !next(tail) ? tail : head;
    while (next(last)) last = next(last);
    return last;
}

// Appends the list other (with its tail) to head's list; *tail follows.
template <typename T, typename Prev, typename Next>
void AppendList(T** head, T** tail, T* other, T* otherTail, Prev prev, Next next) {
    if (!other) return;
    T* otherLast = ListLast(other, otherTail, next);
    if (!*head) {
        *head = other;
        *tail = otherLast;
        return;
    }
    T* last = ListLast(*head, *tail, next);
    next(last) = other;
    prev(other) = last;
    *tail = otherLast;
}
}  // namespace

void Island::Merge(Island* b, Island** list) {
    if (!b || b == this) return;
    if (b->flags & ISLAND_FAST) flags |= ISLAND_FAST;
    for (RigidBody* body = b->bodies; body; body = body->islandNext) {
        body->island = this;
        if (!body->IsAsleep()) flags |= ISLAND_AWAKE;
    }
    for (Agent* a = b->agents; a; a = a->next) a->island = this;
    AppendList(
        &bodies, &bodiesTail, b->bodies, b->bodiesTail, [](RigidBody* x) -> RigidBody*& { return x->islandPrev; },
        [](RigidBody* x) -> RigidBody*& { return x->islandNext; });
    AppendList(
        &agents, &agentsTail, b->agents, b->agentsTail, [](Agent* x) -> Agent*& { return x->prev; },
        [](Agent* x) -> Agent*& { return x->next; });
    AppendList(
        &joints, &jointsTail, b->joints, b->jointsTail, [](Joint* x) -> Joint*& { return x->prev; },
        [](Joint* x) -> Joint*& { return x->next; });
    b->bodies = nullptr;
    b->agents = nullptr;
    b->joints = nullptr;
    b->bodiesTail = nullptr;
    b->agentsTail = nullptr;
    b->jointsTail = nullptr;
    IslandListFree(list, b);
}

// Rebuilding ---------------------------------------------------------------------

namespace {

// The bodies an agent or joint ties together in the island: those with mass.
RigidBody* Member(RigidBody* b, const Island* island) {
    return b && b->mass && b->island == island ? b : nullptr;
}
RigidBody* Member(const Geom* g, const Island* island) { return g ? Member(g->owner, island) : nullptr; }

// Union-find through the bodies' scratch link (the parent; a root points to
// itself), with path halving.
RigidBody* Root(RigidBody* b) {
    while (b->supportNext != b) {
        b->supportNext = b->supportNext->supportNext;
        b = b->supportNext;
    }
    return b;
}
void Unite(RigidBody* a, RigidBody* b) {
    if (!a || !b) return;
    a = Root(a);
    b = Root(b);
    if (a != b) b->supportNext = a;
}

template <typename T, typename Prev, typename Next>
void PushTail(T** head, T** tail, T* x, Prev prev, Next next) {
    prev(x) = *tail;
    next(x) = nullptr;
    if (*tail) next(*tail) = x;
    else *head = x;
    *tail = x;
}

}  // namespace

void Island::RefreshFlags() {
    flags &= (u16)~(ISLAND_AWAKE | ISLAND_FAST);
    for (RigidBody* b = bodies; b; b = b->islandNext) {
        if (!b->IsAsleep()) flags |= ISLAND_AWAKE;
    }
    for (Agent* a = agents; a; a = a->next) {
        if ((a->geomA && (a->geomA->flags & GEOM_FAST)) || (a->geomB && (a->geomB->flags & GEOM_FAST)))
            flags |= ISLAND_FAST;
    }
}

void Island::NoteParted(RigidBody* a, RigidBody* b) {
    // Only two moving members were ever joined by the agent.
    if (!a || !b || !a->mass || !b->mass || a->island != this || b->island != this || partedCount < 0) return;
    if (partedCount == kPartedPairs) {
        partedCount = -1;
        return;
    }
    parted[partedCount][0] = a;
    parted[partedCount][1] = b;
    ++partedCount;
}

int Island::Search(RigidBody* a, const RigidBody* b, RigidBody** group, int* count) const {
    static s32 s_stamp = -0x7FFFFF00;  // marks below every support level
    const s32 stamp = ++s_stamp;
    if (s_stamp > -2) s_stamp = -0x7FFFFF00;
    int head = 0, tail = 0;
    a->supportLevel = stamp;
    group[tail++] = a;
    while (head < tail) {
        RigidBody* x = group[head++];
        if (!x->geom) continue;
        for (Agent* g = x->geom->agents; g; g = g->geomNext[g->SideOf(x->geom)]) {
            if (g->island != this) continue;
            RigidBody* o = Member(g->geomA == x->geom ? g->geomB : g->geomA, this);
            if (!o || o->supportLevel == stamp) continue;
            if (o == b) return 1;
            if (tail == kSearchBodies) return -1;
            o->supportLevel = stamp;
            group[tail++] = o;
        }
    }
    *count = tail;
    return 0;
}

void Island::SplitOff(RigidBody** group, int count, Island** list) {
    Island* own = IslandListNew(list);
    if (!own) return;  // the kit heap has reported it; the island stays as it was
    auto pushBody = [](RigidBody* x) -> RigidBody*& { return x->islandPrev; };
    auto nextBody = [](RigidBody* x) -> RigidBody*& { return x->islandNext; };
    auto pushAgent = [](Agent* x) -> Agent*& { return x->prev; };
    auto nextAgent = [](Agent* x) -> Agent*& { return x->next; };
    for (int i = 0; i < count; ++i) {
        RigidBody* b = group[i];
        UnlinkBody(b);
        PushTail(&own->bodies, &own->bodiesTail, b, pushBody, nextBody);
        b->island = own;
    }
    for (int i = 0; i < count; ++i) {
        const Geom* g = group[i]->geom;
        for (Agent* a = g ? g->agents : nullptr; a; a = a->geomNext[a->SideOf(g)]) {
            if (a->island != this) continue;
            UnlinkAgent(a);
            PushTail(&own->agents, &own->agentsTail, a, pushAgent, nextAgent);
            a->island = own;
        }
    }
    own->RefreshFlags();
}

void Island::Rebuild(Island** list) {
    flags &= (u16)~ISLAND_REBUILD;
    // Most partings leave the island whole, or break off a few bodies: look
    // near them first, and only look at the whole island when that fails.
    bool near = partedCount >= 0 && !joints;
    for (int i = 0; near && i < partedCount; ++i) {
        RigidBody* a = parted[i][0];
        RigidBody* b = parted[i][1];
        if (a->island != this || b->island != this) continue;  // already apart
        RigidBody* group[kSearchBodies];
        int count = 0;
        int found = Search(a, b, group, &count);
        if (found < 0) found = Search(b, a, group, &count);
        if (found == 0) SplitOff(group, count, list);
        near = found >= 0;
    }
    partedCount = 0;
    if (near) {
        RefreshFlags();
        return;
    }
    for (RigidBody* b = bodies; b; b = b->islandNext) b->supportNext = b;
    for (Agent* a = agents; a; a = a->next) Unite(Member(a->geomA, this), Member(a->geomB, this));
    for (Joint* j = joints; j; j = j->next) Unite(Member(j->body1, this), Member(j->body2, this));
    RigidBody* keep = bodies ? Root(bodies) : nullptr;
    bool whole = true;
    for (RigidBody* b = bodies; b && whole; b = b->islandNext) whole = Root(b) == keep;
    if (whole) {
        RefreshFlags();
        return;
    }
    // Every other group moves to an island of its own, pushed at the head of
    // the scene's list; each member notes where it goes.
    Island* const oldHead = *list;
    for (RigidBody* b = bodies; b; b = b->islandNext) b->rebuildTarget = nullptr;
    for (RigidBody* b = bodies; b; b = b->islandNext) {
        RigidBody* r = Root(b);
        if (r == keep) {
            b->rebuildTarget = this;
            continue;
        }
        if (!r->rebuildTarget) {
            r->rebuildTarget = IslandListNew(list);
            if (!r->rebuildTarget) r->rebuildTarget = this;  // the kit heap has reported it
        }
        b->rebuildTarget = r->rebuildTarget;
    }
    RigidBody* bodyList = bodies;
    Agent* agentList = agents;
    Joint* jointList = joints;
    bodies = bodiesTail = nullptr;
    agents = agentsTail = nullptr;
    joints = jointsTail = nullptr;
    // Agents and joints first, while their members still name this island.
    for (Agent* a = agentList; a;) {
        Agent* n = a->next;
        RigidBody* m = Member(a->geomA, this);
        if (!m) m = Member(a->geomB, this);
        Island* to = m ? m->rebuildTarget : this;
        a->island = to;
        PushTail(&to->agents, &to->agentsTail, a, [](Agent* x) -> Agent*& { return x->prev; },
                 [](Agent* x) -> Agent*& { return x->next; });
        a = n;
    }
    for (Joint* j = jointList; j;) {
        Joint* n = j->next;
        RigidBody* m = Member(j->body1, this);
        if (!m) m = Member(j->body2, this);
        Island* to = m ? m->rebuildTarget : this;
        PushTail(&to->joints, &to->jointsTail, j, [](Joint* x) -> Joint*& { return x->prev; },
                 [](Joint* x) -> Joint*& { return x->next; });
        j = n;
    }
    for (RigidBody* b = bodyList; b;) {
        RigidBody* n = b->islandNext;
        Island* to = b->rebuildTarget;
        PushTail(&to->bodies, &to->bodiesTail, b, [](RigidBody* x) -> RigidBody*& { return x->islandPrev; },
                 [](RigidBody* x) -> RigidBody*& { return x->islandNext; });
        b->island = to;
        b = n;
    }
    for (Island* i = *list; i && i != oldHead; i = i->next) i->RefreshFlags();
    RefreshFlags();
}

// The island pass --------------------------------------------------------------

void Island::Step(const IslandStep& step, f32 h) {
    RowArea& rows = *step.rows;
    s32 pass = 0;
    do {
        const f32 r = 1.0f / h;
        flags &= ~ISLAND_AWAKE;
        ++pass;

        // A character proxy's pass slot is empty; its Update of the same name
        // is the game's per-frame call and must not run here.
        for (RigidBody* b = bodies; b; b = b->islandNext) {
            SceneController* c = b->controller;
            if (c && c->GetType() != SCENE_CONTROLLER_CHARACTER) c->Update(step.scene, h);
        }
        for (RigidBody* b = bodies; b; b = b->islandNext) {
            RigidMass* m = b->mass;
            if (!m || (b->flags & BODY_FROZEN)) continue;
            VuMtx* w = static_cast<VuMtx*>(RigoHeapAlloc(sizeof(VuMtx)));
            if (!w) {
                VX_ERROR("This can't ever be null");
                continue;
            }
            m->ComputeWorldInverseInertia(w);
            m->worldInvInertia = w;
            if (b->flags & BODY_GRAVITY) m->force.y += m->mass * step.gravity;
            m->IntegrateForces(h);
        }
        for (Agent* a = agents; a; a = a->next) a->Update(step.agents);

        u32 bytes = 0;
        rows.base = static_cast<ConstraintRow*>(RigoHeapFreeSpace(&bytes));
        rows.capacity = (s32)(bytes / sizeof(ConstraintRow));
        rows.used = 0;
        for (Joint* j = joints; j; j = j->next) {
            if (!j->enabled) continue;
            if (rows.capacity - rows.used > kJointRowReserve) {
                rows.used += j->GetRows(rows.base + rows.used);
            } else {
                VX_WARNING("No More Constraints!!");
            }
        }
        const s32 jointRows = rows.used;
        for (Agent* a = agents; a; a = a->next) a->FillConstraintRows(&rows);

        RigoSolve(&rows, step.iterations, h);
        PropagateSupport(rows.base, step.iterations);

        rows.used = 0;
        for (Joint* j = joints; j; j = j->next) {
            if (!j->enabled) continue;
            if (rows.capacity - rows.used > kJointRowReserve) {
                rows.used += j->ReadBack(rows.base + rows.used);
            }
        }
        rows.used = jointRows;
        for (Agent* a = agents; a; a = a->next) a->StoreImpulses(&rows);

        for (RigidBody* b = bodies; b; b = b->islandNext) {
            RigidMass* m = b->mass;
            if (m && m->worldInvInertia) {
                RigoHeapFree(m->worldInvInertia, sizeof(VuMtx));
                m->worldInvInertia = nullptr;
            }
            if (!m || (b->flags & BODY_FROZEN)) continue;
            m->ApplyVelocityChange();
            m->IntegratePose(h);
            m->GetTransform(&b->transform);
            b->PlaceGeom();
            b->SyncSpecial();
            b->UpdateCollider();
            b->UpdateSleep(r);
            if (!b->IsAsleep()) flags |= ISLAND_AWAKE;
        }

        if ((flags & ISLAND_FAST) && pass < ISLAND_MAX_PASSES) {
            IslandImpactPass(this, &h);
        } else {
            h = 0.0f;
        }
    } while ((flags & ISLAND_AWAKE) && h > kMinPass && pass < ISLAND_MAX_PASSES);

    if (!(flags & ISLAND_AWAKE)) {
        flags &= ~ISLAND_AWAKE;
        for (Agent* a = agents; a; a = a->next) a->IslandAsleep();
    }
}

// The support sweep -------------------------------------------------------------

namespace {

// A side of a contact that the solver cannot move in this pass.
inline bool Immovable(const RigidBody* b) { return !b || !b->mass || !b->mass->worldInvInertia; }

constexpr s32 kSupportUnreached = 0x7FFFFFFF;
// The most agents under one body that the sweep takes; the rest are left as
// the iterations solved them.
constexpr int kSupportAgents = 32;

// One contact row solved for the upper body alone, the other side held.
void SolveHeld(ConstraintRow& row, RigidMass* upper) {
    const bool first = row.mass1 == upper;
    const f32* lin = first ? row.linear1 : row.linear2;
    const f32* ang = first ? row.angular1 : row.angular2;
    const f32* mlin = first ? row.mLinear1 : row.mLinear2;
    const f32* mang = first ? row.mAngular1 : row.mAngular2;
    const f32 d = Dot3(lin, mlin) + Dot3(ang, mang) + row.softness;
    if (!(d > 0.0f)) return;
    ApplyChange(upper, mlin, mang, Accumulate(row, (row.rhs - RowChange(row)) / d));
}

}  // namespace

// With a few iterations the solver cannot carry the weight of a stack from
// its top to the ground, so a tall stack sags, is pushed out and sways. After
// the iterations the bodies are therefore taken from the ground up, in order
// of their distance in contacts from something that does not move, and each
// body's contact rows with bodies nearer the ground are solved again, as many
// times as the solver iterates, holding those bodies still: the support then
// reaches the top in one sweep. Rows between bodies at the same distance,
// joint rows and bodies that rest on nothing still are left as solved.
void Island::PropagateSupport(ConstraintRow* rows, s32 iterations) {
    if (!rows || iterations <= 0) return;
    for (RigidBody* b = bodies; b; b = b->islandNext) {
        b->supportLevel = kSupportUnreached;
        b->supportNext = nullptr;
        b->supportAgents = nullptr;
    }
    // Each moving body's agents with rows, and a mark (level 0) on those
    // that touch something that does not move.
    auto moving = [this](const Geom* g) -> RigidBody* {
        RigidBody* b = g ? g->owner : nullptr;
        return !Immovable(b) && b->island == this ? b : nullptr;
    };
    for (Agent* a = agents; a; a = a->next) {
        if (a->rowCount <= 0) continue;
        RigidBody* A = moving(a->geomA);
        RigidBody* B = moving(a->geomB);
        if (A) {
            a->supportLink[0] = A->supportAgents;
            A->supportAgents = a;
            if (!B && Immovable(a->geomB ? a->geomB->owner : nullptr)) A->supportLevel = 0;
        }
        if (B) {
            a->supportLink[1] = B->supportAgents;
            B->supportAgents = a;
            if (!A && Immovable(a->geomA ? a->geomA->owner : nullptr)) B->supportLevel = 0;
        }
    }
    auto next = [](const Agent* a, const RigidBody* b) { return a->supportLink[a->geomA->owner == b ? 0 : 1]; };
    auto other = [](const Agent* a, const RigidBody* b) { return a->geomA->owner == b ? a->geomB->owner : a->geomA->owner; };
    // Breadth first from the ground up, through a queue in the bodies.
    RigidBody* head = nullptr;
    RigidBody* tail = nullptr;
    auto push = [&](RigidBody* b, s32 level) {
        b->supportLevel = level;
        if (tail) tail->supportNext = b;
        else head = b;
        tail = b;
    };
    for (RigidBody* b = bodies; b; b = b->islandNext) {
        if (b->supportLevel == 0) push(b, 0);
    }
    for (RigidBody* b = head; b; b = b->supportNext) {
        for (Agent* a = b->supportAgents; a; a = next(a, b)) {
            RigidBody* o = other(a, b);
            if (!Immovable(o) && o->island == this && o->supportLevel == kSupportUnreached)
                push(o, b->supportLevel + 1);
        }
    }
    for (RigidBody* b = head; b; b = b->supportNext) {
        // The agents that hold the body up, gathered once.
        Agent* below[kSupportAgents];
        int n = 0;
        for (Agent* a = b->supportAgents; a && n < kSupportAgents; a = next(a, b)) {
            const RigidBody* o = other(a, b);
            if (Immovable(o) || o->supportLevel < b->supportLevel) below[n++] = a;
        }
        for (s32 it = 0; it < iterations; ++it) {
            for (int k = 0; k < n; ++k) {
                ConstraintRow* r = rows + below[k]->firstRow;
                for (s32 i = 0; i < below[k]->rowCount; ++i) SolveHeld(r[i], b->mass);
            }
        }
    }
}

// The solver -------------------------------------------------------------------

void RigoSolve(RowArea* area, s32 iterations, f32 h) {
    ConstraintRow* rows = area ? area->base : nullptr;
    const s32 n = area ? area->used : 0;
    if (!rows || n <= 0) return;
    const f32 rate = 1.0f / h;

    for (s32 i = 0; i < n; ++i) {
        ConstraintRow& row = rows[i];
        f32 jv = 0.0f, d = 0.0f;
        if (RigidMass* m = row.mass1) {
            jv += Dot3(row.linear1, m->linearVelocity) + Dot3(row.angular1, m->angularVelocity);
            if (m->worldInvInertia) {
                for (int k = 0; k < 3; ++k) row.mLinear1[k] = row.linear1[k] * m->inverseMass;
                row.mLinear1[3] = 0.0f;
                MulInertia(row.mAngular1, *m->worldInvInertia, row.angular1);
                d += Dot3(row.linear1, row.mLinear1) + Dot3(row.angular1, row.mAngular1);
                AddScaled(&m->force, row.mLinear1, row.impulse);
                AddScaled(&m->torque, row.mAngular1, row.impulse);
            } else {
                row.mass1 = nullptr;
            }
        }
        if (RigidMass* m = row.mass2) {
            jv += Dot3(row.linear2, m->linearVelocity) + Dot3(row.angular2, m->angularVelocity);
            if (m->worldInvInertia) {
                for (int k = 0; k < 3; ++k) row.mLinear2[k] = row.linear2[k] * m->inverseMass;
                row.mLinear2[3] = 0.0f;
                MulInertia(row.mAngular2, *m->worldInvInertia, row.angular2);
                d += Dot3(row.linear2, row.mLinear2) + Dot3(row.angular2, row.mAngular2);
                AddScaled(&m->force, row.mLinear2, row.impulse);
                AddScaled(&m->torque, row.mAngular2, row.impulse);
            } else {
                row.mass2 = nullptr;
            }
        }
        d += row.softness;
        row.invEffMass = d == 0.0f ? 1.0f : 1.0f / d;
        row.rhs = rate * row.error - jv;
    }

    for (s32 it = 0; it < iterations; ++it) {
        for (s32 i = 0; i < n; ++i) {
            ConstraintRow& row = rows[i];
            const f32 change = Accumulate(row, (row.rhs - RowChange(row)) * row.invEffMass);
            if (RigidMass* m = row.mass1) ApplyChange(m, row.mLinear1, row.mAngular1, change);
            if (RigidMass* m = row.mass2) ApplyChange(m, row.mLinear2, row.mAngular2, change);
        }
    }
}

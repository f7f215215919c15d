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

// A run of rows with the same two mass records (either may be null), their
// velocity changes held in registers from Begin to Finish.
struct RowRun {
    s32 begin = 0, end = 0;
    RigidMass* m1 = nullptr;
    RigidMass* m2 = nullptr;
    bool apart = true;  // every friction row's normal row lies in the run
    __m128 f1, t1, f2, t2;

    // Finds the run that starts at row at; false for a row with one mass
    // record on both sides.
    bool Scan(const ConstraintRow* rows, s32 at, s32 n) {
        m1 = rows[at].mass1;
        m2 = rows[at].mass2;
        if (m1 && m1 == m2) return false;
        begin = at;
        end = at;
        while (end < n && rows[end].mass1 == m1 && rows[end].mass2 == m2) {
            const ConstraintRow* nr = rows[end].normalRow;
            if (nr && (nr < rows + begin || nr >= rows + end)) apart = false;
            ++end;
        }
        return true;
    }
    // Takes rows [from, to), all of one run, and its bodies' velocity changes.
    void Load(const ConstraintRow* rows, s32 from, s32 to) {
        begin = from;
        end = to;
        m1 = rows[from].mass1;
        m2 = rows[from].mass2;
        const __m128 zero = _mm_setzero_ps();
        f1 = m1 ? Lanes(m1->force) : zero;
        t1 = m1 ? Lanes(m1->torque) : zero;
        f2 = m2 ? Lanes(m2->force) : zero;
        t2 = m2 ? Lanes(m2->torque) : zero;
    }
    bool Shares(const RowRun& o) const {
        return (m1 && (m1 == o.m1 || m1 == o.m2)) || (m2 && (m2 == o.m1 || m2 == o.m2));
    }
    // One row, as RowChange, Accumulate and ApplyChange do it.
    void Solve(ConstraintRow& row) {
        __m128 s = _mm_setzero_ps();
        if (m1) s = _mm_add_ps(_mm_mul_ps(Lanes(row.linear1), f1), _mm_mul_ps(Lanes(row.angular1), t1));
        if (m2) s = _mm_add_ps(s, _mm_add_ps(_mm_mul_ps(Lanes(row.linear2), f2), _mm_mul_ps(Lanes(row.angular2), t2)));
        const __m128 c = _mm_set1_ps(Accumulate(row, (row.rhs - Sum3(s)) * row.invEffMass));
        if (m1) {
            f1 = _mm_add_ps(f1, _mm_mul_ps(Lanes(row.mLinear1), c));
            t1 = _mm_add_ps(t1, _mm_mul_ps(Lanes(row.mAngular1), c));
        }
        if (m2) {
            f2 = _mm_add_ps(f2, _mm_mul_ps(Lanes(row.mLinear2), c));
            t2 = _mm_add_ps(t2, _mm_mul_ps(Lanes(row.mAngular2), c));
        }
    }
    void Finish() {
        if (m1) {
            _mm_store_ps(&m1->force.x, f1);
            _mm_store_ps(&m1->torque.x, t1);
        }
        if (m2) {
            _mm_store_ps(&m2->force.x, f2);
            _mm_store_ps(&m2->torque.x, t2);
        }
    }
};

// One step of an iteration: a run alone (endB == endA), a run and the next
// side by side (rows up to endA, then up to endB), or, for endA < 0, the one
// row at -endA - 1 that has one body on both sides.
struct RunStep {
    s32 endA, endB;
};

RunStep PlanStep(const ConstraintRow* rows, s32 i, s32 n) {
    RowRun a;
    if (!a.Scan(rows, i, n)) return {-(i + 1), 0};
    RowRun b;
    if (a.end < n && a.apart && b.Scan(rows, a.end, n) && b.apart && !a.Shares(b)) return {a.end, b.end};
    return {a.end, a.end};
}

// Solves the step that begins at row i; gives the row after it.
s32 SolveStep(ConstraintRow* rows, s32 i, const RunStep& step) {
    if (step.endA < 0) {
        ConstraintRow& row = rows[i];
        const f32 change = Accumulate(row, (row.rhs - RowChange(row)) * row.invEffMass);
        ApplyChange(row.mass1, row.mLinear1, row.mAngular1, change);
        ApplyChange(row.mass2, row.mLinear2, row.mAngular2, change);
        return i + 1;
    }
    RowRun a;
    a.Load(rows, i, step.endA);
    if (step.endB == step.endA) {
        for (s32 r = a.begin; r < a.end; ++r) a.Solve(rows[r]);
        a.Finish();
        return a.end;
    }
    RowRun b;
    b.Load(rows, step.endA, step.endB);
    s32 ia = a.begin, ib = b.begin;
    for (; ia < a.end && ib < b.end; ++ia, ++ib) {
        a.Solve(rows[ia]);
        b.Solve(rows[ib]);
    }
    for (; ia < a.end; ++ia) a.Solve(rows[ia]);
    for (; ib < b.end; ++ib) b.Solve(rows[ib]);
    a.Finish();
    b.Finish();
    return b.end;
}

// A planned step: rows [beginA, endA) alone (beginB == endB), or beside
// rows [beginB, endB); endA < 0: the one row at beginA that has one body on
// both sides.
struct RunSpans {
    s32 beginA, endA, beginB, endB;
};

void SolveSpans(ConstraintRow* rows, const RunSpans& step) {
    if (step.endA < 0) {
        SolveStep(rows, step.beginA, {-(step.beginA + 1), 0});
        return;
    }
    RowRun a;
    a.Load(rows, step.beginA, step.endA);
    if (step.beginB == step.endB) {
        for (s32 r = a.begin; r < a.end; ++r) a.Solve(rows[r]);
        a.Finish();
        return;
    }
    RowRun b;
    b.Load(rows, step.beginB, step.endB);
    s32 ia = a.begin, ib = b.begin;
    for (; ia < a.end && ib < b.end; ++ia, ++ib) {
        a.Solve(rows[ia]);
        b.Solve(rows[ib]);
    }
    for (; ia < a.end; ++ia) a.Solve(rows[ia]);
    for (; ib < b.end; ++ib) b.Solve(rows[ib]);
    a.Finish();
    b.Finish();
}

// Lays the steps out as the set-up closes each run. A run waits for a
// partner that shares no body with it; when the next run shares one, the
// run after that may still join it, ahead of the one between, if it shares
// no body with either and none of the three reads another's rows (a
// friction row's normal row lies in its own run): runs that share no body
// may change places, and two of them go side by side.
struct RunPlanner {
    RunSpans* plan = nullptr;
    s32 steps = 0;
    RowRun waiting[2];  // in row order; the second shares a body with the first
    int count = 0;

    void Emit(const RowRun& a) { plan[steps++] = {a.begin, a.end, a.end, a.end}; }
    void Emit(const RowRun& a, const RowRun& b) { plan[steps++] = {a.begin, a.end, b.begin, b.end}; }
    static bool Pair(const RowRun& a, const RowRun& b) { return a.apart && b.apart && !a.Shares(b); }

    void Close(const RowRun& r) {
        if (count == 2) {
            if (Pair(waiting[0], r) && waiting[1].apart && !waiting[1].Shares(r)) {
                Emit(waiting[0], r);
                waiting[0] = waiting[1];
                count = 1;
                return;
            }
            Emit(waiting[0]);
            waiting[0] = waiting[1];
            count = 1;
        }
        if (count == 1) {
            if (Pair(waiting[0], r)) {
                Emit(waiting[0], r);
                count = 0;
                return;
            }
            waiting[1] = r;
            count = 2;
            return;
        }
        waiting[0] = r;
        count = 1;
    }
    void Flush() {
        for (int i = 0; i < count; ++i) Emit(waiting[i]);
        count = 0;
    }
    void Single(s32 row) {
        Flush();
        plan[steps++] = {row, -1, row, row};
    }
};

// A moving side's mass-weighted Jacobians, each with its fourth float 0:
// inverse mass x linear, and world inverse inertia x angular taken by its
// columns (each lane sums its three products in order).
inline void SetUpSide(f32* mLinear, f32* mAngular, const f32* linear, const f32* angular, const RigidMass* m,
                      __m128 keep3) {
    _mm_storeu_ps(mLinear, _mm_and_ps(_mm_mul_ps(Lanes(linear), _mm_set1_ps(m->inverseMass)), keep3));
    const VuMtx& w = *m->worldInvInertia;
    const __m128 v = Lanes(angular);
    const __m128 c0 = _mm_mul_ps(_mm_loadu_ps(&w.m[0]), _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0)));
    const __m128 c1 = _mm_mul_ps(_mm_loadu_ps(&w.m[4]), _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
    const __m128 c2 = _mm_mul_ps(_mm_loadu_ps(&w.m[8]), _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2)));
    _mm_storeu_ps(mAngular, _mm_and_ps(_mm_add_ps(_mm_add_ps(c0, c1), c2), keep3));
}

// The warm start: the row's stored impulse into the body's changes.
inline void WarmStart(RigidMass* m, const f32* mLinear, const f32* mAngular, f32 impulse) {
    const __m128 c = _mm_set1_ps(impulse);
    const __m128 keep3 = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    // The fourth floats of the records stay as they are.
    _mm_store_ps(&m->force.x, _mm_add_ps(Lanes(m->force), _mm_and_ps(_mm_mul_ps(Lanes(mLinear), c), keep3)));
    _mm_store_ps(&m->torque.x, _mm_add_ps(Lanes(m->torque), _mm_and_ps(_mm_mul_ps(Lanes(mAngular), c), keep3)));
}

// Agents and their contact joints lie anywhere in the kit heap: a walk of
// the agents asks for the one after next, and for the next one's first
// joint (the next agent itself was asked for a step before).
inline void PrefetchAhead(const Agent* a) {
    if (const Agent* n = a->next) {
        _mm_prefetch(reinterpret_cast<const char*>(n->next), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(n->joints), _MM_HINT_T0);
    }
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
        for (Agent* a = agents; a; a = a->next) {
            PrefetchAhead(a);
            a->Update(step.agents);
        }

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
        BeginSupport();
        for (Agent* a = agents; a; a = a->next) {
            PrefetchAhead(a);
            a->FillConstraintRows(&rows);
            LinkSupport(a);
        }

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
        for (Agent* a = agents; a; a = a->next) {
            PrefetchAhead(a);
            a->StoreImpulses(&rows);
        }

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

// A row's effective-mass denominator for its upper body alone, worked out
// once before the repeats and kept in the row's inverse effective mass
// (which the solver is done with); 0 when it is not positive, which leaves
// the row as solved. The repeats divide by it as a row solved for one body
// always did, so the sweep gives to the bit what working it out in every
// repeat gives.
void HoldRow(ConstraintRow& row, const RigidMass* upper) {
    const bool first = row.mass1 == upper;
    const f32 d = (first ? Dot3(row.linear1, row.mLinear1) + Dot3(row.angular1, row.mAngular1)
                         : Dot3(row.linear2, row.mLinear2) + Dot3(row.angular2, row.mAngular2)) +
                  row.softness;
    row.invEffMass = d > 0.0f ? d : 0.0f;
}

// One repeat of a held row. The upper body's velocity changes ride in
// registers through all its repeats; the held side's are read as they stand
// (nothing in the sweep of this body moves them).
inline void SolveHeld(ConstraintRow& row, const RigidMass* upper, __m128* force, __m128* torque) {
    const f32 d = row.invEffMass;
    if (d == 0.0f) return;
    const bool first = row.mass1 == upper;
    const RigidMass* m1 = row.mass1;
    const RigidMass* m2 = row.mass2;
    __m128 s = _mm_setzero_ps();
    if (m1) {
        s = _mm_add_ps(_mm_mul_ps(Lanes(row.linear1), first ? *force : Lanes(m1->force)),
                       _mm_mul_ps(Lanes(row.angular1), first ? *torque : Lanes(m1->torque)));
    }
    if (m2) {
        s = _mm_add_ps(s, _mm_add_ps(_mm_mul_ps(Lanes(row.linear2), first ? Lanes(m2->force) : *force),
                                     _mm_mul_ps(Lanes(row.angular2), first ? Lanes(m2->torque) : *torque)));
    }
    const __m128 c = _mm_set1_ps(Accumulate(row, (row.rhs - Sum3(s)) / d));
    *force = _mm_add_ps(*force, _mm_mul_ps(Lanes(first ? row.mLinear1 : row.mLinear2), c));
    *torque = _mm_add_ps(*torque, _mm_mul_ps(Lanes(first ? row.mAngular1 : row.mAngular2), c));
}

// The rows that hold one body up, from the agents gathered for it: flat
// while they fit, else walked agent by agent.
constexpr int kSupportRows = 192;
struct HeldRows {
    RigidMass* upper = nullptr;
    ConstraintRow* area = nullptr;
    Agent* below[kSupportAgents];
    int agents = 0;
    int count = 0;  // rows in all; row[] holds them while count <= kSupportRows
    ConstraintRow* row[kSupportRows];
};

// Lists the gathered agents' rows and readies them for the sweep.
void HoldAll(HeldRows* h) {
    for (int k = 0; k < h->agents; ++k) {
        ConstraintRow* r = h->area + h->below[k]->firstRow;
        for (s32 i = 0; i < h->below[k]->rowCount; ++i) {
            HoldRow(r[i], h->upper);
            if (h->count < kSupportRows) h->row[h->count] = r + i;
            ++h->count;
        }
    }
}

// The repeats of one body's listed rows as a chain that looks one row
// ahead. Every row acts on that body alone, so a row's velocity term is its
// Jacobian applied to the body's changes before the previous row plus the
// previous row's change times their coupling (the row's Jacobian applied to
// the previous row's mass-weighted one, worked out once): only that product
// waits for the previous row, and the rest of the work overlaps it. The
// held side's term is taken once too. To rounding this is the row-by-row
// sweep.
struct HeldChain {
    RigidMass* m = nullptr;
    int n = 0;
    ConstraintRow* row[kSupportRows];
    bool first[kSupportRows];     // the upper body is the row's body 1
    f32 held[kSupportRows];       // the held side's term
    f32 inverse[kSupportRows];    // 1 / the upper body's denominator
    f32 coupling[kSupportRows];   // the row's Jacobian . the previous row's mass-weighted one
    __m128 force, torque;         // the body's changes before the previous row
    f32 previousChange = 0.0f;
    int previous = -1;

    const f32* Lin(int i) const { return first[i] ? row[i]->linear1 : row[i]->linear2; }
    const f32* Ang(int i) const { return first[i] ? row[i]->angular1 : row[i]->angular2; }
    const f32* MLin(int i) const { return first[i] ? row[i]->mLinear1 : row[i]->mLinear2; }
    const f32* MAng(int i) const { return first[i] ? row[i]->mAngular1 : row[i]->mAngular2; }

    void Start(const HeldRows& h) {
        m = h.upper;
        n = 0;
        for (int i = 0; i < h.count; ++i) {
            ConstraintRow& r = *h.row[i];
            if (r.invEffMass == 0.0f) continue;  // left as solved
            const bool one = r.mass1 == m;
            row[n] = &r;
            first[n] = one;
            inverse[n] = 1.0f / r.invEffMass;
            held[n] = 0.0f;
            if (const RigidMass* o = one ? r.mass2 : r.mass1) {
                held[n] = Sum3(_mm_add_ps(_mm_mul_ps(Lanes(one ? r.linear2 : r.linear1), Lanes(o->force)),
                                          _mm_mul_ps(Lanes(one ? r.angular2 : r.angular1), Lanes(o->torque))));
            }
            ++n;
        }
        for (int i = 0; i < n; ++i) {
            const int p = i ? i - 1 : n - 1;
            coupling[i] = Sum3(_mm_add_ps(_mm_mul_ps(Lanes(Lin(i)), Lanes(MLin(p))),
                                          _mm_mul_ps(Lanes(Ang(i)), Lanes(MAng(p)))));
        }
        force = Lanes(m->force);
        torque = Lanes(m->torque);
        previousChange = 0.0f;
        previous = -1;
    }
    void Solve(int i) {
        const f32 ahead = Sum3(_mm_add_ps(_mm_mul_ps(Lanes(Lin(i)), force), _mm_mul_ps(Lanes(Ang(i)), torque))) + held[i];
        const f32 dv = ahead + coupling[i] * previousChange;
        const f32 change = Accumulate(*row[i], (row[i]->rhs - dv) * inverse[i]);
        Apply();
        previousChange = change;
        previous = i;
    }
    // The previous row's change into the body's changes.
    void Apply() {
        if (previous < 0) return;
        const __m128 c = _mm_set1_ps(previousChange);
        force = _mm_add_ps(force, _mm_mul_ps(Lanes(MLin(previous)), c));
        torque = _mm_add_ps(torque, _mm_mul_ps(Lanes(MAng(previous)), c));
    }
    void Finish() {
        Apply();
        _mm_store_ps(&m->force.x, force);
        _mm_store_ps(&m->torque.x, torque);
    }
};

void SweepHeld(HeldRows* h, s32 iterations) {
    if (!h->count) return;
    RigidMass* m = h->upper;
    if (h->count > kSupportRows) {
        // Too many to list: row by row, agent by agent.
        __m128 force = Lanes(m->force), torque = Lanes(m->torque);
        for (s32 it = 0; it < iterations; ++it) {
            for (int k = 0; k < h->agents; ++k) {
                ConstraintRow* r = h->area + h->below[k]->firstRow;
                for (s32 i = 0; i < h->below[k]->rowCount; ++i) SolveHeld(r[i], m, &force, &torque);
            }
        }
        _mm_store_ps(&m->force.x, force);
        _mm_store_ps(&m->torque.x, torque);
        return;
    }
    HeldChain chain;
    chain.Start(*h);
    for (s32 it = 0; it < iterations; ++it) {
        for (int i = 0; i < chain.n; ++i) chain.Solve(i);
    }
    chain.Finish();
}

// Two lists of at most kSupportRows, repeat by repeat side by side.
void SweepTwo(HeldRows* a, HeldRows* b, s32 iterations) {
    HeldChain ca, cb;
    ca.Start(*a);
    cb.Start(*b);
    const int both = ca.n < cb.n ? ca.n : cb.n;
    for (s32 it = 0; it < iterations; ++it) {
        int i = 0;
        for (; i < both; ++i) {
            ca.Solve(i);
            cb.Solve(i);
        }
        for (int k = i; k < ca.n; ++k) ca.Solve(k);
        for (int k = i; k < cb.n; ++k) cb.Solve(k);
    }
    ca.Finish();
    cb.Finish();
}

}  // namespace

// With a few iterations the solver cannot carry the weight of a stack from
// its top to the ground, so a tall stack sags, is pushed out and sways. After
// the iterations the bodies are therefore taken from the ground up, in order
// of their distance in contacts from something that does not move, and each
// body's contact rows with bodies nearer the ground are solved again, as many
// times as the solver iterates, holding those bodies still: the support then
// reaches the top in one sweep. Rows between bodies at the same distance,
// joint rows and bodies that rest on nothing still are left as solved. Each
// row is swept for one body at most, so its effective mass for that body is
// worked out once, not once per repeat.
//
// The sweep's links are laid while the agents write their rows (they are at
// hand then, and the rows' solve would push them out of the caches): each
// moving body's agents with rows, each agent's two sides, and a mark (level
// 0) on the bodies that touch something that does not move.
void Island::BeginSupport() {
    for (RigidBody* b = bodies; b; b = b->islandNext) {
        b->supportLevel = kSupportUnreached;
        b->supportNext = nullptr;
        b->supportAgents = nullptr;
    }
}

void Island::LinkSupport(Agent* a) {
    if (a->rowCount <= 0) return;
    RigidBody* ownerA = a->geomA ? a->geomA->owner : nullptr;
    RigidBody* ownerB = a->geomB ? a->geomB->owner : nullptr;
    const bool heldA = Immovable(ownerA), heldB = Immovable(ownerB);
    RigidBody* A = !heldA && ownerA->island == this ? ownerA : nullptr;
    RigidBody* B = !heldB && ownerB->island == this ? ownerB : nullptr;
    a->supportBody[0] = ownerA;
    a->supportBody[1] = ownerB;
    a->supportHeld = (u8)((heldA ? 1 : 0) | (heldB ? 2 : 0) | (A ? 4 : 0) | (B ? 8 : 0));
    if (A) {
        a->supportLink[0] = A->supportAgents;
        A->supportAgents = a;
        if (!B && heldB) A->supportLevel = 0;
    }
    if (B) {
        a->supportLink[1] = B->supportAgents;
        B->supportAgents = a;
        if (!A && heldA) B->supportLevel = 0;
    }
}

void Island::PropagateSupport(ConstraintRow* rows, s32 iterations) {
    if (!rows || iterations <= 0) return;
    // Which side of its agent a body is.
    auto side = [](const Agent* a, const RigidBody* b) { return a->supportBody[0] == b ? 0 : 1; };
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
    // When a body leaves the queue every body nearer the ground has its
    // level and has been swept, so one walk of its agents queues the bodies
    // above it and gathers, once, the rows that hold it up. Two bodies at one
    // level share no swept row and neither moves what the other's rows hold
    // still, so they are swept side by side, each in its own order.
    auto gather = [&](RigidBody* b, HeldRows* h) {
        const s32 level = b->supportLevel;
        h->upper = b->mass;
        h->area = rows;
        for (Agent* a = b->supportAgents; a;) {
            const int k = side(a, b);
            RigidBody* o = a->supportBody[1 - k];
            bool holds = (a->supportHeld & (2 >> k)) != 0;
            if (!holds) {
                if ((a->supportHeld & (8 >> k)) && o->supportLevel == kSupportUnreached) push(o, level + 1);
                else holds = o->supportLevel < level;
            }
            if (holds && h->agents < kSupportAgents) {
                h->below[h->agents++] = a;
                // The rows lie anywhere in the area: start fetching them.
                const char* p = reinterpret_cast<const char*>(rows + a->firstRow);
                const char* end = reinterpret_cast<const char*>(rows + a->firstRow + a->rowCount);
                for (; p < end; p += 64) _mm_prefetch(p, _MM_HINT_T0);
            }
            a = a->supportLink[k];
        }
        HoldAll(h);
    };
    for (RigidBody* b = head; b;) {
        HeldRows one, two;
        gather(b, &one);
        RigidBody* c = b->supportNext;
        if (c && c->supportLevel == b->supportLevel && one.count <= kSupportRows) {
            gather(c, &two);
            if (two.count <= kSupportRows) {
                SweepTwo(&one, &two, iterations);
                b = c->supportNext;
                continue;
            }
            SweepHeld(&one, iterations);
            SweepHeld(&two, iterations);
            b = c->supportNext;
            continue;
        }
        SweepHeld(&one, iterations);
        b = c;
    }
}

// The solver -------------------------------------------------------------------

void RigoSolve(RowArea* area, s32 iterations, f32 h) {
    ConstraintRow* rows = area ? area->base : nullptr;
    const s32 n = area ? area->used : 0;
    if (!rows || n <= 0) return;
    const f32 rate = 1.0f / h;

    // The rows of one contact joint, and those of one agent, follow each
    // other with the same two bodies: through such a run the bodies'
    // velocity changes ride in registers and go back to the mass records at
    // its end. A run and the next one that share no body do not see each
    // other's changes, so they are solved side by side, each in its own
    // order: the same sums in the same order as row by row, with two chains
    // of them in flight (see RunPlanner). The steps are the same in every
    // iteration, so the set-up plans them as it goes, in the free part of the
    // row area when it has room for them.
    const u64 room = (u64)(area->capacity - n) * sizeof(ConstraintRow);
    RunPlanner planner;
    if (iterations > 0 && room >= (u64)n * sizeof(RunSpans)) planner.plan = reinterpret_cast<RunSpans*>(rows + n);
    RowRun current;  // the run being read
    bool hasCurrent = false;

    const __m128 keep3 = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    for (s32 i = 0; i < n; ++i) {
        ConstraintRow& row = rows[i];
        f32 jv = 0.0f, d = 0.0f;
        if (RigidMass* m = row.mass1) {
            jv += Dot3(row.linear1, m->linearVelocity) + Dot3(row.angular1, m->angularVelocity);
            if (m->worldInvInertia) {
                SetUpSide(row.mLinear1, row.mAngular1, row.linear1, row.angular1, m, keep3);
                d += Dot3(row.linear1, row.mLinear1) + Dot3(row.angular1, row.mAngular1);
                WarmStart(m, row.mLinear1, row.mAngular1, row.impulse);
            } else {
                row.mass1 = nullptr;
            }
        }
        if (RigidMass* m = row.mass2) {
            jv += Dot3(row.linear2, m->linearVelocity) + Dot3(row.angular2, m->angularVelocity);
            if (m->worldInvInertia) {
                SetUpSide(row.mLinear2, row.mAngular2, row.linear2, row.angular2, m, keep3);
                d += Dot3(row.linear2, row.mLinear2) + Dot3(row.angular2, row.mAngular2);
                WarmStart(m, row.mLinear2, row.mAngular2, row.impulse);
            } else {
                row.mass2 = nullptr;
            }
        }
        d += row.softness;
        row.invEffMass = d == 0.0f ? 1.0f : 1.0f / d;
        row.rhs = rate * row.error - jv;

        if (!planner.plan) continue;
        if (row.mass1 && row.mass1 == row.mass2) {  // one body on both sides: a step of its own
            if (hasCurrent) planner.Close(current);
            hasCurrent = false;
            planner.Single(i);
            continue;
        }
        if (hasCurrent && row.mass1 == current.m1 && row.mass2 == current.m2) {
            const ConstraintRow* nr = row.normalRow;
            if (nr && (nr < rows + current.begin || nr >= rows + i)) current.apart = false;
            current.end = i + 1;
            continue;
        }
        if (hasCurrent) planner.Close(current);
        current = RowRun();
        current.begin = i;
        current.end = i + 1;
        current.m1 = row.mass1;
        current.m2 = row.mass2;
        current.apart = !row.normalRow;  // a run's first row has no normal row before it
        hasCurrent = true;
    }

    if (iterations <= 0) return;
    if (!planner.plan) {
        for (s32 it = 0; it < iterations; ++it) {
            for (s32 i = 0; i < n;) i = SolveStep(rows, i, PlanStep(rows, i, n));
        }
        return;
    }
    if (hasCurrent) planner.Close(current);
    planner.Flush();
    for (s32 it = 0; it < iterations; ++it) {
        for (s32 k = 0; k < planner.steps; ++k) SolveSpans(rows, planner.plan[k]);
    }
}

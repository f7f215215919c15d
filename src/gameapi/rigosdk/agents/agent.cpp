// Collision agents and the collision dispatch tables.
//
// The scene makes an agent when the broad phase reports that a pair's boxes
// began to overlap and deletes it when they part. Every step the agent's
// collide operation pushes this step's contact points; the reduction keeps
// at most five per direction cell (the deepest and the extremes along two
// tangents) once a cell holds five or more; each kept contact then becomes a
// contact joint, reusing last step's joint when one has the same feature id
// and the same two geoms (or, when the clipper has renumbered its points,
// lies within a few centimetres), so that its impulses carry over. A new
// contact needs the slop's overlap; a resting one keeps its joint until it
// rises a small margin clear of it, so that resting contacts do not vanish
// and come back from step to step.
//
// Two 10 x 10 tables, kit-wide and refilled by every scene, choose the agent
// class and the contact generator by shape codes. A generator is stored only
// for the lower code first; CollideGeoms swaps the pair when needed and turns
// the normals round, so that every caller sees normals from its second geom
// towards its first.
#include "gameapi/rigosdk/agents/agent.h"

#include <xmmintrin.h>

#include <cmath>
#include <initializer_list>

#include "gameapi/rigosdk/agents/boxagents.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/joints/constraintrow.h"
#include "gameapi/rigosdk/joints/contactjoint.h"
#include "gameapi/rigosdk/toolkit/material.h"
#include "gameapi/rigosdk/toolkit/rigodraw.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

ContactGenerator g_generators[GEOM_SHAPE_COUNT * GEOM_SHAPE_COUNT];
AgentCreator g_creators[GEOM_SHAPE_COUNT * GEOM_SHAPE_COUNT];

inline bool ShapeOk(int s) { return s >= 0 && s < GEOM_SHAPE_COUNT; }

bool BodyAwake(const Geom* g) { return g && g->owner && !g->owner->IsAsleep(); }

f32 MaterialFriction(uintptr_t word, const Material* fallback) {
    const Material* m = word ? reinterpret_cast<const Material*>(word) : fallback;
    return m ? m->friction : MATERIAL_DEFAULT_FRICTION;
}

u32 DirectionKey(const VuVec& n) {
    u32 kx = (u32)(s32)((n.x + 1.0f) * 2.495f);
    u32 ky = (u32)(s32)((n.y + 1.0f) * 2.495f);
    u32 kz = (u32)(s32)((n.z + 1.0f) * 2.495f);
    return (kz << 22) + (ky << 11) + kx;
}

// A degenerate pair (a zero-size geom, a body with no sensible mass) can
// give a contact with no direction; it would poison the reduction's keys and
// the solver, so it is dropped as if the pair had not touched there.
void DropNonFiniteContacts(ContactPoint** list) {
    for (ContactPoint** at = list; *at;) {
        ContactPoint* c = *at;
        const bool finite = std::isfinite(c->normal.x) && std::isfinite(c->normal.y) && std::isfinite(c->normal.z) &&
                            std::isfinite(c->point.x) && std::isfinite(c->point.y) && std::isfinite(c->point.z) &&
                            std::isfinite(c->depth);
        if (finite) {
            at = &c->next;
            continue;
        }
        *at = c->next;
        delete c;
    }
}

}  // namespace

bool AgentGroupsCollide(const AgentScene& scene, int a, int b) {
    if (!scene.groupMasks) return true;
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    return (scene.groupMasks[a] >> b) & 1u;
}

Agent::Agent(Geom* a, Geom* b) {
    if (a == b) VX_ERROR("Can't collide an object against itself!");
    if (a && b && a->shape > b->shape) {
        Geom* t = a;
        a = b;
        b = t;
        swapped = 1;
    }
    geomA = a;
    geomB = b;
    LinkGeom(0);
    if (b != a) LinkGeom(1);
}

void Agent::LinkGeom(int side) {
    Geom* g = side == 0 ? geomA : geomB;
    if (!g) return;
    geomPrev[side] = nullptr;
    geomNext[side] = g->agents;
    if (Agent* n = g->agents) n->geomPrev[n->SideOf(g)] = this;
    g->agents = this;
    ++g->agentCount;
    geomLinked |= (u8)(1u << side);
}

void Agent::UnlinkGeom(int side) {
    if (!(geomLinked & (1u << side))) return;
    Geom* g = side == 0 ? geomA : geomB;
    Agent* p = geomPrev[side];
    Agent* n = geomNext[side];
    if (p) p->geomNext[p->SideOf(g)] = n;
    else g->agents = n;
    if (n) n->geomPrev[n->SideOf(g)] = p;
    geomNext[side] = geomPrev[side] = nullptr;
    --g->agentCount;
    geomLinked &= (u8)~(1u << side);
}

void Agent::DetachGeom(Geom* g) {
    for (Agent* a = g->agents; a;) {
        const int side = a->SideOf(g);
        Agent* n = a->geomNext[side];
        a->geomNext[side] = a->geomPrev[side] = nullptr;
        a->geomLinked &= (u8)~(1u << side);
        a = n;
    }
    g->agents = nullptr;
    g->agentCount = 0;
}

Agent::~Agent() {
    UnlinkGeom(0);
    UnlinkGeom(1);
    ContactJoint* j = joints;
    while (j) {
        ContactJoint* n = j->Next();
        delete j;
        j = n;
    }
    joints = nullptr;
}

void Agent::IslandAsleep() {}
void Agent::Unused() {}

void Agent::Collide(ContactPoint** list) { CollideGeoms(geomA, geomB, list); }

bool Agent::TimeOfImpact(const VuVec& motionA, const VuVec& motionB, f32* fraction) {
    const SupportShape* a = GeomSupport(geomA);
    const SupportShape* b = GeomSupport(geomB);
    if (!a || !b || !geomA->IsPrimitive() || !geomB->IsPrimitive()) return false;
    VuVec normal;
    return GjkTimeOfImpact(a, b, motionA, motionB, &normal, fraction);
}

s32 Agent::JointCount() const {
    s32 n = 0;
    for (ContactJoint* j = joints; j; j = j->Next()) ++n;
    return n;
}

void Agent::DrawContacts() const {
    const VuVec h(0.1f, 0.1f, 0.1f);
    for (ContactJoint* j = joints; j; j = j->Next()) {
        VuVec p(j->point.x, j->point.y, j->point.z);
        RigoDrawBox(p.Sub(h), p.Add(h), 0xFFFFFFFFu);
        RigoDrawLine(p, p.Add(VuVec(j->normal[0], j->normal[1], j->normal[2])), 0xFF0000FFu);
    }
}

void Agent::ReduceContacts(ContactPoint** list) {
    ContactPoint* items[AGENT_REDUCE_MAX];
    u32 keys[AGENT_REDUCE_MAX];
    int n = 0;
    for (ContactPoint* c = *list; c; c = c->next) {
        if (n == AGENT_REDUCE_MAX - 1) {
            VX_WARNING("Too Many Contact Points for Reduction!");
            return;
        }
        items[n] = c;
        keys[n++] = DirectionKey(c->normal);
    }
    if (n < 5) return;

    // Each contact goes before the first whose key is at least its own.
    int order[AGENT_REDUCE_MAX];
    int sorted = 0;
    for (int i = 0; i < n; ++i) {
        int at = 0;
        while (at < sorted && keys[order[at]] < keys[i]) ++at;
        for (int k = sorted; k > at; --k) order[k] = order[k - 1];
        order[at] = i;
        ++sorted;
    }

    ContactPoint* out = nullptr;
    int run = 0;
    while (run < n) {
        int end = run + 1;
        while (end < n && keys[order[end]] == keys[order[run]]) ++end;
        int len = end - run;
        if (len < 5) {
            for (int i = run; i < end; ++i) {
                items[order[i]]->next = out;
                out = items[order[i]];
            }
            run = end;
            continue;
        }
        int deepest = run;
        VuVec m(0.0f, 0.0f, 0.0f);
        for (int i = run; i < end; ++i) {
            ContactPoint* c = items[order[i]];
            if (c->depth > items[order[deepest]]->depth) deepest = i;
            m = m.Add(c->normal);
        }
        m.Normalise();
        VuVec h = m.z > 0.0f ? VuVec(1.0f, 1.0f, 1.0f) : VuVec(-1.0f, 1.0f, 1.0f);
        VuVec t1, t2;
        t1.Cross(m, h);
        t2.Cross(t1, m);
        int lo1 = run, hi1 = run, lo2 = run, hi2 = run;
        f32 minP1 = 0, maxP1 = 0, minP2 = 0, maxP2 = 0;
        for (int i = run; i < end; ++i) {
            const VuVec& p = items[order[i]]->point;
            f32 p1 = VxVecDot(&p, &t1), p2 = VxVecDot(&p, &t2);
            if (i == run || p1 < minP1) minP1 = p1, lo1 = i;
            if (i == run || p1 > maxP1) maxP1 = p1, hi1 = i;
            if (i == run || p2 < minP2) minP2 = p2, lo2 = i;
            if (i == run || p2 > maxP2) maxP2 = p2, hi2 = i;
        }
        for (int i = run; i < end; ++i) {
            ContactPoint* c = items[order[i]];
            if (i == deepest || i == lo1 || i == hi1 || i == lo2 || i == hi2) {
                c->next = out;
                out = c;
            } else {
                delete c;
            }
        }
        run = end;
    }
    *list = out;
}

void Agent::Update(const AgentScene& scene) {
    if (!BodyAwake(geomA) && !BodyAwake(geomB)) return;
    ContactPoint* list = nullptr;
    if (AgentGroupsCollide(scene, geomA->group, geomB->group)) Collide(&list);
    DropNonFiniteContacts(&list);
    ReduceContacts(&list);

    const f32 slop = RigoGetContactSlop();
    ContactJoint* fresh = nullptr;
    for (ContactPoint* c = list; c; c = c->next) {
        ContactJoint* j = FindJoint(c);
        f32 depth = c->depth - slop;
        if (depth < 0.0f) {
            // A new contact needs the slop's overlap; one that rests keeps
            // its joint until it rises clear of the margin.
            if (!j || depth < -AGENT_CONTACT_KEEP) continue;
            depth = 0.0f;
        }
        f32 fa = MaterialFriction(c->materialA, scene.defaultMaterial);
        f32 fb = MaterialFriction(c->materialB, scene.defaultMaterial);
        f32 friction = fa < fb ? fa : fb;

        if (j) {
            j->featureId = c->featureId;
            if (j->prev) j->prev->next = j->next;
            else joints = j->Next();
            if (j->next) j->next->prev = j->prev;
        } else {
            j = new ContactJoint(geomA->owner, geomB->owner, friction, c->featureId);
            if (!j) continue;
            j->featureKeyA = c->geomA;
            j->featureKeyB = c->geomB;
        }
        j->Set(c->point, c->normal, depth);
        j->friction = friction;
        j->prev = nullptr;
        j->next = fresh;
        if (fresh) fresh->prev = j;
        fresh = j;
    }
    ContactJoint* old = joints;
    while (old) {
        ContactJoint* n = old->Next();
        delete old;
        old = n;
    }
    joints = fresh;

    if (list && scene.contactAdded) scene.contactAdded(this, &list);
    ContactFreeList(&list);
}

ContactJoint* Agent::FindJoint(const ContactPoint* c) const {
    ContactJoint* near = nullptr;
    f32 best = AGENT_CONTACT_MATCH * AGENT_CONTACT_MATCH;
    for (ContactJoint* j = joints; j; j = j->Next()) {
        if (j->featureKeyA != c->geomA || j->featureKeyB != c->geomB) continue;
        if (j->featureId == c->featureId) return j;
        const f32 dx = j->point.x - c->point.x, dy = j->point.y - c->point.y,
                  dz = j->point.z - c->point.z;
        const f32 d2 = dx * dx + dy * dy + dz * dz;
        if (d2 <= best) {
            best = d2;
            near = j;
        }
    }
    return near;
}

// Contact rows ------------------------------------------------------------------

void Agent::FillConstraintRows(RowArea* rows) {
    firstRow = rows->used;
    rowCount = 0;
    for (ContactJoint* j = joints; j; j = j->Next()) {
        _mm_prefetch(reinterpret_cast<const char*>(j->next), _MM_HINT_T0);  // joints lie anywhere in the heap
        if (rows->used >= rows->capacity - AGENT_ROW_RESERVE) {
            VX_WARNING("No More Constraints!!");
            return;
        }
        // The next joint's rows, so that writing them does not wait for
        // their lines (the area lies past the heap's cursor, only reached
        // here; the reserve keeps them inside it).
        const char* ahead = reinterpret_cast<const char*>(rows->base + rows->used + 3);
        for (u32 k = 0; k < 3 * sizeof(ConstraintRow); k += 64) _mm_prefetch(ahead + k, _MM_HINT_T0);
        const s32 n = j->GetRows(rows->base + rows->used);
        rows->used += n;
        rowCount += n;
    }
}

void Agent::StoreImpulses(RowArea* rows) {
    for (ContactJoint* j = joints; j; j = j->Next()) {
        _mm_prefetch(reinterpret_cast<const char*>(j->next), _MM_HINT_T0);
        if (rows->used >= rows->capacity - AGENT_ROW_RESERVE) return;
        rows->used += j->ReadBack(rows->base + rows->used);
    }
}

Agent* CreateGenericAgent(Geom* a, Geom* b) { return new GenericAgent(a, b); }

Agent* CreateAgent(Geom* a, Geom* b) {
    if (!a || !b || !ShapeOk(a->shape) || !ShapeOk(b->shape)) return nullptr;
    AgentCreator c = g_creators[a->shape * GEOM_SHAPE_COUNT + b->shape];
    return c ? c(a, b) : CreateGenericAgent(a, b);
}

AgentCreator GetAgentCreator(int a, int b) {
    return ShapeOk(a) && ShapeOk(b) ? g_creators[a * GEOM_SHAPE_COUNT + b] : nullptr;
}

ContactGenerator GetContactGenerator(int a, int b) {
    return ShapeOk(a) && ShapeOk(b) ? g_generators[a * GEOM_SHAPE_COUNT + b] : nullptr;
}

void CollideGeoms(Geom* a, Geom* b, ContactPoint** list) {
    if (!a || !b) return;
    if (a->shape <= b->shape) {
        ContactGenerator g = GetContactGenerator(a->shape, b->shape);
        if (g) g(a, b, list);
        return;
    }
    ContactGenerator g = GetContactGenerator(b->shape, a->shape);
    if (!g) return;
    ContactPoint* old = *list;
    g(b, a, list);
    for (ContactPoint* c = *list; c && c != old; c = c->next) {
        c->normal = c->normal.Negate();
        c->normal.w = 1.0f;
    }
}

void InitAgentTable() {
    for (AgentCreator& c : g_creators) c = CreateGenericAgent;
    g_creators[GEOM_BOX * GEOM_SHAPE_COUNT + GEOM_BOX] = CreateBoxBoxAgent;
    g_creators[GEOM_BOX * GEOM_SHAPE_COUNT + GEOM_SPHERE] = CreateBoxSphereAgent;
    g_creators[GEOM_SPHERE * GEOM_SHAPE_COUNT + GEOM_BOX] = CreateSphereBoxAgent;
}

void InitContactGenerators() {
    for (ContactGenerator& g : g_generators) g = nullptr;
    auto set = [](int a, int b, ContactGenerator g) { g_generators[a * GEOM_SHAPE_COUNT + b] = g; };
    set(GEOM_TRIANGLE, GEOM_CONVEX_MESH, CollideConvexPair);
    set(GEOM_CONVEX_MESH, GEOM_CONVEX_MESH, CollideConvexPair);
    set(GEOM_CONVEX_MESH, GEOM_BOX, CollideConvexPair);
    set(GEOM_CONVEX_MESH, GEOM_SPHERE, CollideConvexPair);
    set(GEOM_CONVEX_MESH, GEOM_CAPSULE, CollideConvexCapsule);
    set(GEOM_BOX, GEOM_BOX, CollideBoxBox);
    set(GEOM_BOX, GEOM_SPHERE, CollideBoxSphere);
    set(GEOM_BOX, GEOM_CAPSULE, CollideBoxCapsule);
    set(GEOM_SPHERE, GEOM_SPHERE, CollideSphereSphere);
    set(GEOM_SPHERE, GEOM_CAPSULE, CollideSphereCapsule);
    set(GEOM_CAPSULE, GEOM_CAPSULE, CollideCapsuleCapsule);
    for (int s : {GEOM_TRIANGLE, GEOM_CONVEX_MESH, GEOM_BOX, GEOM_SPHERE, GEOM_CAPSULE})
        set(s, GEOM_COMPOUND, CollideWithCompound);
    set(GEOM_COMPOUND, GEOM_COMPOUND, CollideCompoundCompound);
    for (int s : {GEOM_CONVEX_MESH, GEOM_BOX, GEOM_SPHERE, GEOM_CAPSULE})
        set(GEOM_KD_TERRAIN, s, CollideTerrainPrimitive);
    set(GEOM_KD_TERRAIN, GEOM_COMPOUND, CollideTerrainCompound);
    set(GEOM_TRIANGLE, GEOM_BOX, CollideTriangleBox);
    set(GEOM_TRIANGLE, GEOM_SPHERE, CollideTriangleSphere);
    set(GEOM_TRIANGLE, GEOM_CAPSULE, CollideTriangleCapsule);
}

// The physics scene.
//
// A scene holds every body of a level. Bodies with a geom go into the broad
// phase (static terrain bodies into the static world instead); moving bodies
// live in islands, which the step walks one by one. Pairs of geoms whose
// boxes overlap get an agent as soon as the broad phase reports them
// (pairing), unless their groups do not meet, they share a family or the
// pair is ignored.
//
// Limits: the broad-phase capacity given at construction (a body that would
// go beyond it is refused with a warning; static terrain bodies do not count),
// 100 ignored pairs, 32 group masks (geoms use groups 0 to 15). Adding or
// removing bodies from inside a step is reported, not prevented. The scene has no destructor: it
// goes away with the kit heap. Main thread only.
#include "gameapi/rigosdk/engine/rigoscene.h"

#include "gameapi/rigosdk/agents/staticworldagent.h"
#include "gameapi/rigosdk/broadphase/broadphase.h"
#include "gameapi/rigosdk/engine/island.h"
#include "gameapi/rigosdk/entities/scenecontroller.h"
#include "gameapi/rigosdk/entities/speciallink.h"
#include "gameapi/rigosdk/geometries/staticworld.h"
#include "gameapi/rigosdk/joints/contactjoint.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// Orders the two keys by address so that (a, b) and (b, a) make the same entry. The keys are the
// low 32 bits of the addresses; RemoveBody cuts its key the same way and has to stay in step with
// this.
VxSetEntry PairEntry(const Geom* a, const Geom* b) {
    u32 ka = (u32)(uintptr_t)a, kb = (u32)(uintptr_t)b;
    if ((uintptr_t)b < (uintptr_t)a) {
        u32 t = ka;
        ka = kb;
        kb = t;
    }
    return VxSetEntry{0, ka, kb};
}

// Gives null for a geom without an owner or whose owner has no mass. JoinAgent relies on this to
// keep immovable bodies out of islands; otherwise a shared floor would tie everything resting on
// it into one island.
RigidBody* MassOwner(const Geom* g) {
    return g && g->owner && g->owner->mass ? g->owner : nullptr;
}

}  // namespace

RigoScene::RigoScene(s32 capacity) {
    VxSetEntry* storage =
        static_cast<VxSetEntry*>(RigoHeapAllocLarge(sizeof(VxSetEntry) * RIGO_IGNORED_PAIRS));
    // Without storage the set stays as default-constructed.
    if (storage) ignoredPairs = VxSet(storage, RIGO_IGNORED_PAIRS);
    EnableAllGroups();
    broadPhase = new BroadPhase(capacity);
    if (broadPhase) {
        broadPhase->scene = this;
        // The broad phase gets a pointer to the scene's own table, so later mask changes reach it
        // without being passed on.
        broadPhase->groupMasks = groupMasks;
    }
    staticWorld = new StaticWorld();
    InitAgentTable();
    InitContactGenerators();
}

// Clears the bit in both rows, so the pair is off whichever group comes first. Agents that already
// exist are not removed.
void RigoScene::DisableGroupPair(int a, int b) {
    if (a < 0 || a >= RIGO_SCENE_GROUPS || b < 0 || b >= RIGO_SCENE_GROUPS) {
        VX_ERROR("Bad Group");
        return;
    }
    groupMasks[a] &= ~(1u << b);
    groupMasks[b] &= ~(1u << a);
}

// Reads only a's row. The answer can differ for (b, a) if groupMasks was written directly instead
// of through DisableGroupPair.
bool RigoScene::GroupsCollide(int a, int b) const {
    if (a < 0 || a >= RIGO_SCENE_GROUPS || b < 0 || b >= RIGO_SCENE_GROUPS) return false;
    return (groupMasks[a] >> b) & 1u;
}

void RigoScene::EnableAllGroups() {
    for (u32& m : groupMasks) m = 0xFFFFFFFFu;
}

AgentScene RigoScene::GetAgentScene() const { return AgentScene{groupMasks, &defaultMaterial, contactAdded}; }

// Uses the same links as the island body lists, so a body can be on only one such list at a time.
void RigoScene::ListPush(RigidBody** head, RigidBody* body) {
    body->islandPrev = nullptr;
    body->islandNext = *head;
    if (*head) (*head)->islandPrev = body;
    *head = body;
}

// A body that has no predecessor and is not the head leaves the head alone. The links are cleared
// so the body can go onto another list.
void RigoScene::ListUnlink(RigidBody** head, RigidBody* body) {
    if (body->islandPrev) body->islandPrev->islandNext = body->islandNext;
    else if (*head == body) *head = body->islandNext;
    if (body->islandNext) body->islandNext->islandPrev = body->islandPrev;
    body->islandNext = body->islandPrev = nullptr;
}

// Returns false, with the scene unchanged, for a null body, one already in the scene, a full broad
// phase or a failed collider allocation. The two error reports do not stop the add.
bool RigoScene::AddBody(RigidBody* body) {
    if (!body || (body->flags & BODY_IN_SCENE)) return false;
    if (evolving) VX_ERROR("Cannot Add or Delete In Evolve()");
    if (body->island) VX_ERROR("Bad Island");
    // A body that would never collide is refused while the scene is still
    // as it was: the broad phase holds its capacity and no more.
    Geom* g = body->geom;
    // Static terrain goes into the static world and needs no collider, so it also skips the
    // capacity check.
    const bool terrain = g && body->IsStatic() && g->shape == GEOM_KD_TERRAIN;
    Collider* c = nullptr;
    if (g && !terrain) {
        if (!broadPhase || broadPhase->IsFull()) {
            VX_WARNING("Scene full: %d bodies collide already", broadPhase ? (int)broadPhase->count : 0);
            return false;
        }
        c = new Collider(body);
        if (!c) return false;  // the kit heap has reported it
    }
    // A nameless body takes its special's name, which lets FindBody find it.
    if (!body->name && body->special) body->name = body->special->GetName();
    body->scene = this;
    if (g) {
        // The box handed to the broad phase is read after PlaceGeom; keep this order.
        body->PlaceGeom();
        VuVec mn, mx;
        g->GetAABB(&mn, &mx);
        if (terrain) {
            body->worldEntry = staticWorld ? staticWorld->AddGeom(g) : nullptr;
            ListPush(&terrainBodies, body);
        } else {
            if (broadPhase->AddCollider(c, mn, mx)) {  // room was checked above
                body->collider = c;
                // Overlaps with bodies already present are paired at once, which may put this body
                // into an island before the code below looks.
                ProcessEncounters();
            } else {
                delete c;
            }
            if (body->mass && (g->flags & GEOM_WORLD_CONTACTS)) AddStaticWorldAgent(body);
        }
    }
    // Only a moving body that no agent has joined to an island yet gets a new one of its own.
    if (!body->IsStatic() && !body->island) {
        Island* island = IslandListNew(&islands);
        if (island) island->AddBody(body);
    }
    ++bodyCount;
    body->flags |= BODY_IN_SCENE;
    if (body->special) VX_WARNING("Adding %s from Scene", body->special->GetName());
    return true;
}

// Pairs the body's geom with the whole static world through one agent, remembered in
// body->staticAgent. The flag is set here for callers other than AddBody, which only comes here
// when it is set already.
void RigoScene::AddStaticWorldAgent(RigidBody* body) {
    if (!body || !body->geom || !staticWorld) return;
    StaticWorldAgent* agent = new StaticWorldAgent(staticWorld, body->geom);
    if (!agent) return;
    body->staticAgent = agent;
    JoinAgent(agent);
    body->geom->flags |= GEOM_WORLD_CONTACTS;
}

// Takes the body out and undoes what AddBody set up, but does not delete it; it stays with the
// caller. A body that is not in the scene is ignored.
void RigoScene::RemoveBody(RigidBody* body) {
    if (!body || !(body->flags & BODY_IN_SCENE)) return;
    if (evolving) VX_ERROR("Cannot Add or Delete In Evolve()");
    body->scene = nullptr;
    if (body->special) VX_WARNING("Removing %s from Scene", body->special->GetName());
    if (body->geom) {
        const u32 key = (u32)(uintptr_t)body->geom;
        // The index does not advance after a removal, because another entry may now sit in that
        // slot.
        for (s32 i = 0; i < ignoredPairs.count;) {
            if (ignoredPairs.data[i].keyA == key || ignoredPairs.data[i].keyB == key) {
                VxSetEntry e = ignoredPairs.data[i];
                ignoredPairs.Remove(&e);
            } else {
                ++i;
            }
        }
    }
    if (body->IsStatic() && body->geom && body->geom->shape == GEOM_KD_TERRAIN) {
        if (body->worldEntry && staticWorld) staticWorld->RemoveGeom(body->worldEntry);
        body->worldEntry = nullptr;
        ListUnlink(&terrainBodies, body);
    } else if (body->collider) {
        broadPhase->RemoveCollider(body->collider);
        // The callback has to run between these two calls: it is shown the encounters queued by
        // then, and ProcessEncounters resets their count.
        if (bodyRemoved) bodyRemoved(body, broadPhase->encounterCount, broadPhase->encounters);
        // Encounters point at colliders, so they must be used up before this collider is deleted.
        ProcessEncounters();
        delete body->collider;
        body->collider = nullptr;
    }
    // Drops the agents that no ended encounter removed, such as the one with the static world. The
    // staticAgent pointer is cleared after that.
    if (body->island && body->geom) body->island->RemoveAgentsOf(body->geom);
    body->staticAgent = nullptr;
    if (Island* island = body->island) {
        island->RemoveBody(body);
        // An island that still holds bodies, joints or agents stays in the list.
        if (!island->bodies && !island->joints && !island->agents) IslandListFree(&islands, island);
    }
    --bodyCount;
    body->flags &= ~BODY_IN_SCENE;
    body->island = nullptr;
}

// Ignores case. A body without a geom is in neither place searched, so it is not found.
RigidBody* RigoScene::FindBody(const char* name) const {
    if (broadPhase) {
        const EndPointList& xs = broadPhase->lists[0];
        for (s32 i = 0; i < xs.count; ++i) {
            // A collider has a start and an end point on the axis; looking at the start points
            // alone visits each body once.
            if (xs.points[i].kind != ENDPOINT_MIN) continue;
            RigidBody* b = xs.points[i].collider->owner;
            if (b && b->name && VxStrICmp(b->name, name) == 0) return b;
        }
    }
    for (RigidBody* b = terrainBodies; b; b = b->islandNext) {
        if (b->name && VxStrICmp(b->name, name) == 0) return b;
    }
    return nullptr;
}

// Lists the bodies held by islands. An array that is full on entry gets the overflow report, while
// one that fills up on the way just ends the walk without a report.
void RigoScene::GetBodies(Array<RigidBody*>* out) const {
    if (!out) return;
    if (out->Full()) {
        out->Add(nullptr);  // the overflow report
        return;
    }
    for (Island* i = islands; i; i = i->next) {
        for (RigidBody* b = i->bodies; b; b = b->islandNext) {
            out->Add(b);
            if (out->Full()) return;
        }
    }
}

void RigoScene::SetPlatformGroup(int group) {
    for (SpecialLink* l = platforms; l; l = l->next) {
        if (l->body && l->body->geom) l->body->geom->SetGroup(group);
    }
}

// Both bodies of a joint must share an island, so a body without one joins the other's, and two
// different islands are merged. Either body may be null.
void RigoScene::AddJoint(Joint* joint) {
    if (!joint) return;
    Island* a = joint->body1 ? joint->body1->island : nullptr;
    Island* b = joint->body2 ? joint->body2->island : nullptr;
    Island* into = a;
    if (!a && !b) {
        into = IslandListNew(&islands);
        if (!into) return;
        if (joint->body1) into->AddBody(joint->body1);
        if (joint->body2) into->AddBody(joint->body2);
    } else if (!a) {
        if (joint->body1) b->AddBody(joint->body1);
        into = b;
    } else if (!b) {
        if (joint->body2) a->AddBody(joint->body2);
    } else if (a != b) {
        // After the merge a is the island that remains, and into already points to it.
        a->Merge(b, &islands);
    }
    into->AddJoint(joint);
}

void RigoScene::RemoveJoint(Joint* joint) {
    if (!joint) return;
    // Both bodies are in the same island, so either one leads to it.
    RigidBody* body = joint->body1 ? joint->body1 : joint->body2;
    Island* island = body ? body->island : nullptr;
    if (!island) return;
    // The joint may have been all that held the island together. The flag leaves the split to the
    // next RebuildIslands.
    island->flags |= ISLAND_REBUILD;
    island->RemoveJoint(joint);
}

// Takes effect when a pair begins to overlap; an agent that already exists stays. The counters on
// the owners are raised on every call.
VxSetEntry* RigoScene::IgnorePair(Geom* a, Geom* b) {
    VxSetEntry* e = ignoredPairs.Insert(PairEntry(a, b));
    if (a && a->owner) ++a->owner->ignoredPairs;
    if (b && b->owner) ++b->owner->ignoredPairs;
    return e;
}

// Creates no agent for geoms that overlap already; pairing waits for the broad phase to report a
// new beginning.
void RigoScene::UnignorePair(Geom* a, Geom* b) {
    VxSetEntry e = PairEntry(a, b);
    ignoredPairs.Remove(&e);
    if (a && a->owner) --a->owner->ignoredPairs;
    if (b && b->owner) --b->owner->ignoredPairs;
}

bool RigoScene::IsIgnoredPair(const Geom* a, const Geom* b) const {
    return ignoredPairs.Find(PairEntry(a, b)) >= 0;
}

// Only unlinks the controller; it is not deleted. The neighbours are joined before its own links
// are cleared.
void RigoScene::RemoveController(SceneController* c) {
    if (!c) return;
    if (c->prev) c->prev->next = c->next;
    if (c->next) c->next->prev = c->prev;
    if (controllers == c) controllers = c->next;
    c->next = c->prev = nullptr;
}


// Joining -------------------------------------------------------------------

void RigoScene::JoinAgent(Agent* agent) {
    // Puts the agent into an island together with its bodies that have mass. A body without an
    // island is taken into the other's, and if neither has one a new island is made. The two
    // errors are reports only, and the second also fires when neither side has mass, since both
    // are then null.
    if (!agent) return;
    if (agent->geomA == agent->geomB) VX_ERROR("This is bad");
    RigidBody* A = MassOwner(agent->geomA);
    RigidBody* B = MassOwner(agent->geomB);
    if (A == B) VX_ERROR("This is bad as well");
    Island* a = A ? A->island : nullptr;
    Island* b = B ? B->island : nullptr;
    if (!a && !b) {
        Island* island = IslandListNew(&islands);
        if (!island) return;
        if (A) island->AddBody(A);
        if (B) island->AddBody(B);
        island->AddAgent(agent);
    } else if (!a) {
        if (A) b->AddBody(A);
        b->AddAgent(agent);
    } else if (a == b) {
        a->AddAgent(agent);
    } else if (!b) {
        if (B) a->AddBody(B);
        a->AddAgent(agent);
    } else {
        // The merge keeps a, so the agent is added there afterwards.
        a->Merge(b, &islands);
        a->AddAgent(agent);
    }
}

void RigoScene::RebuildIslands() {
    Island* next = nullptr;
    for (Island* island = islands; island; island = next) {
        // Rebuild is given the list and may change it, so the next island is read first.
        next = island->next;
        if (island->flags & ISLAND_REBUILD) island->Rebuild(&islands);
    }
}

// Stepping ------------------------------------------------------------------

void RigoScene::Step(f32 dt, f32 largest, s32 most) {
    // Cuts dt into passes of at most largest. With largest 1/30 and most 2, a dt of 0.05 gives
    // passes of 1/30 and about 1/60; a dt of 0.1 gives two passes of 1/30 and the rest of the time
    // is dropped.
    const f32 s = dt < largest ? dt : largest;
    // Written as a negated comparison so that a NaN dt is turned away too.
    if (!(dt > RIGO_STEP_MIN)) return;
    f32 rest = dt;
    s32 n = 0;
    do {
        // Tested before the work, so a most of 0 runs no pass.
        if (n >= most) break;
        const f32 h = rest > s ? s : rest;
        Evolve(h);
        rest -= h;
        ++n;
    } while (rest > RIGO_STEP_MIN);
}

// Runs one sub-step. Platforms go first, before evolving is set, because they may add or remove
// bodies, which would otherwise be reported.
void RigoScene::Evolve(f32 h) {
    UpdatePlatforms(h);
    evolving = 1;
    // Ended pairs flag their islands for rebuilding, so this has to come before RebuildIslands.
    ProcessEncounters();
    RebuildIslands();
    const IslandStep step{this, iterations, gravity, GetAgentScene(), &rowArea};
    for (Island* i = islands; i; i = i->next) {
        // Sleeping islands are skipped entirely.
        if (!(i->flags & ISLAND_AWAKE)) continue;
        if (i->flags & ISLAND_FAST) {
            // A fast island takes two half steps, covering the same time as the others with finer
            // movement.
            i->Step(step, h * 0.5f);
            i->Step(step, h * 0.5f);
        } else {
            i->Step(step, h);
        }
    }
    // Handles the pairs that bodies began or ended by moving in the steps above.
    ProcessEncounters();
    evolving = 0;
}

void RigoScene::UpdatePlatforms(f32 h) {
    // Needs h above zero, which Step ensures by running only passes longer than RIGO_STEP_MIN.
    const f32 r = 1.0f / h;
    for (SpecialLink* l = platforms; l; l = l->next) {
        RigidBody* body = l->body;
        if (!body) continue;
        // Keeps the body's presence in the scene matched to whether its special is enabled.
        if (VxSpecialIsEnabled(l->handle) > 0) {
            if (!(body->flags & BODY_IN_SCENE)) AddBody(body);
        } else if (body->flags & BODY_IN_SCENE) {
            RemoveBody(body);
            return;
        }
        body->FollowSpecial(r);
    }
    ProcessEncounters();
}

// Turns the broad phase's queued encounters into agents: a beginning may create one, an ending
// removes it. The queue is emptied at the end, so an extra call with nothing new does nothing.
void RigoScene::ProcessEncounters() {
    if (!broadPhase) return;
    for (s32 i = 0; i < broadPhase->encounterCount; ++i) {
        const Encounter& e = broadPhase->encounters[i];
        RigidBody* ba = e.a ? e.a->owner : nullptr;
        RigidBody* bb = e.b ? e.b->owner : nullptr;
        if (!ba || !bb) continue;
        Geom* a = ba->geom;
        Geom* b = bb->geom;
        if (!a || !b) continue;
        if (e.flag == ENCOUNTER_BEGIN) {
            if (!GroupsCollide(a->group, b->group)) continue;
            // Family 0 means no family, so two geoms that both have 0 still collide.
            if (a->family != 0 && a->family == b->family) continue;
            if (IsIgnoredPair(a, b)) continue;
            // Two bodies that never move need no agent (and joining one
            // would report two static bodies as a broken invariant).
            if (!ba->mass && !bb->mass) continue;
            Agent* agent = CreateAgent(a, b);
            if (agent) JoinAgent(agent);
        } else {
            // A body without mass usually has no island, so the other body's is used. A pair that
            // has an agent shares one island, so either side will do.
            Island* island = ba->island ? ba->island : bb->island;
            if (!island) continue;
            Agent* agent = island->FindAgent(a, b);
            // Pairs filtered out when they began have no agent to remove.
            if (!agent) continue;
            if (Island* owner = agent->island) {
                // Losing this agent may split the island; the split itself waits for
                // RebuildIslands.
                owner->flags |= ISLAND_REBUILD;
                owner->RemoveAgent(agent);
            }
            delete agent;
        }
    }
    broadPhase->encounterCount = 0;
}

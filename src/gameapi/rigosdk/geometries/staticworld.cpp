// Static world.
//
// The scene's one geom for everything that never moves: terrain pieces and
// the static geoms of the converted scene. Each geom is a leaf of a binary
// tree of boxes; an inner node's box holds its children's and is refitted
// on every insertion. A leaf keeps the box its geom had when it was added,
// and a removed geom leaves an empty leaf behind: the tree never shrinks and
// never rebalances. Nodes come from the kit heap and go with it.
//
// Queries walk the tree with fixed stacks on the call stack (255 entries, the
// sibling search 511); a push onto a full stack is reported and the node is
// dropped, so a query on a pathological tree can miss but never overruns.
// Ray casts visit near children first and prune by the best hit; sphere
// casts, triangle gathering and sweeps gather the leaf geoms in a box into a
// temporary triangle list and let it answer.
#include "gameapi/rigosdk/geometries/staticworld.h"

#include "gameapi/rigosdk/geometries/caststack.h"
#include "gameapi/rigosdk/toolkit/primitives.h"
#include "gameapi/rigosdk/toolkit/rigodraw.h"
#include "gameapi/rigosdk/toolkit/vxstack.h"
#include "vx2api/vxmath/vxscalar.h"

namespace {

constexpr u32 kNodeColour = 0xFFFFFFFFu;

inline f32 Volume(const VuVec& lo, const VuVec& hi) {
    return (hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z);
}

inline bool Overlaps(const StaticWorldNode& n, const VuVec& lo, const VuVec& hi) {
    return n.max.x >= lo.x && n.min.x <= hi.x && n.max.y >= lo.y && n.min.y <= hi.y &&
           n.max.z >= lo.z && n.min.z <= hi.z;
}

inline void PushChildren(VxStack<StaticWorldNode, STATIC_WORLD_STACK>* s, StaticWorldNode* n) {
    if (n->child0) s->Push(n->child0);
    if (n->child1) s->Push(n->child1);
}

// Box swept along a motion: grown where it moves.
void Stretch(VuVec* lo, VuVec* hi, const VuVec& motion) {
    f32* l[3] = {&lo->x, &lo->y, &lo->z};
    f32* h[3] = {&hi->x, &hi->y, &hi->z};
    const f32 m[3] = {motion.x, motion.y, motion.z};
    for (int k = 0; k < 3; ++k) *(m[k] > 0.0f ? h[k] : l[k]) += m[k];
}

}  // namespace

void StaticWorldNode::Refit() {
    VuVec lo(VX_FLT_MAX, VX_FLT_MAX, VX_FLT_MAX);
    VuVec hi(-VX_FLT_MAX, -VX_FLT_MAX, -VX_FLT_MAX);
    StaticWorldNode* const children[2] = {child0, child1};
    for (StaticWorldNode* c : children) {
        if (!c) continue;
        VxVecMin(&lo, &c->min, &lo);
        VxVecMax(&hi, &c->max, &hi);
    }
    lo.w = hi.w = 1.0f;
    min = lo;
    max = hi;
}

f32 StaticWorldNode::UnionVolume(const StaticWorldNode& o) const {
    VuVec lo, hi;
    VxVecMin(&lo, &min, &o.min);
    VxVecMax(&hi, &max, &o.max);
    return Volume(lo, hi);
}

StaticWorld::StaticWorld() {
    shape = GEOM_STATIC_WORLD;
    flags = GEOM_FLAGS_BUILT;
}

StaticWorld::~StaticWorld() = default;

StaticWorldNode* StaticWorld::AddGeom(Geom* geom) {
    StaticWorldNode* leaf = static_cast<StaticWorldNode*>(RigoHeapAlloc(sizeof(StaticWorldNode)));
    if (!leaf) return nullptr;
    count += 1;
    leaf->geom = geom;
    leaf->parent = leaf->child0 = leaf->child1 = nullptr;
    leaf->min = VuVec();
    leaf->max = VuVec();
    if (geom) geom->GetAABB(&leaf->min, &leaf->max);
    leaf->min.w = leaf->max.w = 1.0f;
    if (!root) {
        root = leaf;
        return leaf;
    }
    StaticWorldNode* sibling = FindSibling(leaf);
    // Only emptied leaves left: hang the new leaf beside the whole tree.
    if (!sibling) sibling = root;
    StaticWorldNode* inner = static_cast<StaticWorldNode*>(RigoHeapAlloc(sizeof(StaticWorldNode)));
    if (!inner) {
        count -= 1;
        RigoHeapFree(leaf, sizeof(StaticWorldNode));
        return nullptr;
    }
    StaticWorldNode* old = sibling->parent;
    inner->geom = nullptr;
    inner->parent = old;
    inner->child0 = sibling;
    inner->child1 = leaf;
    sibling->parent = inner;
    leaf->parent = inner;
    if (old) {
        if (old->child0 == sibling) {
            old->child0 = inner;
        } else {
            old->child1 = inner;
        }
    } else {
        root = inner;
    }
    for (StaticWorldNode* n = inner; n; n = n->parent) n->Refit();
    return leaf;
}

void StaticWorld::RemoveGeom(StaticWorldNode* leaf) {
    if (!leaf) return;
    count -= 1;
    leaf->geom = nullptr;
}

StaticWorldNode* StaticWorld::FindSibling(const StaticWorldNode* leaf) const {
    if (!root || !leaf) return nullptr;
    CastStack<StaticWorldNode, STATIC_WORLD_SIBLING_STACK> costs;
    StaticWorldNode* best = nullptr;
    f32 bestCost = VX_FLT_MAX;
    costs.Push(root, 0.0f);
    StaticWorldNode* node;
    f32 inherited;
    while (!costs.IsEmpty() && costs.Pop(&node, &inherited)) {
        f32 u = node->UnionVolume(*leaf);
        f32 k = u - Volume(node->min, node->max) + inherited;
        if (node->geom) {
            best = node;
            bestCost = k + u;
        }
        if (k + u <= bestCost) {
            if (node->child0) costs.Push(node->child0, k);
            if (node->child1) costs.Push(node->child1, k);
        }
    }
    return best;
}

void StaticWorld::GatherGeoms(const VuVec& lo, const VuVec& hi, TriangleListGeom* list) {
    if (!root || !list) return;
    VxStack<StaticWorldNode, STATIC_WORLD_STACK> stack;
    stack.Push(root);
    while (!stack.IsEmpty()) {
        StaticWorldNode* n = stack.Pop();
        if (!n || !Overlaps(*n, lo, hi)) continue;
        if (n->geom && !list->AddGeom(n->geom)) return;
        PushChildren(&stack, n);
    }
}

void StaticWorld::DebugDraw() {
    if (!root) return;
    VxStack<StaticWorldNode, STATIC_WORLD_STACK> stack;
    stack.Push(root);
    while (!stack.IsEmpty()) {
        StaticWorldNode* n = stack.Pop();
        if (!n) break;
        if (n->geom) n->geom->DebugDraw();
        RigoDrawBox(n->min, n->max, kNodeColour);
        PushChildren(&stack, n);
    }
}

bool StaticWorld::RayCast(const RigoRay& ray, RigoRayHit* hit, u32 castFlags) {
    hit->distance = ray.length;
    if (!root) return false;
    CastStack<StaticWorldNode, STATIC_WORLD_STACK> nearStack, farStack;
    nearStack.Push(root, 0.0f);
    while (!nearStack.IsEmpty() || !farStack.IsEmpty()) {
        StaticWorldNode* n;
        f32 t;
        if (!(nearStack.IsEmpty() ? farStack : nearStack).Pop(&n, &t)) break;
        if (!(t < hit->distance)) continue;
        f32 e[2] = {VX_FLT_MAX, VX_FLT_MAX};
        StaticWorldNode* c[2] = {n->child0, n->child1};
        for (int i = 0; i < 2; ++i) {
            if (!c[i]) continue;
            f32 entry = RayAabbEntry(c[i]->min, c[i]->max, ray.origin, ray.direction, hit->distance);
            if (!(entry > hit->distance)) e[i] = entry;
        }
        int nearChild = e[0] < e[1] ? 0 : 1;
        int farChild = 1 - nearChild;
        if (c[nearChild] && e[nearChild] != VX_FLT_MAX) nearStack.Push(c[nearChild], e[nearChild]);
        if (c[farChild] && e[farChild] != VX_FLT_MAX) farStack.Push(c[farChild], e[farChild]);
        if (n->geom) {
            RigoRayHit h = *hit;
            if (n->geom->RayCast(ray, &h, castFlags) && h.distance < hit->distance) *hit = h;
        }
    }
    return hit->distance < ray.length;
}

bool StaticWorld::SphereCast(const RigoRay& ray, RigoRayHit* hit, u32 castFlags) {
    const f32 r = ray.radius;
    VuVec lo(ray.origin.x - r, ray.origin.y - r, ray.origin.z - r);
    VuVec hi(ray.origin.x + r, ray.origin.y + r, ray.origin.z + r);
    Stretch(&lo, &hi, ray.direction.Scale(ray.length));
    TriangleListGeom list;
    GatherGeoms(lo, hi, &list);
    return list.SphereCast(ray, hit, castFlags);
}

void StaticWorld::GatherTrianglesAt(const VuVec& p, TrianglePool* pool) {
    if (!root) return;
    VxStack<StaticWorldNode, STATIC_WORLD_STACK> stack;
    stack.Push(root);
    while (!stack.IsEmpty()) {
        StaticWorldNode* n = stack.Pop();
        if (!n) break;
        if (!(n->min.x <= p.x && p.x <= n->max.x && n->min.z <= p.z && p.z <= n->max.z)) continue;
        if (n->geom) n->geom->GatherTrianglesAt(p, pool);
        PushChildren(&stack, n);
    }
}

void StaticWorld::GatherInBox(const VuVec& lo, const VuVec& hi, TriangleListGeom* list) {
    if (!list) return;
    GatherGeoms(lo, hi, list);
    for (GeomLink* l = list->links; l; l = l->next) {
        if (l->geom) l->geom->GatherInBox(lo, hi, list);
    }
    list->ClearGeomLinks();
}

bool StaticWorld::Sweep(Geom* other, const VuVec& motion, RigoRayHit* hit, f32 margin) {
    if (!other || !hit) return false;
    VuVec lo, hi;
    other->GetAABB(&lo, &hi);
    lo = VuVec(lo.x - margin, lo.y - margin, lo.z - margin);
    hi = VuVec(hi.x + margin, hi.y + margin, hi.z + margin);
    Stretch(&lo, &hi, motion);
    TriangleListGeom list;
    GatherInBox(lo, hi, &list);
    return list.Sweep(other, motion, hit, margin);
}

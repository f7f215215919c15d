// The level's AI data.
//
// One AiLevel per level, taken from the level heap with a private block of
// the budget the game gives (277,504 bytes) that holds every array of the
// network, the areas, locators, placements, obstacles and the level's
// scripts. It lives until the next level load resets the level heap.
//
// The network: paths of at most 255 nodes; a node is a circle with a height
// range, linked to the connections that touch it; a connection has two
// direction words (A to B, B to A) whose high bits block travel and whose low
// bits are access classes, a cost and a length. Each path carries a next-hop
// table (for every pair of nodes, the link of the first node to take), named
// routes with their own tables and gateways, and, from version 19, exits into
// path groups. Nodes and obstacles may ride on scene objects of the level's
// scene; they are brought up to date as the navigation meets them (nodes)
// or once a frame (obstacles, and the locators on moved nodes).
//
// Besides the file's obstacles there is one global pool of 64 run-time
// obstacles; each lasts one frame. Names are compared without regard to
// case; lookups that find nothing give null.
#include "ai/ailevel.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ai/aimath.h"
#include "ai/aibuiltin.h"
#include "ai/airun.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

// Shared by all levels and kept outside any level block. A slot is free while its active is 0,
// which is the state aiClearRuntimeObstacles puts every slot back in.
AiObstacle g_runtimeObstacles[AI_RUNTIME_OBSTACLES];
// Only the first g_kindCount entries count. aiClearConnectionKinds resets the number alone, so old
// contents stay behind it until they are overwritten.
AiConnectionKind g_kinds[AI_CONNECTION_KINDS_MAX];
int g_kindCount;

// A null on either side never matches, so an unnamed item can't be found by a null name.
bool Is(const char* a, const char* b) { return a && b && VxStrICmp(a, b) == 0; }

// Until a current path is set, the first path stands in for it. Null means there is no network or
// it has no paths, so callers need only this one test.
AiPath* CurrentPath(AiLevel* level) {
    if (!level || !level->network || level->network->pathCount == 0) return nullptr;
    return level->network->current ? level->network->current : level->network->paths[0];
}

// The obstacle is placed afresh from its offset in the object's own space, so no error builds up
// over the frames. While the object is invisible the obstacle keeps its last place; with no
// visible hook it counts as visible.
void MoveObstacle(AiObstacle* o) {
    const AiSceneHooks* h = aiSceneHooks();
    if (!o->active || !o->attached || !h->matrix) return;
    if (h->visible && !h->visible(o->object)) return;
    VuMtx m;
    h->matrix(o->object, &m);
    VxVecMtxTransform(&o->position, &o->objectOffset, &m);
    o->bottom = o->position.y + o->bottomRel;
    o->top = o->position.y + o->topRel;
    // A circle looks the same at every yaw, so only the other shapes turn with the object.
    if (o->shape != AI_SHAPE_CIRCLE) o->yaw = aiAngleOf(m.m[8], m.m[10]) + o->yawOffset;
}

void MoveLocator(AiLocator* loc) {
    AiConnection* c = loc->connection;
    AiPath* path = loc->path;
    if (!c || !path) return;
    const AiNode& a = path->nodes[c->a];
    const AiNode& b = path->nodes[c->b];
    // Between two nodes that have not moved, the locator keeps the position and yaw it already
    // has.
    if (!((a.flags | b.flags) & AI_NODE_MOVED)) return;
    VxVec ab, d;
    VxVecSub(&ab, &b.position, &a.position);
    VxVecNormalise(&d, &ab);
    f32 t = loc->t;
    // Beyond either end the width stays at that end node's radius instead of being extrapolated.
    f32 w = t >= 1.0f ? b.radius : (t <= 0.0f ? a.radius : (1.0f - t) * a.radius + t * b.radius);
    VxVec at;
    VxVecAddScaled(&at, &a.position, &ab, t);
    // (d.z, -d.x) is the travel direction turned a quarter in the ground plane. For travel along
    // +z a positive offset therefore moves the locator towards +x.
    at.x += d.z * w * loc->offset;
    at.z -= d.x * w * loc->offset;
    loc->position = at;
    loc->yaw = aiAngleOf(d.x, d.z) + loc->relYaw;
}

}  // namespace

// The box covers each node's circle and height range, then grows by a tenth of its size on every
// side. Nodes reaching from x = -2 to 12 span 14, so the box runs from -3.4 to 13.4. It is not
// updated by itself when nodes move or change radius.
void aiPathBounds(AiPath* path) {
    if (!path) return;
    VxVec lo = {AI_FLT_MAX, AI_FLT_MAX, AI_FLT_MAX}, hi = {-AI_FLT_MAX, -AI_FLT_MAX, -AI_FLT_MAX};
    for (u32 i = 0; i < path->nodeCount; ++i) {
        const AiNode& n = path->nodes[i];
        VxVec a = {n.position.x - n.radius, n.bottom, n.position.z - n.radius};
        VxVec b = {n.position.x + n.radius, n.top, n.position.z + n.radius};
        for (const VxVec* p : {&a, &b}) {
            lo.x = p->x < lo.x ? p->x : lo.x;
            lo.y = p->y < lo.y ? p->y : lo.y;
            lo.z = p->z < lo.z ? p->z : lo.z;
            hi.x = p->x > hi.x ? p->x : hi.x;
            hi.y = p->y > hi.y ? p->y : hi.y;
            hi.z = p->z > hi.z ? p->z : hi.z;
        }
    }
    // A path without nodes keeps its inside-out box, with the minimum above the maximum, and
    // aiPointInPath then refuses every point.
    if (path->nodeCount) {
        VxVec grow = {0.1f * (hi.x - lo.x), 0.1f * (hi.y - lo.y), 0.1f * (hi.z - lo.z)};
        VxVecSub(&lo, &lo, &grow);
        VxVecAdd(&hi, &hi, &grow);
    }
    path->boundsMin = lo;
    path->boundsMax = hi;
}

// Only a box test, borders included: a point inside it may still lie outside every node and
// connection of the path.
int aiPointInPath(const AiPath* path, const VxVec* p) {
    if (!path || !p) return 0;
    const VxVec& lo = path->boundsMin;
    const VxVec& hi = path->boundsMax;
    return (p->x >= lo.x && p->x <= hi.x && p->y >= lo.y && p->y <= hi.y && p->z >= lo.z && p->z <= hi.z) ? 1 : 0;
}

// With duplicate names the first path in the list wins.
AiPath* aiFindPath(AiLevel* level, const char* name) {
    if (!level || !level->network || !name) return nullptr;
    for (u32 i = 0; i < level->network->pathCount; ++i)
        if (Is(level->network->paths[i]->name, name)) return level->network->paths[i];
    return nullptr;
}

// A null path means the level's current one. When a path is given the level is not looked at and
// may be null, which aiSetConnectionBlocked relies on.
AiNode* aiFindNode(AiLevel* level, AiPath* path, const char* name) {
    if (!path) path = CurrentPath(level);
    if (!path || !name) return nullptr;
    for (u32 i = 0; i < path->nodeCount; ++i)
        if (path->nodes[i].name && Is(path->nodes[i].name, name)) return &path->nodes[i];
    return nullptr;
}

// The nodes form one array, so the index is the pointer's distance from its start. The range test
// gives -1 for a node that belongs to another path.
int aiNodeIndex(const AiPath* path, const AiNode* node) {
    if (!path || !node || node < path->nodes || node >= path->nodes + path->nodeCount) return -1;
    return (int)(node - path->nodes);
}

AiLocator* aiFindLocator(AiLevel* level, const char* name) {
    if (!level || !name) return nullptr;
    for (s32 i = 0; i < level->locatorCount; ++i)
        if (Is(level->locators[i].name, name)) return &level->locators[i];
    return nullptr;
}

AiTriggerArea* aiFindTriggerArea(AiLevel* level, const char* name) {
    if (!level || !name) return nullptr;
    for (s32 i = 0; i < level->triggerAreaCount; ++i)
        if (Is(level->triggerAreas[i].name, name)) return &level->triggerAreas[i];
    return nullptr;
}

int aiTriggerAreaIndex(const AiLevel* level, const AiTriggerArea* area) {
    if (!level || !area || area < level->triggerAreas || area >= level->triggerAreas + level->triggerAreaCount)
        return -1;
    return (int)(area - level->triggerAreas);
}

// The offset from the centre is turned back by the area's yaw, so the test is a plain box test in
// the area's own axes. Height counts upwards from the centre: with height 2 the local y may run
// from -0.1 to 2, the 0.1 letting in a point slightly below the floor.
int aiPointInTriggerArea(const AiTriggerArea* a, const VxVec* point) {
    if (!a || !point) return 0;
    VxVec d, r;
    VxVecSub(&d, point, &a->centre);
    VxVecRotateY(&r, &d, -(VxAngle)a->yaw);
    return (r.x >= -a->halfWidth && r.x <= a->halfWidth && r.y >= -0.1f && r.y <= a->height &&
            r.z >= -a->halfDepth && r.z <= a->halfDepth)
               ? 1
               : 0;
}

AiPathPos aiLocatorPlace(const AiLocator* loc) {
    AiPathPos p = {};
    // Set before the null test, so the empty place returned for a null locator carries AI_NONE8
    // too.
    p.pathCursor = AI_NONE8;
    if (!loc) return p;
    p.path = loc->path;
    p.connection = loc->connection;
    p.direction = loc->direction;
    p.t = loc->t;
    p.offset = loc->offset;
    return p;
}

// direction is the index into the connection's dir words for travel from nameA to nameB: for a
// connection stored from node 3 to node 5, asking for 5 to 3 gives 1. It is left untouched when
// nothing is found, and a null name finds nothing.
AiConnection* aiConnectionBetween(AiLevel* level, AiPath* path, const char* nameA, const char* nameB,
                                  int* direction) {
    if (!path) path = CurrentPath(level);
    AiNode* a = aiFindNode(level, path, nameA);
    AiNode* b = aiFindNode(level, path, nameB);
    if (!a || !b || a == b) return nullptr;
    int ia = aiNodeIndex(path, a), ib = aiNodeIndex(path, b);
    for (u32 k = 0; k < a->linkCount; ++k) {
        AiConnection* c = a->links[k];
        // A link may be stored either way round, so the far end is whichever end is not node ia.
        int other = c->a == ia ? c->b : c->a;
        if (other != ib) continue;
        if (direction) *direction = c->a == ia ? 0 : 1;
        return c;
    }
    return nullptr;
}

// Changes travel from "from" to "to" only; the opposite way needs a second call with the names
// swapped. The path must be given, since no level is passed on to supply a current one.
void aiSetConnectionBlocked(AiPath* path, const char* from, const char* to, int blocked) {
    int dir = 0;
    AiConnection* c = aiConnectionBetween(nullptr, path, from, to, &dir);
    if (!c) return;
    if (blocked) c->dir[dir] |= AI_DIR_BLOCKED;
    else c->dir[dir] &= ~AI_DIR_BLOCKED;
}

// Takes the first free slot and gives null when none is left, so callers must test the result.
// With the default half height of 0.2, a position at y = 1 covers heights 0.8 to 1.2.
AiObstacle* aiAddObstacle(const VxVec* position, f32 radius) {
    if (!position) return nullptr;
    for (AiObstacle& o : g_runtimeObstacles) {
        if (o.active) continue;
        f32 h = aiSettings()->defaultHalfHeight;
        // Wiping the slot also clears attached, so MoveObstacle leaves the new obstacle where it
        // was put.
        o = {};
        o.flags = AI_OBST_RUNTIME | AI_OBST_ONE_FRAME;
        o.active = 1;
        o.position = *position;
        o.radius = radius;
        o.bottom = position->y - h;
        o.top = position->y + h;
        o.bottomRel = -h;
        o.topRel = h;
        return &o;
    }
    return nullptr;
}

AiObstacle* aiRuntimeObstacles() { return g_runtimeObstacles; }
void aiClearRuntimeObstacles() {
    for (AiObstacle& o : g_runtimeObstacles) o = {};
}

// Gives 0 and stores nothing when the name would not fit with its terminator, the mask is empty or
// the table is full. Names are not compared, so registering one twice uses two entries.
int aiRegisterConnectionKind(const char* name, u32 mask, AiConnectionDraw draw, u32 word) {
    if (!name || VxStrLen(name) >= AI_CONNECTION_KIND_NAME || mask == 0 || g_kindCount >= AI_CONNECTION_KINDS_MAX)
        return 0;
    AiConnectionKind& k = g_kinds[g_kindCount++];
    k.mask = mask;
    k.draw = draw;
    VxStrNCpy(k.name, name, AI_CONNECTION_KIND_NAME);
    k.word = word;
    return 1;
}

const AiConnectionKind* aiConnectionKinds(int* count) {
    if (count) *count = g_kindCount;
    return g_kinds;
}

void aiClearConnectionKinds() { g_kindCount = 0; }

// Meant to run once a frame, before the characters are processed, as the marks it clears belong to
// a single frame. It moves no nodes itself: the locators follow node positions as they stand at
// this moment. Either player may be null here, as the pointers are only stored.
void aiUpdateLevel(AiLevel* level, AiBody* player1, AiBody* player2) {
    if (!level) return;
    level->player1 = player1;
    level->player2 = player2;
    // A new frame: every attached node may be refreshed once again.
    if (level->network)
        for (u32 i = 0; i < level->network->pathCount; ++i) {
            AiPath* p = level->network->paths[i];
            memset(p->refreshed, 0, sizeof p->refreshed);
            memset(p->occupied, 0, sizeof p->occupied);
        }
    for (s32 i = 0; i < level->obstacleCount; ++i) MoveObstacle(&level->obstacles[i]);
    for (AiObstacle& o : g_runtimeObstacles) MoveObstacle(&o);
    for (s32 i = 0; i < level->locatorCount; ++i) MoveLocator(&level->locators[i]);
    // In records with bit 0 set, bit 1 is made to mirror whether value is zero at the start of the
    // frame; the other records keep their flags.
    for (AiRunRecord& r : level->records) {
        if (!(r.flags & 1)) continue;
        if (r.value == 0) r.flags |= 2;
        else r.flags &= ~2u;
    }
}

// ---- condition set-ups ----

AiWord aiSetupNodeArg(AiLevel* level, const char* argument, AiScript*) {
    // The result is the node's address held in a word, or 0 when nothing matches. The name is
    // looked up on the path that is current at set-up, so a later change of path does not alter
    // the word.
    if (!argument || !*argument || !CurrentPath(level)) return 0;
    return (AiWord)aiFindNode(level, nullptr, argument);
}

AiWord aiSetupAreaArg(AiLevel* level, const char* argument, AiScript*) {
    if (!argument || !*argument) return 0;
    return (AiWord)aiFindTriggerArea(level, argument);
}

AiWord aiSetupLocatorArg(AiLevel* level, const char* argument, AiScript*) {
    if (!argument || !*argument) return 0;
    return (AiWord)aiFindLocator(level, argument);
}

// ---- actions ----

void aiLocatorName(char* out, int outSize, const char* base, AiBody* body, int indexed, int personal,
                   int random) {
    // The first suffix that applies wins: index, then body name, then random number. For base
    // "Post" that gives "Post_3" for body index 3, "Post_Guard" for a body named Guard, or
    // "Post_0" to "Post_3" for random 4. An index of 255 counts as none and falls through to the
    // next choice. Longer names are cut to the buffer.
    if (!out || outSize <= 0) return;
    if (indexed && body && body->index < 255) snprintf(out, (size_t)outSize, "%s_%d", base, body->index);
    else if (personal && body && body->name && *body->name) snprintf(out, (size_t)outSize, "%s_%s", base, body->name);
    else if (random != 0) snprintf(out, (size_t)outSize, "%s_%u", base, VxRand() % (u32)(random < 0 ? -random : random));
    else snprintf(out, (size_t)outSize, "%s", base);
}

namespace {

// The locator actions that use this return 1 without acting when any of these links is absent.
bool OnNetwork(AiCharacter* ch) {
    return ch && ch->body && ch->body->owner && ch->path && ch->connection;
}

const AiGameHooks* Hooks() { return aiGameHooks(); }

}  // namespace

// The locator is chosen on the first call and kept in the character's scratch for the later ones.
// It starts as the script character's current locator, which aiActSetLocator sets, and a "name"
// argument replaces it, even with null when that name is unknown.
int aiActFaceLocator(AiLevel* level, AiCharacter* scriptCh, AiCharacter* ch, char** args, int count, int first,
                     f32) {
    if (!OnNetwork(ch)) return 1;
    if (first) {
        ch->scratch.actionLocator = scriptCh ? scriptCh->currentLocator : nullptr;
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            if (!a) continue;
            // The game sees each word first, and one it claims is not read as a name.
            if (Hooks()->actionArgument && Hooks()->actionArgument(ch, a)) continue;
            if (const char* v = aiArgValue(a, "name")) ch->scratch.actionLocator = aiFindLocator(level, v);
        }
    }
    AiLocator* loc = ch->scratch.actionLocator;
    if (!loc) return 0;
    // The target is the address of the locator's position, not a copy, so it follows when
    // MoveLocator shifts the locator.
    ch->faceTarget = &loc->position;
    return 1;
}

// The result goes to scriptCh, while the body of ch supplies the index or name for the suffix. A
// name that matches no locator leaves the current locator null.
int aiActSetLocator(AiLevel* level, AiCharacter* scriptCh, AiCharacter* ch, char** args, int count, int first, f32) {
    if (!first || !OnNetwork(ch) || !scriptCh) return 1;
    const char* base = nullptr;
    int personal = 0, indexed = 0, random = 0;
    for (int i = 0; i < count; ++i) {
        const char* a = args[i];
        if (!a) continue;
        if (const char* v = aiArgValue(a, "name")) base = v;
        else if (aiArgHas(a, "personal")) personal = 1;
        else if (aiArgHas(a, "indexed")) indexed = 1;
        else if (const char* r = aiArgAt(a, "random", 7)) random = aiToInt(aiEvalArg(ch, scriptCh, r));
    }
    // Without a name the action clears the current locator, so later actions no longer fall back
    // on an earlier one.
    if (!base || !*base) {
        scriptCh->currentLocator = nullptr;
        return 1;
    }
    char name[160];
    aiLocatorName(name, sizeof name, base, ch->body, indexed, personal, random);
    scriptCh->currentLocator = aiFindLocator(level, name);
    return 1;
}

// Falls back on the script character's current locator; "locator" arguments that are found take
// its place, one of them drawn at random. Unlike the other locator actions it does not need the
// character to be on a path.
int aiActSetRespawnLocator(AiLevel* level, AiCharacter* scriptCh, AiCharacter* ch, char** args, int count,
                           int first, f32) {
    if (!first || !ch || !ch->body || !ch->body->owner) return 1;
    ch->respawnLocator = scriptCh ? scriptCh->currentLocator : nullptr;
    AiLocator* found[32];
    int n = 0;
    for (int i = 0; i < count && n < 32; ++i) {
        const char* v = args[i] ? aiArgAt(args[i], "locator", 8) : nullptr;
        if (!v) continue;
        AiLocator* loc = aiFindLocator(level, v);
        // Unknown names are dropped before the draw: of three names with one unknown, n is 2 and
        // the choice is between the two that exist.
        if (loc) found[n++] = loc;
    }
    // The test also keeps the remainder from dividing by zero.
    if (n > 0) ch->respawnLocator = found[VxRand() % (u32)n];
    return 1;
}

namespace {

// Both stay null until an argument gives them, and a repeated word replaces the earlier value.
struct FromTo {
    const char* from = nullptr;
    const char* to = nullptr;
};

// "from" and "to" are tested first in every argument; an argument that holds
// neither is returned for the caller's own words.
bool FromToArg(FromTo* ft, const char* a) {
    if (const char* v = aiArgAt(a, "from", 5)) ft->from = v;
    else if (const char* v2 = aiArgAt(a, "to", 3)) ft->to = v2;
    else return false;
    return true;
}

}  // namespace

// Blocks one way by default; "FALSE" lifts the block instead, and "bothways" applies the same
// change to the opposite direction.
int aiActBlockPath(AiLevel* level, AiCharacter*, AiCharacter*, char** args, int count, int first, f32) {
    AiPath* path = CurrentPath(level);
    if (!first || !path) return 1;
    FromTo ft;
    int both = 0, block = 1;
    for (int i = 0; i < count; ++i) {
        const char* a = args[i];
        if (!a || FromToArg(&ft, a)) continue;
        if (aiArgIs(a, "bothways")) both = 1;
        else if (aiArgIs(a, "FALSE")) block = 0;
    }
    if (!ft.from || !ft.to) return 1;
    aiSetConnectionBlocked(path, ft.from, ft.to, block);
    if (both) aiSetConnectionBlocked(path, ft.to, ft.from, block);
    return 1;
}

// Limits the free gap between the two node circles, and a connection that exceeds the limit is
// marked broken both ways. A missing "length" counts as 0, which removes the limit.
int aiActPathConnectionMaxLength(AiLevel* level, AiCharacter* scriptCh, AiCharacter* ch, char** args, int count,
                                 int first, f32) {
    AiPath* path = CurrentPath(level);
    if (!first || !path) return 1;
    FromTo ft;
    f32 gap = 0.0f;
    for (int i = 0; i < count; ++i) {
        const char* a = args[i];
        if (!a || FromToArg(&ft, a)) continue;
        if (const char* v = aiArgAt(a, "length", 7)) gap = aiEvalArg(ch, scriptCh, v);
    }
    AiConnection* c = aiConnectionBetween(level, path, ft.from, ft.to, nullptr);
    if (!c) return 1;
    c->maxGap = gap;
    // With radii 2 and 2 and a gap of 3 the connection may be 7 long: at length 10 it breaks, at
    // exactly 7 it holds.
    if (gap != 0.0f && path->nodes[c->a].radius + path->nodes[c->b].radius + gap < c->length) {
        c->dir[0] |= AI_DIR_BROKEN;
        c->dir[1] |= AI_DIR_BROKEN;
    } else {
        c->dir[0] &= ~AI_DIR_BROKEN;
        c->dir[1] &= ~AI_DIR_BROKEN;
    }
    return 1;
}

// Acts on every call, not just the first. Without the word "open" the obstacle is set closed
// again.
int aiActPathConnectionObstacle(AiLevel* level, AiCharacter*, AiCharacter*, char** args, int count, int, f32) {
    AiPath* path = CurrentPath(level);
    if (!path) return 1;
    FromTo ft;
    int open = 0;
    for (int i = 0; i < count; ++i) {
        const char* a = args[i];
        if (!a || FromToArg(&ft, a)) continue;
        if (aiArgIs(a, "open")) open = 1;
    }
    AiConnection* c = aiConnectionBetween(level, path, ft.from, ft.to, nullptr);
    // Only connections whose first direction word carries the obstacle flag take the setting;
    // others are left alone.
    if (c && (c->dir[0] & AI_DIR_OBSTACLE)) c->obstacleOpen = (u8)open;
    return 1;
}

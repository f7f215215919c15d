#pragma once
// Queries on the level's path network: where a point or a character lies on
// it, the corridor test, path costs over next-hop tables and routes, the
// next link towards a destination, path changes through exits and the
// refresh of nodes riding on scene objects (see ainav.cpp).
#include "ai/airun.h"

constexpr int AI_NEAREST_PROBES = 4;

int aiNavigate(AiLevel* level, const VxVec* point, AiPathPos* place, AiPath* hint, int budget,
               int fullSearch, f32* bestDistance);
int aiMoveTo(AiLevel* level, const VxVec* point, AiPathPos* place, AiPath* hint, int budget);
int aiUpdatePathPosition(AiLevel* level, AiBody* body, AiCharacter* ch, int budget, int search);
void aiTrackPath(AiLevel* level, AiBody* body, AiCharacter* ch, int search, f32 dt);
int aiTryConnection(AiLevel* level, AiBody* body, AiCharacter* ch, AiConnection* connection,
                    int direction, f32* bestDistance);
f32 aiPathCost(AiPath* path, int from, int to, int route, u32 excluded);
AiConnection* aiNextLink(AiCharacter* ch, int* direction);
void aiSetPath(AiCharacter* ch, AiPath* path);
void aiEnterConnection(AiCharacter* ch, const VxVec* point, AiConnection* connection, int direction);
void aiChooseRoute(AiCharacter* ch);
int aiInCorridor(AiLevel* level, const VxVec* point, AiPath* path, AiConnection* connection, int budget,
                 AiConnection* from, int route, int slot, AiPathPos* out, f32 moverRadius, int ignoreStamp);
void aiStampPath(AiPath* path);
void aiRefreshNode(AiLevel* level, AiPath* path, int node);
int aiNearestNode(AiCharacter* ch, AiPath* path, const VxVec* point);   // node index, 255 none
int aiNearestExit(AiPath* path, const VxVec* point, int* node, f32* distanceSq);
int aiChangePathByExit(AiLevel* level, AiCharacter* ch, AiBody* body);
int aiSnapTarget(AiCharacter* ch, AiBody* body);
int aiNextNodePosition(AiCharacter* ch, VxVec* out);
void aiPointAlongPath(AiCharacter* ch, const VxVec* from, const VxVec* direction, f32 distance, f32 width,
                      u32 flags, VxVec* out);

// Small helpers of the network records.
inline int aiOtherEnd(const AiConnection* c, int node) { return c->a == node ? c->b : c->a; }
inline int aiNodeAhead(const AiConnection* c, int direction) { return direction ? c->a : c->b; }
inline int aiNodeBehind(const AiConnection* c, int direction) { return direction ? c->b : c->a; }
inline int aiConnectionIndex(const AiPath* path, const AiConnection* c) { return (int)(c - path->connections); }
// Whether a direction word lets a character with this access mask through.
inline bool aiWordAllows(u32 word, u32 accessMask) {
    if (word == 0) return true;
    if (word & AI_DIR_DENY) return false;
    return (word & accessMask) != 0;
}
inline bool aiRouteHas(u32 bits, int route) { return route >= 0 && route < 16 && (bits >> route) & 1; }

// Compounds are split into their children, each handed back to the table
// through CollideGeoms, which keeps the normals' sense of the call order.
#include "gameapi/rigosdk/agents/agent.h"
#include "gameapi/rigosdk/contacts/contactgen.h"
#include "gameapi/rigosdk/geometries/compoundgeom.h"

void CollideWithCompound(Geom* shape, Geom* g, ContactPoint** list) {
    CompoundGeom* c = static_cast<CompoundGeom*>(g);
    for (s16 i = 0; i < c->count; ++i) CollideGeoms(shape, c->children[i], list);
}

void CollideCompoundCompound(Geom* ga, Geom* gb, ContactPoint** list) {
    CompoundGeom* a = static_cast<CompoundGeom*>(ga);
    CompoundGeom* b = static_cast<CompoundGeom*>(gb);
    for (s16 i = 0; i < a->count; ++i) {
        for (s16 j = 0; j < b->count; ++j) CollideGeoms(a->children[i], b->children[j], list);
    }
}

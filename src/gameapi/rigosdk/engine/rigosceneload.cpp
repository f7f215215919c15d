// Loading a scene's physics data.
//
// A converted scene carries the level's static collision mesh (a terrain
// record) and a physics block of body records and the geom records they are
// made of. Geoms owned by no body go into the static world, owned by the
// scene's world body; each body record makes a body from its geoms: the geom
// itself when it is alone and unplaced, else a compound of them. Platforms
// follow scene objects and enter the scene through the platform pass.
//
// The block is read in place from the scene image, after the renderer's fix
// up. Before anything is made, every count, index and pointer of the block is
// checked against the image: a block that fails is refused whole with a
// warning, and nothing of it is loaded. Blocks below version 10 are ignored.
#include "gameapi/rigosdk/engine/rigosceneload.h"

#include <cmath>

#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/speciallink.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/capsulegeom.h"
#include "gameapi/rigosdk/geometries/compoundgeom.h"
#include "gameapi/rigosdk/geometries/spheregeom.h"
#include "gameapi/rigosdk/geometries/staticworld.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxspan.h"

namespace {

VxSpan ImageOf(const RigoSceneSource& s) { return VxSpanMake(s.image, s.imageSize, "Physics Block"); }

// The version is tested first because blocks older than RIGO_BLOCK_EDGE_VERSION end before the
// terrainEdges field, so reading it there would run past the block. Null means the terrain has no
// edge flags.
const u16* TerrainEdges(const RigoPhysicsBlock* block, s32 index) {
    if (block->version < RIGO_BLOCK_EDGE_VERSION || !block->terrainEdges) return nullptr;
    return block->terrainEdges.Get()[index];
}

const u16* LevelEdges(const RigoPhysicsBlock* block) {
    return block->version >= RIGO_BLOCK_EDGE_VERSION ? block->levelEdges.Get() : nullptr;
}

// Sizes, masses and placements drive motion: a value past this, or one that
// is not a number, is a damaged block.
constexpr f32 kRecordFloatLimit = 1.0e6f;
constexpr f32 kAxisTolerance = 0.01f;

bool InRange(f32 v, f32 least) { return std::isfinite(v) && v >= least && v <= kRecordFloatLimit; }

// Records are read as words: an array at an odd address is damage too.
bool Aligned(const void* p) { return ((uintptr_t)p & 3) == 0; }

// Accepts -1 as no placement and refuses other negative indices. The array has no stored count, so
// the test is that index + 1 matrices fit in the image; index 3 needs room for four.
bool CheckMatrix(const VxSpan& im, const VuMtx* base, s16 index) {
    if (index == -1) return true;
    if (index < 0 || !Aligned(base) || !VxSpanHolds(&im, base, sizeof(VuMtx), (u64)index + 1)) return false;
    const f32* m = base[index].m;
    for (int i = 0; i < 16; ++i)
        if (!InRange(m[i], -kRecordFloatLimit)) return false;
    // A placement turns a geom, never squashes it: its axis rows are unit
    // length and square to each other.
    for (int i = 0; i < 3; ++i) {
        for (int j = i; j < 3; ++j) {
            const f32 d = m[4 * i] * m[4 * j] + m[4 * i + 1] * m[4 * j + 1] + m[4 * i + 2] * m[4 * j + 2];
            if (std::fabs(d - (i == j ? 1.0f : 0.0f)) > kAxisTolerance) return false;
        }
    }
    return true;
}

// Gives the flags of old blocks their present meaning. At version 14 a byte of 1 becomes 2 | 4,
// then 7 with the dynamic bit, while 16 becomes 17; at version 15 both come back unchanged. The
// comparison must come before the OR, after which a byte of 0 would look like 1 as well.
u8 RecordFlags(const RigoPhysicsBlock* block, const RigoBodyRecord& r) {
    u8 f = r.flags;
    if (block->version <= RIGO_BLOCK_OLD_FLAGS_VERSION) {
        if (f == RIGO_BODY_DYNAMIC) f = RIGO_BODY_PLATFORM | RIGO_BODY_FROZEN;
        f |= RIGO_BODY_DYNAMIC;
    }
    return f;
}

}  // namespace

// Checks from the outside in: the version word, the header, the record arrays, then the records
// and what they point to, each stage relying on the one before. True means that loading may go on,
// which includes a source with no block or one that is too old. The first fault found ends the
// check.
bool RigoScene::CheckSource(const RigoSceneSource& s) {
    const VxSpan im = ImageOf(s);
#define REFUSE(what, index) VX_SPAN_REFUSE(&im, "%s %d", what, (int)(index))
    if (s.terrainRecord &&
        !KdTerrainCheckRecord(s.terrainRecord, nullptr, s.image, s.imageSize)) {
        return REFUSE("terrain", 0);
    }
    const RigoPhysicsBlock* block = s.physicsBlock;
    if (!block) return true;
    // Only the version word is tested here, because the size to test for depends on it: 80 bytes
    // from version 12 on, 72 before, when the two edge fields are absent.
    if (!VxSpanHolds(&im, block, sizeof(s32))) return REFUSE("block", 0);
    if (block->version < RIGO_BLOCK_MIN_VERSION) return true;
    const size_t need = block->version >= RIGO_BLOCK_EDGE_VERSION ? sizeof(RigoPhysicsBlock)
                                                                   : offsetof(RigoPhysicsBlock, terrainEdges);
    if (!VxSpanHolds(&im, block, need)) return REFUSE("block", 0);
    const s32 nb = block->bodyCount, ng = block->geomCount;
    if (!Aligned(block)) return REFUSE("block", 0);
    if (nb < 0 || (nb > 0 && (!Aligned(block->bodies.Get()) ||
                              !VxSpanHolds(&im, block->bodies.Get(), sizeof(RigoBodyRecord), (u64)nb)))) {
        return REFUSE("body records", nb);
    }
    if (ng < 0 || (ng > 0 && (!Aligned(block->geoms.Get()) ||
                              !VxSpanHolds(&im, block->geoms.Get(), sizeof(RigoGeomRecord), (u64)ng)))) {
        return REFUSE("geom records", ng);
    }
    if (const KdTerrainRecord* t = block->levelTerrain.Get()) {
        const u16* edges = LevelEdges(block);
        if (!KdTerrainCheckRecord(t, edges, s.image, s.imageSize)) return REFUSE("level terrain", 0);
    }
    for (s32 i = 0; i < nb; ++i) {
        const RigoBodyRecord& r = block->bodies.Get()[i];
        if (r.name && !VxSpanHoldsText(&im, r.name.Get())) return REFUSE("body name", i);
        if (!CheckMatrix(im, block->placements.Get(), r.placement)) return REFUSE("body placement", i);
        if (!InRange(r.mass, 0.0f)) return REFUSE("body mass", i);
    }
    for (s32 i = 0; i < ng; ++i) {
        const RigoGeomRecord& g = block->geoms.Get()[i];
        // Owners run from -1 to nb - 1, the values for which the loader calls MakeGeoms; with one
        // body, just -1 and 0 pass.
        if (g.owner < -1 || g.owner >= nb) return REFUSE("geom owner", i);
        if (!CheckMatrix(im, block->placements.Get(), g.placement)) return REFUSE("geom placement", i);
        // The three simple shapes have a, b and c tested even where one is unused, as in a sphere.
        // Unknown kinds pass here because MakeGeoms skips them.
        if (g.kind >= RIGO_GEOM_SPHERE && g.kind <= RIGO_GEOM_BOX &&
            (!InRange(g.a, 0.0f) || !InRange(g.b, 0.0f) || !InRange(g.c, 0.0f))) {
            return REFUSE("geom size", i);
        }
        if (g.kind == RIGO_GEOM_CONVEX) {
            if (g.index < 0 || !Aligned(block->meshes.Get()) || !Aligned(block->meshReferences.Get()) ||
                !VxSpanHolds(&im, block->meshes.Get(), sizeof(ConvexMeshRecord), (u64)g.index + 1) ||
                !VxSpanHolds(&im, block->meshReferences.Get(), sizeof(VuMtx), (u64)g.index + 1)) {
                return REFUSE("convex mesh index", i);
            }
            if (!ConvexMeshCheckRecord(&block->meshes.Get()[g.index], &block->meshReferences.Get()[g.index],
                                       s.image, s.imageSize)) {
                return REFUSE("convex mesh", i);
            }
        } else if (g.kind == RIGO_GEOM_TERRAIN) {
            if (g.index < 0 || !Aligned(block->terrains.Get()) ||
                !VxSpanHolds(&im, block->terrains.Get(), sizeof(KdTerrainRecord), (u64)g.index + 1)) {
                return REFUSE("terrain index", i);
            }
            const u16* edges = nullptr;
            if (block->version >= RIGO_BLOCK_EDGE_VERSION && block->terrainEdges) {
                if (!Aligned(block->terrainEdges.Get()) ||
                    !VxSpanHolds(&im, block->terrainEdges.Get(), sizeof(VxPtr32<const u16>), (u64)g.index + 1)) {
                    return REFUSE("terrain edges", i);
                }
                edges = TerrainEdges(block, g.index);
            }
            if (!KdTerrainCheckRecord(&block->terrains.Get()[g.index], edges, s.image, s.imageSize)) {
                return REFUSE("terrain", i);
            }
        }
    }
#undef REFUSE
    return true;
}

void RigoScene::LoadScene(const RigoSceneSource& source) {
    if (!CheckSource(source)) return;
    LoadStatic(source);
    LoadBodies(source);
}

void RigoScene::LoadStatic(const RigoSceneSource& source) {
    if (source.terrainRecord && staticWorld) {
        KdTerrain* t = new KdTerrain(source.terrainRecord, nullptr);
        if (t) {
            // Ties the static world and the world body to each other, so that a hit on static
            // geometry is reported as worldBody.
            worldBody.geom = staticWorld;
            staticWorld->owner = &worldBody;
            staticWorld->AddGeom(t);
            t->owner = &worldBody;
        }
    }
    const RigoPhysicsBlock* block = source.physicsBlock;
    if (block && block->version >= RIGO_BLOCK_MIN_VERSION) MakeGeoms(-1, source);
}

// Makes the geoms of one owner, scanning the whole table, so records need not be grouped by owner.
// For owner -1 they go straight into the static world and the result is null; for a body the
// result is a single geom or a compound, or null if there is none. places[i] is the placement
// still to be applied to geoms[i], null when nothing is left to apply.
Geom* RigoScene::MakeGeoms(s32 owner, const RigoSceneSource& source) {
    const RigoPhysicsBlock* block = source.physicsBlock;
    Geom* geoms[RIGO_GEOMS_PER_OWNER];
    const VuMtx* places[RIGO_GEOMS_PER_OWNER];
    int n = 0;
    if (owner == -1 && block->levelTerrain) {
        KdTerrain* t = new KdTerrain(block->levelTerrain.Get(), LevelEdges(block));
        if (t) {
            geoms[n] = t;
            places[n++] = nullptr;
        }
    }
    const VuMtx* matrices = block->placements.Get();
    for (s32 i = 0; i < block->geomCount; ++i) {
        const RigoGeomRecord& r = block->geoms.Get()[i];
        if (r.owner != owner) continue;
        // The arrays are full: later records of this owner are dropped, and those already gathered
        // are still used. For the static world the level terrain takes one of the 1000 places.
        if (n == RIGO_GEOMS_PER_OWNER) {
            VX_WARNING("Too Many Geoms For One Body");
            break;
        }
        const VuMtx* place = r.placement != -1 ? &matrices[r.placement] : nullptr;
        Geom* g = nullptr;
        switch (r.kind) {
        case RIGO_GEOM_SPHERE:
            g = new SphereGeom(r.a);
            break;
        case RIGO_GEOM_CAPSULE: {
            // The smaller of a and c is the radius, and b counts the rounded end, so the radius
            // comes off it: a = 0.5, b = 2.0, c = 0.6 give radius 0.5 and half length 1.5.
            const f32 radius = r.a < r.c ? r.a : r.c;
            g = new CapsuleGeom(radius, r.b - radius);
            break;
        }
        case RIGO_GEOM_BOX:
            g = new BoxGeom(r.a, r.b, r.c);
            break;
        case RIGO_GEOM_CONVEX: {
            ConvexMesh* m = new ConvexMesh(&block->meshes.Get()[r.index], &block->meshReferences.Get()[r.index]);
            if (m && place) m->SetLocalOffset(place);
            g = m;
            // The mesh already carries its placement, so clearing it here keeps it from being
            // applied twice and lets a lone mesh do without a compound.
            place = nullptr;
            break;
        }
        case RIGO_GEOM_TERRAIN: {
            KdTerrain* t = new KdTerrain(&block->terrains.Get()[r.index], TerrainEdges(block, r.index));
            if (t && place) t->SetOffset(place);
            g = t;
            place = nullptr;
            break;
        }
        default:
            // Goes on with the next record, so an unknown kind uses up no place.
            continue;
        }
        if (!g) continue;
        geoms[n] = g;
        places[n++] = place;
    }
    if (n == 0) return nullptr;
    if (owner == -1) {
        for (int i = n - 1; i >= 0; --i) {
            if (places[i]) geoms[i]->SetTransform(*places[i]);
            worldBody.geom = staticWorld;
            staticWorld->owner = &worldBody;
            staticWorld->AddGeom(geoms[i]);
            geoms[i]->owner = &worldBody;
        }
        return nullptr;
    }
    // A placed geom needs a compound to hold its offset from the body, even when it is the only
    // one.
    if (n == 1 && !places[0]) return geoms[0];
    CompoundGeom* c = new CompoundGeom((s16)n);
    if (!c) {
        for (int i = 0; i < n; ++i) delete geoms[i];
        return nullptr;
    }
    for (int i = 0; i < n; ++i) c->AddChild(geoms[i], places[i]);
    return c;
}

void RigoScene::LoadBodies(const RigoSceneSource& source) {
    const RigoPhysicsBlock* block = source.physicsBlock;
    if (!block || block->version < RIGO_BLOCK_MIN_VERSION || block->bodyCount <= 0) return;
    for (s32 i = 0; i < block->bodyCount; ++i) {
        const RigoBodyRecord& r = block->bodies.Get()[i];
        const u8 flags = RecordFlags(block, r);
        RigidBody* body = new RigidBody();
        if (!body) return;
        // The name is not copied: it points into the scene image, which has to outlive the body.
        body->name = r.name.Get();
        if (flags & RIGO_BODY_FROZEN) body->SetFrozen(true);
        if (flags & RIGO_BODY_DYNAMIC) body->staticFlag = 0;
        if (Geom* g = MakeGeoms(i, source)) {
            body->SetGeom(g);
            // Mass comes from the shape, so a dynamic body without a geom gets none.
            if (flags & RIGO_BODY_DYNAMIC) {
                MassProps props;
                props.Clear();
                g->SetMassProps(r.mass, &props);
                RigidMass* m = new RigidMass(props);
                if (m) body->SetMass(m);
            }
        }
        VxHSpecial object = r.special != -1 ? VxSpecialGetByIndex(source.renderScene, r.special) : nullptr;
        // A scene object takes precedence: the placement matters only when there is no object or
        // attaching to it fails.
        if (r.special != -1 && body->AttachSpecial(object, false)) {
            VX_WARNING("Loaded Rigid Body (%s)", VxSpecialGetName(object));
        } else if (r.placement != -1) {
            body->SetTransform(block->placements.Get()[r.placement]);
        }
        if (!(flags & RIGO_BODY_PLATFORM)) {
            // A body without the add flag, or without a geom, is kept in loadedBodies instead of
            // entering the scene.
            if ((flags & RIGO_BODY_ADD) && body->geom) {
                AddBody(body);
            } else {
                ListPush(&loadedBodies, body);
            }
            continue;
        }
        if (!body->special) {
            VX_WARNING("Platform Without Special Object");
            continue;
        }
        if (body->geom) body->geom->flags &= ~GEOM_WORLD_CONTACTS;
        body->SetFrozen(true);
        if (body->mass) body->mass->SetMassOnly(0.0f);
        // The platform pass takes a body out of the scene while its object is disabled, so the
        // object starts out enabled.
        VxSpecialSetEnabled(body->special->handle, 1);
        SpecialLink* link = body->special;
        // Pushes the link at the head of the list, so platforms end up in reverse record order.
        // The body is not in the scene yet; the platform pass adds it on a later step.
        link->prev = nullptr;
        link->next = platforms;
        if (platforms) platforms->prev = link;
        platforms = link;
    }
}

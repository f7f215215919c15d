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

#include <cstring>

#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/speciallink.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/capsulegeom.h"
#include "gameapi/rigosdk/geometries/compoundgeom.h"
#include "gameapi/rigosdk/geometries/spheregeom.h"
#include "gameapi/rigosdk/geometries/staticworld.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

struct Image {
    uintptr_t begin, end;
    // Whether count records of size bytes from p lie inside.
    bool Holds(const void* p, size_t size, s64 count = 1) const {
        const uintptr_t a = (uintptr_t)p;
        if (!p || count < 0 || a < begin || a > end) return false;
        return (u64)count * size <= (u64)(end - a);
    }
    bool HoldsText(const char* t) const {
        if (!Holds(t, 1)) return false;
        return std::memchr(t, 0, end - (uintptr_t)t) != nullptr;
    }
};

Image ImageOf(const RigoSceneSource& s) {
    const uintptr_t b = (uintptr_t)s.image;
    return Image{b, b + s.imageSize};
}

bool Refuse(const char* what, int index) {
    VX_WARNING("Bad Physics Block: %s %d", what, index);
    return false;
}

const u16* TerrainEdges(const RigoPhysicsBlock* block, s32 index) {
    if (block->version < RIGO_BLOCK_EDGE_VERSION || !block->terrainEdges) return nullptr;
    return block->terrainEdges.Get()[index];
}

const u16* LevelEdges(const RigoPhysicsBlock* block) {
    return block->version >= RIGO_BLOCK_EDGE_VERSION ? block->levelEdges.Get() : nullptr;
}

bool CheckMatrix(const Image& im, const VuMtx* base, s16 index) {
    return index == -1 || (index >= 0 && im.Holds(base, sizeof(VuMtx), (s64)index + 1));
}

u8 RecordFlags(const RigoPhysicsBlock* block, const RigoBodyRecord& r) {
    u8 f = r.flags;
    if (block->version <= RIGO_BLOCK_OLD_FLAGS_VERSION) {
        if (f == RIGO_BODY_DYNAMIC) f = RIGO_BODY_PLATFORM | RIGO_BODY_FROZEN;
        f |= RIGO_BODY_DYNAMIC;
    }
    return f;
}

}  // namespace

bool RigoScene::CheckSource(const RigoSceneSource& s) {
    const Image im = ImageOf(s);
    if (s.terrainRecord &&
        !KdTerrainCheckRecord(s.terrainRecord, nullptr, s.image, s.imageSize)) {
        return Refuse("terrain", 0);
    }
    const RigoPhysicsBlock* block = s.physicsBlock;
    if (!block) return true;
    if (!im.Holds(block, sizeof(s32))) return Refuse("block", 0);
    if (block->version < RIGO_BLOCK_MIN_VERSION) return true;
    const size_t need = block->version >= RIGO_BLOCK_EDGE_VERSION ? sizeof(RigoPhysicsBlock)
                                                                   : offsetof(RigoPhysicsBlock, terrainEdges);
    if (!im.Holds(block, need)) return Refuse("block", 0);
    const s32 nb = block->bodyCount, ng = block->geomCount;
    if (nb < 0 || (nb > 0 && !im.Holds(block->bodies.Get(), sizeof(RigoBodyRecord), nb))) {
        return Refuse("body records", nb);
    }
    if (ng < 0 || (ng > 0 && !im.Holds(block->geoms.Get(), sizeof(RigoGeomRecord), ng))) {
        return Refuse("geom records", ng);
    }
    if (const KdTerrainRecord* t = block->levelTerrain.Get()) {
        const u16* edges = LevelEdges(block);
        if (!KdTerrainCheckRecord(t, edges, s.image, s.imageSize)) return Refuse("level terrain", 0);
    }
    for (s32 i = 0; i < nb; ++i) {
        const RigoBodyRecord& r = block->bodies.Get()[i];
        if (r.name && !im.HoldsText(r.name.Get())) return Refuse("body name", i);
        if (!CheckMatrix(im, block->placements.Get(), r.placement)) return Refuse("body placement", i);
    }
    for (s32 i = 0; i < ng; ++i) {
        const RigoGeomRecord& g = block->geoms.Get()[i];
        if (g.owner < -1 || g.owner >= nb) return Refuse("geom owner", i);
        if (!CheckMatrix(im, block->placements.Get(), g.placement)) return Refuse("geom placement", i);
        if (g.kind == RIGO_GEOM_CONVEX) {
            if (g.index < 0 || !im.Holds(block->meshes.Get(), sizeof(ConvexMeshRecord), (s64)g.index + 1) ||
                !im.Holds(block->meshReferences.Get(), sizeof(VuMtx), (s64)g.index + 1)) {
                return Refuse("convex mesh index", i);
            }
            if (!ConvexMeshCheckRecord(&block->meshes.Get()[g.index], &block->meshReferences.Get()[g.index],
                                       s.image, s.imageSize)) {
                return Refuse("convex mesh", i);
            }
        } else if (g.kind == RIGO_GEOM_TERRAIN) {
            if (g.index < 0 || !im.Holds(block->terrains.Get(), sizeof(KdTerrainRecord), (s64)g.index + 1)) {
                return Refuse("terrain index", i);
            }
            const u16* edges = nullptr;
            if (block->version >= RIGO_BLOCK_EDGE_VERSION && block->terrainEdges) {
                if (!im.Holds(block->terrainEdges.Get(), sizeof(VxPtr32<const u16>), (s64)g.index + 1)) {
                    return Refuse("terrain edges", i);
                }
                edges = TerrainEdges(block, g.index);
            }
            if (!KdTerrainCheckRecord(&block->terrains.Get()[g.index], edges, s.image, s.imageSize)) {
                return Refuse("terrain", i);
            }
        }
    }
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
            worldBody.geom = staticWorld;
            staticWorld->owner = &worldBody;
            staticWorld->AddGeom(t);
            t->owner = &worldBody;
        }
    }
    const RigoPhysicsBlock* block = source.physicsBlock;
    if (block && block->version >= RIGO_BLOCK_MIN_VERSION) MakeGeoms(-1, source);
}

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
        body->name = r.name.Get();
        if (flags & RIGO_BODY_FROZEN) body->SetFrozen(true);
        if (flags & RIGO_BODY_DYNAMIC) body->staticFlag = 0;
        if (Geom* g = MakeGeoms(i, source)) {
            body->SetGeom(g);
            if (flags & RIGO_BODY_DYNAMIC) {
                MassProps props;
                props.Clear();
                g->SetMassProps(r.mass, &props);
                RigidMass* m = new RigidMass(props);
                if (m) body->SetMass(m);
            }
        }
        VxHSpecial object = r.special != -1 ? VxSpecialGetByIndex(source.renderScene, r.special) : nullptr;
        if (r.special != -1 && body->AttachSpecial(object, false)) {
            VX_WARNING("Loaded Rigid Body (%s)", VxSpecialGetName(object));
        } else if (r.placement != -1) {
            body->SetTransform(block->placements.Get()[r.placement]);
        }
        if (!(flags & RIGO_BODY_PLATFORM)) {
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
        VxSpecialSetEnabled(body->special->handle, 1);
        SpecialLink* link = body->special;
        link->prev = nullptr;
        link->next = platforms;
        if (platforms) platforms->prev = link;
        platforms = link;
    }
}

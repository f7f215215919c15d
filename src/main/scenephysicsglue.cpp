#include "main/scenephysicsglue.h"

#include "gameapi/rigosdk/engine/rigoscene.h"
#include "vx2api/vx3d/vxscene.h"

// The kit checks the terrain record and the block against the image they
// lie in before it makes anything of them.
int ScenePhysicsOf(VxScene* scene, RigoSceneSource* out) {
    const void *terrain = nullptr, *physics = nullptr, *image = nullptr;
    u32 size = 0;
    if (!out || !VxSceneGetPhysics(scene, &terrain, &physics, &image, &size)) return 0;
    *out = RigoSceneSource{static_cast<const KdTerrainRecord*>(terrain), static_cast<const RigoPhysicsBlock*>(physics), image,
                           size, scene};
    return 1;
}

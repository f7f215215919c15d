// worldinstall: the world folder's hook entries (see worldinstall.h). The
// shell's table is copied, the world's entries filled and the table set
// back, so entries others filled stay.
#include "game/world/worldinstall.h"

#include "game/shell/worldhooks.h"
#include "game/world/managers/physman.h"
#include "game/world/records/effectids.h"
#include "game/world/records/physobj.h"
#include "gameapi/particle/vxparticleemit.h"
#include "gameapi/rigosdk/entities/rigidbody.h"

namespace {

void LoadAreasHook(thing* physObjManager) {
    if (physObjManager && physObjManager->type == QL_PHYSOBJ) LoadLevelAreas(static_cast<PhysMan*>(physObjManager)->data);
}

void ReloadHook(int keepPlaced) {
    if (g_physMan) g_physMan->ResetAreas(keepPlaced);
}

RigidBody* ObjectBody(PhysObj* object) { return object ? object->body : nullptr; }

int ObjectPosition(PhysObj* object, VxVec* out) {
    if (!object || !object->body || !out) return 0;
    const VuMtx& m = object->body->GetTransform();
    *out = VxVec{m.m[12], m.m[13], m.m[14]};
    return 1;
}

int BodyExtents(const RigidBody* body, VxVec* half) {
    if (!body || !half) return 0;
    VuVec e;
    PhysBodyGetExtents(body, &e);
    *half = VxVec{e.x, e.y, e.z};
    return 1;
}

int BodyBox(const RigidBody* body, VxVec* min, VxVec* max) {
    if (!body || !min || !max) return 0;
    VuVec lo, hi;
    body->GetAABB(&lo, &hi);
    *min = lo;
    *max = hi;
    return 1;
}

void SfxRequestHook(s32 id) { SfxRequest((u32)id); }
void SfxPlayHook(s32 id, f32 volume) { SfxPlay((u32)id, volume); }

// Particle rows' bursts: one burst of the count over the frame, unturned or
// emitted along the matrix, at no velocity of its own.
void ParticleBurst(s32 type, const VxVec* position, f32 count, f32 frameTime) {
    VxParticleAddEffectRotated(type, position, (s32)count, frameTime, 0, 0, nullptr);
}

void ParticleBurstOriented(s32 type, const VxVec* position, f32 count, f32 frameTime, const VuMtx* matrix) {
    static const VxVec kStill = {0.0f, 0.0f, 0.0f};
    VxParticleAddEffect(type, position, &kStill, (s32)count, frameTime, matrix, nullptr);
}

}  // namespace

void WorldInstallHooks() {
    // PART rows wait for the PART debris system.
    PfxBurstOps bursts{};
    bursts.particle = ParticleBurst;
    bursts.particleOriented = ParticleBurstOriented;
    PfxSetBurstOps(&bursts);
    PhysManRegister();
    ShellWorldHooks w = g_shellWorld;
    w.loadLevelAreas = LoadAreasHook;
    w.physManReload = ReloadHook;
    w.objectBody = ObjectBody;
    w.objectPosition = ObjectPosition;
    w.bodyExtents = BodyExtents;
    w.bodyBox = BodyBox;
    w.sfxRequest = SfxRequestHook;
    w.sfxPlay = SfxPlayHook;
    ShellSetWorldHooks(&w);
}

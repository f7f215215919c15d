// missionhurledobjects: the hurled objects.
//
// Nothing is thrown by the module itself: another module launches each
// object. An object rises at a random speed, turns 60 to 120 degrees a
// second about its own X and Y axes either way, and closes on its landing
// point in the ground plane while it falls; once below the landing height
// it explodes there.
#include "game/missions/events/missionhurledobjects.h"

#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/events/missiondataspark.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/gametime.h"
#include "game/shell/vehicleshooks.h"
#include "game/vehicles/base/vehmath.h"
#include "game/world/managers/physman.h"
#include "game/world/records/effectids.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/records/explosionnames.h"
#include "game/world/state/explosions.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxvec.h"

// Runs a fixed pool of tumbling objects from launch to explosion for a mission. Launch claims a
// free slot and sets its random speeds; Update then moves each claimed slot through Fly and hands
// the ones that came down to Land, while Draw only reads the slots. The in-flight bit of a slot
// and the inFlight count describe the same thing, so code that changes one must change the other.
// The data spark is linked while arguments are parsed and looked up again at each landing.
MISSION_MODULE_CLASS(MissionHurledObjects, 0xbd55a008);

namespace {

constexpr u32 kKeySpark = 0xc5499f04;
constexpr u32 kQueryFinish = 0x1f5c1028;
constexpr u32 kDataSparkType = 0x2f582893;
constexpr f32 kAngleUnits = 182.04445f;  // 65536 / 360

// Maps a random number in 0 to 1 to a signed turn rate in 1/256 degree per second. The sign of the
// first term pushes the result away from zero by 60: 0.75 gives 30, then 90 degrees, stored as
// 23040; 0.25 gives -23040. The largest size, 120 * 256 = 30720, still fits an s16.
s16 Spin(f32 r) {
    const f32 a = (r - 0.5f) * 120.0f;
    return (s16)CutToInt((a + 60.0f * VxFSign(a)) * 256.0f);
}

}  // namespace

void MissionHurledObjects::ParseArg(const char* text) {
    ClassCommand(text, HashFromAtLiteral(text));
    BaseParseArg(text);
}

bool MissionHurledObjects::ClassCommand(const char* text, u32 hash) {
    if (hash == kKeySpark) {
        sparkName = HashFromAtLiteral(ArgValueAfterLiteral(text));
        sparkModule = sparkName ? ModuleManager::FindModule(sparkName, owner) : nullptr;
    }
    return false;
}

f32 MissionHurledObjects::GetValue(const u32* words) {
    if (words && words[0] == kQueryFinish) return 0.0f;
    return BaseGetValue(words);
}

// Checks the stored pointer again on each call, since the module behind it can be released or its
// slot taken by another. The type test is also what makes the static_cast valid.
MissionDataSpark* MissionHurledObjects::Spark() const {
    MissionModule* m = sparkModule;
    if (!m || !m->Live() || m->nameHash != sparkName || m->typeHash != kDataSparkType) return nullptr;
    return static_cast<MissionDataSpark*>(m);
}

// Takes the first slot not in flight. With every slot busy the call does nothing, so a caller
// learns of a refused launch only from inFlight.
void MissionHurledObjects::Launch(const VuMtx& start, const VuVec& landing, s32 skin) {
    for (HurledObject& o : objects) {
        if (o.objectFlags & HURLED_IN_FLIGHT) continue;
        o.objectFlags |= HURLED_IN_FLIGHT;
        o.matrix = start;
        o.landing = landing;
        o.skin = g_shellVehicle.objectSkinGet ? g_shellVehicle.objectSkinGet(skin) : nullptr;
        const f32 r1 = VxRandFloat();
        const f32 r2 = VxRandFloat();
        const f32 r3 = VxRandFloat();
        o.riseSpeed = (r1 + 1.0f) * 10.0f;
        o.spinX = Spin(r2);
        o.spinY = Spin(r3);
        ++inFlight;
        return;
    }
}

bool MissionHurledObjects::Fly(HurledObject* o) {
    const f32 dt = GameFrameTime;
    o->matrix.m[13] += dt * o->riseSpeed;
    // Turn for this frame in 16-bit angle units: a spin of 23040 is 90 degrees a second, which at
    // 1/30 s is 3 degrees or 546 units.
    const VxAngVec turn{(VxAngle)CutToInt((f32)o->spinX / 256.0f * dt * kAngleUnits),
                        (VxAngle)CutToInt((f32)o->spinY / 256.0f * dt * kAngleUnits), 0};
    VuMtx r;
    r.SetRotateXYZ(turn);
    VuMtx turned;
    VuMtxMulAffine(&r, &o->matrix, &turned);
    o->matrix = turned;
    const RigoScene* scene = PhysWorldGet();
    o->riseSpeed += (scene ? scene->GetGravity() : -9.8f) * dt;
    const VuVec here(o->matrix.m[12], o->matrix.m[13], o->matrix.m[14]);
    // Covers a fraction dt of the remaining distance, so the approach slows as it nears: 30 units
    // away at 1/30 s moves 1 unit. The height of the result is dropped, because rise and gravity
    // alone decide it.
    const VuVec drift = VuVecLerpClamped(here, o->landing, dt);
    o->matrix.m[12] = drift.x;
    o->matrix.m[14] = drift.z;
    if (o->matrix.m[13] < o->landing.y) {
        // Only the bit is cleared here; Update lowers inFlight when it sees true.
        o->objectFlags &= ~HURLED_IN_FLIGHT;
        return true;
    }
    return false;
}

void MissionHurledObjects::Land(const VuVec& landing) {
    ExplosionRequest e;
    e.Reset();
    e.SetType(EFX_GENERIC_HUGE);
    e.position = VuVec(landing.x, landing.y, landing.z);
    DetonateExplosion(&g_explosionRing, &e);
    MissionDataSpark* spark = Spark();
    if (!spark) return;
    VuVec size(0.0f, 0.0f, 0.0f);
    // Without the physics data the size stays zero and the object is placed at the landing height
    // itself.
    if (g_physManData) PhysMan::TypeSize(g_physManData, HURLED_LANDED_TYPE, &size);
    VuMtx m;
    // 8192 of 65536 units is an eighth of a turn, 45 degrees about X.
    MtxSetRotationX(&m, 8192);
    m.SetTrans(VuVec(landing.x, landing.y + size.y * 0.5f, landing.z));
    spark->SpawnObjectAt(m);
}

void MissionHurledObjects::Update() {
    for (HurledObject& o : objects) {
        if (!(o.objectFlags & HURLED_IN_FLIGHT)) continue;
        if (Fly(&o)) {
            Land(o.landing);
            --inFlight;
        }
    }
    BaseUpdate();
}

void MissionHurledObjects::Draw() {
    for (const HurledObject& o : objects) {
        if (!(o.objectFlags & HURLED_IN_FLIGHT)) continue;
        if (o.skin && g_shellVehicle.objectSkinDraw) g_shellVehicle.objectSkinDraw(o.skin, &o.matrix);
        const VxVec at{o.matrix.m[12], o.matrix.m[13], o.matrix.m[14]};
        PfxEmit(PFX_METEORITE, 60, &at);
    }
}

// Objects still flying are dropped without landing, so they neither explode nor reach the spark.
void MissionHurledObjects::Release() {
    for (HurledObject& o : objects) o.objectFlags &= ~HURLED_IN_FLIGHT;
    inFlight = 0;
    MissionModule::Release();
}

// ddgrounddraw: how a ground vehicle shows itself (ddgroundvehicle.h): the
// body, wheels, lights and driver, the queued headlights, and the particle
// effects near the camera.
#include "chardef/pfxids.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelstate.h"
#include "game/shell/playview.h"
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/base/vehconfig.h"
#include "game/vehicles/base/vehmath.h"
#include "game/world/records/effectids.h"
#include "game/world/records/lodmodelset.h"
#include "game/world/records/pfxloop.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "vx2api/vx3d/vxcamera.h"

// Filled by QueueHeadlights as the vehicles draw; the entries wait here until DrawAndEmpty.
DDGroundHeadlights g_ddgHeadlights;

namespace {

constexpr f32 kDrawRange = 250.0f;
constexpr f32 kEffectsRangeSq = 40000.0f;  // 200 m
constexpr u32 kHighlightRed = 0xFF0000FFu;
constexpr f32 kExhaustSlow = 4.4694443f;   // 10 miles per hour
constexpr f32 kExhaustFast = 6.704167f;    // 15 miles per hour

enum Surface : u32 { SURFACE_ROAD = 1, SURFACE_GRASS = 2, SURFACE_SAND = 3, SURFACE_MUD = 4 };

VuVec RowOf(const VuMtx& m, int r) { return VuVec(m.m[r * 4], m.m[r * 4 + 1], m.m[r * 4 + 2]); }
void SetRow(VuMtx* m, int r, const VuVec& v) {
    m->m[r * 4] = v.x;
    m->m[r * 4 + 1] = v.y;
    m->m[r * 4 + 2] = v.z;
}

// Null for a slot with no name, a model that is not found or an empty set. The callers take null
// to mean that the part is not drawn.
const LodModelSet* Skin(const DDGroundVehicle& g, int slot) {
    const char* name = g.skins[slot];
    if (!name) return nullptr;
    const LodModelSet* set = ObjectSkinGet(ObjectSkinKindOf(name));
    return set && set->count ? set : nullptr;
}

bool HasWheelFrames(const WheelFrameSet& set) { return set.frames && set.count; }

}  // namespace

// Keeps a copy of the matrix but only the pointer to the skin, so the set has to live until
// DrawAndEmpty. A full list drops the newcomer silently.
void DDGroundHeadlights::Queue(const VuMtx& matrix, const LodModelSet* skin) {
    if (count >= DDG_HEADLIGHTS_MAX || !skin) return;
    matrices[count] = matrix;
    skins[count] = skin;
    ++count;
}

void DDGroundHeadlights::DrawAndEmpty() {
    for (u32 i = 0; i < count; ++i) skins[i]->DrawNear(&matrices[i]);
    count = 0;
}

// Wheel frames and tyre marks are brought up to date before the view test, so they follow a
// vehicle that is off screen too. DrawEffects comes after the highlight has ended, so the tint
// does not cover the particles, and it relies on the DDG_VISIBLE bit set here.
void DDGroundVehicle::Draw() {
    if (!(flags & DDG_CREATED) || !Chassis()) return;
    if (!IsActive() && !(flags2 & DDG2_DRAW_INACTIVE)) return;
    WheeledVehicleUpdateWheelFrames(&wheeled);
    wheeled.frameSet.done = 0;
    UpdateTyreMarks();
    const VuVec p = ChassisPosition();
    const bool visible = g_gameState.SphereInView(&p, physObj.radius, -5.0f, kDrawRange);
    flags = visible ? (u8)(flags | DDG_VISIBLE) : (u8)(flags & ~DDG_VISIBLE);
    if (!visible) return;
    // A request to draw a switched-off vehicle holds for one drawing: the flag is cleared here and
    // must be set again for the next. Off screen it stays pending. The chassis frame is taken
    // straight from the body and lifted by its half height along its own up axis.
    if (flags2 & DDG2_DRAW_INACTIVE) {
        VuMtx m = Chassis()->transform;
        const VuVec up = RowOf(m, 1);
        SetRow(&m, 3, RowOf(m, 3).Add(up.Scale(wheeled.GetHalfExtents()->y)));
        wheeled.frameSet.chassis = m;
        flags2 &= (u8)~DDG2_DRAW_INACTIVE;
    }
    // The timer gives the strength in 256ths: 128 is half. The same condition guards Begin and
    // End, so the two stay paired.
    const bool flash = physObj.activeTimer > 0 && Skin(*this, DDG_SKIN_BODY);
    if (flash) AmbientFlashBegin((f32)physObj.activeTimer / 256.0f, kHighlightRed);
    // The body and the wheels cast the sun's shadow into the maps the
    // chassis touches; the lights cast none.
    const u32 casts = LevelStateShadowMapsOn() ? ShadowFrustumTestBody(Chassis()) : 0u;
    if (casts) ShadowFrustumDrawMask(casts);
    DrawBody();
    DrawWheels();
    if (casts) ShadowFrustumDrawMask(0);
    DrawBrakeLights();
    DrawReverseLights();
    DrawDriver();
    DrawBackLights();
    QueueHeadlights();
    if (flash) AmbientFlashEnd();
    DrawEffects();
}

void DDGroundVehicle::DrawBody() {
    const LodModelSet* skin = Skin(*this, DDG_SKIN_BODY);
    if (!skin) return;
    VuMtx m;
    MtxMulAffine(&m, &bodyModelMatrix, &wheeled.frameSet.chassis);
    skin->DrawFraction(&m, physObj.energy, (f32)physObj.maxEnergy);
}

void DDGroundVehicle::DrawWheels() {
    const LodModelSet* skin = Skin(*this, DDG_SKIN_WHEEL);
    const WheelFrameSet& set = wheeled.frameSet;
    if (!skin || !HasWheelFrames(set)) return;
    // Frames and wheels share the index, so both counts bound the loop.
    for (u32 i = 0; i < set.count && i < wheeled.wheelCount; ++i) {
        VuMtx m = set.frames[i].local;
        const f32 inset = i < 2 ? wheelInsetFirst : wheelInsetOthers;
        // Shifts the wheel along its own x axis. This comes before the scaling, so the inset keeps
        // its length whatever the radius.
        SetRow(&m, 3, RowOf(m, 3).Sub(RowOf(m, 0).Scale(inset)));
        if ((flags2 & DDG2_SCALE_WHEELS) && wheeled.wheels[i]) {
            const f32 r = wheeled.wheels[i]->radius;
            for (int row = 0; row < 3; ++row) SetRow(&m, row, RowOf(m, row).Scale(r));
        }
        VuMtx w;
        MtxMulAffine(&w, &m, &set.chassis);
        skin->DrawNear(&w);
    }
}

// The lights' frame: the body model matrix raised by the light offset.
static VuMtx LightMatrix(const DDGroundVehicle& g) {
    VuMtx local = g.bodyModelMatrix;
    // Added before the chassis transform, so the offset runs along the chassis's z axis and turns
    // with the vehicle.
    local.m[14] += g.lightOffset;
    VuMtx m;
    MtxMulAffine(&m, &local, &g.wheeled.frameSet.chassis);
    return m;
}

void DDGroundVehicle::DrawBrakeLights() {
    const LodModelSet* skin = Skin(*this, DDG_SKIN_BRAKE);
    // DRIVE_BRAKE serves both for slowing down and for reversing, and the sign of the speed tells
    // which lights apply. From -0.1 to 0 neither set shows.
    if (!skin || !(input.controlFlags & DRIVE_BRAKE) || !(wheeled.forwardSpeed > 0.0f)) return;
    VuMtx m = LightMatrix(*this);
    skin->DrawNear(&m);
}

void DDGroundVehicle::DrawReverseLights() {
    const LodModelSet* skin = Skin(*this, DDG_SKIN_REVERSE);
    if (!skin || !(input.controlFlags & DRIVE_BRAKE) || !(wheeled.forwardSpeed < -0.1f)) return;
    VuMtx m = LightMatrix(*this);
    skin->DrawNear(&m);
}

// An AI vehicle's lights go out once it has lost more than a tenth of its energy; a player's stay
// on whatever the damage.
bool DDGroundVehicle::LightsOn() const {
    return IsPlayerDriven() || physObj.energy >= 0.9f * (f32)physObj.maxEnergy;
}

void DDGroundVehicle::DrawBackLights() {
    const LodModelSet* skin = Skin(*this, DDG_SKIN_BACKLIGHTS);
    if (!skin || !LightsOn()) return;
    VuMtx m = LightMatrix(*this);
    skin->DrawNear(&m);
}

void DDGroundVehicle::QueueHeadlights() {
    const LodModelSet* skin = Skin(*this, DDG_SKIN_HEADLIGHTS);
    if (!skin || !LightsOn()) return;
    VuMtx m;
    MtxMulAffine(&m, &bodyModelMatrix, &wheeled.frameSet.chassis);
    g_ddgHeadlights.Queue(m, skin);
}

void DDGroundVehicle::DrawDriver() {
    const LodModelSet* skin = Skin(*this, DDG_SKIN_DRIVER);
    if (!skin || (flags & DDG_WRECK) || physObj.IsHeld() || physObj.IsThrown()) return;
    // The driver model faces back: turned half a turn about the vertical,
    // its offset turned with it.
    VuMtx local = VxMtxIdentity;
    local.m[0] = -1.0f;
    local.m[10] = -1.0f;
    local.m[12] = -driverOffset.x;
    local.m[13] = driverOffset.y;
    local.m[14] = -driverOffset.z;
    VuMtx m;
    MtxMulAffine(&m, &local, &Chassis()->transform);
    skin->DrawNear(&m);
}

// The timer of StartTyreSmoke is run from here, so it stands still while the game is paused, the
// vehicle is off screen or the camera is over 200 m away.
void DDGroundVehicle::DrawEffects() {
    if (!(flags & DDG_VISIBLE) || g_levelState.paused || !Chassis()) return;
    const VuVec p = ChassisPosition();
    if (VxCameraDistanceSq(&p) > kEffectsRangeSq) return;
    ExhaustSmoke();
    BoostFlames();
    SurfaceDust();
    StartTyreSmoke();
    DamageSparks();
    AirbornePuffs();
}

// The chassis turned a quarter back about its right axis, at the origin:
// the orientation the exhaust and boost effects are made for.
static VuMtx ExhaustOrientation(const DDGroundVehicle& g) {
    VuMtx rx;
    // -16384 is a quarter of the 65536 units in a full turn.
    MtxSetRotationX(&rx, (VxAngle)-16384);
    VuMtx m;
    MtxMulAffine(&m, &rx, &g.Chassis()->transform);
    SetRow(&m, 3, VuVec(0.0f, 0.0f, 0.0f));
    return m;
}

static VuVec ExhaustWorld(const DDGroundVehicle& g, u32 i) {
    const VuMtx& t = g.Chassis()->transform;
    const VuVec& e = g.exhaustPoints[i];
    return RowOf(t, 0).Scale(e.x).Add(RowOf(t, 1).Scale(e.y)).Add(RowOf(t, 2).Scale(e.z)).Add(RowOf(t, 3));
}

void DDGroundVehicle::ExhaustSmoke() {
    if (wheeled.forwardSpeed > kExhaustFast) return;
    // Fades the smoke out between the two speeds: at 5.59 m/s, half way, f is 0.5 and the amount
    // is 15. At rest or in reverse f is 0, which gives the full 30.
    const f32 f = ClampFloat((wheeled.forwardSpeed - kExhaustSlow) * 0.4474829f, 0.0f, 1.0f);
    const s32 n = (s32)((1.0f - f) * 30.0f);
    if (n <= 0) return;
    const VuMtx o = ExhaustOrientation(*this);
    for (u32 i = 0; i < exhaustCount && i < 2; ++i) {
        const VuVec at = ExhaustWorld(*this, i);
        PfxEmitOriented(PFX_EXHAUST, n, &at, &o);
    }
}

void DDGroundVehicle::BoostFlames() {
    // A used-up boost (5 or more), a cool-down or the player's lock puts the flames out. boostHold
    // keeps them burning after the button is let go.
    if (!(boostUsed > 0.0f && boostUsed < 5.0f) || boostCooldown > 0.0f) return;
    if (!(input.controlFlags & DRIVE_REQUEST) && !(boostHold > 0.0f)) return;
    if (IsPlayerDriven() && DDGroundBoostLocked()) return;
    const VuMtx o = ExhaustOrientation(*this);
    for (u32 i = 0; i < exhaustCount && i < 2; ++i) {
        const VuVec at = ExhaustWorld(*this, i);
        PfxPlayDirected(PFX_CARBOOST1, &at, &o, (uintptr_t)&exhaustPoints[i]);
    }
}

void DDGroundVehicle::SurfaceDust() {
    const WheelFrameSet& set = wheeled.frameSet;
    // On road, grass and mud a wheel needs a skid to raise anything. Sand answers to speed alone,
    // and there only the wheels behind the chassis origin (local z below 0) count.
    if (!HasWheelFrames(set) || wheeled.speed < 0.5f || wheeled.speed > 200.0f || !(wheeled.airborne < 0.4f)) return;
    const f32 s = wheeled.skidLevel;
    VuMtx o2 = set.chassis;
    SetRow(&o2, 3, VuVec(0.0f, 0.0f, 0.0f));
    bool sand = false;
    VuVec sandPoint;
    for (u32 i = 0; i < set.count; ++i) {
        const WheelFrame& w = set.frames[i];
        switch (w.surfaceId) {
        case SURFACE_ROAD: if (s >= 0.001f) PfxEmitOriented(PFX_TYRESMOKE, 30, &w.contactPoint, &o2); break;
        case SURFACE_GRASS: if (s >= 0.001f) PfxEmit(PFX_DUSTGRASS, 60, &w.contactPoint); break;
        case SURFACE_MUD: if (s >= 0.001f) PfxEmit(PFX_DUSTMUD, 60, &w.contactPoint); break;
        case SURFACE_SAND:
            if (w.local.m[14] < 0.0f) {
                // A running midpoint, not a true mean: x values of 0 and 2 give 1, and a third
                // wheel at 4 makes it 2.5.
                sandPoint = sand ? sandPoint.Add(w.contactPoint).Scale(0.5f) : w.contactPoint;
                sand = true;
            }
            break;
        default: break;
        }
    }
    if (!sand) return;
    sandPoint.y += 1.0f;
    PfxEmitOriented(PFX_DUSTSAND, 60, &sandPoint, &Chassis()->transform);
}

void DDGroundVehicle::StartTyreSmoke() {
    if (wheeled.airborne > 0.5f) {
        tyreSmokeTime = 0;
        return;
    }
    // Tops the timer up to one second's worth (256 ticks), so the smoke goes on for about a second
    // after the assist falls.
    if (wheeled.startAssist > 0.9f) tyreSmokeTime = 256;
    if (tyreSmokeTime <= 0) return;
    tyreSmokeTime = (s16)(tyreSmokeTime - FrameTime256);
    const WheelFrameSet& set = wheeled.frameSet;
    if (!HasWheelFrames(set)) return;
    for (u32 i = 0; i < set.count; ++i)
        if (set.frames[i].local.m[14] < 0.0f) PfxEmit(PFX_TYRESMOKE, 30, &set.frames[i].contactPoint);
}

void DDGroundVehicle::DamageSparks() {
    if (physObj.damageThisFrame > 5.0f) PfxPlay(PFX_DAMAGE_SPARKS1, &physObj.hitPoint, 0);
}

void DDGroundVehicle::AirbornePuffs() {
    const WheelFrameSet& set = wheeled.frameSet;
    // m[5] is the height of the chassis's up axis, 1 when level. At 0.1 or below the vehicle lies
    // on its side or roof and gives no puffs.
    if (!HasWheelFrames(set) || !(wheeled.airborne >= 0.2f) || !(set.chassis.m[5] > 0.1f)) return;
    for (u32 i = 0; i < set.count; ++i) PfxEmit(PFX_EXHAUST, 60, &set.frames[i].contactPoint);
}

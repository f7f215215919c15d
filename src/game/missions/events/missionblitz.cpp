// missionblitz: the blitz.
//
// The aim point lies maxSpread ahead of the player along the camera's
// forward direction in the ground plane. The shells come from weapon 1 of
// an F22 weapon set that no vehicle carries; its timers run every active
// frame, also while the player flies and no strike comes.
#include "game/missions/events/missionblitz.h"

#include "game/missions/base/missionargs.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/events/eventsupport.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelstate.h"
#include "game/shell/vfxremap.h"
#include "game/vehicles/actors/vehicleweapon.h"
#include "game/vehicles/actors/vehicleweaponsetpool.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

// Drops strikes ahead of the player at random intervals for as long as the module holds a weapon
// set. ApplyArgs takes the set from g_vehicleWeapons and raises BLITZ_ACTIVE, Update counts
// strikeTimer down and calls Strike, and Strike either fires the shell weapon or plays the VFX,
// then sets the timer again. Release has to hand the set back before Reset clears the pointer to
// it.
MISSION_MODULE_CLASS(MissionBlitz, 0xe590a455);

namespace {

constexpr u32 kKeyMinInterval = 0xb538d092;
constexpr u32 kKeyExtraInterval = 0x3e23e8e5;
constexpr u32 kKeyMinSpread = 0x6b41af7a;
constexpr u32 kKeyMaxSpread = 0x6b41ad0c;
constexpr u32 kKeyEffect = 0xa9f2347a;
constexpr int kShellWeapon = 1;

}  // namespace

void MissionBlitz::Reset() {
    // Clears BLITZ_ACTIVE and BLITZ_EFFECT along with bit 0x2. The next line drops weaponSet
    // without giving it back, so a held set must be released before this runs.
    blitzFlags &= ~0x7;
    weaponSet = nullptr;
    minInterval = 5.0f;
    extraInterval = 2.0f;
    minSpread = 5.0f;
    maxSpread = 20.0f;
    shellFlightTime = 2.0f;
}

void MissionBlitz::ApplyArgs() {
    weaponSet = VehicleWeaponSetAlloc(&g_vehicleWeapons, "WEAPON_F22b");
    // With no free set BLITZ_ACTIVE stays clear, and that flag is what keeps Update and Strike
    // from using a null weaponSet.
    if (weaponSet) blitzFlags |= BLITZ_ACTIVE;
}

void MissionBlitz::ParseArg(const char* text) {
    ClassCommand(text, HashFromAtLiteral(text));
    BaseParseArg(text);
}

bool MissionBlitz::ClassCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    switch (hash) {
    case kKeyMinInterval: ArgReadFloatOrMax(value, &minInterval); break;
    case kKeyExtraInterval: ArgReadFloatOrMax(value, &extraInterval); break;
    case kKeyMinSpread: ArgReadFloatOrMax(value, &minSpread); break;
    case kKeyMaxSpread: ArgReadFloatOrMax(value, &maxSpread); break;
    case kKeyEffect: {
        char name[128];
        ArgCopyString(value, name, sizeof name);
        if (VxStrICmp(name, "VFX_BLITZ") == 0) blitzFlags |= BLITZ_EFFECT;
        else blitzFlags &= ~BLITZ_EFFECT;
        break;
    }
    default: break;
    }
    return false;
}

void MissionBlitz::Strike() {
    VxVec player{0.0f, 0.0f, 0.0f};
    EventPlayerPosition(&player);
    VxVec forward{0.0f, 0.0f, 1.0f};
    if (const VxCamera* cam = VxCameraGetCurrent()) {
        const VxVec f{cam->matrix.m[8], 0.0f, cam->matrix.m[10]};
        if (f.x != 0.0f || f.z != 0.0f) VxVecNormalise(&forward, &f);
    }
    // With no camera, the player at (100, 0, 50) and maxSpread 20, the aim point is (100, 0, 70).
    const VuVec aim(player.x + forward.x * maxSpread, player.y + forward.y * maxSpread,
                    player.z + forward.z * maxSpread);
    if (blitzFlags & BLITZ_EFFECT) {
        const f32 d = VxRandFloat() * (maxSpread - minSpread) + minSpread;
        const VxAngle a1 = (VxAngle)(VxRand() & 0xFFFF), a2 = (VxAngle)(VxRand() & 0xFFFF);
        VxVec p{aim.x + d * VxAngCos(a1), aim.y + 50.0f, aim.z + d * VxAngSin(a2)};
        // The ray starts 50 above the aim height and is 100 long, so it reaches ground down to 50
        // below; without a hit p stays up in the air.
        EventRayCastDown(p, 100.0f, &p);
        strikeTimer = VxRandFloat() * extraInterval + minInterval + 1.0f;
        VfxRemapPlayAt(static_cast<const VfxRemapTable*>(g_levelState.vfxRemapTable), VFX_BLITZ, &p);
        return;
    }
    if (VehicleWeapon* w = weaponSet->weapons[kShellWeapon]) {
        w->SetSelfFire(false);
        // Written again for each shot, so spread keys sent between strikes count from the next
        // one.
        w->arcLaunch[0] = shellFlightTime;
        w->arcLaunch[1] = minSpread;
        w->arcLaunch[2] = maxSpread;
    }
    weaponSet->AimAt(kShellWeapon, aim);
    weaponSet->Fire(kShellWeapon);
    // Set afresh, not added to, so the time overdue after a long flight is dropped: one strike
    // follows, then the normal wait of 5 to 7 s by default.
    strikeTimer = VxRandFloat() * extraInterval + minInterval;
}

void MissionBlitz::Update() {
    if (blitzFlags & BLITZ_ACTIVE) {
        // The timer starts at 0, so the first active update takes it below zero and strikes at
        // once unless the player flies.
        strikeTimer -= GameFrameTime;
        Creature* player = g_gameState.player;
        const bool flying =
            player && g_shellCreature.vehicleFormIsAircraft && g_shellCreature.vehicleFormIsAircraft(player);
        if (!flying && strikeTimer < 0.0f) Strike();
        if (VehicleWeapon* w = weaponSet->weapons[kShellWeapon]) WeaponUpdate(&w->weapon, GameFrameTime);
    }
    BaseUpdate();
}

void MissionBlitz::Release() {
    if (weaponSet) weaponSet->Release();
    Reset();
    MissionModule::Release();
}

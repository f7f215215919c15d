// missionzonebeacon: the zone beacon.
//
// For its first second it answers that nobody has arrived. Arrival is the
// player (or the first member of a watched module's group, or with one key
// any creature) inside the circle or one of the triggers up to the first
// empty slot; in ring mode coming within ten units of the first trigger's
// point (heights counting a tenth) also restarts the mission offer timer.
#include "game/missions/events/missionzonebeacon.h"

#include "game/creatures/base/creature.h"
#include "game/creatures/manager/creatman.h"
#include "game/creatures/base/modulegroup.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/events/eventsupport.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/modulehooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelstate.h"
#include "game/shell/namehash.h"
#include "game/shell/recordutil.h"
#include "game/shell/triggers.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdrawhelp.h"
#include "vx2api/vxmath/vxscalar.h"

// Answers whether someone has reached a zone, and shows that zone on the radar and in the world.
// Commands choose the zone (circle or triggers) and who counts; Update runs the opening delay,
// looks again for a watched creature that was not there yet and adds the radar marks. Arrival is
// worked out afresh when GetValue is asked, and does not wait for an Update. A circle takes
// precedence over ring mode, and ring mode over the plain trigger tests.
MISSION_MODULE_CLASS(MissionZoneBeacon, 0x0d5c9325);

namespace {

constexpr u32 kKeyRadar = 0x50aec0ef;
constexpr u32 kKeyBlipOff = 0x2eae5ae1;
constexpr u32 kKeyStyle = 0x3037a913;
constexpr u32 kKeyAny = 0x140f4018;
constexpr u32 kKeyAddTrigger = 0xbb23fa37;
constexpr u32 kKeyRing = 0xa619c0cb;
constexpr u32 kKeyCircle = 0xdf7a2277;
constexpr u32 kQueryArrived = 0xa7c74427;
// The square of ten units, compared with a squared distance.
constexpr f32 kRingReachSq = 100.0f;

struct Words {
    u32 beacon = NameHash("Beacon");
    u32 player = NameHash("Player");
    u32 creature = NameHash("Creature");
    u32 trigger = NameHash("Trigger");
};
const Words& W() {
    static const Words w;
    return w;
}

}  // namespace

// Builds an upright frame at the point, turned only about the vertical axis so that its z row
// looks towards the camera. Without a current camera it faces the world origin.
void EventFaceCamera(const VxVec& at, VuMtx* out) {
    const VxCamera* cam = VxCameraGetCurrent();
    VxVec camPos{0.0f, 0.0f, 0.0f}, back{0.0f, 0.0f, -1.0f};
    if (cam) {
        camPos = VxVec{cam->matrix.m[12], cam->matrix.m[13], cam->matrix.m[14]};
        back = VxVec{-cam->matrix.m[8], -cam->matrix.m[9], -cam->matrix.m[10]};
    }
    VxVec z{camPos.x - at.x, 0.0f, camPos.z - at.z};
    // With the camera straight above or below there is no horizontal direction, so the camera's
    // own backward heading is used; if that is vertical too, z falls back to +z below.
    if (z.x * z.x + z.z * z.z <= 0.0f) z = VxVec{back.x, 0.0f, back.z};
    const f32 len = VxSqrt(z.x * z.x + z.z * z.z);
    z = len > 0.0f ? VxVec{z.x / len, 0.0f, z.z / len} : VxVec{0.0f, 0.0f, 1.0f};
    const VxVec y{0.0f, 1.0f, 0.0f};
    VxVec x;
    VxVecCross(&x, &y, &z);
    *out = VxMtxIdentity;
    out->SetRowX(x);
    out->SetRowY(y);
    out->SetRowZ(z);
    out->SetTrans(at);
}

MissionZoneBeacon::MissionZoneBeacon() {
    // The player is the one watched unless a later command names someone else.
    creature = g_gameState.player;
    LevelFindSpecial(&beaconModel, "Beacon", 0, false);
}

bool MissionZoneBeacon::ClassCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    const Words& w = W();
    if (hash == w.beacon) beaconOn = 1;
    else if (hash == kKeyRadar) radarOn = 1;
    else if (hash == kKeyBlipOff) blipFlag = 0;
    else if (hash == kKeyStyle) radarStyle = HashFromAtLiteral(value);
    else if (hash == kKeyAny) beaconFlags |= ZONE_ANY_CREATURE;
    else if (hash == w.player) {
        // Player and Creature both drop the any-creature flag, which Arrival would otherwise test
        // first.
        beaconFlags &= ~ZONE_ANY_CREATURE;
        creature = g_gameState.player;
    } else if (hash == w.creature) {
        beaconFlags &= ~ZONE_ANY_CREATURE;
        watched = ModuleManager::FindModule(HashFromAtLiteral(value), owner);
        if (watched) {
            const ModuleGroup* g = MissionActorGroup(watched);
            // Stays null while the group has no first member to give; Update then tries again once
            // the module is live.
            creature = g ? g->GetMember(0) : nullptr;
        }
    } else if (hash == w.trigger) {
        if (TriggerRecord* t = TriggerFindByHash(HashFromAtLiteral(value))) {
            triggers[0] = t;
            // The empty second slot ends the list for Inside, so this key replaces the zone where
            // the next one extends it.
            triggers[1] = nullptr;
            t->flags &= ~TRIGGER_ARMED;
        }
    } else if (hash == kKeyAddTrigger) {
        if (TriggerRecord* t = TriggerFindByHash(HashFromAtLiteral(value)))
            for (TriggerRecord*& slot : triggers)
                if (!slot) {
                    // Takes the first empty slot; when all slots are filled the trigger is ignored
                    // and its flags stay as they are.
                    slot = t;
                    t->flags &= ~TRIGGER_ARMED;
                    break;
                }
    } else if (hash == kKeyRing) {
        ringMode = 1;
        ringEffect = ParticleFind("GreenRing");
    } else if (hash == kKeyCircle) {
        char name[64];
        ArgCopyString(value, name, sizeof name);
        zoneList = LevelFindSpecialEntry(name);
        const VxVec* a = EventPoint(zoneList, 0);
        const VxVec* b = EventPoint(zoneList, 1);
        // The two points are opposite ends of a diameter: (0, 0, 0) and (40, 0, 30) give a centre
        // of (20, 0, 15) and a radius of 25. With a point missing, the circle is left as it was.
        if (a && b) {
            zoneCentre = VuVec((a->x + b->x) * 0.5f, (a->y + b->y) * 0.5f, (a->z + b->z) * 0.5f);
            zoneRadius = VxSqrt(EventGroundDistSq(*a, zoneCentre));
        }
    } else {
        return false;
    }
    return true;
}

void MissionZoneBeacon::Update() {
    // A pause also holds the opening delay, so paused time does not count towards it.
    if (LevelStateIsPaused()) return;
    if (delay > 0.0f) delay -= GameFrameTime;
    if (watched && !creature && watched->Live()) {
        const ModuleGroup* g = MissionActorGroup(watched);
        creature = g ? g->GetMember(0) : nullptr;
    }
    if (radarOn) {
        if (zoneRadius > 0.0f) {
            MissionRadarAdd(&zoneCentre, zoneCentre, 22, blipFlag, 0xFF00FF00, 1.0f);
        } else {
            // Iterating by reference makes &t the address of the slot itself, which differs for
            // each trigger and outlives the loop.
            for (TriggerRecord*& t : triggers)
                if (t) MissionRadarAdd(&t, t->position, 22, blipFlag, 0xFF00FF00, 1.0f);
        }
    }
    if (radarStyle) {
        // A style not listed below leaves this at -1 and adds no mark.
        s32 kind = -1;
        u32 colour = 0;
        switch (radarStyle) {
        case 0x7c19cc3c: kind = 1, colour = 0xFFFFFFFF; break;
        case 0x3f51f264: kind = 9, colour = 0xFF008000; break;
        case 0xa5c4f9e6: kind = 2, colour = 0xFFFFFFFF; break;
        case 0xa9ffb776: kind = 7, colour = 0xFF008000; break;
        default: break;
        }
        if (kind >= 0)
            for (TriggerRecord*& t : triggers)
                if (t) MissionRadarAdd(&t, t->position, kind, 1, colour, 1.0f);
    }
    BaseUpdate();
}

bool MissionZoneBeacon::Inside(const VxVec& p) const {
    for (const TriggerRecord* t : triggers) {
        if (!t) break;
        if (TriggerContains(t, &p)) return true;
    }
    return false;
}

f32 MissionZoneBeacon::Arrival() {
    // The answer stays 0 during the delay even for someone already standing inside.
    if (delay > 0.0f) return 0.0f;
    VxVec p;
    if (zoneRadius > 0.0f)
        return EventPlayerPosition(&p) && EventGroundDistSq(p, zoneCentre) < zoneRadius * zoneRadius ? 1.0f : 0.0f;
    if (ringMode) {
        if (!triggers[0] || !EventPlayerPosition(&p)) return 0.0f;
        const VuVec& t = triggers[0]->position;
        const f32 dx = p.x - t.x, dy = 0.1f * (p.y - t.y), dz = p.z - t.z;
        // Being 8 across and 40 above gives 64 + 16 = 80 and counts as arrived; exactly 10 across
        // gives 100 and does not.
        if (dx * dx + dz * dz + dy * dy >= kRingReachSq) return 0.0f;
        // Asking therefore has a side effect: each query made within reach sets the timer again.
        g_gameState.SetOfferTimer(0.0f);
        return 1.0f;
    }
    if (beaconFlags & ZONE_ANY_CREATURE) {
        // The first creature found inside settles it; without a manager the list is empty and the
        // answer is 0.
        for (Creature* c = g_creatMan ? g_creatMan->creatures.first : nullptr; c; c = c->next)
            if (MissionCreaturePosition(c, &p) && Inside(p)) return 1.0f;
        return 0.0f;
    }
    return creature && MissionCreaturePosition(creature, &p) && Inside(p) ? 1.0f : 0.0f;
}

f32 MissionZoneBeacon::GetValue(const u32* words) {
    if (words && words[0] == kQueryArrived) return Arrival();
    return BaseGetValue(words);
}

void MissionZoneBeacon::Draw() {
    // The ring is drawn only at the first trigger, the same one ring mode measures from.
    if (ringMode && ringEffect >= 0 && !LevelStateIsPaused() && triggers[0])
        EventParticles(ringEffect, triggers[0]->position, 30);
    if (!beaconOn || !beaconModel) return;
    for (TriggerRecord* t : triggers) {
        if (!t) continue;
        VuMtx m;
        EventFaceCamera(t->position, &m);
        VxSpecialDrawFaded(static_cast<const VxHSpecial*>(beaconModel), &m, 1.0f);
    }
}

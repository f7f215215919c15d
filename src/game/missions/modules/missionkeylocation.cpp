// missionkeylocation: the zone the player must stay near.
//
// A circle on the ground (optionally bounded in height) around a fixed point
// taken from a level point list, or around a creature the player escorts.
// While the player is outside it a count-down runs, shown on the HUD's
// second message line as minutes, seconds and hundredths with a warning
// text on the first that pulses and fades; coming back restores it in full.
// When it reaches zero the key location has failed, which the script reads
// and answers by failing the mission. A player who is already outside when
// the zone is set up (its start check, a fifth of a second in) gets the
// longer late count-down and the late text.
//
// The last key location created is the level's current one; the AI's
// key-location actions and conditions and the mission actors read it.
#include "game/missions/modules/missionkeylocation.h"

#include <cstdio>

#include "game/creatures/base/modulegroup.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/modulehooks.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelstate.h"
#include "vx2api/vxcore/vxtext.h"
#include "vx2api/vxmath/vxscalar.h"

MISSION_MODULE_CLASS(MissionKeyLocation, 0x035aadc1);

namespace {

MissionCurrentModule g_current;

constexpr u32 kKeyCreature = 0x35e98724;
constexpr u32 kKeySpline = 0x3ca47186;
constexpr u32 kKeyRadius = 0x464db1c7;
constexpr u32 kKeyTimeout = 0xfcfb5364;
constexpr u32 kKeyTimeoutShown = 0x2eae5ae1;
constexpr u32 kKeyTimeoutLate = 0xfb3ce8b4;
constexpr u32 kKeyHeightLimit = 0xb1dcbeb7;
constexpr u32 kKeyBlipStyle = 0x0f422d95;
constexpr u32 kKeyString = 0xeda66426;
constexpr u32 kKeyString2 = 0xd419c64a;
constexpr u32 kKeyStringLeft = 0x61c94521;

constexpr u32 kQueryFailed = 0x981b9ad7;
constexpr u32 kQueryInside = 0xa7c74427;
constexpr u32 kQueryTime = 0xcf0e7ae2;

constexpr int kNameSize = 64;
constexpr int kClockSize = 16;

bool PositionOf(Creature* c, VxVec* out) {
    return c && g_shellCreature.position && g_shellCreature.position(c, out);
}

f32 GroundDistSq(const VxVec& a, const VxVec& b) {
    const f32 dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// The warning's alpha by the seconds since the player left: it flashes for
// a second and a half, flashes each second once under ten seconds are left,
// shows steadily until 4.5 s and flickers out by 5 s.
f32 WarningAlpha(f32 since, f32 left) {
    if (since <= 1.5f) return 1.0f - VxFmod(since, 0.5f);
    if (left < 10.0f) return VxFmod(since, 1.0f);
    if (since <= 4.5f) return 1.0f;
    if (since <= 5.0f) return VxFmod(since, 0.5f);
    return -1.0f;
}

}  // namespace

MissionKeyLocation* MissionKeyLocationCurrent() { return static_cast<MissionKeyLocation*>(g_current.Get()); }

MissionKeyLocation::MissionKeyLocation() { g_current.Set(this); }

void MissionKeyLocation::Release() {
    g_current.Clear(this);
    MissionModule::Release();
}

MissionModule* MissionKeyLocation::LiveKeyActor() const {
    // The slot of a released actor may hold another module by now.
    return keyActor && keyActor->Live() && keyActor->nameHash == keyActorName ? keyActor : nullptr;
}

bool MissionKeyLocation::PlayerOutside() const {
    VxVec player;
    if (!PositionOf(g_gameState.player, &player)) return false;
    const f32 r2 = radius * radius;
    switch (mode) {
    case KEY_LOCATION_POINT:
    case KEY_LOCATION_POINT_FOLLOWED:
        if (GroundDistSq(player, keyPoint) > r2) return true;
        return heightLimit && (player.y < minHeight || player.y > maxHeight);
    case KEY_LOCATION_CREATURE: {
        VxVec c;
        if (!PositionOf(keyCreature, &c)) return false;
        return GroundDistSq(player, c) > r2;
    }
    default: return false;
    }
}

void MissionKeyLocation::StartCheck() {
    if (!PlayerOutside()) return;
    outsideAtStart = 1;
    countdown = countdownLate;
}

bool MissionKeyLocation::ClassCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    switch (hash) {
    case kKeyCreature: {
        keyActorName = HashFromAtLiteral(value);
        keyActor = ModuleManager::FindModule(keyActorName, owner);
        const ModuleGroup* group = MissionActorGroup(keyActor);
        keyCreature = group ? group->GetMember(0) : nullptr;
        if (keyCreature) mode = KEY_LOCATION_CREATURE;
        StartCheck();
        return true;
    }
    case kKeySpline: {
        mode = KEY_LOCATION_POINT;
        keyActor = nullptr;
        keyCreature = nullptr;
        char name[kNameSize];
        ArgCopyString(value, name, sizeof name);
        zoneEntry = LevelFindSpecialEntry(name);
        // An entry that is not there, or holds fewer than its two corners,
        // leaves the zone as it was.
        const bool corners = zoneEntry && zoneEntry->pointCount >= 2;
        const VxVec* a = corners ? SpecialEntryPoint(zoneEntry, 0) : nullptr;
        const VxVec* b = corners ? SpecialEntryPoint(zoneEntry, 1) : nullptr;
        if (a && b) {
            keyPoint = VuVec((a->x + b->x) * 0.5f, (a->y + b->y) * 0.5f, (a->z + b->z) * 0.5f);
            minHeight = a->y < b->y ? a->y : b->y;
            maxHeight = a->y < b->y ? b->y : a->y;
            radius = VxSqrt(GroundDistSq(*a, *b));
        }
        StartCheck();
        return true;
    }
    case kKeyRadius: ArgReadFloatOrMax(value, &radius); return true;
    case kKeyTimeoutShown: blipHidden = 0; [[fallthrough]];
    case kKeyTimeout:
        ArgReadFloatOrMax(value, &countdownFull);
        countdown = countdownFull;
        return true;
    case kKeyTimeoutLate: ArgReadFloatOrMax(value, &countdownLate); return true;
    case kKeyHeightLimit: heightLimit = 1; return true;
    case kKeyBlipStyle: blipStyle = 1; return true;
    case kKeyString:
    case kKeyString2:
    case kKeyStringLeft: {
        char label[kNameSize];
        ArgCopyString(value, label, sizeof label);
        const char* localised = static_cast<const char*>(VxTextGet(label));
        (hash == kKeyStringLeft ? messageLeft : messageLate) = localised;
        return true;
    }
    default: return false;
    }
}

void MissionKeyLocation::OnCreatureRemoved(Creature* creature) {
    if (creature && creature == keyCreature && mode == KEY_LOCATION_CREATURE) {
        keyCreature = nullptr;
        mode = KEY_LOCATION_NONE;
    }
}

void MissionKeyLocation::Update() {
    if (startDelay > 0.0f && CountDown(&startDelay)) StartCheck();
    outside = PlayerOutside() ? 1 : 0;
    if (!outside) outsideAtStart = 0;
    if (MissionModule* actor = LiveKeyActor(); actor && !keyCreature) {
        const ModuleGroup* group = MissionActorGroup(actor);
        if ((keyCreature = group ? group->GetMember(0) : nullptr)) mode = KEY_LOCATION_CREATURE;
    }
    if (mode == KEY_LOCATION_CREATURE && keyCreature) {
        VxVec c;
        if (PositionOf(keyCreature, &c)) keyPoint = VuVec(c.x, c.y, c.z);
    }
    position = keyPoint;
    if (outside && countdown != VX_FLT_MAX && startDelay <= 0.0f) {
        if (countdown <= 0.0f) {
            failed = 1;
        } else {
            countdown -= GameFrameTime;
            if (countdown < 0.0f) countdown = 0.0f;
            // A count-down of weeks reads as the most the clock can show.
            const s32 hundredths = countdown < 2.0e7f ? (s32)(countdown * 100.0f) : 2000000000;
            char clock[kClockSize];
            std::snprintf(clock, sizeof clock, "%01d:%02d:%02d", hundredths / 6000, hundredths / 100 % 60,
                          hundredths % 100);
            MissionHudMsg2(clock, 1.0f);
            const char* warning = outsideAtStart ? messageLate : messageLeft;
            const f32 alpha = WarningAlpha(countdownFull - countdown, countdown);
            if (warning && alpha >= 0.0f) MissionHudMsg(warning, alpha);
        }
    } else {
        countdown = countdownFull;
    }
    BaseUpdate();
}

void MissionKeyLocation::Draw() {
    if (LevelStateIsPaused() || mode == KEY_LOCATION_NONE) return;
    const u32 colour = outside ? 0x800000ff : blipStyle ? 0x80ffffff : 0x8000ff00;
    MissionHudBlip(this, VxVec{keyPoint.x, keyPoint.y, keyPoint.z}, blipStyle ? 13 : 12, colour, radius, blipHidden != 0);
}

f32 MissionKeyLocation::GetValue(const u32* words) {
    switch (words ? *words : 0) {
    case kQueryFailed: return failed ? 1.0f : 0.0f;
    case kQueryInside:
        if (flags & MODULE_STOPPED) return 0.0f;
        return mode == KEY_LOCATION_NONE || !outside ? 1.0f : 0.0f;
    case kQueryTime: return countdown;
    default: return BaseGetValue(words);
    }
}

// missiontimer: the mission clock.
//
// A count-down that the HUD shows as its clock or as one of its two portrait
// bars. Scripts start, stop, extend and refill it and read whether it has
// run out; its progress rises from 0 to 1 as the time runs out, so the end
// of the time reads like any finished objective. In its random mode the bar
// falls in whole-second drops instead of smoothly, each drop followed by a
// pause as long as it was, and a drop can alert the creatures of a named
// mission actor. A timer starts running: only "Stop" stops it.
//
// Given a base timer (the base "Timer" key and the start-timer command) the
// module becomes a plain delay: it ignores its own clock and finishes when
// the base timer has run down.
#include "game/missions/modules/missiontimer.h"

#include "game/creatures/base/creature.h"
#include "game/creatures/base/modulegroup.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/modulehooks.h"
#include "game/shell/gametime.h"
#include "vx2api/vxmath/vxrand.h"

MISSION_MODULE_CLASS(MissionTimer, 0xfd0cc910);

namespace {

constexpr u32 kKeyTime = 0xcf0e7ae2;
constexpr u32 kKeyStart = 0xd4ca2b43;
constexpr u32 kKeyStart2 = 0xd31f45c2;
constexpr u32 kKeyStop = 0xcf0801c7;
constexpr u32 kKeyStop2 = 0xc2322b38;
constexpr u32 kKeyAddTime = 0xc5f66f47;
constexpr u32 kKeyRefill = 0xe322a1ec;
constexpr u32 kKeyRandom = 0x6495dfb8;
constexpr u32 kKeyClockStyle = 0xa466daf3;
constexpr u32 kKeyBar = 0xaf6e9ef2;
constexpr u32 kKeyBarPortrait = 0xe3478f4f;
constexpr u32 kKeyIndex = 0xb05d3943;
constexpr u32 kKeyFlash = 0xb15f6c65;
constexpr u32 kKeyNoClock = 0xb1e5ea7a;
constexpr u32 kKeyDraw = 0xce96f3b9;
constexpr u32 kKeyLinkedActor = 0xe6c1d206;

constexpr u32 kQueryActive = 0x8a2c0d7b;
constexpr u32 kQueryFinish = 0x1f5c1028;
constexpr u32 kQueryFinish2 = 0x1f5c1bb7;
constexpr u32 kQueryFinish3 = 0x981b9ad7;
constexpr u32 kQueryLatch = 0xfa8506b3;

constexpr f32 kFlashSeconds = 0.5f;
constexpr u32 kAlertBit = 0x400000;  // the creature AI's alerted bit
constexpr f32 kBarSmoothShare = 0.05f;

f32 ValueOf(const char* text) {
    f32 v = 0.0f;
    ArgReadFloatOrMax(ArgValueAfterLiteral(text), &v);
    return v;
}

}  // namespace

void MissionTimer::PickDrop() {
    // A share of the full time in whole seconds; a drop of more than 127 s
    // (a very long random timer) is held there rather than wrapped.
    f32 size = (randomMin + VxRandFloat() * (randomMax - randomMin)) * time;
    if (!(size > 0.0f)) size = 0.0f;
    if (size > 127.0f) size = 127.0f;
    dropSize = (s8)size;
    dropTimer = (f32)dropSize;
}

bool MissionTimer::ClassCommand(const char* text, u32 hash) {
    switch (hash) {
    case kKeyTime:
        // A key that needs a value does nothing when it comes by hash alone.
        if (text) time = timeLeft = barShown = barTarget = ValueOf(text);
        return true;
    case kKeyStart:
    case kKeyStart2:
        timerFlags &= ~TIMER_STOPPED;
        if (timerFlags & TIMER_RANDOM) PickDrop();
        return true;
    case kKeyStop:
    case kKeyStop2: timerFlags |= TIMER_STOPPED; return true;
    case kKeyAddTime:
        if (text) {
            const f32 add = ValueOf(text);
            timeLeft += add;
            MissionHudAddTimerTime(add);
        }
        return true;
    case kKeyRefill:
        if (text) {
            refillRate = SafeDivide(time - timeLeft, ValueOf(text));
            timerFlags |= TIMER_STOPPED | TIMER_REFILLING;
        }
        return true;
    case kKeyRandom: timerFlags |= TIMER_RANDOM; return true;
    case kKeyClockStyle: timerFlags |= TIMER_CLOCK_STYLE; return true;
    case kKeyBar: barOn = 1; return true;
    case kKeyBarPortrait:
        barOn = 1;
        barPortrait = PortraitIndexFromHash(HashFromAtLiteral(ArgValueAfterLiteral(text)));
        return true;
    case kKeyIndex:
        if (text) barKind = ValueOf(text) < 2.0f ? 1 : 2;
        return true;
    case kKeyFlash:
        if (text && ValueOf(text) > 0.0f)
            timerFlags |= TIMER_BAR_FLASHING;
        else
            timerFlags &= ~TIMER_BAR_FLASHING;
        return true;
    case kKeyNoClock: timerFlags |= TIMER_NO_CLOCK; return false;
    case kKeyDraw: timerFlags &= ~TIMER_NO_CLOCK; return false;
    case MISSION_KEY_CLEAR_DONE: timerFlags &= ~TIMER_EXPIRY_LATCH; return true;
    case kKeyLinkedActor:
        linkedActor = HashFromAtLiteral(ArgValueAfterLiteral(text));
        timerFlags |= TIMER_LINKED_ACTOR;
        return false;
    default: return false;
    }
}

void MissionTimer::ApplyArgs() {
    if (barOn) MissionHudShowAllyHealth(barPortrait, barKind);
}

void MissionTimer::Draw() {
    if ((timerFlags & TIMER_NO_CLOCK) || barOn) return;
    if (MissionHudUp()) MissionHudShowTimer(timeLeft, false, (timerFlags & TIMER_CLOCK_STYLE) != 0);
}

void MissionTimer::AlertLinkedActor() {
    ModuleGroup* group = MissionActorGroup(ModuleManager::FindModule(linkedActor, owner));
    if (!group) return;
    for (Creature* c : group->members)
        if (c) c->moveModeFlags |= kAlertBit;
}

void MissionTimer::Update() {
    const f32 dt = GameFrameTime;
    BaseUpdate();
    if (flags & MODULE_TIMER_RUNNING) {
        MissionHudSetFlag(MissionHudBarBit(barKind), false);
        if (timer <= 0.0f) flags |= MODULE_FINISHED;
        return;
    }
    if (timerFlags & TIMER_REFILLING) {
        timeLeft += dt * refillRate;
        if (timeLeft >= time) {
            timeLeft = barShown = barTarget = time;
            timerFlags &= ~TIMER_REFILLING;
        }
    }
    if (!(timerFlags & TIMER_STOPPED) && timeLeft > 0.0f) timeLeft -= dt;
    if (timeLeft <= 0.0f) {
        flags |= MODULE_FINISHED;
        progress = 1.0f;
    } else {
        progress = 1.0f - SafeDivide(timeLeft, time);
    }
    if (!(timerFlags & TIMER_STOPPED) && (timerFlags & TIMER_RANDOM)) {
        bool alert = false;
        if (dropTimer > 0.0f) {
            dropTimer -= dt;
        } else {
            alert = dropSize > 0;
            barTarget -= (f32)dropSize;
            flashTime = kFlashSeconds;
            PickDrop();
        }
        SeekFloat(&barShown, barTarget, SEEK_1_0);
        if (flashTime > 0.0f) {
            flashTime -= dt;
            MissionHudFlashAllyHealth(barKind);
        } else {
            flashTime = 0.0f;
        }
        if (alert && (timerFlags & TIMER_LINKED_ACTOR)) AlertLinkedActor();
    }
    if (barOn) {
        const bool smooth = (timerFlags & TIMER_RANDOM) && !(timerFlags & TIMER_NO_CLOCK) &&
                            !(timerFlags & TIMER_REFILLING) && timeLeft > kBarSmoothShare * time;
        const f32 shown = smooth ? SafeDivide(barShown, time) : SafeDivide(timeLeft, time);
        MissionHudSetAllyHealth(shown, barKind);
        if (timerFlags & TIMER_BAR_FLASHING) MissionHudFlashAllyHealth(barKind);
        if (timerFlags & TIMER_NO_CLOCK)
            MissionHudSetFlag(MissionHudBarBit(barKind), false);
        else if (MissionHudUp())
            MissionHudSetFlag(MissionHudBarBit(barKind), true);
    }
    if (timeLeft <= 0.0f && !(timerFlags & TIMER_EXPIRED)) timerFlags |= TIMER_EXPIRY_LATCH;
    if (timeLeft <= 0.0f)
        timerFlags |= TIMER_EXPIRED;
    else
        timerFlags &= ~TIMER_EXPIRED;
}

void MissionTimer::Release() {
    if (barOn) MissionHudSetFlag(MissionHudBarBit(barKind), false);
    if (!(timerFlags & TIMER_NO_CLOCK)) MissionHudSetFlag(kMissionHudClockBit, false);
    MissionModule::Release();
}

f32 MissionTimer::GetValue(const u32* words) {
    switch (words ? *words : MISSION_QUERY_END) {
    case kQueryActive: return (timerFlags & TIMER_STOPPED) ? 0.0f : 1.0f;
    case kQueryFinish:
    case kQueryFinish2:
    case kQueryFinish3: return timeLeft <= 0.0f ? 1.0f : 0.0f;
    case kQueryLatch: return (timerFlags & TIMER_EXPIRY_LATCH) ? 1.0f : 0.0f;
    case MISSION_QUERY_COMPLETE:
    case MISSION_QUERY_PROGRESS_B:
    case MISSION_QUERY_PROGRESS_C:
    case MISSION_QUERY_PROGRESS_D:
    case MISSION_QUERY_PROGRESS_E: return progress;
    default: return timeLeft;
    }
}

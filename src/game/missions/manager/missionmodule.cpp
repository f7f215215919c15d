// missionmodule: what every mission module does unless its class says
// otherwise.
//
// A module is built in a zero-filled slot of the Module Manager by the
// factory, configured by text arguments, told text commands by scripts and
// other modules, asked numeric questions by script conditions and driven
// every frame by the manager's passes. Vocabularies are name hashes: an
// argument or command that starts with '@' carries one (base/nameliteral.h);
// a class's handler sees a word first and the base handling takes what the
// class leaves. Words no table holds are passed over.
//
// The base update keeps the common completion signal: done is raised once
// each time progress rises to 1.0 (a script that clears it while progress
// stays at 1.0 does not see it again until progress has dropped and risen),
// complete follows progress, doneTime counts the seconds since it got
// there, and a running timer counts down (crossing zero it reads negative
// for one frame and is then held at 0).
//
// Plain arguments are searched for the keys "name", "timertag", "range" and
// "time" in that order, without regard to case and anywhere in the text;
// only the first key found is used, so a class key that contains one of
// them must be taken by the class first. A value starts after the key and
// up to 16 blanks or '='.
#include "game/missions/manager/missionmodule.h"

#include "game/missions/base/missionargs.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/gametime.h"
#include "game/shell/namehash.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// The value after a key: up to 16 blanks or '='.
const char* ValueAfter(const char* text, int keyLength) {
    const char* v = text + keyLength;
    for (int i = 0; i < MISSION_ARG_SKIP && (*v == ' ' || *v == '\t' || *v == '='); ++i) ++v;
    return v;
}

const char* FindKey(const char* text, const char* key) { return VxStrIStr(text, key); }

void TimerTagFrom(MissionModule* m, const char* at) {
    char tag[MISSION_TIMERTAG_MAX + 1];
    VxStrNCpy(tag, ValueAfter(at, 8), sizeof tag);
    m->timerTag = NameHash(tag);
}

}  // namespace

void MissionModule::BaseUpdate() {
    const f32 dt = GameFrameTime;
    if (progress >= 1.0f) {
        doneTime += dt;
        if (!(flags & (MODULE_DONE | MODULE_COMPLETE))) flags |= MODULE_DONE;
    } else {
        doneTime = 0.0f;
    }
    if ((flags & MODULE_TIMER_RUNNING) && timer > 0.0f)
        timer -= dt;
    else if (timer < 0.0f)
        timer = 0.0f;
    if (progress >= 1.0f)
        flags |= MODULE_COMPLETE;
    else
        flags &= ~MODULE_COMPLETE;
}

void MissionModule::BaseParseArg(const char* text) {
    if (!text) return;
    if (const u32 h = HashFromAtLiteral(text)) {
        switch (h) {
        case MISSION_KEY_PROTECT: flags |= MODULE_PROTECTED; break;
        case MISSION_KEY_HIDE: flags |= MODULE_HIDDEN; break;
        case MISSION_KEY_PROCESS: flags &= ~MODULE_STOPPED; break;
        case MISSION_KEY_RENDER: flags &= ~MODULE_HIDDEN; break;
        case MISSION_KEY_RELEASE_WHEN_FINISHED: flags |= MODULE_RELEASE_WHEN_FINISHED; break;
        case MISSION_KEY_STOP: flags |= MODULE_STOPPED; break;
        case MISSION_KEY_KEEP: flags |= MODULE_KEPT; break;
        case MISSION_KEY_UNKEEP: flags &= ~MODULE_KEPT; break;
        case MISSION_KEY_CLEAR_DONE: flags &= ~MODULE_DONE; break;
        case MISSION_KEY_TIMER: {
            f32 v;
            ArgReadFloatOrMax(text + NAME_LITERAL_SIZE, &v);
            timerStart = timer = v;
            break;
        }
        default: break;
        }
        return;
    }
    if (const char* at = FindKey(text, "name")) {
        VxStrNCpy(name, ValueAfter(at, 4), sizeof name);
    } else if (const char* at = FindKey(text, "timertag")) {
        TimerTagFrom(this, at);
    } else if (const char* at = FindKey(text, "range")) {
        range = (f32)VxAtoF(ValueAfter(at, 5));
    } else if (const char* at = FindKey(text, "time")) {
        time = timeLeft = (f32)VxAtoF(ValueAfter(at, 4));
    }
}

f32 MissionModule::BaseGetValue(const u32* words) const {
    if (!words) return 0.0f;
    for (;; ++words) {
        switch (*words) {
        case MISSION_QUERY_DONE: return (flags & MODULE_DONE) ? 1.0f : 0.0f;
        case MISSION_QUERY_RUNNING: return (flags & MODULE_STOPPED) ? 0.0f : 1.0f;
        case MISSION_QUERY_DONE_TIME: return doneTime;
        case MISSION_QUERY_COMPLETE:
        case MISSION_QUERY_PROGRESS_B:
        case MISSION_QUERY_PROGRESS_C:
        case MISSION_QUERY_PROGRESS_D:
        case MISSION_QUERY_PROGRESS_E: return progress;
        case MISSION_QUERY_END: return value;
        default: break;
        }
    }
}

void MissionModule::Command(const char* text, u32 hash, int first) {
    const u32 classHash = text ? HashFromAtLiteral(text) : hash;
    if (!ClassCommand(text, classHash)) BaseCommand(text, hash, first);
}

void MissionModule::BaseCommand(const char* text, u32 hash, int first) {
    (void)first;
    const u32 h = text ? HashFromAtLiteral(text) : hash;
    switch (h) {
    case MISSION_KEY_STOP: flags |= MODULE_STOPPED; break;
    case MISSION_KEY_PROCESS: flags &= ~MODULE_STOPPED; break;
    case MISSION_KEY_START_TIMER: flags |= MODULE_TIMER_RUNNING; break;
    case MISSION_KEY_CLEAR_DONE: flags &= ~MODULE_DONE; break;
    case MISSION_KEY_HIDE: flags |= MODULE_HIDDEN; break;
    case MISSION_KEY_RENDER: flags &= ~MODULE_HIDDEN; break;
    case MISSION_KEY_RELEASE_WHEN_FINISHED: flags |= MODULE_RELEASE_WHEN_FINISHED; break;
    case 0:
        if (text)
            if (const char* at = FindKey(text, "timertag")) TimerTagFrom(this, at);
        break;
    default: break;
    }
}

void MissionModule::ParseArgWithClassKeys(const char* text) {
    if (!ClassCommand(text, HashFromAtLiteral(text))) BaseParseArg(text);
}

void MissionModule::Release() {
    flags &= ~MODULE_LIVE;
    ModuleManager::FreeBlocks(this);
}

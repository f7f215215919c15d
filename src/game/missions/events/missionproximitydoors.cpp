// missionproximitydoors: the proximity doors.
//
// The module moves nothing: a door is near when the player is within its
// player radius or another creature within its creature radius (strictly),
// and a change of state is a keyed cut-scene the cut-scene module plays,
// asked for only once the opposite one has stopped. A creation key past
// the sixteenth door is refused.
#include "game/missions/events/missionproximitydoors.h"

#include <cstring>

#include "game/creatures/manager/creatman.h"
#include "game/creatures/base/creature.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/events/eventsupport.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gametime.h"
#include "game/shell/locator.h"
#include "game/shell/namehash.h"

// Plays open and close cut-scenes for doors as creatures come and go. Creation arguments and later
// commands share one key reader, which adds doors and fills in the one added last, so a door's key
// must precede its settings. Each frame the update finds the player, works out for every enabled
// door whether somebody is near, and asks the cut-scene module to play the matching scene where
// that differs from the door's stored state. That state changes only when the request was passed
// on, so a refused change is tried again next frame.
MISSION_MODULE_CLASS(MissionProximityDoors, 0xc7414615);

namespace {

constexpr u32 kKeyDoor = 0x6308a438;
constexpr u32 kKeyOpenKey = 0xfc715f55;
constexpr u32 kKeyCloseKey = 0x93e11a2f;
constexpr u32 kKeyState = 0x6c1699a6;
constexpr u32 kKeyCreatureRadius = 0x661408e0;
constexpr u32 kKeyPlayerRadius = 0xd58a2e3e;
constexpr u32 kKeySpare1 = 0xe3477799;
constexpr u32 kKeySpare2 = 0x837c0f57;
constexpr u32 kKeyEnable = 0x7a256e68;
constexpr u32 kKeyModule = 0x48f49417;
constexpr u32 kKeySpareHash = 0x80f3c19b;
constexpr u32 kOpen = 0xcee9856f;
constexpr u32 kClosed = 0xf2794281;
constexpr u32 kPlayKey = 0xe8a42a59;
// The QueryState answer that lets a change go ahead; any other answer postpones it.
constexpr s32 kCutSceneStopped = 2;

struct Words {
    u32 placement = NameHash("Placement");
    u32 disable = NameHash("DISABLE");
};
const Words& W() {
    static const Words w;
    return w;
}

// Clamps before the cast so the result fits a byte and is never 0: 0.4 gives 1, 9.9 gives 9 and
// 300 gives 255. A stored radius of 0 therefore means that the key was not given.
u8 Radius(const char* value) {
    f32 v = 0.0f;
    ArgReadFloatOrMax(value, &v);
    v = v < 1.0f ? 1.0f : (v > 255.0f ? 255.0f : v);
    return (u8)CutToInt(v);
}

// Any literal other than the two states leaves the door as it was.
void SetState(ProximityDoor* d, u32 literal) {
    if (literal == kOpen) d->isOpen = 1;
    else if (literal == kClosed) d->isOpen = 0;
}

bool Within(const VxVec& a, const VuVec& b, u8 radius) {
    const f32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    // Compares squares, which needs no square root. With a radius of 10, a distance of exactly 10
    // gives 100 < 100 and is not near.
    return dx * dx + dy * dy + dz * dz < (f32)radius * (f32)radius;
}

}  // namespace

bool MissionProximityDoors::HandleKey(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    // Settings go to the door added last. Before the first door they are still accepted as known
    // keys but change nothing.
    ProximityDoor* last = doorCount > 0 ? &doors[doorCount - 1] : nullptr;
    const Words& w = W();
    const auto each = [&](u32 name, u32 on) {
        for (s32 i = 0; i < doorCount; ++i)
            if (doors[i].doorName == name) doors[i].enabled = on;
    };
    if (hash == kKeyDoor) {
        if (doorCount < PROXIMITY_DOORS) {
            doors[doorCount] = ProximityDoor{};
            doors[doorCount].doorName = HashFromAtLiteral(value);
            doors[doorCount].enabled = 1;
            // A new door counts as open, so with nobody near, the first update asks for its
            // closing scene unless a state key says otherwise.
            doors[doorCount].isOpen = 1;
            ++doorCount;
        }
    } else if (hash == w.placement) {
        if (last) {
            const u32 h = HashFromAtLiteral(value);
            LocatorTransform t;
            LocatorTransformInit(&t);
            // A locator that is not found leaves the position as it was, while the hash is stored
            // either way.
            if (LocatorGetTransform(&t, h)) last->position = VuVec(t.matrix.m[12], t.matrix.m[13], t.matrix.m[14]);
            last->placementHash = h;
        }
    } else if (hash == kKeyOpenKey) {
        if (last) last->openKey = HashFromAtLiteral(value);
    } else if (hash == kKeyCloseKey) {
        if (last) {
            last->closeKey = HashFromAtLiteral(value);
            // The close key's value is also tried as a state, so a state literal given here sets
            // the starting state too.
            SetState(last, last->closeKey);
        }
    } else if (hash == kKeyState) {
        if (last) SetState(last, HashFromAtLiteral(value));
    } else if (hash == kKeyCreatureRadius) {
        if (last) last->creatureRadius = Radius(value);
    } else if (hash == kKeyPlayerRadius) {
        if (last) last->playerRadius = Radius(value);
    } else if (hash == kKeySpare1) {
        if (last) last->spareByte1 = Radius(value);
    } else if (hash == kKeySpare2) {
        if (last) last->spareByte2 = Radius(value);
    } else if (hash == kKeyEnable) {
        // Reaches every door of that name added so far; doors added later start enabled
        // regardless.
        each(HashFromAtLiteral(value), 1);
    } else if (hash == w.disable) {
        each(HashFromAtLiteral(value), 0);
    } else if (hash == kKeyModule) {
        cutsceneModule = HashFromAtLiteral(value);
    } else if (hash == kKeySpareHash) {
        spareHash = HashFromAtLiteral(value);
    } else {
        return false;
    }
    return true;
}

void MissionProximityDoors::ParseArg(const char* text) {
    if (!HandleKey(text, HashFromAtLiteral(text))) BaseParseArg(text);
}

void MissionProximityDoors::Command(const char* text, u32 hash, int first) {
    // The text decides the key when there is one; the hash passed in counts only without it.
    const u32 key = text ? HashFromAtLiteral(text) : hash;
    if (!HandleKey(text, key)) BaseCommand(text, hash, first);
}

bool MissionProximityDoors::Change(u32 waitKey, u32 playKey) {
    MissionModule* scenes = ModuleManager::FindModule(cutsceneModule, owner);
    // Without the module the change is refused, so the door keeps its state and asks again next
    // frame.
    if (!scenes) return false;
    const MissionStateQuery q{waitKey, 1};
    if (scenes->QueryState(&q) != kCutSceneStopped) return false;
    // The command is two name literals back to back, the play key and then the scene's key, with
    // one byte left for the terminating zero.
    char text[2 * NAME_LITERAL_SIZE + 1] = {};
    AtLiteralWrite(text, kPlayKey);
    AtLiteralWrite(text + NAME_LITERAL_SIZE, playKey);
    scenes->Command(text, 0, 1);
    return true;
}

void MissionProximityDoors::Update() { UpdateWith(g_creatMan ? &g_creatMan->creatures : nullptr); }

void MissionProximityDoors::UpdateWith(const CreatureList* list) {
    timeLeft -= GameFrameTime;
    // The creatures are read in place rather than gathered, so no buffer
    // bounds how many the doors see.
    const auto eachCreature = [&](auto&& f) {
        // A null list simply has no creatures: nobody is near, and open doors are asked to close.
        // The callback returns false to end the walk early.
        for (Creature* c = list ? list->first : nullptr; c; c = c->next) {
            VxVec p;
            if (MissionCreaturePosition(c, &p) && !f(c, p)) return;
        }
    };
    VxVec player{0.0f, 0.0f, 0.0f};
    bool havePlayer = false;
    eachCreature([&](Creature* c, const VxVec& p) {
        if (!CreatureIsPlayer(c)) return true;
        player = p;
        havePlayer = true;
        return false;
    });
    for (s32 i = 0; i < doorCount; ++i) {
        ProximityDoor& d = doors[i];
        // A disabled door keeps its state and plays nothing until it is enabled again.
        if (!d.enabled) continue;
        bool near = havePlayer && d.playerRadius > 0 && Within(player, d.position, d.playerRadius);
        // The creature list is walked only for a door that has a creature radius and that the
        // player has not already settled.
        if (d.creatureRadius > 0 && !near)
            eachCreature([&](Creature* c, const VxVec& p) {
                if (!CreatureIsPlayer(c) && Within(p, d.position, d.creatureRadius)) near = true;
                return !near;
            });
        if (near && !d.isOpen) {
            // Opening waits on the closing scene, and closing below waits on the opening one, so
            // the two never overlap through this module.
            if (Change(d.closeKey, d.openKey)) d.isOpen = 1;
        } else if (!near && d.isOpen) {
            if (Change(d.openKey, d.closeKey)) d.isOpen = 0;
        }
    }
    BaseUpdate();
}

void MissionProximityDoors::Release() {
    if (g_shellFx.cutSceneClearWanted && name[0]) g_shellFx.cutSceneClearWanted(name);
    MissionModule::Release();
}

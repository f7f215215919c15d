// missionobjectdispenser: the object dispenser.
//
// A spawn place is a pair of points: where the object stands and where it
// faces. Slots are filled while the allowance lasts: no more live objects
// than aliveCount, and with a total no more spawned than the total leaves.
// The module holds fifteen slots: further pairs are not used, and a random
// draw asks for no more pairs than there are, so that it always ends.
#include "game/missions/events/missionobjectdispenser.h"

#include <cstdio>

#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/events/eventsupport.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/namehash.h"
#include "game/world/managers/physman.h"
#include "game/world/records/physobj.h"
#include "game/world/records/physobjtypenames.h"
#include "pc/audio.h"
#include "vx2api/vxmath/vxrand.h"

// Keeps a set of slots filled with physics objects and turns their loss or pick-up into mission
// progress. The commands set the list, type, counts and modes, and ApplyArgs must run after them
// to turn point pairs into slots. Update then works out how many objects may be added, walks the
// slots to refill and watch them, and goes on to pick-ups, progress and radar. Lose records a
// destroyed object, whether Update saw its energy run out or OnPhysObjNotice named its body. The
// empty flag decides whether a slot's handle and body count.
MISSION_MODULE_CLASS(MissionObjectDispenser, 0x1288c125);

namespace {

constexpr u32 kKeyAlive = 0x3cbb909e;
constexpr u32 kKeyUnlock = 0x4d93bca2;
constexpr f32 kRespawnDelay = 3.0f;

struct Words {
    u32 spline = NameHash("SPLINE");
    u32 type = NameHash("TYPE");
    u32 total = NameHash("Total");
    u32 random = NameHash("RANDOM");
};
const Words& W() {
    static const Words w;
    return w;
}

s32 ReadInt(const char* value) {
    f32 v = 0.0f;
    ArgReadFloatOrMax(value, &v);
    return CutToInt(v);
}

}  // namespace

bool MissionObjectDispenser::ClassCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    const Words& w = W();
    char name[64];
    if (hash == w.spline) {
        ArgCopyString(value, name, sizeof name);
        pointList = LevelFindSpecialEntry(name);
    } else if (hash == w.type) {
        ArgCopyString(value, name, sizeof name);
        // The prefix takes 12 characters, so a name of up to 63 and the terminator need 76 of the
        // 80 bytes.
        char full[80];
        std::snprintf(full, sizeof full, "PHYSOBJTYPE_%s", name);
        objectType = (s32)PhysObjTypeIndex(full);
    } else if (hash == w.total) {
        total = ReadInt(value);
    } else if (hash == kKeyAlive) {
        aliveCount = ReadInt(value);
    } else if (hash == w.random) {
        randomMode = 1;
    } else if (hash == kKeyUnlock) {
        unlockMode = 1;
    } else {
        return false;
    }
    return true;
}

void MissionObjectDispenser::ApplyArgs() {
    const s32 n = EventPointCount(pointList);
    // Returns false and leaves the slot untouched if either point is missing; callers raise
    // slotCount only on success, so the used slots stay contiguous from 0.
    const auto place = [&](DispenserSlot* s, s32 pair) {
        const VxVec* a = EventPoint(pointList, 2 * pair);
        const VxVec* b = EventPoint(pointList, 2 * pair + 1);
        if (!a || !b) return false;
        s->spawnMatrix = VxMtxIdentity;
        s->spawnMatrix.SetTrans(*a);
        // The second point is a position and not a direction, so the translation has to be set
        // before aiming.
        VxMtxAimZAt(&s->spawnMatrix, b);
        s->pairIndex = pair;
        return true;
    };
    if (!randomMode) {
        for (s32 k = 0; k < n / 2 && slotCount < DISPENSER_SLOTS; ++k)
            if (place(&slots[slotCount], k)) ++slotCount;
        return;
    }
    // Eight points give three pairs to draw from, numbered 0 to 2, and an empty list gives none,
    // as -1 / 2 is 0 in integer division. An aliveCount of 9 is then cut to three draws.
    const s32 pairs = (n - 1) / 2;
    const s32 draws = aliveCount < pairs ? aliveCount : pairs;
    for (s32 k = 0; k < draws && k < DISPENSER_SLOTS; ++k) {
        s32 pick;
        bool again;
        do {
            pick = CutToInt(VxRandFloat() * (f32)pairs);
            again = false;
            for (s32 j = 0; j < k; ++j) again = again || slots[j].pairIndex == pick;
        } while (again);
        // The pick is noted under the draw number k, because the search above looks through slots
        // 0 to k - 1 for pairs already drawn.
        slots[k].pairIndex = pick;
        if (place(&slots[slotCount], pick)) ++slotCount;
    }
}

void MissionObjectDispenser::Spawn(DispenserSlot* s) {
    if (!g_physManData) return;
    VuVec size(0.0f, 0.0f, 0.0f);
    PhysMan::TypeSize(g_physManData, (u32)objectType, &size);
    s->spawnMatrix.m[12] += size.x * 0.5f;
    s->spawnMatrix.m[13] += size.y * 0.5f;
    s->spawnMatrix.m[14] += size.z * 0.5f;
    const u16 h = PhysMan::SpawnObject(g_physManData, (u32)objectType, &s->spawnMatrix, 1);
    // 0xFFFF means that no object was made; the slot then gets a null body, which Update treats as
    // empty again.
    PhysObjInstance* inst = h == 0xFFFF ? nullptr : PhysMan::GetInstance(g_physManData, h);
    if (inst) inst->release = ModuleManager::OnPhysObjCallback;
    s->handle = h;
    s->body = inst ? inst->body : nullptr;
    s->empty = 0;
    ++spawnedCount;
}

// Handle and body are left as they were, so other code must test empty before using them. The
// timer runs down in Update while the slot is empty.
void MissionObjectDispenser::Lose(DispenserSlot* s) {
    s->empty = 1;
    s->respawnTimer = kRespawnDelay;
    ++destroyedCount;
}

void MissionObjectDispenser::Update() {
    const f32 dt = GameFrameTime;
    s32 alive = 0;
    for (u32 i = 0; i < slotCount; ++i) alive += slots[i].empty ? 0 : 1;
    // With aliveCount 3 and two slots filled, one more object may come. A negative total, the
    // default, sets no further limit.
    s32 allowance = aliveCount - alive;
    if (total >= 0) {
        const s32 left = total - spawnedCount - (s32)destroyedCount;
        if (left < allowance) allowance = left;
    }
    for (u32 i = 0; i < slotCount; ++i) {
        DispenserSlot& s = slots[i];
        if (allowance > 0 && s.empty && s.respawnTimer <= 0.0f) {
            Spawn(&s);
            --allowance;
        }
        // Tested again because Spawn may just have filled the slot. The timer is lowered after the
        // refill test, so a slot whose wait ends in this pass is refilled in the next one at the
        // earliest.
        if (s.empty) {
            if (s.respawnTimer > 0.0f) s.respawnTimer -= dt;
            continue;
        }
        PhysObj* o = s.body ? PhysBodyOwner(s.body) : nullptr;
        // A body without an owner empties the slot without going through Lose: nothing is counted
        // as destroyed and no new wait begins.
        if (!o) {
            s.empty = 1;
            continue;
        }
        // Once picked up, an object is no longer kept awake or held back from removal; just its
        // energy is still watched.
        if (unlockMode && s.unlocked) {
            if (o->energy <= 0.0f) Lose(&s);
            continue;
        }
        if (o->activeTimer < 10) o->KeepAwake(127.0f);
        // Written again in each pass, so the countdown cannot run out while the object waits in
        // its slot.
        o->removalTimer = 10000;
        if (o->energy <= 0.0f) Lose(&s);
    }
    if (unlockMode) {
        Creature* player = g_gameState.player;
        PhysObj* held = player && g_shellCreature.heldObject ? g_shellCreature.heldObject(player) : nullptr;
        if (held)
            for (u32 i = 0; i < slotCount; ++i) {
                DispenserSlot& s = slots[i];
                // Slots already unlocked are passed over, so holding an object for many frames
                // unlocks it and plays the sound once.
                if (s.empty || s.unlocked || !s.body || PhysBodyOwner(s.body) != held) continue;
                s.unlocked = 1;
                held->activeTimer = 0;
                AudioPlayNameAt("UnLock", nullptr);
                break;
            }
        // Recounted from the flags in each pass instead of being added to, so it cannot drift from
        // them.
        unlockedCount = 0;
        for (u32 i = 0; i < slotCount; ++i) unlockedCount += slots[i].unlocked ? 1 : 0;
    }
    // With a total of 4, three destroyed objects give 0.75; in unlock mode the pick-ups are
    // divided instead. Without a total, progress stays at 0.
    progress = total >= 0 ? SafeDivide((f32)(unlockMode ? unlockedCount : destroyedCount), (f32)total) : 0.0f;
    if (progress >= 1.0f) flags |= MODULE_FINISHED;
    if (MissionHudShown() && Live())
        for (u32 i = 0; i < slotCount; ++i) {
            const DispenserSlot& s = slots[i];
            if (s.empty || !s.body || (unlockMode && s.unlocked)) continue;
            // The address of the slot's handle identifies the blip; it stays the same because the
            // slots are an array inside the module.
            MissionRadarAdd(&s.handle, EventBodyPosition(s.body), 0, 1, 0xFF008000, 1.0f);
        }
    BaseUpdate();
    if ((flags & MODULE_TIMER_RUNNING) && timer <= 0.0f) flags |= MODULE_FINISHED;
    else flags &= ~MODULE_FINISHED;
}

void MissionObjectDispenser::OnPhysObjNotice(PhysObjInstance* instance) {
    if (!instance) return;
    for (u32 i = 0; i < slotCount; ++i) {
        DispenserSlot& s = slots[i];
        // The empty test prevents double counting: if Update has already called Lose for this
        // body, a later notice finds the slot empty and changes nothing.
        if (!s.empty && s.body == instance->body) {
            Lose(&s);
            return;
        }
    }
}

void MissionObjectDispenser::Release() {
    for (u32 i = 0; i < slotCount; ++i)
        if (!slots[i].empty) {
            EventReleasePhysObj(slots[i].handle);
            // Marking the slot empty keeps a second Release from giving back the same handle
            // again.
            slots[i].empty = 1;
        }
    MissionModule::Release();
}

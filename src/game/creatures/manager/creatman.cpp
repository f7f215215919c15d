// The creature manager (see creatman.h).
//
// A creature removed during a frame stays in memory, unlinked, until the
// start of the next process pass: the lists walked in this frame stay valid
// and nothing reads it after it is freed. The player is never queued: it is
// freed only by the swap and by the manager's own teardown.
#include "game/creatures/manager/creatman.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <new>

#include "ai/ailevel.h"
#include "ai/aisteer.h"
#include "chardef/characterdef.h"
#include "chardef/charactermem.h"
#include "chardef/charbase.h"
#include "chardef/creaturepoi.h"
#include "chardef/creaturescfg.h"
#include "game/creatures/base/creature.h"
#include "chardef/pfxids.h"
#include "game/creatures/held/creatureadvice.h"
#include "game/creatures/forms/creatureanim.h"
#include "game/creatures/draw/creaturedraw.h"
#include "game/creatures/forms/dronevehicle.h"
#include "game/creatures/forms/creatureform.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/creatures/held/creatureheld.h"
#include "game/creatures/held/creatureperception.h"
#include "game/creatures/held/creaturepickup.h"
#include "game/creatures/base/creaturemove.h"
#include "game/creatures/forms/creatureplace.h"
#include "game/creatures/held/creaturesense.h"
#include "game/creatures/states/creatureupdate.h"
#include "game/shell/aihooks.h"
#include "game/shell/debugmenu.h"
#include "game/shell/missionshooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "game/shell/modules.h"
#include "game/shell/specialentry.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/records/explosionnames.h"
#include "game/world/state/explosions.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/geometries/geom.h"
#include "game/vehicles/managers/vehicleform.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxtrig.h"

CreatManLinks g_creatManLinks = {};
CreatMan* g_creatMan = nullptr;
// Read by Reset: non-zero makes it free the queued creatures there instead of leaving that to a
// later pass.
u8 g_creatManFreeOnReset = 0;
u8 g_creatManUpdateDone = 0;
// Both are written by SwapPlayer and are -1 where no character was found. The previous index comes
// from the level record's start character, not from the living player.
s32 g_playerSwapPreviousIndex = -1;
s32 g_playerSwapNewIndex = -1;
// Optional; while it is null PlayerSwapStep goes straight to posting its job.
void (*g_renderEmptyFrames)(int count) = nullptr;

// Either test is enough, so a creature carrying the flag stays protected from the free queue even
// while the play state names nobody. The creature must not be null.
bool CreatManIsPlayer(const Creature* c) { return c == g_gameState.player || (c->flags2 & CREATURE_BEHAVIOUR_PLAYER); }

namespace {


// The creature must be in this list. For one that is not, the neighbours stay as they are but the
// count still drops, which is why RemoveCreature asks InList first. Both links end up null, so a
// walk has to read next before it unlinks.
void Unlink(CreatureList* list, Creature* c) {
    if (c->prev) c->prev->next = c->next;
    else if (list->first == c) list->first = c->next;
    if (c->next) c->next->prev = c->prev;
    else if (list->last == c) list->last = c->prev;
    c->next = c->prev = nullptr;
    if (list->count > 0) --list->count;
}

// New creatures go to the end, so the passes over the list visit them in the order they were
// created.
void Append(CreatureList* list, Creature* c) {
    c->prev = list->last;
    c->next = nullptr;
    if (list->last) list->last->next = c;
    else list->first = c;
    list->last = c;
    ++list->count;
}

bool InList(const CreatureList& list, const Creature* c) {
    for (const Creature* k = list.first; k; k = k->next)
        if (k == c) return true;
    return false;
}

const SpecialEntry* FindEntry(const char* format, int i) {
    char name[32];
    std::snprintf(name, sizeof name, format, i);
    return LevelFindSpecialEntry(name);
}

// The name is mapped by AlternateSkinName before the lookup, so it is the mapped character that
// gets loaded. A null or unknown name is skipped without a word, and so is a character already
// loaded, which makes it harmless for a level to name one twice.
void LoadCharacter(CharacterDefTable* table, const char* name) {
    if (name) name = AlternateSkinName(name);
    const CharacterDef* d = name ? CharacterDefFind(table, name) : nullptr;
    if (d && d->loadState != CHARACTER_LOADED) CharacterSlotLoad(table, name);
}

bool IsPedName(const char* name) { return name && VxStrNICmp(name, "ped_", 4) == 0; }

}  // namespace

// The order is fixed by what depends on what: the pool must stand before the start character takes
// a slot from it, and the characters must be loaded before that creature is made. The global
// pointers are set before either happens.
CreatMan::CreatMan(u8** cursor, u8** end) {
    type = QL_CHARACTERMANAGER;
    u8* limit = end ? *end : nullptr;
    for (RelationBits& set : relations) {
        // Each set is a single 64-bit word with one bit per pool slot. If the allocation fails its
        // count stays 0, and then RelationBit answers false and SetRelationBit does nothing.
        set.words = static_cast<u64*>(LevelHeapAllocAt(cursor, limit, sizeof(u64), true));
        set.count = set.words ? 1 : 0;
    }
    g_creatMan = this;
    g_creatureAttackSlots = &attackSlots;
    // An attacker's target is an AI body; its rings are those of the
    // creature that owns the body.
    attackSlots.linksOf = [](AiBody* body) -> AttackSlotLinks* {
        Creature* c = body ? static_cast<Creature*>(body->owner) : nullptr;
        return c ? &c->attack : nullptr;
    };
    LevelRecord* record = g_currentLevel;
    s32 n = record ? record->creaturePoolSize : 0;
    if (n <= 0) {
        // The default is written back to the record, so whoever reads the pool size later sees the
        // size really used.
        n = CREATMAN_DEFAULT_POOL;
        if (record) record->creaturePoolSize = (u16)n;
    }
    // This is raw memory: a creature is constructed only when TakeSlot hands out its slot, and
    // used_ tells which slots hold a living object.
    pool_ = static_cast<Creature*>(LevelHeapAllocAt(cursor, limit, (u32)(n * sizeof(Creature)), true));
    used_ = static_cast<u8*>(LevelHeapAllocAt(cursor, limit, (u32)n, true));
    // If either block is missing the pool counts as empty, and every creation is then refused with
    // a warning.
    poolCount_ = pool_ && used_ ? n : 0;
    if (!poolCount_) VX_WARNING("creature manager: no room for %d creatures", (int)n);
    CreateDronePool(cursor, limit, record ? record->dronePoolSize : 0);
    // The animations' creature events ("OBJECT", "GENERAL") are read with
    // the level's characters just below; the handlers stay for the run.
    if (charbaseFindPoiHandler("GENERAL") < 0) CreaturePoiRegister();
    CharacterDefTable* table = CharacterDefTableGet();
    PreloadCharacters(record, table);
    if (record && record->startCharacter && table) {
        const int index = CharacterDefIndex(table, record->startCharacter);
        // A start character missing from the table leaves the level without a player; nothing is
        // made in its place.
        Creature* player = index >= 0 ? CreateCreature(index, 1) : nullptr;
        // The cut-scenes' "Player" actors play the player's robot.
        if (player && g_shellFx.cutSceneRegisterCreature) g_shellFx.cutSceneRegisterCreature("Player", player);
    }
    skipFlags |= CREATMAN_SKIP & ~THING_SKIP_ALL;
}

CreatMan::~CreatMan() {
    FreeDrones();
    // Queued creatures are already out of the list, so the loop below would not reach them and
    // they have to be freed here.
    FreePending();
    // Takes the head anew each time because Unlink clears the links. Unlike RemoveAllButPlayer,
    // this frees the player as well.
    while (Creature* c = creatures.first) {
        Unlink(&creatures, c);
        CreatureDestroy(c);
        ReturnToPool(c);
    }
    // The level's character memory goes with it; a swap still queued is
    // dropped (none runs: the level loop waits for a running one).
    if (CharacterDefTable* table = CharacterDefTableGet()) CharacterUnloadAll(table);
    // The counts are cleared only while no job is busy, since a running job still works from them.
    if (CharacterBGLoader* l = CharacterBGLoaderGet(); l && !l->busy.load()) {
        l->loadCount = l->unloadCount = 0;
        l->swapName = nullptr;
    }
    // The globals are cleared only if they still name this manager, so one that has been set up
    // since keeps its place.
    if (g_creatMan == this) g_creatMan = nullptr;
    if (g_creatureAttackSlots == &attackSlots) g_creatureAttackSlots = nullptr;
}

// The level's character list ("creatures.cfg" binds their animation sets),
// the character memory and its slots, then every character the level names
// (the start character too, so that the player can be made) and every
// pedestrian character.
void CreatMan::PreloadCharacters(LevelRecord* record, CharacterDefTable* table) {
    if (!table) return;
    CharacterPartAreaReset();
    CreaturesCfgLoad();
    // The slots must exist before the first LoadCharacter call, which loads into them.
    CharacterMemoryInit(table, CharacterMemorySize());
    if (record) {
        // The count comes from level data and is held to the size of the name array, so a larger
        // one cannot read past its end.
        const u32 names = std::min<u32>(record->levelCharacterNameCount, LEVEL_CHARACTER_NAMES);
        for (u32 i = 0; i < names; ++i) LoadCharacter(table, record->levelCharacterNames[i]);
        LoadCharacter(table, record->startCharacter);
    }
    for (int i = 0; i < table->count && i < CHARACTER_DEFS_MAX; ++i)
        if (table->defs[i] && IsPedName(table->defs[i]->name)) LoadCharacter(table, table->defs[i]->name);
    CharMemDump(&table->slots);
}

// The slot number is the creature's key in used_, the relation sets and the creature masks. Null,
// or a creature that lies outside the pool, gives -1, which the callers treat as having no slot.
s32 CreatMan::SlotOf(const Creature* c) const {
    if (!pool_ || c < pool_ || c >= pool_ + poolCount_) return -1;
    return (s32)(c - pool_);
}

s32 CreatMan::PoolFree() const {
    s32 n = 0;
    for (s32 i = 0; i < poolCount_; ++i) n += used_[i] ? 0 : 1;
    return n;
}

// Hands out the lowest free slot, so a freed one is soon used again by a different creature. That
// is why RemoveCreature has to wipe everything stored under the slot number.
Creature* CreatMan::TakeSlot() {
    for (s32 i = 0; i < poolCount_; ++i) {
        if (used_[i]) continue;
        used_[i] = 1;
        return new (&pool_[i]) Creature();
    }
    return nullptr;
}

// Runs the destructor but keeps the memory for the next creature. CreatureDestroy must come first.
// A second call for the same creature finds the slot unused and does nothing.
void CreatMan::ReturnToPool(Creature* c) {
    const s32 slot = SlotOf(c);
    if (slot < 0 || !used_[slot]) return;
    c->~Creature();
    used_[slot] = 0;
}

// The first creature picks the set and the second the bit: slots 2 and 5 read bit 5 of
// relations[2]. The relation therefore runs one way, and the reverse is a separate bit. Slots
// beyond the limits always read false.
bool CreatMan::RelationBit(const Creature* a, const Creature* b) const {
    const s32 sa = SlotOf(a), sb = SlotOf(b);
    if (sa < 0 || sa >= CREATMAN_RELATION_SETS || sb < 0 || sb >= CREATMAN_MASK_SLOTS || !relations[sa].count) return false;
    return (relations[sa].words[0] >> sb) & 1u;
}

void CreatMan::SetRelationBit(const Creature* a, const Creature* b, bool on) {
    const s32 sa = SlotOf(a), sb = SlotOf(b);
    if (sa < 0 || sa >= CREATMAN_RELATION_SETS || sb < 0 || sb >= CREATMAN_MASK_SLOTS || !relations[sa].count) return;
    // The constant has to be 64 bits wide; a plain int could not be shifted to the slots from 32
    // up.
    if (on) relations[sa].words[0] |= 1ull << sb;
    else relations[sa].words[0] &= ~(1ull << sb);
}

BodyPartRecord* CreatMan::TakeBodyPart() {
    for (BodyPartRecord& r : bodyParts) {
        if (r.used) continue;
        r = BodyPartRecord{};
        r.used = 1;
        return &r;
    }
    return nullptr;
}

// Clearing the record also clears its used mark, which is what frees it. Null or a pointer from
// elsewhere is ignored.
void CreatMan::ReturnBodyPart(BodyPartRecord* r) {
    if (r >= bodyParts && r < bodyParts + CREATMAN_BODY_PART_RECORDS) *r = BodyPartRecord{};
}

Creature* CreatMan::CreateCreature(s32 characterIndex, s32 isPlayer) {
    // Kept so that a failed player creation can put it back. If it names the very slot just taken,
    // that slot is empty again after the failure and the play state gets null instead.
    Creature* previousPlayer = g_gameState.player;
    Creature* c = TakeSlot();
    if (!c) {
        VX_WARNING("creature manager: all %d creatures are in use; creation refused", (int)poolCount_);
        return nullptr;
    }
    CreatureCreate(c, characterIndex, isPlayer, SlotOf(c));
    // Success is judged by this flag alone. The creature joins the list only afterwards, so the
    // passes never meet one that is half made.
    if (c->flags2 & CREATURE_CREATED) {
        Append(&creatures, c);
        return c;
    }
    CreatureDestroy(c);
    ReturnToPool(c);
    // A failed player creation does not leave the play state naming the slot.
    if (isPlayer) g_gameState.player = previousPlayer == c ? nullptr : previousPlayer;
    return nullptr;
}

Creature* CreatMan::CreateAt(ModuleGroup* group, const VuVec& position, u16 heading, s32 characterIndex,
                             const char* script) {
    // A spawn point that is not a number places nothing: the creature is
    // not made at all rather than left where its pool slot was.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
        VX_WARNING("creature manager: a creature's spawn point is not a number; creation refused");
        return nullptr;
    }
    Creature* c = CreateCreature(characterIndex, 0);
    // Placed before it joins the group, so the group never holds a creature without a position.
    // With a full pool there is no creature and the group stays untouched.
    if (c) CreatureSpawnAt(c, position, heading, script, nullptr, nullptr, 1);
    if (group && c) group->AddCreature(c);
    return c;
}

Creature* CreatMan::CreateOnSpline(ModuleGroup* group, const SpecialEntry* spline, s32 point, s32 characterIndex,
                                   const char* script) {
    if (!spline || spline->pointCount < 2) return nullptr;
    if (point < 0) point = 0;
    // The heading needs a following point, so the last usable index is the count less 2: with 5
    // points, asking for point 4 gives 3, and the creature faces from point 3 to point 4.
    if (point > spline->pointCount - 2) point = spline->pointCount - 2;
    const VuVec a = VuVec::FromVxVec(*SpecialEntryPoint(spline, (u32)point));
    const VuVec b = VuVec::FromVxVec(*SpecialEntryPoint(spline, (u32)point + 1));
    // The x difference goes first, so a segment running along +z gives heading 0.
    return CreateAt(group, a, VxAngAtan2(b.x - a.x, b.z - a.z), characterIndex, script);
}

// Cuts every tie to the creature before its memory can be reused. With freeNow set it is handed to
// FreeLater, so it usually outlives this call; with 0 the caller must destroy it and return it to
// the pool. The player is refused by the queue either way, so its caller must do the same.
void CreatMan::RemoveCreature(Creature* c, u8 freeNow) {
    if (!c) return;
    // The sweep's cursors move past it (the second starts again when the
    // first moves).
    if (perception.a == c) perception.a = c->next, perception.b = nullptr;
    if (perception.b == c) perception.b = c->next;
    // The cursors have to move while next is still valid, because Unlink further down sets it to
    // null.
    if (lineOfSightCursor == c) lineOfSightCursor = c->next;
    const s32 slot = SlotOf(c);
    // First what the others hold about the creature, then what it holds about them: for slot 3,
    // bit 3 is cleared in every set and relations[3] becomes 0. The next creature in that slot
    // starts with no relations.
    for (RelationBits& set : relations)
        if (set.count && slot >= 0 && slot < CREATMAN_MASK_SLOTS) set.words[0] &= ~(1ull << slot);
    if (slot >= 0 && slot < CREATMAN_RELATION_SETS && relations[slot].count) relations[slot].words[0] = 0;
    // Nobody targets it, knows it or holds it from now on: its slot is
    // handed out again once it is freed.
    const AiBody* self = &c->aiBody;
    for (Creature* k = creatures.first; k; k = k->next) {
        if (k == c) continue;
        if (k->lastAttacker == c) k->lastAttacker = nullptr;
        if (k->captor == c) k->captor = nullptr;
        // Leave runs while the target is still set, because the target's ring is found through it;
        // the next line clears a target that is still there afterwards.
        if (k->attack.attackTarget == self) attackSlots.Leave(&k->attack);
        if (k->attack.attackTarget == self) k->attack.attackTarget = nullptr;
        if (k->ai.opponent == self) k->ai.opponent = nullptr, k->ai.opponentRange = 0.0f;
        if (k->ai.nearestOpponent == self) k->ai.nearestOpponent = nullptr;
        if (slot >= 0 && slot < CREATMAN_MASK_SLOTS) k->creatureMask &= ~(1ull << slot);
        // The held body is tested for null first, so a creature holding no body does not match one
        // that has no active body. The two lines after the drop clear pointers that may still be
        // left.
        if (k->heldObj == &c->body.physObj || (k->heldBody && k->heldBody == c->body.rigidBody()))
            CreatureDropHeld(k, 0);
        if (k->heldObj == &c->body.physObj) k->heldObj = nullptr, k->heldBody = nullptr;
        if (k->thrownObj == &c->body.physObj) k->thrownObj = nullptr, k->thrownBody = nullptr, k->thrownIgnoreTime = 0.0f;
    }
    // It may have been unlinked before, and Unlink would lower the count a second time.
    if (InList(creatures, c)) Unlink(&creatures, c);
    // Its attackers lose their slots and it leaves the ring it was in.
    attackSlots.RemoveCreature(&c->attack);
    SquadRemove(c);
    // Members it led leave the squad with it. The next member is read first because SquadRemove
    // clears squadNext.
    for (Creature* m = squadFirst; m;) {
        Creature* next = m->squadNext;
        if (m->leader == c) SquadRemove(m);
        m = next;
    }
    for (ModuleGroup& g : groups)
        if (g.nameHash) g.RemoveCreature(c);
    // Cut-scenes and missions hear of it last: nothing in the manager's lists refers to it any
    // more, but its memory can still be read.
    UnbindActor(c);
    NotifyCreatureRemoved(c);
    if (freeNow) FreeLater(c);
}

void CreatMan::UnbindActor(Creature* c) {
    if (g_shellFx.cutSceneUnbindCreature) g_shellFx.cutSceneUnbindCreature(c);
}

void CreatMan::NotifyCreatureRemoved(Creature* c) {
    if (g_shellMission.creatureRemoved) g_shellMission.creatureRemoved(c);
}

// A creature already queued is not entered again, so it cannot be destroyed twice. Places fill
// from the front without gaps. Once all are taken, the creature is destroyed at once.
void CreatMan::FreeLater(Creature* c) {
    if (!c || CreatManIsPlayer(c)) return;
    for (Creature*& p : pendingFree) {
        if (p == c) return;
        if (!p) {
            p = c;
            return;
        }
    }
    CreatureDestroy(c);
    ReturnToPool(c);
}

void CreatMan::FreePending() {
    for (Creature*& p : pendingFree) {
        // The first empty place ends the walk, because FreeLater leaves no gaps before it.
        if (!p || CreatManIsPlayer(p)) break;
        CreatureDestroy(p);
        ReturnToPool(p);
    }
    for (Creature*& p : pendingFree) p = nullptr;
}

void CreatMan::RemoveAllButPlayer() {
    Creature* c = creatures.first;
    while (c) {
        Creature* next = c->next;
        if (!CreatManIsPlayer(c)) {
            // Passing 0 keeps the creature out of the queue, since it is destroyed on the next
            // lines. Nobody else may be walking the list at this time.
            RemoveCreature(c, 0);
            CreatureDestroy(c);
            ReturnToPool(c);
        }
        c = next;
    }
}

// A non-zero nameHash is what marks a group as taken, so inUse must not be 0: the group would
// still count as free and be handed out again by the next call.
ModuleGroup* CreatMan::NewGroup(u32 a, u32 inUse, u32 c) {
    for (ModuleGroup& g : groups) {
        if (g.nameHash) continue;
        g.typeHash = a;
        g.nameHash = inUse;
        g.managerWord2 = c;
        return &g;
    }
    return nullptr;
}

// All squads share one list and are told apart by the leader pointer. Removing the creature first
// keeps it in the list once when it changes leader. Nobody can lead itself.
void CreatMan::SquadAdd(Creature* c, Creature* leader) {
    if (!c || !leader || c == leader) return;
    SquadRemove(c);
    c->leader = leader;
    c->squadNext = squadFirst;
    squadFirst = c;
}

// Walking the links and not the members lets the head be removed like any other. The creature's
// own pointers are cleared even if it was in no squad.
void CreatMan::SquadRemove(Creature* c) {
    if (!c) return;
    for (Creature** p = &squadFirst; *p; p = &(*p)->squadNext)
        if (*p == c) {
            *p = c->squadNext;
            break;
        }
    c->leader = c->squadNext = nullptr;
}

void CreatMan::DropAllHeld(const CreatureList& list) {
    for (Creature* c = list.first; c; c = c->next) CreatureDropHeld(c, 0);
}

void CreatMan::EnterLevel(LevelRecord*, u8**, u8**) {
    // Covers creatures that exist before the level is entered, such as the player made in the
    // constructor.
    for (Creature* c = creatures.first; c; c = c->next) CreatureLookUpEffects(c);
    CreatureEggShieldsLookUp();
}

int CreatMan::ReleaseModel(void* model, int flag) {
    for (Creature* c = creatures.first; c; c = c->next)
        ReleaseInstancesOfSet(&c, 1, flag ? 1 : 0, static_cast<const AnimSet*>(model));
    return 1;
}

// The bit lasts for one step: a target point has to be set again in each step to count.
void CreatMan::PreStep() {
    for (Creature* c = creatures.first; c; c = c->next) c->flags3 &= ~CREATURE_TARGET_POINT_SET;
}

void CreatMan::PostStep() {
    for (Creature* c = creatures.first; c; c = c->next) CreaturePostStep(c);
}

void CreatMan::QuickCastPass() {
    for (Creature* c = creatures.first; c; c = c->next) CreatureQuickCastRegister(c);
}

void CreatMan::FindResetZones() {
    // The flag is set only when a zone is found, so a level without any is searched again on every
    // call.
    if (zoneFlags & CREATMAN_ZONES_FOUND) return;
    edgeOfWorld = LevelFindSpecialEntry("EdgeOfTheWorld");
    if (edgeOfWorld && edgeOfWorld->pointCount > 0) {
        VuVec lo = VuVec::FromVxVec(*SpecialEntryPoint(edgeOfWorld, 0)), hi = lo;
        for (u32 i = 1; i < edgeOfWorld->pointCount; ++i) {
            const VuVec p = VuVec::FromVxVec(*SpecialEntryPoint(edgeOfWorld, i));
            lo = VuVec(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = VuVec(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
        // The centre of the box around all the points and not their average: x values of 10, 20
        // and 60 give 35, however many points lie on one side.
        worldCentre = VuVec((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f);
        worldCentre.w = lo.w;
    }
    // Names count from 1 and the arrays from 0. The first missing number ends the search, so with
    // Reset_1, Reset_2 and Reset_4 only two zones are kept. A zone may lack its bounds, which are
    // then null.
    for (int i = 1; i <= CREATMAN_RESET_ZONES; ++i) {
        const SpecialEntry* points = FindEntry("Reset_%i", i);
        if (!points) break;
        resetPoints[i - 1] = points;
        resetBounds[i - 1] = FindEntry("Reset_%i_Bounds", i);
        zoneFlags |= CREATMAN_ZONES_FOUND;
    }
    // The fall reset reads the zones through the creature senses' table.
    for (int i = 0; i < CREATMAN_RESET_ZONES; ++i) {
        g_creatureZones[i] = resetBounds[i];
        g_creatureZoneOutlines[i] = resetPoints[i];
    }
}

// The dormant creatures whose time is up: a vehicle goes up in flames, the
// player is left down for its death sequence, any other is removed.
void CreatMan::RemoveExpired() {
    for (Creature* c = creatures.first; c;) {
        // Read before the creature is handled, because removing it clears its links.
        Creature* next = c->next;
        if (CreatureDormantUpdate(c)) {
            if (c->flags & CREATURE_VEHICLE_FORM) {
                ExplosionRequest x;
                x.Reset();
                x.SetType(EFX_GENERIC_MAX);
                x.position = CreatureGetPosition(c);
                x.side = 2;
                x.AddParticle(PFX_DEBRIS, nullptr);
                x.AddParticle(PFX_CAREXPLODETYRES1, nullptr);
                DetonateExplosion(&g_explosionRing, &x);
            }
            if (CreatManIsPlayer(c)) c->flags2 |= CREATURE_DEAD;
            else RemoveCreature(c, 1);
        }
        c = next;
    }
}

void CreatMan::UpdatePerception() { perception.Update(creatures.first); }

// One probe a frame, for the next creature that needs one: what blocks a
// stuck robot's way, or else what a lifting robot could pick up.
void CreatMan::UpdateLineOfSight() {
    if (!creatures.first) {
        lineOfSightCursor = nullptr;
        return;
    }
    // The walk starts where the last frame stopped and wraps at the end of the list; meeting the
    // start again means nobody needed a probe. The cursor is left on the creature after the probed
    // one, so everyone gets a turn.
    Creature* start = lineOfSightCursor ? lineOfSightCursor : creatures.first;
    Creature* c = start;
    do {
        const bool probed = CreatureLineOfSightProbe(c);
        c = c->next ? c->next : creatures.first;
        if (probed) break;
    } while (c != start);
    lineOfSightCursor = c;
}

void CreatMan::UpdateRadar() { CreaturesUpdateRadar(creatures.first); }

Creature* CreatMan::NearestCreature(const VuVec& point, f32 startDistSq) const {
    return CreatureNearest(creatures.first, point, startDistSq);
}

void CreatMan::UpdateGroup(ModuleGroup* g) {
    if ((g->flags & MODULE_GROUP_DESPAWN_FAR) && g_gameState.player) {
        const VuVec p = CreatureGetPosition(g_gameState.player);
        for (Creature* m : g->members) {
            if (!m) continue;
            const VuVec d = CreatureGetPosition(m).Sub(p);
            if (d.LengthSq() >= CREATMAN_DESPAWN_RANGE_SQ && !PointVisibleToPlayer(CreatureGetPosition(m), 0)) {
                RemoveCreature(m, 1);
                // Removing a creature also takes it out of this group's members, so the walk must
                // not go on. At most one creature is dropped per call and the others follow in
                // later ones.
                break;
            }
        }
    }
    // Vehicle forms made or swapped since keep the group's family.
    if (g->collisionFamily)
        for (Creature* m : g->members) {
            const VehicleForm* f = m && (m->flags & CREATURE_HAS_VEHICLE_FORM) ? CreatureGetVehicleForm(m) : nullptr;
            if (RigidBody* b = f ? f->GetBody() : nullptr; b && b->geom) b->geom->family = g->collisionFamily;
        }
    if (g->flags & MODULE_GROUP_MAX_ENERGY) g->ApplyMaxEnergy();
    if (g->flags & MODULE_GROUP_ENERGY_THRESHOLD) g->ApplyMinEnergy();
    if (g->flags & MODULE_GROUP_ENERGY) g->ApplyEnergy();
}

void CreatMan::Draw() {
    DrawCreatures(0);
    for (DroneVehicle* d = dronesFirst; d; d = d->next) CreatureDroneHealthBar(d);
}

void CreatMan::DrawCreatures(u32 passFlags) {
    if (!g_creatManLinks.draw) return;
    // A creature is drawn only while its character is loaded and it is both active and counted.
    // Without the draw link nothing is drawn.
    for (Creature* c = creatures.first; c; c = c->next)
        if (c->characterDef && c->characterDef->loadState == CHARACTER_LOADED && (c->aiBody.flags2 & CREATURE_AI_ACTIVE) &&
            (c->flags2 & CREATURE_COUNTED))
            g_creatManLinks.draw(c, passFlags);
}

void CreatMan::Reset() {
    // Comes before the perception and the attack slots are reset, as removing a creature still
    // works through both.
    RemoveAllButPlayer();
    perception = CreaturePerception{};
    lineOfSightCursor = nullptr;
    if (g_creatManFreeOnReset) FreePending();
    pendingFree[0] = nullptr;
    attackSlots.Reset();
    for (Creature* c = creatures.first; c; c = c->next) {
        // Only the player can still be listed here. Its own links must be cleared along with the
        // slot table, or they would name slots of a table that has been emptied.
        c->attack.attackSlot = c->attack.attackersHead = CREATURE_ATTACK_SLOT_NONE;
        c->attack.attackTarget = nullptr;
    }
}

// The player's position and the frame rate, drawn every frame while their
// debug options are on. The lowest rate holds until its option goes off.
void CreatMan::DrawDebugText() {
    static f32 lowest = FLT_MAX;
    char text[96];
    Creature* p = g_gameState.player;
    if (DebugOptionTest(4) && p) {
        const VuVec at = CreatureGetPosition(p);
        std::snprintf(text, sizeof text, "Player Coords X:(%0.2f) Y:(%0.2f) Z:(%0.2f)", at.x, at.y, at.z);
        DrawShadowedText(55.0f, 460.0f, 0xff00ffffu, 0, text, 0.85f);
    }
    if (!DebugOptionTest(3)) {
        lowest = FLT_MAX;
        return;
    }
    // A frame time of 0.02 gives 50; a frame time of 0 gives 0 instead of a division by zero.
    const f32 actual = GameFrameTime > 0.0f ? 1.0f / GameFrameTime : 0.0f;
    lowest = std::min(lowest, actual);
    std::snprintf(text, sizeof text, "FPS Actual:(%0.1f), FPS Min:(%0.1f)", actual, lowest);
    DrawShadowedText(55.0f, 480.0f, 0xff00ff00u, 0, text, 0.85f);
}

// ------------------------------------------------------------ player swap

void PlayerSwapPoll() { PlayerSwapStep(CharacterBGLoaderGet()); }

// Called over and over, it takes a swap through its stages. While loads or unloads are queued it
// posts a job; on a later call, with the job done and both counts at 0, it makes the new player.
// With no swap asked for, SwapPlayer returns at once because the name is null.
void PlayerSwapStep(CharacterBGLoader* l) {
    if (!l) return;
    Creature* p = g_gameState.player;
    if (p && (p->flags & CREATURE_STATE_LOCK) && l->busy.load()) l->cancel.store(1);
    // Everything below touches the loader's queue or the characters, so it waits for a later call
    // while a job is still at work.
    if (g_characterJobRunning.load() || l->busy.load()) return;
    if (l->loadCount == 0 && l->unloadCount == 0) {
        SwapPlayer(l);
        // What was asked for while the job ran is posted as a job of its own.
        if (!CharacterBGTakeDeferred(l)) return;
    }
    // Drawn before the job is posted, so the empty frames have been asked for before any character
    // is unloaded.
    if (g_renderEmptyFrames) g_renderEmptyFrames(2);
    // Without a posted job the wait below could have nothing to end it.
    if (!CharacterBGPost(l)) return;
    // The job may hand a call to the main thread while it unloads: serve it.
    while (!g_characterUnloadsDone.load()) VxBGWaitStep();
}

void SwapPlayer(CharacterBGLoader* l) {
    if (!l || !l->swapName || !g_creatMan) return;
    CharacterDefTable* table = CharacterDefTableGet();
    const int newIndex = table ? CharacterDefIndex(table, l->swapName) : -1;
    Creature* old = g_gameState.player;
    // Taken before the old player is destroyed, so the new one can stand in the same place. With
    // no old player the identity matrix puts it at the origin.
    const VuMtx m = old ? CreatureGetMatrix(old) : VxMtxIdentity;
    LevelRecord* record = g_currentLevel;
    // Must be read before the record's start character is overwritten a few lines down.
    g_playerSwapPreviousIndex = record && record->startCharacter && table ? CharacterDefIndex(table, record->startCharacter) : -1;
    g_playerSwapNewIndex = newIndex;
    // The record keeps the definition's own name: the loader's copy is
    // written again by the next swap.
    const CharacterDef* def = newIndex >= 0 ? CharacterDefGet(table, newIndex) : nullptr;
    if (record && def && def->name) record->startCharacter = def->name;
    if (old) {
        // The free queue refuses the player, so it is destroyed and returned here. Doing that
        // before the new one is made frees a slot, and the swap works even when the pool was full.
        g_creatMan->RemoveCreature(old, 1);
        CreatureDestroy(old);
        g_creatMan->ReturnToPool(old);
    }
    // Cleared first, so that CreateCreature does not save the destroyed player and put it back if
    // the creation fails.
    g_gameState.player = nullptr;
    Creature* c = newIndex >= 0 ? g_creatMan->CreateCreature(newIndex, 1) : nullptr;
    g_gameState.player = c;
    if (c) CreatureTeleport(c, m, 1, 0);
    else VX_WARNING("player swap: no player could be made of %s", l->swapName);
    // Cleared after a failure as well, so a swap that cannot succeed is not tried again on every
    // call. The warning above still needs the name.
    l->swapName = nullptr;
}

void CreatManRegister() {
    // The factory supplies memory of the given size and the manager is built in place there, while
    // its pools come from the level heap through cursor and end.
    ThingFactoryRegister(MODULE_CREATURE_MANAGER, sizeof(CreatMan), [](void* memory, u8** cursor, u8** end, u32) -> thing* {
        return new (memory) CreatMan(cursor, end);
    });
}

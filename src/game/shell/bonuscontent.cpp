// Bonus content.
//
// Three lists of extras (158 images, 7 movies, 5 characters; character slot
// i stands for classic skin i), filled by the BonusContent blocks of the main
// configuration file: "Begin kind list" makes an item of the kind's class in
// the list's first empty slot, the lines up to "End" fill it. A full list, an
// unknown kind or list word makes nothing, and the lines up to "End" then
// find no item. Items are never removed; a second block fills the slots
// left.
//
// Items unlock three ways: a counter reaching an item's value (sub-missions,
// GABI rewards, shields of either side, replays, Vyrium cubes; only the item
// whose value equals the new count, so a value the counter has passed is not
// unlocked by later counting), a named mission completed, or both missions
// of a multi item. An unlock marks the item new until the frontend's pages
// clear the marks. Counted GABI, shield and cube unlocks also show the
// "BonusUnlocked" window and play "pickup_medal".
//
// Save chunk 10 holds the list count, per list its slot count and the record
// of each filled slot (no slot index: it reads back only against the same
// configuration), then the counter version and the counters. The reader
// takes the records of the first min(count, list size) slots of each list it
// knows and only the counters its version has; every field is checked
// against the chunk before anything is changed.
#include "game/shell/bonuscontent.h"

#include <new>

#include "game/shell/altskins.h"
#include "game/shell/configfile.h"
#include "game/shell/guihooks.h"
#include "game/shell/levelheap.h"
#include "game/shell/savedata.h"
#include "game/shell/shellhooks.h"
#include "pc/audio.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

// Made by the first call to BonusContentGet in memory from LevelHeapAlloc. Code here goes through
// BonusContentGet and tests the result, as it is null when that allocation fails.
BonusContent* g_bonus = nullptr;
GuiWindow* g_unlockedWindow = nullptr;  // "BonusUnlocked", found once

constexpr int kLanguageEnglish = 1;
constexpr int kLanguageUsEnglish = 18;

struct KindRow {
    const char* word;
    u32 kind;
};
// Words are compared with case ignored. A new counted kind needs a row here, a case in
// BonusItem::Create and one in CounterOf; without the last, AddProgress returns before it counts
// anything.
const KindRow kKinds[] = {
    {"Submission", BONUS_KIND_SUBMISSION},   {"GABI", BONUS_KIND_GABI},
    {"Shield", BONUS_KIND_SHIELD},           {"LumrShield", BONUS_KIND_LUMR_SHIELD},
    {"MrviShield", BONUS_KIND_MRVI_SHIELD},  {"Missions", BONUS_KIND_MISSIONS},
    {"MultiMissions", BONUS_KIND_MULTI_MISSIONS}, {"ReplayMissions", BONUS_KIND_REPLAY_MISSIONS},
    {"VyriumCubes", BONUS_KIND_VYRIUM_CUBES},
};

// The counter a counted kind advances, -1 for the named kinds.
int CounterOf(u32 kind) {
    // The result indexes the counters array, which Write saves in index order. Renumbering would
    // make existing saves load into the wrong counters, and version 1 saves carry only indexes 0
    // to 4, so a new counter belongs at the end.
    switch (kind) {
        case BONUS_KIND_SUBMISSION: return 0;
        case BONUS_KIND_SHIELD: return 1;
        case BONUS_KIND_LUMR_SHIELD: return 2;
        case BONUS_KIND_MRVI_SHIELD: return 3;
        case BONUS_KIND_GABI: return 4;
        case BONUS_KIND_REPLAY_MISSIONS: return 5;
        case BONUS_KIND_VYRIUM_CUBES: return 6;
        default: return -1;
    }
}

// The other counted kinds unlock silently: sub-missions, replays and the two one-sided shield
// kinds. Their items still get the new mark.
bool Notifies(u32 kind) {
    return kind == BONUS_KIND_GABI || kind == BONUS_KIND_SHIELD || kind == BONUS_KIND_VYRIUM_CUBES;
}

// Asked on every Reset of a movie item: under any language but these two, movies start out
// unlocked.
bool MoviesUnlockedByLanguage() {
    int language = VxGetLanguage();
    return language != kLanguageEnglish && language != kLanguageUsEnglish;
}

// The classic skin of a character-list item.
void MarkSkinOf(const BonusItem* item, bool on) {
    // Only the unlocked mark is written here; whether the skin is in use is left as it was. The
    // item must already sit in its slot, since IndexOf finds the skin number by searching the
    // list, and an item not found there changes nothing.
    if (!item || item->list != BONUS_LIST_CHARACTER) return;
    BonusContent* bc = BonusContentGet();
    s32 i = bc ? bc->IndexOf(item) : -1;
    if (i >= 0 && i < ALTERNATE_SKINS) g_alternateSkins[i].unlocked = on ? 1 : 0;
}

void ShowUnlocked() {
    // The lookup is repeated on each unlock until the window is found, then the pointer is kept. A
    // missing GUI hook or window skips only the display; the sound is played either way.
    if (!g_unlockedWindow && g_shellGui.findWindow) g_unlockedWindow = g_shellGui.findWindow("BonusUnlocked");
    if (g_unlockedWindow && g_shellGui.windowShow) g_shellGui.windowShow(g_unlockedWindow, 1);
    AudioPlayNameAt("pickup_medal", nullptr);
}

// ---- the configuration block --------------------------------------------------------

const char* Word(VxFPar* p) { return ConfigNextWord(p) ? p->word : nullptr; }

// Items keep the returned pointer long after the parser has moved on to other words, so the text
// goes through ConfigStringStore instead of pointing at p->word. A line with no further word gives
// null.
const char* Stored(VxFPar* p) {
    const char* w = Word(p);
    return w ? ConfigStringStore(w) : nullptr;
}

void CmdBegin(VxFPar* p, void*) {
    BonusContent* bc = BonusContentGet();
    if (!bc) return;
    // Dropped before anything can fail, so that after a bad Begin the following lines find no item
    // instead of overwriting the previous one.
    bc->current = nullptr;
    char kindWord[64] = {};
    // Copied because Word returns the parser's own p->word, and the list word is read next. The
    // kind is still needed afterwards for the lookup and the warning.
    if (const char* w = Word(p)) VxStrNCpy(kindWord, w, (int)sizeof kindWord);
    const char* listWord = Word(p);
    u32 list = 0;
    if (listWord) {
        if (VxStrICmp(listWord, "Image") == 0) list = BONUS_LIST_IMAGE;
        else if (VxStrICmp(listWord, "Movie") == 0) list = BONUS_LIST_MOVIE;
        else if (VxStrICmp(listWord, "Character") == 0) list = BONUS_LIST_CHARACTER;
    }
    // Zero means no match for both list and kind, so no constant of either may be 0.
    u32 kind = 0;
    for (const KindRow& k : kKinds)
        if (VxStrICmp(kindWord, k.word) == 0) kind = k.kind;
    if (!list || !kind) {
        ConfigWarn(p, "BonusContent Begin \"%s\" \"%s\": no such kind or list; no item made", kindWord,
                   listWord ? listWord : "");
        return;
    }
    bc->current = bc->AddItem(list, kind);
    if (!bc->current) ConfigWarn(p, "BonusContent Begin: the list is full; no item made");
}

void CmdName(VxFPar* p, void*) {
    BonusContent* bc = BonusContentGet();
    if (bc && bc->current) bc->current->displayName = Stored(p);
}

void CmdMission(VxFPar* p, void*) {
    BonusContent* bc = BonusContentGet();
    if (!bc || !bc->current) return;
    BonusItem* named = bc->current->AsNameItem();
    if (!named) return;
    // The text is read and stored only once an item that takes names is known. AddName returns 2
    // when both names of a multi item are taken; a plain mission item returns 0 each time, and a
    // later line replaces the earlier name.
    const char* text = Stored(p);
    if (named->AddName(text) == 2) ConfigWarn(p, "BonusContent: a third mission name is dropped");
}

void CmdCount(VxFPar* p, void*) {
    BonusContent* bc = BonusContentGet();
    if (!bc || !bc->current) return;
    // All the count keywords end here, so the keyword does not choose the counter. The kind given
    // at Begin does: a CubeCount line inside a GABI item sets the GABI value. Items without a
    // value ignore the line.
    BonusValueItem* v = bc->current->AsValueItem();
    if (v) v->value = VxFParGetInt(p);
}

void CmdEnd(VxFPar*, void*) {
    BonusContent* bc = BonusContentGet();
    if (!bc || !bc->current) return;
    bc->current->Finish();
    bc->current = nullptr;
}

void CmdEndBlock(VxFPar* p, void*) {
    if (BonusContent* bc = BonusContentGet()) {
        // An item whose End is missing is closed here without Finish. The new marks are then
        // cleared on all three lists, not just on this block's items, so nothing unlocked up to
        // now shows as new.
        bc->current = nullptr;
        bc->ClearNewMarks();
    }
    // Undoes the push made by BonusContentRead, returning the parser to the commands it had before
    // the block.
    VxFParPopCommands(p);
}

// Character and Mission are two spellings of one command. The null pair ends the table and must
// stay last.
const VxFParCmd kBlockTable[] = {
    {"Begin", CmdBegin},
    {"Name", CmdName},
    {"Character", CmdMission},
    {"Mission", CmdMission},
    {"MissionCount", CmdCount},
    {"GabiFeatCount", CmdCount},
    {"ShieldCount", CmdCount},
    {"ReplayCount", CmdCount},
    {"CubeCount", CmdCount},
    {"End", CmdEnd},
    {"EndBonusContent", CmdEndBlock},
    {nullptr, nullptr},
};

}  // namespace

// ---- items ------------------------------------------------------------------------------

BonusItem* BonusItem::Create(u32 kind) {
    // The class follows from the kind, and the object is built in place in memory from
    // LevelHeapAlloc. Null comes back for an unknown kind or a failed allocation. The list number
    // is not known here; AddItem sets it afterwards.
    switch (kind) {
        case BONUS_KIND_MISSIONS: {
            void* m = LevelHeapAlloc(sizeof(BonusNameItem), true);
            return m ? new (m) BonusNameItem(kind) : nullptr;
        }
        case BONUS_KIND_MULTI_MISSIONS: {
            void* m = LevelHeapAlloc(sizeof(BonusMultiItem), true);
            return m ? new (m) BonusMultiItem(kind) : nullptr;
        }
        case BONUS_KIND_SUBMISSION:
        case BONUS_KIND_GABI:
        case BONUS_KIND_SHIELD:
        case BONUS_KIND_LUMR_SHIELD:
        case BONUS_KIND_MRVI_SHIELD:
        case BONUS_KIND_REPLAY_MISSIONS:
        case BONUS_KIND_VYRIUM_CUBES: {
            void* m = LevelHeapAlloc(sizeof(BonusValueItem), true);
            return m ? new (m) BonusValueItem(kind) : nullptr;
        }
        default: return nullptr;
    }
}

void BonusItem::SetUnlocked(bool on) {
    if (on) {
        // The new mark is raised only on the change from locked to unlocked. Unlocking again an
        // item the player has already seen leaves it seen.
        if (!(flags & BONUS_FLAG_UNLOCKED)) flags |= BONUS_FLAG_NEW | BONUS_FLAG_UNLOCKED;
    } else {
        flags &= (u8) ~(BONUS_FLAG_NEW | BONUS_FLAG_UNLOCKED);
    }
    MarkSkinOf(this, on);
}

void BonusItem::Reset() {
    // Locking first clears the flags, so a movie unlocked by language goes through the full change
    // and comes out marked new as well.
    SetUnlocked(false);
    if (list == BONUS_LIST_MOVIE && MoviesUnlockedByLanguage()) SetUnlocked(true);
}

void BonusItem::Write(VxFileHandle file) const { VxFileWriteByte(file, flags); }

bool BonusItem::Read(SaveReader* reader, bool apply) {
    // The byte is consumed even when apply is false, which keeps the reader in step for the next
    // record. Applying sets the flags directly, not through SetUnlocked, so the saved new mark is
    // kept and the skin mark is not touched here.
    u8 f = SaveReadU8(reader);
    if (reader->failed) return false;
    if (apply) flags = f;
    return true;
}

bool BonusNameItem::NameEquals(const char* text) const {
    return text && mission && VxStrICmp(mission, text) == 0;
}

int BonusNameItem::AddName(const char* text) {
    mission = text;
    return 0;
}

void BonusValueItem::Write(VxFileHandle file) const {
    // Five bytes in the order BonusValueItem::Read expects, flags and then value. Loading
    // therefore also replaces the value that came from the configuration.
    VxFileWriteByte(file, flags);
    VxFileWriteInt(file, value);
}

bool BonusValueItem::Read(SaveReader* reader, bool apply) {
    u8 f = SaveReadU8(reader);
    u32 v = SaveReadU32(reader);
    if (reader->failed) return false;
    if (apply) {
        flags = f;
        value = (s32)v;
    }
    return true;
}

void BonusMultiItem::Reset() {
    marks[0] = marks[1] = 0;
    if (list == BONUS_LIST_MOVIE && MoviesUnlockedByLanguage()) MarkMission("*");
}

bool BonusMultiItem::NameEquals(const char* text) const {
    if (!text) return false;
    // Either name matches, so completing one of the two missions is enough for FindByName to
    // return the item. The marks then record which one it was.
    for (const char* m : missions)
        if (m && VxStrICmp(m, text) == 0) return true;
    return false;
}

void BonusMultiItem::Write(VxFileHandle file) const {
    // Three bytes: the flags, the number of marks (2) and the marks as bits, the first mission in
    // bit 0. Only the second mission done gives 2, both give 3.
    VxFileWriteByte(file, flags);
    VxFileWriteByte(file, 2);
    VxFileWriteByte(file, (marks[0] ? 1 : 0) | (marks[1] ? 2 : 0));
}

bool BonusMultiItem::Read(SaveReader* reader, bool apply) {
    u8 f = SaveReadU8(reader);
    u8 count = SaveReadU8(reader);
    // one byte of mark bits for each started group of eight, at least one
    u32 bytes = count ? (count + 7u) / 8u : 1u;
    // A count of 2 gives (2 + 7) / 8 = 1 byte and nothing to skip. A count of 9 gives 2 bytes, of
    // which the second is skipped, as only the two lowest bits of the first are used.
    u8 bits = SaveReadU8(reader);
    if (bytes > 1) SaveReaderSkip(reader, bytes - 1);
    if (reader->failed) return false;
    if (apply) {
        flags = f;
        marks[0] = bits & 1;
        marks[1] = (bits >> 1) & 1;
    }
    return true;
}

int BonusMultiItem::AddName(const char* text) {
    // A null text leaves the slot empty, so the next name takes the same place. The result is the
    // index used, or 2 when both are taken.
    for (int i = 0; i < 2; ++i) {
        if (!missions[i]) {
            missions[i] = text;
            return i;
        }
    }
    return 2;
}

void BonusMultiItem::MarkMission(const char* text) {
    if (!text) return;
    // With missions A and B, marking A sets marks[0] and the second loop returns because B is
    // unmarked; marking B later passes both loops and unlocks. An empty name slot is not waited
    // for, so an item with one name needs just that one. The text "*" skips the names and unlocks
    // at once, leaving the marks as they are.
    if (VxStrCmp(text, "*") != 0) {
        for (int i = 0; i < 2; ++i)
            if (missions[i] && VxStrICmp(missions[i], text) == 0) marks[i] = 1;
        for (int i = 0; i < 2; ++i)
            if (missions[i] && !marks[i]) return;
    }
    if (!(flags & BONUS_FLAG_UNLOCKED)) flags |= BONUS_FLAG_NEW | BONUS_FLAG_UNLOCKED;
    if (list == BONUS_LIST_CHARACTER) MarkSkinOf(this, true);
}

// ---- the lists -----------------------------------------------------------------------------

BonusItem* const* BonusContent::Slots(u32 listNumber, s32* size) const {
    // The size is set in every case, also for an unknown list, where 0 keeps the callers' loops
    // from touching the null result.
    switch (listNumber) {
        case BONUS_LIST_IMAGE: *size = BONUS_IMAGES; return images;
        case BONUS_LIST_MOVIE: *size = BONUS_MOVIES; return movies;
        case BONUS_LIST_CHARACTER: *size = BONUS_CHARACTERS; return characters;
        default: *size = 0; return nullptr;
    }
}

BonusItem* BonusContent::AddItem(u32 listNumber, u32 kind) {
    s32 size = 0;
    BonusItem** slots = const_cast<BonusItem**>(Slots(listNumber, &size));
    if (!slots) return nullptr;
    for (s32 i = 0; i < size; ++i) {
        // Slots fill from the front and are not emptied again here, so the order of items in the
        // configuration fixes their index. For characters that index is also the skin number.
        if (slots[i]) continue;
        BonusItem* item = BonusItem::Create(kind);
        if (!item) return nullptr;
        item->list = listNumber;
        slots[i] = item;
        return item;
    }
    return nullptr;
}

BonusItem* BonusContent::GetItem(u32 listNumber, s32 index) const {
    s32 size = 0;
    BonusItem* const* slots = Slots(listNumber, &size);
    // Null has two meanings for the caller: an index outside the list, or a slot that was never
    // filled.
    if (!slots || index < 0 || index >= size) return nullptr;
    return slots[index];
}

s32 BonusContent::IndexOf(const BonusItem* item) const {
    if (!item) return -1;
    s32 size = 0;
    BonusItem* const* slots = Slots(item->list, &size);
    for (s32 i = 0; slots && i < size; ++i)
        if (slots[i] == item) return i;
    return -1;
}

BonusItem* BonusContent::FindByName(u32 kind, const char* text) const {
    // Searches images, then movies, then characters, and stops at the first match. Of two items
    // with the same kind and name, the later one is not reached.
    for (u32 list = BONUS_LIST_IMAGE; list <= BONUS_LIST_CHARACTER; ++list) {
        s32 size = 0;
        BonusItem* const* slots = Slots(list, &size);
        for (s32 i = 0; i < size; ++i)
            if (slots[i] && slots[i]->kind == kind && slots[i]->NameEquals(text)) return slots[i];
    }
    return nullptr;
}

BonusItem* BonusContent::FindByValue(u32 kind, u32 value) const {
    // Same order as FindByName, so when two items of a kind share a value, counting up to it
    // unlocks only the first.
    for (u32 list = BONUS_LIST_IMAGE; list <= BONUS_LIST_CHARACTER; ++list) {
        s32 size = 0;
        BonusItem* const* slots = Slots(list, &size);
        for (s32 i = 0; i < size; ++i)
            if (slots[i] && slots[i]->kind == kind && slots[i]->ValueEquals(value)) return slots[i];
    }
    return nullptr;
}

void BonusContent::UnlockNamed(const char* text) {
    if (!text) return;
    const char* name = nullptr;
    // The prefix may stand anywhere in the text, in any case, and the offsets 10 and 8 are the
    // prefix lengths. "Mission_Hexamar" gives "Hexamar", which is looked up among the multi items;
    // other names are looked up among the single ones. "Character_" is tried first, and a text
    // with neither prefix unlocks nothing.
    if (const char* at = VxStrIStr(text, "Character_"))
        name = at + 10;
    else if (const char* at2 = VxStrIStr(text, "Mission_"))
        name = at2 + 8;
    if (!name) return;
    u32 kind = (VxStrICmp(name, "Hexamar") == 0 || VxStrICmp(name, "HexamarMrvi") == 0) ? BONUS_KIND_MULTI_MISSIONS
                                                                                         : BONUS_KIND_MISSIONS;
    BonusItem* item = FindByName(kind, name);
    if (!item) return;
    if (BonusItem* named = item->AsNameItem()) named->SetUnlocked(true);
    if (BonusMultiItem* multi = item->AsMultiItem()) multi->MarkMission(name);
}

void BonusContent::AddProgress(u32 kind) {
    int c = CounterOf(kind);
    if (c < 0) return;
    // The counter advances whether or not an item waits for the new value. Going from 4 to 5
    // unlocks an item with value 5 but not one with value 3. An item already unlocked returns
    // early, so the window and sound are not repeated.
    counters[c] += 1;
    BonusItem* item = FindByValue(kind, counters[c]);
    if (!item) return;
    BonusValueItem* v = item->AsValueItem();
    if (!v || v->Unlocked()) return;
    v->SetUnlocked(true);
    if (Notifies(kind)) ShowUnlocked();
}

void BonusContent::ClearNewMarks() {
    for (u32 list = BONUS_LIST_IMAGE; list <= BONUS_LIST_CHARACTER; ++list) {
        s32 size = 0;
        BonusItem* const* slots = Slots(list, &size);
        for (s32 i = 0; i < size; ++i)
            if (slots[i]) slots[i]->flags &= (u8)~BONUS_FLAG_NEW;
    }
}

bool BonusContent::HasNew() const {
    for (BonusItem* i : movies)
        if (i && i->IsNew()) return true;
    for (BonusItem* i : images)
        if (i && i->IsNew()) return true;
    return NewCharacterName(0) != nullptr;
}

const char* BonusContent::NewCharacterName(s32 n) const {
    if (n < 0) return nullptr;
    for (BonusItem* i : characters) {
        if (!i || !i->IsNew()) continue;
        // n counts down over new items only. With new items in slots 1 and 3, n = 1 passes over
        // slot 1 and returns the name from slot 3; n = 2 runs off the end and gives null.
        if (n-- == 0) return i->displayName;
    }
    return nullptr;
}

f32 BonusContent::UnlockedFraction(u32 listNumber) const {
    s32 size = 0;
    BonusItem* const* slots = Slots(listNumber, &size);
    // An unknown list counts as complete, unlike a known but empty one. Empty slots are left out
    // of the ratio: 4 items in the 7 movie slots with 1 unlocked give 0.25.
    if (!slots) return 1.0f;
    s32 items = 0, unlocked = 0;
    for (s32 i = 0; i < size; ++i) {
        if (!slots[i]) continue;
        ++items;
        if (slots[i]->Unlocked()) ++unlocked;
    }
    // A list with nothing in it adds nothing to the completion.
    return items ? (f32)unlocked / (f32)items : 0.0f;
}

void BonusContent::ResetAll() {
    for (u32& c : counters) c = 0;
    for (u32 list = BONUS_LIST_IMAGE; list <= BONUS_LIST_CHARACTER; ++list) {
        s32 size = 0;
        BonusItem* const* slots = Slots(list, &size);
        for (s32 i = 0; i < size; ++i)
            if (slots[i]) slots[i]->Reset();
    }
    // Resetting the character items has cleared only the unlocked mark of skins that have an item.
    // This loop also covers skins with no item and takes every skin out of use.
    for (AlternateSkin& s : g_alternateSkins) s.unlocked = s.inUse = 0;
}

void BonusContent::Write(VxFileHandle file) const {
    VxFileWriteByte(file, BONUS_LIST_COUNT_WRITTEN);
    for (u32 list = BONUS_LIST_IMAGE; list <= BONUS_LIST_CHARACTER; ++list) {
        s32 size = 0;
        BonusItem* const* slots = Slots(list, &size);
        // This is the number of slots, not of records that follow. Empty slots write nothing, so
        // the reader must have the same slots filled to stay in step.
        VxFileWriteInt(file, size);
        for (s32 i = 0; i < size; ++i)
            if (slots[i]) slots[i]->Write(file);
    }
    VxFileWriteByte(file, BONUS_COUNTER_VERSION);
    for (u32 c : counters) VxFileWriteInt(file, (int)c);
}

bool BonusContent::Read(SaveReader* reader, bool apply) {
    u8 lists = SaveReadU8(reader);
    for (u32 list = 1; list <= lists; ++list) {
        u32 count = SaveReadU32(reader);
        if (reader->failed) return false;
        s32 size = 0;
        BonusItem* const* slots = Slots(list, &size);
        u32 n = count < (u32)size ? count : (u32)size;
        // Records are applied one by one as they are read, so a failure with apply true leaves the
        // earlier ones changed. To keep a bad chunk from being half loaded, a full pass with apply
        // false has to succeed first.
        for (u32 i = 0; i < n; ++i)
            if (slots[i] && !slots[i]->Read(reader, apply)) return false;
    }
    u8 version = SaveReadU8(reader);
    u32 values[BONUS_COUNTERS] = {};
    // Version 1 holds the first five counters and version 0 none. Counters the save lacks keep
    // their present value, since the loop below copies only as many as were read.
    int read = version >= 2 ? BONUS_COUNTERS : version >= 1 ? 5 : 0;
    for (int i = 0; i < read; ++i) values[i] = SaveReadU32(reader);
    if (reader->failed) return false;
    if (apply)
        for (int i = 0; i < read; ++i) counters[i] = values[i];
    return true;
}

// ---- the object ------------------------------------------------------------------------------

BonusContent* BonusContentGet() {
    // Any caller may be the first, so there is no fixed moment of creation. A failed allocation is
    // not remembered and the next call tries again.
    if (g_bonus) return g_bonus;
    void* m = LevelHeapAlloc(sizeof(BonusContent), true);
    if (!m) return nullptr;
    g_bonus = new (m) BonusContent();
    return g_bonus;
}

void BonusContentForget() {
    // Only the pointers are dropped; nothing is destroyed or freed here. The next BonusContentGet
    // builds an empty object, and the window is looked up again at the next unlock.
    g_bonus = nullptr;
    g_unlockedWindow = nullptr;
}

void BonusContentRead(VxFPar* parser, void*) {
    // The commands are pushed even if the object could not be made. The block's lines are then
    // still consumed up to EndBonusContent, each handler doing nothing without an object, instead
    // of reaching the outer commands.
    if (BonusContent* bc = BonusContentGet()) bc->current = nullptr;
    VxFParPushCommands(parser, kBlockTable);
}

const VxFParCmd* BonusContentKeywordTable() { return kBlockTable; }

void BonusContentInstall() {
    ConfigSetReader(CONFIG_READERS_MAIN, "BonusContent", BonusContentRead);
    // Works on a copy of the current table and fills only entries that are still null, so hooks
    // set earlier by others survive when the whole table is set again.
    ShellSaveHooks h = g_shellSave;
    if (!h.bonusContentCreate) h.bonusContentCreate = [] { BonusContentGet(); };
    if (!h.bonusContentAddProgress)
        h.bonusContentAddProgress = [](int kind) {
            if (BonusContent* bc = BonusContentGet()) bc->AddProgress((u32)kind);
        };
    if (!h.bonusCountersSnapshot)
        h.bonusCountersSnapshot = [](int restore) {
            // A nonzero argument puts the counters back and zero takes the snapshot. Only counters
            // are named in this hook; item flags are not handled in it.
            BonusContent* bc = BonusContentGet();
            if (!bc) return;
            if (restore)
                bc->RestoreCounters();
            else
                bc->SnapshotCounters();
        };
    ShellSetSaveHooks(&h);
}

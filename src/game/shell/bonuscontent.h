#pragma once
// Bonus content: the extras the player unlocks by playing, in three lists
// (gallery images, movies, characters), each extra defined by a BonusContent
// block of the main configuration file with what unlocks it: a named
// mission, a pair of missions, or a count of sub-missions, GABI rewards,
// shields, mission replays or Vyrium cubes. One BonusContent object holds
// the lists, the seven running counters and their snapshot at level entry;
// it travels in the save payload as chunk 10.
#include "game/shell/savedata.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxtypes.h"

struct SaveReader;

constexpr int BONUS_LISTS = 3;
constexpr int BONUS_IMAGES = 158;
constexpr int BONUS_MOVIES = 7;
constexpr int BONUS_CHARACTERS = 5;
constexpr int BONUS_COUNTERS = 7;
constexpr u8 BONUS_LIST_COUNT_WRITTEN = 3;
constexpr u8 BONUS_COUNTER_VERSION = 2;

// List numbers.
constexpr u32 BONUS_LIST_IMAGE = 1;
constexpr u32 BONUS_LIST_MOVIE = 2;
constexpr u32 BONUS_LIST_CHARACTER = 3;

// Unlock kinds (the word after Begin).
enum BonusKind : u32 {
    BONUS_KIND_SUBMISSION = 1,
    BONUS_KIND_GABI = 2,
    BONUS_KIND_SHIELD = 3,
    BONUS_KIND_LUMR_SHIELD = 4,
    BONUS_KIND_MRVI_SHIELD = 5,
    BONUS_KIND_MISSIONS = 6,
    BONUS_KIND_MULTI_MISSIONS = 7,
    BONUS_KIND_REPLAY_MISSIONS = 8,
    BONUS_KIND_VYRIUM_CUBES = 9,
};

// Item flag bits.
constexpr u8 BONUS_FLAG_NEW = 0x1;
constexpr u8 BONUS_FLAG_UNLOCKED = 0x2;

class BonusMultiItem;
class BonusValueItem;

class BonusItem {
public:
    u8 flags = 0;
    u32 kind = 0;
    u32 list = 0;
    const char* displayName = nullptr;

    explicit BonusItem(u32 k) : kind(k) {}
    virtual ~BonusItem() {}
    virtual BonusMultiItem* AsMultiItem() { return nullptr; }
    virtual BonusItem* AsNameItem() { return nullptr; }
    virtual BonusValueItem* AsValueItem() { return nullptr; }
    virtual void SetUnlocked(bool on);
    virtual void Finish() {}
    virtual void Reset();
    virtual bool NameEquals(const char* text) const { return (void)text, false; }
    virtual bool ValueEquals(u32 value) const { return (void)value, false; }
    virtual void Write(VxFileHandle file) const;
    // False when the record runs past the chunk (nothing is then changed).
    virtual bool Read(SaveReader* reader, bool apply);
    virtual int AddName(const char* text) { return (void)text, 0; }

    bool Unlocked() const { return (flags & BONUS_FLAG_UNLOCKED) != 0; }
    bool IsNew() const { return (flags & BONUS_FLAG_NEW) != 0; }

    // A new item of the kind's class in the level heap (16-byte aligned);
    // null for a kind outside 1..9 or a full heap.
    static BonusItem* Create(u32 kind);
};

class BonusNameItem : public BonusItem {
public:
    const char* mission = nullptr;

    explicit BonusNameItem(u32 k) : BonusItem(k) {}
    BonusItem* AsNameItem() override { return this; }
    bool NameEquals(const char* text) const override;
    int AddName(const char* text) override;
};

class BonusValueItem : public BonusItem {
public:
    s32 value = 0;

    explicit BonusValueItem(u32 k) : BonusItem(k) {}
    BonusValueItem* AsValueItem() override { return this; }
    bool ValueEquals(u32 v) const override { return (u32)value == v; }
    void Write(VxFileHandle file) const override;
    bool Read(SaveReader* reader, bool apply) override;
};

class BonusMultiItem : public BonusItem {
public:
    const char* missions[2] = {nullptr, nullptr};
    u8 marks[2] = {0, 0};

    explicit BonusMultiItem(u32 k) : BonusItem(k) {}
    BonusMultiItem* AsMultiItem() override { return this; }
    BonusItem* AsNameItem() override { return this; }
    void SetUnlocked(bool on) override { (void)on; }
    void Reset() override;
    bool NameEquals(const char* text) const override;
    void Write(VxFileHandle file) const override;
    bool Read(SaveReader* reader, bool apply) override;
    int AddName(const char* text) override;
    void MarkMission(const char* text);
};

class BonusContent {
public:
    BonusItem* current = nullptr;
    BonusItem* images[BONUS_IMAGES] = {};
    BonusItem* movies[BONUS_MOVIES] = {};
    BonusItem* characters[BONUS_CHARACTERS] = {};
    u32 counters[BONUS_COUNTERS] = {};
    u32 snapshot[BONUS_COUNTERS] = {};

    BonusItem* AddItem(u32 listNumber, u32 kind);
    BonusItem* GetItem(u32 listNumber, s32 index) const;
    s32 IndexOf(const BonusItem* item) const;
    BonusItem* FindByName(u32 kind, const char* text) const;
    BonusItem* FindByValue(u32 kind, u32 value) const;
    void UnlockNamed(const char* text);
    void AddProgress(u32 kind);
    void ClearNewMarks();
    bool HasNew() const;
    const char* NewCharacterName(s32 n) const;
    f32 UnlockedFraction(u32 listNumber) const;
    void ResetAll();
    void Write(VxFileHandle file) const;
    // Reads chunk 10's data. With apply false it only checks that every
    // field lies inside the reader's chunk; false when one does not.
    bool Read(SaveReader* reader, bool apply);
    void SnapshotCounters() { for (int i = 0; i < BONUS_COUNTERS; ++i) snapshot[i] = counters[i]; }
    void RestoreCounters() { for (int i = 0; i < BONUS_COUNTERS; ++i) counters[i] = snapshot[i]; }

    // The list's slots and their count; null and 0 for another number.
    BonusItem* const* Slots(u32 listNumber, s32* size) const;
};

// The one object, made from the level heap on the first call (null while
// the heap has no room for it).
BonusContent* BonusContentGet();
// Forgets the object (tests, and a heap that was taken back).
void BonusContentForget();

// The BonusContent block of the main configuration file.
void BonusContentRead(VxFPar* parser, void* arg);
const VxFParCmd* BonusContentKeywordTable();

// Plugs the block reader into the main configuration table and fills the
// shell's bonus hooks (creation, progress, the counter snapshot); entries
// already filled are kept.
void BonusContentInstall();

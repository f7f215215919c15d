// missionitemcounter: the count of a mission objective's items.
//
// The counter keeps the actor's fields and commands but replaces its
// frame work: it neither spawns nor runs the base module update, so its
// done and complete flags are never latched; scripts ask "complete". Every
// creature that leaves the creature manager counts (the Module Manager
// tells every live module), unless removals are ignored.
#include "game/missions/actors/missionitemcounter.h"

#include "game/creatures/base/modulegroup.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/modulehooks.h"
#include "vx2api/vxmath/vxscalar.h"

// Holds a count and a total, answers script queries about them and shows the count on the HUD
// panel. The count has three sources: creature removals and other modules' reports go through
// CountOne, script commands add to it directly, and a linked module is polled in Update, which
// overwrites whatever the others left. HandleItemCommand serves both the arguments at build time
// and the messages sent later. The constructor, Release and the HUD hook share g_current, so the
// HUD reads whichever counter that slot names.
MISSION_MODULE_CLASS(MissionItemCounter, MISSION_ITEM_COUNTER_TYPE);

namespace {

constexpr u32 kCmdKind = 0x12150398;
constexpr u32 kCmdIncrement = 0x97b92376;
constexpr u32 kCmdFollowProgress = 0xb323697c;
constexpr u32 kCmdTotal = 0xeccc741e;
constexpr u32 kCmdIgnoreRemovals = 0x15586314;
constexpr u32 kCmdLink = 0x48f49417;
constexpr u32 kCmdShowRemaining = 0x5b4c0924;
constexpr u32 kQueryRatio = 0xb323697c;
constexpr u32 kQueryCount = 0x051fd5b2;  // "DronesDefeated"
constexpr s32 kOtherKind = 3;

struct KindEntry {
    u32 hash;
    s32 kind;
};
// Kind 3 is absent because it is the answer for a word not listed here.
constexpr KindEntry kKinds[] = {{0x48988520, 0}, {0x4e1f3f1d, 1}, {0x6c9ebe15, 2}, {0xf18038b8, 4},
                                {0xeb166c50, 6}, {0x15ba90a6, 7}, {0x5641b1cf, 8}, {0xc202f4b0, 9}};

MissionCurrentModule g_current;

// The value must itself be a name literal: a marked "computer" gives 0, while the same word
// without the mark gives 3.
s32 KindOf(const char* value) {
    if (!value || value[0] != NAME_LITERAL_MARK) return kOtherKind;
    const u32 h = HashFromAtLiteral(value);
    for (const KindEntry& e : kKinds)
        if (e.hash == h) return e.kind;
    return kOtherKind;
}

f32 Number(const char* value) {
    f32 v = 0.0f;
    ArgReadFloatOrMax(value, &v);
    return v;
}

// A total of 0 has nothing to share out: it reads as all counted.
f32 Share(f32 count, u16 total) { return total ? count / (f32)total : 1.0f; }

// Either pointer may be null. With no current counter the outputs keep their old values and the
// result is null.
MissionModule* CurrentForHud(s32* count, s32* total) {
    MissionItemCounter* c = MissionItemCounterCurrent();
    if (c) {
        if (count) *count = c->count;
        if (total) *total = c->total;
    }
    return c;
}

}  // namespace

MissionItemCounter* MissionItemCounterCurrent() { return static_cast<MissionItemCounter*>(g_current.Get()); }

MissionItemCounter::MissionItemCounter() { g_current.Set(this); }

// Resets the count but keeps the total, link and switches that the arguments set. timeLeft is
// written last so that it overrides what the base start leaves there.
void MissionItemCounter::Start() {
    count = 0;
    MissionActor::Start();
    timeLeft = time;
}

void MissionItemCounter::Update() {
    // Looked up by hash every update rather than kept as a pointer, so a linked module that goes
    // away is simply not found, and count and progress then stay as they are.
    MissionModule* linked = linkedHash ? ModuleManager::FindModule(linkedHash, owner) : nullptr;
    if (linked && followProgress) {
        progress = linked->progress;
        // Here the count is what is left, so it falls as the linked module advances. With a total
        // of 10, progress 0.25 gives 7.5 and shows 7. Progress 0.005 gives 9.95, whose fraction is
        // above 0.9, so it shows 10.
        const f32 x = (1.0f - progress) * (f32)total;
        s32 n = CutToInt(x);
        if (VxFmod(x, 1.0f) > 0.9f) ++n;
        count = (u16)n;
    } else if (linked) {
        count = (u16)ActorGroupCount(linked);
        progress = Share((f32)count, total);
    }
    ShowCount();
}

// The subtraction is signed: a count of 5 against a total of 2 shows -3 instead of wrapping.
void MissionItemCounter::ShowCount() { MissionHudItemPanelCount(showRemaining ? (s32)total - (s32)count : (s32)count); }

void MissionItemCounter::Release() {
    // Passing this matters: releasing an older counter leaves a newer current one in place.
    g_current.Clear(this);
    MissionHudSetFlag(kMissionHudItemBit, false);
    MissionHudItemPanelPosition(0.0f);
    MissionActor::Release();
}

void MissionItemCounter::ParseArg(const char* text) {
    const u32 hash = HashFromAtLiteral(text);
    if (HandleItemCommand(text, hash) || HandleSpawnerCommand(text, hash)) return;
    BaseParseArg(text);
}

bool MissionItemCounter::ClassHandleCommand(const char* text, u32 hash) {
    return HandleItemCommand(text, hash) || MissionActor::ClassHandleCommand(text, hash);
}

bool MissionItemCounter::HandleItemCommand(const char* text, u32 hash) {
    if (!text || text[0] != NAME_LITERAL_MARK) return false;
    const char* value = text + NAME_LITERAL_SIZE;
    switch (hash) {
    case kCmdKind:
        itemKind = KindOf(value);
        // Opens with the total held so far, 2 unless set earlier; a later total command updates
        // the panel itself.
        MissionHudItemPanelOpen(itemKind, total);
        return true;
    // No clamp, and the sum is taken modulo 65536, so an increment of -1 turns 3 into 2.
    case kCmdIncrement: count = (u16)(count + (u16)CutToInt(Number(value))); return true;
    case kCmdFollowProgress: followProgress = 1; return true;
    case kCmdTotal: {
        const f32 v = Number(value);
        total = (u16)CutToInt(v);
        // -1 is stored as 65535, but the panel must receive the -1 itself.
        MissionHudItemPanelValue(v == -1.0f ? -1 : (s32)total);
        return true;
    }
    case kCmdIgnoreRemovals: ignoreRemovals = 1; return true;
    // Returns false on purpose of flow: the hash is kept, and the same text still reaches the
    // handlers tried after this one.
    case kCmdLink: linkedHash = HashFromAtLiteral(value); return false;
    case kCmdShowRemaining: showRemaining = 1; return true;
    default: return false;
    }
}

void MissionItemCounter::CountOne() {
    // Widened first so that 65535 + 1 cannot wrap before the comparison. A count already above the
    // total is pulled down to it.
    const u32 n = (u32)count + 1;
    count = (u16)(n > total ? total : n);
}

f32 MissionItemCounter::GetValue(const u32* words) {
    if (!words) return 0.0f;
    switch (words[0]) {
    case kQueryRatio: return Share((f32)count, total);
    case kQueryCount: return (f32)count;
    // Equality, not "at least": 5 of 2 reads as not complete until a removal clamps the count.
    case MISSION_QUERY_COMPLETE: return count == total ? 1.0f : 0.0f;
    default: return 0.0f;
    }
}

void MissionItemCounter::OnCreatureRemoved(Creature*) {
    if (!ignoreRemovals) CountOne();
}

void MissionItemCounter::SendItemCount(MissionModule* m, s32 n, s32 kind) {
    // The type hash must match before the cast below is valid.
    if (!m || m->typeHash != MISSION_ITEM_COUNTER_TYPE || !m->Live()) return;
    MissionItemCounter* c = static_cast<MissionItemCounter*>(m);
    c->total = (u16)n;
    c->itemKind = kind;
    MissionHudItemPanelOpen(kind, c->total);
}

void MissionItemCounterInstall() {
    g_missionModuleHooks.itemCounter = CurrentForHud;
    // Another module's report counts one on the counter it names.
    g_missionModuleHooks.itemCounterCountOne = [](MissionModule* m) {
        if (m && m->typeHash == MISSION_ITEM_COUNTER_TYPE && m->Live()) static_cast<MissionItemCounter*>(m)->CountOne();
    };
}

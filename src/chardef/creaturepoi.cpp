// The creature point-of-interest data.
//
// Both parse functions take their datum from the configuration string
// memory (it lives as long as the definitions that name it) and store its
// address as the activation's handler data. "OBJECT" keeps an object name
// and a window; the special handle is filled when the character loads.
// "GENERAL" keeps an event index and three parameters read by the event's
// own words. A line whose keyword is missing or unknown, and a
// UseAlternateAnim or UseStandardAnim line naming no animation slot, store
// no event (with a warning), so nothing fires for them.
#include "chardef/creaturepoi.h"

#include <cstring>

#include "chardef/charbase.h"
#include "chardef/characterdef.h"
#include "chardef/chargameint.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxtrig.h"

using namespace chargame;

namespace {

// A null on either side counts as no match, so callers may pass Word(p) directly even when the
// line has run out of words.
bool Is(const char* a, const char* b) { return a && b && VxStrICmp(a, b) == 0; }

// A missing hook and a failed allocation both end in the warning and null; the parse functions
// then return without writing to the activation.
void* Datum(u32 size, u32 alignment) {
    const CharGameHooks& h = Hooks();
    void* d = h.configStoreAlloc ? h.configStoreAlloc(size, alignment) : nullptr;
    if (!d) VX_WARNING("no configuration memory for point-of-interest data");
    return d;
}

// Words outside the table are read as numbers, so "NORMALMED" gives 1 and "2.5" gives 2.5.
f32 HitLevel(const char* w) {
    static const struct {
        const char* word;
        f32 level;
    } kLevels[] = {{"SLAMMIN", 0}, {"WEAPONMIN", 0}, {"NORMALMIN", 0}, {"SLAMMED", 1}, {"WEAPONMED", 1},
                   {"NORMALMED", 1}, {"SLAMMAX", 2}, {"WEAPONMAX", 2}, {"NORMALMAX", 2}, {"COMBOMIN", 5},
                   {"COMBOMED", 6}, {"COMBOMAX", 7}};
    for (const auto& l : kLevels)
        if (Is(w, l.word)) return l.level;
    return (f32)VxAtoF(w);
}

// The marker 1234 goes into b only for USE_OLD_HITID; otherwise b keeps the zero set by
// GeneralPoiParse.
void ReadFist(VxFPar* p, GeneralPoiData* d) {
    PoiHitLevelRead(p, d);
    if (Is(Word(p), "USE_OLD_HITID")) d->b = 1234.0f;
}

void ReadShoot(VxFPar* p, GeneralPoiData* d) {
    PoiHitLevelRead(p, d);
    const CharGameHooks& h = Hooks();
    // A missing word, a missing hook and an index outside 0..VFX_NONE-1 all become VFX_NONE. The
    // zeroed field can't serve as "no effect", because index 0 is accepted as an effect.
    auto vfx = [&](const char* w) -> f32 {
        if (!w || !h.vfxRemapIndex) return (f32)VFX_NONE;
        const int i = h.vfxRemapIndex(w);
        return (f32)(i >= 0 && i < VFX_NONE ? i : VFX_NONE);
    };
    d->b = vfx(Word(p));
    d->c = vfx(Word(p));
}

void ReadA(VxFPar* p, GeneralPoiData* d) { d->a = VxFParGetFloat(p); }
void ReadABC(VxFPar* p, GeneralPoiData* d) {
    d->a = VxFParGetFloat(p);
    d->b = VxFParGetFloat(p);
    d->c = VxFParGetFloat(p);
}
void ReadNothing(VxFPar*, GeneralPoiData*) {}

// The phase word comes first and goes into b, because the hit level read after it takes a. An
// unknown word gives 5, while a line without words leaves b at 0, the same as BEGIN.
void ReadFlail(VxFPar* p, GeneralPoiData* d) {
    const char* w = Word(p);
    if (w) {
        if (Is(w, "BEGIN") || Is(w, "START")) d->b = 0.0f;
        else if (Is(w, "END") || Is(w, "FINISH")) d->b = 2.0f;
        else if (Is(w, "MID")) d->b = 1.0f;
        else if (Is(w, "SOLO")) d->b = 3.0f;
        else if (Is(w, "RESET")) d->b = 4.0f;
        else d->b = 5.0f;
    }
    PoiHitLevelRead(p, d);
}

// "LARGE 3 FORCECAMSHAKE" gives a = 2, b = 3, c = 1. A line that ends after the keyword leaves all
// three at zero.
void ReadFloorImpact(VxFPar* p, GeneralPoiData* d) {
    const char* w = Word(p);
    if (!w) return;
    if (Is(w, "SMALL")) d->a = 0.5f;
    else if (Is(w, "MEDIUM")) d->a = 1.0f;
    else if (Is(w, "LARGE")) d->a = 2.0f;
    else if (Is(w, "NONE")) d->a = 0.0f;
    else d->a = (f32)VxAtoF(w);
    d->b = VxFParGetFloat(p);
    d->c = Is(Word(p), "FORCECAMSHAKE") ? 1.0f : 0.0f;
}

void ReadSnapRotate(VxFPar* p, GeneralPoiData* d) {
    // The file gives degrees; the result is a whole number of angle units, bounded to the int
    // range before it goes back into a float.
    d->a = (f32)TruncateClamped(VxFParGetFloat(p) * VX_DEG_TO_ANG, -0x7FFFFFFF, 0x7FFFFFFF);
}

// The words come in the order arm, attack class, character, but are stored in b, c and a. A
// missing character name gives -1, which GeneralPoiRun refuses when it has no creature.
void ReadTransform(VxFPar* p, GeneralPoiData* d) {
    d->b = (f32)BodyPartArmFromName(Word(p));
    d->c = (f32)BodyPartAttackClassFromName(Word(p));
    const char* w = Word(p);
    d->a = w ? (f32)CharacterNameToKind(w) : -1.0f;
}

// Both keywords share event 23, so b tells them apart and a is offset by the same amount: slot 4
// gives a = 6, b = 2 for the alternate and a = 5, b = 1 for the standard animation. The slot is a
// - b.
void ReadAnimSlot(VxFPar* p, GeneralPoiData* d, int alternate) {
    const char* w = Word(p);
    const int slot = CharacterAnimSlotFind(w);
    if (slot < 0) {
        VX_WARNING("%s names no animation slot \"%.32s\"; no event stored",
                   alternate ? "UseAlternateAnim" : "UseStandardAnim", w ? w : "");
        // GeneralPoiParse has already stored event 23 by now, so it must be overwritten for the
        // run side to drop the line.
        d->event = CREATURE_EVENT_NONE;
        return;
    }
    d->a = (f32)(slot + (alternate ? 2 : 1));
    d->b = alternate ? 2.0f : 1.0f;
}
void ReadAlternate(VxFPar* p, GeneralPoiData* d) { ReadAnimSlot(p, d, 1); }
void ReadStandard(VxFPar* p, GeneralPoiData* d) { ReadAnimSlot(p, d, 0); }

void ReadFinishDamage(VxFPar* p, GeneralPoiData* d) {
    d->a = VxFParGetFloat(p);
    // The flags may come in either order, and unknown words are passed over.
    while (const char* w = Word(p)) {
        if (Is(w, "NODAMAGEOPP")) d->b = 1.0f;
        else if (Is(w, "NODAMAGECRE")) d->c = 1.0f;
    }
}

struct Keyword {
    const char* word;
    u32 event;
    void (*read)(VxFPar*, GeneralPoiData*);
};
// GeneralPoiParse takes the first entry that matches. Event numbers must stay below
// CREATURE_ANIM_EVENTS, or GeneralPoiRun drops them.
const Keyword kKeywords[] = {
    {"LEFTFIST", 0, ReadFist},
    {"RIGHTFIST", 1, ReadFist},
    {"SHOOT", 25, ReadShoot},
    {"LEFTFOOT", 2, ReadFist},
    {"RIGHTFOOT", 3, ReadFist},
    {"CARRYPOS", 8, ReadA},
    {"POLEATTACK", 15, ReadABC},
    {"POLESTREAK", 16, ReadNothing},
    {"STREAK1", 17, PoiStreakPhaseRead},
    {"STREAK2", 18, PoiStreakPhaseRead},
    {"STREAK3", 19, PoiStreakPhaseRead},
    {"STREAK4", 20, PoiStreakPhaseRead},
    {"FLAIL", 21, ReadFlail},
    {"COMBOTEXT", 24, ReadA},
    {"MISSILEPOS", 11, ReadA},
    {"MISSILEPOS2", 12, ReadA},
    {"FLOORIMPACT", 9, ReadFloorImpact},
    {"WALLIMPACT", 10, ReadNothing},
    {"LEFTFOOTROTATION", 4, ReadNothing},
    {"RIGHTFOOTROTATION", 5, ReadNothing},
    {"LEFTFOOTPRINT", 6, ReadNothing},
    {"RIGHTFOOTPRINT", 7, ReadNothing},
    {"SLAM", 13, ReadA},
    {"SNAPROTATE", 29, ReadSnapRotate},
    {"Booster", 30, ReadA},
    {"Sparks1", 26, PoiSparksRead},
    {"Sparks2", 27, PoiSparksRead},
    {"Sparks3", 28, PoiSparksRead},
    {"Transform", 22, ReadTransform},
    {"UseAlternateAnim", 23, ReadAlternate},
    {"UseStandardAnim", 23, ReadStandard},
    {"FINISHDAMAGE", 14, ReadFinishDamage},
};

// Events that still go on without a locator matrix.
bool RunsWithoutLocator(u32 e) {
    return e == EVENT_FLAIL || e == EVENT_TRANSFORM || e == EVENT_USEANIM || e == EVENT_COMBOTEXT || e == EVENT_SNAPROTATE;
}

}  // namespace

void PoiHitLevelRead(VxFPar* p, GeneralPoiData* d) {
    const char* w = Word(p);
    if (w) d->a = HitLevel(w);
}

// A missing word leaves a at 0, the same as BEGIN; any word not listed gives 2.
void PoiStreakPhaseRead(VxFPar* p, GeneralPoiData* d) {
    const char* w = Word(p);
    if (!w) return;
    if (Is(w, "BEGIN") || Is(w, "START")) d->a = 0.0f;
    else if (Is(w, "END") || Is(w, "FINISH")) d->a = 1.0f;
    else d->a = 2.0f;
}

void PoiSparksRead(VxFPar* p, GeneralPoiData* d) {
    if (Is(Word(p), "IGNORESPEED")) d->a = 1.0f;
}

void ObjectPoiParse(VxFPar* p, ActivePoi* a) {
    ObjectPoiData* d = static_cast<ObjectPoiData*>(Datum(sizeof(ObjectPoiData), alignof(ObjectPoiData)));
    if (!a || !d) return;
    // Clears the special handle too, which stays zero until the character loads.
    std::memset(d, 0, sizeof *d);
    a->data = (uintptr_t)d;
    const char* w = Word(p);
    const CharGameHooks& h = Hooks();
    d->name = (w && h.configStringStore) ? h.configStringStore(w) : nullptr;
    d->windowStart = VxFParGetFloat(p);
    d->windowEnd = VxFParGetFloat(p);
}

// A null locator is passed on to the hook, unlike in GeneralPoiRun, which drops most events
// without one.
void ObjectPoiRun(AnimInstance*, const VuMtx* locator, uintptr_t user, ActivePoi* a) {
    const CharGameHooks& h = Hooks();
    if (h.creatureDrawLocator) h.creatureDrawLocator(reinterpret_cast<void*>(user), locator, a);
}

void GeneralPoiParse(VxFPar* p, ActivePoi* a) {
    GeneralPoiData* d = static_cast<GeneralPoiData*>(Datum(sizeof(GeneralPoiData), 4));
    if (!a || !d) return;
    // The readers leave fields alone when words are missing, so these zeros are their defaults.
    std::memset(d, 0, sizeof *d);
    a->data = (uintptr_t)d;
    const char* w = Word(p);
    if (w)
        for (const Keyword& k : kKeywords)
            if (Is(w, k.word)) {
                // Set before the reader runs, because a reader may replace it with
                // CREATURE_EVENT_NONE.
                d->event = k.event;
                k.read(p, d);
                return;
            }
    VX_WARNING("GENERAL point of interest without a known event (\"%.32s\"); no event stored", w ? w : "");
    // The cleared datum would otherwise hold event 0, which is EVENT_LEFTFIST.
    d->event = CREATURE_EVENT_NONE;
}

void GeneralPoiRun(AnimInstance* instance, const VuMtx* locator, uintptr_t user, ActivePoi* a) {
    const GeneralPoiData* d = a ? reinterpret_cast<const GeneralPoiData*>(a->data) : nullptr;
    // This also stops CREATURE_EVENT_NONE, which equals the event count, 31.
    if (!d || d->event >= CREATURE_ANIM_EVENTS) return;
    const CharGameHooks& h = Hooks();
    void* creature = reinterpret_cast<void*>(user);
    if (creature) {
        if (!locator && !RunsWithoutLocator(d->event)) return;
        f32* record = h.creatureEventRecord ? h.creatureEventRecord(creature, (int)d->event, a, locator) : nullptr;
        // A flail's parameters are not copied into the record; the hook can still reach them
        // through the activation.
        if (record && d->event != EVENT_FLAIL) record[0] = d->a, record[1] = d->b, record[2] = d->c;
        return;
    }
    // Written as a negated range so that a NaN is refused as well; -1 and 150 are refused, 149
    // passes.
    if (d->event == EVENT_TRANSFORM && !(d->a >= 0.0f && d->a < (f32)CREATURE_NAMED_ROBOTS)) {
        VX_WARNING("Transform event names robot %d, outside 0..%d; refused", (int)d->a, CREATURE_NAMED_ROBOTS - 1);
        return;
    }
    if (h.creatureAnimEventPartMode) h.creatureAnimEventPartMode(locator, a, instance);
}

// Each name must keep its own pair, since GeneralPoiRun casts the activation's data to the type
// GeneralPoiParse stored.
void CreaturePoiRegister() {
    charbaseAddHandlerSet("OBJECT", ObjectPoiParse, ObjectPoiRun);
    charbaseAddHandlerSet("GENERAL", GeneralPoiParse, GeneralPoiRun);
}

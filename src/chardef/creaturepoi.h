#pragma once
// The game's two point-of-interest data handlers: "OBJECT" shows a special
// object of the level's scenes on a locator during a window, "GENERAL" turns
// an animation moment into one of the 31 creature animation events (see
// creaturepoi.cpp). The game registers them with charbaseAddHandlerSet.
#include "chardef/animset.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxmath/vxmtx.h"

struct AnimInstance;

constexpr int CREATURE_ANIM_EVENTS = 31;
// A GENERAL line without a known keyword: no event (the run side drops it).
constexpr u32 CREATURE_EVENT_NONE = 31;

enum CreatureAnimEvent : u32 {
    EVENT_LEFTFIST = 0, EVENT_RIGHTFIST = 1, EVENT_LEFTFOOT = 2, EVENT_RIGHTFOOT = 3,
    EVENT_LEFTFOOTROTATION = 4, EVENT_RIGHTFOOTROTATION = 5, EVENT_LEFTFOOTPRINT = 6, EVENT_RIGHTFOOTPRINT = 7,
    EVENT_CARRYPOS = 8, EVENT_FLOORIMPACT = 9, EVENT_WALLIMPACT = 10, EVENT_MISSILEPOS = 11,
    EVENT_MISSILEPOS2 = 12, EVENT_SLAM = 13, EVENT_FINISHDAMAGE = 14, EVENT_POLEATTACK = 15,
    EVENT_POLESTREAK = 16, EVENT_STREAK1 = 17, EVENT_FLAIL = 21, EVENT_TRANSFORM = 22, EVENT_USEANIM = 23,
    EVENT_COMBOTEXT = 24, EVENT_SHOOT = 25, EVENT_SPARKS1 = 26, EVENT_SNAPROTATE = 29, EVENT_BOOSTER = 30,
};

// Transform events name a creature of the named robot table by index.
constexpr int CREATURE_NAMED_ROBOTS = 150;

struct ObjectPoiData {
    const char* name;
    u32 special[3];      // the VxHSpecial handle, filled at character load
    f32 windowStart;
    f32 windowEnd;
};
static_assert(sizeof(u32) * 3 == 12, "special handle is 12 bytes");

struct GeneralPoiData {
    u32 event;
    f32 a, b, c;
};
static_assert(sizeof(GeneralPoiData) == 16, "general POI datum layout");

void ObjectPoiParse(VxFPar* parser, ActivePoi* activation);
void ObjectPoiRun(AnimInstance* instance, const VuMtx* locator, uintptr_t user, ActivePoi* activation);
void GeneralPoiParse(VxFPar* parser, ActivePoi* activation);
// The run side's common part: the creature named by the user word gets the
// event's parameters in its record; without a creature the event goes to
// the part-mode handler. The creature code acts on the record.
void GeneralPoiRun(AnimInstance* instance, const VuMtx* locator, uintptr_t user, ActivePoi* activation);

// Word readers of GeneralPoiParse: each reads the next word into a.
void PoiHitLevelRead(VxFPar* parser, GeneralPoiData* data);
void PoiStreakPhaseRead(VxFPar* parser, GeneralPoiData* data);
void PoiSparksRead(VxFPar* parser, GeneralPoiData* data);

// Registers "OBJECT" and "GENERAL" (the creature manager's start-up).
void CreaturePoiRegister();

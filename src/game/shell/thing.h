#pragma once
// The thing framework: the base class of every game manager and level
// module, the registry of at most 75 things and the passes over them.
#include "vx2api/vxcore/vxtypes.h"

struct LevelRecord;
struct VxPad;
struct ThingContext;  // the game's controller context, handed through unchanged

constexpr int THING_MAX = 75;
constexpr int THING_TYPE_COUNT = 37;

// Thing types: indexes into the thing-type names.
enum ThingType : s32 {
    QL_THING = 0,
    QL_SUPPORT,
    QL_BASECAM,
    QL_DBUGCAM1,
    QL_DBUGCAM2,
    QL_GAMECAMERA,
    QL_PHYSOBJ,
    QL_BUILDINGFX,
    QL_VEHICLES,
    QL_VEHICLESDD,
    QL_LUMRBODS,
    QL_VEHICLESMANAGER,
    QL_CUTSCENEMANAGER,
    QL_PARTICLETHING,
    QL_SCENEMANAGER,
    QL_CHARACTERMANAGER,
    QL_TARGETMANAGER,
    QL_LEVELMANAGER,
    QL_EFFECTSMANAGER,
    QL_HUB,
    QL_HELP,
    QL_GAMEMANAGER,
    QL_DOWNLOADMANAGER,
    QL_SOUNDMANAGER,
    QL_PROJECTILES,
    QL_PEDESTRIANS,
    QL_DEBUGRADAR,
    QL_BASELEVEL,
    QL_FLOWMANAGER,
    QL_QUICKCASTMANAGER,
    QL_DRAW3DTO2DMANAGER,
    QL_RADARMANAGER,
    QL_MODULE,
    QL_ROADBLOCKS,
    QL_PICKUPMANAGER,
    QL_SWOOSHMANAGER,
    QL_HELPMANAGER,
};

// Skip-flag bits: a set bit leaves the thing out of that pass.
constexpr u32 THING_SKIP_PROCESS = 0x1;
constexpr u32 THING_SKIP_PREPROCESS = 0x2;
constexpr u32 THING_SKIP_PROCESS_PAUSED = 0x4;
constexpr u32 THING_SKIP_POSTPROCESS = 0x8;
constexpr u32 THING_SKIP_PRESTEP = 0x10;
constexpr u32 THING_SKIP_POSTSTEP = 0x20;
constexpr u32 THING_SKIP_DRAW = 0x40;
constexpr u32 THING_SKIP_DRAW2 = 0x100;
constexpr u32 THING_SKIP_DRAWFX = 0x200;
constexpr u32 THING_SKIP_DRAWDISPLAY = 0x400;
constexpr u32 THING_SKIP_ALL = 0x7FF;

// Things live on the level heap and are never freed singly: destroying one
// runs its destructor and nothing else.
class thing {
public:
    s32 type = QL_THING;
    u32 skipFlags = 0;

    virtual ~thing() {}
    virtual void Load(LevelRecord* record, u8** cursor, u8** end) { (void)record, (void)cursor, (void)end; }
    virtual void EnterLevel(LevelRecord* record, u8** cursor, u8** end) { (void)record, (void)cursor, (void)end; }
    virtual void ExitLevel(LevelRecord* record, int flag) { (void)record, (void)flag; }
    virtual int ReleaseModel(void* a, int b) { (void)a, (void)b; return 1; }  // no pass calls it
    virtual void Process(ThingContext* context, VxPad** pads) { (void)context, (void)pads; }
    virtual void PreProcess(ThingContext* context, VxPad** pads) { (void)context, (void)pads; }
    virtual void ProcessPaused(ThingContext* context, VxPad** pads) { (void)context, (void)pads; }
    virtual void PostProcess(ThingContext* context, VxPad** pads) { (void)context, (void)pads; }
    virtual void PreStep() {}
    virtual void PostStep() {}
    virtual void Draw() {}
    virtual void Spare13(int a) { (void)a; }
    virtual void Draw2() {}
    virtual void GlobalInit() {}
    virtual void Reset() {}
    virtual void DrawFx() {}
    virtual void DrawDisplay() {}
    virtual int Spare19(int a, int b) { (void)a, (void)b; return 0; }
    virtual int Spare20() { return 0; }
    virtual void QuickCastPass() {}
};

extern const char* const g_thingTypeNames[THING_TYPE_COUNT];
// The type's name, or "" for a type outside the table.
const char* ThingTypeName(s32 type);

// The registry.
extern thing* g_things[THING_MAX];
extern int g_thingCount;
extern int g_thingPersistentCount;
extern int g_sceneManagerIndex;   // -1 when there is none
extern u8 g_thingTiming[THING_MAX];
extern void* g_thingTimeBar;

void ThingRegister(thing* t);
void ThingsDeleteToPersistent();
void ThingSetSkipFlags(s32 type, u32 bits);
void ThingClearSkipFlags(s32 type, u32 bits);
thing* ThingFind(s32 type);  // the first registered thing of the type

// Passes, in registration order.
void ThingsLoad(LevelRecord* record, u8** cursor, u8** end);
void ThingsEnterLevel(LevelRecord* record, u8** cursor, u8** end);
void ThingsExitLevel(LevelRecord* record, int flag);
void ThingsProcess(ThingContext* context, VxPad** pads, u32 paused);
void ThingsDraw();
void ThingsDraw2();
void ThingsDrawFx();
void ThingsDrawDisplay();
int ThingsReset();   // the number of things reset
void ThingsGlobalInit();
void ThingsQuickCastPass();
void ThingsReleaseSceneBodies();

// The "Timings" selection the debug overlay draws the time bars by (the
// editors' timings editor sets it and the timing switches above).
extern int g_timingsSelection;   // 0 off, 1 system, 2 no things, 3 all things, 4+ a thing
void TimingsInit();

// levelmodule: the level modules and their registration.
//
// BaseLevel::Load runs in a fixed order, all into level memory from the
// load pass's cursor: the level id and the input block, "\Spline.dat" and
// the vehicle-weapon effects, LevelLocal.cfg, the music album, the trigger
// system with its callbacks and "\Triggers", "\Placements", the speech
// table, the building set-up and the route networks, the quick-cast range,
// and the HUD's shared play values. Only one level module exists at a
// time; g_levelModule names it.
#include "game/shell/levelmodule.h"

#include <new>

#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/guihooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/leveldata.h"
#include "game/shell/levellist.h"
#include "game/shell/levelmanager.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/loadhandshake.h"
#include "game/shell/modules.h"
#include "game/shell/placements.h"
#include "game/shell/scorepoints.h"
#include "game/shell/shellhooks.h"
#include "game/shell/speech.h"
#include "game/shell/splinefile.h"
#include "game/shell/vehicleshooks.h"
#include "game/shell/worldhooks.h"
#include "vx2api/vxcore/vxtext.h"

// Set in the constructor, before Load runs, so that hooks called during the load already reach the
// new module.
BaseLevel* g_levelModule = nullptr;

namespace {

constexpr u32 kPlayerLayers = 1;
constexpr u8 kBuildingPlaneBit = 0x2;
constexpr u64 kHudKeptBit = 0x400;
// Time left before the zone text may be shown again; 0 means that no countdown is running. It is a
// file-level value, so both the constructor and EnterLevel reset it.
f32 g_zoneCountdown = 0.0f;

// The loader passes the end by address; a null address becomes a null limit.
u8* Limit(u8** end) { return end ? *end : nullptr; }

bool HudFlag(u64 bits) { return g_shellHud.testFlag && g_shellHud.testFlag(bits); }

VuVec PointW1(const VxVec* p) { return VuVec(p->x, p->y, p->z); }

// Builds the module in memory of sizeof(T) bytes that the factory supplies. T needs a constructor
// without arguments, as the load cursor is not passed on.
template <typename T>
void Register(ThingModule module) {
    ThingFactoryRegister(module, sizeof(T), [](void* memory, u8**, u8**, u32) -> thing* { return new (memory) T(); });
}

}  // namespace

BaseLevel::BaseLevel() {
    type = QL_BASELEVEL;
    skipFlags |= BASELEVEL_SKIP;
    g_levelModule = this;
    g_zoneCountdown = 0.0f;
}

BaseLevel::~BaseLevel() {
    // Drops the spline data together with the module, since it was loaded into this level's
    // memory.
    SplineFileClear();
    if (g_levelModule == this) g_levelModule = nullptr;
}

s32 LevelModuleId() { return g_levelModule ? g_levelModule->levelId : LEVEL_ID_NONE; }

// A plain function that forwards to the current module, like the two trigger hooks below; without
// a module the event is dropped.
void LevelBuildingDestroyed(BuildingInstance* building) {
    if (g_levelModule) g_levelModule->BuildingDestroyed(building);
}

void LevelTriggerFiredHook(TriggerRecord* trigger, TriggerActivator* const* activators, int count) {
    if (g_levelModule) g_levelModule->TriggerFired(trigger, activators, count);
}

void LevelTriggersLoadedHook() {
    if (g_levelModule) g_levelModule->TriggersLoaded();
}

// The load steps share one cursor, so their order also decides how the level memory is laid out. A
// null record is allowed: the local config is skipped and the defaults for music and quick-cast
// range apply.
void BaseLevel::Load(LevelRecord* record, u8** cursor, u8** end) {
    u8* limit = Limit(end);
    LevelNameIndex(&levelId);
    g_levelState.inputBlockTimer = LEVEL_START_INPUT_BLOCK;
    g_gameState.ConfigureGabiForLevel();

    SplineFileLoad(cursor, limit);
    if (g_shellCreature.weaponEffectsLoad) g_shellCreature.weaponEffectsLoad(cursor, limit);
    if (record) LevelLocalRead(record->dataPath);

    const ShellSoundHooks& sound = g_shellSound;
    // Tries the album with the level's name first. The generic album is chosen when there is no
    // record, no name, or when selecting by name reports failure.
    if (sound.musicSelectAlbum && !(record && record->name && sound.musicSelectAlbum(record->name)))
        sound.musicSelectAlbum("generic");

    TriggersReset();
    // The callbacks go in after the reset and before the load, so they are in place for whatever
    // TriggersLoad reports.
    TriggersSetCallbacks(LevelTriggerFiredHook, LevelTriggersLoadedHook);
    TriggersLoad(cursor, limit);
    PlacementsClear();
    PlacementsLoad(cursor, limit);
    SpeechLoad(cursor, limit);
    if (g_shellWorld.buildingsSetup) g_shellWorld.buildingsSetup(cursor, limit);
    // One reset comes before both loads; another between them would discard the PSpline network.
    if (g_shellVehicle.routeNetworkReset) g_shellVehicle.routeNetworkReset();

    if (g_shellVehicle.routeNetworkLoad) {
        g_shellVehicle.routeNetworkLoad("PSpline", cursor, limit);
        g_shellVehicle.routeNetworkLoad("VSpline", cursor, limit);
    }

    if (g_shellWorld.quickCastSetRange) {
        // The hook takes a squared distance: a range of 12 is passed as 144. Zero or a negative
        // range selects the default, which is already squared.
        f32 range = record ? record->quickCastRange : 0.0f;
        g_shellWorld.quickCastSetRange(range > 0.0f ? range * range : QUICKCAST_DEFAULT_RANGE_SQUARED);
    }
    if (g_shellHud.setPlayValues) g_shellHud.setPlayValues(1.0f);
}

// The memory mark opens before Load and closes after LevelEntered, so the BaseLevel entry covers
// what both take. LevelEntered runs after Load and can rely on the triggers, placements and routes
// being there.
void BaseLevel::EnterLevel(LevelRecord* record, u8** cursor, u8** end) {
    LevelStateMemMarkStart();
    if (g_shellHud.levelEntryBegin) g_shellHud.levelEntryBegin();
    Load(record, cursor, end);
    if (g_shellWorld.buildingFxLevelPass) g_shellWorld.buildingFxLevelPass();
    LevelEntered();
    LoaderProgress();  // the level's entry is one step of the loading screen's progress
    entered = 1;
    LevelStateMemMarkEnd("BaseLevel");
    // -1 means that no zone's text counts as shown, so the first zone the player stands in can
    // show its text.
    g_gameState.levelZoneTextIndex = -1;
    g_zoneCountdown = 0.0f;
    if (g_shellWorld.levelEntryReset) g_shellWorld.levelEntryReset();
    if (g_shellHud.levelEntryReset) g_shellHud.levelEntryReset();
}

void BaseLevel::Draw() {
    if (g_shellWorld.buildingsDraw) g_shellWorld.buildingsDraw();
}

void BaseLevel::Process(ThingContext* context, VxPad** pads) {
    (void)context, (void)pads;
    Creature* player = g_gameState.player;
    if (player) {
        VxVec p = {0.0f, 0.0f, 0.0f};
        if (g_shellCreature.position) g_shellCreature.position(player, &p);
        // Added before TriggersUpdate further down, so the triggers see the player's position of
        // this frame and not of the last one.
        TriggerActivatorAdd(&p, kPlayerLayers, player);
    }
    if (!eventShown && g_shellHud.eventReady && g_shellHud.eventReady()) {
        // The new flag word replaces the old one except for this single bit, which is carried
        // over. eventShown makes the replacement happen once per module.
        u64 kept = g_shellHud.flagWord ? g_shellHud.flagWord() & kHudKeptBit : 0;
        if (g_shellHud.setFlagWord) g_shellHud.setFlagWord(LEVEL_ENTRY_HUD_FLAGS | kept);
        eventShown = 1;
    }
    g_gameState.Update();
    TriggersUpdate();
    if (g_shellCreature.weaponEffectsUpdate) g_shellCreature.weaponEffectsUpdate();
    ZoneTextScreen();
}

// Shows a zone's name when the player enters it and allows the same name again only after the
// player has been outside for a while. While the HUD hides the text, is busy or there is no
// player, the function returns early and the countdown stands still.
void BaseLevel::ZoneTextScreen() {
    GameState& gs = g_gameState;
    Creature* player = gs.player;
    bool busy = g_shellHud.busy && g_shellHud.busy();
    if (HudFlag(LEVEL_ZONE_TEXT_HIDING_FLAGS) || busy || !player) {
        if (g_shellHud.zoneTextHide) g_shellHud.zoneTextHide();
        return;
    }
    const LevelRecord* r = g_currentLevel;
    VxVec p = {0.0f, 0.0f, 0.0f};
    if (g_shellCreature.position) g_shellCreature.position(player, &p);
    bool inZone = false;
    for (s32 i = 0; r && i < LEVEL_ZONES; ++i) {
        const LevelZone& z = r->zones[i];
        if (!z.active) continue;
        f32 dx = p.x - z.centre.x, dy = p.y - z.centre.y, dz = p.z - z.centre.z;
        // Compares squared distances and so needs no square root. Height counts here, unlike in
        // LevelZoneContainsXZ, and a point exactly on the radius is outside.
        if (!(dx * dx + dy * dy + dz * dz < z.radius * z.radius)) continue;
        inZone = true;
        s32 shown = gs.levelZoneTextIndex;
        // Compares the zones' values and not their indices, so walking between two zones with the
        // same value does not show the text again. The range test guards the array against the -1
        // that stands for none.
        bool differs = shown < 0 || shown >= LEVEL_ZONES || r->zones[shown].value != z.value;
        // The index changes only when zoneTextShow accepts the text, so a refused text is tried
        // again on the next frame.
        if (differs && !HudFlag(LEVEL_ZONE_TEXT_BLOCK_FLAG) && g_shellHud.zoneTextShow && g_shellHud.zoneTextShow(VxTextOf(z.name)))
            gs.levelZoneTextIndex = i;
    }
    // Runs down only while the player is outside the zones. When it ends, the index is forgotten
    // and re-entering the same zone shows its text again.
    if (g_zoneCountdown > 0.0f && !inZone && CountDown(&g_zoneCountdown)) gs.levelZoneTextIndex = -1;
    f32 fade = g_shellGui.windowFade ? g_shellGui.windowFade("LevelZoneTextScreen") : 0.0f;
    // Starts the countdown once the text window has faded out to within one frame's time. The test
    // for 0 keeps a running countdown from being started afresh.
    if (fade <= GameFrameTime && !inZone && g_zoneCountdown == 0.0f) g_zoneCountdown = LEVEL_ZONE_TEXT_COUNTDOWN;
}

// ---- the level classes ----------------------------------------------------------------

void LevelCity::EnterLevel(LevelRecord* record, u8** cursor, u8** end) {
    BaseLevel::EnterLevel(record, cursor, end);
    // Runs after the base entry and passes form 0, where LevelHoover and PlanesLevel pass 1.
    if (g_gameState.player && g_shellCreature.selectVehicleForm) g_shellCreature.selectVehicleForm(g_gameState.player, 0);
}

void LevelHoover::EnterLevel(LevelRecord* record, u8** cursor, u8** end) {
    BaseLevel::EnterLevel(record, cursor, end);
    if (g_gameState.player && g_shellCreature.selectVehicleForm) g_shellCreature.selectVehicleForm(g_gameState.player, 1);
}

void PlanesLevel::EnterLevel(LevelRecord* record, u8** cursor, u8** end) { PlanesEnterLevel(record, cursor, end); }

void PlanesLevel::PlanesEnterLevel(LevelRecord* record, u8** cursor, u8** end) {
    BaseLevel::EnterLevel(record, cursor, end);
    if (g_gameState.player && g_shellCreature.selectVehicleForm) g_shellCreature.selectVehicleForm(g_gameState.player, 1);
    // The specials may list more points than the level has planes: the
    // rest are left out.
    if (const SpecialEntry* e = LevelFindSpecialEntry("ExplodingPlanes")) {
        for (u32 i = 0; i < e->pointCount && (int)i < planeCount_; ++i) {
            const VxVec* q = SpecialEntryPoint(e, i);
            // Stays null when the lookup hook is absent; PlanesBuildingDestroyed takes a null
            // building as the end of the list.
            planes_[i].building = g_shellWorld.buildingAt ? g_shellWorld.buildingAt(q) : nullptr;
            planes_[i].position = PointW1(q);
        }
    }
    if (const SpecialEntry* e = LevelFindSpecialEntry("WingPositions")) {
        // The points come in pairs, two wings to a plane: point 5 goes to plane 2, wing 1. With
        // three planes, point 6 would be plane 3 and the loop stops there.
        for (u32 j = 0; j < e->pointCount && (int)(j / 2) < planeCount_; ++j)
            planes_[j / 2].wings[j % 2] = PointW1(SpecialEntryPoint(e, j));
    }
}

// Finds the plane that belongs to the destroyed building and blows up its body, then its two
// wings. Buildings without the plane bit are ignored before the search.
void PlanesLevel::PlanesBuildingDestroyed(BuildingInstance* building) {
    const ShellWorldHooks& w = g_shellWorld;
    if (!building || !w.buildingState || !(w.buildingState(building) & kBuildingPlaneBit)) return;
    for (int i = 0; i < planeCount_; ++i) {
        PlaneEntry& plane = planes_[i];
        // The first entry without a building ends the search, so the planes have to be filled from
        // the front without gaps.
        if (!plane.building) return;
        if (plane.building != building) continue;
        if (w.explode) w.explode("EFX_QATARPLANEEXPLOSION", &plane.position);
        f32 radius = w.explosionRadius ? w.explosionRadius(wingExplosion_) : 0.0f;
        for (VuVec& wing : plane.wings) {
            // The pieces around the wing are released before the explosion at that spot is
            // started.
            if (w.unpinInRadius) w.unpinInRadius(&wing, radius);
            if (w.explode) w.explode(wingExplosion_, &wing);
        }
        return;
    }
}

void LevelModulesRegister() {
    Register<LevelTranquility>(MODULE_LEVEL_TRANQUILITY);
    Register<LevelQatar>(MODULE_LEVEL_QATAR);
    Register<LevelHoover>(MODULE_LEVEL_HOOVER_EXT);
    Register<LevelAirBase>(MODULE_LEVEL_AIRBASE);
    Register<LevelCity>(MODULE_LEVEL_CITY);
    Register<StartScreen>(MODULE_START_SCREEN);
    // Registered by hand because this constructor takes the cursor and the limit: it loads the
    // light set while it is being built.
    ThingFactoryRegister(MODULE_LEVEL_MANAGER, sizeof(LevelManager), [](void* memory, u8** cursor, u8** end, u32) -> thing* {
        return new (memory) LevelManager(cursor, end ? *end : nullptr);
    });
}

// The HUD folder's entries of the shell's HUD table: the HUD object's
// frame steps and state word, the screen fade, the entry points the shell
// and the folders below the HUD call, and the HUD's GUI functions.
//
// The entries nothing defines for the HUD (its busy, page and start bytes,
// its level-entry steps, its prompt state and its targeting word) stay
// null, and the shell does what it does without them. The chapter card is
// drawn while the chapter text screen has its picture up.
//
// Threads: the HUD is the main thread's. The level loader on the worker
// reaches it too (the global initialisation makes the HUD and the fade,
// the level entry resets the HUD, the level's modules and actors set its
// values, bits and messages) while the loading frames' GUI reads the HUD's
// texts; every entry that changes the HUD, the fade or the GUI is handed to
// the main thread (VxBGOnMainThread, at once when called there), which runs
// it at its next frame while the loader waits.
#include "game/hud/hudinstall.h"

#include "game/world/managers/quickcast.h"
#include "game/world/records/physobj.h"

#include <cmath>

#include "game/hud/hud/hud.h"
#include "game/hud/hud/hudmessages.h"
#include "game/hud/hud/hudwindowlist.h"
#include "game/hud/hud/scorepopups.h"
#include "game/hud/base/hudsprites.h"
#include "game/hud/base/hudview.h"
#include "game/hud/hud/markers.h"
#include "game/hud/hud/statman.h"
#include "game/hud/windows/hudmap.h"
#include "game/hud/windows/radarblips.h"
#include "game/hud/hud/targetmanager.h"
#include "game/hud/hud/hudtargetrecords.h"
#include "game/hud/hud/screenfade.h"
#include "game/hud/hudgui.h"
#include "game/hud/windows/healthwindows.h"
#include "game/hud/windows/rewardheads.h"
#include "game/hud/windows/scorewindows.h"
#include "game/hud/windows/screenwindows.h"
#include "game/hud/windows/drawpieces.h"
#include "game/hud/windows/simplewindows.h"
#include "game/shell/gabilevels.h"
#include "game/shell/hudhooks.h"
#include "game/creatures/base/creature.h"
#include "game/shell/worldhooks.h"
#include "game/vehicles/actors/vehicleweapon.h"
#include "game/vehicles/managers/vehicleform.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

HUDWindowList* List() { return g_hud.windowList; }

int Exists() { return List() != nullptr; }
int Shown() { return Exists() && !g_hud.hudOff; }
void Init() { VxBGOnMainThread([] { g_hud.Init(); }); }
void Update() {
    g_hud.Update();
    g_hudTargetHint.Update(GameFrameTime);
}
void Draw() { g_hud.Draw(); }
int TestFlag(u64 bits) { return (g_hud.Requested() & bits) != 0; }
void SetFlag(u64 bits) {
    VxBGOnMainThread([bits] { g_hud.SetRequested(g_hud.Requested() | bits); });
}
void ClearFlag(u64 bits) {
    VxBGOnMainThread([bits] { g_hud.SetRequested(g_hud.Requested() & ~bits); });
}
u64 FlagWord() { return g_hud.Requested(); }
void SetFlagWord(u64 bits) {
    VxBGOnMainThread([bits] { g_hud.SetRequested(bits); });
}
void EnterLevel() { VxBGOnMainThread([] { g_hud.ResetForLevel(); }); }
// The level's map tiles go with the level (a tile still loading first ends).
void ExitLevel() { VxBGOnMainThread([] { HudMapLevelExit(); }); }

void FactionModels(ShellSpecial out[2]) {
    const VxHSpecial* icons[2] = {&g_hud.objects[HUD_OBJECT_LUMARI_ICON], &g_hud.objects[HUD_OBJECT_MORVAI_ICON]};
    for (int i = 0; i < 2; ++i) out[i] = VxSpecialExists(icons[i]) ? icons[i] : nullptr;
}

void FadeSetup() { VxBGOnMainThread([] { g_screenFade.Init(); }); }
void FadeUpdate() { g_screenFade.Update(); }
void FadeDraw() { g_screenFade.Draw(); }
void FadeState(ShellFadeState* out) { g_screenFade.State(out); }
void FadeOut(f32 seconds) {
    VxBGOnMainThread([seconds] { g_screenFade.FadeOut(seconds); });
}
void FadeIn(f32 seconds) {
    VxBGOnMainThread([seconds] { g_screenFade.FadeIn(seconds); });
}
int FadedOut() { return g_screenFade.IsFadedOut() ? 1 : 0; }
void FadeWait() { VxBGOnMainThread([] { g_screenFade.wait = 1; }); }

void RadarStaticOff() { VxBGOnMainThread([] { g_hud.effectsOff = 1; }); }
int ScoreBarShown() { return g_hud.scoreSide; }
void GabiRose() { VxBGOnMainThread([] { g_hud.PopDestructionMeter(); }); }
void GabiReward(s32 code) {
    VxBGOnMainThread([code] {
        if (RewardHeadsWindow* r = List() ? List()->RewardHeads() : nullptr)
            r->FeatEvent((s32)GabiRewardTypeOfEvent(code));
    });
}
void GabiMeterReset() {
    VxBGOnMainThread([] {
        if (ResponseMeterWindow* r = List() ? List()->ResponseMeter() : nullptr)
            for (ResponseBlock& b : r->blocks) b.width = 1.0f;
    });
}
void ShowSpeechHead(u16 head, const VxText* text, f32 seconds, int flag) {
    VxBGOnMainThread([=] { g_hud.ShowSpeechHead((s32)head, text, flag, seconds); });
}
void OfferColour(u32 kindHash) {
    VxBGOnMainThread([kindHash] { g_hud.SetOfferKind(kindHash); });
}
void HealthWindowBind() {
    VxBGOnMainThread([] {
        if (PlayerHealthWindow* p = List() ? List()->PlayerHealth() : nullptr) p->Rebind();
    });
}
void StateDefault() { VxBGOnMainThread([] { g_hud.ResetFlags(); }); }
void RadarReset() { VxBGOnMainThread([] { g_hud.ResetRadar(); }); }
void SetAspectLayout() { VxBGOnMainThread([] { g_hud.SetAspectLayout(); }); }
void SetPlayValues(f32 value) {
    VxBGOnMainThread([value] {
        for (f32& s : g_hud.scales) s = value;
    });
}
// The level's entry event waits for the map's tiles; without a map job
// running it may fire at once.
int EventReady() { return Exists() && !HudMapTileJobBusy(); }
void ZoneTextHide() { VxBGOnMainThread([] { g_hud.ShowLevelZoneText(0); }); }
int ZoneTextShow(const VxText*) {
    int shown = 0;
    VxBGOnMainThread([&shown] { shown = g_hud.ShowLevelZoneText(1) ? 1 : 0; });
    return shown;
}

void DrawTextScreen(f32 alpha, int unused) { g_hud.DrawChapterTextCard(alpha, unused); }
const ChapterTextWindow* ChapterText() { return List() ? List()->ChapterText() : nullptr; }
int TextScreenUp() {
    const ChapterTextWindow* w = ChapterText();
    return w && w->pictureState > 0 ? 1 : 0;
}
u32 TextScreenFlags() {
    const ChapterTextWindow* w = ChapterText();
    return w ? w->pictureWord : 0;
}
// The text is copied on the main thread while the caller waits.
void ShowMsg(const char* text, f32 alpha) {
    VxBGOnMainThread([text, alpha] { ShowHUDMsg(text, alpha); });
}
void ShowMsg2(const char* text, f32 alpha) {
    VxBGOnMainThread([text, alpha] { ShowHUDMsg2(text, alpha); });
}
void SetGauge(f32 value) {
    VxBGOnMainThread([value] { g_hud.SetGauge(value); });
}
void SetWeaponSlot(s32 slot) {
    VxBGOnMainThread([slot] { g_hud.SetWeaponSlot(slot); });
}
void SetWeaponFlag(s32 flag) {
    VxBGOnMainThread([flag] { g_hud.SetWeaponFlag(flag); });
}
void ShowSpeedometer(int on, int atOnce) {
    VxBGOnMainThread([on, atOnce] { g_hud.ShowSpeedometer((u8)on, (u8)atOnce); });
}
void ShowMissionFailed(s32 reason, int on) {
    VxBGOnMainThread([reason, on] { g_hud.ShowMissionFailed(reason, (u8)on); });
}

// ---- what the target manager reads of the world and the creatures ----

// The scene's first hit along the segment (SceneManager::RayCast).
int TargetRayCast(const VuVec& from, const VuVec& to, f32* distance) {
    if (!g_shellWorld.sceneRayCast) return 0;
    const f32 dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const f32 length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(length > 0.0f)) return 0;
    const VxVec origin{from.x, from.y, from.z}, direction{dx / length, dy / length, dz / length};
    VxVec hit{0.0f, 0.0f, 0.0f};
    if (!g_shellWorld.sceneRayCast(&origin, &direction, length, &hit)) return 0;
    const f32 hx = hit.x - from.x, hy = hit.y - from.y, hz = hit.z - from.z;
    *distance = std::sqrt(hx * hx + hy * hy + hz * hz);
    return 1;
}

// The world's quick-cast pools as the target search reads them: each hit's
// entry kind is its class and its flag its categories; its owner is the
// body whose physics record (and, for a creature's, the creature) it names.
s32 TargetQuery(const VuVec& centre, f32 radius, u32 poolMask, TargetEntry* out, s32 max) {
    QuickCastManager* q = g_quickCastManager;
    if (!q || !out || max <= 0) return 0;
    const u32 n = q->Query(centre, radius, poolMask, nullptr);
    s32 written = 0;
    for (u32 i = 0; i < n && written < max; ++i) {
        const QuickCastEntry* e = q->hits[i].entry;
        TargetEntry& t = out[written++];
        t = TargetEntry{};
        t.position = e->position;
        t.cls = e->kind;
        t.categories = e->flag;
        PhysObj* o = e->owner ? PhysBodyOwner(static_cast<const RigidBody*>(e->owner)) : nullptr;
        t.object = o;
        if (o && (o->kind == PHYSOBJ_KIND_CREATURE || o->kind == PHYSOBJ_KIND_VEHICLE_FORM)) t.creature = o->owner;
    }
    return written;
}

void TargetWorldInstall() {
    TargetWorldOps t = g_targetWorld;
    t.query = TargetQuery;
    t.rayCast = TargetRayCast;
    t.creatureStateWord = [](Creature* c) { return c ? c->flags : 0u; };
    t.creaturePosition = [](Creature* c) { return c ? CreatureGetPosition(c) : VuVec(0.0f, 0.0f, 0.0f); };
    t.creatureBodyHeight = [](Creature* c) { return c ? c->body.height * c->sizeScale : 0.0f; };
    t.creaturePhysObj = [](Creature* c) { return c ? CreatureGetPhysObj(c) : nullptr; };
    g_targetWorld = t;
}

// The player's weapon of an index (0 or 1) as the ammunition bar reads it:
// the robot's own, or, while it flies a form that has weapons, that form's.
// A robot's copy that no definition filled is no weapon; a form's weapon in
// its set is one, named or not. The bar's recharge runs from 0 to the
// reload time as the reload timer counts down; the weapon is the selected
// one while its slot is the one the HUD last showed fired.
bool PlayerWeapon(int index, HudWeaponState* out) {
    Creature* p = HudPlayer();
    if (!p || !out || index < 0 || index > 1) return false;
    const WeaponDef* w = p->weapons[index].name ? &p->weapons[index] : nullptr;
    if (HudPlayerInVehicle())
        if (const VehicleForm* form = CreatureGetVehicleForm(p); form && form->IsAircraft())
            if (const VehicleWeaponSet* set = form->GetWeaponSet(); set && set->weapons[index])
                w = &set->weapons[index]->weapon;
    if (!w) return false;
    out->word = w->bits;
    out->rechargeStart = 0.0f;
    out->rechargeLength = w->reloadTime;
    out->rechargeNow = w->reloadTime - (w->reloadTimer > 0.0f ? w->reloadTimer : 0.0f);
    const AmmoCountWindow* ammo = List() ? List()->Ammo() : nullptr;
    out->selected = ammo && ammo->weaponSlot == (s32)w->HudSlot() ? 1 : 0;
    return true;
}

}  // namespace

namespace {

// The radar keys its blips by a 32-bit word: a creature's record is folded
// into one (the records lie in the level's memory, whose addresses differ in
// their low words).
u32 RadarKey(const void* key) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(key);
    return (u32)a ^ (u32)((u64)a >> 32);
}

void RadarAddBlip(const void* key, const VxVec* position, s32 kind, u32 flag, u32 colour, f32 scale) {
    if (!g_radarManager || !position) return;
    const VuVec world = VuVec::FromVxVec(*position);
    g_radarManager->AddBlip(RadarKey(key), &world, kind, flag ? 1 : 0, colour, scale);
}

}  // namespace

void HudInstallHooks() {
    ShellHudHooks h = g_shellHud;
    h.exists = Exists;
    h.shown = Shown;
    h.init = Init;
    h.update = Update;
    h.draw = Draw;
    h.testFlag = TestFlag;
    h.enterLevel = EnterLevel;
    h.exitLevel = ExitLevel;
    h.factionModels = FactionModels;
    h.fadeSetup = FadeSetup;
    h.fadeUpdate = FadeUpdate;
    h.fadeDraw = FadeDraw;
    h.fadeState = FadeState;
    h.radarStaticOff = RadarStaticOff;
    h.setFlag = SetFlag;
    h.clearFlag = ClearFlag;
    h.flagWord = FlagWord;
    h.setFlagWord = SetFlagWord;
    h.scoreBarShown = ScoreBarShown;
    h.gabiRose = GabiRose;
    h.gabiReward = GabiReward;
    h.gabiMeterReset = GabiMeterReset;
    h.showSpeechHead = ShowSpeechHead;
    h.offerColour = OfferColour;
    h.healthWindowBind = HealthWindowBind;
    h.stateDefault = StateDefault;
    h.radarReset = RadarReset;
    h.setAspectLayout = SetAspectLayout;
    h.setPlayValues = SetPlayValues;
    h.eventReady = EventReady;
    h.zoneTextHide = ZoneTextHide;
    h.zoneTextShow = ZoneTextShow;
    h.fadeOut = FadeOut;
    h.drawTextScreen = DrawTextScreen;
    h.textScreenUp = TextScreenUp;
    h.textScreenFlags = TextScreenFlags;
    h.registerGuiFunctions = HudRegisterGuiFunctions;
    h.addMarker = [](int type, const VxVec* p, f32 distance, f32 size, f32 xScale, f32 yScale, f32 alpha) {
        if (g_draw3Dto2DManager && p)
            g_draw3Dto2DManager->AddMarker(type, VuVec(p->x, p->y, p->z), distance, size, xScale, yScale, 0, 0, alpha);
    };
    h.setPause = [](int on, int page) { VxBGOnMainThread([on, page] { g_hud.SetPause((u8)on, page); }); };
    h.pauseAllowed = [] { return Exists() && !g_hud.screen && !g_hud.offer ? 1 : 0; };
    h.openOfferPage = [] { VxBGOnMainThread([] { g_hud.OfferReplay(); }); };
    h.coloursAndIcons = [] { VxBGOnMainThread([] { HudSpritesBind(); }); };
    h.showMsg = ShowMsg;
    h.showMsg2 = ShowMsg2;
    h.fadeIn = FadeIn;
    h.fadedOut = FadedOut;
    h.fadeWait = FadeWait;
    h.setGauge = SetGauge;
    h.setWeaponSlot = SetWeaponSlot;
    h.setWeaponFlag = SetWeaponFlag;
    h.showSpeedometer = ShowSpeedometer;
    h.showMissionFailed = ShowMissionFailed;
    h.scorePopupsStepAndDraw = [](f32 dt) { g_scorePopups.StepAndDraw(dt); };
    h.scorePopupsReleaseAll = [] { g_scorePopups.ReleaseAll(); };
    h.boostGauge = [] { return g_hud.gaugeValue; };
    h.targetLockHeld = [] { return (int)g_targetHold.on; };
    // The target records the creatures and the aircraft write (the writers
    // go to the main thread, where the HUD's frame runs the hint timer down).
    h.targetHintLockOn = HUDTargetHint::LockOn;
    h.targetHintShow = [] { VxBGOnMainThread([] { g_hudTargetHint.Show(); }); };
    h.pickupCandidate = [](const RigidBody* candidate, u32 stamp) {
        VxBGOnMainThread([candidate, stamp] { g_hudPickupCandidate = HudPickupCandidate{candidate, stamp}; });
    };
    h.clearTargetIndicator = [] { VxBGOnMainThread([] { g_hudTargetIndicator = 0; }); };
    h.dropAimTarget = [](void** target, int isPlayer) {
        TargetManager::Release(reinterpret_cast<TargetRecord**>(target));
        if (isPlayer && g_targetManager) g_targetManager->lock = 0, g_targetManager->lockId = 0;
    };
    h.addStatBar = [](const VuVec* at, f32 height, f32 fraction, s32 segments, s32 kind, f32 extra, u8 root) {
        if (g_statMan && at) g_statMan->AddBar(*at, height, fraction, segments, kind, extra, root);
    };
    h.homingLockUpdate = [](const VxVec* p, const VxVec* d, const AimRow* row, TargetRecord** lock, u32 kind,
                            u32 flags) -> int {
        if (!g_targetManager || !p || !d || !lock) return 0;
        const HomingShotView shot{VuVec(p->x, p->y, p->z), VuVec(d->x, d->y, d->z), row, lock, kind, flags};
        return g_targetManager->UpdateHomingLock(shot) ? 1 : 0;
    };
    h.radarAddBlip = RadarAddBlip;
    // The vehicle forms write the player's heading here.
    h.vehicleHeading = []() -> HudVehicleHeading* { return Exists() ? &g_hud.vehicleHeading : nullptr; };
    // The pause byte: set while the pause screen is open.
    h.pauseWindow = [] { return (int)g_hud.pause; };
    // An accepted mission offer takes the HUD's offer byte down; the lock-on
    // search of the creatures and the aim-cone rows the vehicle weapons copy.
    h.offerDisplayClear = [] { VxBGOnMainThread([] { g_hud.offer = 0; }); };
    h.targetAcquire = TargetAcquireForCreature;
    h.targetLockHold = TargetLockHold;
    h.targetClassRow = TargetClassRow;
    h.targetLockForWeapon = TargetLockForVehicleWeapon;
    ShellSetHudHooks(&h);
    g_scorePopups.Init();
    // The HUD's level modules, made by name from the level's module set.
    TargetManagerRegister();
    StatManRegister();
    RadarManagerRegister();
    Draw3Dto2DManagerRegister();
    TargetWorldInstall();
    g_hudWeapons.weapon = PlayerWeapon;
    g_radarView.player = [](VuVec* out) {
        Creature* p = HudPlayer();
        if (!p) return false;
        *out = CreatureGetPosition(p);
        return true;
    };
    g_radarView.heading = [] {
        const VxCamera* c = VxCameraGetCurrent();
        return c ? (f32)VxAngAtan2(c->matrix.m[8], c->matrix.m[10]) : 0.0f;
    };
}

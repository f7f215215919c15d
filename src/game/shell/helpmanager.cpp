// The help manager and its markers.
//
// Each frame, while there is a player, every marker fades (in while its
// trigger holds, which sets its time back to 0, out from the frame it stops
// holding; a marker whose trigger has not held for 0.3 s goes), then three
// triggers run: the lift marker over a locked-on object the player can
// lift, the target hint over his target candidate until he has held a lock
// on it for 0.5 s, and the nitro hint while he drives a ground vehicle until
// he uses the nitro. After the block hint was shown, a fourth trigger opens
// the pick-up or throw hint once he has picked something up. At most one
// hint window opens a frame; one wanted in the same frame opens later.
//
// Markers come from a pool of ten 80-byte elements in the level heap and
// go back to it at the level's end. What the triggers read of the player,
// his target and the HUD comes through the shell's hook tables.
#include "game/shell/helpmanager.h"

#include <new>

#include "game/shell/creatureshooks.h"
#include "game/shell/framestate.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/guihooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelstate.h"
#include "game/shell/modules.h"
#include "game/shell/recordutil.h"
#include "game/shell/vehicleshooks.h"
#include "game/shell/worldhooks.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "pc/vxpad.h"

// Indexed by hint kind: EnterLevel looks up window k under name k, so the order here has to match
// the HINT_ values.
const char* const g_hintWindowNames[HINT_COUNT] = {"ButtonNitroHint", "ButtonBlockHint", "ButtonTargetHint",
                                                    "ButtonThrowHint", "ButtonPickupHint"};
HelpManager* g_helpManager = nullptr;
// The one-window-a-frame latch. OpenWindow sets it and refuses while it is set, and the end of
// Process clears it, so a window opened from Draw holds it until the next Process has finished.
u8 g_hintWindowOpened = 0;
// Set by PickupTrigger once the player's action value is in the pick-up range; cleared when the
// block hint is shown and when a manager is built.
u8 g_pickupArmed = 0;

namespace {

constexpr u32 kLiftClasses[4] = {4, 8, 16, 32};
constexpr u8 kClassNoLift = 0x20;
constexpr u32 kLinkedLiftable = 0x40000;
constexpr int kMarkerBehind = 5;
constexpr int kMarkerPad = 3;
constexpr int kMarkerKeyboard = 14;
constexpr f32 kMarkerSize = 0.5f;
constexpr f32 kMarkerOffset = 0.02f;
// The nitro marker belongs to no object, so this constant serves as its owner key. It is only
// compared in FindMarker and must not be dereferenced.
const void* const kNitroOwner = reinterpret_cast<const void*>(static_cast<uintptr_t>(3));

Creature* Player() { return g_gameState.player; }

bool InVehicleForm(Creature* player) {
    return g_shellCreature.flagWord && (g_shellCreature.flagWord(player) & CREATURE_VEHICLE_FORM);
}

// Without the aircraft hook, a vehicle form counts as a ground vehicle.
bool InGroundVehicle(Creature* player) {
    return InVehicleForm(player) &&
           !(g_shellCreature.vehicleFormIsAircraft && g_shellCreature.vehicleFormIsAircraft(player));
}

bool CanLift(PhysObj* target) {
    u32 cls = 0;
    u8 flags = 0;
    Creature* linked = nullptr;
    // Without the class hook, or when it gives no answer, nothing counts as liftable.
    if (!g_shellWorld.objectClass || !g_shellWorld.objectClass(target, &cls, &flags, &linked)) return false;
    bool known = false;
    for (u32 c : kLiftClasses) known |= c == cls;
    if (!known || (flags & kClassNoLift)) return false;
    // Class 16 also needs the player's lift value to be exactly 1; a missing hook refuses it.
    if (cls == 16 && !(g_shellCreature.liftValue && g_shellCreature.liftValue(Player()) == 1)) return false;
    // A class 4 object with no linked creature passes. With one, that creature's second flag word
    // must carry the liftable bit.
    if (cls == 4 && linked &&
        !(g_shellCreature.secondFlagWord && (g_shellCreature.secondFlagWord(linked) & kLinkedLiftable)))
        return false;
    return true;
}

// Above a locked-on object: its body's position, raised by its half height
// along the body's up axis and one more unit.
bool LiftPosition(PhysObj* target, VuVec* out) {
    if (!(g_shellWorld.objectFlagByte && (g_shellWorld.objectFlagByte(target) & 1))) return false;
    const RigidBody* body = g_shellWorld.objectBody ? g_shellWorld.objectBody(target) : nullptr;
    if (!body) return false;
    const VuMtx& m = body->GetTransform();
    VxVec half = {0.0f, 0.0f, 0.0f};
    // Without this hook the half height stays 0 and the marker sits one unit above the body. Only
    // the y part of the up axis is used: a half height of 2 adds 3 units when upright (m[5] = 1)
    // but 1 when lying on its side (m[5] = 0).
    if (g_shellWorld.bodyExtents) g_shellWorld.bodyExtents(body, &half);
    *out = VuVec(m.m[12], m.m[13] + half.y * m.m[5] + 1.0f, m.m[14]);
    return true;
}

bool ObjectAbove(PhysObj* object, VuVec* out) {
    VxVec p;
    if (!g_shellWorld.objectPosition || !g_shellWorld.objectPosition(object, &p)) return false;
    *out = VuVec(p.x, p.y + 1.0f, p.z);
    return true;
}

}  // namespace

bool HelpHintsHidden() {
    const LevelState& ls = g_levelState;
    // A missing shown hook hides the hints, while a missing flag or pause-window hook does not.
    return !Player() || !(g_shellHud.shown && g_shellHud.shown()) || ls.paused ||
           (g_shellHud.testFlag && g_shellHud.testFlag(HELP_HUD_BLOCKING)) ||
           (g_shellHud.pauseWindow && g_shellHud.pauseWindow()) || (ls.gameFlags & GAME_FLAG_LOADING_INPUT) ||
           g_debugPause;
}

// ---- markers ---------------------------------------------------------------------------

void HelpMarker::Fade() {
    // Process fades before it runs the triggers, so a time of 0 means the trigger held in the
    // frame before. The addition below makes it positive, and unless a trigger writes 0 again the
    // next call fades out.
    if (time <= 0.0f) {
        SeekFloat(&alpha, 1.0f, SEEK_0_125);
        // The floor lifts a new marker to the minimum at once, even in a frame of zero length, as
        // the same threshold ends a marker on its way out.
        if (alpha < HELP_ALPHA_MIN) alpha = HELP_ALPHA_MIN;
        if (alpha > 1.0f) alpha = 1.0f;
    } else {
        SeekFloat(&alpha, 0.0f, SEEK_0_125);
        flags |= 1;
        if (alpha < HELP_ALPHA_MIN) active = 0;
    }
    // The alpha alone would take longer: with a half-life of 0.125 s it is still near 0.19 after
    // 0.3 s. Clearing active only marks the marker; ReleaseInactive gives the element back later
    // in the same Process.
    if (time > HELP_MARKER_FADE_END) active = 0;
    time += GameFrameTime;
}

void HelpMarker::Draw() {
    HelpManager* hm = g_helpManager;
    VxVec camera;
    bool hasCamera = g_shellFx.gameCameraPosition && g_shellFx.gameCameraPosition(&camera);
    if (!hasCamera || HelpHintsHidden()) {
        // The target and nitro hints are GUI windows that stay up by themselves, so they have to
        // be taken down here. A lift marker is submitted anew on each draw and vanishes when that
        // is skipped.
        if (hm && kind == HELP_MARKER_TARGET) hm->CloseWindow(HINT_TARGET);
        if (hm && kind == HELP_MARKER_NITRO) hm->CloseWindow(HINT_NITRO);
        return;
    }
    if (kind == HELP_MARKER_LIFT) {
        if (alpha <= 0.0f || !g_shellHud.addMarker) return;
        // The backing sprite is pushed one unit further from the camera along the view line, so it
        // lies behind the icon at the marker's own position.
        VxVec away = {position.x - camera.x, position.y - camera.y, position.z - camera.z};
        VxVecNormalise(&away, &away);
        VxVec behind = {position.x + away.x, position.y + away.y, position.z + away.z};
        g_shellHud.addMarker(kMarkerBehind, &behind, kMarkerSize, kMarkerOffset, 1.0f, 1.0f, alpha * 0.7f);
        int port = VxPadGetPort(0);
        int icon = port >= 0 && port <= 3 ? kMarkerPad : kMarkerKeyboard;
        g_shellHud.addMarker(icon, &position, kMarkerSize, kMarkerOffset, 1.0f, 1.0f, alpha);
        return;
    }
    // The exact comparison works because the triggers store a literal 0 and Fade adds to it only
    // in the next Process. A marker that is fading out therefore opens no window, and neither does
    // one while a hint bit is set.
    if (hm && time == 0.0f && hm->hintMask == 0)
        hm->OpenWindow(kind == HELP_MARKER_TARGET ? HINT_TARGET : HINT_NITRO);
}

// ---- the manager ---------------------------------------------------------------------

HelpManager::HelpManager(u8** cursor, u8* end) {
    type = QL_HELPMANAGER;
    g_helpManager = this;
    u32 bytes = VxFreeListSize(HELP_MARKER_BYTES, HELP_MARKERS, 15);
    // The pool's memory comes from the level heap through the cursor. The pool can end up null,
    // which AddMarker checks and the factory below treats as failure.
    void* block = bytes && cursor ? LevelHeapAllocAt(cursor, end, bytes, true) : nullptr;
    pool = VxFreeListInit(HELP_MARKER_BYTES, HELP_MARKERS, 15, block);
    g_hintWindowOpened = 0;
    g_pickupArmed = 0;
}

void HelpManager::EnterLevel(LevelRecord* record, u8** cursor, u8** end) {
    (void)record, (void)cursor, (void)end;
    // A window that is not found stays null, and OpenWindow and CloseWindow then do nothing for
    // that kind.
    for (int k = 0; k < HINT_COUNT; ++k)
        windows[k] = GuiExists() && g_shellGui.findWindow ? g_shellGui.findWindow(g_hintWindowNames[k]) : nullptr;
}

bool HelpManager::OpenWindow(int kind) {
    if (kind < 0 || kind >= HINT_COUNT || !windows[kind] || g_hintWindowOpened) return false;
    if (g_shellGui.windowOpen) g_shellGui.windowOpen(windows[kind], 1);
    // The latch is set even when the open hook is absent, so true means the request used up this
    // frame's turn.
    g_hintWindowOpened = 1;
    return true;
}

void HelpManager::CloseWindow(int kind) {
    // Closing leaves the latch alone, so it does not make room for another window in the same
    // frame.
    if (kind >= 0 && kind < HINT_COUNT && windows[kind] && g_shellGui.windowShow) g_shellGui.windowShow(windows[kind], 0);
}

void HelpManager::ShowHint(int kind) {
    // The bound is the width of the mask, since a shift by 32 or more is undefined.
    if (kind < 0 || kind >= 32) return;
    hintMask |= 1u << kind;
    // Disarming here means a pick-up made before the block hint does not count; the player has to
    // pick something up afterwards.
    if (kind == HINT_BLOCK) g_pickupArmed = 0;
}

void HelpManager::OpenHintWindow(int kind) {
    bool allowed;
    // The tests run in order of precedence. With both the block and target bits set the block rule
    // wins, so throw and pick-up may open but block may not. A mask holding neither bit allows
    // nothing.
    if (hintMask == 0)
        allowed = true;
    else if (hintMask & (1u << HINT_BLOCK))
        allowed = kind == HINT_THROW || kind == HINT_PICKUP;
    else if (hintMask & (1u << HINT_TARGET))
        allowed = kind == HINT_BLOCK;
    else
        allowed = false;
    if (allowed) OpenWindow(kind);
}

HelpMarker* HelpManager::AddMarker(s32 kind, const VuVec* position, const void* owner) {
    if (markerCount >= HELP_MARKERS || kind < HELP_MARKER_LIFT || kind > HELP_MARKER_NITRO || !pool) return nullptr;
    void* element = VxFreeListAlloc(pool);
    if (!element) return nullptr;
    HelpMarker* m = new (element) HelpMarker();
    m->kind = kind;
    if (position) m->position = *position;
    m->owner = owner;
    m->active = 1;
    // The count check above leaves a null slot to find. Released slots are not closed up, so nulls
    // can lie between live markers and loops over the array must test for them.
    for (HelpMarker*& slot : markers) {
        if (slot) continue;
        slot = m;
        break;
    }
    ++markerCount;
    return m;
}

HelpMarker* HelpManager::FindMarker(const void* owner) const {
    for (HelpMarker* m : markers)
        if (m && m->owner == owner) return m;
    return nullptr;
}

s32 HelpManager::CountMarkers(s32 kind) const {
    s32 n = 0;
    for (HelpMarker* m : markers)
        if (m && m->kind == kind) ++n;
    return n;
}

void HelpManager::ReleaseInactive() {
    for (HelpMarker*& m : markers) {
        if (!m || m->active) continue;
        // Markers are built with placement new in pool memory, so the destructor is called by hand
        // before the element goes back.
        m->~HelpMarker();
        VxFreeListFree(pool, m);
        m = nullptr;
        --markerCount;
    }
}

// Releases the markers whether active or not. The slots are nulled, so a second call finds nothing
// to free.
void HelpManager::Reset() {
    for (HelpMarker*& m : markers) {
        if (!m) continue;
        m->~HelpMarker();
        VxFreeListFree(pool, m);
        m = nullptr;
    }
    markerCount = 0;
}

void HelpManager::LiftTrigger() {
    Creature* player = Player();
    PhysObj* target = g_gameState.lockOnTarget;
    // The lock-on pointer is used only if it was stamped in the current frame; an older stamp may
    // go with an object that is no longer locked.
    const bool valid = target && g_gameState.lockOnFrameStamp == EngineFrameCounter();
    PhysObj* held = g_shellCreature.heldObject ? g_shellCreature.heldObject(player) : nullptr;
    VuVec at;
    if (valid && LiftPosition(target, &at)) {
        HelpMarker* m = FindMarker(target);
        if (!m) {
            // One lift marker exists at a time, so after a change of target the old one must fade
            // and be released first. CanLift is asked only here, so an existing marker stays up
            // without passing it again.
            if (CountMarkers(HELP_MARKER_LIFT) == 0 && CanLift(target)) AddMarker(HELP_MARKER_LIFT, &at, target);
        } else if (held && held == rememberedTarget) {
            // Once the object is in hand the marker stops following it and its time jumps ahead
            // instead of going back to 0.
            m->time = HELP_MARKER_LIFTED;
        } else {
            m->position = at;
            m->time = 0.0f;
        }
    }
    if (held && held == rememberedTarget) {
        ++liftCount;
        rememberedTarget = nullptr;
    }
    // Set last, so the tests above compare the held object with a lock from an earlier frame. It
    // is kept when the lock drops, so a lift still counts then.
    if (valid) rememberedTarget = target;
}

void HelpManager::TargetTrigger() {
    Creature* player = Player();
    u32 stamp = 0, source = 0;
    PhysObj* candidate = g_shellCreature.targetCandidate ? g_shellCreature.targetCandidate(player, &stamp, &source) : nullptr;
    const bool locked = g_shellHud.targetLockHeld && g_shellHud.targetLockHeld();
    const bool learned = (g_gameState.flags & PLAY_FLAG_TARGET_HINT) != 0;
    // The hint needs a candidate that was not the last one taught, a player outside vehicle form,
    // and matching stamps from the hook.
    if (!learned && candidate && !InVehicleForm(player) && holdTime < HELP_TARGET_HOLD && stamp == source &&
        g_shellHud.targetingState && g_shellHud.targetingState() == 1 && candidate != lastTaught) {
        VuVec at;
        if (ObjectAbove(candidate, &at)) {
            // An existing marker is kept alive even while locked; a new one starts only without a
            // lock.
            if (HelpMarker* m = FindMarker(candidate)) {
                m->position = at;
                m->time = 0.0f;
            } else if (CountMarkers(HELP_MARKER_TARGET) == 0 && !locked) {
                AddMarker(HELP_MARKER_TARGET, &at, candidate);
            }
        }
    }
    // The candidate must have been stored in an earlier unlocked frame, so the hold counts for a
    // lock taken on a target already on offer. At 0.016 s a frame the 0.5 s are reached on the
    // 32nd frame, and a break sends the count back to 0.
    if (candidate && candidate == storedCandidate && locked) {
        if (holdTime < HELP_TARGET_HOLD) holdTime += GameFrameTime;
        if (holdTime >= HELP_TARGET_HOLD) {
            g_gameState.flags |= PLAY_FLAG_TARGET_HINT;
            lastTaught = candidate;
            storedCandidate = nullptr;
            holdTime = 0.0f;
        }
    } else {
        holdTime = 0.0f;
    }
    // Losing the candidate forgets the last one taught, so the same object is no longer excluded
    // when it returns.
    if (!candidate) {
        lastTaught = nullptr;
        holdTime = 0.0f;
    } else if (!locked) {
        storedCandidate = candidate;
    }
}

void HelpManager::NitroTrigger() {
    Creature* player = Player();
    if (!InGroundVehicle(player)) return;
    if (!(g_gameState.flags & PLAY_FLAG_NITRO_HINT)) {
        if (HelpMarker* m = FindMarker(kNitroOwner)) {
            m->time = 0.0f;
        } else if (CountMarkers(HELP_MARKER_NITRO) == 0) {
            // The position is a placeholder: Draw opens a window for this kind and does not read
            // it.
            VuVec origin(0.0f, 0.0f, 0.0f);
            AddMarker(HELP_MARKER_NITRO, &origin, kNitroOwner);
        }
    }
    u32 pressed = g_shellCreature.pressedButtons ? g_shellCreature.pressedButtons(player) : 0;
    u32 nitro = g_shellVehicle.controlMask ? g_shellVehicle.controlMask(HELP_CONTROL_NITRO) : 0;
    // Stands outside the test of the learned flag, so the event bit is raised on later uses of the
    // nitro too.
    if (pressed & nitro) {
        g_gameState.flags |= PLAY_FLAG_NITRO_HINT;
        g_gameState.playerEventBits |= HELP_EVENT_NITRO;
    }
}

void HelpManager::PickupTrigger() {
    if (HelpHintsHidden()) {
        CloseWindow(HINT_THROW);
        CloseWindow(HINT_PICKUP);
        return;
    }
    Creature* player = Player();
    s32 action = g_shellCreature.actionValue ? g_shellCreature.actionValue(player) : 0;
    // Arms and returns, so the window waits for a later frame in which the action has left this
    // range.
    if (action >= HELP_ACTION_FIRST && action <= HELP_ACTION_LAST) {
        g_pickupArmed = 1;
        return;
    }
    s32 state = g_shellCreature.stateId ? g_shellCreature.stateId(player) : 0;
    // The fly-back state only postpones the hint, since the armed byte stays set.
    if (!g_pickupArmed || state == HELP_STATE_FLY_BACK) return;
    if (hintMask != 0 && !(hintMask & (1u << HINT_BLOCK))) return;
    bool carrying = g_shellCreature.carriedObject && g_shellCreature.carriedObject(player);
    OpenWindow(carrying ? HINT_THROW : HINT_PICKUP);
}

void HelpManager::Process(ThingContext* context, VxPad** pads) {
    (void)context, (void)pads;
    if (Player()) {
        // Fading comes first because it reads the times the last frame's triggers left. Releasing
        // comes after the triggers, so a marker that ended this frame still counts as present for
        // them and a replacement waits for a later frame.
        for (HelpMarker* m : markers)
            if (m) m->Fade();
        LiftTrigger();
        TargetTrigger();
        NitroTrigger();
        ReleaseInactive();
        if (hintMask & (1u << HINT_BLOCK)) PickupTrigger();
    }
    // Cleared even without a player, so the latch cannot stay set across such frames.
    g_hintWindowOpened = 0;
}

void HelpManager::Draw() {
    if (!Player()) return;
    for (HelpMarker* m : markers)
        if (m && m->active) m->Draw();
}

void HelpManagerInstall() {
    ThingFactoryRegister(MODULE_HELP_MANAGER, sizeof(HelpManager), [](void* memory, u8** cursor, u8** end, u32) -> thing* {
        HelpManager* h = new (memory) HelpManager(cursor, end ? *end : nullptr);
        // The constructor has already published the manager, so on failure the global is cleared
        // before the destructor runs. The memory itself came from the caller and is not freed
        // here.
        if (h->pool) return h;
        // without its marker pool the tutor cannot run: it is not registered
        if (g_helpManager == h) g_helpManager = nullptr;
        h->~HelpManager();
        return nullptr;
    });
}

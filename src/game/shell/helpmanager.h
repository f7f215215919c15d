#pragma once
// The help manager: the button-hint tutor of a level. It watches the player
// and, until he has shown that he knows an action, opens small GUI windows
// that name its button (nitro, block, target, throw, pick up) and draws a
// marker over an object that can be lifted. The learned target and nitro
// hints are play flags the save keeps; blocking is learned per run.
#include "game/shell/thing.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"
struct PhysObj;
class GuiWindow;

constexpr int HELP_MARKERS = 10;
constexpr u32 HELP_MARKER_BYTES = 80;
constexpr f32 HELP_MARKER_FADE_END = 0.3f;     // seconds without its trigger before it goes
constexpr f32 HELP_MARKER_LIFTED = 0.075f;     // the time a lifted object's marker jumps to
constexpr f32 HELP_ALPHA_MIN = 0.01f;
constexpr f32 HELP_TARGET_HOLD = 0.5f;         // seconds of lock that teach the target hint
constexpr u64 HELP_HUD_BLOCKING = 0x800BC540;  // HUD states that hide the hints
constexpr u32 HELP_EVENT_NITRO = 0x40;         // the player event bit of a nitro use
constexpr s32 HELP_STATE_FLY_BACK = 15;
constexpr s32 HELP_ACTION_FIRST = 27;          // the action values that arm the pickup hint
constexpr s32 HELP_ACTION_LAST = 29;
constexpr s32 HELP_CONTROL_NITRO = 3;

// Hint kinds, the order of the five windows.
enum HelpHint : int {
    HINT_NITRO = 0,
    HINT_BLOCK = 1,
    HINT_TARGET = 2,
    HINT_THROW = 3,
    HINT_PICKUP = 4,
    HINT_COUNT = 5,
};
extern const char* const g_hintWindowNames[HINT_COUNT];

enum HelpMarkerKind : s32 {
    HELP_MARKER_LIFT = 1,
    HELP_MARKER_TARGET = 2,
    HELP_MARKER_NITRO = 3,
};

class HelpMarker {
public:
    s32 kind = 0;
    VuVec position;
    const void* owner = nullptr;
    f32 time = 0.0f;   // seconds since its trigger last held
    f32 alpha = 0.0f;
    u8 active = 0;
    u32 flags = 0;     // bit 0: fading out

    virtual ~HelpMarker() {}
    virtual void Draw();
    virtual void Fade();
};
static_assert(sizeof(HelpMarker) <= HELP_MARKER_BYTES, "a marker fits its pool element");

class HelpManager : public thing {
public:
    HelpMarker* markers[HELP_MARKERS] = {};
    s32 markerCount = 0;
    s32 liftCount = 0;
    PhysObj* rememberedTarget = nullptr;
    PhysObj* storedCandidate = nullptr;
    PhysObj* lastTaught = nullptr;
    f32 holdTime = 0.0f;
    GuiWindow* windows[HINT_COUNT] = {};
    u32 hintMask = 0;
    VxFreeList* pool = nullptr;  // null when the heap had no room

    HelpManager(u8** cursor, u8* end);
    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;
    void Process(ThingContext* context, VxPad** pads) override;
    void Draw() override;
    void Reset() override;

    void ShowHint(int kind);
    void OpenHintWindow(int kind);
    HelpMarker* AddMarker(s32 kind, const VuVec* position, const void* owner);
    HelpMarker* FindMarker(const void* owner) const;
    s32 CountMarkers(s32 kind) const;

    // Opens the hint's window (open operation 1) unless one opened this
    // frame or the window is missing.
    bool OpenWindow(int kind);
    void CloseWindow(int kind);

private:
    void LiftTrigger();
    void TargetTrigger();
    void NitroTrigger();
    void PickupTrigger();
    void ReleaseInactive();
};

extern HelpManager* g_helpManager;
extern u8 g_hintWindowOpened;
extern u8 g_pickupArmed;

// Whether the HUD hides the hints this frame (no player, the HUD hidden, a
// pause, a blocking HUD state, the pause window, the loading input or the
// debug pause).
bool HelpHintsHidden();

// Registers the help manager's factory.
void HelpManagerInstall();

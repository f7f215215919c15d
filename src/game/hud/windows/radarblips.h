#pragma once
// The radar's contacts: RadarManager, the level module that keeps up to 80
// blips. Game and mission code refresh each blip every frame by its owner's
// key; a blip is projected into radar units (1.0 at the rim, camera-forward
// up), animated by its kind and forgotten 0.25 s after its owner stops
// refreshing it. An out-of-range blip asked to stay shows on the rim in its
// kind's edge form. Each frame the radar window turns the active blips into
// the draw list that the radar's GUI actions draw in layers.
#include "game/shell/thing.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct HudSprite;

constexpr int kRadarBlips = 80;
constexpr int kRadarKinds = 41;
constexpr f32 kRadarRange = 240.0f;
constexpr f32 kRadarExpirySeconds = 0.25f;
constexpr u32 kBlipTwoLayers = 0x1;
constexpr u32 kBlipActive = 0x2;
constexpr u32 kBlipBeeps = 0x4;
constexpr u32 kBlipTimer = 0x8;   // a timer blip: its ring shows the fraction
constexpr u32 kBlipFlash = 0x10;  // and it flashes
constexpr f32 kRadarTimerFlashSeconds = 0.25f;  // on, then off, for as long each

struct RadarBlip {
    VuVec radar;      // x right, z forward, in ranges
    VuVec world;
    VuVec displayed;  // the jittered point of static noise
    VuVec edge;       // the direction of a blip held on the rim
    f32 alpha[2];
    s32 kind;
    u32 colour[2];
    f32 size[2];
    f32 scale;
    u32 flags;
    u32 key;
    f32 start, change, now;
    f32 period, step;
    f32 pulse;
    f32 lastRefresh;
    s32 state[2];
    f32 growth, growthTarget;
    f32 timer;
    f32 nextJitter, nextFlicker;
    f32 extra;  // the jitter distance, or the previous pulse phase
    f32 fraction;  // a timer blip's share of its time left, 0..1
    const HudSprite* sprite[2];
    u8 refreshed;
    u8 edgeClamp;
    u8 clamped;
    f32 hiddenUntil;  // layer 0 of static noise flickers off until then

    void Activate(s32 kind, f32 clock);
    // The kind's sprites, colours and sizes; a new kind restarts the blip.
    void SetKind(s32 kind, u32 colour, f32 size, u8 edgeClamp, f32 clock, f32 rangeFactor);
    void Animate(f32 clock, f32 dt, f32 rangeFactor);
    // Projects the stored world point again (a blip not refreshed this
    // frame); a failure leaves it as it was.
    void Reproject(const class RadarManager& manager);
};

// One item of the radar draw list.
struct RadarDrawItem {
    const HudSprite* sprite;
    f32 x, y;          // radar units, y forward
    f32 width, height;
    f32 rotation;      // degrees
    f32 pivotX, pivotY;
    u32 colour;
    f32 alpha;
};
struct RadarDrawList {
    RadarDrawItem items[kRadarBlips];
    int count;
};
extern RadarDrawList g_radarDrawList;

class RadarManager : public thing {
public:
    RadarManager();
    ~RadarManager() override;
    void Process(ThingContext*, VxPad**) override { Step(); }
    void Reset() override;
    // The level's map is set up with the radar; the HUD's exit-level
    // step releases it.
    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;

    // The blip's index, -1 with no slot free, 0 (and nothing done) while the
    // level is stopped or a screen blocks the radar.
    s32 AddBlip(u32 key, const VuVec* world, s32 kind, u8 edgeClamp, u32 colour, f32 size);
    s32 AddBeacon(u32 key, const VuVec* world, f32 pulse, u8 beeps, f32 size);
    s32 AddStatic(u32 key, const VuVec* world, u32 colour, f32 jitter);
    // An area: the static blip (kind 19, held at the rim, size 1.0) spread
    // over a radius about its centre.
    s32 AddArea(u32 key, const VuVec* centre, f32 radius, u32 colour) { return AddStatic(key, centre, colour, radius); }
    // A timer: a white ring (kind 9, held at the rim) whose size shows the
    // fraction (0..1) of a time left, flashing when asked; never smaller than
    // a plain contact's dot, so the thing it marks stays on the radar.
    s32 AddTimerBlip(u32 key, const VuVec* world, f32 fraction, u8 flash, f32 size);
    f32 ToRange(f32 distance) const { return distance / range; }
    // The radar point of a world point: false while stopped, without a
    // player, or out of range without edge-clamp.
    bool Project(const VuVec& world, VuVec* out, f32* alpha, s32 kind, u8 edgeClamp, u8* clamped, VuVec* edge,
                 f32 size) const;
    s32 FindBlipByKey(u32 key) const;
    s32 FindFreeBlip() const;
    // The per-frame pass: blips not refreshed are projected again, all
    // animate, the refreshed marks clear.
    void Step();
    // The draw list rebuilt from the active blips in slot order.
    void BuildDrawList() const;

    s32 capacity = kRadarBlips;
    u32 word = 0;
    f32 range = kRadarRange;
    f32 factor = 1.0f;
    u8 blocked = 0;
    RadarBlip* blips = nullptr;
    s32 beepSound = -1;

private:
    void PlaceClamped(RadarBlip& b, s32 kind, u32 colour, f32 size, f32 clock);
    RadarBlip storage_[kRadarBlips];
};

extern RadarManager* g_radarManager;
void RadarManagerRegister();

// The edge form of a kind (15 for a kind that is one already).
s32 RadarEdgeForm(s32 kind);
// Appends a blip's layer to the draw list.
void RadarDrawListAdd(const RadarBlip& blip, int layer);
// The player's point and the camera's heading the radar turns by, or false
// without a player. Filled by the HUD; tests set their own.
struct RadarView {
    bool (*player)(VuVec* out);
    f32 (*heading)();  // VxAngle units of the camera's forward axis
};
extern RadarView g_radarView;

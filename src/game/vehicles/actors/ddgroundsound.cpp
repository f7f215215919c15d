// ddgroundsound: how a ground vehicle sounds (ddgroundvehicle.h): the
// engine with its gear models, the idle, skid, kerb and suspension sounds,
// and the tyre marks of the player's vehicle.
#include <algorithm>
#include <cmath>

#include "game/shell/gametime.h"
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/vehicles/base/tyremarks.h"
#include "game/vehicles/base/vehmath.h"
#include "game/world/records/effectids.h"

// Turns a vehicle's speed, air time, skid level and wheel compression into sound calls, and its
// skids into tyre mark points. UpdateSounds picks one of two engine models, then handles the idle,
// skid, kerb and suspension sounds; the tyre mark methods run apart from it. Both engine models
// find the place in the gear's speed range, shift at most one gear a call, and smooth pitch and
// volume towards their targets in fields kept between frames. The value below is the time in
// seconds before another shift, shared by every vehicle that uses EngineSound, so one vehicle's
// shift delays the others.
f32 g_ddgGearChangeHold = 0.0f;

namespace {

constexpr u32 kGears = 6;
constexpr u32 kTopGear = kGears - 1;

// One-layer sound: speeds (mph), pitch and volume at the gear's low and high
// speed, and the volume of the gear-change click.
struct GearRow {
    f32 low, high, pitchLow, pitchHigh, volumeLow, volumeHigh, changeVolume;
};
// Neighbouring ranges overlap so that a steady speed cannot make the gear flip back and forth:
// gear 0 shifts up above 25 mph, but gear 1 shifts down only below 20.
constexpr GearRow kOneLayer[kGears] = {
    {0.0f, 25.0f, 0.1f, 0.75f, 0.8f, 1.0f, 0.4f},   {20.0f, 45.0f, 0.5f, 1.5f, 0.8f, 1.0f, 0.45f},
    {40.0f, 70.0f, 0.7f, 1.75f, 1.0f, 1.0f, 0.5f},  {65.0f, 95.0f, 0.8f, 2.0f, 1.0f, 1.0f, 0.55f},
    {90.0f, 130.0f, 1.5f, 3.0f, 1.0f, 1.0f, 0.55f}, {130.0f, 1000.0f, 3.0f, 3.0f, 1.0f, 1.0f, 0.55f},
};

// Two-layer sound: one pitch pair for both layers, a volume pair for each.
struct LayerGearRow {
    f32 low, high, pitchLow, pitchHigh;
    f32 volumeLow[2], volumeHigh[2];
    f32 changeVolume;
};
constexpr LayerGearRow kTwoLayer[kGears] = {
    {0.0f, 35.0f, 0.65f, 1.9f, {1.0f, 0.0f}, {0.0f, 1.0f}, 0.3f},
    {30.0f, 65.0f, 1.0f, 2.0f, {1.0f, 0.0f}, {0.0f, 1.0f}, 0.3f},
    {60.0f, 100.0f, 1.3f, 2.1f, {1.0f, 0.3f}, {0.0f, 1.0f}, 0.32f},
    {95.0f, 130.0f, 1.5f, 2.15f, {1.0f, 0.5f}, {0.0f, 1.0f}, 0.35f},
    {125.0f, 165.0f, 1.8f, 2.5f, {1.0f, 0.5f}, {0.0f, 1.0f}, 0.35f},
    {160.0f, 1000.0f, 2.2f, 2.5f, {0.0f, 1.0f}, {0.0f, 1.0f}, 0.5f},
};

// In 1/256 second units, so 128 is half a second, the same length as kGearHold.
constexpr s16 kGearChangeTicks = 128;
constexpr f32 kGearHold = 0.5f;
constexpr f32 kShiftAirborne = 0.25f;

enum Surface : u32 { SURFACE_ROAD = 1, SURFACE_GRASS = 2, SURFACE_SAND = 3, SURFACE_MUD = 4 };

f32 Lerp(f32 a, f32 b, f32 t) { return a + (b - a) * t; }

// Where the speed lies in a gear's range, 0 when either difference is 0.
f32 GearFraction(f32 mph, f32 low, f32 high) {
    // The range test keeps the division below from dividing by zero.
    if (mph - low == 0.0f || high - low == 0.0f) return 0.0f;
    return ClampFloat((mph - low) / (high - low), 0.0f, 1.0f);
}

// Up or down one gear when the speed has left the gear's range; true when
// it changed.
bool ShiftGear(u16* gear, f32 mph, f32 low, f32 high) {
    // Signed, so that stepping down from gear 0 gives -1 for the clamp to catch instead of
    // wrapping to a large gear.
    s32 g = *gear;
    if (mph < low) --g;
    else if (mph > high) ++g;
    g = std::clamp(g, 0, (s32)kTopGear);
    // At either end of the gears the clamp undoes the step, so 2000 mph in top gear reports no
    // change and causes no click or hold.
    if (g == *gear) return false;
    *gear = (u16)g;
    return true;
}

// The air-time factor: falls from 1 after the first second in the air.
f32 AirFactor(s16 airTime) { return 1.0f - ((f32)airTime / 256.0f - 1.0f) / 8.0f; }

}  // namespace

void DDGroundVehicle::UpdateSounds() {
    if (!Chassis() || !wheeled.InScene()) return;
    if (IsPlayerDriven() && driveType != DDRIVETYPE_GRUNDELCAR) PlayerEngineSound();
    else EngineSound();
    IdleSound();
    if (hornCooldown > 0) hornCooldown = (s16)(hornCooldown - FrameTime256);
    skidSoundLevel = LerpClamped(skidSoundLevel, wheeled.skidLevel, 6.0f * GameFrameTime);
    // Replaces the smoothed level outright, and since the field is kept, the sound fades from this
    // value once the assist ends. An assist of 0.2 gives a level of 2.
    if (IsPlayerDriven() && wheeled.startAssist > 0.1f) skidSoundLevel = wheeled.startAssist * 10.0f;

    const VuVec p = ChassisPosition();
    const WheelFrameSet& set = wheeled.frameSet;
    // Limits the frame index to entries that both the frame set and the wheel list have; it is 0
    // without frames, which skips the kerb and suspension sounds.
    const u32 frames = set.frames ? std::min<u32>(set.count, wheeled.wheelCount) : 0;
    s32 rear = -1;
    // The first wheel behind the chassis origin stands for the rear; its surface picks the skid
    // sound.
    for (u32 i = 0; i < wheeled.wheelCount && rear < 0; ++i)
        if (wheeled.wheels[i] && wheeled.wheels[i]->position.z < 0.0f) rear = (s32)i;
    const WheelFrame* rearFrame = rear >= 0 && (u32)rear < frames ? &set.frames[rear] : nullptr;

    if (skidSoundLevel >= 0.05f && rear >= 0) {
        const u32 surface = rearFrame ? rearFrame->surfaceId : 0;
        const u32 id = surface == SURFACE_GRASS || surface == SURFACE_MUD ? SFX_SKID_MUD
                       : surface == SURFACE_SAND                          ? SFX_SKID_SAND
                                                                          : SFX_SKID_ROAD;
        SfxPlayAtPitched(id, &p, ClampFloat(0.2f * skidSoundLevel, 0.0f, 1.0f),
                         ClampFloat(skidSoundLevel + 1.3f, 1.3f, 1.4f));
    }
    // Only the strongest change among the wheels counts, so several wheels hitting at once make
    // one sound. A change of 0.15 gives 0.225; the volume is capped at 0.3 when played.
    f32 kerb = 0.0f;
    for (u32 i = 0; i < frames; ++i) {
        const f32 c = std::fabs(set.frames[i].compressionChange);
        if (c > 0.1f) kerb = std::max(kerb, std::min(2.0f * (c - 0.1f) + 0.125f, 1.0f));
    }
    if (kerb > 0.01f) SfxPlayAt(SFX_COLLISION_TYRE, &p, std::min(kerb, 0.3f));
    if (rearFrame) {
        const f32 c = std::fabs(rearFrame->compressionChange);
        f32 s = 0.0f;
        u32 id = SFX_NONE;
        if (c > 0.7f) {
            s = std::min(2.0f * (c - 0.7f) + 0.125f, 1.0f);
            id = SFX_SUSPENSION_SMALL_HARD;
        } else if (c > 0.2f) {
            s = std::min(2.0f * (c - 0.2f) + 0.125f, 1.0f);
            id = SFX_SUSPENSION_SMALL_LIGHT;
        }
        if (s > 0.0f) SfxPlayAtPitched(id, &p, 1.0f, s);
    }
}

void DDGroundVehicle::EngineSound() {
    const f32 mph = wheeled.speed * MPS_TO_MPH;
    const f32 airborne = wheeled.airborne;
    // Must come before the table lookup, which the gear indexes directly.
    if (engineGear > kTopGear) engineGear = kTopGear;
    const GearRow& row = kOneLayer[engineGear];
    const f32 t = GearFraction(mph, row.low, row.high);
    f32 pitch = Lerp(row.pitchLow, row.pitchHigh, t);
    f32 volume = ClampFloat(Lerp(row.volumeLow, row.volumeHigh, t), 0.0f, 1.0f);
    const VuVec p = ChassisPosition();
    if (g_ddgGearChangeHold <= 0.0f && airborne < kShiftAirborne) {
        // The row stays that of the old gear for the rest of this call, while the click takes its
        // volume from the new one. From gear 0 at 30 mph the pitch target is still gear 0's 0.75,
        // and the new gear's range applies from the next call.
        if (ShiftGear(&engineGear, mph, row.low, row.high)) {
            g_ddgGearChangeHold = kGearHold;
            if (IsPlayerDriven()) SfxPlayAt(SFX_NITROEND, &p, kOneLayer[engineGear].changeVolume);
        }
    } else {
        // Runs down on each call that may not shift, whichever vehicle makes it, so several
        // vehicles shorten the hold together.
        g_ddgGearChangeHold -= GameFrameTime;
    }
    // Between 0.25 and 0.5 airborne the gear is locked but the sound stays that of the ground.
    if (airborne > 0.5f) {
        pitch = std::min(pitch + 1.0f, 2.5f);
        airTime = (s16)(airTime + FrameTime256);
        const f32 a = AirFactor(airTime);
        pitch *= a;
        volume *= a;
    } else {
        airTime = 0;
    }
    const bool holding = g_ddgGearChangeHold > 0.0f;
    if (holding) {
        pitch *= 0.95f;
        volume *= 0.95f;
    }
    // The share of the gap closed per second: slow in the air, medium during a hold, fast
    // otherwise. At a 0.01 s frame, 20 closes a fifth of the gap; the clamp below stops long
    // frames from overshooting.
    const f32 rate = airTime > 0 ? 1.0f : holding ? 10.0f : 20.0f;
    const f32 k = ClampFloat(rate * GameFrameTime, 0.0f, 1.0f);
    enginePitch = Lerp(enginePitch, pitch, k);
    engineVolume = Lerp(engineVolume, volume, k);
    if (sounds[DDG_SND_ENGINE] != SFX_NONE) SfxPlayAtPitched(sounds[DDG_SND_ENGINE], &p, engineVolume, enginePitch);
}

void DDGroundVehicle::PlayerEngineSound() {
    const f32 mph = wheeled.speed * MPS_TO_MPH;
    const f32 airborne = wheeled.airborne;
    if (engineGear > kTopGear) engineGear = kTopGear;
    const LayerGearRow& row = kTwoLayer[engineGear];
    const f32 t = GearFraction(mph, row.low, row.high);
    const VuVec p = ChassisPosition();
    if (gearChangeCooldown <= 0 && airborne < kShiftAirborne) {
        if (ShiftGear(&engineGear, mph, row.low, row.high)) {
            gearChangeCooldown = kGearChangeTicks;
            if (IsPlayerDriven()) SfxPlayAt(SFX_NITROEND, &p, kTwoLayer[engineGear].changeVolume);
        }
    } else {
        // This cooldown belongs to the vehicle, so other vehicles' shifts do not affect it.
        gearChangeCooldown = (s16)(gearChangeCooldown - FrameTime256);
    }
    f32 factor[2], ceiling;
    GetEnginePitchFactors(&factor[0], &factor[1], &ceiling);
    // Air time counts at double speed here, so AirFactor passes 1 after half a second instead of a
    // whole one.
    if (airborne > 0.5f) airTime = (s16)(airTime + 2 * FrameTime256);
    else airTime = 0;
    const u16 ids[2] = {sounds[DDG_SND_ENGINE], sounds[DDG_SND_LAYER2]};
    for (int layer = 0; layer < 2; ++layer) {
        // Skipping here leaves the layer's smoothed pitch and volume as they were.
        if (ids[layer] == SFX_NONE) continue;
        const f32 f = factor[layer];
        // The layers cross-fade only in the middle fifth of the gear's range. At 17.5 mph in gear
        // 0, t and u are both 0.5, so each layer aims for volume 0.5.
        const f32 u = ClampFloat((t - 0.4f) / (0.6f - 0.4f), 0.0f, 1.0f);
        f32 volume = ClampFloat(Lerp(row.volumeLow[layer], row.volumeHigh[layer], u), 0.0f, 1.0f);
        // The ceiling matters for high factors: 2.04 times a row pitch of 2.5 is 5.1, cut to 5.
        f32 pitch = ClampFloat(Lerp(f * row.pitchLow, f * row.pitchHigh, t), 0.0f, ceiling);
        if (airTime > 0) {
            pitch = std::min(pitch + 1.0f, f * row.pitchHigh);
            const f32 a = AirFactor(airTime);
            pitch *= a;
            volume *= a;
        }
        const f32 k = ClampFloat((airTime > 0 ? 1.0f : 20.0f) * GameFrameTime, 0.0f, 1.0f);
        layerPitch[layer] = Lerp(layerPitch[layer], pitch, k);
        layerVolume[layer] = Lerp(layerVolume[layer], volume, k);
        // The throttle adds a fixed 0.3, so a layer faded to 0 is still heard while accelerating;
        // a layer at 0.5 plays at 0.65 with throttle and 0.35 without.
        f32 out = 0.7f * layerVolume[layer] + ((input.controlFlags & DRIVE_ACCELERATE) ? 0.3f : 0.0f);
        if (out > 1.0f) out = 1.0f;
        if (out <= 0.01f) continue;
        SfxPlayAtPitched(ids[layer], &p, out, layerPitch[layer]);
    }
}

void DDGroundVehicle::GetEnginePitchFactors(f32* first, f32* second, f32* ceiling) const {
    *ceiling = 5.0f;
    switch (driveType) {
    case DDRIVETYPE_WEXBOLTCAR: case DDRIVETYPE_WEXBOLTCAR_09: *first = 1.1f; *second = 0.7f; break;
    case DDRIVETYPE_SENTRAXCAR: *first = 0.95f; *second = 0.7f; break;
    case DDRIVETYPE_ALDRIXCAR: case DDRIVETYPE_ALDRIXCAR_Q1: *first = 0.7f; *second = 0.54f; break;
    case DDRIVETYPE_TAMBERCAR: *first = 2.04f; *second = 1.0f; break;
    case DDRIVETYPE_CORVATHCAR: *first = 1.8f; *second = 1.4f; break;
    default: *first = 1.0f; *second = 1.0f; break;
    }
}

void DDGroundVehicle::IdleSound() {
    // Fades out as speed rises: 25 mph gives volume 0.5 and pitch 1.5, and from 50 mph nothing
    // plays.
    const f32 x = ClampFloat(wheeled.speed * MPS_TO_MPH * 0.02f, 0.0f, 1.0f);
    if (1.0f - x <= 0.0f || sounds[DDG_SND_IDLE] == SFX_NONE) return;
    const VuVec p = ChassisPosition();
    SfxPlayAtPitched(sounds[DDG_SND_IDLE], &p, 1.0f - x, 1.0f + x);
}

void DDGroundVehicle::TakeTyreStrips() {
    const u32 n = std::min<u32>(wheeled.wheelCount, 4);
    for (u32 i = 0; i < n; ++i) {
        // Strips already held are reused, so calling this again takes no more from the pool. A
        // slot may stay null when the pool has run out, and UpdateTyreMarks skips it.
        if (!tyreStrips[i]) tyreStrips[i] = g_tyreMarkStrips.Take();
        else tyreStrips[i]->Empty();
    }
}

void DDGroundVehicle::UpdateTyreMarks() {
    const WheelFrameSet& set = wheeled.frameSet;
    if (!set.frames) return;
    // Points are added even at strength 0, because a zero point is what ends a mark in progress.
    const f32 a = wheeled.skidLevel > 0.01f ? 1.0f : 0.0f;
    const u32 n = std::min<u32>(std::min<u32>(wheeled.wheelCount, set.count), 4);
    for (u32 i = 0; i < n; ++i) {
        if (!tyreStrips[i]) continue;
        const WheelFrame& w = set.frames[i];
        // Softer ground weakens the mark: with equal skid, sand starts at half the fade value of
        // road.
        const f32 k = w.surfaceId == SURFACE_GRASS || w.surfaceId == SURFACE_SAND ? 0.5f
                      : w.surfaceId == SURFACE_MUD                                 ? 0.75f
                                                                                   : 1.0f;
        tyreStrips[i]->AddPoint(w.contactPoint, k * a);
    }
}

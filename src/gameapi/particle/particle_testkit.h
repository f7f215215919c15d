/*
 * Builds particle files byte by byte and sets up the runtime tables for tests. PtlWriter stores
 * the version as the first word, then lets that number decide which fields each record holds and
 * in which units; counts between records are left to the caller. SampleType and SamplePlacement
 * supply recognisable values to write and compare after a load. ResetTables reuses one block of
 * memory, so pointers into the pools don't outlive the next call.
 */
#pragma once
// Test support for the particle system: a writer of every version the
// loader reads (what old tools wrote, for tests and fuzz seeds), a small
// sound-name table, and a particle system set up afresh in low memory.
#include <cstring>
#include <string>
#include <vector>

#include "gameapi/particle/parfile.h"
#include "gameapi/particle/parlist.h"
#include "gameapi/particle/vxparticle.h"
#include "gameapi/particle/vxparticlecore.h"
#include "gameapi/particle/vxparticlerender.h"
#include "vx2api/vxcore/vxlowheap.h"

namespace particletest {

using Bytes = std::vector<u8>;

// The second name is longer than the 16 bytes of a name field, so PtlWriter::Name stores it as
// "SFX_SMOKE_LOOP_L" with no closing zero. SampleType refers to entries 0 and 2 by index.
inline const char* const kSounds[] = {"SFX_FIRE", "SFX_SMOKE_LOOP_LONG_NAME", "SFX_SPLASH"};
// Gives null outside 0 to 2. The bound and SoundCount have to follow the length of kSounds.
inline const char* SoundName(s32 i) { return i >= 0 && i < 3 ? kSounds[i] : nullptr; }
inline s32 SoundCount() { return 3; }

// Low memory for the pools, made once for the test program (the game's full
// pools fit).
constexpr u32 kMemoryBytes = 3u << 20;
inline u8* Memory() {
    // The static makes the allocation happen on the first call only; later calls return the same
    // block.
    static u8* memory = static_cast<u8*>(VxLowHeapAlloc(kMemoryBytes));
    return memory;
}

// The particle system set up afresh with the given chunk counts.
inline void ResetTables(s32 normalChunks = 96, s32 glassChunks = 8) {
    VxParticleSystemReset();
    VxParticleRenderInit();
    // The cursor starts at the beginning of the block each time, so the new pools are laid over
    // those of the test before.
    u8* cursor = Memory();
    VxParticleSystemInit(&cursor, Memory() + kMemoryBytes, nullptr, normalChunks, glassChunks,
                         VX_PARTICLE_MAX_EMITTERS, VX_PARTICLE_MAX_TYPES);
    ParListResetAll();
    // With lastTaken on the final entry, the next ParPlacementTake gives entry 0 in each test,
    // whatever ran earlier.
    g_parEditor = {{0.0f, 0.0f, 0.0f}, -1, -1, nullptr, 0, 1, 2, PAR_MAX_PLACEMENTS - 1};
    g_parSoundTable = {SoundName, SoundCount};
}

// Writes records in the layout of one version, the loader's rules reversed.
class PtlWriter {
public:
    explicit PtlWriter(s32 version) : v_(version) { I32(version); }
    Bytes bytes;

    // Low byte first: 0x11223344 is stored as 44 33 22 11. The cast to unsigned keeps the shift
    // well defined for negative values.
    void I32(s32 x) { for (int i = 0; i < 4; ++i) bytes.push_back((u8)((u32)x >> (8 * i))); }
    void U16(u32 x) { bytes.push_back((u8)x); bytes.push_back((u8)(x >> 8)); }
    void U8(u32 x) { bytes.push_back((u8)x); }
    // Copies the bit pattern, not the value: 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
    void F32(f32 f) { s32 b; std::memcpy(&b, &f, 4); I32(b); }
    void Vec(const VxVec& p) { F32(p.x); F32(p.y); F32(p.z); }
    void Name(const char* s) {
        // The field takes exactly 16 bytes, padded with zeros. A text of 16 characters or more
        // fills it without a terminator.
        char f[16] = {0};
        for (int i = 0; i < 16 && s[i]; ++i) f[i] = s[i];
        bytes.insert(bytes.end(), f, f + 16);
    }
    // Reads eight points and writes 64 bytes, whatever number of points the envelope really uses.
    void Points(const VxParticlePoint* p) { for (int i = 0; i < 8; ++i) { F32(p[i].time); F32(p[i].value); } }

    // ppsRaw: what the file stores (particles a frame before version 28).
    void Type(const VxParticleType& t, s16 ppsRaw, const std::vector<std::string>& soundNames = {}) {
        Name(t.name);
        U16((u16)ppsRaw);
        U16((u16)t.particleCount);
        const f32 times[5] = {t.time0, t.onTime, t.randomOnTime, t.offTime, t.randomOffTime};
        for (f32 x : times) {
            // Before version 28 times are whole frames at 60 a second, and the 0.5 rounds them:
            // 1.5 s becomes 90. A time between frames doesn't come back exactly: 0.125 s is 7.5
            // frames, stored as 8, or about 0.133 s.
            if (v_ < 28) U16((u16)(s16)(x * 60.0f + 0.5f));
            else F32(x);
        }
        U8(t.sortType); U8(t.generatorCode);
        if (v_ >= 35) U8(t.disableInCutScenes);
        U8(t.blendMode); U8(t.carriedByte); F32(t.carriedFloat);
        if (v_ >= 6) { F32(t.cutOnRadius); F32(t.cutOffRadius); }
        if (v_ >= 10) F32(t.drawCutOffRadius);
        if (v_ >= 23) F32(t.soundCutOffRadius);
        if (v_ >= 24) F32(t.cameraCutOffRadius);
        if (v_ < 7) { I32(0); I32(0); }
        F32(t.emitterVelocity);
        Vec(t.variation);
        // Versions below 18 hold an extra vector here and another after start. The nines match
        // none of SampleType's vectors, so a reader out of step shows up in the fields around
        // them.
        if (v_ < 18) Vec({9, 9, 9});
        Vec(t.start);
        if (v_ < 18) Vec({9, 9, 9});
        if (v_ >= 29) Vec(t.velocity);
        for (f32 f : t.carriedFloats) F32(f);
        F32(t.gravity); F32(t.life);
        U16(t.carriedValue); U8(t.carriedBytes[0]); U8(t.carriedBytes[1]); F32(t.carriedFloat2);
        for (f32 f : t.jibber) F32(f);
        for (const VxParticleColourPoint& c : t.colour) {
            F32(c.time);
            // From version 33 a colour is four bytes. Before that it is three floats without
            // alpha, and the added 0.75 tells truncation from rounding: red 10 is stored as 10.75,
            // which truncates to 10 but rounds to 11.
            if (v_ >= 33) { U8(c.red); U8(c.green); U8(c.blue); U8(c.alpha); }
            else { F32(c.red + 0.75f); F32(c.green); F32(c.blue); }
        }
        Points(t.alpha);
        if (v_ >= 21) { F32(t.distortion[0]); F32(t.distortion[1]); }
        F32(t.minSize); F32(t.maxSize);
        Points(t.width); Points(t.height);
        F32(t.minRotation); F32(t.maxRotation);
        Points(t.rotation); Points(t.carriedEnvelopes[0]); Points(t.carriedEnvelopes[1]);
        for (f32 f : t.textureRect) F32(f);
        if (v_ >= 3) { Points(t.collision); U8(t.sphereCount); }
        if (v_ >= 17) U8(t.drawFlag);
        if (v_ >= 31) U8(t.damageFlags);
        if (v_ >= 32) { U8(t.repeatFlag); Vec(t.repeatBox); }
        if (v_ >= 36) F32(t.maxThinning);
        if (v_ >= 30) {
            F32(t.torusMajor); F32(t.torusMinor); F32(t.torusLife);
            Points(t.torusMajorEnvelope); Points(t.torusMinorEnvelope1); Points(t.torusMinorEnvelope2);
        }
        if (v_ >= 23) {
            // From version 23 sounds are stored by name after a count, so soundNames must not be
            // longer than the type's sound slots. Versions 11 to 22 store each slot with its raw
            // index and no count, and older ones store no sounds.
            I32((s32)soundNames.size());
            for (size_t i = 0; i < soundNames.size(); ++i) {
                Name(soundNames[i].c_str());
                I32(t.sounds[i].control);
                I32(t.sounds[i].parameter);
            }
        } else if (v_ >= 11) {
            for (const VxParticleSoundSlot& s : t.sounds) { I32(s.index); I32(s.control); I32(s.parameter); }
        }
        if (v_ >= 16) { I32(t.ghosts); F32(t.ghostSeparation); }
        if (v_ >= 25) { I32(t.starPoints); F32(t.starRadiusRatio); }
        if (v_ >= 26) F32(t.rampTime);
    }

    void Placement(const ParInstance& p) {
        Vec(p.position);
        // Versions below 7 know only the two emission angles, each as a 32-bit word; rotZ and rotY
        // are not stored.
        if (v_ < 7) { I32(p.emitRotZ); I32(p.emitRotY); }
        else {
            U16(p.rotZ); U16(p.rotY); U16(p.emitRotZ); U16(p.emitRotY);
            if (v_ >= 22) U16(p.emitRotX);
        }
        // The start delay is seconds from version 34 and whole frames from 8 to 33, so 0.5 s is
        // stored as 30. Older versions have none.
        if (v_ >= 34) F32(p.startOffset);
        else if (v_ >= 8) I32((s32)(p.startOffset * 60.0f + 0.5f));
        Name(p.typeName);
        if (v_ >= 9) { I32(p.switchType); I32(p.switchId); F32(p.switchValue); }
        if (v_ >= 12) { U16(p.reflectAngle[0]); U16(p.reflectAngle[1]); F32(p.planeOffset); }
        if (v_ >= 13) F32(p.bounceFactor);
        if (v_ >= 15) U16(p.groupId);
        if (v_ >= 27) { U16(p.basePriority); U8(p.dynamicPriority); }
        if (v_ >= 36) U8(p.detailMask);
    }

private:
    s32 v_;
};

// A type with every field set to something other than the template's.
inline VxParticleType SampleType(const char* name, int seed) {
    VxParticleType t = *VxParticleTemplate();
    // Copies at most 15 characters, so the last byte of the name stays as the template has it.
    std::strncpy(t.name, name, 15);
    const f32 s = (f32)seed;
    // The seed tells samples apart in three fields: seed 3 gives a rate of 33, a cut-off radius of
    // 43 and a maximum size of 603.
    t.particlesPerSecond = (s16)(30 + seed);
    t.time0 = 0.25f; t.onTime = 1.5f; t.randomOnTime = 0.25f; t.offTime = 0.5f; t.randomOffTime = 0.125f;
    t.sortType = VX_PARTICLE_SORT_SPHEROID; t.generatorCode = 3; t.disableInCutScenes = 1;
    t.blendMode = VX_PARTICLE_BLEND_SUBTRACTIVE; t.carriedByte = 9; t.carriedFloat = 123.5f;
    t.cutOnRadius = 2.0f; t.cutOffRadius = 40.0f + s; t.drawCutOffRadius = 30.0f; t.soundCutOffRadius = 20.0f;
    t.cameraCutOffRadius = 1.5f; t.emitterVelocity = 2.5f;
    t.variation = {0.1f, 0.2f, 0.3f}; t.start = {1.0f, 2.0f, 3.0f}; t.velocity = {-1.0f, 0.5f, 4.0f};
    for (int i = 0; i < 12; ++i) t.carriedFloats[i] = 0.5f * (f32)i;
    t.gravity = -9.5f; t.life = 2.0f; t.carriedValue = 77; t.carriedBytes[0] = 1; t.carriedBytes[1] = 2;
    t.carriedFloat2 = 6.25f;
    for (int i = 0; i < 4; ++i) t.jibber[i] = 1.0f + (f32)i;
    // The third point has time 1.0, which ends the gradient, so ParGradientUsedPoints gives 3.
    t.colour[0] = {0.0f, 10, 20, 30, 40}; t.colour[1] = {0.5f, 50, 60, 70, 80}; t.colour[2] = {1.0f, 90, 100, 110, 120};
    t.alpha[1] = {0.5f, 100.0f}; t.alpha[2] = {1.0f, 0.0f};
    t.distortion[0] = 0.25f; t.distortion[1] = 0.5f; t.minSize = 10.0f; t.maxSize = 600.0f + s;
    t.width[0].value = 100.0f; t.height[1].value = 250.0f; t.minRotation = -90.0f; t.maxRotation = 180.0f;
    t.rotation[1].value = 4096.0f; t.carriedEnvelopes[0][1].value = 3.0f; t.carriedEnvelopes[1][0].value = 2.0f;
    t.textureRect[0] = 524288.0f + 64.0f;
    t.collision[1].value = 0.05f; t.sphereCount = 4; t.drawFlag = VX_PARTICLE_DRAW_SUPER_EARLY; t.damageFlags = 1;
    t.repeatFlag = 1; t.repeatBox = {2.0f, 3.0f, 4.0f}; t.maxThinning = 6.0f;
    t.torusMajor = 2.0f; t.torusMinor = 0.5f; t.torusLife = 3.0f;
    t.torusMajorEnvelope[1].value = 0.5f; t.torusMinorEnvelope1[1].value = 0.25f; t.torusMinorEnvelope2[0].value = 0.75f;
    t.sounds[0] = {0, VX_PARTICLE_SOUND_CONTINUOUS, 5}; t.sounds[1] = {2, VX_PARTICLE_SOUND_ON_EDGE, 6};
    t.ghosts = 2; t.starPoints = 7; t.ghostSeparation = 0.1f; t.rampTime = 0.75f; t.starRadiusRatio = 0.4f;
    return t;
}

inline ParInstance SamplePlacement(const char* typeName, f32 x) {
    ParInstance p;
    // Clears the padding and the fields not set below as well, so listSlot is 0, the general slot.
    std::memset(&p, 0, sizeof p);
    p.position = {x, 1.0f, -2.0f};
    p.rotZ = 100; p.rotY = 200; p.emitRotZ = 300; p.emitRotY = 400; p.emitRotX = 500;
    p.startOffset = 0.5f;
    std::strncpy(p.typeName, typeName, 15);
    p.switchType = 1; p.switchId = 12; p.switchValue = 3.5f;
    p.reflectAngle[0] = 1000; p.reflectAngle[1] = 2000; p.planeOffset = 0.75f; p.bounceFactor = 0.6f;
    // 45000 doesn't fit a signed 16-bit word, so a signed read would show. Detail mask 5 means low
    // and high without medium.
    p.groupId = 5; p.basePriority = 45000; p.dynamicPriority = 1; p.detailMask = 5;
    // Pending with type -1 describes a placement that has a name but is neither resolved nor
    // started.
    p.handle = PAR_HANDLE_PENDING;
    p.typeIndex = -1;
    return p;
}

}  // namespace particletest

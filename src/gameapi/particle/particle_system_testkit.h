#pragma once
// Test support for the particle system's runtime: a fixture with the game's
// pools set up, types made from the template and frames on a fixed frame
// time, and counts of the particles written into chunks.
#include <gtest/gtest.h>

#include "gameapi/particle/particle_testkit.h"
#include "gameapi/particle/vxparticleemit.h"
#include "gameapi/particle/vxparticlegen.h"
#include "vx2api/vx3d/vxcamera.h"

namespace particletest {

// A particle system of the game's size with set 0 enabled, types made from
// the template in the slots asked for, and frames run on a fixed frame time.
class SystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A camera 50 units back along -z, so that bursts near the origin are
        // in view whatever an earlier test left current.
        VxCameraSystemInit();
        VxCamera camera;
        VxCameraSetDefaults(&camera);
        camera.matrix.m[14] = -50.0f;
        VxCameraSet(&camera);
        ResetTables(VX_PARTICLE_NORMAL_CHUNKS, VX_PARTICLE_GLASS_CHUNKS);
        VxParticleSets[0].used = 1;
        VxParticleSetFrameTime(kFrame);
    }
    void TearDown() override { VxParticleSystemReset(); }
    static constexpr f32 kFrame = 1.0f / 60.0f;
    // The template in a slot of set 0, named "T<slot>", with a rate and a life.
    VxParticleType* Type(s32 slot, s16 rate = 60, f32 life = 1.0f) {
        VxParticleType* t = VxParticleTypeStorage(slot);
        *t = *VxParticleTemplate();
        t->name[0] = 'T';
        t->name[1] = (char)('0' + slot / 100);
        t->name[2] = (char)('0' + slot / 10 % 10);
        t->name[3] = (char)('0' + slot % 10);
        t->name[4] = 0;
        t->particlesPerSecond = rate;
        t->life = life;
        t->cutOffRadius = 0.0f;
        VxParticleTypes[slot] = t;
        ++VxParticleTypeCount;
        return t;
    }
    static void Frames(int n, u32 paused = 0) {
        for (int i = 0; i < n; ++i) {
            VxParticleUpdate(paused);
            VxParticleCheckClocks();
        }
    }
public:
    // Particles written into an emitter's chunks (born, not unborn or dead).
    static int Written(const VxParticleEmitter* e) {
        int n = 0;
        for (int c = 0; e && c < e->chunkCount; ++c)
            for (const VxParticle& p : e->chunks[c]->particles) n += Written(p);
        return n;
    }
    static bool Written(const VxParticle& p) {
        return p.rate != VX_PARTICLE_UNBORN_RATE && p.birth != VX_PARTICLE_DEAD_BIRTH;
    }
    // Particles of a chunk chain born in (after, before].
    static int BornBetween(const VxParticleBlock* c, f32 after, f32 before) {
        int n = 0;
        for (int k = 0; c && k < VX_PARTICLE_MAX_CHUNKS; ++k) {
            for (const VxParticle& p : c->particles) n += Written(p) && p.birth > after && p.birth <= before;
            c = c->marker == VX_PARTICLE_BLOCK_MORE ? c->next.Get() : nullptr;
        }
        return n;
    }
};

}  // namespace particletest

#pragma once
// The particle system's pools and lists: particle chunks (normal and glass),
// render groups and their five draw lists, timed event records and their two
// lists (one per clock), the emitter pool with its free stack and the list
// of started emitters, the system's settings, and the chunk moves that grow,
// shrink and release an emitter's particles. See vxparticlemem.cpp.
#include "gameapi/particle/vxparticle.h"
#include "gameapi/particle/vxparticlerender.h"

// The game's limits (the start-up call may give smaller ones).
constexpr int VX_PARTICLE_NORMAL_CHUNKS = 768;
constexpr int VX_PARTICLE_GLASS_CHUNKS = 32;
constexpr int VX_PARTICLE_CLOCKS = 2;          // main, panel
constexpr f32 VX_PARTICLE_CHUNK_DELAY = 0.1f;  // a chunk rests this long before it is used again
constexpr f32 VX_PARTICLE_UNBORN_RATE = 32768.0f;
constexpr f32 VX_PARTICLE_DEAD_BIRTH = 1e10f;
constexpr f32 VX_PARTICLE_DEAD_RATE = 128.0f;
constexpr int VX_PARTICLE_MAX_PER_EMITTER = VX_PARTICLE_MAX_CHUNKS * VX_PARTICLE_CHUNK;          // 1024
constexpr int VX_PARTICLE_MAX_GLASS_PER_EMITTER = VX_PARTICLE_MAX_CHUNKS * VX_PARTICLE_GLASS_CHUNK;  // 384

// Event kinds.
enum VxParticleEventKind : s32 {
    VX_PEV_GROUP_EXPIRE = 0,        // a group without emitter ends; then a delay
    VX_PEV_CHUNK_EXPIRE = 1,        // a chunk of a shared emitter ends; then a delay
    VX_PEV_DELAY = 2,               // a chunk rests; then it is freed
    VX_PEV_FREE = 3,
    VX_PEV_FLOOR = 5,               // a particle bounces off its floor
    VX_PEV_WALL = 6,                // a particle bounces off its wall
    VX_PEV_GLASS_GROUP_EXPIRE = 7,
    VX_PEV_GLASS_FREE = 8,
    VX_PEV_GLASS_DELAY = 9,
};

// One drawn chain of chunks.
struct VxParticleGroup {
    VxParticleBlock* first;
    VxParticleEmitter* emitter;  // null once the particles outlived their emitter
    VuMtx orientation;           // the emitter's, copied when it left
    VxVec position;
    VxParticleGroup* prev;
    VxParticleGroup* next;
    u16 type;
    u16 priority;
    u8 layer;
    u8 inList;
    u8 used;
    u32 serial;                  // changes each time the record is taken
};

struct VxParticleEvent {
    VxParticleBlock* chunk;
    f32 time;
    s32 kind;
    VxParticleEmitter* owner;
    VxParticleEvent* next;
    u16 particle;         // index within the chunk (bounces)
    u16 type;
    u16 wallAngle;
    u16 clock;            // the list it is on
    f32 impactTime;       // time since birth at the impact (bounces)
    f32 planeOffset;
    f32 bounceFactor;
    f32 birth;            // the particle's birth time when the bounce was queued
    VxParticleGroup* group;  // of a group expiry
    u32 groupSerial;
};

// The system's settings and switches.
struct VxParticleSettings {
    u32 enabled;            // off: nothing is emitted or updated
    u32 updateEnabled;
    u32 memoryLent;         // the shell has borrowed the chunk memory
    u32 disabledInCutScenes;
    f32 thinningLevel;      // 1 to 9
    u32 thinningFloorsOff;
    u8 detailMask;          // bit 0 low, 1 medium, 2 high
    s16 masterTestSwitch;
    s32 skipEmitter;        // an emitter whose switch id is this is not drawn; -1 none
    u32 boundsAlways;
    const VxVec* listener;  // null: listener distances are 0
    f32 frameTime;
    u32 frameCounter;
    u32 frameParity;
};
extern VxParticleSettings g_vxParticle;

// The particle switches that mission modules and PART objects write.
extern u8 VxParticleSwitches[VX_PARTICLE_SWITCHES];

// The pools as the start-up carved them.
struct VxParticleMemory {
    VxParticleEvent* events;
    VxParticleEvent** eventStack;
    s32 eventCount, eventsFree;
    VxParticleBlock** normalStack;
    VxParticleBlock** glassStack;
    s32 normalCount, normalFree;
    s32 glassCount, glassFree;
    VxParticleGroup* groups;
    VxParticleGroup** groupStack;
    s32 groupCount, groupsFree;
    u16 emitterStack[VX_PARTICLE_MAX_EMITTERS];
    s32 emitterCount, emittersFree;
    u8* chunkRegion;        // the chunks' memory, which the shell may borrow
    u32 chunkRegionSize;
    VxParticleBlock* normalBase;
    VxParticleBlock* glassBase;
    VxParticleEvent* eventHead[VX_PARTICLE_CLOCKS];
    VxParticleEvent* eventTail[VX_PARTICLE_CLOCKS];
    VxParticleGroup* drawList[VX_PARTICLE_LAYERS];
    VxParticleEmitter* started;  // head of the started list
    u32 groupSerial;
    u32 setUp;
};
extern VxParticleMemory g_vxParticleMem;

// Clears the settings to their defaults and forgets the pools (start-up).
void VxParticleMemReset();

// The listener point every listener distance is measured from (the game
// gives the current camera's position, which it follows); null none.
void VxParticleSetListener(const VxVec* point);
f32 VxParticleListenerDistance(const VxVec* point);  // 0.0 without a listener
// The frame time the update runs on (1/60 s until the game sets it).
void VxParticleSetFrameTime(f32 seconds);

// The clock index and time of a type (0 main, 1 panel).
int VxParticleClockOf(const VxParticleType* type);
f32 VxParticleEmitterClock(const VxParticleEmitter* emitter);
// Particles per chunk of an emitter's or a type's kind.
int VxParticlePerChunk(const VxParticleType* type);
// Draw layer 0 to 4 of a type (an out-of-range flag draws on layer 0).
int VxParticleLayerOf(const VxParticleType* type);

// Chunks: taken with every particle unborn, given back marked dead.
VxParticleBlock* VxParticleChunkTake(int glass);
void VxParticleChunkGive(VxParticleBlock* chunk);
int VxParticleChunksFree(int glass);
int VxParticleChunkIsGlass(const VxParticleBlock* chunk);

// Render groups.
VxParticleGroup* VxParticleGroupTake(u16 type, VxParticleEmitter* emitter, u16 priority);
void VxParticleGroupInsert(VxParticleGroup* group);  // into its layer's list by priority
void VxParticleGroupRemove(VxParticleGroup* group);  // out of its list
void VxParticleGroupGive(VxParticleGroup* group);    // out of its list and back to the stack
// The group keeps a copy of its emitter's orientation and position and
// belongs to no emitter from then on.
void VxParticleGroupOrphan(VxParticleGroup* group);

// Events.
VxParticleEvent* VxParticleEventTake();
void VxParticleEventGive(VxParticleEvent* event);
void VxParticleEventQueue(VxParticleEvent* event, int clock, f32 time);
// An expiry event of the kind for a chunk, null when the pool is empty.
VxParticleEvent* VxParticleEventExpire(VxParticleBlock* chunk, s32 kind, int clock, f32 time,
                                       VxParticleEmitter* owner, VxParticleGroup* group);
// Whether a bounce may take an event record: bounces never take the records
// that the chunks' own expiries need.
int VxParticleEventRoomForBounce();

// The emitter pool.
u16 VxParticleAllocEmitter();                    // an index, 0xffff when the pool is empty
void VxParticleEmitterFree(VxParticleEmitter* emitter);
int VxParticleEmitterIsShared(const VxParticleEmitter* emitter);
void VxParticleStartedLink(VxParticleEmitter* emitter);  // at the head
void VxParticleStartedUnlink(VxParticleEmitter* emitter);
// Takes an emitter off its type's shared slots or off the started list.
void VxParticleEmitterUnlink(VxParticleEmitter* emitter);

// Chunk moves of an emitter.
int VxParticleChunkIndexOf(const VxParticleEmitter* emitter, const VxParticleBlock* chunk);  // -1 none
void VxParticleEmitterRelink(VxParticleEmitter* emitter);  // chains the chunks, the group follows
// Grows or shrinks the chunks to the wanted count (see the resize rules).
void VxParticleResize(VxParticleEmitter* emitter);
// Adds n chunks at once; 0 (nothing changed) when the pool lacks them or the
// emitter would pass its limit.
int VxParticleGrowBy(VxParticleEmitter* emitter, int n);
// The emitter holds no chunks from now on (its counts, ring and group
// forgotten); the chunks themselves are the caller's business.
void VxParticleEmitterForgetChunks(VxParticleEmitter* emitter);
// Every chunk is freed at once and the group leaves its list.
void VxParticleDropChunks(VxParticleEmitter* emitter);
// The chunks are left to die with their particles; the group keeps a copy of
// the emitter's place.
void VxParticleOrphanChunks(VxParticleEmitter* emitter);
// Drops every group without emitter of a type (or of every type for 0), and
// the chunks of its emitters when asked.
void VxParticleTypeReleaseChunks(VxParticleType* type);

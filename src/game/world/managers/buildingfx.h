#pragma once
// BuildingFXMan: what a destroyed building section looks like. It bursts
// smoke at the section and out of those of its faces that lie on the
// building's outer walls, and starts the effects "buildfx.dat" places on
// that section: timed particle effects (fires, smoke, sparks), one-shot
// blasts that damage nearby buildings and push physics objects in turn,
// scene objects shown for a while, and PART debris emitters. The file also
// carries each building type's class byte, which the building damage reads.
//
// The module exists when the level names it; the building damage reaches
// it through g_buildingFx and does without it (no smoke, class 0, no face
// masks) otherwise.
//
// Effects run in a pool of 128 and PART starts in a pool of 32; at most 16
// of each start per frame, through free lists rebuilt every frame.
//
// Main thread only; the file is read where the level's modules are built.
#include "game/shell/shellhandles.h"
#include "game/shell/thing.h"
#include "game/world/records/buildfxfile.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

class BuildingInstance;

constexpr int BUILDFX_POOL = 128;
constexpr int BUILDFX_PART_POOL = 32;
constexpr int BUILDFX_FREE = 16;
constexpr int BUILDFX_SECTIONS = 128;
constexpr u32 BUILDFX_ACTIVE = 0x1;
constexpr u32 BUILDFX_STARTED = 0x2;
constexpr u32 BUILDFX_DEF_ONESHOT = 0x01;
constexpr u32 BUILDFX_DEF_EMITTER = 0x02;
constexpr u32 BUILDFX_DEF_SMALL = 0x08;
constexpr u32 BUILDFX_DEF_MEDIUM = 0x10;
constexpr u32 BUILDFX_DEF_LARGE = 0x20;
constexpr u32 BUILDFX_DEF_SPECIAL = 0x40;

struct BuildingFxDef {
    s32 index;
    s32 chained;   // -1 in every entry
    s32 followUp;  // effect started when this one ends, -1 none
    s32 followUpPart;
    f32 heightOffset;
    f32 lifetime;  // below 0.05 the record's own lifetime
    f32 drawDistanceSq;
    s32 count;
    u32 flags;
    const char* name;
    f32 scale;
};
extern const BuildingFxDef g_buildingFxDefs[BUILDFX_EFFECTS];
// The PART effects: each names a PART type, found at level entry.
struct BuildingPartDef {
    s32 index;
    s32 word;
    f32 drawDistanceSq;
    s32 count;
    u32 flags;
    const char* name;
};
extern const BuildingPartDef g_buildingPartDefs[BUILDFX_PARTS];

struct BuildingFx {
    VuVec position;
    u32 flags;  // BUILDFX_ACTIVE, BUILDFX_STARTED
    f32 remaining;
    f32 scale;
    s32 particle;
    u32 emitter;  // VX_PARTICLE_NO_HANDLE none
    s32 count;
    u32 defFlags;
    f32 drawDistanceSq;
    s32 followUp;
    s32 followUpPart;
    u32 yaw;  // 16-bit angle in the low half
    ShellSpecial special;
};

struct BuildingFxFreeList {
    u8 entries[2][BUILDFX_FREE];
    u8 count[2];
    u8 cursor[2];
    u8 current;

    void Reset();
    s32 Take();  // -1 none
    void Refill(const u8* indexes, int n);  // into the other buffer, which becomes current
};

class BuildingFXMan : public thing {
public:
    BuildingFXMan(u8** cursor, u8** end);
    ~BuildingFXMan() override;
    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;
    void Process(ThingContext* context, VxPad** pads) override;
    void Draw() override;
    void Reset() override;

    // The definitions' particle ids, specials and PART types, and the smoke.
    void Resolve();
    // The level's "buildfx.dat" at the cursor; whether it was read.
    bool ReadFile(u8** cursor, u8* end);
    void SectionDestroyed(BuildingInstance* building, const VuMtx& sectionMatrix, u32 section);
    void ComputeFaceMasks();
    void NotifyStage(BuildingInstance* building, int stage);
    void StartEffect(const VuVec& point, s32 def, u32 yaw, f32 lifetime);
    void StartPart(const VuVec& point, s32 def, u32 yaw);
    // The per-frame update at a camera position and frame time.
    void Update(const VuVec& camera, f32 frameTime);

    u8 FaceMask(u32 type, u32 section) const;
    u8 DestructionClass(u32 type) const { return type < BUILDFX_TYPES ? (u8)(file.classes[type] & 0x0F) : 0; }
    u8 DebrisGrade(u32 type) const { return type < BUILDFX_TYPES ? (u8)((file.classes[type] >> 4) & 3) : 0; }

    BuildingFx effects[BUILDFX_POOL] = {};
    BuildingFx parts[BUILDFX_PART_POOL] = {};
    u32 faceMasks[BUILDFX_TYPES][BUILDFX_SECTIONS / 8] = {};
    BuildFxFile file{};
    BuildingFxFreeList effectFree{}, partFree{};
    s32 smokeIn = -1, smokeOut = -1, smokeDrop = -1;
    s32 particleIds[BUILDFX_EFFECTS] = {};
    ShellSpecial specials[BUILDFX_EFFECTS] = {};
    s32 partTypes[BUILDFX_PARTS] = {};
    int lastStage = 0;
    int fileState = 0;  // ReadBuildFx's answer
};

extern BuildingFXMan* g_buildingFx;

// The debris grade as a factor: 1.0, 0.66, 0.33, 0.0.
f32 BuildingDebrisFactor(u8 grade);
void BuildingFXManRegister();

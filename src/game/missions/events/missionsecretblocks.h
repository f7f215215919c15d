#pragma once
// Secret blocks: blocks hidden in destructible buildings, found as the
// building parts that hold them are wrecked (or, in quick-cast mode, when
// an explosion reaches a revealed block); a random target count, a chosen
// block, a shrinking search area (missionsecretblocks.cpp).
#include "game/missions/events/argcommandmodule.h"
#include "game/shell/shellhandles.h"
#include "vx2api/vxmath/vxmtx.h"

class BuildingInstance;
struct VxCamera;
struct SpecialEntry;

constexpr int SECRET_BLOCKS = 48;
constexpr int SECRET_SPECIALS = 32;
constexpr u8 SECRET_COUNTED = 0x1;
constexpr u8 SECRET_BROKEN = 0x2;
constexpr u8 SECRET_IN_SIGHT = 0x4;
constexpr u32 SECRET_MARKERS = 0x1;
constexpr u32 SECRET_AREA = 0x2;
constexpr u32 SECRET_QUICKCAST = 0x4;
constexpr u32 SECRET_SIGHT = 0x8;

class MissionSecretBlocks;

struct SecretBlock {
    BuildingInstance* building;
    s16 face;
    u8 blockFlags;
    MissionSecretBlocks* owner;
    u32 index;
    ShellSpecial special;
};

class MissionSecretBlocks : public MissionArgCommandModule {
public:
    void ApplyArgs() override;
    void Start() override;
    void Draw() override;
    void Update() override;
    void Release() override;
    void QuickCast() override;
    f32 GetValue(const u32* words) override;
    bool ClassCommand(const char* text, u32 hash) override;

    // A block found: counted once, the progress the share of counted blocks.
    static void CountBlock(MissionSecretBlocks* module, u32 index);
    void TellLinked();
    s32 Count() const { return count < SECRET_BLOCKS ? count : SECRET_BLOCKS; }
    // Whether the building part that holds block k is wrecked.
    bool PartWrecked(const SecretBlock& b) const;
    // The marker over a building (its matrix and scaled half extents) as the
    // camera sees it: facing the camera where the line from the camera to
    // the building's base, raised towards the camera's height, enters the
    // building's box, scaled up with depth and never below 2.0; false when
    // the building lies behind the camera's near plane or at its far one.
    static bool MarkerMatrix(const VuMtx& building, const VuVec& half, const VxCamera& camera, VuMtx* out);

    VuMtx markerMatrix = VxMtxIdentity;
    VuVec areaCentre;
    f32 chosenPoint[3] = {};
    u16 count = 0;
    u16 counted = 0;
    u16 sightIndex = 0;
    u16 target = 0;
    u16 lastCounted = 0;
    s16 chosen = -1;
    u32 secretFlags = 0;
    f32 radius = 1.0f;
    f32 areaRadius = 0.0f;
    const SpecialEntry* pointList = nullptr;
    f32 minCount = 0.0f;
    f32 maxCount = 0.0f;
    f32 elapsed = 0.0f;
    ShellSpecial markerModel = nullptr;
    SecretBlock blocks[SECRET_BLOCKS] = {};
    MissionModule* linked = nullptr;
    // The radar area of this frame (centre and radius).
    VuVec shownCentre;
    f32 shownRadius = 0.0f;
};

// An explosion reached a block registered as a quick-cast destruction target
// (target: the entry's owner, the block's owner word): the block is counted.
void MissionTargetDestroyed(const void* target);

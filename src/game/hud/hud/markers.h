#pragma once
// Markers on world points: Draw3Dto2DManager, the level module that queues
// up to 32 small models of the level's scene for one frame (the target
// lock, button prompts over objects, the destruction icon, a hub's cube
// icons) and draws each in front of the camera on the line of sight to its
// point, facing the camera, scaled with distance when asked. Markers last
// one frame: callers queue them every frame.
#include "game/shell/thing.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

constexpr int kMarkersMax = 32;
constexpr int kMarkerTypes = 15;

struct Draw3Dto2DMarker {
    VuVec world;
    const VxHSpecial* type;
    f32 spare[2];
    f32 size;
    f32 distance;
    s32 scaleMode;  // 0 fixed, 1 and 2 divided by the distance to the camera
    s32 roll;       // angle units about the model's own vertical axis
    f32 alpha;
};

class Draw3Dto2DManager : public thing {
public:
    Draw3Dto2DManager();
    ~Draw3Dto2DManager() override;
    // The marker types bound by name in the level's scenes.
    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;
    void Draw() override;

    // Queued for this frame; nothing when 32 are queued already.
    void AddMarker(s32 type, const VuVec& world, f32 distance, f32 size, f32 spare0, f32 spare1, s32 scaleMode,
                   s32 roll, f32 alpha);
    // The model matrix of a marker seen from a camera position (its scale,
    // facing and place), and the scale factor the mode gives.
    static void MarkerMatrix(const Draw3Dto2DMarker& m, const VuVec& camera, VuMtx* out);
    static f32 ScaleFactor(s32 mode, f32 distance);

    u32 word = 0;
    Draw3Dto2DMarker markers[kMarkersMax];
    u8 count = 0;
    VxHSpecial types[kMarkerTypes] = {};
};

extern Draw3Dto2DManager* g_draw3Dto2DManager;
void Draw3Dto2DManagerRegister();
extern const char* const kMarkerTypeNames[kMarkerTypes];

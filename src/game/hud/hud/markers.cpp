// Markers on world points (see markers.h).
#include "game/hud/hud/markers.h"

#include <cmath>
#include <new>

#include "game/shell/levelrecord.h"
#include "game/shell/modules.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdrawhelp.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxtrig.h"

Draw3Dto2DManager* g_draw3Dto2DManager = nullptr;

// The position in this table is the marker type that AddMarker takes, and EnterLevel stores the
// handle at the same index: type 6 is destructIcon. Reordering the names changes what callers'
// numbers draw.
const char* const kMarkerTypeNames[kMarkerTypes] = {
    "targetlock",      "BUTTON_360_A",      "BUTTON_360_Y",    "BUTTON_360_B",          "BUTTON_360_X",
    "BUTTON_backDrop", "destructIcon",      "CUBEICON_border", "CUBEICON_hunt",         "CUBEICON_scavenge",
    "CUBEICON_sumo",   "CUBEICON_attack",   "CUBEICON_destruction", "CUBEICON_race", "BUTTON_PC_PICKUP",
};

Draw3Dto2DManager::Draw3Dto2DManager() {
    type = QL_DRAW3DTO2DMANAGER;
    // The newest manager becomes the global one.
    g_draw3Dto2DManager = this;
}

Draw3Dto2DManager::~Draw3Dto2DManager() {
    // The test keeps the end of an older manager from clearing the pointer to a newer one.
    if (g_draw3Dto2DManager == this) g_draw3Dto2DManager = nullptr;
}

void Draw3Dto2DManagerRegister() {
    // The manager is built by placement new in memory the factory supplies, which is why its size
    // is registered.
    ThingFactoryRegister(MODULE_DRAW3DTO2D_MANAGER, sizeof(Draw3Dto2DManager),
                         [](void* memory, u8**, u8**, u32) -> thing* { return new (memory) Draw3Dto2DManager(); });
}

void Draw3Dto2DManager::EnterLevel(LevelRecord* record, u8**, u8**) {
    // A type missing from the level's scenes keeps an empty handle and its
    // markers are skipped.
    for (int t = 0; t < kMarkerTypes; ++t) {
        // Clearing first drops the handle of an earlier level, even when record is null.
        VxSpecialClear(&types[t]);
        if (!record) continue;
        // The first scene that has the name wins, and null scenes are passed over.
        for (int s = 0; s < LEVEL_SCENES; ++s)
            if (record->scenes[s] && VxSpecialFind(record->scenes[s], &types[t], kMarkerTypeNames[t])) break;
    }
}

void Draw3Dto2DManager::AddMarker(s32 t, const VuVec& world, f32 distance, f32 size, f32 spare0, f32 spare1,
                                  s32 mode, s32 roll, f32 alpha) {
    // A full queue or a type outside 0 to 14 drops the marker without telling the caller. The
    // range test must come before the address of types[t] is taken.
    if (count >= kMarkersMax || t < 0 || t >= kMarkerTypes) return;
    Draw3Dto2DMarker& m = markers[count++];
    m.world = world;
    // The marker points into this manager's own array instead of copying the handle.
    m.type = &types[t];
    m.spare[0] = spare0;
    m.spare[1] = spare1;
    m.size = size;
    m.distance = distance;
    m.scaleMode = mode;
    m.roll = roll;
    m.alpha = alpha;
}

f32 Draw3Dto2DManager::ScaleFactor(s32 mode, f32 d) {
    // The distance is held between 6 and 20: 3 gives 1/6, 10 gives 0.1 and 50 gives 1/20.
    if (mode == 2) return 1.0f / (d < 6.0f ? 6.0f : (d > 20.0f ? 20.0f : d));
    // Mode 1 has no lower bound: a camera on the marker's point gets the
    // largest factor a float holds rather than a division by zero.
    if (mode == 1) return d > 0.0f ? 1.0f / (d < 150.0f ? d : 150.0f) : 3.4028235e38f;
    return 1.0f;
}

void Draw3Dto2DManager::MarkerMatrix(const Draw3Dto2DMarker& m, const VuVec& cam, VuMtx* out) {
    const f32 rx = m.world.x - cam.x, ry = m.world.y - cam.y, rz = m.world.z - cam.z;
    const f32 len = std::sqrt(rx * rx + ry * ry + rz * rz);
    // The factor comes from the real distance to the point, not from m.distance, which only sets
    // the place.
    const f32 k = m.scaleMode == 0 ? 1.0f : ScaleFactor(m.scaleMode, len);
    const f32 s = m.size * k;
    const VxAngle yaw = VxAngAtan2(rx, rz);
    // The minus makes the model's Z axis follow the line of sight up and down: with roll 0 its Y
    // part comes out as ry / len.
    const VxAngle pitch = VxAngAtan2(-ry, std::sqrt(rx * rx + rz * rz));
    // Roll about its own vertical axis, pitch about its own X, yaw about the
    // world's Y, then placed on the line of sight.
    const f32 cr = VxAngCos(m.roll), sr = VxAngSin(m.roll);
    const f32 cp = VxAngCos(pitch), sp = VxAngSin(pitch);
    const f32 cy = VxAngCos(yaw), sy = VxAngSin(yaw);
    VuMtx r = VxMtxIdentity;
    // Rows are axes: X, Y, Z of the model in the world.
    const f32 x0[3] = {cr, 0.0f, -sr}, y0[3] = {0.0f, 1.0f, 0.0f}, z0[3] = {sr, 0.0f, cr};
    auto pitchYaw = [&](const f32* v, f32* o) {
        const f32 py = v[1] * cp - v[2] * sp, pz = v[1] * sp + v[2] * cp;
        o[0] = v[0] * cy + pz * sy;
        o[1] = py;
        o[2] = -v[0] * sy + pz * cy;
    };
    f32 ax[3], ay[3], az[3];
    pitchYaw(x0, ax);
    pitchYaw(y0, ay);
    pitchYaw(z0, az);
    for (int i = 0; i < 3; ++i) {
        r.m[i] = ax[i] * s;
        r.m[4 + i] = ay[i] * s;
        r.m[8 + i] = az[i] * s;
    }
    // A point exactly at the camera has no direction, so inv is 0 and the marker lands on the
    // camera itself.
    const f32 inv = len > 0.0f ? 1.0f / len : 0.0f;
    // The model sits at m.distance however far away the point is: from a camera at the origin,
    // point (30, 0, 40) with distance 5 gives (3, 0, 4).
    r.m[12] = cam.x + rx * inv * m.distance;
    r.m[13] = cam.y + ry * inv * m.distance;
    r.m[14] = cam.z + rz * inv * m.distance;
    *out = r;
}

void Draw3Dto2DManager::Draw() {
    const VxCamera* c = VxCameraGetCurrent();
    if (c) {
        const VuVec cam(c->matrix.m[12], c->matrix.m[13], c->matrix.m[14]);
        for (int i = 0; i < count; ++i) {
            const Draw3Dto2DMarker& m = markers[i];
            if (!m.type || !VxSpecialExists(m.type)) continue;
            VuMtx matrix;
            MarkerMatrix(m, cam, &matrix);
            VxVec lo, hi;
            // A model without a box skips the view test and is drawn regardless.
            if (VxSpecialGetBoundingBox(m.type, &lo, &hi)) {
                // The box at the caller's size (without the distance factor).
                VuMtx place = VxMtxIdentity;
                place.m[12] = matrix.m[12], place.m[13] = matrix.m[13], place.m[14] = matrix.m[14];
                lo = VxVec{lo.x * m.size, lo.y * m.size, lo.z * m.size};
                hi = VxVec{hi.x * m.size, hi.y * m.size, hi.z * m.size};
                if (!VxCameraTestBox(&lo, &hi, &place, 0.0f, 0)) continue;
            }
            VxSpecialDrawFaded(m.type, &matrix, m.alpha);
        }
    }
    // The queue is emptied even without a camera, since leftover markers would take up room and be
    // drawn in a later frame.
    count = 0;
}

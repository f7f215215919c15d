// The radar window's interference and speed zoom (see radarwindow.h).
#include "game/hud/windows/radarwindow.h"

#include "game/hud/windows/hudmap.h"
#include "game/hud/windows/radarblips.h"
#include "game/shell/levelrecord.h"

#include "game/hud/base/huddraw.h"
#include "game/hud/base/hudview.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guimanager.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vxmath/vxrand.h"

namespace {
// Steps the radar's zoom, map and jamming noise in Process and draws the noise in
// DrawInterference. Process turns the player's speed into a range and hands it to g_radarManager
// before the blip list is built, so the list uses this step's range. InterferenceStep writes
// amount and cells and the const draw only reads them, so drawing twice between steps shows the
// same noise.
constexpr int kCellGrid = 4;
constexpr f32 kCellSize = 32.0f;
constexpr f32 kRadarQuad = 128.0f;
// The blend pair of an icon's material that makes it draw over the radar.
constexpr u32 kInterferenceBlendBits = 0x4000 | 0x8000;
}  // namespace

RadarWindow::RadarWindow() : HUDWindow(0) {
    window = HudFindWindow("radar");
    interference = HudFindIcon("Interference");
    if (interference) {
        if (GuiImage* image = interference->LoadedImage()) {
            if (image->material) {
                image->material->renderFlags |= kInterferenceBlendBits;
                VxMaterialUpdate(image->material);
            }
        }
    }
}

void RadarWindow::Process(int) {
    ZoomStep();
    if (g_radarManager) g_radarManager->range = range;
    // The map follows the player, turned with the camera.
    VuVec p;
    // The player call comes last because it fills p; if it fails, the map is not moved in this
    // step.
    if (g_radarManager && g_hudMap.initialised && g_radarView.player && g_radarView.player(&p)) {
        // The map turns by the camera's forward x against its negated z:
        // half a turn less the heading the blips turn by.
        const f32 heading = g_radarView.heading ? g_radarView.heading() : 0.0f;
        const s32 mapHeading = (s32)(32768.0f - heading);
        const f32* offset = g_currentLevel ? g_currentLevel->mapOffset : nullptr;
        Map::SetPosition(p.x + (offset ? offset[0] : 0.0f), p.z + (offset ? offset[2] : 0.0f), mapHeading);
        Map::Update(0);
    }
    InterferenceStep(GameFrameTime);
    if (g_radarManager)
        g_radarManager->BuildDrawList();
    else
        g_radarDrawList.count = 0;
}

void RadarWindow::Update(int show, u8 hudOff) {
    HUDWindow::Update(show, hudOff);
    HudFollow(window, show, hudOff);
}

void RadarWindow::InterferenceStep(f32 dt) {
    // The play flag jams the radar whatever mode and hide say. At half the frame time a step,
    // amount takes two seconds from 0 to 1.
    const bool jam = (g_gameState.flags & PLAY_FLAG_RADAR_JAMMED) || (mode && !hide);
    if (jam)
        amount += dt * 0.5f;
    else if (amount > 0.0f || hide == 1)
        amount -= dt * 0.5f;
    if (amount < 0.0f) amount = 0.0f;
    if (amount > 1.0f) amount = 1.0f;
    if (!(amount > 0.0f)) return;
    // The first pass picks 0 to 7; later ones add 0 to 4 and wrap, so 6 plus 4 gives 2.
    for (u8& c : cells) c = (u8)((cellsSeeded ? c + VxRand() % 5 : VxRand() % 8) & 7);
    cellsSeeded = 1;
}

void RadarWindow::ZoomStep() {
    if (!HudPlayer()) return;
    f32 target = kRadarZoomMax;
    // Speed 25 gives 1.2 - 0.125 = 1.075; from 50 upwards the target stays at 0.95.
    if (HudPlayerInVehicle()) target = kRadarZoomMax - 0.25f * HudPlayerVehicleSpeed() / 50.0f;
    if (target < kRadarZoomMin) target = kRadarZoomMin;
    if (target > kRadarZoomMax) target = kRadarZoomMax;
    SeekFloat(&zoom, target, SEEK_0_3);
    // Range grows as zoom falls: 1.2 gives 240, 0.95 gives 1.25 * 240 = 300.
    range = ((kRadarZoomMax - zoom) + 1.0f) * kRadarRangeUnit;
}

void RadarWindow::DrawInterference(u8 effectsOff) const {
    if (!(amount > 0.0f) || effectsOff || !g_guiManager) return;
    const u32 tint = 0x808080u | (HudAlphaByte(amount) << 24);
    // The dark quad under the noise (the radar sprite comes with the sprite table).
    HudDrawQuad(0.0f, 0.0f, kRadarQuad, kRadarQuad, tint & 0xFF000000u);
    if (!interference) return;
    GuiImage* image = interference->LoadedImage();
    if (!image || !image->material) return;
    const f32 du = interference->width / 4.0f, dv = interference->height / 2.0f;
    for (int i = 0; i < kInterferenceCells; ++i) {
        // The low two bits pick the column and the next bit the row: 6 is column 2, row 1.
        const u32 v = cells[i];
        const f32 u0 = interference->u + (f32)(v & 3) * du, v0 = interference->v + (f32)(v >> 2) * dv;
        const f32 x = (f32)(i % kCellGrid) * kCellSize, y = (f32)(i / kCellGrid) * kCellSize;
        g_guiManager->DrawIcon(x, y, kCellSize, kCellSize, u0, v0, u0 + du, v0 + dv, 0.0f, 0.0f, 0.0f, tint,
                               image->material);
    }
}

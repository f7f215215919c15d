// The realtime light editor. It edits the level manager's light set in
// place and saves it beside the level's scenes, so the light code gets the
// level's set, folder and light-set name; while it runs, the level's fog is
// the one it edits.
#include "game/editors/editorhost.h"
#include "game/editors/editorsinstall.h"
#include "game/shell/levelmanager.h"
#include "game/shell/renderhooks.h"
#include "gameapi/rtl/edrtl.h"
#include "gameapi/rtl/edrtlfog.h"
#include "gameapi/rtl/rtlhooks.h"

namespace {

RtlLightSet* LevelSet() { return const_cast<RtlLightSet*>(LevelManagerLightSet()); }

const u32* FogEditorRecord() {
    if (eduiRunningDescriptor() != &g_edrtlDescriptor) return nullptr;
    static_assert(sizeof(RtlFogZone) == 19 * sizeof(u32), "a fog record is 19 words");
    return reinterpret_cast<const u32*>(edrtl_fog_zone_for_level());
}

}  // namespace

EDITORS_REGISTER(lighteditor) {
    EditorsRegisterEditor(&g_edrtlDescriptor);
    RtlHooks r = *RtlGetHooks();
    r.levelManagerLightSet = LevelSet;
    r.levelPathWithSlash = LevelPathWithSlash;
    r.levelLightSetName = LevelLightSetName;
    RtlSetHooks(&r);
    ShellRenderHooks h = g_shellRender;
    h.fogEditorRecord = FogEditorRecord;
    ShellSetRenderHooks(&h);
}

// The placement scene's objects (see placementobjects.h).
#include "game/editors/placementobjects.h"

#include <cstring>
#include <strings.h>

#include "gameapi/particle/vxparticle.h"
#include "vx2api/vx3d/pc/vxscenedisplay.h"
#include "vx2api/vx3d/pc/vxscenefile.h"

namespace {

// Answers count, name and lookup questions from one of two sources: the override list while one is
// set, else the display of the particle placement scene. Name and find both rest on
// PlacementObjectCount for their bounds.
const PlacementObjectList* g_override = nullptr;
PlacementObjectList g_overrideCopy{};

const VxSceneDisplay* Display() {
    const VxScene* scene = static_cast<const VxScene*>(g_vxParticlePlacementScene);
    return scene ? scene->display.Get() : nullptr;
}

}  // namespace

void PlacementObjectsOverride(const PlacementObjectList* list) {
    if (list) {
        // Only the struct is copied; the names array must outlive the override.
        g_overrideCopy = *list;
        g_override = &g_overrideCopy;
    } else {
        g_override = nullptr;
    }
}

int PlacementObjectCount() {
    // An empty override gives 0 and does not fall back to the scene.
    if (g_override) return g_override->names && g_override->count > 0 ? g_override->count : 0;
    const VxSceneDisplay* d = Display();
    return d && d->objects && d->objectCount > 0 ? d->objectCount : 0;
}

const char* PlacementObjectName(int index) {
    // This also covers a missing display: the count is then 0, so Display() below is not null.
    if (index < 0 || index >= PlacementObjectCount()) return "";
    const char* name = nullptr;
    if (g_override)
        name = g_override->names[index];
    else
        name = static_cast<const VxSceneObject*>(Display()->objects.Get())[index].name.Get();
    return name ? name : "";
}

int PlacementObjectFind(const char* name) {
    // Names alike in their first 19 characters count as equal, and the lowest index wins.
    if (!name || !name[0]) return -1;
    const int n = PlacementObjectCount();
    for (int i = 0; i < n; ++i)
        if (strncasecmp(PlacementObjectName(i), name, PLACEMENT_NAME_SIZE - 1) == 0) return i;
    return -1;
}

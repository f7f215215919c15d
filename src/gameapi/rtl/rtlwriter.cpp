// Writing light sets.
//
// A file is the set's image: the version word, the lights and the fog
// zones, little-endian as they lie in memory. The run-time reference of each
// light to its set is written as 0: it is an address of this run, and the
// loader sets it again. Files go through the editors' binary file stream,
// whose close puts the new file in the old one's place only when every byte
// was written.
#include "gameapi/rtl/rtlwriter.h"

#include <cstdio>
#include <cstring>

#include "gameapi/edtools/eduifile.h"
#include "gameapi/rtl/rtlhooks.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"

namespace {

constexpr int kPathSize = VX_FILE_NAME_MAX;

}  // namespace

u32 LightSetWriteImage(const RtlLightSet* set, u32 version, void* out, u32 capacity) {
    if (!set || !out) return 0;
    const bool old = version == 2 || version == 3;
    const u32 size = old ? RTL_OLD_IMAGE_SIZE : (u32)sizeof(RtlLightSet);
    if (capacity < size) return 0;
    const int lights = old ? RTL_OLD_LIGHTS : RTL_MAX_LIGHTS;
    u8* p = static_cast<u8*>(out);
    std::memcpy(p, &version, 4);
    p += 4;
    for (int i = 0; i < lights; ++i, p += sizeof(RtlLight)) {
        std::memcpy(p, &set->lights[i], sizeof(RtlLight));
        std::memset(p + offsetof(RtlLight, set), 0, 4);
    }
    std::memcpy(p, set->fogZones, sizeof set->fogZones);
    return size;
}

int RtlFileWrite(const char* name, const void* bytes, u32 size, const char* what) {
    if (!name || !bytes) return 0;
    eduiFileSetMode(EDUI_FILE_DEVICE_NATIVE);
    if (!eduiFileOpen(name, EDUI_FILE_WRITE)) {
        VX_WARNING("%s %s: cannot be written", what, name);
        return 0;
    }
    eduiFileWrite(bytes, (int)size);
    if (!eduiFileClose()) {
        VX_WARNING("%s %s: writing failed; the old file is kept", what, name);
        return 0;
    }
    return 1;
}

int LightSetWriteFile(const char* name, const RtlLightSet* set) {
    static RtlLightSet image;  // main thread only; 20 KB is a lot for a stack
    if (!name || !set) return 0;
    const u32 size = LightSetWriteImage(set, RTL_VERSION, &image, sizeof image);
    return RtlFileWrite(name, &image, size, "Light set");
}

int LightSetLevelPath(char* out, int size) {
    if (!out || size < 1) return 0;
    out[0] = 0;
    const RtlHooks* hooks = RtlGetHooks();
    const char* folder = hooks->levelPathWithSlash ? hooks->levelPathWithSlash() : nullptr;
    const char* base = hooks->levelLightSetName ? hooks->levelLightSetName() : nullptr;
    if (!folder || !base) return 0;
    const int n = std::snprintf(out, (size_t)size, "%s%s%s", folder, base, ".rtl");
    if (n < 0 || n >= size) {
        VX_WARNING("Light set: the path of %s is too long", base);
        out[0] = 0;
        return 0;
    }
    return 1;
}

int LightSetSave() { return LightSetSaveSet(LightSetCurrent()); }

int LightSetSaveSet(const RtlLightSet* set) {
    char path[kPathSize];
    if (!set || !LightSetLevelPath(path, sizeof path)) {
        VX_WARNING("LightSetSave: no light set or no level to name its file");
        return 0;
    }
    return LightSetWriteFile(path, set);
}

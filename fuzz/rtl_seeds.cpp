// The seeds of the rtl target: light sets of every version, one refused for
// a link cycle, and burnout files of every version, one with 40 spots.
#include <filesystem>
#include <string>
#include <vector>

#include "gameapi/rtl/rtlfuzzinput.h"
#include "testsupport/pakwriter.h"

// Each seed is a kind byte followed by an image made by LightSetWriteImage or BurnoutWriteImage.
// The result is 1 when all files were written and 0 otherwise; a failed write clears ok for good
// but does not stop the later ones.
int WriteRtlSeeds(const std::string& out) {
    const std::string dir = out + "/rtl/";
    std::filesystem::create_directories(dir);
    int ok = 1;
    auto put = [&](const std::string& name, u8 kind, const u8* bytes, size_t size) {
        testsupport::Bytes b(1, kind);
        b.insert(b.end(), bytes, bytes + size);
        ok &= testsupport::WriteFileBytes(dir + name, b);
    };
    static RtlLightSet set;
    std::vector<u8> image(sizeof(RtlLightSet));
    RtlFuzzSampleSet(&set);
    for (u32 version : {1u, 2u, 3u, 4u, 5u}) {
        const u32 n = LightSetWriteImage(&set, version, image.data(), (u32)image.size());
        put("light_v" + std::to_string(version), RTL_FUZZ_LIGHT_SET, image.data(), n);
    }
    // Light 5 now links back to light 3, which closes the loop. This comes after the version loop
    // because those seeds use the same set and need its links intact.
    set.lights[5].firstAlternate = 3;
    const u32 n = LightSetWriteImage(&set, 5, image.data(), (u32)image.size());
    put("light_cycle", RTL_FUZZ_LIGHT_SET, image.data(), n);

    BurnoutSet burnout;
    RtlFuzzSampleBurnout(&burnout, 3);
    u8 bytes[BURNOUT_FILE_WRITE_MAX + 8 * BURNOUT_FILE_SPOT_SIZE];
    for (s32 version = 1; version <= BURNOUT_VERSION; ++version) {
        const u32 size = BurnoutWriteImage(&burnout, version, bytes, sizeof bytes);
        put("burnout_v" + std::to_string(version), RTL_FUZZ_BURNOUT, bytes, size);
    }
    RtlFuzzSampleBurnout(&burnout, BURNOUT_MAX_SPOTS);
    u32 size = BurnoutWriteImage(&burnout, BURNOUT_VERSION, bytes, sizeof bytes);
    // The extra eight spots are added by hand: each round copies the last spot directly behind
    // itself and moves size on, into the room that bytes keeps beyond BURNOUT_FILE_WRITE_MAX.
    for (int i = 0; i < 8; ++i, size += BURNOUT_FILE_SPOT_SIZE)
        std::memcpy(bytes + size, bytes + size - BURNOUT_FILE_SPOT_SIZE, BURNOUT_FILE_SPOT_SIZE);
    bytes[4] = 40;
    put("burnout_forty", RTL_FUZZ_BURNOUT, bytes, size);
    return ok;
}

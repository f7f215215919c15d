// The seeds of the ptl target: a general and a level file of every version
// the loader reads, one with sounds, and the refused versions 4 and 38.
#include <filesystem>
#include <string>

#include "gameapi/particle/particle_testkit.h"
#include "testsupport/pakwriter.h"

int WritePtlSeeds(const std::string& out) {
    const std::string dir = out + "/ptl/";
    std::filesystem::create_directories(dir);
    int ok = 1;
    for (s32 v = 4; v <= 38; ++v) {
        for (u8 kind = 0; kind < 2; ++kind) {
            particletest::PtlWriter w(v);
            w.I32(2);
            w.Type(particletest::SampleType("Smoke", 1), v < 28 ? (s16)-3 : (s16)40, {"SFX_FIRE", "sfx_splash"});
            w.Type(particletest::SampleType("Glass", 2), 10);
            if (kind) {
                w.I32(3);
                w.Placement(particletest::SamplePlacement("Smoke", 1.0f));
                w.Placement(particletest::SamplePlacement("glass", 2.0f));
                w.Placement(particletest::SamplePlacement("Orphan", 3.0f));
            }
            testsupport::Bytes b(1, kind);
            b.insert(b.end(), w.bytes.begin(), w.bytes.end());
            ok &= testsupport::WriteFileBytes(dir + (kind ? "level_v" : "general_v") + std::to_string(v), b);
        }
    }
    return ok;
}

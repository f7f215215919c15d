// Writes the seeds of the scene target into the folder given: the example
// scene of the tests and variants of it from the scene-file writer.
#include <cstdio>
#include <fstream>
#include <string>

#include "vx2api/vx3d/vxscene_testkit.h"
#include "vx2api/vx3d/vxvisscenes_testkit.h"

namespace sw = scenewriter;

namespace {

bool Put(const std::string& dir, const std::string& name, const sw::Scene& scene) {
    const sw::Bytes bytes = sw::WriteScene(scene);
    std::ofstream f(dir + "/" + name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    return (bool)f;
}

}  // namespace

// Variants are made from copies of the example, so a change to one does not reach the next. A
// failed write clears ok but the remaining seeds are still tried; the exit code is then 1.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_scene_seeds OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    sw::Scene s = scenetest::Example();
    ok &= Put(dir, "seed_example", s);
    sw::Scene plain = s;
    plain.display = false;
    plain.boxTree = false;
    ok &= Put(dir, "seed_no_display", plain);
    sw::Scene empty;
    empty.devicePartFiller = 8;
    ok &= Put(dir, "seed_empty", empty);
    sw::Scene many = s;
    // Adds three copies of each of the first four objects, so the example must have at least four.
    // For i = 5 the copy is of object 1, named copy5, with material 1.
    for (int i = 0; i < 12; ++i) {
        sw::Object o = s.objects[(size_t)i % 4];
        o.name = "copy" + std::to_string(i);
        o.material = (u32)(i % 4);
        many.objects.push_back(o);
    }
    many.zone = false;
    ok &= Put(dir, "seed_many", many);
    ok &= Put(dir, "seed_zoned", vistest::ZonedBoxes());
    return ok ? 0 : 1;
}

// Writes the cutlist target's seeds with the game's writers: a level whose
// list (configuration writer) names cut-scenes in its pack (bundle writer)
// and loose beside it (description writer), wanted and not, one with a
// character whose animation lies beside it, and one whose file is missing;
// the same level without its pack; a list longer than its NUMCUTSCENES.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "game/fx/cutdesc.h"
#include "game/fx/cutwriter.h"
#include "game/shell/configwriter.h"
#include "testsupport/pakwriter.h"

namespace {

namespace cw = cutwriter;
using Bytes = std::vector<u8>;

VuMtx At(f32 x, f32 y, f32 z) {
    VuMtx m = VxMtxIdentity;
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    return m;
}

// A camera that cuts once.
Bytes Camera() {
    cw::Description d;
    d.frameCount = 30.0f;
    d.hasCamera = true;
    d.cameras = {cw::Camera{At(0, 5, -20), 0, 0}, cw::Camera{VxMtxIdentity, 1, 0}};
    d.firstCamera = 0;
    d.cameraAnim = cw::ChannelSet({{{-10, 10}, {4, 8}, {20, 10}, {0.2f}, {0, 0.5f}, {0}}}, 30, {1});
    d.cuts = {{10.0f}, {1}};
    return cw::Write(d);
}

// The scene's door swinging, with a sound and sparks on it.
Bytes Door() {
    cw::Description d;
    d.frameCount = 24.0f;
    cw::Object door;
    door.name = "door";
    door.anim = cw::Channels({{0}, {0}, {0}, {0}, {0, 1.5f}, {0}}, 24, 1);
    door.flags = CUT_OBJECT_VISIBLE;
    door.firstEffect = 0;
    door.effectCount = 1;
    d.objects = {door};
    cw::Effect sparks, sound;
    sparks.flags = CUT_EFFECT_ATTACHED | CUT_EFFECT_ACTIVE;
    sparks.amount = 10.0f;
    sparks.resource = 0;
    sound.flags = CUT_EFFECT_ACTIVE;
    sound.amount = 1.0f;
    sound.resource = 1;
    d.effects = {sparks, sound};
    d.resources = {{"Sparks", CUT_RES_PARTICLE}, {"sfx_door", CUT_RES_SOUND}};
    return cw::Write(d);
}

// A character walking across, its body animation in "hero.bsa".
Bytes Hero() {
    cw::Description d;
    d.frameCount = 20.0f;
    cw::Character hero;
    hero.name = "hero";
    hero.flags = CUT_CHAR_DEFINITION | CUT_CHAR_VISIBLE;
    hero.root = cw::Channels({{0, 4}, {0}, {0}, {0}, {0}, {0}, {1}}, 20, 0);
    d.characters = {hero};
    return cw::Write(d);
}

std::string Config(int declared, const std::vector<std::vector<std::string>>& lines) {
    ConfigTextWriter w;
    w.Begin({"LEVEL", "seeds"}).Line({"PATH", "lvl"}).Line({"NUMCUTSCENES", std::to_string(declared)});
    for (const auto& l : lines) w.Line(l);
    w.End("ENDLEVEL");
    return w.Text();
}

bool Put(const std::string& dir, const std::string& name, const std::string& config, const Bytes& pack,
         const std::vector<std::pair<std::string, Bytes>>& files) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << config << "\n@@\n";
    out.write(reinterpret_cast<const char*>(pack.data()), (std::streamsize)pack.size());
    for (const auto& f : files) {
        out << "\n@@\n" << f.first << "\n";
        out.write(reinterpret_cast<const char*>(f.second.data()), (std::streamsize)f.second.size());
    }
    return (bool)out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: cutlist_seeds OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::vector<std::vector<std::string>> lines = {{"CUTSCENE", "Intro", "none", "intro.cu2", "load"},
                                                         {"CUTSCENE", "Door", "none", "door.cu2", "load"},
                                                         {"CUTSCENE", "Hero", "none", "hero.cu2"},
                                                         {"CUTSCENE", "Packed", "none", "packed.cu2", "load"},
                                                         {"CUTSCENE", "Gone", "none", "gone.cu2", "load"}};
    const Bytes pack = testsupport::BuildBundle({{"packed.cu2", Door(), 16, 0}, {"intro.cu2", Camera(), 16, 0}});
    const Bytes walk = animwriter::WriteChain({cw::Channels({{0, 1}, {0}, {0}}, 20, 0).block});
    const std::vector<std::pair<std::string, Bytes>> loose = {
        {"intro.cu2", Camera()}, {"door.cu2", Door()}, {"hero.cu2", Hero()}, {"hero.bsa", walk}};
    const bool ok = Put(dir, "level", Config(5, lines), pack, loose) && Put(dir, "no_pack", Config(5, lines), {}, loose) &&
                    Put(dir, "more_than_declared", Config(2, lines), pack, loose);
    return ok ? 0 : 1;
}

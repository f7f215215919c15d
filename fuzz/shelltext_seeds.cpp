// Writes the shelltext target's seeds: level sound lists and command files
// as the game's own data holds them, and a few that run past the limits.
#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool Put(const std::string& folder, const std::string& name, char mode, const std::string& text) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out << mode << text;
    return (bool)out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_shelltext_seeds OUT_DIR\n");
        return 2;
    }
    const std::string out = argv[1];
    std::string many;
    for (int i = 0; i < 400; ++i) many += "LEVEL level_with_a_long_name_" + std::to_string(i) + "\nSFX_FIRE\n";
    std::string words;
    for (int i = 0; i < 90; ++i) words += "-word" + std::to_string(i) + " ";
    const bool ok = Put(out, "sounds", 0, "; level sounds\nLEVEL City\nSFX_FIRE\nSFX_SPLASH\nLEVEL Docks\n\"SFX FIRE\"\n") &&
                    Put(out, "sounds_no_level", 0, "SFX_FIRE\nLEVEL\n") && Put(out, "sounds_past_heap", 0, many) &&
                    Put(out, "commands", 1, "-level City -nosound\n-path \"C:\\\\data folder\" LoadGame slot1\n") &&
                    Put(out, "commands_past_store", 1, words + "\n" + std::string(1100, 'x') + "\n");
    return ok ? 0 : 1;
}

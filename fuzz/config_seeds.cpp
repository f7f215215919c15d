// Writes the seed inputs of the configuration target: small main files and
// level-local files made with the configuration writer, each behind the mode
// byte the harness reads first (bit 0 the LevelLocal table, bit 1 the
// next-generation data).
#include <cstdio>
#include <fstream>
#include <string>

#include "game/shell/configwriter.h"

namespace {

// The mode goes out as one raw char, so mode 0 becomes a single zero byte rather than the digit
// "0", and the harness takes it off before reading the text. A folder that doesn't exist leaves
// the stream failed, and the result is then false.
bool Put(const std::string& folder, const std::string& name, char mode, const std::string& text) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out << mode << text;
    return (bool)out;
}

// Written under modes 0 and 2 with identical text, so the two seeds differ only in the generation
// flag that the PLATFORM block inside "city" depends on.
std::string Levels() {
    ConfigTextWriter w;
    w.Begin({"GLOBAL"}).Line({"MAXBODIES", "200"}).Line({"NUMCUTSCENES", "1"}).Line({"CUTSCENE", "intro", "SFX", "intro.cu2", "intro.gsc", "load"}).End("ENDGLOBAL");
    // The names a.inc and levels\a match what the harness's Setup writes. Since a.inc includes
    // b.inc, which starts with ENDLEVEL, an end keyword arrives from an include while "city" is
    // still being described.
    w.Begin({"LEVEL", "city"})
        .Line({"INCLUDE", "a.inc"})
        .Line({"DATAPATH", "levels\\a"})
        .Line({"SCENE", "s1", "s2", "s3"})
        .Line({"LEVELZONE", "1", "5", "Harbour", "0", "0", "0", "50", "Police", "3"})
        .Line({"GABI", "Jump", "1", "Timeout", "9", "2"})
        .Line({"GABIRESPONSE", "2", "Military", "red"})
        .Line({"PEDPERCENTAGE", "Tramp", "20"})
        .Line({"UNLOCKMOVIE", "1", "a", "b", "3"})
        .Line({"NUMCUTSCENES", "2"})
        .Line({"CUTSCENE", "boss", "SFX", "boss.cu2", "boss.ghg", "boss.gsc"})
        .Line({"LEVELFMV", "win", "$lang/win.bik"})
        .Begin({"PLATFORM", "NEXTGEN"}).Line({"TINT", "4"}).End("ENDPLATFORM")
        .Begin({"LANGUAGE", "french"}).Line({"TINT", "5"}).End("ENDLANGUAGE")
        .Begin({"BEGINGABIREWARD"}).Line({"UNLOCK", "Image", "2"}).Line({"TYPE", "Skid"}).Line({"UNLOCK", "Movie", "1"}).Line({"TIMINGS", "1", "2", "3"}).End("ENDGABIREWARD")
        .End("ENDLEVEL");
    // Raw puts merge conflict markers between the blocks, outside the Begin and End pairs.
    w.Raw("<<<<<<< HEAD");
    w.Begin({"LEVEL", "hexamar", "city"}).Line({"LEVELTYPE", "LUMARI"}).Line({"CREATURE", "Tamber", "+_red", "noload"}).End("ENDLEVEL");
    w.Raw("=======");
    // No LEVEL block in this text defines "ghost", so the list also holds a name without a
    // definition beside the two defined ones.
    w.Begin({"LEVELSAVAIL", "story"}).Line({"LEVELSET", "one"}).Line({"LEVEL", "city", "0"}).Line({"LEVEL", "hexamar", "0"}).Line({"LEVELSET", "two"}).Line({"LEVEL", "ghost", "0"}).Line({"DEFAULT", "city"}).End("ENDLEVELSAVAIL");
    w.Raw(">>>>>>> theirs");
    return w.Text();
}

// Uses LevelLocal keywords, hence mode 1. The a.inc included within ScorePoints brings level
// keywords such as PATH and SCENE into that block.
std::string Local() {
    ConfigTextWriter w;
    w.Line({"WorldRoadNetworkSize", "4096"});
    w.Begin({"ScorePoints", "car_taxi"}).Line({"Pickup", "-12.7"}).Line({"ThrowDist", "40000"}).Line({"INCLUDE", "a.inc"}).End("EndScorePoints");
    w.Begin({"GABILEVELS"}).Line({"SCORERANGE", "20000"}).Begin({"LEVEL", "1"}).Line({"CLAMPEDSCORE", "0.25"}).Line({"TRAFFICLEVEL", "2"}).End("ENDLEVEL").Begin({"LEVEL", "11"}).End("ENDLEVEL").End("ENDGABILEVELS");
    w.Line({"CLEARLEVELFMV"}).Line({"LEVELFMV", "intro", "movies/intro.bik"});
    return w.Text();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_config_seeds OUT_DIR\n");
        return 2;
    }
    std::string out = argv[1];
    // The && chain stops at the first failed write. Mode 4 makes the harness save the text as
    // self.cfg, which is why that seed's INCLUDE lines, in both letter cases, lead back to itself.
    bool ok = Put(out, "levels", 0, Levels()) && Put(out, "levels_nextgen", 2, Levels()) &&
              Put(out, "levellocal", 1, Local()) &&
              Put(out, "includes_itself", 4,
                  "LEVEL self\nSCENE s\nINCLUDE self.cfg\nINCLUDE SELF.CFG\nINCLUDE a.inc\nENDLEVEL\nINCLUDE self.cfg\n") &&
              Put(out, "limits", 0, "LEVEL a\nSCENE 1 2 3 4 5 6 7 8 9\nLEVELZONE 33 1\nUNLOCKIMAGES 0 a b\nENDLEVEL\n");
    return ok ? 0 : 1;
}

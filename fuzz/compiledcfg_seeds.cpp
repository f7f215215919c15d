// Writes the compiledcfg target's seeds with the configuration writer: a
// main file of levels, its list and a GLOBAL block, read through the main
// heap and another one, with room to spare, with the cursor near the end,
// in a heap too small for the copy, and as the compiled copy itself; an
// empty file.
#include <cstdio>
#include <fstream>
#include <string>

#include "game/shell/configwriter.h"

namespace {

bool Put(const std::string& dir, const std::string& name, u8 mode, u8 heap, u8 at, const std::string& text) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.put((char)mode).put((char)heap).put((char)at);
    out << text;
    return (bool)out;
}

std::string MainFile() {
    ConfigTextWriter w;
    w.Comment("levels of the compiled copy's seeds");
    for (const char* level : {"city", "docks", "hexamar"}) {
        w.Begin({"LEVEL", level});
        w.Line({"PATH", std::string("levels\\") + level});
        w.Line({"SCENE", std::string(level) + "_a", std::string(level) + "_b"});
        w.Line({"STARTCHAR", "Lumari"});
        w.Line({"EXTRATHING", "Rain", "2"});
        w.End("ENDLEVEL");
    }
    w.Begin({"LEVELSAVAIL", "Seeds"})
        .Line({"LEVELSET", "Story"})
        .Line({"LEVEL", "city", "0"})
        .Line({"LEVEL", "docks", "0"})
        .Line({"LEVELSET", "Bonus"})
        .Line({"LEVEL", "hexamar", "0"})
        .Line({"DEFAULT", "city"})
        .End("ENDLEVELSAVAIL");
    w.Begin({"GLOBAL"}).Line({"NUMCUTSCENES", "1"}).Line({"CUTSCENE", "Intro", "none", "intro.cu2"}).End("ENDGLOBAL");
    return w.Text();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: compiledcfg_seeds OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string text = MainFile();
    std::string copy;
    if (!ConfigCompileText(text.data(), (u32)text.size(), &copy)) return 1;
    const bool ok = Put(dir, "main_heap", 2, 63, 0, text) && Put(dir, "other_heap", 0, 63, 16, text) &&
                    Put(dir, "cursor_near_the_end", 2, 15, 200, text) && Put(dir, "no_room", 2, 0, 250, text) &&
                    Put(dir, "copy_itself", 3, 31, 8, copy) && Put(dir, "empty", 2, 7, 0, "");
    return ok ? 0 : 1;
}

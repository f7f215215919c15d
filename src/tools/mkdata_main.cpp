// brindlemark-mkdata: writes the sample data folder.
//   brindlemark-mkdata OUT_FOLDER [--source DATA] [--title-ttf FILE] [--hires]
// --hires adds the high-resolution pak, which starts the game in its
// high-resolution mode (shadow maps). DATA is the repository's data folder (the shader library and the built-in
// font); the build passes its own.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/mkdata.h"

#ifndef BM_DATA_DIR
#define BM_DATA_DIR "data"
#endif

int main(int argc, char** argv) {
    mkdata::Options o;
    o.sourceData = BM_DATA_DIR;
    const char* out = nullptr;
    bool usage = false;
    for (int i = 1; i < argc && !usage; ++i) {
        if (!std::strcmp(argv[i], "--source") && i + 1 < argc)
            o.sourceData = argv[++i];
        else if (!std::strcmp(argv[i], "--title-ttf") && i + 1 < argc)
            o.titleTtf = argv[++i];
        else if (!std::strcmp(argv[i], "--hires"))
            o.hires = true;
        else if (argv[i][0] != '-' && !out)
            out = argv[i];
        else
            usage = true;
    }
    if (usage || !out) {
        std::fprintf(stderr, "usage: %s OUT_FOLDER [--source DATA] [--title-ttf FILE] [--hires]\n", argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<mkdata::File> files;
    std::string why;
    if (!mkdata::Build(o, &files, &why) || !mkdata::Write(out, files, &why)) {
        std::fprintf(stderr, "brindlemark-mkdata: %s\n", why.c_str());
        return 1;
    }
    size_t bytes = 0;
    for (const mkdata::File& f : files) bytes += f.bytes.size();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %zu files, %zu bytes, %.0f ms\n", out, files.size(), bytes, ms);
    return 0;
}

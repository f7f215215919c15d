// brindlemark-mkfont: writes the built-in font's packed image.
//   brindlemark-mkfont OUT.fnt [--ttf FILE] [--size PIXELS]
// With no options it makes the image shipped in data/fonts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/osfile.h"
#include "tools/mkfont.h"

// Fills the default options from the arguments, has mkfont::Build make the whole image in memory
// and only then writes it, so a failed build leaves the output path untouched; the exit status is
// 2 for bad usage and 1 for a failed build or write.
int main(int argc, char** argv) {
    mkfont::Options o;
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        // An option given last, without its value, fails the i + 1 test and, as it starts with a
        // dash, ends in the usage message.
        if (!std::strcmp(argv[i], "--ttf") && i + 1 < argc)
            o.ttf = argv[++i];
        else if (!std::strcmp(argv[i], "--size") && i + 1 < argc)
            o.pixelSize = (unsigned)std::atoi(argv[++i]);
        else if (argv[i][0] != '-' && !out)
            out = argv[i];
        else {
            std::fprintf(stderr, "usage: %s OUT.fnt [--ttf FILE] [--size PIXELS]\n", argv[0]);
            return 2;
        }
    }
    if (!out) {
        std::fprintf(stderr, "usage: %s OUT.fnt [--ttf FILE] [--size PIXELS]\n", argv[0]);
        return 2;
    }
    mkfont::Result r;
    std::string why;
    if (!mkfont::Build(o, &r, &why)) {
        std::fprintf(stderr, "brindlemark-mkfont: %s\n", why.c_str());
        return 1;
    }
    if (!OsFileWriteAtomic(out, r.image.data(), (int64_t)r.image.size())) {
        std::fprintf(stderr, "brindlemark-mkfont: cannot write %s\n", out);
        return 1;
    }
    std::printf("%s: %zu glyphs, %zu bytes\n", out, r.font.glyphs.size(), r.image.size());
    return 0;
}

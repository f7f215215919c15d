// Writes the vfxremap target's seeds with the file's writer: the sample
// folder's one binding; every sequence of the effect set bound to names
// across the list, with a later line rebinding one; names and sequences the
// lists lack, words in quotes and a line of one or two words.
#include <cstdio>
#include <string>
#include <vector>

#include "game/shell/vfxremap.h"
#include "game/shell/vfxremapwriter.h"
#include "testsupport/pakwriter.h"

namespace {

bool Put(const std::string& dir, const std::string& name, const std::string& text) {
    return testsupport::WriteFileBytes(dir + "/" + name, testsupport::Bytes(text.begin(), text.end()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vfxremap_seeds OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<VfxRemapBinding> all;
    const char* sequences[] = {"blast", "sparks_small", "Smoke", "flash"};
    for (int i = 0; i < VFX_NAME_COUNT; i += 7) all.push_back({g_vfxNames[i], sequences[(i / 7) % 4]});
    all.push_back({g_vfxNames[0], "FLASH"});  // the later line wins
    std::vector<VfxRemapBinding> unknown = {{"VFX_NO_SUCH_NAME", "blast"},
                                            {"VFX_BOMB", "no_such_sequence"},
                                            {"vfx_bomb", "Blast"},
                                            {"VFX_EMP", "smoke big"},
                                            {"", "blast"}};
    const std::string partial = VfxRemapText({{"VFX_FLAK", "flash"}}) + "VFX\nVFX VFX_BLITZ\n; a comment\n\n";
    const bool ok = Put(dir, "sample", VfxRemapText({{"VFX_GENERIC_MIN", "Sparks_Small"}}, "the sample folder's")) &&
                    Put(dir, "all", VfxRemapText(all, "every sequence")) && Put(dir, "unknown", VfxRemapText(unknown)) &&
                    Put(dir, "partial", partial);
    return ok ? 0 : 1;
}

#pragma once
// One input of the shader library fuzzer, shared by the fuzz target, its
// seed writer and the test that replays its corpus. Bytes 0 to 3 are the
// feature word of the material's attribute block the programs are made for;
// the rest is text parts split at lines "@@": the library, then include
// files "inc1.h", "inc2.h", ... in the include folder "shaders". The library
// is parsed and both programs generated from it with the define set of that
// block; each text must end in its zero byte within its length.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/osfile.h"
#include "testsupport/fuzzparts.h"
#include "vx2api/shaderbuilder/shaderdesc.h"
#include "vx2api/shaderbuilder/shaderpreproc.h"
#include "vx2api/shaderbuilder/shaderuniforms.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vxcore/vxfile.h"

namespace shaderlibfuzz {

constexpr int kPartsMax = 17;
inline std::string g_folder;

inline void Setup(const std::string& folder) {
    std::filesystem::create_directories(folder + "/shaders");
    g_folder = folder;
    VxFileSetDataPath(folder.c_str());
}


inline bool Ends(const ShaderTextBuffer& t) { return t.data && t.length < t.capacity && t.data[t.length] == 0; }

// 1 when both programs were generated.
inline int RunOne(const u8* data, size_t size) {
    if (size < 4 || size > (1u << 18)) return 0;
    namespace fs = std::filesystem;
    const fs::path shaders = fs::path(g_folder) / "shaders";
    for (const auto& e : fs::directory_iterator(shaders)) fs::remove_all(e.path());
    const std::vector<std::string> parts = testsupport::FuzzParts(std::string((const char*)data + 4, size - 4), kPartsMax);
    for (size_t i = 1; i < parts.size(); ++i)
        std::ofstream(shaders / ("inc" + std::to_string(i) + ".h"), std::ios::binary) << parts[i];
    OsPathCacheFlush();
    ShaderUniformsReset();
    static std::vector<u8> arenas(ShaderPreprocessor::ArenaBytes());
    auto pp = std::make_unique<ShaderPreprocessor>();
    pp->SetArenas(arenas.data());
    pp->SetIncludePath("shaders");
    pp->SetLevelAndLimits(4, 8, 2, 8, 8);
    VxMaterialAttributes a;
    std::memset(&a, 0, sizeof a);
    std::memset(a.scrollSlot, 0xFF, sizeof a.scrollSlot);
    std::memcpy(&a.features, data, 4);
    a.colour = VX_ATTR_DEFAULT_COLOUR;
    a.param36 = 1.0f;
    a.vertexFormat = VX_VF_DEFAULT;
    ShaderDesc desc;
    ShaderDescBuild(&desc, &a, nullptr, 0, 8);
    ShaderTextBuffer vs{}, ps{};
    ShaderTextInit(&vs, 256);
    ShaderTextInit(&ps, 256);
    int made = 0;
    if (pp->SetLibraryText(parts[0].data(), (s32)parts[0].size()) && pp->Generate(&desc, &vs, &ps)) {
        if (!Ends(vs) || !Ends(ps)) std::abort();
        made = 1;
    }
    ShaderTextFree(&vs);
    ShaderTextFree(&ps);
    return made;
}

}  // namespace shaderlibfuzz

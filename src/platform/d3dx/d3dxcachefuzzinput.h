#pragma once
// One input of the program cache fuzzer, shared by the fuzz target, its seed
// writer and the test that replays its corpus: any bytes as the entry file
// found for one fixed request, through the entry reader; an entry it takes
// must hold byte code that reads again as such.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9shaderblob.h"
#include "platform/d3dx/d3dxcache.h"

namespace programcachefuzz {

inline const std::string& Compiler() {
    static const std::string c = "fuzz compiler 1";
    return c;
}

inline const std::string& Key() {
    static const char* const text = "float4 main() : COLOR0 { return 1; }";
    static const std::string k = D3dxProgramKey(text, (uint32_t)std::strlen(text), "#define A 1\n", "main", "ps_3_0",
                                                512);
    return k;
}

// A small byte code of a pixel program: one constant, a stand-in SPIR-V body.
inline std::vector<uint32_t> SampleCode() {
    D3dShaderBlobConstant c{};
    c.name = "tint";
    c.record.registerSet = D3DXRS_FLOAT4;
    c.record.registerCount = 1;
    c.record.parameterClass = D3DXPC_VECTOR;
    c.record.parameterType = D3DXPT_FLOAT;
    c.record.rows = 1;
    c.record.columns = 4;
    c.record.elements = 1;
    const uint32_t spirv[] = {0x07230203u, 0x00010000u, 0, 8, 0};
    std::vector<uint32_t> words;
    D3dShaderBlobWrite(false, 0x0300, &c, 1, spirv, 5, &words);
    return words;
}

inline D3dxProgramEntryCheck RunOne(const uint8_t* data, size_t size) {
    std::vector<uint32_t> code;
    const D3dxProgramEntryCheck check = D3dxProgramEntryRead(data, size, Compiler(), Key(), &code);
    if (check == D3DX_ENTRY_OK) {
        D3dShaderBlobView view;
        if (code.empty() || !D3dShaderBlobRead(code.data(), (uint32_t)code.size() * 4, &view)) std::abort();
    } else if (!code.empty()) {
        std::abort();  // a refused entry hands nothing out
    }
    return check;
}

// The seeds: the request's own entry, one of another compiler and one of
// another program, and the entry cut short.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> Seeds() {
    const std::vector<uint32_t> code = SampleCode();
    const uint32_t bytes = (uint32_t)code.size() * 4;
    std::vector<uint8_t> entry = D3dxProgramEntryWrite(Compiler(), Key(), code.data(), bytes);
    std::vector<uint8_t> cut(entry.begin(), entry.end() - 6);
    return {
        {"entry", entry},
        {"other_compiler", D3dxProgramEntryWrite("fuzz compiler 2", Key(), code.data(), bytes)},
        {"other_key", D3dxProgramEntryWrite(Compiler(), Key() + "//", code.data(), bytes)},
        {"cut", cut},
    };
}

}  // namespace programcachefuzz

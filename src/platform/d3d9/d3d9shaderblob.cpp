/*
 * Converts between a shader's parts (stage, version, constant table, SPIR-V) and one flat array of
 * 32-bit words. The writer packs header, records, names, SPIR-V and end token back to back and
 * fills in the offsets itself. The reader tests a blob completely before it fills a view, and that
 * view points into the caller's words instead of copying them. The name and lookup functions
 * follow the view's offsets without testing them again, so they need a view from a successful read
 * whose words are still alive.
 */
#include "platform/d3d9/d3d9shaderblob.h"

#include <cstring>

namespace {

constexpr uint32_t kSpirvMagic = 0x07230203u;
constexpr uint32_t kHeaderWords = sizeof(D3dShaderBlobHeader) / 4;

// True when [offset, offset + size) lies inside total bytes; no wrap.
bool Inside(uint64_t offset, uint64_t size, uint64_t total) {
    // The first test keeps the subtraction from going below zero. With total 100 and offset 40,
    // sizes up to 60 pass; at offset 100 only size 0 does.
    return offset <= total && size <= total - offset;
}

}  // namespace

bool D3dShaderBlobRead(const uint32_t* words, uint32_t sizeBytes, D3dShaderBlobView* view) {
    // The smallest size let through is 36 bytes, the header and an end token, so the header copy
    // and the last-word test below stay in range.
    if (!words || !view || (sizeBytes & 3) || sizeBytes < sizeof(D3dShaderBlobHeader) + 4) return false;
    D3dShaderBlobHeader h;
    memcpy(&h, words, sizeof h);
    uint32_t kind = h.versionToken & 0xFFFF0000u;
    if ((kind != 0xFFFE0000u && kind != 0xFFFF0000u) || h.magic != kD3dShaderBlobMagic) return false;
    if (words[sizeBytes / 4 - 1] != D3DSHADER_END_TOKEN) return false;
    // Everything but the last word is payload.
    uint64_t body = sizeBytes - 4;
    if (h.constantCount > kD3dShaderBlobMaxConstants) return false;
    // Records and SPIR-V are used in place through word-sized types, and the SPIR-V offset is
    // divided by 4 to index words, so offsets must be multiples of 4.
    if ((h.constantOffset & 3) || (h.stringOffset & 3) || (h.spirvOffset & 3)) return false;
    if (h.constantOffset < sizeof h || h.stringOffset < sizeof h || h.spirvOffset < sizeof h) return false;
    if (!Inside(h.constantOffset, (uint64_t)h.constantCount * sizeof(D3dShaderConstantRecord), body)) return false;
    if (!Inside(h.stringOffset, h.stringSize, body)) return false;
    // The product needs 64 bits: 0x40000000 words times 4 would wrap to 0 in 32 bits and pass the
    // range test.
    if (h.spirvWords < 5 || !Inside(h.spirvOffset, (uint64_t)h.spirvWords * 4, body)) return false;
    if (words[h.spirvOffset / 4] != kSpirvMagic) return false;
    const uint8_t* base = (const uint8_t*)words;
    const char* strings = (const char*)base + h.stringOffset;
    const D3dShaderConstantRecord* records = (const D3dShaderConstantRecord*)(base + h.constantOffset);
    for (uint32_t i = 0; i < h.constantCount; ++i) {
        uint32_t at = records[i].nameOffset;
        if (at >= h.stringSize) return false;
        uint32_t room = h.stringSize - at;
        // The terminator must turn up within the rest of the string area or the name limit,
        // whichever is shorter. With stringSize 32 and a name at 14, 18 bytes are searched.
        if (room > kD3dShaderBlobMaxName) room = kD3dShaderBlobMaxName;
        if (!memchr(strings + at, 0, room) || strings[at] == 0) return false;
    }
    // The view is written only from here on, so a refused blob leaves it as the caller had it.
    view->vertex = kind == 0xFFFE0000u;
    view->version = h.versionToken & 0xFFFFu;
    view->constantCount = h.constantCount;
    view->constants = records;
    view->strings = strings;
    view->stringSize = h.stringSize;
    view->spirv = words + h.spirvOffset / 4;
    view->spirvWords = h.spirvWords;
    return true;
}

const char* D3dShaderBlobConstantName(const D3dShaderBlobView* view, uint32_t i) {
    if (!view || i >= view->constantCount) return nullptr;
    return view->strings + view->constants[i].nameOffset;
}

// Linear search in record order; if two constants share a name, the first one is returned.
const D3dShaderConstantRecord* D3dShaderBlobFindConstant(const D3dShaderBlobView* view, const char* name) {
    if (!view || !name) return nullptr;
    for (uint32_t i = 0; i < view->constantCount; ++i)
        if (strcmp(D3dShaderBlobConstantName(view, i), name) == 0) return &view->constants[i];
    return nullptr;
}

bool D3dShaderBlobWrite(bool vertex, uint32_t version, const D3dShaderBlobConstant* constants,
                        uint32_t constantCount, const uint32_t* spirv, uint32_t spirvWords,
                        std::vector<uint32_t>* out) {
    if (!out) return false;
    out->clear();
    if (constantCount > kD3dShaderBlobMaxConstants || (constantCount && !constants) || !spirv ||
        spirvWords < 5 || version > 0xFFFFu)
        return false;
    std::vector<char> strings;
    std::vector<D3dShaderConstantRecord> records(constantCount);
    for (uint32_t i = 0; i < constantCount; ++i) {
        const char* name = constants[i].name;
        size_t len = name ? strlen(name) : 0;
        if (len == 0 || len + 1 > kD3dShaderBlobMaxName) return false;
        records[i] = constants[i].record;
        // The offset is taken before the name is appended, so it marks the name's first byte: a
        // 13-letter first name puts the second at 14.
        records[i].nameOffset = (uint32_t)strings.size();
        strings.insert(strings.end(), name, name + len + 1);
    }
    while (strings.size() & 3) strings.push_back(0);
    D3dShaderBlobHeader h{};
    h.versionToken = (vertex ? 0xFFFE0000u : 0xFFFF0000u) | version;
    h.magic = kD3dShaderBlobMagic;
    h.constantCount = constantCount;
    h.constantOffset = sizeof h;
    h.stringOffset = h.constantOffset + constantCount * (uint32_t)sizeof(D3dShaderConstantRecord);
    h.stringSize = (uint32_t)strings.size();
    // Needs the zero padding added to the names above; without it the SPIR-V could start off a
    // word boundary and the division by 4 below would lose bytes.
    h.spirvOffset = h.stringOffset + h.stringSize;
    h.spirvWords = spirvWords;
    out->resize(h.spirvOffset / 4 + spirvWords + 1);
    uint8_t* base = (uint8_t*)out->data();
    memcpy(base, &h, sizeof h);
    if (constantCount) memcpy(base + h.constantOffset, records.data(), constantCount * sizeof records[0]);
    if (!strings.empty()) memcpy(base + h.stringOffset, strings.data(), strings.size());
    memcpy(base + h.spirvOffset, spirv, spirvWords * 4u);
    out->back() = D3DSHADER_END_TOKEN;
    static_assert(kHeaderWords == 8);
    return true;
}

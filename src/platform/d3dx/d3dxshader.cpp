// The shader compiler: HLSL text to our byte code (d3d9shaderblob.h).
//
// glslang parses the HLSL and writes SPIR-V. Between the two we give the
// program the shape a Direct3D 9 style device expects, by editing glslang's
// tree before SPIR-V is written:
// - the constants of "$Global" are placed as the constant register file: an
//   explicit register(cN) stays at byte N x 16, every other constant takes
//   the lowest free registers (used ones first, in declaration order), so no
//   two constants ever share a register and uploads by register index work;
// - samplers keep register(sN) as their binding; unplaced ones take the
//   lowest free sampler number;
// - the classic semantics that glslang treats as plain names become what
//   they mean: POSITION out of a vertex program is the clip position,
//   POSITION / VPOS into a pixel program the pixel position, DEPTH out of it
//   the depth; varyings get locations from their semantic so that the two
//   programs of a pair agree even when one uses fewer of them.
// The constant table lists only what the program really uses (glslang's
// reflection of the linked program), as the classic compiler's tables do.
//
// Profiles only set the stage and the version token: the level differences
// are the callers' business. glslang keeps global state, set up once; the
// compile itself is reentrant, and the loader's worker compiles beside the
// main thread.
//
// With a program cache folder set (d3dxcache.h), a compile whose key an entry
// holds returns that entry's byte code and compiles nothing, and a compile
// that succeeds is kept there; warnings come only from a real compile. The
// SPIR-V validator runs in the test build (BM_D3DX_VALIDATE), where every
// program the tests compile passes it, and is left out elsewhere: it only
// ever refuses, and refuses none of our programs.
#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <glslang/build_info.h>
#include <spirv-tools/libspirv.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/d3dx/d3dx.h"
#include "platform/d3dx/d3dxcache.h"

namespace {

// The two programs of a pair are compiled apart and meet only through these numbers. TEXCOORD 0 to
// 15 keep their index as location, COLOR 0 to 3 land on 16 to 19 and FOG on 20, so the three
// ranges cannot meet. Varyings with neither a fixed place nor a location from glslang count up
// from 24.
constexpr uint32_t kVaryingColourBase = 16;
constexpr uint32_t kVaryingFog = 20;
constexpr uint32_t kVaryingOtherBase = 24;
constexpr uint32_t kMaxTexcoordSemantic = 16;
constexpr uint32_t kMaxColourSemantic = 4;

std::once_flag g_glslangOnce;

#ifndef BM_D3DX_VALIDATE
#define BM_D3DX_VALIDATE 0
#endif
#ifndef BM_D3DX_COMPILER_SOURCE
// Ends up in the version text, which goes to the program cache with every load and store.
#define BM_D3DX_COMPILER_SOURCE "unknown"
#endif
constexpr bool kValidate = BM_D3DX_VALIDATE != 0;

std::once_flag g_versionOnce;
std::string g_version;
// When not empty this replaces the built text. It is read without a lock, so set it only while no
// other thread compiles.
std::string g_versionOverride;  // tests

// ---- the buffers handed out -------------------------------------------------

class Blob final : public D3dxBuffer {
public:
    // The buffer owns its bytes: the pointer handed out is good until Release, which destroys the
    // object at once. There is no reference count, so each buffer takes exactly one Release.
    std::vector<uint8_t> bytes;
    void* GetBufferPointer() override { return bytes.data(); }
    uint32_t GetBufferSize() override { return (uint32_t)bytes.size(); }
    uint32_t Release() override {
        delete this;
        return 0;
    }
};

D3dxBuffer* MakeTextBuffer(const std::string& text) {
    Blob* b = new Blob;
    b->bytes.assign(text.begin(), text.end());
    // The closing zero lets the caller read the buffer as a C string. GetBufferSize counts it:
    // "abc" gives 4.
    b->bytes.push_back(0);
    return b;
}

// Handles: constant i is i + 1; element e of constant i adds (e + 1) << 16.
constexpr uintptr_t kElementShift = 16;

// Holds its own copy of the byte code, and view is read from that copy, so the caller's buffer may
// go once the table exists. Handles are plain numbers rather than pointers and need no freeing. As
// with Blob, the first Release destroys the table, and the names and pointers it gave out should
// not be used after it.
class ConstantTable final : public D3dxConstantTable {
public:
    std::vector<uint32_t> words;
    D3dShaderBlobView view{};

    void* GetBufferPointer() override { return words.data(); }
    uint32_t GetBufferSize() override { return (uint32_t)(words.size() * 4); }
    uint32_t Release() override {
        delete this;
        return 0;
    }

    D3dResult GetDesc(D3dxConstantTableDesc* desc) override {
        if (!desc) return D3DERR_INVALIDCALL;
        desc->creator = "brindlemark";
        desc->version = words[0];
        desc->constants = view.constantCount;
        return D3D_OK;
    }

    // Handles a whole constant or one element of it. count is both room and result: null is
    // accepted, 0 on the way in is refused, and success sets it to 1. The description is built in
    // d and copied last, so a refused call leaves desc untouched.
    D3dResult GetConstantDesc(D3dxHandle handle, D3dxConstantDesc* desc, uint32_t* count) override {
        uint32_t index, element;
        if (!Decode(handle, &index, &element) || !desc) return D3DERR_INVALIDCALL;
        if (count && *count == 0) return D3DERR_INVALIDCALL;
        const D3dShaderConstantRecord& r = view.constants[index];
        D3dxConstantDesc d{};
        d.name = D3dShaderBlobConstantName(&view, index);
        d.registerSet = (D3dShaderRegisterSet)r.registerSet;
        d.registerIndex = r.registerIndex;
        d.registerCount = r.registerCount;
        d.parameterClass = (D3dShaderParameterClass)r.parameterClass;
        d.type = (D3dShaderParameterType)r.parameterType;
        d.rows = r.rows;
        d.columns = r.columns;
        d.elements = r.elements;
        // Bytes count the tightly packed components, not the registers: a float3 is 1 x 3 x 4 = 12
        // bytes although it occupies a full 16 byte register.
        uint32_t componentBytes = d.registerSet == D3DXRS_SAMPLER ? 4 : d.rows * d.columns * 4;
        d.bytes = componentBytes * (d.elements ? d.elements : 1);
        if (element != 0) {
            uint32_t e = element - 1;
            // Registers are shared out evenly between the elements. A float4x4 array of 2 at c8
            // holds 8 registers, so per is 4 and its second element (e = 1) starts at c12.
            uint32_t per = r.elements ? r.registerCount / r.elements : r.registerCount;
            d.registerIndex = r.registerIndex + e * per;
            d.registerCount = per;
            d.elements = 1;
            d.bytes = componentBytes;
        }
        *desc = d;
        if (count) *count = 1;
        return D3D_OK;
    }

    // Only top-level constants can be listed, so a parent is refused. The index follows the order
    // of the table's records, which the compiler writes samplers first.
    D3dxHandle GetConstant(D3dxHandle parent, uint32_t index) override {
        if (parent || index >= view.constantCount) return nullptr;
        return Encode(index, 0);
    }

    // Accepts "name" or "name[n]". The element is kept one higher than written, so that 0 can mean
    // no brackets: "tint[2]" gives len 4 and element 3, and the 1 is taken off again before
    // GetConstantElement checks the range.
    D3dxHandle GetConstantByName(D3dxHandle parent, const char* name) override {
        if (parent || !name) return nullptr;
        const char* bracket = strchr(name, '[');
        size_t len = bracket ? (size_t)(bracket - name) : strlen(name);
        int element = 0;
        if (bracket) {
            char* end = nullptr;
            long e = strtol(bracket + 1, &end, 10);
            // The number must be there, be closed at once and end the string, so "a[]", "a[1" and
            // "a[1].x" all find nothing.
            if (end == bracket + 1 || !end || end[0] != ']' || end[1] != 0 || e < 0) return nullptr;
            element = (int)e + 1;
        }
        for (uint32_t i = 0; i < view.constantCount; ++i) {
            const char* n = D3dShaderBlobConstantName(&view, i);
            // The prefix must match and the stored name must end there too; otherwise "tint" would
            // also find "tint2".
            if (strncmp(n, name, len) != 0 || n[len] != 0) continue;
            if (element == 0) return Encode(i, 0);
            return GetConstantElement(Encode(i, 0), (uint32_t)element - 1);
        }
        return nullptr;
    }

    // Takes only the handle of a whole constant, as elements have no elements of their own. A
    // constant that is not an array counts as one element. The 0xFFFF bound keeps index + 1 within
    // the 16 bits above the shift.
    D3dxHandle GetConstantElement(D3dxHandle handle, uint32_t index) override {
        uint32_t i, element;
        if (!Decode(handle, &i, &element) || element != 0) return nullptr;
        uint32_t elements = view.constants[i].elements;
        if (index >= (elements ? elements : 1) || index >= 0xFFFF) return nullptr;
        return Encode(i, index + 1);
    }

private:
    // The + 1 on the index keeps the first constant's handle from being null, which means "not
    // found". The second element of the third constant is (2 << 16) | 3 = 0x20003.
    static D3dxHandle Encode(uint32_t index, uint32_t element) {
        return (D3dxHandle)(((uintptr_t)element << kElementShift) | (uintptr_t)(index + 1));
    }
    // Undoes Encode and checks both halves against this table, so null and out of range handles
    // are refused before view.constants is indexed. A handle does not say which table it came
    // from: one from another table passes when its numbers fit here.
    bool Decode(D3dxHandle handle, uint32_t* index, uint32_t* element) const {
        uintptr_t v = (uintptr_t)handle;
        uintptr_t i = v & ((1u << kElementShift) - 1);
        if (i == 0 || i > view.constantCount) return false;
        *index = (uint32_t)(i - 1);
        *element = (uint32_t)(v >> kElementShift);
        uint32_t elements = view.constants[*index].elements;
        return *element <= (elements ? elements : 1);
    }
};

// Returns a table the caller must release, or null when the words do not read as byte code. The
// copy comes before the read, so the view belongs to the table's own words.
ConstantTable* TableFromWords(const uint32_t* words, uint32_t sizeBytes) {
    ConstantTable* t = new ConstantTable;
    t->words.assign(words, words + sizeBytes / 4);
    if (!D3dShaderBlobRead(t->words.data(), sizeBytes, &t->view)) {
        delete t;
        return nullptr;
    }
    return t;
}

// ---- profiles ---------------------------------------------------------------

struct Profile {
    bool vertex;
    uint32_t version;
};

// Names must match exactly, in lower case. The version holds the major number in the high byte and
// the minor in the low one, 3.0 being 0x0300, and some names share one: vs_2_a and vs_2_sw both
// give 0x0201. On failure out is not written.
bool ParseProfile(const char* name, Profile* out) {
    static const struct {
        const char* name;
        uint32_t version;
    } kProfiles[] = {
        {"vs_1_1", 0x0101}, {"vs_2_0", 0x0200}, {"vs_2_a", 0x0201}, {"vs_2_sw", 0x0201},
        {"vs_3_0", 0x0300}, {"ps_1_1", 0x0101}, {"ps_1_2", 0x0102}, {"ps_1_3", 0x0103},
        {"ps_1_4", 0x0104}, {"ps_2_0", 0x0200}, {"ps_2_a", 0x0201}, {"ps_2_b", 0x0201},
        {"ps_2_sw", 0x0201}, {"ps_3_0", 0x0300},
    };
    if (!name) return false;
    for (const auto& p : kProfiles) {
        if (strcmp(p.name, name) == 0) {
            out->vertex = name[0] == 'v';
            out->version = p.version;
            return true;
        }
    }
    return false;
}

// ---- the tree edits ---------------------------------------------------------

// Every symbol node of the tree, by id: each node carries its own copy of the
// qualifier, so an edit has to reach them all.
class SymbolCollector : public glslang::TIntermTraverser {
public:
    std::map<long long, std::vector<glslang::TIntermSymbol*>> nodes;
    std::vector<long long> order;  // first appearance
    // The map sorts by id, so the order of first appearance is kept beside it. The placing steps
    // walk that order, which makes the numbers they hand out follow the program's own order.
    void visitSymbol(glslang::TIntermSymbol* s) override {
        auto& v = nodes[s->getId()];
        if (v.empty()) order.push_back(s->getId());
        v.push_back(s);
    }
};

// Splits "TEXCOORD3" into "TEXCOORD" and 3 (no digits: 0), upper case.
void SplitSemantic(const char* semantic, std::string* name, uint32_t* index) {
    std::string s;
    for (const char* p = semantic; *p; ++p) s += (char)toupper((unsigned char)*p);
    // Walks back from the end, so only closing digits form the index; a digit further forward
    // stays in the name.
    size_t digits = s.size();
    while (digits > 0 && isdigit((unsigned char)s[digits - 1])) --digits;
    *index = digits < s.size() ? (uint32_t)atoi(s.c_str() + digits) : 0;
    *name = s.substr(0, digits);
}

// The fixed location of a varying's semantic, or -1 when it has none.
int VaryingLocation(const std::string& name, uint32_t index) {
    // The bounds keep the ranges apart: without them TEXCOORD16 would land on 16, the place of
    // COLOR0, and COLOR4 on 20, the place of FOG.
    if (name == "TEXCOORD" && index < kMaxTexcoordSemantic) return (int)index;
    if (name == "COLOR" && index < kMaxColourSemantic) return (int)(kVaryingColourBase + index);
    if (name == "FOG" && index == 0) return (int)kVaryingFog;
    return -1;
}

// Registers a constant of this type takes, by the block's layout rules.
uint32_t RegistersOf(const glslang::TType& type, bool rowMajor) {
    int size = 0, stride = 0;
    // Only the size is used, rounded up to whole registers. A float3 has 12 bytes, (12 + 15) / 16
    // = 1. A float array of 3 has a 16 byte stride under std140, so 48 bytes and 3 registers.
    glslang::TIntermediate::getBaseAlignment(type, size, stride, glslang::ElpStd140, rowMajor);
    return (uint32_t)((size + 15) / 16);
}

// A constant or sampler with its final number. The name is a copy, but type points into glslang's
// tree, so the TProgram must outlive every use of it. For samplers the register fields hold
// sampler numbers.
struct Placed {
    std::string name;
    const glslang::TType* type;
    uint32_t registerIndex;
    uint32_t registerCount;
    bool rowMajorInBlock;  // glslang's sense: HLSL column_major
};

class Compiler {
public:
    Compiler(const Profile& profile) : profile_(profile) {}

    std::string errors;
    std::vector<Placed> constants;   // used constants of $Global
    std::vector<Placed> samplers;    // used samplers

    // Must run after reflection, which supplies the live names, and before SPIR-V is written from
    // the same tree. The first step that fails stops the rest and leaves its reason in errors; the
    // tree may be half edited then and should not be used further.
    bool Edit(glslang::TIntermediate* in, const std::set<std::string>& live) {
        intermediate_ = in;
        SymbolCollector c;
        in->getTreeRoot()->traverse(&c);
        bool ok = PlaceConstants(c, live);
        ok = ok && PlaceSamplers(c, live);
        ok = ok && PlaceInterface(c);
        return ok;
    }

private:
    Profile profile_;
    glslang::TIntermediate* intermediate_ = nullptr;

    // Works in three passes over the members of "$Global": used constants with their own register,
    // then the other used ones, then the unused. Offsets are written through the member list,
    // which is reached by pointer from the first node of the block, so there is no loop over the
    // nodes as there is for samplers and varyings.
    bool PlaceConstants(SymbolCollector& c, const std::set<std::string>& live) {
        glslang::TTypeList* members = nullptr;
        glslang::TLayoutMatrix blockMatrix = glslang::ElmNone;
        for (long long id : c.order) {
            glslang::TIntermSymbol* s = c.nodes[id][0];
            const glslang::TType& t = s->getType();
            if (t.getBasicType() == glslang::EbtBlock && t.getQualifier().storage == glslang::EvqUniform &&
                t.getTypeName() == "$Global") {
                members = const_cast<glslang::TType&>(t).getWritableStruct();
                blockMatrix = t.getQualifier().layoutMatrix;
                break;
            }
        }
        // A program without global constants is fine: constants stays empty.
        if (!members) return true;
        std::vector<uint8_t> used(kD3dxMaxConstantRegisters, 0);
        struct Member {
            glslang::TType* type;
            uint32_t count;
            bool rowMajor;
            bool live;
        };
        std::vector<Member> list;
        for (auto& m : *members) {
            glslang::TQualifier& q = m.type->getQualifier();
            // A member's own packing wins over the block's. When neither states one, it counts as
            // not row-major.
            glslang::TLayoutMatrix lm = q.layoutMatrix != glslang::ElmNone ? q.layoutMatrix : blockMatrix;
            bool rowMajor = lm == glslang::ElmRowMajor;
            list.push_back({m.type, RegistersOf(*m.type, rowMajor), rowMajor,
                            live.count(m.type->getFieldName().c_str()) != 0});
        }
        // Used constants with a register of their own: they must not meet.
        uint32_t end = 0;
        // The fixed ones go first so that a free one cannot take a register claimed further down.
        // With "float4 a; float4 b : register(c0);" b marks c0 here and a then gets c1, although a
        // is declared first.
        for (Member& e : list) {
            glslang::TQualifier& q = e.type->getQualifier();
            if (!e.live || !q.hasOffset()) continue;
            const char* name = e.type->getFieldName().c_str();
            // Offsets are in bytes: 32 is c2, while 24 lies inside c1 and is refused.
            if (q.layoutOffset % 16 != 0) {
                errors += std::string("error: constant '") + name + "' is not at a register boundary\n";
                return false;
            }
            uint32_t first = (uint32_t)q.layoutOffset / 16;
            // Checked before the loop, so that used is not indexed past its end. A constant that
            // ends exactly on the last register still fits.
            if (first + e.count > kD3dxMaxConstantRegisters) return TooMany();
            for (uint32_t r = first; r < first + e.count; ++r) {
                if (used[r]) {
                    errors += std::string("error: constant '") + name + "' overlaps another at register c" +
                              std::to_string(r) + "\n";
                    return false;
                }
                used[r] = 1;
            }
            // end stays one past the highest register in use, which is where the unused constants
            // will start.
            if (first + e.count > end) end = first + e.count;
        }
        // The other used ones fill the lowest gaps, in declaration order.
        for (Member& e : list) {
            glslang::TQualifier& q = e.type->getQualifier();
            if (!e.live || q.hasOffset()) continue;
            uint32_t first = 0;
            // Looks for the first run of e.count free registers. On a taken register the search
            // restarts just behind it, since any earlier start would cover it again. With c0 and
            // c2 taken and a count of 2, first goes from 0 to 1, then to 1 + 1 + 1 = 3, and the
            // constant gets c3 and c4, offset 48.
            for (;;) {
                if (first + e.count > kD3dxMaxConstantRegisters) return TooMany();
                uint32_t r = 0;
                while (r < e.count && !used[first + r]) ++r;
                if (r == e.count) break;
                first += r + 1;
            }
            for (uint32_t r = first; r < first + e.count; ++r) used[r] = 1;
            q.layoutOffset = (int)(first * 16);
            if (first + e.count > end) end = first + e.count;
        }
        // Unused ones hold no register (as with the classic compiler, which
        // lets them share one): the block still has them, after the rest.
        for (Member& e : list) {
            if (e.live) continue;
            // A register given in the source is overwritten as well, so an unused constant cannot
            // overlap a used one. These registers are not held against the limit and do not appear
            // in the table.
            e.type->getQualifier().layoutOffset = (int)(end * 16);
            end += e.count;
        }
        // The list is still in declaration order, so the table is too, whichever pass placed a
        // constant.
        for (const Member& e : list) {
            if (!e.live) continue;
            constants.push_back({e.type->getFieldName().c_str(), e.type,
                                 (uint32_t)e.type->getQualifier().layoutOffset / 16, e.count, e.rowMajor});
        }
        return true;
    }

    bool TooMany() {
        errors += "error: the constants need more than " + std::to_string(kD3dxMaxConstantRegisters) +
                  " registers\n";
        return false;
    }

    // Marks the numbers of used samplers that have a binding, gives numbers to those without one,
    // then records the used ones. The marks have to be complete before the first free number is
    // chosen, or a sampler could get one that is bound further on.
    bool PlaceSamplers(SymbolCollector& c, const std::set<std::string>& live) {
        std::vector<uint8_t> used(kD3dxMaxSamplers, 0);
        std::vector<long long> unplaced;
        for (long long id : c.order) {
            const glslang::TType& t = c.nodes[id][0]->getType();
            if (t.getBasicType() != glslang::EbtSampler || t.getQualifier().storage != glslang::EvqUniform) continue;
            uint32_t count = t.isArray() ? (uint32_t)t.getCumulativeArraySize() : 1;
            if (t.getQualifier().hasBinding()) {
                // A bound sampler that is not used reserves nothing, so its number stays open to a
                // used one.
                if (!live.count(c.nodes[id][0]->getName().c_str())) continue;
                uint32_t first = t.getQualifier().layoutBinding;
                for (uint32_t r = first; r < first + count && r < kD3dxMaxSamplers; ++r) used[r] = 1;
            } else {
                unplaced.push_back(id);
            }
        }
        // Used ones first, as with constants.
        for (int pass = 0; pass < 2; ++pass) {
            for (long long id : unplaced) {
                const glslang::TType& t = c.nodes[id][0]->getType();
                bool isLive = live.count(c.nodes[id][0]->getName().c_str()) != 0;
                // Pass 0 takes the used samplers and pass 1 the rest, so an unused sampler cannot
                // push a used one over the limit.
                if (isLive != (pass == 0)) continue;
                uint32_t count = t.isArray() ? (uint32_t)t.getCumulativeArraySize() : 1;
                uint32_t first = 0;
                for (;;) {
                    if (first + count > kD3dxMaxSamplers) {
                        // Only a used sampler without room is an error. An unused one gets the
                        // number just past the last; several may share it, and the marking loop
                        // below then has nothing to mark.
                        if (!isLive) {
                            first = kD3dxMaxSamplers;  // unused: out of the way
                            break;
                        }
                        errors += "error: more than " + std::to_string(kD3dxMaxSamplers) + " samplers\n";
                        return false;
                    }
                    // Same search as for constants: the start jumps behind the taken number that
                    // broke the run. An array needs all its numbers in a row.
                    uint32_t r = 0;
                    while (r < count && !used[first + r]) ++r;
                    if (r == count) break;
                    first += r + 1;
                }
                for (uint32_t r = first; r < first + count && r < kD3dxMaxSamplers; ++r) used[r] = 1;
                for (glslang::TIntermSymbol* s : c.nodes[id]) s->getWritableType().getQualifier().layoutBinding = first;
            }
        }
        // A separate walk after all placing, so layoutBinding is final whether it came from the
        // source or from the passes above. Only used samplers are listed and moved to the sampler
        // set.
        for (long long id : c.order) {
            const glslang::TIntermSymbol* s = c.nodes[id][0];
            const glslang::TType& t = s->getType();
            if (t.getBasicType() != glslang::EbtSampler || t.getQualifier().storage != glslang::EvqUniform) continue;
            if (!live.count(s->getName().c_str())) continue;
            uint32_t count = t.isArray() ? (uint32_t)t.getCumulativeArraySize() : 1;
            samplers.push_back({s->getName().c_str(), &t, t.getQualifier().layoutBinding, count, false});
            for (glslang::TIntermSymbol* n : c.nodes[id]) n->getWritableType().getQualifier().layoutSet = kD3dxSamplerSet;
        }
        return true;
    }

    // Gives each input and output either a built-in or a location, then writes it to every node of
    // the variable. The order of the branches matters: the special semantics are tested first, and
    // whatever matches none of them falls to the general cases at the end. The counters follow
    // first appearance, so varyings numbered by nextOther agree between two programs only when
    // both meet them in the same order.
    bool PlaceInterface(SymbolCollector& c) {
        uint32_t nextInput = 0;
        uint32_t nextOther = kVaryingOtherBase;
        for (long long id : c.order) {
            const glslang::TType& t = c.nodes[id][0]->getType();
            const glslang::TQualifier& q = t.getQualifier();
            bool in = q.storage == glslang::EvqVaryingIn;
            bool out = q.storage == glslang::EvqVaryingOut;
            // Variables that glslang has already tied to a built-in keep it.
            if ((!in && !out) || q.builtIn != glslang::EbvNone) continue;
            // glslang marks only some of a variable's nodes; any one's mark counts.
            int given = -1;
            for (glslang::TIntermSymbol* s : c.nodes[id])
                if (s->getType().getQualifier().hasLocation()) given = (int)s->getType().getQualifier().layoutLocation;
            std::string name;
            uint32_t index = 0;
            if (q.semanticName) SplitSemantic(q.semanticName, &name, &index);
            glslang::TBuiltInVariable builtIn = glslang::EbvNone;
            int location = -1;
            // The clip position and the pixel position are four-component built-ins, so the
            // POSITION and VPOS branches refuse any other type.
            bool vec4 = t.getBasicType() == glslang::EbtFloat && t.getVectorSize() == 4 && !t.isMatrix() &&
                        !t.isArray() && !t.isStruct();
            if (profile_.vertex && in) {
                // Vertex inputs are numbered by first appearance and their semantics play no part.
                // An array takes one location per element: an input, an array of 2 and another
                // input get 0, 1 and 3.
                location = (int)nextInput;
                nextInput += t.isArray() ? (uint32_t)t.getCumulativeArraySize() : 1;
            } else if (profile_.vertex && out && name == "POSITION" && index == 0) {
                // Only index 0 is the clip position. POSITION1 goes on to the last branch and
                // travels as an ordinary varying.
                if (!vec4) return Needs(q, "float4");
                builtIn = glslang::EbvPosition;
            } else if (profile_.vertex && out && name == "PSIZE") {
                builtIn = glslang::EbvPointSize;
            } else if (!profile_.vertex && in && (name == "VPOS" || name == "POSITION") && index == 0) {
                if (!vec4) return Needs(q, "float4");
                builtIn = glslang::EbvFragCoord;
            } else if (!profile_.vertex && out && name == "DEPTH") {
                builtIn = glslang::EbvFragDepth;
                // Makes the SPIR-V declare that the program replaces the depth, which Vulkan
                // requires of a pixel program that writes it.
                intermediate_->setDepthReplacing();
            } else if (!profile_.vertex && out) {
                // For a pixel output the location selects the colour attachment, so COLOR2 goes to
                // 2 here and not to 18 as it would between the two programs.
                location = name == "COLOR" ? (int)index : given >= 0 ? given : (int)nextOther++;
            } else {
                location = VaryingLocation(name, index);
                // The fixed place by semantic comes first, then a location glslang already gave,
                // and the counter last.
                if (location < 0) location = given >= 0 ? given : (int)nextOther++;
            }
            for (glslang::TIntermSymbol* s : c.nodes[id]) {
                glslang::TQualifier& w = s->getWritableType().getQualifier();
                if (builtIn != glslang::EbvNone) {
                    w.builtIn = builtIn;
                    // layoutLocationEnd is glslang's mark for "no location"; a built-in must not
                    // carry one as well.
                    w.layoutLocation = glslang::TQualifier::layoutLocationEnd;
                } else {
                    w.layoutLocation = (unsigned)location;
                }
            }
        }
        return true;
    }

    bool Needs(const glslang::TQualifier& q, const char* type) {
        // semanticName is set here: the callers have already matched the semantic taken from it.
        errors += std::string("error: semantic ") + q.semanticName + " needs a " + type + " here\n";
        return false;
    }
};

D3dShaderParameterType SamplerType(const glslang::TSampler& s) {
    switch (s.dim) {
        case glslang::Esd1D: return D3DXPT_SAMPLER1D;
        case glslang::Esd3D: return D3DXPT_SAMPLER3D;
        case glslang::EsdCube: return D3DXPT_SAMPLERCUBE;
        // Takes 2D and every dimension not named above.
        default: return D3DXPT_SAMPLER2D;
    }
}

// Turns a placed constant or sampler into a record for the blob. The record's name points into
// p.name, so p must stay alive and unmoved until D3dShaderBlobWrite has run.
D3dShaderBlobConstant ConstantRecord(const Placed& p, bool sampler) {
    D3dShaderBlobConstant c{};
    c.name = p.name.c_str();
    D3dShaderConstantRecord& r = c.record;
    const glslang::TType& t = *p.type;
    r.registerIndex = (uint16_t)p.registerIndex;
    r.registerCount = (uint16_t)p.registerCount;
    // A constant that is not an array is recorded with one element, not zero.
    r.elements = (uint16_t)(t.isArray() ? t.getCumulativeArraySize() : 1);
    if (sampler) {
        r.registerSet = D3DXRS_SAMPLER;
        r.parameterClass = D3DXPC_OBJECT;
        r.parameterType = SamplerType(t.getSampler());
        r.rows = r.columns = 1;
        return c;
    }
    // Bool and int constants sit in the float registers as well, so the set is the same for them
    // and only the type below tells them apart.
    r.registerSet = D3DXRS_FLOAT4;
    switch (t.getBasicType()) {
        case glslang::EbtBool: r.parameterType = D3DXPT_BOOL; break;
        case glslang::EbtInt:
        case glslang::EbtUint: r.parameterType = D3DXPT_INT; break;
        default: r.parameterType = D3DXPT_FLOAT; break;
    }
    if (t.isStruct()) {
        r.parameterClass = D3DXPC_STRUCT;
        r.rows = 1;
        // A struct is described by the floats one element covers: 6 registers for an array of 2
        // give 6 x 4 / 2 = 12 columns, from which GetConstantDesc gets 12 x 4 = 48 bytes an
        // element.
        r.columns = (uint16_t)(p.registerCount * 4 / (r.elements ? r.elements : 1));
    } else if (t.isMatrix()) {
        // glslang holds an HLSL RxC matrix as C "rows" of R and flips the
        // packing word: its row-major is HLSL's column-major.
        r.parameterClass = p.rowMajorInBlock ? D3DXPC_MATRIX_COLUMNS : D3DXPC_MATRIX_ROWS;
        // Taking glslang's columns as rows undoes the swap: an HLSL float3x4 has 3 columns and 4
        // rows there and is recorded as 3 x 4.
        r.rows = (uint16_t)t.getMatrixCols();
        r.columns = (uint16_t)t.getMatrixRows();
    } else if (t.isVector()) {
        r.parameterClass = D3DXPC_VECTOR;
        r.rows = 1;
        r.columns = (uint16_t)t.getVectorSize();
    } else {
        r.parameterClass = D3DXPC_SCALAR;
        r.rows = r.columns = 1;
    }
    return c;
}

std::string TrimLog(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}

// Names of the live uniforms, top-level (before any '.' or '[').
std::set<std::string> LiveNames(const glslang::TProgram& program) {
    std::set<std::string> live;
    for (int i = 0; i < program.getNumUniformVariables(); ++i) {
        const std::string& n = program.getUniform(i).name;
        // Reflection may name parts such as "lights[0].pos"; cutting at the first mark leaves
        // "lights", which is what the block members and samplers are compared with. The set merges
        // the repeats, and a plain name is kept whole.
        live.insert(n.substr(0, n.find_first_of(".[")));
    }
    return live;
}

// Returns the error code so that callers can fail in one statement. The text is trimmed and closed
// with a single line end; without an errors pointer it is dropped.
D3dResult Fail(const std::string& text, D3dxBuffer** errors) {
    if (errors) *errors = MakeTextBuffer(TrimLog(text) + "\n");
    return D3DERR_INVALIDCALL;
}

}  // namespace

const char* D3dxCompilerVersion() {
    if (!g_versionOverride.empty()) return g_versionOverride.c_str();
    // Built on the first call, with later and concurrent callers getting the same text. The
    // validator's state is part of it, so builds with and without validation name themselves
    // differently.
    std::call_once(g_versionOnce, [] {
        char text[512];
        std::snprintf(text, sizeof text, "glslang %d.%d.%d%s; %s; compiler %s; validator %s",
                      GLSLANG_VERSION_MAJOR, GLSLANG_VERSION_MINOR, GLSLANG_VERSION_PATCH, GLSLANG_VERSION_FLAVOR,
                      spvSoftwareVersionDetailsString(), BM_D3DX_COMPILER_SOURCE, kValidate ? "on" : "off");
        g_version = text;
    });
    return g_version.c_str();
}

// Null or an empty text brings the built version back.
void D3dxCompilerVersionOverride(const char* text) { g_versionOverride = text ? text : ""; }

// The upper half tells the stage and the lower the version: vs_3_0 gives 0xFFFE0300 and ps_2_0
// gives 0xFFFF0200. An unknown profile gives 0, which no known one does.
uint32_t D3dxProfileVersionToken(const char* profile) {
    Profile p;
    if (!ParseProfile(profile, &p)) return 0;
    return (p.vertex ? 0xFFFE0000u : 0xFFFF0000u) | p.version;
}

// Tries the cache, then parses, links, reflects, edits the tree, writes SPIR-V and wraps it with
// the constant records. Only text and shader are required; errors and table may be null. The
// caller releases whatever comes back.
D3dResult D3dxCompileShader(const char* text, uint32_t length, const D3dxMacro* macros, const char* entryPoint,
                            const char* profile, uint32_t flags, D3dxBuffer** shader, D3dxBuffer** errors,
                            D3dxConstantTable** table) {
    // Cleared before any check, so that after a failure the caller finds null and not an old
    // pointer.
    if (shader) *shader = nullptr;
    if (errors) *errors = nullptr;
    if (table) *table = nullptr;
    if (!text || !shader) return D3DERR_INVALIDCALL;
    if (!entryPoint || !entryPoint[0]) return Fail("error: no entry point given", errors);
    Profile prof;
    if (!ParseProfile(profile, &prof))
        return Fail(std::string("error: unknown profile '") + (profile ? profile : "") + "'", errors);
    // Compiles may start on two threads at once; call_once makes the second wait until glslang is
    // set up.
    std::call_once(g_glslangOnce, [] { glslang::InitializeProcess(); });

    std::string preamble;
    if (flags & D3DXSHADER_PACKMATRIX_ROWMAJOR) preamble += "#pragma pack_matrix(row_major)\n";
    // The list ends at a null name, and a null definition makes an empty macro. The finished
    // preamble goes into the cache key as well as to the parser, so a changed macro or packing
    // flag cannot pass for the same program.
    for (const D3dxMacro* m = macros; m && m->name; ++m)
        preamble += std::string("#define ") + m->name + " " + (m->definition ? m->definition : "") + "\n";

    // A program kept by an earlier run (or an earlier compile of this one).
    const std::string key = D3dxProgramKey(text, length, preamble, entryPoint, profile, flags);
    std::vector<uint32_t> kept;
    const std::string compilerVersion = D3dxCompilerVersion();
    // An entry whose code is not of this profile, or whose table does not
    // read, is compiled again like any other refused entry.
    if (D3dxProgramCacheLoad(compilerVersion, key, &kept) && kept[0] == D3dxProfileVersionToken(profile)) {
        // The table is built only when asked for. If it does not read, nothing has been handed out
        // yet and the full compile below takes over.
        D3dxConstantTable* keptTable = table ? TableFromWords(kept.data(), (uint32_t)kept.size() * 4) : nullptr;
        if (!table || keptTable) {
            if (table) *table = keptTable;
            Blob* out = new Blob;
            out->bytes.resize(kept.size() * 4);
            memcpy(out->bytes.data(), kept.data(), out->bytes.size());
            *shader = out;
            return D3D_OK;
        }
    }

    EShLanguage stage = prof.vertex ? EShLangVertex : EShLangFragment;
    glslang::TShader sh(stage);
    const char* strings[] = {text};
    // The length is passed explicitly, so the parser does not rely on a closing zero in text.
    const int lengths[] = {(int)length};
    const char* names[] = {"shader"};
    sh.setStringsWithLengthsAndNames(strings, lengths, names, 1);
    sh.setPreamble(preamble.c_str());
    // One name serves twice: as the entry point written into the SPIR-V and as the function looked
    // for in the source.
    sh.setEntryPoint(entryPoint);
    sh.setSourceEntryPoint(entryPoint);
    sh.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientVulkan, 100);
    sh.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    sh.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    sh.setEnvTargetHlslFunctionality1();
    // Loose globals are gathered in the "$Global" block, which gets a fixed set and binding here.
    // PlaceSamplers gives the used samplers their own set later.
    sh.setGlobalUniformSet(kD3dxConstantBlockSet);
    sh.setGlobalUniformBinding(kD3dxConstantBlockBinding);
    EShMessages messages =
        (EShMessages)(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl | EShMsgHlslDX9Compatible);
    if (!sh.parse(GetDefaultResources(), 100, false, messages))
        return Fail(std::string(sh.getInfoLog()) + sh.getInfoDebugLog(), errors);
    // The parse can succeed without meeting the entry point, so that is asked separately.
    if (sh.getIntermediate()->getEntryPointMangledName().empty())
        return Fail(std::string("error: entry point '") + entryPoint + "' not found", errors);

    // Declared after sh and so destroyed before it, as glslang needs: the program refers to the
    // shader.
    glslang::TProgram program;
    program.addShader(&sh);
    if (!program.link(messages)) return Fail(std::string(sh.getInfoLog()) + program.getInfoLog(), errors);
    if (!program.buildReflection(EShReflectionDefault)) return Fail("error: reflection failed", errors);

    // The tree belongs to program, and the placed constants point into it, so both must last until
    // the records are made.
    glslang::TIntermediate* in = program.getIntermediate(stage);
    Compiler compiler(prof);
    if (!compiler.Edit(in, LiveNames(program))) return Fail(compiler.errors, errors);

    std::vector<unsigned int> spirv;
    spv::SpvBuildLogger logger;
    glslang::SpvOptions options;
    // HLSL that needs legalization relies on the optimizer's passes to become valid SPIR-V, so the
    // skip flag is ignored for it.
    options.disableOptimizer = (flags & D3DXSHADER_SKIPOPTIMIZATION) != 0 && !in->needsLegalization();
    options.validate = kValidate && (flags & D3DXSHADER_SKIPVALIDATION) == 0;
    glslang::GlslangToSpv(*in, spirv, &logger, &options);
    std::string log = logger.getAllMessages();
    // GlslangToSpv returns no result, so failure is read from the log and the length: a SPIR-V
    // header alone is 5 words.
    if (log.find("error") != std::string::npos || spirv.size() < 5)
        return Fail("error: code generation failed\n" + log, errors);

    std::vector<D3dShaderBlobConstant> records;
    // Samplers come first in the table, so GetConstant(nullptr, 0) gives a sampler when the
    // program uses one.
    for (const Placed& p : compiler.samplers) records.push_back(ConstantRecord(p, true));
    for (const Placed& p : compiler.constants) records.push_back(ConstantRecord(p, false));
    std::vector<uint32_t> words;
    if (!D3dShaderBlobWrite(prof.vertex, prof.version, records.data(), (uint32_t)records.size(), spirv.data(),
                            (uint32_t)spirv.size(), &words))
        return Fail("error: a constant name is too long for the constant table", errors);

    if (table) {
        *table = TableFromWords(words.data(), (uint32_t)words.size() * 4);
        // The table is made before the shader buffer, so a failure here leaves *shader null and
        // nothing to free.
        if (!*table) return Fail("error: constant table", errors);
    }
    Blob* out = new Blob;
    out->bytes.resize(words.size() * 4);
    memcpy(out->bytes.data(), words.data(), out->bytes.size());
    *shader = out;
    // Stored only after every step has succeeded, under the same version text and key as the load
    // above. Nothing is checked afterwards: the compile stands whether or not the entry was kept.
    D3dxProgramCacheStore(compilerVersion, key, words.data(), (uint32_t)words.size() * 4);
    std::string warnings = TrimLog(sh.getInfoLog());
    // A successful compile can therefore fill errors too: callers must judge by the result code
    // and still release the buffer.
    if (errors && !warnings.empty()) *errors = MakeTextBuffer(warnings + "\n");
    return D3D_OK;
}

// Rebuilds the table from byte code alone, without compiling. *table is null after a failure; on
// success the caller releases it, and function may be freed, as the table keeps a copy.
D3dResult D3dxGetShaderConstantTable(const uint32_t* function, uint32_t sizeBytes, D3dxConstantTable** table) {
    if (!table) return D3DERR_INVALIDCALL;
    *table = nullptr;
    if (!function) return D3DERR_INVALIDCALL;
    *table = TableFromWords(function, sizeBytes);
    return *table ? D3D_OK : D3DERR_INVALIDCALL;
}

// Shaders of the OpenGL backend: our byte code's SPIR-V turned into GLSL 330
// with SPIRV-Cross when a shader is created, and the programs that pair a
// vertex and a pixel half when they are first drawn with.
//
// What the translation keeps of the device's model:
// - Constants: the float registers are the block of globals ("$Global"),
//   whose members sit at byte 16 x N for register cN. The block is emitted
//   flattened as one array, bm_vc (vertex) or bm_pc (pixel), indexed as the
//   registers are, so the device uploads its register file as it stands.
// - Samplers: a sampler of register sN is the uniform bm_sN (bm_vsN in a
//   vertex shader), set to texture unit N (vertex units follow the pixel
//   ones).
// - Inputs and outputs are matched by semantic: vertex inputs take their
//   locations from the program and the declaration's usages are bound to
//   them; outputs and pixel inputs are named bm_<SEMANTIC><index>, so the
//   two halves link whatever order each declared them in. A shader without
//   semantics falls back to locations.
// - The end of every vertex program mirrors y, moves positions by the pixel
//   shift and (without clip control) maps depth 0..1 to GL's -1..1; every
//   pixel program ends with the alpha test, a discard against the reference.
// Halves the device draws without (no vertex or no pixel shader) are the
// fixed-function programs, generated to fit the other half.
#include <spirv_cross/spirv_cross_c.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/d3d9/d3d9gl.h"
#include "platform/d3d9/d3d9shaderblob.h"

namespace d3d9gl {

namespace {

// Sets how many a_tex inputs, coords entries and TEXCOORD varyings the generated halves have. The
// pixel source masks the coordinate index with 7 and the inputs start at location 8, so a change
// here has to be followed in both places.
constexpr uint32_t kFixedTexcoords = 8;

// "TEXCOORD" -> "TEXCOORD0", "sv_position" -> "POSITION0".
std::string Canonical(const char* semantic) {
    std::string s;
    // The cast to unsigned char matters because toupper on a negative char is undefined.
    for (const char* p = semantic; *p; ++p) s += (char)std::toupper((unsigned char)*p);
    if (s.compare(0, 3, "SV_") == 0) s = s.substr(3);
    // Looks at the last character alone, so TEXCOORD3 stays as it is and SV_TARGET becomes
    // TARGET0. An empty string would come out as "0", which is why the caller filters out empty
    // semantics first.
    if (s.empty() || !std::isdigit((unsigned char)s.back())) s += '0';
    return s;
}

// Expects a name that has been through Canonical. POSITION1 and POSITIONT0 do not match and are
// treated as ordinary varyings.
bool IsPosition(const std::string& s) { return s == "POSITION0"; }

// Gives the GLSL name of a scalar or vector, or an empty string for matrices, arrays and other
// base types. GlShaderTranslate takes the empty string as a reason to reject the shader.
std::string TypeName(spvc_type t) {
    unsigned n = spvc_type_get_vector_size(t);
    if (spvc_type_get_columns(t) > 1 || spvc_type_get_num_array_dimensions(t) > 0) return "";
    const char* scalar;
    const char* vec;
    switch (spvc_type_get_basetype(t)) {
    case SPVC_BASETYPE_FP32: scalar = "float"; vec = "vec"; break;
    case SPVC_BASETYPE_INT32: scalar = "int"; vec = "ivec"; break;
    case SPVC_BASETYPE_UINT32: scalar = "uint"; vec = "uvec"; break;
    default: return "";
    }
    if (n == 1) return scalar;
    // A vector has 2 to 4 components, so one digit is enough: a float vector with n = 3 gives
    // "vec3".
    return std::string(vec) + (char)('0' + n);
}

void OnError(void*, const char* error) { std::fprintf(stderr, "OpenGL device: SPIR-V: %s\n", error); }

// The body of main: from its opening brace to the matching closing one.
bool FindMain(const std::string& glsl, size_t* open, size_t* close) {
    // Searches plain text, so it depends on main being spelled exactly this way and on braces
    // being balanced. On false neither output is written; on true they are the indices of the two
    // braces themselves.
    size_t m = glsl.find("void main()");
    if (m == std::string::npos) return false;
    size_t o = glsl.find('{', m);
    if (o == std::string::npos) return false;
    int depth = 0;
    for (size_t i = o; i < glsl.size(); ++i) {
        if (glsl[i] == '{') ++depth;
        if (glsl[i] == '}' && --depth == 0) {
            *open = o;
            *close = i;
            return true;
        }
    }
    return false;
}

// Runs call at every way out of main: before each return and at its end.
bool AddAtExits(std::string* glsl, const std::string& functions, const std::string& call) {
    size_t open = 0, close = 0;
    if (!FindMain(*glsl, &open, &close)) return false;
    // Takes the opening brace but not the closing one, so text added at the end of body still
    // lands inside main.
    std::string body = glsl->substr(open, close - open);
    std::string out;
    for (size_t i = 0; i < body.size();) {
        size_t r = body.find("return;", i);
        if (r == std::string::npos) {
            out += body.substr(i);
            break;
        }
        // The added braces keep call and return one statement. Without them "if (x) return;" would
        // run the call conditionally but return unconditionally.
        out += body.substr(i, r - i) + "{ " + call + " return; }";
        // 7 is the length of "return;". A return with a value does not match that text, but main
        // is void and has none.
        i = r + 7;
    }
    // Covers falling off the end of main. If the body already ends in a return, this copy is
    // simply never reached.
    out += "    " + call + "\n";
    // The functions go directly before main, after the version line and the declarations, so main
    // can call them. The offsets m, open and close all refer to the text before this assignment,
    // which is built completely before it replaces the old one.
    size_t m = glsl->find("void main()");
    *glsl = glsl->substr(0, m) + functions + glsl->substr(m, open - m) + out + glsl->substr(close);
    return true;
}

// The shift is multiplied by w so that it survives the perspective divide as a constant offset:
// with w = 2 a shift of 0.01 adds 0.02, which divides back to 0.01. It comes after the y flip and
// so is measured in flipped space. With w = 2, depth 0 becomes -2 and depth 2 stays 2, giving -1
// and 1 after the divide; bm_fix.z of zero leaves depth alone.
const char* kVertexFix = R"(uniform vec4 bm_fix;
void bm_fixup()
{
    gl_Position.y = -gl_Position.y;
    gl_Position.xy += bm_fix.xy * gl_Position.w;
    if (bm_fix.z != 0.0) gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
}
)";

// bm_alpha.x picks the comparison and bm_alpha.y is the reference on a 0 to 255 scale. Alpha is
// rounded to that scale first, so 0.5 becomes floor(128.0) = 128 and equality tests work on whole
// numbers. Function 8 passes everything; a number outside 2 to 8 ends in false and discards every
// pixel.
const char* kAlphaTest = R"(uniform vec2 bm_alpha;
void bm_alpha_test(float a)
{
    int f = int(bm_alpha.x);
    if (f == 8) return;
    float v = floor(clamp(a, 0.0, 1.0) * 255.0 + 0.5);
    float r = bm_alpha.y;
    bool pass = f == 2 ? v < r : f == 3 ? v == r : f == 4 ? v <= r : f == 5 ? v > r :
                f == 6 ? v != r : f == 7 ? v >= r : false;
    if (!pass) discard;
}
)";

}  // namespace

// Produces text and reflection data but no GL object. The record is filled step by step, so after
// a false return it may hold constants, samplers or varyings that belong to no usable shader.
bool GlShaderTranslate(const uint32_t* words, uint32_t sizeBytes, bool vertex, GlShaderRec* out) {
    D3dShaderBlobView view{};
    // The stage recorded in the blob has to agree with the one asked for; the module's own
    // execution model is checked again further down.
    if (!D3dShaderBlobRead(words, sizeBytes, &view) || view.vertex != vertex) return false;
    out->vertex = vertex;
    spvc_context ctx = nullptr;
    if (spvc_context_create(&ctx) != SPVC_SUCCESS) return false;
    spvc_context_set_error_callback(ctx, OnError, nullptr);
    bool ok = false;
    spvc_parsed_ir ir = nullptr;
    spvc_compiler comp = nullptr;
    spvc_compiler_options options = nullptr;
    spvc_resources res = nullptr;
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;
    std::string positionVarying;
    const char* source = nullptr;
    // A loop that runs once, so that any failing step can break to the single context destroy
    // below with ok still false.
    do {
        if (spvc_context_parse_spirv(ctx, view.spirv, view.spirvWords, &ir) != SPVC_SUCCESS) break;
        // The compiler takes the parsed module over, so ir must not be used after this call.
        if (spvc_context_create_compiler(ctx, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &comp) !=
            SPVC_SUCCESS)
            break;
        SpvExecutionModel model = spvc_compiler_get_execution_model(comp);
        if (model != (vertex ? SpvExecutionModelVertex : SpvExecutionModelFragment)) break;
        spvc_compiler_create_compiler_options(comp, &options);
        spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
        // Without this extension GLSL 330 has no binding qualifiers, so texture units have to be
        // set as uniforms after linking, as GlProgramFor does.
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ENABLE_420PACK_EXTENSION, SPVC_FALSE);
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_VULKAN_SEMANTICS, SPVC_FALSE);
        spvc_compiler_install_compiler_options(comp, options);
        if (spvc_compiler_create_shader_resources(comp, &res) != SPVC_SUCCESS) break;

        // The globals: one block at most, flattened to the register array.
        spvc_resources_get_resource_list_for_type(res, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count);
        if (count > 1) {
            std::fprintf(stderr, "OpenGL device: a shader with %zu constant blocks (one is kept)\n", count);
            break;
        }
        if (count == 1) {
            size_t size = 0;
            spvc_compiler_get_declared_struct_size(comp, spvc_compiler_get_type_handle(comp, list[0].base_type_id),
                                                   &size);
            // Rounds bytes up to whole 16-byte registers: a block of 20 bytes gives 35 / 16 = 2.
            // GlProgramFor copies the count into the program record.
            out->constants = (uint32_t)((size + 15) / 16);
            // The two stages need different names because uniforms of a linked program share one
            // namespace; the same name with two array sizes would not link. GlProgramFor looks up
            // these exact strings.
            const char* name = vertex ? "bm_vc" : "bm_pc";
            spvc_compiler_set_name(comp, list[0].id, name);
            spvc_compiler_set_name(comp, list[0].base_type_id, name);
            // Flattening has to be requested before the compile call, since it changes how the
            // block is emitted.
            if (spvc_compiler_flatten_buffer_block(comp, list[0].id) != SPVC_SUCCESS) break;
        }

        // Samplers by register.
        spvc_resources_get_resource_list_for_type(res, SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, &list, &count);
        if (count > 0) {
            std::fprintf(stderr, "OpenGL device: separate textures and samplers are not supported\n");
            break;
        }
        spvc_resources_get_resource_list_for_type(res, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, &list, &count);
        for (size_t i = 0; i < count; ++i) {
            GlSampler s;
            s.binding = spvc_compiler_get_decoration(comp, list[i].id, SpvDecorationBinding);
            // Register 0 may be used by both halves with different textures, so the vertex prefix
            // keeps them two separate uniforms.
            s.name = (vertex ? "bm_vs" : "bm_s") + std::to_string(s.binding);
            s.cube = spvc_type_get_image_dimension(spvc_compiler_get_type_handle(comp, list[i].type_id)) == SpvDimCube;
            spvc_compiler_set_name(comp, list[i].id, s.name.c_str());
            // The binding has been saved in s by now. Removing it and the set keeps layout
            // qualifiers off the sampler; its unit comes from the saved number at link time.
            spvc_compiler_unset_decoration(comp, list[i].id, SpvDecorationBinding);
            spvc_compiler_unset_decoration(comp, list[i].id, SpvDecorationDescriptorSet);
            out->samplers.push_back(s);
        }

        // Inputs and outputs by semantic.
        auto varyings = [&](spvc_resource_type kind, std::vector<GlVarying>* into, bool rename) {
            // Reuses the outer list and count, so each call overwrites what an earlier query left
            // there.
            spvc_resources_get_resource_list_for_type(res, kind, &list, &count);
            for (size_t i = 0; i < count; ++i) {
                GlVarying v;
                v.location = spvc_compiler_get_decoration(comp, list[i].id, SpvDecorationLocation);
                const char* sem = spvc_compiler_get_decoration_string(comp, list[i].id, SpvDecorationUserSemantic);
                // A missing or empty decoration becomes an empty semantic, which marks a varying
                // known by location alone.
                v.semantic = sem && *sem ? Canonical(sem) : "";
                v.type = TypeName(spvc_compiler_get_type_handle(comp, list[i].type_id));
                if (v.type.empty()) return false;
                if (rename) {
                    // Both halves build the name by the same rule, so a vertex output and a pixel
                    // input of TEXCOORD0 both become bm_TEXCOORD0. Without semantics, location 3
                    // becomes bm_L3 on either side.
                    std::string name = v.semantic.empty() ? "bm_L" + std::to_string(v.location) : "bm_" + v.semantic;
                    // A position declared as a plain output would never reach gl_Position by
                    // itself. Its name is remembered so that the code added at the exits can copy
                    // it there.
                    if (vertex && IsPosition(v.semantic)) {
                        name = "bm_position_out";
                        positionVarying = name;
                    }
                    spvc_compiler_set_name(comp, list[i].id, name.c_str());
                }
                // The vertex position is left out of outputs, so a generated pixel half does not
                // declare it as an input.
                if (!(vertex && rename && IsPosition(v.semantic))) into->push_back(v);
            }
            return true;
        };
        // Vertex inputs keep their names because they are matched by location; pixel inputs are
        // renamed to meet the vertex outputs.
        if (!varyings(SPVC_RESOURCE_TYPE_STAGE_INPUT, &out->inputs, !vertex)) break;
        if (!varyings(SPVC_RESOURCE_TYPE_STAGE_OUTPUT, &out->outputs, vertex)) break;
        if (!vertex) {
            // Pixel outputs keep their locations; the first target is the one alpha testing reads.
            spvc_resources_get_resource_list_for_type(res, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, &list, &count);
            for (size_t i = 0; i < count; ++i) {
                uint32_t loc = spvc_compiler_get_decoration(comp, list[i].id, SpvDecorationLocation);
                spvc_compiler_set_name(comp, list[i].id, ("bm_target" + std::to_string(loc)).c_str());
            }
        }
        if (spvc_compiler_compile(comp, &source) != SPVC_SUCCESS || !source) break;
        // Copies the text, which belongs to the context and goes away when that is destroyed
        // below.
        out->glsl = source;
        if (vertex) {
            // An empty name means no plain position output was found, so gl_Position is adjusted
            // as it stands. Otherwise the copy must come first, because the fixup changes
            // gl_Position in place.
            std::string call = positionVarying.empty() ? "bm_fixup();" : "gl_Position = " + positionVarying + "; bm_fixup();";
            if (!AddAtExits(&out->glsl, kVertexFix, call)) break;
        } else {
            // The device's pixel position has its centres on whole numbers.
            if (out->glsl.find("gl_FragCoord") != std::string::npos) {
                size_t at;
                // Ends because the replacement does not contain the searched text. All uses are
                // renamed before the assignment below is inserted, so the real gl_FragCoord in
                // that line survives.
                while ((at = out->glsl.find("gl_FragCoord")) != std::string::npos)
                    out->glsl.replace(at, 12, "bm_fragcoord");
                size_t open = 0, close = 0;
                if (!FindMain(out->glsl, &open, &close)) break;
                // A centre at 10.5 becomes 10.0. This goes into main before the global is
                // declared, since open would be out of date once text was inserted ahead of it.
                out->glsl.insert(open + 1, "\n    bm_fragcoord = gl_FragCoord - vec4(0.5, 0.5, 0.0, 0.0);");
                // Declared as a global so that helper functions reading the position see the value
                // main sets first.
                out->glsl.insert(out->glsl.find("void main()"), "vec4 bm_fragcoord;\n");
            }
            bool hasTarget0 = false;
            // A shader that does not write location 0 has no alpha to test, so it gets no test and
            // bm_target0 is not mentioned.
            for (const GlVarying& v : out->outputs) hasTarget0 = hasTarget0 || v.location == 0;
            if (hasTarget0 && !AddAtExits(&out->glsl, kAlphaTest, "bm_alpha_test(bm_target0.a);")) break;
        }
        ok = true;
    } while (false);
    // Frees the compiler, the resource lists and the strings obtained from them; nothing kept in
    // out may point into the context.
    spvc_context_destroy(ctx);
    return ok;
}

namespace {

// Indexed by usage number, so the order is fixed: 5 gives TEXCOORD. The names carry no index
// digit, unlike the semantics Canonical returns.
const char* kUsageNames[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL", "PSIZE", "TEXCOORD", "TANGENT",
                             "BINORMAL", "TESSFACTOR", "POSITIONT", "COLOR", "FOG", "DEPTH", "SAMPLE"};

// Where the fixed-function vertex program reads each usage.
struct FixedInput {
    const char* semantic;
    uint32_t location;
};
// These locations must agree with the layout lines in FixedVertexSource. Both kinds of position
// share location 0, as a generated program reads its position from there in either mode.
const FixedInput kFixedInputs[] = {
    {"POSITION0", 0}, {"POSITIONT0", 0}, {"COLOR0", 1}, {"COLOR1", 2}, {"NORMAL0", 3}, {"PSIZE0", 4},
    {"TEXCOORD0", 8}, {"TEXCOORD1", 9}, {"TEXCOORD2", 10}, {"TEXCOORD3", 11}, {"TEXCOORD4", 12},
    {"TEXCOORD5", 13}, {"TEXCOORD6", 14}, {"TEXCOORD7", 15},
};

// What a vertex half hands on by semantic, with the types the pixel half wants.
std::string FixedVertexSource(const std::vector<GlVarying>& wanted, bool pretransformed) {
    std::string s = "#version 330\n";
    s += "layout(location = 0) in vec4 a_pos;\nlayout(location = 1) in vec4 a_col0;\n"
         "layout(location = 2) in vec4 a_col1;\n";
    for (uint32_t i = 0; i < kFixedTexcoords; ++i)
        s += "layout(location = " + std::to_string(8 + i) + ") in vec4 a_tex" + std::to_string(i) + ";\n";
    s += "uniform mat4 bm_ff_matrix;\nuniform vec4 bm_ff_screen;\n";
    // Each output takes the type the pixel half declared, because a type mismatch between the
    // halves is a link error.
    for (const GlVarying& v : wanted) s += "out " + v.type + " bm_" + v.semantic + ";\n";
    s += kVertexFix;
    s += "void main()\n{\n";
    if (pretransformed) {
        // Screen pixels, depth and 1/w to clip space: x' = x * a + b, y' = y * c + d.
        s += "    float w = a_pos.w != 0.0 ? 1.0 / a_pos.w : 1.0;\n"
             "    gl_Position = vec4((a_pos.x * bm_ff_screen.x + bm_ff_screen.y) * w,\n"
             "                       (a_pos.y * bm_ff_screen.z + bm_ff_screen.w) * w, a_pos.z * w, w);\n";
    } else {
        s += "    gl_Position = bm_ff_matrix * vec4(a_pos.xyz, 1.0);\n";
    }
    for (const GlVarying& v : wanted) {
        std::string value;
        // A semantic this half has no source for still gets a value, zero. The length test admits
        // a single digit, so TEXCOORD7 reads a_tex7 while TEXCOORD8 and TEXCOORD12 get zero.
        if (v.semantic == "COLOR0") value = "a_col0";
        else if (v.semantic == "COLOR1") value = "a_col1";
        else if (v.semantic.compare(0, 8, "TEXCOORD") == 0 && v.semantic.size() == 9 &&
                 v.semantic[8] - '0' < (int)kFixedTexcoords)
            value = "a_tex" + v.semantic.substr(8);
        else value = "vec4(0.0)";
        const char* swz = v.type == "float" ? ".x" : v.type == "vec2" ? ".xy" : v.type == "vec3" ? ".xyz" : "";
        s += "    bm_" + v.semantic + " = " + value + swz + ";\n";
    }
    s += "    bm_fixup();\n}\n";
    return s;
}

// The texture stages 0 and 1 over the colours and coordinates a vertex half hands on.
std::string FixedPixelSource(const std::vector<GlVarying>& given) {
    std::string s = "#version 330\n";
    // Finds a varying by semantic but skips integer types, which the float arithmetic below cannot
    // take; null makes widen use its fallback.
    auto has = [&](const char* sem) {
        for (const GlVarying& v : given)
            if (v.semantic == sem && v.type.find("ivec") != 0 && v.type.find("uvec") != 0 && v.type != "int" &&
                v.type != "uint")
                return &v;
        return (const GlVarying*)nullptr;
    };
    // Fills missing components with 0, 0, 1, so a vec2 of (0.25, 0.5) is read as (0.25, 0.5, 0.0,
    // 1.0).
    auto widen = [](const GlVarying* v, const char* fallback) {
        if (!v) return std::string(fallback);
        std::string n = "bm_" + v->semantic;
        if (v->type == "float") return "vec4(" + n + ", 0.0, 0.0, 1.0)";
        if (v->type == "vec2") return "vec4(" + n + ", 0.0, 1.0)";
        if (v->type == "vec3") return "vec4(" + n + ", 1.0)";
        return n;
    };
    for (const GlVarying& v : given) s += "in " + v.type + " bm_" + v.semantic + ";\n";
    s += "uniform sampler2D bm_s0;\nuniform sampler2D bm_s1;\n"
         "uniform ivec4 bm_ff_stages[2];\nuniform ivec4 bm_ff_args[2];\nuniform vec4 bm_ff_factor;\n"
         "uniform vec2 bm_ff_hastex;\nlayout(location = 0) out vec4 bm_target0;\n";
    s += kAlphaTest;
    // The low four bits select the source, with unlisted values meaning current; 32 spreads alpha
    // over all components and 16 inverts. For example 18 = 16 + 2 gives one minus the texture
    // colour.
    s += "vec4 bm_arg(int a, vec4 diffuse, vec4 specular, vec4 current, vec4 tex)\n{\n"
         "    int sel = a & 15;\n"
         "    vec4 v = sel == 0 ? diffuse : sel == 2 ? tex : sel == 3 ? bm_ff_factor : sel == 4 ? specular : current;\n"
         "    if ((a & 32) != 0) v = v.aaaa;\n"
         "    if ((a & 16) != 0) v = vec4(1.0) - v;\n"
         "    return v;\n}\n";
    // Results may leave 0 to 1 here; the stage code clamps them afterwards. The mix cases weight
    // a1 by the alpha, so op 12 with diffuse alpha 0.25 gives 0.25 a1 + 0.75 a2. An op not listed
    // passes current through.
    s += "vec4 bm_op(int op, vec4 a1, vec4 a2, vec4 diffuse, vec4 current, vec4 tex)\n{\n"
         "    if (op == 2) return a1;\n"
         "    if (op == 3) return a2;\n"
         "    if (op == 4) return a1 * a2;\n"
         "    if (op == 5) return a1 * a2 * 2.0;\n"
         "    if (op == 6) return a1 * a2 * 4.0;\n"
         "    if (op == 7) return a1 + a2;\n"
         "    if (op == 8) return a1 + a2 - 0.5;\n"
         "    if (op == 9) return (a1 + a2 - 0.5) * 2.0;\n"
         "    if (op == 10) return a1 - a2;\n"
         "    if (op == 11) return a1 + a2 - a1 * a2;\n"
         "    if (op == 12) return mix(a2, a1, diffuse.a);\n"
         "    if (op == 13) return mix(a2, a1, tex.a);\n"
         "    if (op == 14) return mix(a2, a1, bm_ff_factor.a);\n"
         "    if (op == 16) return mix(a2, a1, current.a);\n"
         "    return current;\n}\n";
    s += "void main()\n{\n";
    // A vertex half without these outputs counts as white diffuse and black specular.
    s += "    vec4 diffuse = " + widen(has("COLOR0"), "vec4(1.0)") + ";\n";
    s += "    vec4 specular = " + widen(has("COLOR1"), "vec4(0.0)") + ";\n";
    s += "    vec4 coords[" + std::to_string(kFixedTexcoords) + "];\n";
    for (uint32_t i = 0; i < kFixedTexcoords; ++i) {
        std::string sem = "TEXCOORD" + std::to_string(i);
        s += "    coords[" + std::to_string(i) + "] = " + widen(has(sem.c_str()), "vec4(0.0, 0.0, 0.0, 1.0)") + ";\n";
    }
    s += "    vec4 current = diffuse;\n";
    for (int st = 0; st < 2; ++st) {
        std::string i = std::to_string(st);
        // In bm_ff_stages x is the colour op, y and z its arguments and w the alpha op; bm_ff_args
        // holds the alpha arguments in x and y and the coordinate set in z. Op 1 in x skips the
        // stage. A stage without a texture samples white, and the mask with 7 keeps the index
        // inside coords.
        s += "    if (bm_ff_stages[" + i + "].x != 1) {\n"
             "        vec4 tex = bm_ff_hastex[" + i + "] != 0.0 ? texture(bm_s" + i + ", coords[bm_ff_args[" + i +
             "].z & 7].xy) : vec4(1.0);\n"
             "        vec4 c = bm_op(bm_ff_stages[" + i + "].x, bm_arg(bm_ff_stages[" + i +
             "].y, diffuse, specular, current, tex), bm_arg(bm_ff_stages[" + i +
             "].z, diffuse, specular, current, tex), diffuse, current, tex);\n"
             "        vec4 a = bm_op(bm_ff_stages[" + i + "].w, bm_arg(bm_ff_args[" + i +
             "].x, diffuse, specular, current, tex), bm_arg(bm_ff_args[" + i +
             "].y, diffuse, specular, current, tex), diffuse, current, tex);\n"
             "        current = clamp(vec4(c.rgb, a.a), 0.0, 1.0);\n"
             "    }\n";
        // Opens a block around stage 1, closed after the loop, so stage 1 runs only when stage 0
        // is on. With stage 0 off the result is the plain diffuse colour.
        if (st == 0) s += "    if (bm_ff_stages[0].x != 1) {\n";
    }
    s += "    }\n";
    s += "    bm_target0 = current;\n    bm_alpha_test(bm_target0.a);\n}\n";
    return s;
}

// The varyings a fixed-function vertex half gives a fixed pixel half.
std::vector<GlVarying> FixedVaryings() {
    // The zero locations are fillers: both generators build their names from the semantic and do
    // not read them.
    std::vector<GlVarying> v;
    v.push_back({"COLOR0", "vec4", 0});
    v.push_back({"COLOR1", "vec4", 0});
    for (uint32_t i = 0; i < kFixedTexcoords; ++i) v.push_back({"TEXCOORD" + std::to_string(i), "vec4", 0});
    return v;
}


// Named varyings the other half may read but this one lacks are dropped from
// what a generated half declares, so both always link.
std::vector<GlVarying> Named(const std::vector<GlVarying>& list) {
    // The generators form names from the semantic, so varyings known by location alone cannot be
    // declared there.
    std::vector<GlVarying> out;
    for (const GlVarying& v : list)
        if (!v.semantic.empty()) out.push_back(v);
    return out;
}

uint64_t Key(DvShader* vs, DvShader* ps, bool pretransformed) {
    // Zero stands for an absent half. Vertex id 3 with pixel id 5 gives 3 << 32 | 10, with the
    // lowest bit for pretransformed; pixel ids must stay below 2^31 to keep clear of the vertex
    // id.
    return (uint64_t)(vs ? vs->id : 0) << 32 | (uint64_t)(ps ? ps->id : 0) << 1 | (pretransformed ? 1 : 0);
}

// Adds the shader ids GlProgramsForget searches by. The map's entries are created as this type in
// GlProgramFor, which the static_casts elsewhere rely on.
struct ProgramRec : GlProgram {
    uint32_t vsId = 0, psId = 0;
};

void DeleteProgram(DvDevice* d, ProgramRec* r) {
    // GL objects are deleted only when GlLive says so, but the record is freed either way.
    // ownShaders holds just the generated halves; translated shader objects belong to their own
    // records.
    if (GlLive(d)) {
        if (r->program) glDeleteProgram(r->program);
        for (GLuint s : r->ownShaders)
            if (s) glDeleteShader(s);
    }
    // Clears the device's current program if it is this one, so no pointer to the freed record
    // remains.
    if (Gl(d)->program == r) Gl(d)->program = nullptr;
    delete r;
}

}  // namespace

// The map owns the returned record, which stays valid until GlProgramsForget or GlProgramsDestroy
// removes it. The caller has to check its program, as a failed build returns a record too.
GlProgram* GlProgramFor(DvDevice* d, DvShader* vs, DvShader* ps, bool pretransformed) {
    GlDev* g = Gl(d);
    if (pretransformed) vs = nullptr;  // transformed vertices skip vertex processing
    uint64_t key = Key(vs, ps, pretransformed);
    auto it = g->programs.find(key);
    if (it != g->programs.end()) return it->second;
    GlShaderRec* v = vs ? static_cast<GlShaderRec*>(vs->native) : nullptr;
    GlShaderRec* p = ps ? static_cast<GlShaderRec*>(ps->native) : nullptr;
    ProgramRec* r = new ProgramRec;
    r->vsId = vs ? vs->id : 0;
    r->psId = ps ? ps->id : 0;
    // Stored before anything is built, so a failure is remembered and the same pair is not
    // compiled again on each draw.
    g->programs[key] = r;
    GLuint vo = v ? v->object : 0, po = p ? p->object : 0;
    if (!v) {
        vo = GlCompile(GL_VERTEX_SHADER, FixedVertexSource(p ? Named(p->inputs) : FixedVaryings(), pretransformed),
                       "a fixed-function vertex program");
        r->ownShaders.push_back(vo);
        r->fixedVertex = true;
        // Gives the generated half the same kind of attribute list a translated one brings, so
        // vertex declarations can be bound the same way.
        for (const FixedInput& f : kFixedInputs) r->attributes.push_back({f.semantic, "vec4", f.location});
    } else {
        r->attributes = v->inputs;
    }
    if (!p) {
        po = GlCompile(GL_FRAGMENT_SHADER, FixedPixelSource(v ? Named(v->outputs) : FixedVaryings()),
                       "a fixed-function pixel program");
        r->ownShaders.push_back(po);
    }
    // Covers a generated half that failed to compile as well as a translated shader whose object
    // is zero.
    if (!vo || !po) return r;
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vo);
    glAttachShader(prog, po);
    glLinkProgram(prog);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetProgramInfoLog(prog, sizeof info, nullptr, info);
        std::fprintf(stderr, "OpenGL device: program does not link: %s\n", info);
        glDeleteProgram(prog);
        return r;
    }
    r->program = prog;
    // glUniform1i acts on the program in use, so this must come before the sampler units are set.
    glUseProgram(prog);
    // A uniform the program lacks or the linker dropped gives -1.
    r->vsConstants = glGetUniformLocation(prog, "bm_vc");
    r->psConstants = glGetUniformLocation(prog, "bm_pc");
    r->vsCount = v ? v->constants : 0;
    r->psCount = p ? p->constants : 0;
    r->pixelFix = glGetUniformLocation(prog, "bm_fix");
    r->alphaTest = glGetUniformLocation(prog, "bm_alpha");
    r->ffMatrix = glGetUniformLocation(prog, "bm_ff_matrix");
    r->ffScreen = glGetUniformLocation(prog, "bm_ff_screen");
    r->ffStages = glGetUniformLocation(prog, "bm_ff_stages");
    r->ffArgs = glGetUniformLocation(prog, "bm_ff_args");
    r->ffFactor = glGetUniformLocation(prog, "bm_ff_factor");
    r->ffHasTex = glGetUniformLocation(prog, "bm_ff_hastex");
    auto units = [&](GlShaderRec* s, uint32_t base) {
        if (!s) return;
        for (const GlSampler& smp : s->samplers) {
            GLint loc = glGetUniformLocation(prog, smp.name.c_str());
            // Sampler 2 of a vertex shader goes to unit kGlVertexUnitFirst + 2, while the same
            // register in a pixel shader goes to unit 2.
            if (loc >= 0) glUniform1i(loc, (GLint)(base + smp.binding));
        }
    };
    units(v, kGlVertexUnitFirst);
    units(p, 0);
    if (!p) {
        glUniform1i(glGetUniformLocation(prog, "bm_s0"), 0);
        glUniform1i(glGetUniformLocation(prog, "bm_s1"), 1);
    }
    // glUseProgram above changed GL's current program, so the remembered one no longer matches and
    // has to be forgotten.
    g->program = nullptr;  // the draw that asked sets it up
    return r;
}

// Drops each program built with this shader in either half, so it must run while shader->id still
// has the value used at creation.
void GlProgramsForget(DvDevice* d, DvShader* shader) {
    GlDev* g = Gl(d);
    for (auto it = g->programs.begin(); it != g->programs.end();) {
        ProgramRec* r = static_cast<ProgramRec*>(it->second);
        if (r->vsId == shader->id || r->psId == shader->id) {
            DeleteProgram(d, r);
            // erase returns the next entry, which keeps the walk valid; the record was already
            // freed, so the entry must go too.
            it = g->programs.erase(it);
        } else {
            ++it;
        }
    }
    d->dirty |= DV_DIRTY_PROGRAM;
}

void GlProgramsDestroy(DvDevice* d) {
    GlDev* g = Gl(d);
    // Frees the records but leaves their pointers in the map until the clear below.
    for (auto& kv : g->programs) DeleteProgram(d, static_cast<ProgramRec*>(kv.second));
    g->programs.clear();
    g->program = nullptr;
    d->dirty |= DV_DIRTY_PROGRAM;
}

// Returns a shader object the caller must delete, or 0 after printing the log together with the
// full source. The text only has to live through the call, as glShaderSource copies it.
GLuint GlCompile(GLenum stage, const std::string& text, const char* what) {
    GLuint s = glCreateShader(stage);
    const char* t = text.c_str();
    glShaderSource(s, 1, &t, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetShaderInfoLog(s, sizeof info, nullptr, info);
        std::fprintf(stderr, "OpenGL device: %s does not compile:\n%s\n%s\n", what, info, t);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// An unknown usage gives an empty string rather than null, so the result can be used as text
// directly.
const char* GlUsageName(uint32_t usage) { return usage < sizeof kUsageNames / sizeof *kUsageNames ? kUsageNames[usage] : ""; }

}  // namespace d3d9gl

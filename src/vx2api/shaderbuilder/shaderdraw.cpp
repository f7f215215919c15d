// The shader runtime as the draw handlers see it.
//
// The draw handlers lie below the shader builder, so they reach programs and
// runtime constants through the renderer hooks: a material's program by
// its handle, binding it, its material constants and output flags, and the
// constants by their fixed uniform index. The indices the handlers use are
// the runtime table's own, checked here at compile time.
#include "vx2api/shaderbuilder/shaderdraw.h"

#include "vx2api/shaderbuilder/shaderbuilder.h"
#include "vx2api/shaderbuilder/shaderuniforms.h"

namespace {

constexpr bool Same(int a, int b) { return a == b; }

}  // namespace

static_assert(Same(VX_UNIFORM_SCENE_AMBIENT_COLOR, SHADER_U_SCENE_AMBIENT_COLOR) &&
                  Same(VX_UNIFORM_LIGHT_COLOR0, SHADER_U_LIGHT_COLOR0) &&
                  Same(VX_UNIFORM_LIGHT_POSITION0, SHADER_U_LIGHT_POSITION0) && Same(VX_UNIFORM_WORLD, SHADER_U_WORLD) &&
                  Same(VX_UNIFORM_VIEW, SHADER_U_VIEW) && Same(VX_UNIFORM_VIEW_PROJ, SHADER_U_VIEW_PROJ) &&
                  Same(VX_UNIFORM_SKIN_MATRIX, SHADER_U_SKIN_MATRIX) &&
                  Same(VX_UNIFORM_LIGHT_PARAMS, SHADER_U_LIGHT_PARAMS) && Same(VX_UNIFORM_K_TINT, SHADER_U_K_TINT) &&
                  Same(VX_UNIFORM_FOG_COLOR, SHADER_U_FOG_COLOR) && Same(VX_UNIFORM_FOG_PARAMS, SHADER_U_FOG_PARAMS) &&
                  Same(VX_UNIFORM_PROJECTION_PARAMS, SHADER_U_PROJECTION_PARAMS) &&
                  Same(VX_UNIFORM_FRUSTUM_PARAMS, SHADER_U_FRUSTUM_PARAMS) &&
                  Same(VX_UNIFORM_PS2_SHINE_MTX, SHADER_U_PS2_SHINE_MTX) &&
                  Same(VX_UNIFORM_AVERAGE_LIGHT_COLOR, SHADER_U_AVERAGE_LIGHT_COLOR) &&
                  Same(VX_UNIFORM_AVERAGE_LIGHT_DIR, SHADER_U_AVERAGE_LIGHT_DIR) &&
                  Same(VX_UNIFORM_OFFSET_TABLE, SHADER_U_OFFSET_TABLE) &&
                  Same(VX_UNIFORM_VERTEX_GROUP_STATES, SHADER_U_VERTEX_GROUP_STATES) &&
                  Same(VX_UNIFORM_WORLD_CAM_POS, SHADER_U_WORLD_CAM_POS),
              "the draw handlers' constants are the runtime table's");
static_assert(Same(VX_SHADER_OUT_NORMAL, SHADER_RECORD_NORMAL_TARGET) && Same(VX_SHADER_OUT_GLOW, SHADER_RECORD_GLOW) &&
                  Same(VX_SHADER_OUT_DEPTH, SHADER_RECORD_DEPTH_TARGET),
              "program output flags");

namespace {

ShaderRecord* Record(const void* shader) { return (ShaderRecord*)shader; }

// A handle names a program only while its record holds one.
ShaderRecord* FromHandle(s32 handle) {
    ShaderRecord* r = ShaderRecordFromHandle(handle);
    return r && r->handle == handle && r->vertexShader ? r : nullptr;
}
void Bind(ShaderRecord* shader) { ShaderBind(Record(shader)); }
void SetCurrent(ShaderRecord* shader) { ShaderSetCurrent(Record(shader)); }
void Upload(ShaderRecord* shader, const VxMaterial* material) { ShaderUploadMaterialConstants(Record(shader), material); }
u32 OutputFlags(const ShaderRecord* shader) { return shader ? Record(shader)->passFlags : 0; }
int HasUniform(const ShaderRecord* shader, int uniform) {
    return shader && uniform >= 0 && uniform < SHADER_UNIFORM_COUNT && Record(shader)->rows[uniform].reg >= 0;
}
void SetUniform(int uniform, const f32* data) { ShaderSetUniform(uniform, data); }
void SetMatrices(int uniform, u32 first, u32 count, const f32* data) {
    ShaderSetUniformMatrices(uniform, first, count, data);
}
void SetRaw(int uniform, u32 offset, u32 count, const f32* data) { ShaderSetUniformRaw(uniform, offset, count, data); }
void SetTime(f32 seconds) { ShaderSetWaterTime(seconds); }

}  // namespace

void ShaderDrawFillHooks(VxRndrHooks* h) {
    if (!h) return;
    h->shaderFromHandle = FromHandle;
    h->shaderBind = Bind;
    h->shaderSetCurrent = SetCurrent;
    h->shaderUploadMaterial = Upload;
    h->shaderOutputFlags = OutputFlags;
    h->shaderHasUniform = HasUniform;
    h->setUniform = SetUniform;
    h->setUniformMatrices = SetMatrices;
    h->setUniformRaw = SetRaw;
    h->setShaderTime = SetTime;
}

void ShaderDrawClearHooks(VxRndrHooks* h) {
    if (!h || h->shaderFromHandle != FromHandle) return;
    h->shaderFromHandle = nullptr;
    h->shaderBind = nullptr;
    h->shaderSetCurrent = nullptr;
    h->shaderUploadMaterial = nullptr;
    h->shaderOutputFlags = nullptr;
    h->shaderHasUniform = nullptr;
    h->setUniform = nullptr;
    h->setUniformMatrices = nullptr;
    h->setUniformRaw = nullptr;
    h->setShaderTime = nullptr;
}

// The renderer drawing through the shader runtime: which materials get raw
// vertices, the device calls each draw handler makes, and a frame of
// geometry objects and immediate primitives walked through the headless
// device and drawn through the OpenGL one.
#include "vx2api/shaderbuilder/shaderdraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9gl_testkit.h"
#include "vx2api/shaderbuilder/shaderdraw_testkit.h"
#include "vx2api/shaderbuilder/shadermaterial.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "vx2api/vx3d/pc/vxgobj.h"
#include "vx2api/vx3d/pc/vxrenderer_testkit.h"
#include "vx2api/vx3d/pc/vxscenedisplay.h"

namespace {

class ShaderDraw : public ShaderDeviceTest {
protected:
    void SetUp() override {
        ShaderDeviceTest::SetUp();
        ASSERT_TRUE(rig_.Start(4, 640, 480)) << rig_.why;
        ClearLog();
    }
    void TearDown() override {
        rig_.Stop();
        ShaderDeviceTest::TearDown();
    }
    // The defines a material's attribute block gives a colour pass.
    std::string Define(VxMaterial* m, const char* name) {
        ShaderPreprocessor pp;
        pp.SetLevelAndLimits(VxPcShaderLevel, 8, 2, 8, 8);
        ShaderDesc d;
        ShaderDescBuild(&d, &m->attributes, m, 0, 0);
        pp.GenerateDefines(&d);
        const ShaderDefine* def = ShaderDefineFind(&pp.table, name);
        return def ? (def->value ? def->value : "") : "absent";
    }
    VxRenderRig rig_;
};

TEST_F(ShaderDraw, BatchedMaterialsAreTransformedAndFoggedBatchlessOnesRaw) {
    // A geometry object's material: one of a display's, pointing at its batch.
    VxSceneDisplay* display = rig_.Low<VxSceneDisplay>();
    ASSERT_EQ(VxSceneDisplayBuild(display, &rig_.Memory().cursor, rig_.Memory().End(), 4, 1, 1, 1), 1);
    VxMaterial* geometry = display->batchMaterials[0];
    ASSERT_EQ(geometry->batch.Get(), display->batches[0].Get());
    VxMaterialUpdate(geometry);
    EXPECT_EQ(geometry->attributes.vertexFormat & VX_VF_STATIC, 0u);
    EXPECT_GT(geometry->attributes.vertexProgram, 0);
    EXPECT_GT(geometry->attributes.fragmentProgram, 0);  // colour and shadow programs
    EXPECT_EQ(Define(geometry, "FUNC_pipePosition"), "absent");  // the world transform
    EXPECT_EQ(Define(geometry, "FOG_STAGE"), "FOG_VERTEX_CLAMP_EXPONENTIAL2");

    // A static material without a batch (fonts, 2D) stays raw.
    u8* at = (u8*)rig_.Low<VxMaterial>();
    VxMaterial* flat = VxMaterialCreateInArena(&at);
    VxMaterialUpdate(flat);
    EXPECT_NE(flat->attributes.vertexFormat & VX_VF_STATIC, 0u);
    EXPECT_GT(flat->attributes.vertexProgram, 0);
    EXPECT_EQ(flat->attributes.fragmentProgram, 0);  // one program only
    EXPECT_EQ(Define(flat, "FUNC_pipePosition"), "VERTEX_RAW");
    EXPECT_EQ(Define(flat, "FOG_STAGE"), "absent");

    // Attaching a batch clears the bit at the next update, both ways.
    flat->batch = display->batches[0].Get();
    VxMaterialUpdate(flat);
    EXPECT_EQ(flat->attributes.vertexFormat & VX_VF_STATIC, 0u);
    EXPECT_GT(flat->attributes.fragmentProgram, 0);
    flat->batch = nullptr;
    VxMaterialUpdate(flat);
    EXPECT_NE(flat->attributes.vertexFormat & VX_VF_STATIC, 0u);
    // A dynamic material is never raw.
    VxMaterial* dynamic = VxMaterialAllocDynamic(1);
    VxMaterialUpdate(dynamic);
    EXPECT_EQ(dynamic->attributes.vertexFormat & VX_VF_STATIC, 0u);
}


// One call item through a table; the device calls it made.
class ShaderDrawOpcodes : public ShaderDraw {
protected:
    void SetUp() override {
        ShaderDraw::SetUp();
        ASSERT_EQ(d3dCreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb_), D3D_OK);
        ASSERT_EQ(d3dCreateIndexBuffer(8, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib_), D3D_OK);
        shaded_ = VxMaterialAllocDynamic(1);
        VxDynMaterialUpdate();
        VxMaterialUpdate(shaded_);
        ASSERT_GT(shaded_->attributes.vertexProgram, 0);
        item_ = rig_.Low<VxDListItem>(2);
    }
    void TearDown() override {
        d3dRelease(&vb_);
        d3dRelease(&ib_);
        ShaderDraw::TearDown();
    }
    std::vector<std::string> Run(int opcode, void* data, s32 mode = VX_DLIST_MODE_NORMAL) {
        VxDListItemSet(&item_[0], (u8)opcode, VX_DLIST_CALL, data);
        VxDListItemSet(&item_[1], VX_OP_TERMINATE, VX_DLIST_END, nullptr);
        ClearLog();
        VxDisplayListRun(item_, VxRndrDListTable(mode));
        return Log();
    }
    // The calls whose names start with one of the prefixes.
    static std::vector<std::string> Only(const std::vector<std::string>& log, std::vector<std::string> prefixes) {
        std::vector<std::string> out;
        for (const std::string& l : log)
            for (const std::string& p : prefixes)
                if (l.compare(0, p.size(), p) == 0) {
                    out.push_back(l);
                    break;
                }
        return out;
    }
    VxGeomPrim* Prim(u32 type, u32 vertices) {
        VxGeomPrim* p = (VxGeomPrim*)rig_.Low<u8>(VX_PRIM_HEADER_SIZE + 24 * 8);
        p->type = type;
        p->vertexCount = vertices;
        return p;
    }
    D3d9VertexBuffer* vb_ = nullptr;
    D3d9IndexBuffer* ib_ = nullptr;
    VxMaterial* shaded_ = nullptr;
    VxDListItem* item_ = nullptr;
};

TEST_F(ShaderDrawOpcodes, GeometryDrawsByType) {
    Run(VX_OP_MTL, shaded_);  // a program bound
    ASSERT_EQ(VxRndrShaderBound(), 1);
    VxGeomPrim* strip = Prim(VX_PRIM_STRIP_A, 4);
    strip->stride = 16;
    strip->baseVertex = 2;
    strip->startIndex = 1;
    strip->primCountLow = 0x0002;
    strip->primCountHigh = 1;  // 65538 triangles
    strip->vertexBuffer[0] = vb_;
    strip->indexBuffer = ib_;
    const std::string vb = Id(vb_), ib = Id(ib_);
    struct Case {
        const char* what;
        int opcode;
        VxGeomPrim* prim;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"indexed strip", VX_OP_GEOMCALL, strip,
         {"SetStreamSource(0, " + vb + ", 0, 16)", "SetIndices(" + ib + ")",
          "DrawIndexedPrimitive(5, 2, 0, 4, 1, 65538)"}},
        {"the same as dynamic geometry", VX_OP_DYNAMIC_GEOMETRY, strip,
         {"SetStreamSource(0, " + vb + ", 0, 16)", "SetIndices(" + ib + ")",
          "DrawIndexedPrimitive(5, 2, 0, 4, 1, 65538)"}},
        {"triangle list", VX_OP_GEOMCALL, Prim(VX_PRIM_TRIANGLES, 7), {"DrawPrimitiveUP(4, 2, data, 24)"}},
        {"triangle strip", VX_OP_GEOMCALL, Prim(VX_PRIM_TRISTRIP, 5), {"DrawPrimitiveUP(5, 3, data, 24)"}},
        {"a strip of two draws nothing", VX_OP_GEOMCALL, Prim(VX_PRIM_TRISTRIP, 2), {}},
        {"line list", VX_OP_GEOMCALL, Prim(VX_PRIM_LINES, 6), {"DrawPrimitiveUP(2, 3, data, 24)"}},
        {"line strip", VX_OP_SKINNED_GEOMCALL, Prim(VX_PRIM_LINESTRIP, 4), {"DrawPrimitiveUP(3, 3, data, 24)"}},
        {"triangle fan", VX_OP_GEOMCALL, Prim(VX_PRIM_TRIFAN, 6), {"DrawPrimitiveUP(6, 4, data, 24)"}},
        {"a fan of two draws nothing", VX_OP_GEOMCALL, Prim(VX_PRIM_TRIFAN, 2), {}},
        {"points at size 32, then 1", VX_OP_GEOMCALL, Prim(VX_PRIM_POINTS, 3),
         {"SetRenderState(154, 1107296256)", "DrawPrimitiveUP(1, 3, data, 24)", "SetRenderState(154, 1065353216)"}},
        {"rectangles are 2D only", VX_OP_GEOMCALL, Prim(VX_PRIM_RECTANGLES, 6), {}},
        {"no vertices", VX_OP_GEOMCALL, Prim(VX_PRIM_TRIANGLES, 0), {}},
        // Screen primitives of a depth-tested material pass the test: they
        // lie over what was drawn before them. They take the screen's own
        // view-projection (register 0) for the draw and give the camera's
        // back after it.
        {"2D rectangles", VX_OP_GEOMCALL2D, Prim(VX_PRIM_RECTANGLES, 12),
         {"SetVertexShaderConstantF(16, 4)", "SetVertexShaderConstantF(0, 4)", "SetRenderState(23, 8)",
          "DrawPrimitiveUP(4, 4, data, 24)", "SetRenderState(23, 4)", "SetVertexShaderConstantF(0, 4)"}},
        {"a 2D list of two draws nothing", VX_OP_GEOMCALL2D, Prim(VX_PRIM_TRIANGLES, 2), {}},
        {"a 2D line strip of one draws nothing", VX_OP_GEOMCALL2D, Prim(VX_PRIM_LINESTRIP, 1), {}},
        {"2D lines", VX_OP_GEOMCALL2D, Prim(VX_PRIM_LINES, 2),
         {"SetVertexShaderConstantF(16, 4)", "SetVertexShaderConstantF(0, 4)", "SetRenderState(23, 8)",
          "DrawPrimitiveUP(2, 1, data, 24)", "SetRenderState(23, 4)", "SetVertexShaderConstantF(0, 4)"}},
        {"no 2D fans", VX_OP_GEOMCALL2D, Prim(VX_PRIM_TRIFAN, 5), {}},
        {"no 2D device strips", VX_OP_GEOMCALL2D, strip, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.opcode, c.prim), c.calls) << c.what;
    // A material that reads no depth keeps its state.
    const s32 mode = VxRndrDraw.depthMode;
    VxRndrDraw.depthMode = 3;
    EXPECT_EQ(Run(VX_OP_GEOMCALL2D, Prim(VX_PRIM_RECTANGLES, 12)),
              (std::vector<std::string>{"SetVertexShaderConstantF(16, 4)", "SetVertexShaderConstantF(0, 4)",
                                        "DrawPrimitiveUP(4, 4, data, 24)", "SetVertexShaderConstantF(0, 4)"}));
    VxRndrDraw.depthMode = mode;
    // In one walk strips from the same buffers bind them once; a draw from
    // memory unbinds them, so the next strip binds them again.
    VxDListItem* l = rig_.Low<VxDListItem>(5);
    VxDListItemSet(&l[0], VX_OP_GEOMCALL, VX_DLIST_CALL, strip);
    VxDListItemSet(&l[1], VX_OP_GEOMCALL, VX_DLIST_CALL, strip);
    VxDListItemSet(&l[2], VX_OP_GEOMCALL, VX_DLIST_CALL, Prim(VX_PRIM_TRIANGLES, 3));
    VxDListItemSet(&l[3], VX_OP_GEOMCALL, VX_DLIST_CALL, strip);
    VxDListItemSet(&l[4], VX_OP_TERMINATE, VX_DLIST_END, nullptr);
    ClearLog();
    VxDListRun(l);
    const std::string draw = "DrawIndexedPrimitive(5, 2, 0, 4, 1, 65538)";
    EXPECT_EQ(Log(), (std::vector<std::string>{"SetStreamSource(0, " + vb + ", 0, 16)", "SetIndices(" + ib + ")", draw,
                                               draw, "DrawPrimitiveUP(4, 1, data, 24)",
                                               "SetStreamSource(0, " + vb + ", 0, 16)", "SetIndices(" + ib + ")",
                                               draw}));
    // Without a bound program nothing is drawn.
    VxRndrDrawHandlersReset();
    EXPECT_TRUE(Run(VX_OP_GEOMCALL, Prim(VX_PRIM_TRIANGLES, 3)).empty());
}

TEST_F(ShaderDrawOpcodes, StateItemsLoadTheirConstants) {
    Run(VX_OP_MTL, shaded_);
    // Sprites.
    VxSpritePrim* sprites = rig_.Low<VxSpritePrim>();
    sprites->count = 3;
    sprites->firstVertex = 6;
    sprites->vertexBuffer = vb_;
    EXPECT_EQ(Run(VX_OP_FACEON, sprites),
              (std::vector<std::string>{"SetStreamSource(0, " + Id(vb_) + ", 0, 32)", "DrawPrimitive(4, 6, 6)"}));
    VxFaceOnData* faceOn = rig_.Low<VxFaceOnData>();
    faceOn->matrix = VxMtxIdentity;
    faceOn->matrix.m[12] = 5.0f;
    faceOn->facing = VxMtxIdentity;
    faceOn->scale = 2.0f;
    EXPECT_EQ(Run(VX_OP_FACEON_TRANSFORM, faceOn),
              (std::vector<std::string>{"SetVertexShaderConstantF(80, 4)", "SetVertexShaderConstantF(89, 1)",
                                        "SetVertexShaderConstantF(84, 1)", "SetVertexShaderConstantF(85, 4)"}));
    f32 reg[4];
    VxPcDev.device->GetVertexShaderConstantF(89, reg, 1);
    EXPECT_EQ(reg[0], 5.0f);
    EXPECT_EQ(faceOn->matrix.m[12], 5.0f);  // the item's data is left as it was
    VxPcDev.device->GetVertexShaderConstantF(84, reg, 1);
    EXPECT_EQ((std::vector<f32>{reg[0], reg[1], reg[2], reg[3]}), (std::vector<f32>{2, 1, 0, 0}));

    // Lights at shader level 4: the whole snapshot into lightParams.
    VxLightsSnapshot* lights = rig_.Low<VxLightsSnapshot>();
    EXPECT_EQ(Run(VX_OP_LIGHTS, lights),
              (std::vector<std::string>{"SetVertexShaderConstantF(28, 4)", "SetPixelShaderConstantF(28, 4)",
                                        "SetVertexShaderConstantF(32, 4)", "SetPixelShaderConstantF(32, 4)",
                                        "SetVertexShaderConstantF(36, 3)", "SetPixelShaderConstantF(36, 3)"}));
    // The tint, fog on and off, vertex groups, the offset table, the cull flip.
    f32* tint = rig_.Low<f32>();
    *tint = 0.5f;
    EXPECT_EQ(Run(VX_OP_TINT, tint),
              (std::vector<std::string>{"SetVertexShaderConstantF(40, 1)", "SetPixelShaderConstantF(40, 1)"}));
    EXPECT_EQ(VxRndrDraw.tint[3], 0.5f);
    VxFogSnapshot* fog = rig_.Low<VxFogSnapshot>();
    fog->enable = 1;
    fog->colour = 0xFF0080FFu;
    fog->start = 10;
    fog->end = 50;
    EXPECT_EQ(Run(VX_OP_FOG, fog),
              (std::vector<std::string>{"SetPixelShaderConstantF(47, 1)", "SetVertexShaderConstantF(48, 1)"}));
    VxPcDev.device->GetVertexShaderConstantF(48, reg, 1);
    EXPECT_EQ((std::vector<f32>{reg[0], reg[1], reg[2]}), (std::vector<f32>{10, 50, 40}));
    VxPcDev.device->GetPixelShaderConstantF(47, reg, 1);
    EXPECT_FLOAT_EQ(reg[0], 1.0f);  // the lowest byte first
    EXPECT_FLOAT_EQ(reg[1], 128.0f / 255.0f);
    fog->enable = 0;
    EXPECT_EQ(Run(VX_OP_FOG, fog), (std::vector<std::string>{"SetVertexShaderConstantF(48, 1)"}));
    u32* groups = rig_.Low<u32>(2 + 200);
    std::vector<std::string> log;
    // (The runtime uploads four registers at a time.)
    groups[0] = 34;  // nine vectors
    EXPECT_EQ(Run(VX_OP_VERTEX_GROUPS, groups),
              (std::vector<std::string>{"SetVertexShaderConstantF(79, 4)", "SetVertexShaderConstantF(83, 4)",
                                        "SetVertexShaderConstantF(87, 1)"}));
    groups[0] = 200;  // at most 32
    log = Run(VX_OP_VERTEX_GROUPS, groups);
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log.back(), "SetVertexShaderConstantF(107, 4)");
    VxOffsetTableData* offsets = rig_.Low<VxOffsetTableData>();
    offsets->count = 12;  // at most 8
    EXPECT_EQ(Run(VX_OP_OFFSET_TABLE, offsets),
              (std::vector<std::string>{"SetVertexShaderConstantF(71, 4)", "SetVertexShaderConstantF(75, 4)"}));
    // Particle runs from the vertex ring's system and device buffers.
    VxVertexRun* run = rig_.Low<VxVertexRun>();
    run->systemMemory = 1;
    run->ring = 2;
    run->firstVertex = 3;
    run->vertexCount = 9;
    EXPECT_EQ(Run(VX_OP_VERTEX_RUN, run), (std::vector<std::string>{"DrawPrimitiveUP(4, 3, data, 24)"}));
    run->systemMemory = 0;
    run->ring = 1;
    EXPECT_EQ(Run(VX_OP_VERTEX_RUN, run), (std::vector<std::string>{"SetStreamSource(0, " + Id(VxRing.device[1]) +
                                                                         ", 0, 24)",
                                                                     "DrawPrimitive(4, 3, 3)"}));
    run->ring = VX_RING_DEVICE_BUFFERS;
    EXPECT_TRUE(Run(VX_OP_VERTEX_RUN, run).empty());
    EXPECT_TRUE(Reported("no device buffer 4"));
    run->vertexCount = 0;
    EXPECT_TRUE(Run(VX_OP_VERTEX_RUN, run).empty());
    u32* flip = rig_.Low<u32>();
    *flip = 1;
    EXPECT_TRUE(Run(VX_OP_CULL_FLIP, flip).empty());
    EXPECT_EQ(VxRndrDraw.cullFlip, 1u);
    VxRndrDraw.cullFlip = 0;
}

TEST_F(ShaderDrawOpcodes, SkinMatricesGoToTheBoundProgram) {
    VxMaterial* skinned = VxMaterialAllocDynamic(1);
    skinned->attributes.vertexFormat |= SHADER_VF_INDICES | SHADER_VF_WEIGHTS;
    VxDynMaterialUpdate();
    VxMaterialUpdate(skinned);
    ShaderRecord* r = ShaderRecordFromHandle(skinned->attributes.vertexProgram);
    ASSERT_NE(r, nullptr);
    const ShaderConstantRow& row = r->rows[SHADER_U_SKIN_MATRIX];
    ASSERT_GE(row.reg, 0);
    const char* set = row.stage == SHADER_STAGE_VERTEX ? "SetVertexShaderConstantF(" : "SetPixelShaderConstantF(";
    Run(VX_OP_MTL, skinned);
    VxSkinPalette* p = rig_.Low<VxSkinPalette>();
    p->count = 2;
    EXPECT_EQ(Run(VX_OP_SKIN_PALETTE, p),
              (std::vector<std::string>{set + std::to_string(row.reg) + ", 4)",
                                        set + std::to_string(row.reg + 4) + ", 4)"}));
    p->count = 0;
    EXPECT_TRUE(Run(VX_OP_SKIN_PALETTE, p).empty());
}

TEST_F(ShaderDrawOpcodes, MatricesCarryTheDrawsOpacity) {
    Run(VX_OP_MTL, shaded_);
    f32* opaque = (f32*)rig_.Low<VuMtx>();
    std::memcpy(opaque, &VxMtxIdentity, 64);
    f32* half = (f32*)rig_.Low<VuMtx>();
    std::memcpy(half, &VxMtxIdentity, 64);
    half[15] = 0.5f;
    half[12] = 3.0f;
    const std::vector<std::string> tint = {"SetVertexShaderConstantF(40, 1)", "SetPixelShaderConstantF(40, 1)"};
    // Opaque after a material: the material's depth mode, the tint, world.
    std::vector<std::string> log = Run(VX_OP_MTXLOAD, opaque);
    EXPECT_EQ(Only(log, {"SetVertexShaderConstantF(16", "SetVertexShaderConstantF(40"}),
              (std::vector<std::string>{"SetVertexShaderConstantF(40, 1)", "SetVertexShaderConstantF(16, 4)"}));
    // Half: depth writes off, the tint's alpha halved, world with 1.0 in
    // its corner.
    log = Run(VX_OP_MTXLOAD, half);
    EXPECT_EQ(log, (std::vector<std::string>{"SetRenderState(7, 1)", "SetRenderState(14, 0)", "SetRenderState(23, 4)",
                                             tint[0], tint[1], "SetVertexShaderConstantF(16, 4)"}));
    f32 reg[16];
    VxPcDev.device->GetVertexShaderConstantF(40, reg, 1);
    EXPECT_EQ(reg[3], 0.5f);
    VxPcDev.device->GetVertexShaderConstantF(16, reg, 4);
    EXPECT_EQ(reg[15], 1.0f);
    EXPECT_EQ(reg[3], 3.0f);  // transposed into the registers
    EXPECT_EQ(half[15], 0.5f);
    // The same opacity again (shader level 4) leaves the states alone.
    EXPECT_EQ(Run(VX_OP_MTXLOAD, half), (std::vector<std::string>{"SetVertexShaderConstantF(16, 4)"}));
    // A TRANSFORM_REF block is stored transposed and goes up as it is.
    f32* ref = (f32*)rig_.Low<VuMtx>();
    VxMtxTranspose((VuMtx*)ref, (const VuMtx*)half);
    EXPECT_EQ(Run(VX_OP_TRANSFORM_REF, ref), (std::vector<std::string>{"SetVertexShaderConstantF(16, 4)"}));
    VxPcDev.device->GetVertexShaderConstantF(16, reg, 4);
    EXPECT_EQ(reg[3], 3.0f);
}

TEST_F(ShaderDrawOpcodes, ScreenPrimitivesLoadTheirOwnWorld) {
    // Text with no 3D object before it, and text after an object whose world
    // (here all zeros) is still in the registers: the screen draw has the
    // identity either way.
    Run(VX_OP_MTL, shaded_);
    f32* zeros = (f32*)rig_.Low<VuMtx>();
    std::memset(zeros, 0, 64);
    const f32 identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (bool after3D : {false, true}) {
        if (after3D) Run(VX_OP_MTXLOAD, zeros);
        Run(VX_OP_GEOMCALL2D, Prim(VX_PRIM_RECTANGLES, 6));
        f32 reg[16];
        VxPcDev.device->GetVertexShaderConstantF(16, reg, 4);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(reg[i], identity[i]) << "element " << i << (after3D ? " after 3D" : "");
    }
}

TEST_F(ShaderDrawOpcodes, TheCameraLoadsOncePerKey) {
    VxCameraSnapshot* c = rig_.Low<VxCameraSnapshot>();
    c->key = 1234;
    VxMtxSetIdentity(&c->view);
    c->view.m[14] = 10.0f;
    VxCameraProjection(&c->projection, 1.0f, 0.75f, 1.0f, 100.0f);
    const f32 vp[4] = {8, 4, 320.6f, 200};
    std::memcpy(c->viewport, vp, sizeof vp);
    EXPECT_EQ(Run(VX_OP_CAMERA, c),
              (std::vector<std::string>{"SetVertexShaderConstantF(12, 4)", "SetPixelShaderConstantF(12, 4)",
                                        "SetVertexShaderConstantF(0, 4)", "SetVertexShaderConstantF(39, 1)",
                                        "SetVertexShaderConstantF(49, 1)", "SetPixelShaderConstantF(49, 1)",
                                        "SetVertexShaderConstantF(50, 1)", "SetPixelShaderConstantF(50, 1)",
                                        "SetViewport(8, 4, 320, 200, 0, 1)"}));
    f32 reg[4];
    VxPcDev.device->GetVertexShaderConstantF(39, reg, 1);
    EXPECT_FLOAT_EQ(reg[2], -10.0f);  // the camera sits behind the origin it looks at
    VxPcDev.device->GetVertexShaderConstantF(49, reg, 1);
    EXPECT_NEAR(reg[0], 1.0f, 1e-4f);
    EXPECT_NEAR(reg[1], 100.0f, 1e-2f);
    EXPECT_NEAR(reg[2], 99.0f, 1e-2f);
    EXPECT_TRUE(Run(VX_OP_CAMERA, c).empty());  // the same key loads nothing
    c->key = 1235;
    EXPECT_FALSE(Run(VX_OP_CAMERA, c).empty());
    // A sub-window (the top-left quarter of the screen drawn as all of it)
    // scales and shifts the projection.
    VxRndrSetSubWindow(0, 0, 320, 112, 0, 0, 640, 224);
    VxRndrLoadCamera(&c->view, &c->projection);
    VxRndrResetSubWindow();
    const VxRndrDeviceState* ds = VxRndrGetDeviceState();
    EXPECT_FLOAT_EQ(ds->projection.m[0][0], 2.0f * c->projection.m[0]);
    EXPECT_FLOAT_EQ(ds->projection.m[1][1], 2.0f * c->projection.m[5]);
    // Offsets scale x (640 - right - left) / 640 across, -scale x (224 -
    // bottom - top) / 224 down, weighted by the point's w (row 2's 1).
    EXPECT_FLOAT_EQ(ds->projection.m[2][0], 1.0f);
    EXPECT_FLOAT_EQ(ds->projection.m[2][1], -1.0f);
}

TEST_F(ShaderDrawOpcodes, MaterialsBindTheirProgramsOrABuiltInSet) {
    ShaderRecord* r = ShaderRecordFromHandle(shaded_->attributes.vertexProgram);
    ASSERT_NE(r, nullptr);
    std::vector<std::string> log = Run(VX_OP_MTL, shaded_);
    EXPECT_EQ(Only(log, {"SetVertexShader(", "SetPixelShader(", "SetVertexDeclaration("}),
              (std::vector<std::string>{"SetVertexShader(" + Id(r->vertexShader) + ")",
                                        "SetPixelShader(" + Id(r->pixelShader) + ")",
                                        "SetVertexDeclaration(" + Id(shaded_->declaration.Get()) + ")"}));
    EXPECT_EQ(VxRndrCurrentMaterial(), shaded_);
    // Flag bit 21 of the second word: built-in set 1 and the material's
    // texture at stage 0, no generated program.
    shaded_->flags2 |= VX_MTL2_SET1;
    const VxBuiltinMaterialSet* set = VxBuiltinGetMaterialSet(1);
    log = Run(VX_OP_MTL, shaded_);
    EXPECT_EQ(Only(log, {"SetVertexShader(", "SetPixelShader(", "SetVertexDeclaration(", "SetTexture(0"}),
              (std::vector<std::string>{"SetVertexDeclaration(" + Id(set->declaration) + ")",
                                        "SetVertexShader(" + Id(set->vertexShader) + ")",
                                        "SetPixelShader(" + Id(set->pixelShader) + ")", "SetTexture(0, null)"}));
    EXPECT_EQ(ShaderCurrent(), nullptr);
    shaded_->flags2 &= ~VX_MTL2_SET1;
    // A static material without programs falls back to set 3; a dynamic
    // one binds none and draws nothing.
    u8* at = (u8*)rig_.Low<VxMaterial>();
    VxMaterial* bare = VxMaterialCreateInArena(&at);
    log = Run(VX_OP_MTL, bare);
    EXPECT_EQ(Only(log, {"SetVertexShader("}),
              (std::vector<std::string>{"SetVertexShader(" + Id(VxBuiltinGetMaterialSet(3)->vertexShader) + ")"}));
    EXPECT_EQ(VxRndrShaderBound(), 1);
    VxMaterial* none = VxMaterialAllocDynamic(1);
    log = Run(VX_OP_MTL, none);
    EXPECT_EQ(VxRndrShaderBound(), 0);
    // The depth-only table binds the material's second program, for a
    // dynamic material and for a static one (a scene's caster), and skips
    // what depth passes do not draw.
    log = Run(VX_OP_MTL, shaded_, VX_DLIST_MODE_DEPTH);
    ShaderRecord* depth = ShaderRecordFromHandle(shaded_->attributes.fragmentProgram);
    EXPECT_EQ(Only(log, {"SetVertexShader("}), (std::vector<std::string>{"SetVertexShader(" + Id(depth->vertexShader) + ")"}));
    bare->attributes.fragmentProgram = shaded_->attributes.fragmentProgram;
    Run(VX_OP_MTL, none);  // another program bound first
    log = Run(VX_OP_MTL, bare, VX_DLIST_MODE_DEPTH);
    bare->attributes.fragmentProgram = 0;
    EXPECT_EQ(Only(log, {"SetVertexShader("}), (std::vector<std::string>{"SetVertexShader(" + Id(depth->vertexShader) + ")"}));
    for (int op : {VX_OP_FACEON, VX_OP_LIGHTS, VX_OP_CAMERA, VX_OP_GEOMCALL2D, VX_OP_TINT, VX_OP_FOG})
        EXPECT_TRUE(Run(op, rig_.Low<VxCameraSnapshot>(), VX_DLIST_MODE_DEPTH).empty()) << op;
}


// A textured layer's sampler takes its addressing from the layer's wrap
// byte when its material is bound: U in bits 0-1, V in bits 2-3.
TEST_F(ShaderDrawOpcodes, ALayersWrapByteAddressesItsSampler) {
    VxMaterial* m = VxMaterialAllocDynamic(1);
    ASSERT_NE(m, nullptr);
    m->texture = 1;
    VxDynMaterialUpdate();
    const struct {
        u8 wrap;
        u32 u, v;
    } cases[] = {
        {0x0, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP},
        {0x1, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP},
        {0x4, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP},
        {0x9, D3DTADDRESS_CLAMP, D3DTADDRESS_MIRROR},
    };
    for (const auto& c : cases) {
        ShaderAttrSetByte(&m->attributes, SHADER_ATTR_WRAP, c.wrap);
        VxMaterialUpdate(m);
        ShaderRecord* r = ShaderRecordFromHandle(m->attributes.vertexProgram);
        ASSERT_NE(r, nullptr);
        const s32 stage = r->rows[SHADER_U_LAYER0_SAMPLER].reg;
        ASSERT_GE(stage, 0) << "layer 0 has no sampler";
        Run(VX_OP_MTL, shaded_);  // another material bound first
        Run(VX_OP_MTL, m);
        uint32_t u = 0, v = 0;
        VxPcDev.device->GetSamplerState((uint32_t)stage, D3DSAMP_ADDRESSU, &u);
        VxPcDev.device->GetSamplerState((uint32_t)stage, D3DSAMP_ADDRESSV, &v);
        EXPECT_EQ(u, c.u) << (int)c.wrap;
        EXPECT_EQ(v, c.v) << (int)c.wrap;
    }
}

// A frame of two geometry objects (a scene display's static items, as a
// scene file brings them) and two immediate primitives (a raw 2D rectangle
// in the default list, a 3D triangle of a dynamic material), recorded as one
// render stage and run.
struct TestFrame {
    D3d9VertexBuffer* vb = nullptr;
    D3d9IndexBuffer* ib = nullptr;
    VxSceneDisplay* display = nullptr;
    VxMaterial* flat = nullptr;     // static, no batch: raw vertices
    VxMaterial* dynamic = nullptr;  // a list of its own
    s32 stages[2] = {-1, -1};

    struct Vertex {
        f32 x, y, z;
        u32 colour;  // as the device reads it: 0xAARRGGBB
    };
    static constexpr u32 kLeftColour = 0xFF802000u, kRightColour = 0xFF008040u;

    // Layer 0 in white, so the vertex colours show as they are.
    static void White(VxMaterial* m) {
        ShaderAttrSetWord(&m->attributes, SHADER_ATTR_LAYER_COLOUR, 0xFFFFFFFFu);
        VxMaterialUpdate(m);
    }

    bool Build(VxRenderRig& rig) {
        // Two quads at depth 5, left and right of the middle, as strips.
        const Vertex v[8] = {{-2, -1, 5, kLeftColour},   {-2, 1, 5, kLeftColour},   {-0.5f, -1, 5, kLeftColour},
                             {-0.5f, 1, 5, kLeftColour}, {0.5f, -1, 5, kRightColour}, {0.5f, 1, 5, kRightColour},
                             {2, -1, 5, kRightColour},   {2, 1, 5, kRightColour}};
        const u16 idx[4] = {0, 1, 2, 3};
        void* p = nullptr;
        if (d3dCreateVertexBuffer(sizeof v, 0, 0, D3DPOOL_MANAGED, &vb) != D3D_OK ||
            d3dLockBuffer(vb, 0, 0, &p, 0) != D3D_OK)
            return false;
        std::memcpy(p, v, sizeof v);
        d3dUnlockBuffer(vb);
        if (d3dCreateIndexBuffer(sizeof idx, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib) != D3D_OK ||
            d3dLockBuffer(ib, 0, 0, &p, 0) != D3D_OK)
            return false;
        std::memcpy(p, idx, sizeof idx);
        d3dUnlockBuffer(ib);

        // The display: one batch and material per object, one display scene
        // whose list draws both, after the dynamic content (a higher key).
        display = rig.Low<VxSceneDisplay>();
        if (!VxSceneDisplayBuild(display, &rig.Memory().cursor, rig.Memory().End(), 8, 2, 1, 1)) return false;
        VxGeomObj* objects = rig.Low<VxGeomObj>(2);
        VxGeomPart* parts = rig.Low<VxGeomPart>(2);
        VuMtx* worlds = rig.Low<VuMtx>(2);
        VxDListItem* it = display->items;
        for (int i = 0; i < 2; ++i) {
            VxMaterial* m = display->batchMaterials[i];
            White(m);  // batched: world transform and fog
            VxGeomPrim& g = parts[i].prim;
            g.type = VX_PRIM_STRIP_A;
            g.stride = sizeof(Vertex);
            g.primCountLow = 2;
            g.baseVertex = (u32)(4 * i);
            g.vertexCount = 4;
            g.vertexBufferCount = 1;
            g.vertexBuffer[0] = vb;
            g.indexBuffer = ib;
            parts[i].material = m;
            objects[i].parts = &parts[i];
            worlds[i] = VxMtxIdentity;  // stored transposed; the identity is its own
            VxDListSetMaterial(&it[3 * i], m);
            VxDListItemSet(&it[3 * i + 1], VX_OP_TRANSFORM_REF, VX_DLIST_CALL, &worlds[i]);
            VxDListItemSet(&it[3 * i + 2], VX_OP_GEOMCALL, VX_DLIST_CALL, &objects[i].parts->prim);
        }
        VxDListItemSet(&it[6], VX_OP_TERMINATE, VX_DLIST_END, nullptr);
        display->scenes[0].list = it;
        display->scenes[0].key = 100;
        display->name = "two objects";
        if (!VxSceneDisplayRegister(display)) return false;
        display->flags |= VX_DISPLAY_CLIPPED;  // as the instance render leaves it

        u8* at = (u8*)rig.Low<VxMaterial>();
        flat = VxMaterialCreateInArena(&at);
        White(flat);
        dynamic = VxMaterialAllocDynamic(1);
        VxDynMaterialUpdate();
        White(dynamic);
        return flat->attributes.vertexProgram > 0 && dynamic->attributes.vertexProgram > 0;
    }

    // Stage 0, the world: the camera, the triangle and the objects. Stage
    // 1, the screen: raw 2D positions at depth 1 under a screen camera.
    void Record() {
        VxCamera camera;
        VxCameraSetDefaults(&camera);
        VxCameraSet(&camera);
        VxRndrBeginPrim3D(VX_PRIM_TRIANGLES, 0, dynamic, nullptr);
        const f32 tri[3][3] = {{-0.4f, 1.2f, 5}, {0, 1.8f, 5}, {0.4f, 1.2f, 5}};
        for (const auto& t : tri) {
            VxRndrSetVertexColour(0xFFFF0000u);  // given red
            VxRndrAddVertex3D(t[0], t[1], t[2]);
        }
        VxRndrEndPrim();
        VxRenderStageReset(1);
        stages[0] = VxDisplayStageSnapshot();

        // A screen camera: no view, and a projection that leaves x and y of a
        // point at depth 1 as they are (its w is the depth), at half depth.
        VxCam.view = VxMtxIdentity;
        VxMtxSetZero(&VxCam.projection);
        VxCam.projection.m[0] = VxCam.projection.m[5] = 1.0f;
        VxCam.projection.m[10] = 0.5f;
        VxCam.projection.m[11] = 1.0f;
        VxRndrUpdateCameraState();
        const f32 one = 1.0f;
        u32 depth;
        std::memcpy(&depth, &one, 4);
        // A white band across the lower screen, in the unit square.
        VxRndrPush2DCoordMode(2);
        VxRndrBeginPrim2D(VX_PRIM_RECTANGLES, 0, flat);
        VxRndrSetVertexColour(0xFFFFFFFFu);
        VxRndrAddVertex2D(0.25f, 0.78f, depth);
        VxRndrSetVertexColour(0xFFFFFFFFu);
        VxRndrAddVertex2D(0.75f, 0.9f, depth);
        VxRndrEndPrim();
        VxRndrPop2DCoordMode();
        stages[1] = VxDisplayStageSnapshot();
    }

    void Draw() {
        VxPcDev.device->BeginScene();
        d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        for (s32 stage : stages) VxDisplayScenesRun(stage);
        VxPcDev.device->EndScene();
    }

    void Release() {
        if (display) VxSceneDisplayUnregister(display);
        d3dRelease(&vb);
        d3dRelease(&ib);
    }
};

TEST_F(ShaderDraw, AFrameOfGeometryAndImmediatePrimitivesWalksThroughTheDevice) {
    TestFrame f;
    ASSERT_TRUE(f.Build(rig_));
    f.Record();
    ASSERT_EQ(f.stages[0], 0);
    ASSERT_EQ(f.stages[1], 1);
    ClearLog();
    f.Draw();
    const std::vector<std::string> log = Log();
    // The draws in stage order and, within a stage, in display-scene order:
    // the world's dynamic content (the triangle), the static display's two
    // objects, then the screen stage's rectangle.
    std::vector<std::string> draws;
    for (const std::string& l : log)
        if (l.compare(0, 4, "Draw") == 0) draws.push_back(l);
    EXPECT_EQ(draws, (std::vector<std::string>{"DrawPrimitiveUP(4, 1, data, 24)", "DrawIndexedPrimitive(5, 0, 0, 4, 0, 2)",
                                               "DrawIndexedPrimitive(5, 4, 0, 4, 0, 2)",
                                               "DrawPrimitiveUP(4, 2, data, 24)"}));
    // Every draw succeeded: programs, declarations and buffers agreed.
    for (const D3dCallRecord& r : *D3dHeadlessCallLog(VxPcDev.device))
        if (r.text.compare(0, 4, "Draw") == 0) {
            EXPECT_EQ(r.result, D3D_OK) << r.text;
        }
    // The camera arrived before the first draw, and each draw's program is
    // its material's.
    auto at = [&](const std::string& prefix) {
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].compare(0, prefix.size(), prefix) == 0) return (int)i;
        return -1;
    };
    EXPECT_GE(at("SetViewport("), 0);
    EXPECT_LT(at("SetViewport("), at("Draw"));
    auto Only = [&](const std::vector<std::string>& l, const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& x : l)
            if (x.compare(0, prefix.size(), prefix) == 0) out.push_back(x);
        return out;
    };
    ShaderRecord* raw = ShaderRecordFromHandle(f.flat->attributes.vertexProgram);
    ShaderRecord* world = ShaderRecordFromHandle(f.display->batchMaterials[0]->attributes.vertexProgram);
    ASSERT_TRUE(raw && world);
    EXPECT_NE(raw, world);
    std::vector<std::string> programs;  // the vertex program each draw ran with
    std::string bound;
    for (const std::string& l : log) {
        if (l.compare(0, 16, "SetVertexShader(") == 0) bound = l;
        if (l.compare(0, 4, "Draw") == 0) programs.push_back(bound);
    }
    const std::string rawVs = "SetVertexShader(" + Id(raw->vertexShader) + ")";
    const std::string worldVs = "SetVertexShader(" + Id(world->vertexShader) + ")";
    EXPECT_EQ(programs, (std::vector<std::string>{worldVs, worldVs, worldVs, rawVs}));
    // Each stage loaded its own camera.
    EXPECT_EQ(Only(log, "SetViewport(").size(), 2u);
    f.Release();
}


// The same frame through the OpenGL backend.
TEST(ShaderDrawGl, TheFrameGivesItsPicture) {
    D3dSetObjectMemory(VxLowHeapAlloc, VxLowHeapFree);
    GL_DEVICE_OR_SKIP(gl, 64, 64);
    VxPcDevUseGl(gl);
    std::vector<u32> pixels;
    {
        VxRenderRig rig;
        ASSERT_TRUE(rig.Start(4, 64, 64)) << rig.why;
        TestFrame f;
        ASSERT_TRUE(f.Build(rig));
        f.Record();
        ASSERT_EQ(f.stages[1], 1);
        f.Draw();
        ASSERT_TRUE(gltest::ReadTarget(gl.dev, &pixels));
        f.Release();
    }
    VxPcDev = VxPcDevice{};
    ASSERT_EQ(pixels.size(), 64u * 64u);
    auto at = [&](int x, int y) { return pixels[(size_t)y * 64 + x]; };
    // Colours come out doubled (the library's colour factor): the objects'
    // vertex colours, and the immediate ones, which lost half their
    // intensity on a material without a texture and are stored red first.
    struct Spot {
        const char* what;
        int x, y;
        u32 colour;
    };
    const Spot spots[] = {
        {"left object", 16, 32, 0xFFFF4000u},  {"right object", 48, 32, 0xFF00FF80u},
        {"white band", 32, 54, 0xFFFEFEFEu},   {"triangle (red given, stored red first)", 32, 10, 0xFF0000FEu},
        {"between the objects", 32, 32, 0xFF000000u}, {"corner", 2, 2, 0xFF000000u},
        {"below the band", 32, 62, 0xFF000000u},
    };
    for (const Spot& p : spots) {
        char seen[16];
        std::snprintf(seen, sizeof seen, "%08X", at(p.x, p.y));
        EXPECT_TRUE(gltest::Near(at(p.x, p.y) | 0xFF000000u, p.colour, 3)) << p.what << ": " << seen;
    }
}

// The fog the render state carries, drawn through the OpenGL backend: the
// two objects stand 5 units away; the fog moves them toward its colour by
// its range, the exponential density and the density byte (128 the most).
TEST(ShaderDrawGl, FogMovesASurfaceTowardItsColourByItsDistance) {
    D3dSetObjectMemory(VxLowHeapAlloc, VxLowHeapFree);
    GL_DEVICE_OR_SKIP(gl, 64, 64);
    VxPcDevUseGl(gl);
    constexpr u32 kBlue = 0x00FF0000u;  // red lowest: blue, density byte 0
    struct Case {
        const char* what;
        u32 enable;
        f32 start, end;
        u32 densityByte;
        f32 density;
        u32 left;  // the left object, (1, 0.25, 0) without fog
    };
    const Case cases[] = {
        {"off", 0, 0, 10, 128, 0.0f, 0xFFFF4000u},
        {"before the start", 1, 10, 20, 128, 0.0f, 0xFFFF4000u},
        {"half way", 1, 0, 10, 128, 0.0f, 0xFF802080u},
        {"half way, half the density byte", 1, 0, 10, 64, 0.0f, 0xFFBF3040u},
        {"no density byte", 1, 0, 10, 0, 0.0f, 0xFFFF4000u},
        {"exponential, (0.2 x 5) squared", 1, 0, 0, 128, 0.2f, 0xFF802080u},
    };
    for (const Case& c : cases) {
        std::vector<u32> pixels;
        {
            VxRenderRig rig;
            ASSERT_TRUE(rig.Start(4, 64, 64)) << rig.why;
            TestFrame f;
            ASSERT_TRUE(f.Build(rig));
            VxRndrSetFogEnable(c.enable);
            VxRndrSetFog(c.start, c.end, kBlue | (c.densityByte << 24), c.density);
            f.Record();
            f.Draw();
            ASSERT_TRUE(gltest::ReadTarget(gl.dev, &pixels));
            f.Release();
        }
        ASSERT_EQ(pixels.size(), 64u * 64u);
        const u32 left = pixels[32 * 64 + 16] | 0xFF000000u;
        char seen[16];
        std::snprintf(seen, sizeof seen, "%08X", left);
        EXPECT_TRUE(gltest::Near(left, c.left, 3)) << c.what << ": " << seen;
        // The screen stage's band lies at depth 1, before every fog here.
        EXPECT_TRUE(gltest::Near(pixels[54 * 64 + 32] | 0xFF000000u, 0xFFFEFEFEu, 3)) << c.what;
    }
    VxRndrSetFogEnable(0);
    VxPcDev = VxPcDevice{};
}

}  // namespace

/*
 * Builds one shader record at level 4 and dumps its vertex and fragment text to disk, with the
 * warnings printed.
 */
#include "vx2api/shaderbuilder/shaderbuilder_testkit.h"
#include <cstdio>
TEST_F(ShaderDeviceTest, Explore) {
    ShaderBuilder* b = MakeBuilder(4);
    ASSERT_NE(b, nullptr);
    VxMaterialAttributes a = ShaderTestAttributes();
    a.layerTexture[0] = 5;
    ShaderRecord* r = ShaderFindOrBuild(&a, nullptr);
    FILE* f = fopen("/tmp/i39/vs.hlsl", "w"); fputs(b->vertexText.data, f); fclose(f);
    f = fopen("/tmp/i39/fs.hlsl", "w"); fputs(b->fragmentText.data, f); fclose(f);
    for (auto& w : warnings_) printf("W: %s\n", w.c_str());
    // Checked last, so a null record still leaves the texts and warnings to read.
    EXPECT_NE(r, nullptr);
}

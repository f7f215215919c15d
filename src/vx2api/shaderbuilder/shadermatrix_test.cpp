// The generated-shader matrix as CI runs it: every option alone at every
// shader level, and a fixed sample of option sets from a seeded generator.
// The whole matrix runs from vx2api_shaderbuilder_matrix (label "matrix").
#include "vx2api/shaderbuilder/shadermatrix_testkit.h"

#include <cstdlib>
#include <functional>
#include <set>

namespace {

class ShaderMatrix : public ShaderDeviceTest {};

// Runs the cases level by level; returns the failures (at most the first 20
// are kept) and counts the distinct program pairs.
int RunMatrix(ShaderDeviceTest* t, const std::vector<ShaderMatrixCase>& cases, std::vector<std::string>* failures,
              std::function<ShaderBuilder*(s32)> make) {
    std::set<size_t> distinct;
    for (s32 level = 1; level <= 4; ++level) {
        ShaderBuilder* b = make(level);
        if (!b) {
            failures->push_back("no builder at level " + std::to_string(level));
            continue;
        }
        for (const ShaderMatrixCase& c : cases) {
            if (c.level != level) continue;
            ShaderMatrixResult r = ShaderMatrixRun(b, c, &distinct);
            if (!r.ok && failures->size() < 20) failures->push_back(ShaderMatrixName(c) + ": " + r.failure);
        }
        ShaderBuilderDestroy();
    }
    (void)t;
    return (int)distinct.size();
}

TEST_F(ShaderMatrix, EveryOptionAloneAndASeededSampleCompile) {
    std::vector<ShaderMatrixCase> cases = ShaderMatrixCases(39, 400);
    std::vector<std::string> failures;
    int distinct = RunMatrix(this, cases, &failures, [this](s32 level) { return MakeBuilder(level); });
    for (const std::string& f : failures) ADD_FAILURE() << f;
    EXPECT_GT(distinct, 250);
    RecordProperty("cases", (int)cases.size());
    RecordProperty("distinct", distinct);
    printf("shader matrix: %zu cases, %d distinct program pairs\n", cases.size(), distinct);
}

// The whole matrix: every option alone and every pair of options at every
// shader level, and 5,000 seeded option sets; requests whose programs are
// the same as an earlier one's are compiled once. Runs only when
// BM_SHADER_MATRIX_FULL is set (tools/test --matrix, see CMakeLists.txt).
TEST_F(ShaderMatrix, Full) {
    if (!getenv("BM_SHADER_MATRIX_FULL")) GTEST_SKIP() << "the whole matrix runs with BM_SHADER_MATRIX_FULL=1";
    std::vector<ShaderMatrixCase> cases = ShaderMatrixCases(3900, 5000);
    const int n = (int)ShaderMatrixOptions().size();
    for (s32 level = 1; level <= 4; ++level)
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) cases.push_back({{i, j}, level, level == 4});
    std::vector<std::string> failures;
    int distinct = RunMatrix(this, cases, &failures, [this](s32 level) { return MakeBuilder(level); });
    for (const std::string& f : failures) ADD_FAILURE() << f;
    printf("shader matrix (whole): %zu cases, %d distinct program pairs\n", cases.size(), distinct);
}

}  // namespace

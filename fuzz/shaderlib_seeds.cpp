// Writes the shaderlib target's seeds: the shipped library under a few
// feature words, and small libraries with includes, nested conditionals,
// files that include themselves and a chain of files that include the next
// many times over.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool Put(const std::string& dir, const std::string& name, unsigned features, const std::string& text) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    for (int i = 0; i < 4; ++i) out.put((char)(features >> (8 * i)));
    out << text;
    return (bool)out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_shaderlib_seeds LIBRARY OUT_DIR\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string library((std::istreambuf_iterator<char>(in)), {});
    const std::string dir = argv[2];
    const std::string small =
        "#define ONE 1\n#include \"inc1.h\"\n#if defined(ONE) && ONE == 1\nfloat4 a;\n#elif TWO\nb\n#else\nc\n#endif\n"
        "#pragma anchor vs_input\nvoid main() {}\n\n@@\n#include \"inc2.h\"\nfloat inc1;\n\n@@\nfloat inc2;\n";
    std::string deep;
    for (int i = 0; i < 120; ++i) deep += "#if 1\n";
    deep += "x\n";
    for (int i = 0; i < 120; ++i) deep += "#endif\n";
    // A file that includes itself four times (each open copy refused), and a
    // chain of files each including the next four times, which expand
    // without a loop until their text budget is spent.
    std::string often = "#include \"inc1.h\"\nz\n\n@@\n";
    for (int i = 0; i < 4; ++i) often += "#include \"inc1.h\"\n";
    std::string chain = "#include \"inc1.h\"\nz\n";
    for (int f = 1; f <= 12; ++f) {
        chain += "\n@@\n";
        for (int i = 0; f < 12 && i < 4; ++i) chain += "#include \"inc" + std::to_string(f + 1) + ".h\"\n";
    }
    const bool ok = !library.empty() && Put(dir, "library", 0, library) && Put(dir, "library_lit", 0x1u, library) &&
                    Put(dir, "library_features", 0xFFFFu, library) && Put(dir, "small", 0, small) &&
                    Put(dir, "nested", 0, deep) &&
                    Put(dir, "includes_itself", 0, "#include \"inc1.h\"\n\n@@\n#include \"inc1.h\"\n#include \"inc1.h\"\ny\n") &&
                    Put(dir, "includes_itself_often", 0, often) && Put(dir, "includes_chain", 0, chain);
    return ok ? 0 : 1;
}

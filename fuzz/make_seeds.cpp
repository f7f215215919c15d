// Writes the seed inputs of the fuzz targets: small well-formed paks,
// blocks, packed files and bundles built by the fixture writers.
#include <cstdio>
#include <string>

#include "testsupport/pakwriter.h"
#include "testsupport/rncwriter.h"

using testsupport::Bytes;

int WriteRtlSeeds(const std::string& out);  // rtl_seeds.cpp
int WritePtlSeeds(const std::string& out);  // ptl_seeds.cpp

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_seeds TESTDATA_DIR OUT_DIR\n");
        return 2;
    }
    std::string lz = std::string(argv[1]) + "/lz2k/";
    std::string out = argv[2];
    Bytes text = testsupport::ReadFileBytes(lz + "text.lz2k");
    Bytes small = testsupport::ReadFileBytes(lz + "small.lz2k");
    Bytes zeros = testsupport::ReadFileBytes(lz + "zeros.lz2k");
    // Stops before anything is written when one of the three is empty, since the loop below reads
    // the same files again and indexes into them.
    if (text.empty() || small.empty() || zeros.empty()) return 1;
    int ok = 1;
    // A failed write clears ok for good, but the later seeds are still written; only the exit code
    // tells.
    auto put = [&](const std::string& name, const Bytes& b) { ok &= testsupport::WriteFileBytes(out + "/" + name, b); };

    for (const char* v : {"text", "small", "zeros"}) {
        Bytes block = testsupport::ReadFileBytes(lz + v + ".lz2k");
        // Bytes 4 and 5 of the block lead the seed and its bytes 0 to 3 and 6 to 11 are dropped,
        // so a 100-byte block gives 2 + 88 = 90 bytes.
        Bytes seed = {block[4], block[5]};
        seed.insert(seed.end(), block.begin() + 12, block.end());
        put(std::string("lz2k/") + v, seed);
    }

    testsupport::PakWriter w;
    w.AddStored("levels/a.txt", Bytes(40, 'a'));
    w.AddStored("A/B", Bytes(10, 'b'));
    w.AddLz2k("packed.bin", {small, testsupport::Lz2kStoredBlock(Bytes(30, 'c')), small}, 39 + 30 + 39);
    testsupport::PakMember listed;
    listed.name = "dir/listed.bin";
    listed.stored = small;
    listed.size = 39;
    listed.type = 2;
    listed.hashMiss = true;
    w.Add(listed);
    // The three paks come from the same four members and differ only in the options given to
    // Build.
    put("pakdir/tree", w.Build());
    put("pakdir/hashed", w.Build({true, false}));
    put("pakdir/negative", w.Build({false, true}));

    std::string plain;
    Bytes rnc = testsupport::SampleStream(&plain);
    put("rnc/sample", rnc);

    std::vector<testsupport::BundleItem> items = {
        {"a", Bytes(100, 1), 16, 0}, {"b", Bytes(50, 2), 0, 1}, {"c", Bytes(70, 3), 32, 1}};
    for (uint32_t magic : {0x12345678u, 0x12345679u, 0x1234567Au}) {
        Bytes b = testsupport::BuildBundle(items, {magic, false, {}});
        b.insert(b.begin(), 0xFF);
        // The low four bits are printed in decimal, so the names are m8, m9 and m10.
        put("bundle/m" + std::to_string(magic & 0xF), b);
    }
    Bytes key = {0x01, 7, 1};
    Bytes scrambled = testsupport::BuildBundle(items, {0x1234567Au, true, key});
    scrambled.insert(scrambled.begin(), 0x01);
    put("bundle/scrambled", scrambled);
    // The results are joined bit by bit, so both writers must return 1 for success; a 2 would
    // clear ok.
    ok &= WriteRtlSeeds(out);
    ok &= WritePtlSeeds(out);
    return ok ? 0 : 1;
}

// Writes the seed inputs of the save slots' target: slot data as the save
// menu writes it (a payload and its checksum word) for a new game and for
// some progress, one whose checksum disagrees, and one whose checksum
// agrees over a payload the payload reader refuses.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "saveslot_harness.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"

namespace {

bool Put(const std::string& folder, const std::string& name, const std::vector<u8>& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    return (bool)out;
}

std::vector<u8> Slot(const u8* payload) {
    std::vector<u8> data(saveslotfuzz::kSlotData);
    SaveMenuSlotData(data.data(), payload, SAVE_PAYLOAD_SIZE);
    return data;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_saveslot_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    VxReportSetSink([](VxReportKind, const char*) {});
    VxFileInit();
    saveslotfuzz::Setup();
    bool ok = true;
    savefuzz::NewGame();
    SaveWrite();
    ok &= Put(folder, "fresh", Slot(g_saveData.payload));
    for (LevelRecord* r = LevelListFirst(); r; r = r->next) r->objectivesDone = 3;
    SaveWrite();
    std::vector<u8> progress = Slot(g_saveData.payload);
    ok &= Put(folder, "progress", progress);
    std::vector<u8> bad = progress;
    bad[100] ^= 0x10;
    ok &= Put(folder, "checksum_disagrees", bad);
    std::vector<u8> zeros(SAVE_PAYLOAD_SIZE, 0);
    ok &= Put(folder, "refused_payload", Slot(zeros.data()));
    return ok ? 0 : 1;
}

// libFuzzer target: the seat-list reader (see pedspawn_harness.h).
#include "pedspawn_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pedspawnfuzz::RunOne(data, size);
    return 0;
}

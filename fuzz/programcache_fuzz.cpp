// libFuzzer target: any bytes as the program cache's entry for one request,
// through the entry reader (see d3dxcachefuzzinput.h).
#include <cstddef>
#include <cstdint>

#include "platform/d3dx/d3dxcachefuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    programcachefuzz::RunOne(data, size);
    return 0;
}

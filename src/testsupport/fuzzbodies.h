#pragma once
// Bodies of the fuzz targets, shared by the libFuzzer executables and the
// test that replays the kept corpus. Each returns 0.
#include <cstddef>
#include <cstdint>

namespace testsupport {

int FuzzPakDirectory(const uint8_t* data, size_t size);
int FuzzLz2kDecode(const uint8_t* data, size_t size);
int FuzzRncUnpack(const uint8_t* data, size_t size);
int FuzzBundle(const uint8_t* data, size_t size);

}  // namespace testsupport

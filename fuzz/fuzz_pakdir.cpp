/*
 * Hands each libFuzzer input straight to the shared pak directory body and returns its result.
 */
#include "testsupport/fuzzbodies.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return testsupport::FuzzPakDirectory(data, size); }

#pragma once
// The writer of "\Spline.dat" beside its reader: the tests, the fuzz
// target's seeds and the sample-data tool make their files with it.
#include <string>
#include <vector>

#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct SplineWriterEntry {
    std::string name;  // written in 32 bytes, NUL-padded (cut at 32)
    std::vector<VxVec> points;
};

// The file's bytes.
std::vector<u8> SplineFileImage(const std::vector<SplineWriterEntry>& splines);
// Writes the file to a data-folder name through the atomic writer: 1 when
// every byte made it.
int SplineFileSave(const char* name, const std::vector<SplineWriterEntry>& splines);

#pragma once
// The writer of "VFXRemap.cfg" beside its reader (vfxremap.h): one line a
// binding, "VFX", the VFX_ name and the sequence of the level's effect set.
// The sample-data tool, the tests and the fuzz target's seeds write the file
// with it.
#include <string>
#include <vector>

struct VfxRemapBinding {
    std::string name;      // a VFX_ name
    std::string sequence;  // a sequence of the effect set
};

// The file's text, with a comment line first when one is given.
std::string VfxRemapText(const std::vector<VfxRemapBinding>& bindings, const std::string& comment = "");

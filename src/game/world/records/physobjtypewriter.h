#pragma once
// The type file's writer beside its reader: tests, the fuzz target's seeds
// and the sample data write "PhysObjTypes" with it. Each type is its global
// type (written as its "PHYSOBJTYPE_" name), its model and the further keys
// it gives, in the order given; keys it leaves out keep the reader's
// defaults.
#include <string>
#include <utility>
#include <vector>

#include "vx2api/vxcore/vxtypes.h"

struct PhysObjTypeSpec {
    explicit PhysObjTypeSpec(u32 type = 0, std::string modelName = {}) : globalType(type), model(std::move(modelName)) {}

    u32 globalType;
    std::string model;  // SpecialName: the scene object of its model
    std::vector<std::pair<std::string, f32>> numbers;
    std::vector<std::pair<std::string, std::string>> texts;

    PhysObjTypeSpec& Number(const std::string& key, f32 value) {
        numbers.emplace_back(key, value);
        return *this;
    }
    PhysObjTypeSpec& Text(const std::string& key, const std::string& value) {
        texts.emplace_back(key, value);
        return *this;
    }
};

// The text of a type file ("PhysObjType" sections in an ini tree).
std::string PhysObjTypesText(const std::vector<PhysObjTypeSpec>& types);
// Writes it as name + ".ini" through the atomic writer: 1 when it was.
int PhysObjTypesSave(const char* name, const std::vector<PhysObjTypeSpec>& types);

// physobjtypewriter: the type file's text (see physobjtypewriter.h).
#include "game/world/records/physobjtypewriter.h"

#include "game/shell/initreewriter.h"
#include "game/world/records/physobjtype.h"
#include "game/world/records/physobjtypenames.h"

namespace {

// Builds the text for both functions below, so the text returned and the file saved have the same
// content. Within a section the texts come before the numbers, whatever order the spec was filled
// in.
IniTextWriter Writer(const std::vector<PhysObjTypeSpec>& types) {
    IniTextWriter w;
    w.Comment("physics-object types");
    for (const PhysObjTypeSpec& t : types) {
        char name[PHYSOBJ_TYPE_NAME_MAX];
        // An index outside the table leaves just the bare prefix as the GlobalID.
        if (!PhysObjTypeName(t.globalType, name, (int)sizeof name)) name[0] = 0;
        w.Begin(PHYSOBJ_TYPE_SECTION).Value("GlobalID", std::string("PHYSOBJTYPE_") + name);
        // An empty model leaves the key out entirely instead of writing an empty value.
        if (!t.model.empty()) w.Value("SpecialName", t.model);
        for (const auto& kv : t.texts) w.Value(kv.first, kv.second);
        for (const auto& kv : t.numbers) w.Value(kv.first, kv.second);
        w.End();
    }
    return w;
}

}  // namespace

std::string PhysObjTypesText(const std::vector<PhysObjTypeSpec>& types) { return Writer(types).Text(); }

int PhysObjTypesSave(const char* name, const std::vector<PhysObjTypeSpec>& types) { return Writer(types).Save(name); }

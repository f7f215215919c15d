// The writer of "VFXRemap.cfg" (see vfxremapwriter.h).
#include "game/shell/vfxremapwriter.h"

#include "game/shell/configwriter.h"

// Order and repeated names are kept as given, which matters because the reader lets a later line
// win.
std::string VfxRemapText(const std::vector<VfxRemapBinding>& bindings, const std::string& comment) {
    ConfigTextWriter w;
    if (!comment.empty()) w.Comment(comment);
    for (const VfxRemapBinding& b : bindings) w.Line({"VFX", b.name, b.sequence});
    return w.Text();
}

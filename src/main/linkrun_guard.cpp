// linkrun's look at the cut-scene bindings, apart from its physics: the
// cut-scene characters' header and the physics kit's name the renderer's
// special handle each their own way.
#include "game/fx/cutchars.h"

// 0 no binding of that name, 1 a binding without a model, 2 with one.
int LinkRunBinding(const char* name) {
    const CharacterBinding* b = CutSceneFindBinding(name);
    return !b ? 0 : b->model ? 2 : 1;
}

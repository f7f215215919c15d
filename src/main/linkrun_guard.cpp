// linkrun's look at the cut-scene bindings, apart from its physics: the
// cut-scene characters' header and the physics kit's name the renderer's
// special handle each their own way.
#include "game/fx/cutchars.h"

// A binding of a character name without a model, as a cut-scene bound
// before the level leaves one when nothing of that name was loaded.
void LinkRunAddBinding(const char* name) {
    CutSceneLock lock;
    if (!CutSceneFindBinding(name)) CutSceneAddBinding(name);
}

// 0 no binding of that name, 1 a binding without a model, 2 with one.
int LinkRunBinding(const char* name) {
    const CharacterBinding* b = CutSceneFindBinding(name);
    return !b ? 0 : b->model ? 2 : 1;
}

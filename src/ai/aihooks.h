#pragma once
// What the game and the later subsystems hand the AI engine: plain function
// pointers, null until installed (code that needs one goes on without it),
// and the navigation settings the game adjusts at start-up.
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxcore/vxtypes.h"

struct AiBody;
struct AiCharacter;

// A scene object the AI follows (a node, an obstacle or a body's model on a
// moving scene object); the renderer's special handle behind it is opaque
// here. Null refers to nothing.
typedef const void* AiSceneObject;  // void*: the AI does not link the renderer

struct AiGameHooks {
    // A character-type name to its index, 0..63; "Everyone" gives 64, an
    // unknown name -1.
    int (*typeIndex)(const char* name);
    // A placement's character-type name to its type id.
    int (*placementType)(const char* name);
    // The distance the body moves this frame at its character's walk or run
    // speed.
    f32 (*moveSpeed)(AiBody* body);
    // Offered every argument of the movement actions first: returns 1 when it
    // claimed the word (the game's "RUN" and "WALK" set the walk byte).
    int (*actionArgument)(AiCharacter* ch, const char* word);
    // Defaults of the senses by type id.
    f32 (*viewDistance)(int typeId);
    f32 (*hearDistance)(int typeId);
    f32 (*maxViewHeight)(int typeId);
    f32 (*minViewHeight)(int typeId);
    // Names in run-time expressions: returns 1 and the value when it knows
    // the name for this character.
    int (*symbol)(AiCharacter* ch, const char* name, f32* value);
    // A character's body by name ("player" and the like).
    AiBody* (*bodyByName)(const char* name);
};

// Scene objects, answered by the level's renderer scenes.
struct AiSceneHooks {
    AiSceneObject (*find)(void* scene, const char* name);  // void*: the renderer's scene, opaque as above
    void (*matrix)(AiSceneObject object, VuMtx* out);
    int (*visible)(AiSceneObject object);
    // 1 while an animation of the object runs with a non-zero speed.
    int (*animating)(AiSceneObject object);
};

struct AiSettings {
    f32 defaultHalfHeight;   // node heights of old files, run-time obstacles
    f32 arrivalTolerance;    // movement actions' arrival test
    f32 avoidStep;           // obstacle detour step
    f32 moveAwayStep;        // the furthest a move-away step reaches
    s32 useAiPacks;          // look for the level's "ai.pak"
    char dataRoot[64];       // prefix of the level AI paths
};

const AiGameHooks* aiGameHooks();
void aiSetGameHooks(const AiGameHooks* hooks);   // null clears them all
const AiSceneHooks* aiSceneHooks();
void aiSetSceneHooks(const AiSceneHooks* hooks);
// The level's static collision world as the scene manager hands it over
// when it builds the physics world (null: none, or the level has gone).
void aiSetCollisionWorld(const void* world);  // void*: the physics' StaticWorld, kept only
const void* aiCollisionWorld();  // the same
AiSettings* aiSettings();
void aiResetSettings();   // the library's defaults

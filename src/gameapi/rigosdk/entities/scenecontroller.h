#pragma once
// SceneController: an object that steers one body instead of, or besides,
// the solver. The island pass calls Update before each pass of the body's
// island; the game's vehicle model derives from it.
#include "gameapi/rigosdk/toolkit/rigoheap.h"

class RigidBody;
class RigoScene;

constexpr int SCENE_CONTROLLER_BASE = 0;
constexpr int SCENE_CONTROLLER_CHARACTER = 3;

class SceneController : public RigoHeapObject {
public:
    virtual ~SceneController() = default;
    virtual int GetType() { return SCENE_CONTROLLER_BASE; }
    virtual void AddToScene(RigoScene*) {}
    virtual void RemoveFromScene(RigoScene*) {}
    virtual void Update(RigoScene*, f32) {}
    virtual void OnEncounter(RigidBody*, u32) {}

    SceneController* next = nullptr;
    SceneController* prev = nullptr;
    RigidBody* body = nullptr;

protected:
    SceneController() = default;
};

#pragma once
// A level scene's physics for the scene manager's world (the render hooks'
// scenePhysics): its own file because the physics kit and the renderer each
// name a scene-object handle of their own.
struct VxScene;
struct RigoSceneSource;

int ScenePhysicsOf(VxScene* scene, RigoSceneSource* out);

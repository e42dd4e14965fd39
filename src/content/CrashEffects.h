#pragma once
// The crash effects of a level scene: the object "CrashEffects" with its spark and debris
// emitters, and the jolt on the main camera.

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace content {

// Needs the scene's "MainCamera" object already built.
engine::GameObject* buildCrashEffects(engine::Scene& scene, engine::GameObject* mainCamera);

}  // namespace content

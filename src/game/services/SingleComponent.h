#pragma once
// Base of a component that exists once: Instance() returns the live one, finds one in the loaded
// scenes, or creates an object named after the type and adds one.
//
//   class CrossPromoManager : public SingleComponent<CrossPromoManager> { ... };
//   CrossPromoManager::Instance()->...

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace game {

template <class T>
class SingleComponent : public engine::Component {
  public:
    ~SingleComponent() override {
        // The engine frees destroyed components; the pointer must not outlive this one.
        if (_instance == this) _instance = nullptr;
    }

    static T* Instance() {
        if (_instance && !_instance->destroyed()) return _instance;
        _instance = nullptr;
        auto& eng = engine::Engine::get();
        for (engine::Scene* scene : {&eng.activeScene(), &eng.survivorScene()}) {
            for (const auto& obj : scene->objects()) {
                if (obj->pendingDestroy()) continue;
                if (T* found = obj->getComponent<T>()) {
                    _instance = found;
                    return _instance;
                }
            }
        }
        engine::GameObject* obj = eng.activeScene().createObject("SingleComponent");
        _instance = obj->addComponent<T>();
        obj->setName(std::string(_instance->typeName()));
        return _instance;
    }

    // True when there is no instance or it has been destroyed.
    static bool IsDestroyed() { return !_instance || _instance->destroyed(); }

  protected:
    static inline T* _instance = nullptr;
};

}  // namespace game

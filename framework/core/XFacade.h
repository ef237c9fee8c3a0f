#pragma once
// The framework facade: one controller and the managers, keyed by simple class name.
//
// The game derives its facade from this one and installs it with SetCurrent, so framework
// code that needs "the" controller or a manager reaches it through Current() without
// knowing the game.

#include <map>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "framework/core/DictionaryExtension.h"
#include "framework/core/XController.h"
#include "framework/core/XManager.h"

namespace Corvel {

class XFacade {
protected:
    // Creates the controller (once) and the manager map.
    virtual void InitFramework();

public:
    virtual ~XFacade() = default;
    // The base throws XNotImplementedException: a concrete facade brings its start-up.
    virtual void StartUp();

    // The controller; nullptr until InitFramework ran.
    XController* Controller() const { return m_controller.get(); }

    // The registered manager of type T, created on the manager object first if needed.
    // An entry of another type under T's name gives nullptr.
    template <class T>
    T* RegisterManager() {
        static_assert(std::is_base_of_v<XManager, T>);
        const std::string& key = engine::TypeName<T>();
        engine::Ref<XManager> stored = DictionaryExtension::TryGet(m_managerMap, key);
        if (stored.IsNull()) {
            T& manager = GameManager().AddComponent<T>();
            stored = engine::Ref<XManager>(&manager);
            DictionaryExtension::TryAdd(m_managerMap, key, stored);
        }
        return dynamic_cast<T*>(stored.Get());
    }
    // The registered manager of type T, or nullptr; nothing is created.
    template <class T>
    T* GetManager() const {
        return dynamic_cast<T*>(
            DictionaryExtension::TryGet(m_managerMap, engine::TypeName<T>()).Get());
    }
    template <class T>
    T* GetModel() const {
        return m_controller->GetModel<T>();
    }

    // The facade the application installed, or nullptr.
    static XFacade* Current() { return CurrentSlot().get(); }
    static void SetCurrent(std::shared_ptr<XFacade> facade) { CurrentSlot() = std::move(facade); }

protected:
    std::shared_ptr<XController> m_controller;

private:
    // The persistent object named "GameManager" that carries the managers; made again
    // when it is missing or was destroyed.
    engine::GameObject& GameManager();
    static std::shared_ptr<XFacade>& CurrentSlot();

    std::map<std::string, engine::Ref<XManager>> m_managerMap;
    engine::Ref<engine::GameObject> m_gameManager;
};

}  // namespace Corvel

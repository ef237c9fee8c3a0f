#pragma once
// One event handler: a method bound to a target.
//
//   controller.RegisterEvent("GameOver", XEventHandler(this, &XGamePanel::OnGameOver));
//
// Two handlers are the same when both the target and the method are the same. A target
// that is an engine object is known by its handle, not its address: once it is destroyed
// the handler is skipped, and an object built later at the same address is another target.
// Any other target has only its address to tell it apart, so it must outlive its
// registration.

#include <array>
#include <cstring>
#include <functional>
#include <type_traits>
#include <typeindex>

#include "engine/core/Object.h"
#include "framework/core/XEventParams.h"

namespace Corvel {

class XEventHandler {
public:
    template <class T>
    XEventHandler(T* target, void (T::*method)(const XEventParams&))
        : m_target(Identity(target)), m_life(AsObject(target)), m_methodType(typeid(method)) {
        static_assert(sizeof(method) <= sizeof(m_method), "member pointer larger than expected");
        std::memcpy(m_method.data(), &method, sizeof(method));
        m_call = [target, method](const XEventParams& params) { (target->*method)(params); };
    }
    template <class T>
    XEventHandler(T& target, void (T::*method)(const XEventParams&))
        : XEventHandler(&target, method) {}

    // Calls the method; a destroyed engine-object target is not called.
    void operator()(const XEventParams& params) const {
        if (IsAlive()) m_call(params);
    }
    bool IsAlive() const { return m_life.IsNull() || m_life.IsValid(); }

    bool operator==(const XEventHandler& other) const {
        const bool sameTarget = (m_life.IsNull() && other.m_life.IsNull())
                                    ? m_target == other.m_target
                                    : m_life == other.m_life;
        return sameTarget && m_methodType == other.m_methodType && m_method == other.m_method;
    }

private:
    // The engine object behind the target, also when the handler names it by an interface.
    template <class T>
    static engine::Object* AsObject(T* target) {
        if constexpr (std::is_base_of_v<engine::Object, T>)
            return static_cast<engine::Object*>(target);
        else if constexpr (std::is_polymorphic_v<T>)
            return dynamic_cast<engine::Object*>(target);
        else
            return nullptr;
    }

    template <class T>
    static const void* Identity(T* target) {
        if constexpr (std::is_polymorphic_v<T>)
            return dynamic_cast<const void*>(target);
        else
            return target;
    }

    const void* m_target;
    engine::Ref<engine::Object> m_life;  // empty when the target is not an engine object
    std::type_index m_methodType;
    std::array<unsigned char, 2 * sizeof(void*)> m_method{};
    std::function<void(const XEventParams&)> m_call;
};

}  // namespace Corvel

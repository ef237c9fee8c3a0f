#pragma once
// One event handler: a method bound to a target.
//
//   controller.RegisterEvent("GameOver", XEventHandler(this, &XGamePanel::OnGameOver));
//
// Two handlers are the same when both the target and the method are the same. A target
// that is an engine object is held by handle: once it is destroyed the handler is skipped.
// Any other target must outlive its registration.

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
        : m_target(Identity(target)), m_methodType(typeid(method)) {
        static_assert(sizeof(method) <= sizeof(m_method), "member pointer larger than expected");
        std::memcpy(m_method.data(), &method, sizeof(method));
        if constexpr (std::is_base_of_v<engine::Object, T>) {
            m_life = engine::Ref<engine::Object>(static_cast<engine::Object*>(target));
            m_tracked = true;
        }
        m_call = [target, method](const XEventParams& params) { (target->*method)(params); };
    }
    template <class T>
    XEventHandler(T& target, void (T::*method)(const XEventParams&))
        : XEventHandler(&target, method) {}

    // Calls the method; a destroyed engine-object target is not called.
    void operator()(const XEventParams& params) const {
        if (IsAlive()) m_call(params);
    }
    bool IsAlive() const { return !m_tracked || m_life.IsValid(); }

    bool operator==(const XEventHandler& other) const {
        return m_target == other.m_target && m_methodType == other.m_methodType &&
               m_method == other.m_method;
    }

private:
    template <class T>
    static const void* Identity(T* target) {
        if constexpr (std::is_polymorphic_v<T>)
            return dynamic_cast<const void*>(target);
        else
            return target;
    }

    const void* m_target;
    std::type_index m_methodType;
    std::array<unsigned char, 2 * sizeof(void*)> m_method{};
    engine::Ref<engine::Object> m_life;
    bool m_tracked = false;
    std::function<void(const XEventParams&)> m_call;
};

}  // namespace Corvel

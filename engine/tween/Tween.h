#pragma once
// Moves a GameObject to or from a world position over a duration, eased, with an optional
// completion call at the end.
//
//   engine::Tween::MoveTo(map, {.position = target, .time = 0.3f,
//                               .ease = engine::EaseType::EaseInExpo, .onComplete = "OnMoveEnd"});
//   engine::Tween::MoveFrom(map, {.position = start, .time = 0.7f,
//                                 .ease = engine::EaseType::EaseOutExpo});
//
// Timing: a tween made during frame N leaves the object on its start point for the rest
// of that frame and advances from frame N+1 on, by each frame's time step, in the
// systems' after-routines phase. On the frame its time is used up the object is put
// exactly on the end point (the exponential curves stop a hair short of it) and then the
// completion runs, once. A tween whose object is destroyed ends without its completion.
// An object has at most one move: a new move replaces the running one, whose completion
// is then never called.

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/core/GameObject.h"

namespace engine {

enum class EaseType {
    Linear,
    // start + change * 2^(10 (t - 1)): slow start, fast end.
    EaseInExpo,
    // start + change * (1 - 2^(-10 t)): fast start, slow end.
    EaseOutExpo,
};

// What runs when a tween ends: nothing, the no-argument method bound under this name on
// the object's components (see TypeRegistry.h), or a function.
class TweenCompletion {
public:
    TweenCompletion() = default;
    TweenCompletion(const char* method) : m_call(std::string(method)) {}
    TweenCompletion(std::string method) : m_call(std::move(method)) {}
    template <class F>
    requires(std::is_invocable_v<F&> && !std::is_convertible_v<F, std::string>)
        TweenCompletion(F function)
        : m_call(std::function<void()>(std::move(function))) {}

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(m_call); }
    // The method name, or empty when the completion is a function or nothing.
    const std::string* MethodName() const { return std::get_if<std::string>(&m_call); }
    const std::function<void()>* Function() const {
        return std::get_if<std::function<void()>>(&m_call);
    }

private:
    std::variant<std::monostate, std::string, std::function<void()>> m_call;
};

struct TweenArgs {
    glm::vec3 position{0.0f};  // world position: the end of MoveTo, the start of MoveFrom
    float time = 1.0f;         // seconds; zero or less ends on the next frame
    EaseType ease = EaseType::Linear;
    TweenCompletion onComplete{};
};

class Tween {
public:
    // From where the object is now to args.position.
    static void MoveTo(GameObject& object, TweenArgs args);
    // The object jumps to args.position and moves back to where it is now.
    static void MoveFrom(GameObject& object, TweenArgs args);
    // Ends the object's move where it is, without its completion.
    static void Stop(GameObject& object);
    static bool IsMoving(const GameObject& object);
};

}  // namespace engine

#include "engine/tween/internal/TweenSystem.h"

// Tweeny's headers use fixed-width integers without including their header.
// clang-format off
#include <cstdint>
#include <tweeny/tweeny.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Console.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {
// Tweeny counts a duration in 16-bit integer steps: milliseconds, or coarser steps for
// moves longer than 65.5 s so the count still fits.
constexpr double kMaxSteps = std::numeric_limits<uint16_t>::max();
// Frame steps are floats: 0.5 s at 1/50 s steps sums to a hair under 0.5.
constexpr double kEndEpsilon = 1e-4;

using Curve = tweeny::tween<float, float, float>;

Curve MakeCurve(glm::vec3 from, glm::vec3 to, EaseType ease, uint16_t steps) {
    auto curve = tweeny::from(from.x, from.y, from.z).to(to.x, to.y, to.z).during(steps);
    switch (ease) {
        case EaseType::Linear:
            curve.via(tweeny::easing::linear);
            break;
        case EaseType::EaseInExpo:
            curve.via(tweeny::easing::exponentialIn);
            break;
        case EaseType::EaseOutExpo:
            curve.via(tweeny::easing::exponentialOut);
            break;
    }
    return curve;
}
}  // namespace

struct TweenSystem::Running {
    Ref<GameObject> object;
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    double time = 0.0;
    double elapsed = 0.0;
    uint64_t madeInFrame = 0;
    uint16_t steps = 1;
    Curve curve;
    TweenCompletion onComplete;
    bool replaced = false;
};

TweenSystem::TweenSystem(World& world) : m_world(world) {}
TweenSystem::~TweenSystem() = default;

void TweenSystem::Move(GameObject& object, glm::vec3 from, glm::vec3 to, TweenArgs args) {
    if (object.IsDestroyed()) {
        Console::Warning("a tween was asked for \"" + object.Name() +
                         "\", which is already destroyed; nothing moves");
        return;
    }
    Stop(object);
    auto tween = std::make_unique<Running>();
    tween->object = Ref<GameObject>(object);
    tween->from = from;
    tween->to = to;
    tween->time = std::isfinite(args.time) ? std::max(0.0, double(args.time)) : 0.0;
    tween->madeInFrame = m_world.GetTime().FrameCount();
    tween->steps =
        static_cast<uint16_t>(std::clamp(std::round(tween->time * 1000.0), 1.0, kMaxSteps));
    tween->curve = MakeCurve(from, to, args.ease, tween->steps);
    tween->onComplete = std::move(args.onComplete);
    object.GetTransform().SetPosition(from);
    m_tweens.push_back(std::move(tween));
}

void TweenSystem::Stop(const GameObject& object) {
    // Marked rather than erased: a completion may stop or replace moves while the list is walked.
    for (auto& t : m_tweens)
        if (t->object.RawUnchecked() == &object) t->replaced = true;
}

bool TweenSystem::IsMoving(const GameObject& object) const {
    return std::any_of(m_tweens.begin(), m_tweens.end(), [&object](const auto& t) {
        return !t->replaced && t->object.Get() == &object;
    });
}

void TweenSystem::AfterRoutines(float deltaTime) {
    const uint64_t frame = m_world.GetTime().FrameCount();
    std::vector<std::unique_ptr<Running>> finished;
    // Only the tweens that exist now: ones made by a completion start on the next frame.
    for (size_t i = 0, n = m_tweens.size(); i < n; ++i) {
        Running& t = *m_tweens[i];
        GameObject* object = t.object.Get();
        if (t.replaced || !object || t.madeInFrame == frame) continue;
        t.elapsed += deltaTime;
        Transform& transform = object->GetTransform();
        if (t.elapsed + kEndEpsilon >= t.time) {
            transform.SetPosition(t.to);
            t.replaced = true;  // leaves the list below; its completion runs after the walk
            finished.push_back(std::move(m_tweens[i]));
            continue;
        }
        // The ease-in curve is 2^-10 of the way along at t = 0; the start stays the start.
        if (t.elapsed <= 0.0) continue;
        double fraction = t.elapsed / t.time;
        auto step = static_cast<int32_t>(std::lround(fraction * t.steps));
        auto values = t.curve.seek(step, true);
        transform.SetPosition({std::get<0>(values), std::get<1>(values), std::get<2>(values)});
    }
    std::erase_if(m_tweens, [](const std::unique_ptr<Running>& t) {
        return !t || t->replaced || !t->object.IsValid();
    });

    for (auto& t : finished) {
        GameObject* object = t->object.Get();
        if (!object) continue;  // destroyed by an earlier completion of this frame
        if (auto* function = t->onComplete.Function()) {
            (*function)();
        } else if (auto* method = t->onComplete.MethodName()) {
            if (SendMessage(*object, *method) == 0) {
                Console::Error("tween completion \"" + *method + "\": no component on \"" +
                                   object->Name() +
                                   "\" has a method bound under that name; bind it "
                                   "with .Method(\"" +
                                   *method + "\", ...) in the component's Reflect",
                               object);
            }
        }
    }
}

}  // namespace engine

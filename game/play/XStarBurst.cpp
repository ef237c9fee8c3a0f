#include "game/play/XStarBurst.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"

ENGINE_REGISTER_COMPONENT(XStarBurst);

namespace {
// Successive stars of one point turn by the golden angle: evenly spread for any count.
constexpr float kGoldenAngle = 2.39996323f;

// Where the main camera shows a world point, in screen pixels (origin bottom-left);
// false when it is behind the camera or there is no camera.
bool WorldToScreen(glm::vec3 point, glm::vec2& out) {
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return false;
    const engine::Screen& screen = engine::Screen::Current();
    const glm::vec4 clip =
        camera->ProjectionMatrix(screen.Aspect()) * camera->ViewMatrix() * glm::vec4(point, 1.0f);
    if (clip.w <= 0.0f) return false;
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    out = (ndc * 0.5f + 0.5f) * glm::vec2(float(screen.Width()), float(screen.Height()));
    return true;
}
}  // namespace

void XStarBurst::Reflect(engine::TypeBuilder<XStarBurst>& type) {
    type.Field("m_time", &XStarBurst::m_time).Field("m_distance", &XStarBurst::m_distance);
}

const std::vector<engine::Ref<engine::Image>>& XStarBurst::Stars() {
    if (!m_collected) {
        // Collected on first use: the object may be loaded inactive.
        m_collected = true;
        GetTransform().ForEachChild([this](engine::Transform& child) {
            if (auto* image = child.GetGameObject().GetComponent<engine::Image>())
                m_stars.emplace_back(image);
        });
    }
    return m_stars;
}

void XStarBurst::Play(const std::vector<glm::vec3>& worldPoints) {
    Stop();
    // Active first: only an element on an active canvas maps screen points.
    GetGameObject().SetActive(true);
    const auto* rect = GetComponent<engine::RectTransform>();
    std::vector<glm::vec2> points;
    for (const glm::vec3& world : worldPoints) {
        glm::vec2 screen(0.0f), local(0.0f);
        if (rect && WorldToScreen(world, screen) &&
            engine::ScreenPointToLocalPointInRectangle(*rect, screen, nullptr, local) &&
            rect->Rect().Contains(local))
            points.push_back(local);
    }
    if (points.empty() || Stars().empty()) return;
    m_routine = StartRoutine(CrontabBurst(std::move(points)));
}

void XStarBurst::Stop() {
    if (m_routine.IsRunning()) StopRoutine(m_routine);
    for (const auto& star : Stars())
        if (star) star->GetGameObject().SetActive(false);
}

engine::Routine XStarBurst::CrontabBurst(std::vector<glm::vec2> points) {
    const float total = std::max(0.05f, m_time);
    for (float elapsed = 0.0f; elapsed < total; elapsed += engine::Time::Current().DeltaTime()) {
        Place(elapsed / total, points);
        co_await engine::NextFrame{};
    }
    for (const auto& star : Stars())
        if (star) star->GetGameObject().SetActive(false);
}

// `t` runs from 0 to 1 over the burst: the stars fly out fast and slow down, swell over the
// first two thirds, and fade over the last 60 per cent.
void XStarBurst::Place(float t, const std::vector<glm::vec2>& points) {
    const auto& stars = Stars();
    const size_t n = points.size();
    const float out = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
    const float swell = std::sin(std::min(1.0f, t * 1.5f) * std::numbers::pi_v<float>);
    const float alpha = std::clamp((1.0f - t) / 0.6f, 0.0f, 1.0f);
    for (size_t i = 0; i < stars.size(); ++i) {
        engine::Image* star = stars[i].Get();
        if (!star) continue;
        const size_t k = i / n;  // the star's turn among those of its point
        // Each point starts its spiral elsewhere, so neighbouring bursts do not mirror.
        const float angle = float(k) * kGoldenAngle + float(i % n) * 1.1f;
        // Alternate stars fly short and long: a ring looks mechanical.
        const float reach = m_distance * (k % 2 == 0 ? 1.0f : 0.65f);
        const glm::vec2 at =
            points[i % n] + glm::vec2(std::cos(angle), std::sin(angle)) * reach * out;
        engine::Transform& transform = star->GetGameObject().GetTransform();
        star->GetGameObject().SetActive(true);
        transform.SetLocalPosition(glm::vec3(at, 0.0f));
        transform.SetLocalScale(glm::vec3(0.3f + 0.7f * swell));
        transform.SetLocalRotation(glm::angleAxis(angle + t * 3.0f, glm::vec3(0, 0, 1)));
        glm::vec4 color = star->Color();
        color.a = alpha;
        star->SetColor(color);
    }
}

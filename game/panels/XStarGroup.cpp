#include "game/panels/XStarGroup.h"

#include <algorithm>
#include <functional>
#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/log/XLog.h"

ENGINE_REGISTER_COMPONENT(XStarGroup);

namespace {
constexpr float kMinSpacing = 200.0f;
constexpr int kDraws = 3;
constexpr float kMinSize = 0.3f;
constexpr float kMaxSize = 1.0f;
constexpr float kMinPause = 1.0f;
constexpr float kMaxPause = 4.0f;
// How far a star of full size shines, in the group's units: the star and the brighter
// part of its glow at the height of a flash.
constexpr float kShineRadius = 50.0f;
// How far the star's own picture reaches at the height of a flash, in the group's units.
constexpr float kPictureReach = 30.0f;
// Draws a star may spend looking for a free, uncrowded place off the kept-off rectangles
// before it is hidden. A field with nothing to keep off draws as it always has (kDraws).
constexpr int kKeepOffDraws = 24;

// Below `go`, the screen rectangles of active labels and buttons, leaving out `skip`'s
// subtree.
void CollectControls(const engine::GameObject& go, const engine::GameObject& skip,
                     std::vector<engine::Rect2D>& out) {
    if (&go == &skip || !go.ActiveInHierarchy()) return;
    if (go.GetComponent<engine::Text>() || go.GetComponent<engine::Button>())
        if (const auto* rect = go.GetComponent<engine::RectTransform>())
            if (auto r = rect->ScreenRect()) out.push_back(*r);
    go.GetTransform().ForEachChild(
        [&](engine::Transform& child) { CollectControls(child.GetGameObject(), skip, out); });
}
}  // namespace

void XStarGroup::Reflect(engine::TypeBuilder<XStarGroup>& type) {
    type.Field("m_randomPosition", &XStarGroup::m_randomPosition)
        .Field("m_keepOffControls", &XStarGroup::m_keepOffControls)
        .Field("m_keepOff", &XStarGroup::m_keepOff);
}

void XStarGroup::Awake() {
    for (XStar* star : GetGameObject().GetComponentsInChildren<XStar>(true))
        m_stars.emplace_back(star);
}

void XStarGroup::Open() {
    if (m_stars.empty()) {
        // Twinkling would pick from nothing.
        Corvel::XLog::Error(this, "{0}",
                            "XStarGroup on \"" + GetGameObject().Name() +
                                "\" has no XStar below it, so it shows no stars; put at "
                                "least one star under the group");
        return;
    }
    Layout();
    m_opened = true;
    StartRoutine(CrontabRun());
    StartRoutine(CrontabRun());
}

void XStarGroup::LateUpdate() {
    if (!m_opened || !m_randomPosition) return;
    const auto& screen = engine::Screen::Current();
    if (glm::ivec2(screen.Width(), screen.Height()) != m_laidOutFor) Layout();
}

void XStarGroup::Layout() {
    const auto& screen = engine::Screen::Current();
    m_laidOutFor = {screen.Width(), screen.Height()};
    const int count = static_cast<int>(m_stars.size());
    std::vector<std::optional<glm::vec2>> positions;
    if (m_randomPosition) {
        CollectKeepOff();
        positions = GetPositions(count);
        // Placed stars first, higher first; the hidden ones take the smallest sizes.
        std::stable_sort(positions.begin(), positions.end(), [](const auto& a, const auto& b) {
            if (a.has_value() != b.has_value()) return a.has_value();
            return a && a->y > b->y;
        });
    }
    std::vector<float> sizes = GetSizes(count);
    std::sort(sizes.begin(), sizes.end(), std::greater<float>());
    for (int i = 0; i < count; ++i) {
        XStar* star = m_stars[i].Get();
        if (!star) continue;
        if (!m_randomPosition) {
            star->Open(sizes[i]);
            continue;
        }
        star->GetGameObject().SetActive(positions[i].has_value());
        if (positions[i]) star->Open(glm::vec3(*positions[i], 0.0f), sizes[i]);
    }
}

void XStarGroup::CollectKeepOff() {
    m_keptOff.clear();
    const auto* rect = GetComponent<engine::RectTransform>();
    const auto toScreen = rect ? rect->LocalToScreenMatrix() : std::nullopt;
    // Off a canvas there is no screen to compare with: nothing is kept off.
    if (!toScreen) return;
    m_toScreen = *toScreen;
    for (const auto& keep : m_keepOff)
        if (keep && keep->GetGameObject().ActiveInHierarchy())
            if (auto r = keep->ScreenRect()) m_keptOff.push_back(*r);
    if (m_keepOffControls)
        if (const engine::Canvas* canvas = rect->GetCanvas())
            CollectControls(canvas->GetGameObject(), GetGameObject(), m_keptOff);
}

bool XStarGroup::IsKeptOff(glm::vec2 local) const {
    if (m_keptOff.empty()) return false;
    const glm::vec4 at = m_toScreen * glm::vec4(local, 0.0f, 1.0f);
    const glm::vec2 point(at.x, at.y);
    const float radius = kShineRadius * kMaxSize * glm::length(glm::vec2(m_toScreen[0]));
    return std::any_of(m_keptOff.begin(), m_keptOff.end(), [&](const engine::Rect2D& r) {
        return glm::distance(glm::clamp(point, r.min, r.Max()), point) < radius;
    });
}

std::vector<std::optional<glm::vec2>> XStarGroup::GetPositions(int count) const {
    std::vector<glm::vec2> placed;
    std::vector<std::optional<glm::vec2>> points;
    placed.reserve(count);
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        points.push_back(GetRandomPosition(placed));
        if (points.back()) placed.push_back(*points.back());
    }
    return points;
}

std::vector<float> XStarGroup::GetSizes(int count) const {
    auto& random = engine::Random::Current();
    std::vector<float> sizes;
    sizes.reserve(count);
    for (int i = 0; i < count; ++i) sizes.push_back(random.Range(kMinSize, kMaxSize));
    return sizes;
}

std::optional<glm::vec2> XStarGroup::GetRandomPosition(const std::vector<glm::vec2>& points) const {
    auto& random = engine::Random::Current();
    // Stars sit in the group's own units: on a canvas that is its rectangle (the screen in
    // canvas units, which are screen pixels only when the canvas scale is 1).
    const auto& screen = engine::Screen::Current();
    glm::vec2 half(screen.Width() / 2.0f, screen.Height() / 2.0f);
    if (const auto* rect = GetComponent<engine::RectTransform>(); rect && rect->GetCanvas())
        half = rect->Rect().size * 0.5f;
    // A field that keeps off controls keeps its stars whole on the screen as well.
    if (!m_keptOff.empty()) half = glm::max(half - glm::vec2(kPictureReach), glm::vec2(0.0f));
    const float halfW = half.x;
    const float halfH = half.y;
    int tries = kDraws;
    int keepOffTries = kKeepOffDraws;
    while (true) {
        const glm::vec2 candidate(random.Range(-halfW, halfW), random.Range(-halfH, halfH));
        if (IsKeptOff(candidate)) {
            if (--keepOffTries == 0) return std::nullopt;
            continue;
        }
        const bool crowded = std::any_of(points.begin(), points.end(), [&](const glm::vec2& p) {
            return glm::distance(p, candidate) < kMinSpacing;
        });
        if (!crowded) return candidate;
        // Where places are scarce a crowded star is hidden rather than piled on another.
        if (!m_keptOff.empty()) {
            if (--keepOffTries == 0) return std::nullopt;
            continue;
        }
        // The last draw is kept even when crowded: a full screen must not stall.
        if (--tries == 0) return candidate;
    }
}

engine::Routine XStarGroup::CrontabRun() {
    auto& random = engine::Random::Current();
    while (true) {
        const int count = static_cast<int>(m_stars.size());
        XStar* star = m_stars[random.Range(0, count)].Get();
        // A hidden star had no free place; another is picked on the next frame.
        if (!star || star->IsFlash() || !star->GetGameObject().ActiveSelf()) {
            co_await engine::NextFrame{};
            continue;
        }
        star->RunFlash();
        co_await engine::Seconds{random.Range(kMinPause, kMaxPause)};
    }
}

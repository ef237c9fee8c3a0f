/*
 * Draws a size and, if wanted, a position for each star, sorts both lists and hands them out by
 * index, then starts two loops that flash random stars. Awake must have filled m_stars before Open
 * runs. The loops share nothing but the stars: each asks IsFlash before playing, so neither
 * restarts a flash the other began.
 */
#include "game/panels/XStarGroup.h"

#include <algorithm>
#include <functional>
#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "framework/log/XLog.h"

ENGINE_REGISTER_COMPONENT(XStarGroup);

namespace {
constexpr float kMinSpacing = 200.0f;
constexpr int kDraws = 3;
constexpr float kMinSize = 0.3f;
constexpr float kMaxSize = 1.0f;
constexpr float kMinPause = 1.0f;
constexpr float kMaxPause = 4.0f;
}  // namespace

void XStarGroup::Reflect(engine::TypeBuilder<XStarGroup>& type) {
    type.Field("m_randomPosition", &XStarGroup::m_randomPosition);
}

void XStarGroup::Awake() {
    for (XStar* star : GetGameObject().GetComponentsInChildren<XStar>(true))
        m_stars.emplace_back(star);
}

void XStarGroup::Open() {
    const int count = static_cast<int>(m_stars.size());
    if (count == 0) {
        // Twinkling would pick from nothing.
        Corvel::XLog::Error(this, "{0}",
                            "XStarGroup on \"" + GetGameObject().Name() +
                                "\" has no XStar below it, so it shows no stars; put at "
                                "least one star under the group");
        return;
    }
    std::vector<glm::vec2> positions;
    if (m_randomPosition) {
        positions = GetPositions(count);
        // Positions and sizes are both sorted in descending order, so index 0 joins the highest
        // place to the largest size. Changing the order of one list alone would break that
        // pairing.
        std::sort(positions.begin(), positions.end(),
                  [](const glm::vec2& a, const glm::vec2& b) { return a.y > b.y; });
    }
    std::vector<float> sizes = GetSizes(count);
    std::sort(sizes.begin(), sizes.end(), std::greater<float>());
    for (int i = 0; i < count; ++i) {
        XStar* star = m_stars[i].Get();
        if (!star) continue;
        if (m_randomPosition)
            star->Open(glm::vec3(positions[i], 0.0f), sizes[i]);
        else
            star->Open(sizes[i]);
    }
    StartRoutine(CrontabRun());
    StartRoutine(CrontabRun());
}

std::vector<glm::vec2> XStarGroup::GetPositions(int count) const {
    std::vector<glm::vec2> points;
    points.reserve(count);
    // Each draw is checked against the points already in the list, so a point has to be added
    // before the next is drawn.
    for (int i = 0; i < count; ++i) points.push_back(GetRandomPosition(points));
    return points;
}

std::vector<float> XStarGroup::GetSizes(int count) const {
    auto& random = engine::Random::Current();
    std::vector<float> sizes;
    sizes.reserve(count);
    for (int i = 0; i < count; ++i) sizes.push_back(random.Range(kMinSize, kMaxSize));
    return sizes;
}

glm::vec2 XStarGroup::GetRandomPosition(const std::vector<glm::vec2>& points) const {
    auto& random = engine::Random::Current();
    // Stars sit in the group's own units: on a canvas that is its rectangle (the screen in
    // canvas units, which are screen pixels only when the canvas scale is 1).
    const auto& screen = engine::Screen::Current();
    glm::vec2 half(screen.Width() / 2.0f, screen.Height() / 2.0f);
    // Positions are centred on zero, hence the halves: a rectangle of 1080 by 1920 gives x from
    // -540 to 540 and y from -960 to 960.
    if (const auto* rect = GetComponent<engine::RectTransform>(); rect && rect->GetCanvas())
        half = rect->Rect().size * 0.5f;
    const float halfW = half.x;
    const float halfH = half.y;
    // Counts down on crowded draws only. With 3 draws, two crowded ones leave 1, and a third
    // brings it to 0 and is returned; a free place returns at once.
    int tries = kDraws;
    while (true) {
        const glm::vec2 candidate(random.Range(-halfW, halfW), random.Range(-halfH, halfH));
        const bool crowded = std::any_of(points.begin(), points.end(), [&](const glm::vec2& p) {
            return glm::distance(p, candidate) < kMinSpacing;
        });
        // The last draw is kept even when crowded: a full screen must not stall.
        if (!crowded || --tries == 0) return candidate;
    }
}

engine::Routine XStarGroup::CrontabRun() {
    auto& random = engine::Random::Current();
    while (true) {
        const int count = static_cast<int>(m_stars.size());
        // Open starts this loop only when the list has entries, and nothing removes entries later,
        // so there is at least one index to draw.
        XStar* star = m_stars[random.Range(0, count)].Get();
        if (!star || star->IsFlash()) {
            // The wait is essential: if every star were flashing or gone, retrying without it
            // would loop forever inside one frame.
            co_await engine::NextFrame{};
            continue;
        }
        star->RunFlash();
        // The pause runs from the start of the flash, so a longer flash may still be playing when
        // this loop draws again.
        co_await engine::Seconds{random.Range(kMinPause, kMaxPause)};
    }
}

#pragma once
// A field of stars scattered over the screen, the larger ones higher, that twinkle one at
// a time at random intervals. The stars are the XStar components below the group, taken
// once when the group is created: its object must be active by then.
//
// A field drawn in front of other panels (the level list's, over the dimmed panel beneath)
// keeps its stars off what the player reads or taps: with m_keepOffControls no star sits
// over an active label or button of the canvas outside the group, nor over the
// rectangles of m_keepOff (a card that would hide it), nor on another star. A star with
// no free place left is hidden. A field laid out at random is laid out again when the screen
// changes size, so that a live resize does not bring a label under a star.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "game/panels/XStar.h"

class XStarGroup : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XStarGroup>& type);

    // False keeps every star where the scene placed it; only the sizes are drawn anew.
    bool m_randomPosition = true;
    bool m_keepOffControls = false;
    std::vector<engine::Ref<engine::RectTransform>> m_keepOff;

    void Awake() override;
    void LateUpdate() override;

    // Lays the field out anew and adds two twinkling routines. Earlier routines keep
    // running until the object is deactivated.
    void Open();

    const std::vector<engine::Ref<XStar>>& Stars() const { return m_stars; }

private:
    // Places and sizes every star; a star without a free place is hidden.
    void Layout();
    std::vector<std::optional<glm::vec2>> GetPositions(int count) const;
    std::vector<float> GetSizes(int count) const;
    std::optional<glm::vec2> GetRandomPosition(const std::vector<glm::vec2>& points) const;
    // The screen rectangles (pixels) stars keep off, and the group's own space to screen.
    void CollectKeepOff();
    bool IsKeptOff(glm::vec2 local) const;
    engine::Routine CrontabRun();

    std::vector<engine::Ref<XStar>> m_stars;
    std::vector<engine::Rect2D> m_keptOff;
    glm::mat4 m_toScreen{1.0f};
    bool m_opened = false;
    glm::ivec2 m_laidOutFor{0};
};

#pragma once
// A field of stars scattered over the screen, the larger ones higher, that twinkle one at
// a time at random intervals. The stars are the XStar components below the group, taken
// once when the group is created: its object must be active by then.

#include <glm/vec2.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "game/panels/XStar.h"

class XStarGroup : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XStarGroup>& type);

    // False keeps every star where the scene placed it; only the sizes are drawn anew.
    bool m_randomPosition = true;

    void Awake() override;

    // Lays the field out anew and adds two twinkling routines. Earlier routines keep
    // running until the object is deactivated.
    void Open();

    const std::vector<engine::Ref<XStar>>& Stars() const { return m_stars; }

private:
    std::vector<glm::vec2> GetPositions(int count) const;
    std::vector<float> GetSizes(int count) const;
    glm::vec2 GetRandomPosition(const std::vector<glm::vec2>& points) const;
    engine::Routine CrontabRun();

    std::vector<engine::Ref<XStar>> m_stars;
};

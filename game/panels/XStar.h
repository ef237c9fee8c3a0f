#pragma once
// One star of a star field: the star picture, its glow, and a flash animation that the
// field plays now and then.

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Animation.h"
#include "engine/ui/Image.h"

class XStar : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XStar>& type);

    engine::Ref<engine::Image> m_star;
    engine::Ref<engine::Image> m_starLight;
    float m_maxAlpha = 1.0f;
    engine::Ref<engine::Animation> m_animation;

    bool IsFlash() const { return m_animation && m_animation->IsPlaying(); }

    // Stops any flash, gives both pictures the glow's colour at m_maxAlpha, and scales.
    void Open(float sizePercent);
    void Open(glm::vec3 point, float sizePercent);
    void RunFlash();
};

#pragma once
// Base of everything a canvas draws: a colour with alpha and whether the element takes
// pointer hits. A disabled graphic (Component::SetEnabled(false)) is neither drawn nor
// hit. Hits ignore alpha: a fully transparent graphic still takes them.

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/CanvasDrawList.h"
#include "engine/ui/RectTransform.h"

namespace engine {

struct GraphicDrawContext {
    UIPlacement placement;     // the element's space and rectangle
    float groupAlpha = 1.0f;   // product of the enclosing CanvasGroup alphas
    float canvasScale = 1.0f;  // screen pixels per canvas unit
};

class Graphic : public Component {
public:
    static void Reflect(TypeBuilder<Graphic>& type);

    glm::vec4 Color() const { return m_color; }
    void SetColor(glm::vec4 color) { m_color = color; }
    float Alpha() const { return m_color.a; }
    // Keeps red, green and blue.
    void SetAlpha(float alpha) { m_color.a = alpha; }
    bool RaycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool target) { m_raycastTarget = target; }

    // A multiplier a Button lays on its target graphic to show its state; kept apart
    // from the colour so that code reading or fading the colour never sees it.
    glm::vec4 StateTint() const { return m_stateTint; }
    void SetStateTint(glm::vec4 tint) { m_stateTint = tint; }
    // Colour times state tint, the alpha further multiplied by the groups' alpha.
    glm::vec4 DrawColor(float groupAlpha) const;

    RectTransform* GetRectTransform() const { return GetComponent<RectTransform>(); }

    // Appends this frame's quads for the element.
    virtual void AppendQuads(const GraphicDrawContext& context, CanvasDrawList& list) = 0;

protected:
    glm::vec4 m_color{1.0f};
    bool m_raycastTarget = true;
    glm::vec4 m_stateTint{1.0f};
};

// The axis-aligned screen rectangle around `local` mapped through `toScreen`.
Rect2D ScreenBounds(const glm::mat4& toScreen, const Rect2D& local);

}  // namespace engine

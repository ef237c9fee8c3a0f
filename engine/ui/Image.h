#pragma once
// A sprite (or, without one, a flat colour) stretched over the element's rectangle.

#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
public:
    static void Reflect(TypeBuilder<Image>& type);

    const std::shared_ptr<Sprite>& GetSprite() const { return m_sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { m_sprite = std::move(sprite); }
    // Fits the sprite inside the rectangle, centred, keeping its width-to-height ratio.
    bool PreserveAspect() const { return m_preserveAspect; }
    void SetPreserveAspect(bool preserve) { m_preserveAspect = preserve; }
    // Sizes the element to the sprite's pixels (for elements anchored at one point).
    void SetNativeSize();

    void AppendQuads(const GraphicDrawContext& context, CanvasDrawList& list) override;

private:
    std::shared_ptr<Sprite> m_sprite;
    bool m_preserveAspect = false;
};

}  // namespace engine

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
    // Fills the whole rectangle keeping the sprite's ratio, cutting what overhangs: a
    // backdrop picture on any screen shape. CropAlign says which part stays in view
    // (0,0 keeps the bottom-left, 0.5,0.5 the middle, 0.5,0 the bottom edge).
    bool CropToFill() const { return m_cropToFill; }
    void SetCropToFill(bool crop) { m_cropToFill = crop; }
    glm::vec2 CropAlign() const { return m_cropAlign; }
    void SetCropAlign(glm::vec2 align) { m_cropAlign = align; }
    // Sizes the element to the sprite's pixels (for elements anchored at one point).
    void SetNativeSize();

    void AppendQuads(const GraphicDrawContext& context, CanvasDrawList& list) override;

private:
    std::shared_ptr<Sprite> m_sprite;
    bool m_preserveAspect = false;
    bool m_cropToFill = false;
    glm::vec2 m_cropAlign{0.5f};
};

}  // namespace engine

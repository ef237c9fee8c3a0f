#include "engine/ui/ImmediateGui.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/FontRasterizer.h"
#include "engine/ui/internal/UISystem.h"

namespace engine {

ImmediateGui::ImmediateGui(World& world) {
    // The UI system draws the labels; a world that shows labels has one even without a canvas.
    world.GetSystem<UISystem>();
}

std::shared_ptr<Texture> ImmediateGui::Rendered(const std::string& text, int fontSize) {
    const auto key = std::make_pair(text, fontSize);
    if (auto it = m_shown.find(key); it != m_shown.end()) return it->second;
    std::shared_ptr<Texture> texture;
    if (auto it = m_rendered.find(key); it != m_rendered.end()) texture = it->second;
    if (!texture) {
        // A label's size is its line height; the font is sized by its em, so the first
        // label of a size measures one line and picks the pixel size that fills it.
        auto size = m_pixelSizes.find(fontSize);
        if (size == m_pixelSizes.end()) {
            int pixelSize = fontSize;
            if (auto probe = RasterizeText("X", fontSize); probe && probe->height > 0)
                pixelSize = std::max(
                    1, int(std::lround(float(fontSize) * float(fontSize) / float(probe->height))));
            size = m_pixelSizes.emplace(fontSize, pixelSize).first;
        }
        if (auto pixels = RasterizeText(text, size->second))
            texture = std::make_shared<Texture>("Label", pixels->width, pixels->height,
                                                std::move(pixels->rgba));
    }
    m_shown.emplace(key, texture);
    return texture;
}

void ImmediateGui::AppendQuads(CanvasDrawList& list, int screenHeight) {
    m_shown.clear();
    float flowTop = kMargin;
    for (const GuiLabel& label : m_labels) {
        const int fontSize = std::clamp(label.style.fontSize, 4, 256);
        std::shared_ptr<Texture> texture = Rendered(label.text, fontSize);
        const glm::vec2 size = texture ? glm::vec2(texture->Width(), texture->Height())
                                       : glm::vec2(0.0f, float(fontSize));
        const glm::vec2 topLeft = label.position ? *label.position : glm::vec2(kMargin, flowTop);
        if (!label.position) flowTop += size.y + kSpacing;
        // Canvas quads have their origin at the bottom-left.
        const glm::vec2 min(std::round(topLeft.x),
                            std::round(float(screenHeight) - topLeft.y - size.y));
        if (label.style.background) list.Add({nullptr, kBackground, min, min + size});
        if (texture) list.Add({texture, label.style.textColor, min, min + size});
    }
    m_rendered = m_shown;
}

}  // namespace engine

#pragma once
// Immediate-mode labels: code calls Label() every frame it wants the text shown, and the
// UI system draws this frame's labels with the engine's own text over everything else, as
// the last quads of the canvas list. Labels without a position flow down from the top-left
// corner, one under the other. Headless, the labels of the last frame stay readable as data.

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/CanvasDrawList.h"
#include "engine/render/Texture.h"

namespace engine {

struct GuiStyle {
    bool background = false;  // a panel behind the text, or none
    glm::vec4 textColor{1.0f};
    int fontSize = 13;  // pixels from one line's top to the next's
};

struct GuiLabel {
    std::string text;
    GuiStyle style;
    // Top-left corner in pixels from the screen's top-left; none: automatic layout.
    std::optional<glm::vec2> position;
};

class ImmediateGui : public WorldSystem {
public:
    // Space around the automatic column and between its labels, in pixels.
    static constexpr float kMargin = 8.0f;
    static constexpr float kSpacing = 4.0f;
    static constexpr glm::vec4 kBackground{0.06f, 0.06f, 0.06f, 0.94f};

    explicit ImmediateGui(World& world);
    // Before components update, so a frame's list holds only that frame's labels.
    int Order() const override { return -900; }
    void BeforeUpdate(float) override { m_labels.clear(); }

    void Label(std::string text, const GuiStyle& style) {
        m_labels.push_back({std::move(text), style, std::nullopt});
    }
    void Label(glm::vec2 topLeft, std::string text, const GuiStyle& style) {
        m_labels.push_back({std::move(text), style, topLeft});
    }
    const std::vector<GuiLabel>& Labels() const { return m_labels; }

    // Appends this frame's labels, in order, to a screen of `screenHeight` pixels. Texts
    // are rendered once and kept while they are shown, so a label that stays the same
    // costs no rendering.
    void AppendQuads(CanvasDrawList& list, int screenHeight);

    static ImmediateGui& Current() { return World::Current().GetSystem<ImmediateGui>(); }

private:
    std::shared_ptr<Texture> Rendered(const std::string& text, int fontSize);

    std::vector<GuiLabel> m_labels;
    // By text and size; what a frame did not show is dropped after it.
    std::map<std::pair<std::string, int>, std::shared_ptr<Texture>> m_rendered, m_shown;
    // The font's pixel size whose lines are this many pixels apart.
    std::map<int, int> m_pixelSizes;
};

}  // namespace engine

#pragma once
// Immediate-mode labels: code calls Label() every frame it wants the text shown, and the
// render system draws this frame's labels (through Dear ImGui) over everything else.
// Labels without a position flow down from the top-left corner, one under the other.
// Headless, the labels of the last frame stay readable as data.

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace engine {

struct GuiStyle {
    bool background = false;  // a panel behind the text, or none
    glm::vec4 textColor{1.0f};
    int fontSize = 13;  // pixels
};

struct GuiLabel {
    std::string text;
    GuiStyle style;
    // Top-left corner in pixels from the screen's top-left; none: automatic layout.
    std::optional<glm::vec2> position;
};

class ImmediateGui : public WorldSystem {
public:
    explicit ImmediateGui(World&) {}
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

    static ImmediateGui& Current() { return World::Current().GetSystem<ImmediateGui>(); }

private:
    std::vector<GuiLabel> m_labels;
};

}  // namespace engine

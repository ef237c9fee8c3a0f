#pragma once
// The UI canvas as the renderer sees it: screen-space quads in drawing order (earlier
// quads are underneath), in two runs: the quads drawn behind the 3D world come first, the
// ones drawn in front of it after them. Each frame the UI layer calls BeginFrame, appends
// the behind quads, calls EndBehind, then appends the front ones (images, and text as
// quads of a rendered-glyph texture) before the Render phase; the render system draws the
// first run after clearing the screen and the second over the meshes.
//
// Laying the UI out into quads walks every canvas each frame, so the UI does it only for a
// world whose list is wanted: the render system asks for it when it is made, and a
// headless world (a test, a headless run) has none unless it asks with KeepFilled(). The
// list keeps the last frame's quads until the next BeginFrame, so a test that asked can
// read what would have been drawn.

#include <algorithm>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Texture.h"

namespace engine {

struct CanvasQuad {
    std::shared_ptr<Texture> texture;  // none: a flat colour
    glm::vec4 color{1.0f};             // multiplies the texture; alpha included
    glm::vec2 min{0.0f};               // pixels, bottom-left origin, y up
    glm::vec2 max{0.0f};
    // u0, v0 at the quad's top-left corner, u1, v1 at its bottom-right; v = 0 is the
    // texture's top row, so the default shows the whole image upright.
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
};

class CanvasDrawList : public WorldSystem {
public:
    explicit CanvasDrawList(World&) {}

    // From now on the UI fills the list every frame.
    void KeepFilled() { m_keepFilled = true; }
    bool IsKeptFilled() const { return m_keepFilled; }

    // Called by the UI layer before it appends this frame's quads.
    void BeginFrame() { Clear(); }
    void Add(CanvasQuad quad) { m_quads.push_back(std::move(quad)); }
    // The quads added so far are the ones behind the 3D world; the rest go in front. A
    // frame that never calls it has every quad in front.
    void EndBehind() { m_behind = m_quads.size(); }
    // Something on screen is not drawn as it will be: a caption with no text yet, a text
    // that could not be rendered. The frame is then not complete.
    void MarkIncomplete() { m_incomplete = true; }
    // The quads from here on are overlays (the frame-rate label), which do not make a
    // screen: a frame of overlays alone shows nothing yet.
    void BeginOverlay() { m_overlay = m_quads.size(); }
    // The frame shows something besides overlays, and everything it shows is drawn in
    // full: what the first screen's timing waits for.
    bool Complete() const { return std::min(m_overlay, m_quads.size()) > 0 && !m_incomplete; }
    // Every quad, behind ones first.
    const std::vector<CanvasQuad>& Quads() const { return m_quads; }
    std::span<const CanvasQuad> Behind() const { return {m_quads.data(), m_behind}; }
    std::span<const CanvasQuad> Front() const {
        return {m_quads.data() + m_behind, m_quads.size() - m_behind};
    }
    void Clear() {
        m_quads.clear();
        m_behind = 0;
        m_overlay = SIZE_MAX;
        m_incomplete = false;
    }

    static CanvasDrawList& Current() { return World::Current().GetSystem<CanvasDrawList>(); }

private:
    std::vector<CanvasQuad> m_quads;
    size_t m_behind = 0;
    size_t m_overlay = SIZE_MAX;
    bool m_incomplete = false;
    bool m_keepFilled = false;
};

}  // namespace engine

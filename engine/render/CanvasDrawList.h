#pragma once
// The UI canvas as the renderer sees it: screen-space quads in drawing order (earlier
// quads are underneath). Each frame the UI layer calls BeginFrame and appends its quads
// (images, and text as quads of a rendered-glyph texture) before the Render phase; the
// render system draws them over the 3D scene. The list keeps the last frame's quads until
// the next BeginFrame, so headless tests can read what would have been drawn.

#include <glm/glm.hpp>
#include <memory>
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

    // Called by the UI layer before it appends this frame's quads.
    void BeginFrame() { m_quads.clear(); }
    void Add(CanvasQuad quad) { m_quads.push_back(std::move(quad)); }
    const std::vector<CanvasQuad>& Quads() const { return m_quads; }
    void Clear() { m_quads.clear(); }

    static CanvasDrawList& Current() { return World::Current().GetSystem<CanvasDrawList>(); }

private:
    std::vector<CanvasQuad> m_quads;
};

}  // namespace engine

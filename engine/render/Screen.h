#pragma once
// The size of the drawing surface in pixels: the window's drawable size, or a configured
// size headless (720 x 1280 unless set). It sits with the renderer, which draws to that
// surface; the application sets it, and the UI and cameras lay out against it.

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "engine/core/World.h"

namespace engine {

// A root Canvas's defaults (its reference resolution and match), shared with the
// application's scripted taps so a tap lands where the default canvas puts that point.
inline const glm::vec2 kCanvasReferenceResolution{720.0f, 1280.0f};
inline constexpr float kCanvasMatchWidthOrHeight = 1.0f;

// Screen pixels per canvas unit: the screen scaled so the reference fits, matching its
// width, its height, or a blend of the two in log space (0 = width, 1 = height).
inline float CanvasScaleFactor(glm::vec2 screen, glm::vec2 reference, float match) {
    // A minimised window or a bad reference would give a scale of 0 or infinity, from
    // which no point maps back; keep the layout at one pixel per unit instead.
    if (screen.x <= 0.0f || screen.y <= 0.0f || reference.x <= 0.0f || reference.y <= 0.0f)
        return 1.0f;
    // Blending in log space makes doubling one side and halving the other cancel out.
    const float m = std::clamp(match, 0.0f, 1.0f);
    const float logWidth = std::log2(screen.x / reference.x);
    const float logHeight = std::log2(screen.y / reference.y);
    return std::exp2(logWidth + (logHeight - logWidth) * m);
}

class Screen : public WorldSystem {
public:
    explicit Screen(World&) {}
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    float Aspect() const { return m_height > 0 ? float(m_width) / float(m_height) : 1.0f; }
    // Set by the back-end when the window is created or resized.
    void SetSize(int width, int height) { m_width = width, m_height = height; }

    static Screen& Current() { return World::Current().GetSystem<Screen>(); }

private:
    int m_width = 720;
    int m_height = 1280;
};

}  // namespace engine

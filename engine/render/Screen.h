#pragma once
// The size of the drawing surface in pixels: the window's drawable size, or a configured
// size headless (720 x 1280 unless set). It sits with the renderer, which draws to that
// surface; the application sets it, and the UI and cameras lay out against it.

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "engine/core/World.h"

namespace engine {

// A root Canvas's defaults (its reference resolution, scaling rule and match), shared with
// the application's scripted taps so a tap lands where the default canvas puts that point.
inline const glm::vec2 kCanvasReferenceResolution{720.0f, 1280.0f};
inline constexpr float kCanvasMatchWidthOrHeight = 1.0f;
// How a root canvas scales to its screen.
enum class CanvasScaleMode {
    // The scale matches the screen's width, its height, or a blend (the match setting).
    MatchWidthOrHeight = 0,
    // The reference rectangle fits inside the screen's safe area, whole: a portrait layout
    // drawn for 720 x 1280 is never cut on a taller or a wider screen, only given room
    // around it. On a landscape area the reference turns (1280 x 720), so a landscape
    // window lays out at a readable size (elements may take a landscape place of their
    // own, RectTransform.h) instead of shrinking the portrait column to fit its height.
    FitReference = 1,
};
inline constexpr CanvasScaleMode kCanvasScaleMode = CanvasScaleMode::FitReference;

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

// How a root canvas sits on a screen: pixels per canvas unit, the reference rectangle it
// fits (turned on a landscape area), and the safe area's centre and size in pixels.
struct CanvasFit {
    float scale = 1.0f;
    glm::vec2 reference{0.0f};
    bool landscape = false;
    glm::vec2 centre{0.0f};
    glm::vec2 area{0.0f};
};
// `insets` are the safe-area margins in pixels: left, bottom, right, top.
inline CanvasFit FitCanvas(glm::vec2 screen, glm::vec4 insets, glm::vec2 reference, float match,
                           CanvasScaleMode mode) {
    CanvasFit fit;
    const glm::vec2 low(std::max(insets.x, 0.0f), std::max(insets.y, 0.0f));
    const glm::vec2 high(std::max(insets.z, 0.0f), std::max(insets.w, 0.0f));
    fit.area = glm::max(screen - low - high, glm::vec2(0.0f));
    // Margins that leave nothing are ignored rather than collapsing the layout.
    if (fit.area.x <= 0.0f || fit.area.y <= 0.0f) {
        fit.area = screen;
        fit.centre = screen * 0.5f;
    } else {
        fit.centre = low + fit.area * 0.5f;
    }
    fit.reference = reference;
    if (mode == CanvasScaleMode::MatchWidthOrHeight) {
        fit.scale = CanvasScaleFactor(fit.area, reference, match);
        return fit;
    }
    fit.landscape = fit.area.x > fit.area.y && reference.y > reference.x;
    if (fit.landscape) fit.reference = {reference.y, reference.x};
    if (fit.area.x <= 0.0f || fit.area.y <= 0.0f || fit.reference.x <= 0.0f ||
        fit.reference.y <= 0.0f)
        return fit;
    fit.scale = std::min(fit.area.x / fit.reference.x, fit.area.y / fit.reference.y);
    return fit;
}

class Screen : public WorldSystem {
public:
    explicit Screen(World&) {}
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    float Aspect() const { return m_height > 0 ? float(m_width) / float(m_height) : 1.0f; }
    // Set by the back-end when the window is created or resized.
    void SetSize(int width, int height) { m_width = width, m_height = height; }
    // The margins, in pixels, that the system draws over (a notch, rounded corners, a
    // gesture bar): left, bottom, right, top. The UI keeps its elements inside them and
    // lets only full-screen layers reach under them. Zero unless the platform sets them
    // (the browser reads its safe-area insets).
    glm::vec4 SafeAreaInsets() const { return m_safeAreaInsets; }
    void SetSafeAreaInsets(glm::vec4 insets) { m_safeAreaInsets = insets; }

    static Screen& Current() { return World::Current().GetSystem<Screen>(); }

private:
    int m_width = 720;
    int m_height = 1280;
    glm::vec4 m_safeAreaInsets{0.0f};
};

}  // namespace engine

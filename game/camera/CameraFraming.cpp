#include "game/camera/CameraFraming.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/Screen.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
// Wider than this the picture is mostly distortion; no shipped level comes near it.
constexpr double kWidestFov = 150.0;

double TanHalf(float degrees) {
    return std::tan(double(degrees) * kPi / 360.0);
}
float FovOfTanHalf(double t) {
    return float(std::min(kWidestFov, std::atan(t) * 360.0 / kPi));
}

bool Inside(const FramingRoom& inner, const FramingRoom& outer) {
    constexpr float kSlack = 0.01f;  // pixels of float rounding
    return inner.min.x >= outer.min.x - kSlack && inner.min.y >= outer.min.y - kSlack &&
           inner.max.x <= outer.max.x + kSlack && inner.max.y <= outer.max.y + kSlack;
}

FramingBox WithMargin(const FramingBox& box, float margin) {
    return {box.min - glm::vec3(margin, margin, 0.0f), box.max + glm::vec3(margin, margin, 0.0f)};
}
}  // namespace

FramingRoom FreeRoom(const FramingRules& rules, glm::vec2 screen, glm::vec4 insets) {
    const engine::CanvasFit fit =
        engine::FitCanvas(screen, insets, engine::kCanvasReferenceResolution,
                          engine::kCanvasMatchWidthOrHeight, engine::kCanvasScaleMode);
    FramingRoom room{fit.centre - fit.area * 0.5f, fit.centre + fit.area * 0.5f};
    // A bar taller than the area would leave no room at all; the level then keeps the
    // lower half rather than vanishing.
    room.max.y = std::max(room.max.y - rules.topBar * fit.scale, room.min.y + fit.area.y * 0.5f);
    return room;
}

FramingRoom ProjectBox(const FramingBox& extent, const CameraFrame& frame, glm::vec2 screen) {
    const double t = TanHalf(frame.fieldOfView);
    const double aspect = screen.y > 0.0f ? double(screen.x) / double(screen.y) : 1.0;
    FramingRoom out{glm::vec2(std::numeric_limits<float>::max()),
                    glm::vec2(std::numeric_limits<float>::lowest())};
    for (int corner = 0; corner < 8; ++corner) {
        const glm::dvec3 p((corner & 1) ? extent.max.x : extent.min.x,
                           (corner & 2) ? extent.max.y : extent.min.y,
                           (corner & 4) ? extent.max.z : extent.min.z);
        const glm::dvec3 rel = p - glm::dvec3(frame.position);
        const double depth = std::max(-rel.z, 1e-6);
        const glm::dvec2 ndc(rel.x / (depth * t * aspect), rel.y / (depth * t));
        const glm::vec2 pixel = glm::vec2((ndc + 1.0) * 0.5 * glm::dvec2(screen));
        out.min = glm::min(out.min, pixel);
        out.max = glm::max(out.max, pixel);
    }
    return out;
}

CameraFrame FrameBox(const FramingBox& extent, const FramingRules& rules, glm::vec2 screen,
                     glm::vec4 insets) {
    const CameraFrame reference{rules.home, rules.referenceFov};
    if (extent.IsEmpty() || screen.x <= 0.0f || screen.y <= 0.0f) return reference;
    const FramingBox box = WithMargin(extent, rules.margin);
    const FramingRoom room = FreeRoom(rules, screen, insets);
    const engine::CanvasFit fit =
        engine::FitCanvas(screen, insets, engine::kCanvasReferenceResolution,
                          engine::kCanvasMatchWidthOrHeight, engine::kCanvasScaleMode);
    const bool portrait = fit.area.y >= fit.area.x;

    // Portrait: the reference's world width per safe width, so a level looks as large
    // beside the screen's edges on every phone. Exactly the reference angle on a screen of
    // the reference's shape, so its pictures stay as they are.
    double preferred = 0.0;
    if (portrait) {
        const double ratio = (double(screen.y) / double(fit.area.x)) *
                             (double(rules.referenceScreen.x) / double(rules.referenceScreen.y));
        preferred = TanHalf(rules.referenceFov) * ratio;
        const CameraFrame home{rules.home, std::abs(ratio - 1.0) < 1e-9 ? rules.referenceFov
                                                                        : FovOfTanHalf(preferred)};
        if (Inside(ProjectBox(box, home, screen), room)) return home;
    }

    // Fit and centre in the free room. The nearest face projects largest, so sizing by it
    // keeps every corner inside.
    const double depth = std::max(double(rules.home.z) - double(box.max.z), 1e-3);
    const double aspect = double(screen.x) / double(screen.y);
    const glm::dvec2 ndcMin = glm::dvec2(room.min) / glm::dvec2(screen) * 2.0 - 1.0;
    const glm::dvec2 ndcMax = glm::dvec2(room.max) / glm::dvec2(screen) * 2.0 - 1.0;
    const glm::dvec2 ndcSize = glm::max(ndcMax - ndcMin, glm::dvec2(1e-6));
    const glm::dvec2 size = glm::dvec2(box.max - box.min);
    const double needWidth = size.x / (depth * aspect * ndcSize.x);
    const double needHeight = size.y / (depth * ndcSize.y);
    const double t = std::max({preferred, needWidth, needHeight});
    const glm::dvec2 centre = glm::dvec2(box.min + box.max) * 0.5;
    const glm::dvec2 ndcCentre = (ndcMin + ndcMax) * 0.5;
    CameraFrame frame;
    frame.position = glm::vec3(float(centre.x - ndcCentre.x * depth * t * aspect),
                               float(centre.y - ndcCentre.y * depth * t), rules.home.z);
    frame.fieldOfView = FovOfTanHalf(t);
    return frame;
}

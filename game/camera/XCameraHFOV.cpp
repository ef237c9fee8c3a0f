/*
 * Converts a vertical angle to a horizontal one on the starting screen, then sets the camera from
 * that.
 */
#include "game/camera/XCameraHFOV.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "framework/log/XLog.h"

ENGINE_REGISTER_COMPONENT(XCameraHFOV);

namespace {
// Single precision on purpose: the stored angles are the float results of these steps.
constexpr float kDegToRad = 0.017453292f;
// Twice 180/pi: atan gives half the angle, in radians.
constexpr float kTwiceRadToDeg = 114.59156f;
}  // namespace

void XCameraHFOV::Reflect(engine::TypeBuilder<XCameraHFOV>& type) {
    type.Field("m_vFov", &XCameraHFOV::m_vFov);
}

void XCameraHFOV::Start() {
    auto& screen = engine::Screen::Current();
    float width = static_cast<float>(screen.Width());
    float height = static_cast<float>(screen.Height());
    // The tangent of the half angle scales with the aspect ratio: 90 degrees at 1920 by 1080 gives
    // 2 * atan(1.778), about 121.3.
    m_hFov = std::atan(std::tan(m_vFov * kDegToRad * 0.5f) * width / height) * kTwiceRadToDeg;
    UpdateFOV();
}

void XCameraHFOV::UpdateFOV() {
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) {
        Corvel::XLog::Error(
            this, "{0}",
            "XCameraHFOV on \"" + GetGameObject().Name() +
                "\": there is no active main camera to set; add one before the first frame");
        return;
    }
    auto& screen = engine::Screen::Current();
    float width = static_cast<float>(screen.Width());
    float height = static_cast<float>(screen.Height());
    // The inverse of Start's step, with height over width, so an unchanged screen gives m_vFov
    // back up to rounding.
    camera->SetFieldOfView(std::atan(std::tan(m_hFov * kDegToRad * 0.5f) * height / width) *
                           kTwiceRadToDeg);
}

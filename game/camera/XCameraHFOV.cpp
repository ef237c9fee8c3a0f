/*
 * Turns a vertical angle, or a level's extent, into the main camera's view by way of a horizontal
 * angle. Start stores the home position and the screen, sets a first view and then listens for
 * FrameMap. That event stores the extent and applies it at once, while Update applies it again
 * when the screen size or insets differ from those stored. Both routes set m_hFov before
 * UpdateFOV, which reads it.
 */
#include "game/camera/XCameraHFOV.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "framework/log/XLog.h"
#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XCameraHFOV);

namespace {
// Single precision on purpose: the stored angles are the float results of these steps.
constexpr float kDegToRad = 0.017453292f;
constexpr float kTwiceRadToDeg = 114.59156f;
}  // namespace

void XCameraHFOV::Reflect(engine::TypeBuilder<XCameraHFOV>& type) {
    type.Field("m_vFov", &XCameraHFOV::m_vFov)
        .Field("m_topBar", &XCameraHFOV::m_topBar)
        .Field("m_margin", &XCameraHFOV::m_margin);
}

FramingRules XCameraHFOV::Rules() const {
    FramingRules rules;
    rules.home = m_home;
    rules.referenceFov = m_vFov;
    rules.margin = m_margin;
    rules.topBar = m_topBar;
    return rules;
}

void XCameraHFOV::Start() {
    // Taken once, before Apply moves the transform. Framing from the moved position instead would
    // let the camera drift with each new frame.
    m_home = GetTransform().Position();
    auto& screen = engine::Screen::Current();
    m_screen = {screen.Width(), screen.Height()};
    m_insets = screen.SafeAreaInsets();
    float width = static_cast<float>(screen.Width());
    float height = static_cast<float>(screen.Height());
    // Half angles are converted through their tangents. With 90 degrees on 720 x 1280, tan 45 is
    // 1, times 0.5625, which gives about 58.7 degrees across.
    m_hFov = std::atan(std::tan(m_vFov * kDegToRad * 0.5f) * width / height) * kTwiceRadToDeg;
    m_frame = {m_home, m_vFov};
    UpdateFOV();
    m_events.Register(XGame::Controller(), "FrameMap",
                      Corvel::XEventHandler(this, &XCameraHFOV::OnFrameMap));
}

void XCameraHFOV::OnFrameMap(const Corvel::XEventParams& args) {
    if (args.Count() < 6) {
        Corvel::XLog::Warn(this, "FrameMap wants six numbers (min x, y, z, max x, y, z), got {0}",
                           int(args.Count()));
        return;
    }
    m_extent = {{args.GetArgv<float>(0), args.GetArgv<float>(1), args.GetArgv<float>(2)},
                {args.GetArgv<float>(3), args.GetArgv<float>(4), args.GetArgv<float>(5)}};
    m_dirty = true;
    Apply();
}

void XCameraHFOV::Update() {
    auto& screen = engine::Screen::Current();
    const glm::ivec2 size(screen.Width(), screen.Height());
    if (size != m_screen || screen.SafeAreaInsets() != m_insets) {
        m_screen = size;
        m_insets = screen.SafeAreaInsets();
        m_dirty = true;
    }
    if (m_dirty) Apply();
}

void XCameraHFOV::Apply() {
    m_dirty = false;
    // The last view stays. When the window gets a size again, Update sees the change and marks the
    // view dirty, so an extent received meanwhile is still framed.
    if (m_screen.x <= 0 || m_screen.y <= 0) return;  // a minimised window: nothing to frame
    m_frame = m_extent.IsEmpty() ? CameraFrame{m_home, m_vFov}
                                 : FrameBox(m_extent, Rules(), glm::vec2(m_screen), m_insets);
    // Moves this component's own object, whereas UpdateFOV sets the angle on whichever camera is
    // the main one.
    GetTransform().SetPosition(m_frame.position);
    const float width = static_cast<float>(m_screen.x);
    const float height = static_cast<float>(m_screen.y);
    m_hFov = std::atan(std::tan(m_frame.fieldOfView * kDegToRad * 0.5f) * width / height) *
             kTwiceRadToDeg;
    UpdateFOV();
}

// Undoes the conversion that made m_hFov, so the vertical angle comes back up to float rounding
// while the screen keeps the same shape.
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
    camera->SetFieldOfView(std::atan(std::tan(m_hFov * kDegToRad * 0.5f) * height / width) *
                           kTwiceRadToDeg);
}

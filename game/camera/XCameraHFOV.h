#pragma once
// The main camera's view. Before the first frame it takes the vertical angle m_vFov by way
// of the horizontal angle that gives on the current screen. Once a map says what it holds
// ("FrameMap": its extent at rest, six floats, min then max corner), the camera frames it
// (CameraFraming.h): the whole level inside the safe area and below the top bar, as large
// as the screen allows, the reference screen's picture kept. The view follows every change
// of screen size or safe area, a window drag or a phone turned on its side.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "framework/core/XEventParams.h"
#include "framework/core/XEventSubscriptions.h"
#include "game/camera/CameraFraming.h"

class XCameraHFOV : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XCameraHFOV>& type);

    // Degrees: the vertical angle on the reference screen.
    float m_vFov = 90.0f;
    // Canvas units under the safe area's top that the labels take.
    float m_topBar = 260.0f;
    // World units kept clear around a level's extent.
    float m_margin = 0.5f;

    // Degrees: the horizontal angle of the view set last.
    float HFov() const { return m_hFov; }
    // The frame set last; the home place and m_vFov until a map is framed.
    const CameraFrame& Frame() const { return m_frame; }
    // What the camera applies for `extent` on a screen: the rules with this component's
    // settings and the camera's place at start as its home.
    FramingRules Rules() const;

    void Start() override;
    void Update() override;
    void OnDestroy() override { m_events.RemoveAll(); }

    void OnFrameMap(const Corvel::XEventParams& args);

private:
    void UpdateFOV();
    void Apply();

    float m_hFov = 0.0f;
    glm::vec3 m_home{0.0f};
    FramingBox m_extent{glm::vec3(0.0f), glm::vec3(-1.0f)};
    CameraFrame m_frame;
    glm::ivec2 m_screen{0};
    glm::vec4 m_insets{0.0f};
    bool m_dirty = false;
    Corvel::XEventSubscriptions m_events;
};

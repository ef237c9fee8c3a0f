#pragma once
// Sets the main camera's vertical field of view once, before the first frame, by way of
// the horizontal angle that m_vFov gives on the current screen. A later change of screen
// size is not followed.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class XCameraHFOV : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XCameraHFOV>& type);

    // Degrees.
    float m_vFov = 90.0f;

    // Degrees: the horizontal angle matching m_vFov on the screen at start.
    float HFov() const { return m_hFov; }

    void Start() override;

private:
    void UpdateFOV();

    float m_hFov = 0.0f;
};

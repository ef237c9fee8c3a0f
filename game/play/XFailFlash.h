#pragma once
// Draws the eye to a failed piece: its failed shade pulses for a moment, then stays. Only
// the material changes; the piece does not move, so nothing the rules judge is touched.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class XFailFlash : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XFailFlash>& type);

    // Seconds of pulsing and pulses in that time.
    float m_time = 0.8f;
    int m_pulses = 3;

    void Update() override;

    // The failed shade at `seconds` after the failure: 1 once the pulsing is over.
    float ShadeAt(float seconds) const;

private:
    float m_elapsed = 0.0f;
};

#pragma once
// A frame-rate readout for measuring, drawn as an immediate-mode label at the top left.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class XShowFPS : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XShowFPS>& type);

    float m_updateInterval = 0.5f;

    void Start() override;
    void Update() override;

    const std::string& FrameFps() const { return m_frameFps; }

private:
    void OnGUI();

    std::string m_frameFps;
    float m_lastInterval = 0.0f;
    int m_frames = 0;
};

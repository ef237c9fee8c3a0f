#pragma once
// The size of the drawing surface in pixels: the window's drawable size, or a configured
// size headless (720 x 1280 unless set).

#include "engine/core/World.h"

namespace engine {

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

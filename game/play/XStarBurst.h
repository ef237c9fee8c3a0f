#pragma once
// The landing's reward: stars burst from the landed pieces when a level is won and fade
// as they fly apart, in well under a second. The stars are the Images below the burst's
// object (a full-screen UI element in front of the 3D view), each sent from one of the
// points in turn. Only pictures move: the burst reads the pieces where the main camera
// shows them and touches nothing the rules judge, nor the random numbers a seeded run
// repeats (the directions are a fixed spiral).

#include <glm/vec3.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Image.h"

class XStarBurst : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XStarBurst>& type);

    // Seconds from the burst to the last star gone.
    float m_time = 0.75f;
    // How far a star flies, in the burst's units (canvas units).
    float m_distance = 150.0f;

    // Bursts from these world points; a point behind the camera or off the canvas is
    // left out, and with none left nothing is shown. A burst under way starts over.
    void Play(const std::vector<glm::vec3>& worldPoints);
    // Hides every star at once.
    void Stop();
    bool IsPlaying() const { return m_routine.IsRunning(); }

    // The stars, the burst's Images below its object (inactive ones included).
    const std::vector<engine::Ref<engine::Image>>& Stars();

private:
    engine::Routine CrontabBurst(std::vector<glm::vec2> points);
    void Place(float t, const std::vector<glm::vec2>& points);

    std::vector<engine::Ref<engine::Image>> m_stars;
    bool m_collected = false;
    engine::RoutineHandle m_routine;
};

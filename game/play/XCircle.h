#pragma once
// The ring that marks a tap on the game panel: it appears at 30 % size, grows to full
// size while fading out, and hides itself when the animation is over. White marks a
// tap that stopped the pieces, m_invalidColor one that was refused.

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Image.h"

class XCircle : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XCircle>& type);

    // Shows the ring at localPosition (in its parent rectangle's units) and animates it
    // from the start, even when an earlier animation is still running.
    void Open(glm::vec3 localPosition, bool isValid);

    void Awake() override;
    void OnDisable() override;

    glm::vec4 m_invalidColor{1.0f, 0.0f, 0.0f, 1.0f};
    float m_timeDelta = 0.4f;

private:
    engine::Routine CrontabRun();
    // A CanvasGroup on the ring fades it with everything drawn below it; a bare image
    // fades through its own colour.
    void SetAlpha(float alpha);

    engine::Ref<engine::Image> m_image;
    engine::RoutineHandle m_run;
    bool m_shown = false;
};

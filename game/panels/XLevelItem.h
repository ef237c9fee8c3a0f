#pragma once
// One level button: shows its number when the level is playable, a lock otherwise. The
// level the player is at and the levels already won are tinted (and show their marks
// where the scene gives them; a level won shows its mark when current too); a tap on a
// locked level shakes the button and sounds.

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"

class XLevelItem : public engine::Component, public engine::PointerClickHandler {
public:
    static void Reflect(engine::TypeBuilder<XLevelItem>& type);

    int m_id = 0;
    engine::Ref<engine::Button> m_button;
    engine::Ref<engine::Text> m_idText;
    engine::Ref<engine::GameObject> m_lock;
    // Optional marks shown on the level the player is at and on the levels won.
    engine::Ref<engine::GameObject> m_currentMark;
    engine::Ref<engine::GameObject> m_doneMark;
    // Optional: the tile's stars, the best earned on the level lit, the others dimmed
    // (hidden until the level is won).
    std::vector<engine::Ref<engine::Image>> m_stars;
    glm::vec4 m_currentColor{1.0f, 0.82f, 0.3f, 1.0f};
    glm::vec4 m_doneColor{0.6f, 0.92f, 0.68f, 1.0f};

    // A locked button keeps its old text, hidden.
    void InitLevel(int id);
    // Whether this is the level the player is at; the levels won are marked by InitLevel.
    void Mark(bool current);
    bool IsCurrent() const { return m_current; }
    bool IsDone() const { return m_done; }
    int Stars() const { return m_starCount; }
    // Bound to the button: sends "SelectLevel" with m_id.
    void OnSelect();
    // Every tap on the button, the locked ones too (those shake).
    void OnPointerClick(const engine::PointerEventData& eventData) override;
    bool IsShaking() const { return m_displaced; }
    // A shake cut short by the panel closing puts the button back in its place.
    void OnDisable() override;

private:
    void ApplyColors();
    engine::Routine CrontabShake();

    bool m_current = false;
    bool m_done = false;
    int m_starCount = 0;
    bool m_baseTaken = false;
    glm::vec4 m_baseNormal{1.0f};
    glm::vec4 m_basePressed{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 m_baseDisabled{0.78f, 0.78f, 0.78f, 0.5f};
    engine::RoutineHandle m_shaking;
    glm::vec2 m_restPosition{0.0f};
    bool m_displaced = false;
};

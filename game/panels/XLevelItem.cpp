/*
 * Shows one level's state on its button and answers taps on it. InitLevel and Mark each store
 * their part of the state and end in ApplyColors, which works out the marks and tint from both. A
 * tap on a playable level goes out through OnSelect, while OnPointerClick handles only a button
 * that is not interactable. CrontabShake and OnDisable share m_restPosition and m_displaced, so a
 * shake cut short can be undone.
 */
#include "game/panels/XLevelItem.h"

#include <cmath>
#include <string>

#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "framework/log/XLog.h"
#include "game/model/XModelGame.h"
#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XLevelItem);

namespace {
// 0.35 s at 14 swings a second gives about 4.9 swings.
constexpr float kShakeTime = 0.35f;
constexpr float kShakeWidth = 12.0f;  // canvas units
constexpr float kShakesPerSecond = 14.0f;
}  // namespace

void XLevelItem::Reflect(engine::TypeBuilder<XLevelItem>& type) {
    type.Field("m_id", &XLevelItem::m_id)
        .Required("m_button", &XLevelItem::m_button, "the tile's Button")
        .Required("m_idText", &XLevelItem::m_idText, "the Text that shows the level's number")
        .Required("m_lock", &XLevelItem::m_lock, "the lock picture's object")
        .Field("m_currentMark", &XLevelItem::m_currentMark)
        .Field("m_doneMark", &XLevelItem::m_doneMark)
        .Field("m_currentColor", &XLevelItem::m_currentColor)
        .Field("m_doneColor", &XLevelItem::m_doneColor)
        .Field("m_stars", &XLevelItem::m_stars)
        .Method("OnSelect", &XLevelItem::OnSelect);
}

void XLevelItem::InitLevel(int id) {
    m_id = id;
    const auto& model = XGame::GetModel<XModelGame>();
    // LastLevelID itself is playable: if it is 5, level 5 opens and level 6 is locked.
    const bool playable = id <= model.LastLevelID();
    if (m_idText) {
        m_idText->GetGameObject().SetActive(playable);
        if (playable) m_idText->SetText(std::to_string(id));
    }
    if (m_lock) m_lock->SetActive(!playable);
    if (m_button) m_button->SetInteractable(playable);
    m_done = model.IsLevelDone(id);
    m_starCount = model.Record(id).stars;
    for (size_t i = 0; i < m_stars.size(); ++i) {
        engine::Image* star = m_stars[i].Get();
        if (!star) continue;
        star->GetGameObject().SetActive(playable && m_starCount > 0);
        // With 2 stars earned, indices 0 and 1 are lit and index 2 is dimmed.
        star->SetColor(static_cast<int>(i) < m_starCount ? glm::vec4(1.0f, 0.85f, 0.3f, 1.0f)
                                                         : glm::vec4(0.3f, 0.3f, 0.42f, 0.8f));
    }
    // m_current is still what the last Mark set, so reusing the tile for another id needs a new
    // Mark too.
    ApplyColors();
}

void XLevelItem::Mark(bool current) {
    m_current = current;
    ApplyColors();
}

void XLevelItem::ApplyColors() {
    if (m_currentMark) m_currentMark->SetActive(m_current);
    // A level won keeps its star when it is the current one too (after the ending the
    // current level is one already won).
    if (m_doneMark) m_doneMark->SetActive(m_done);
    if (!m_button) return;
    // The button's own colours are read once, before the first SetColors. Read again later they
    // would already be tinted, and each call would darken them further: a green of 0.82 would
    // become 0.67.
    if (!m_baseTaken) {
        m_baseNormal = m_button->NormalColor();
        m_basePressed = m_button->PressedColor();
        m_baseDisabled = m_button->DisabledColor();
        m_baseTaken = true;
    }
    // Current wins over done, and white leaves the colours unchanged. The disabled colour is never
    // tinted.
    const glm::vec4 tint = m_current ? m_currentColor : m_done ? m_doneColor : glm::vec4(1.0f);
    m_button->SetColors(m_baseNormal * tint, m_basePressed * tint, m_baseDisabled);
}

void XLevelItem::OnSelect() {
    XGame::Controller().SendEvent("SelectLevel", m_id);
}

void XLevelItem::OnPointerClick(const engine::PointerEventData&) {
    if (!m_button || m_button->Interactable()) return;
    if (XGame::GetModel<XModelGame>().IsOpenSound())
        XGame::Controller().SendEvent("PlayEffect", std::string("Fail"));
    // A second shake started midway would take the shifted position as the rest position and leave
    // the button off its place.
    if (!m_displaced) m_shaking = StartRoutine(CrontabShake());
}

void XLevelItem::OnDisable() {
    if (!m_displaced) return;
    // Stopped before the position is restored, so the routine cannot move the button again.
    if (m_shaking.IsRunning()) StopRoutine(m_shaking);
    if (auto* rect = GetComponent<engine::RectTransform>())
        rect->SetAnchoredPosition(m_restPosition);
    m_displaced = false;
}

engine::Routine XLevelItem::CrontabShake() {
    auto* rect = GetComponent<engine::RectTransform>();
    if (!rect) co_return;
    // Tested before each use, since the loop waits a frame between moves.
    const engine::Ref<engine::RectTransform> shaken(rect);
    m_restPosition = rect->AnchoredPosition();
    m_displaced = true;
    for (float t = 0.0f; t < kShakeTime; t += engine::Time::Current().DeltaTime()) {
        // The swing shrinks linearly: halfway, at t = 0.175, fade is 0.5 and the button moves at
        // most 6 units.
        const float fade = 1.0f - t / kShakeTime;
        const float x = kShakeWidth * fade * std::sin(t * kShakesPerSecond * 6.2831853f);
        if (shaken) shaken->SetAnchoredPosition(m_restPosition + glm::vec2(x, 0.0f));
        co_await engine::NextFrame{};
    }
    // The last frame's offset is rarely zero, so the exact rest position is set before m_displaced
    // allows another shake.
    if (shaken) shaken->SetAnchoredPosition(m_restPosition);
    m_displaced = false;
}

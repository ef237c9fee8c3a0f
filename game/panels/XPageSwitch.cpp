/*
 * Routes the first display and both arrow handlers through ShowPage, which clamps the index and
 * then rewrites the state of the pages, the arrows and the label. Nothing depends on which page
 * was shown before, so calling it again with the same index sets the same state.
 */
#include "game/panels/XPageSwitch.h"

#include <algorithm>
#include <string>

#include "engine/ui/CanvasGroup.h"
#include "framework/log/XLog.h"

ENGINE_REGISTER_COMPONENT(XPageSwitch);

void XPageSwitch::Reflect(engine::TypeBuilder<XPageSwitch>& type) {
    type.Required("m_pages", &XPageSwitch::m_pages, "the list of page objects to page through")
        .Field("m_prev", &XPageSwitch::m_prev)
        .Field("m_next", &XPageSwitch::m_next)
        .Field("m_pageText", &XPageSwitch::m_pageText)
        .Method("OnPrevPage", &XPageSwitch::OnPrevPage)
        .Method("OnNextPage", &XPageSwitch::OnNextPage);
}

void XPageSwitch::Awake() {
    ShowPage(0);
}

void XPageSwitch::OnPrevPage() {
    ShowPage(m_current - 1);
}

void XPageSwitch::OnNextPage() {
    ShowPage(m_current + 1);
}

void XPageSwitch::ShowPage(int index) {
    const int count = static_cast<int>(m_pages.size());
    // With no pages the upper bound would be -1, which std::clamp does not allow, so it is held at
    // 0. With 3 pages, index 3 becomes 2 and index -1 becomes 0.
    m_current = std::clamp(index, 0, std::max(0, count - 1));
    for (int i = 0; i < count; ++i) {
        engine::GameObject* page = m_pages[i].Get();
        if (!page) continue;
        auto* group = page->GetComponent<engine::CanvasGroup>();
        if (!group) group = &page->AddComponent<engine::CanvasGroup>();
        const bool shown = i == m_current;
        group->SetAlpha(shown ? 1.0f : 0.0f);
        group->SetInteractable(shown);
        group->SetBlocksRaycasts(shown);
    }
    if (m_prev) m_prev->SetActive(m_current > 0);
    if (m_next) m_next->SetActive(m_current + 1 < count);
    if (m_pageText)
        m_pageText->SetText(std::to_string(m_current + 1) + " / " +
                            std::to_string(std::max(1, count)));
}

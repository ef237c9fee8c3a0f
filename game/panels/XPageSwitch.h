#pragma once
// Shows one page of a paged list at a time, with buttons to the previous and next page and
// a "2 / 3" label. Hidden pages stay active but see-through and untouchable (a CanvasGroup
// on each page), so that components on them wake and count their children even while
// their page is not shown. The first page shows until the player turns it.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"

class XPageSwitch : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XPageSwitch>& type);

    std::vector<engine::Ref<engine::GameObject>> m_pages;
    // Hidden on the first and the last page respectively; both with a single page.
    engine::Ref<engine::GameObject> m_prev;
    engine::Ref<engine::GameObject> m_next;
    engine::Ref<engine::Text> m_pageText;

    void Awake() override;

    // Button handlers, bound by the scene data.
    void OnPrevPage();
    void OnNextPage();

    int CurrentPage() const { return m_current; }
    void ShowPage(int index);

private:
    int m_current = 0;
};

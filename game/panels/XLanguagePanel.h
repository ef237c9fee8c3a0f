#pragma once
// "LanguagePanel": the languages the game offers, each written in its own language and
// font, the current one marked, after a row that follows the device's language. Pushed
// over the start panel or the game panel; choosing a row stores the choice, turns every
// label to it at once and closes the list. Back closes it too.
//
// The scene holds the device's row (m_deviceItem) and one language row (m_item); the panel
// copies the latter for every further language when it first opens, in the order of
// XGame::Languages(). Rows fill columns of m_rows from the first row's place (the device's
// row's, else m_item's), by m_rowStep and m_columnStep; on a landscape canvas, columns of
// m_landscapeRows from m_landscapeOrigin.

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/TypeRegistry.h"
#include "framework/ui/XView.h"
#include "game/panels/XLanguageItem.h"

class XLanguagePanel : public Corvel::XView {
public:
    static void Reflect(engine::TypeBuilder<XLanguagePanel>& type);

    // Scene data.
    engine::Ref<XLanguageItem> m_deviceItem;
    engine::Ref<XLanguageItem> m_item;
    glm::vec2 m_rowStep{0.0f, -90.0f};     // canvas units from one row to the next
    glm::vec2 m_columnStep{300.0f, 0.0f};  // and from one column to the next
    int m_rows = 6;
    glm::vec2 m_landscapeOrigin{0.0f};
    glm::vec2 m_landscapeRowStep{0.0f, -90.0f};
    glm::vec2 m_landscapeColumnStep{300.0f, 0.0f};
    int m_landscapeRows = 4;

    void Init() override;
    void OnEnter(const std::shared_ptr<Corvel::XContext>& context) override;

    // Bound to the close button.
    void OnClose();
    // Back closes the list, as its close button does.
    bool OnBack(const std::shared_ptr<Corvel::XContext>& context) override;

    const std::vector<engine::Ref<XLanguageItem>>& Items() const { return m_items; }

private:
    std::vector<engine::Ref<XLanguageItem>> m_items;
};

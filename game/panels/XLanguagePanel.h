#pragma once
// "LanguagePanel": the languages the game offers, each written in its own language and
// font, the current one marked. Pushed over the game panel from the settings group;
// choosing a language stores it, turns every label to it at once and closes the list.
// Back closes it too.
//
// The scene holds one row (m_item); the panel copies it for every further language when it
// first opens, in the order of XGame::Languages(), m_rows rows to a column.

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
    engine::Ref<XLanguageItem> m_item;
    glm::vec2 m_rowStep{0.0f, -90.0f};     // canvas units from one row to the next
    glm::vec2 m_columnStep{300.0f, 0.0f};  // and from one column to the next
    int m_rows = 6;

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

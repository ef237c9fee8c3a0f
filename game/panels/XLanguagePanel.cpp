/*
 * Builds the language rows once in Init and moves the mark among them on every OnEnter. Init
 * places the device's row, then one row per language, and collects them in m_items, which OnEnter
 * walks. The close button and Back both end in OnClose, which pops the view.
 */
#include "game/panels/XLanguagePanel.h"

#include "engine/core/GameObject.h"
#include "engine/resources/Template.h"
#include "engine/ui/RectTransform.h"
#include "framework/log/XLog.h"
#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XLanguagePanel);

void XLanguagePanel::Reflect(engine::TypeBuilder<XLanguagePanel>& type) {
    type.Base<Corvel::XView>()
        .Field("m_deviceItem", &XLanguagePanel::m_deviceItem)
        .Field("m_item", &XLanguagePanel::m_item)
        .Field("m_rowStep", &XLanguagePanel::m_rowStep)
        .Field("m_columnStep", &XLanguagePanel::m_columnStep)
        .Field("m_rows", &XLanguagePanel::m_rows)
        .Field("m_landscapeOrigin", &XLanguagePanel::m_landscapeOrigin)
        .Field("m_landscapeRowStep", &XLanguagePanel::m_landscapeRowStep)
        .Field("m_landscapeColumnStep", &XLanguagePanel::m_landscapeColumnStep)
        .Field("m_landscapeRows", &XLanguagePanel::m_landscapeRows)
        .Method("OnClose", &XLanguagePanel::OnClose);
}

void XLanguagePanel::Init() {
    XView::Init();
    // Returning here leaves m_items empty, the device's row included, so OnEnter has nothing to
    // mark.
    if (!m_item) {
        Corvel::XLog::Error(this, "{0}",
                            "XLanguagePanel on \"" + GetGameObject().Name() +
                                "\" has no m_item, so it lists no language; set it to the "
                                "list's first row");
        return;
    }
    const std::vector<Corvel::ELanguage>& languages = XGame::Languages();
    engine::GameObject& first = m_item->GetGameObject();
    // The first row's place starts the columns: the device's row when there is one.
    auto* rect = (m_deviceItem ? m_deviceItem->GetGameObject() : first)
                     .GetComponent<engine::RectTransform>();
    // Copied before any row moves, because place() repositions the very row it is read from.
    // Without a RectTransform the columns start at zero.
    const glm::vec2 origin = rect ? rect->AnchoredPosition() : glm::vec2(0.0f);
    // Rows fill a column before the next column starts; the device's row comes first.
    int slot = 0;
    auto place = [&](engine::GameObject& row) {
        // At least one row per column, since both counts are divisors below.
        const int rows = m_rows > 0 ? m_rows : 1;
        const int landscapeRows = m_landscapeRows > 0 ? m_landscapeRows : 1;
        if (auto* at = row.GetComponent<engine::RectTransform>()) {
            // With 6 rows and 4 landscape rows, slot 7 is column 1, row 1 in portrait, so the
            // default steps put it at origin + (300, -90). In landscape it is column 1, row 3, at
            // m_landscapeOrigin + (300, -270).
            const int column = slot / rows, landscapeColumn = slot / landscapeRows;
            at->SetAnchoredPosition(origin + m_rowStep * float(slot % rows) +
                                    m_columnStep * float(column));
            at->SetLandscapeAnchoredPosition(m_landscapeOrigin +
                                             m_landscapeRowStep * float(slot % landscapeRows) +
                                             m_landscapeColumnStep * float(landscapeColumn));
        }
        // Counted even for a row that has no RectTransform, which leaves its place empty.
        ++slot;
    };
    if (m_deviceItem) {
        place(m_deviceItem->GetGameObject());
        m_items.push_back(m_deviceItem);
    }
    for (size_t i = 0; i < languages.size(); ++i) {
        // The first language uses the scene's own row, so n languages need n - 1 clones. A clone
        // copies a row already set up for the first language, hence the new name, place and
        // language below.
        engine::GameObject& row =
            i == 0 ? first : engine::Clone(first, first.GetTransform().Parent());
        row.SetName(std::string("Language") + engine::LanguageName(languages[i]));
        place(row);
        if (auto* item = row.GetComponent<XLanguageItem>()) {
            item->SetLanguage(languages[i]);
            m_items.emplace_back(item);
        }
    }
}

void XLanguagePanel::OnEnter(const std::shared_ptr<Corvel::XContext>& context) {
    XView::OnEnter(context);
    auto* il8n = XGame::Il18Manager();
    // Without a manager English counts as current and the device's row stays unmarked.
    const Corvel::ELanguage current = il8n ? il8n->Language() : Corvel::ELanguage::English;
    const bool followsDevice = il8n && il8n->FollowsDevice();
    // While the device is followed only its row is marked, not the row of the language it resolves
    // to.
    for (const auto& item : m_items)
        if (item)
            item->SetCurrent(item->m_followsDevice ? followsDevice
                                                   : !followsDevice && item->Language() == current);
}

void XLanguagePanel::OnClose() {
    if (auto* ui = XGame::UIManager()) ui->Pop();
}

bool XLanguagePanel::OnBack(const std::shared_ptr<Corvel::XContext>& /*context*/) {
    OnClose();
    return true;
}

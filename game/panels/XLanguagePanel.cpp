#include "game/panels/XLanguagePanel.h"

#include "engine/core/GameObject.h"
#include "engine/resources/Template.h"
#include "engine/ui/RectTransform.h"
#include "framework/log/XLog.h"
#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XLanguagePanel);

void XLanguagePanel::Reflect(engine::TypeBuilder<XLanguagePanel>& type) {
    type.Base<Corvel::XView>()
        .Field("m_item", &XLanguagePanel::m_item)
        .Field("m_rowStep", &XLanguagePanel::m_rowStep)
        .Field("m_columnStep", &XLanguagePanel::m_columnStep)
        .Field("m_rows", &XLanguagePanel::m_rows)
        .Method("OnClose", &XLanguagePanel::OnClose);
}

void XLanguagePanel::Init() {
    XView::Init();
    if (!m_item) {
        Corvel::XLog::Error(this, "{0}",
                            "XLanguagePanel on \"" + GetGameObject().Name() +
                                "\" has no m_item, so it lists no language; set it to the "
                                "list's first row");
        return;
    }
    const std::vector<Corvel::ELanguage>& languages = XGame::Languages();
    engine::GameObject& first = m_item->GetGameObject();
    auto* rect = first.GetComponent<engine::RectTransform>();
    const glm::vec2 origin = rect ? rect->AnchoredPosition() : glm::vec2(0.0f);
    const int rows = m_rows > 0 ? m_rows : 1;
    for (size_t i = 0; i < languages.size(); ++i) {
        engine::GameObject& row =
            i == 0 ? first : engine::Clone(first, first.GetTransform().Parent());
        row.SetName(std::string("Language") + engine::LanguageName(languages[i]));
        // Rows fill a column before the next column starts.
        const int rowIndex = int(i) % rows;
        const int columnIndex = int(i) / rows;
        if (auto* place = row.GetComponent<engine::RectTransform>())
            place->SetAnchoredPosition(origin + m_rowStep * float(rowIndex) +
                                       m_columnStep * float(columnIndex));
        if (auto* item = row.GetComponent<XLanguageItem>()) {
            item->SetLanguage(languages[i]);
            m_items.emplace_back(item);
        }
    }
}

void XLanguagePanel::OnEnter(const std::shared_ptr<Corvel::XContext>& context) {
    XView::OnEnter(context);
    const Corvel::ELanguage current =
        XGame::Il18Manager() ? XGame::Il18Manager()->Language() : Corvel::ELanguage::English;
    for (const auto& item : m_items)
        if (item) item->SetCurrent(item->Language() == current);
}

void XLanguagePanel::OnClose() {
    if (auto* ui = XGame::UIManager()) ui->Pop();
}

bool XLanguagePanel::OnBack(const std::shared_ptr<Corvel::XContext>& /*context*/) {
    OnClose();
    return true;
}

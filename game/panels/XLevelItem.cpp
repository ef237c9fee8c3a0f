#include "game/panels/XLevelItem.h"

#include <string>

#include "framework/log/XLog.h"
#include "game/model/XModelGame.h"
#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XLevelItem);

void XLevelItem::Reflect(engine::TypeBuilder<XLevelItem>& type) {
    type.Field("m_id", &XLevelItem::m_id)
        .Field("m_button", &XLevelItem::m_button)
        .Field("m_idText", &XLevelItem::m_idText)
        .Field("m_lock", &XLevelItem::m_lock)
        .Method("OnSelect", &XLevelItem::OnSelect);
}

void XLevelItem::InitLevel(int id) {
    m_id = id;
    if (!m_button || !m_idText || !m_lock)
        Corvel::XLog::Error(this, "{0}",
                            "XLevelItem on \"" + GetGameObject().Name() +
                                "\" lacks m_button, m_idText or m_lock, so level " +
                                std::to_string(id) +
                                " may show wrongly; set all three in the scene data");
    const bool playable = id <= XGame::GetModel<XModelGame>().LastLevelID();
    if (m_idText) {
        m_idText->GetGameObject().SetActive(playable);
        if (playable) m_idText->SetText(std::to_string(id));
    }
    if (m_lock) m_lock->SetActive(!playable);
    if (m_button) m_button->SetInteractable(playable);
}

void XLevelItem::OnSelect() {
    XGame::Controller().SendEvent("SelectLevel", m_id);
}

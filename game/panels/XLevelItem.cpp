#include "game/panels/XLevelItem.h"

#include <string>

#include "framework/log/XLog.h"
#include "game/model/XModelGame.h"
#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XLevelItem);

void XLevelItem::Reflect(engine::TypeBuilder<XLevelItem>& type) {
    type.Field("m_id", &XLevelItem::m_id)
        .Required("m_button", &XLevelItem::m_button, "the tile's Button")
        .Required("m_idText", &XLevelItem::m_idText, "the Text that shows the level's number")
        .Required("m_lock", &XLevelItem::m_lock, "the lock picture's object")
        .Method("OnSelect", &XLevelItem::OnSelect);
}

void XLevelItem::InitLevel(int id) {
    m_id = id;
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

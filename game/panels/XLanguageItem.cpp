/*
 * Holds one row's language and passes the player's choice on. SetLanguage gives the row its
 * language and refreshes its label, SetCurrent shows or hides the mark, and OnSelect hands the
 * choice to the language manager, then pops a view. A row with m_followsDevice set never reads
 * m_language when chosen, so it needs no SetLanguage call.
 */
#include "game/panels/XLanguageItem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "framework/log/XLog.h"
#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XLanguageItem);

namespace {
// The player's choice in the language list: a language's name, or "device" for the row
// that gives the choice back to the device.
const engine::TraceEvent kLanguageChosen("language.chosen");
}  // namespace

void XLanguageItem::Reflect(engine::TypeBuilder<XLanguageItem>& type) {
    type.Field("m_label", &XLanguageItem::m_label)
        .Field("m_mark", &XLanguageItem::m_mark)
        .Field("m_followsDevice", &XLanguageItem::m_followsDevice)
        .Method("OnSelect", &XLanguageItem::OnSelect);
}

void XLanguageItem::SetLanguage(Corvel::ELanguage language) {
    // Stored before the label check, so a row without a label still chooses the right language.
    m_language = language;
    if (!m_label) {
        Corvel::XLog::Error(this, "{0}",
                            "XLanguageItem on \"" + GetGameObject().Name() +
                                "\" has no m_label, so the language's name does not show; set it "
                                "to the row's XI18NLabel");
        return;
    }
    // The label must know its language before the refresh on the next line.
    m_label->m_language = engine::LanguageName(language);
    m_label->OnChangeLanguage(Corvel::XEventParams{});
}

void XLanguageItem::SetCurrent(bool current) {
    if (m_mark) m_mark->SetEnabled(current);
}

void XLanguageItem::OnSelect() {
    auto* il8n = XGame::Il18Manager();
    // Without a manager nothing is emitted and the list stays open.
    if (!il8n) {
        Corvel::XLog::Error(this, "{0}",
                            "XLanguageItem found no XIl8NManager, so the language cannot change; "
                            "register the managers at start-up");
        return;
    }
    if (m_followsDevice) {
        Corvel::XLog::Debug(this, "{0}", "ChangeLanguage : the device's");
        kLanguageChosen.Emit({{"language", "device"}});
        il8n->FollowDevice();
    } else {
        Corvel::XLog::Debug(this, "ChangeLanguage : {0}", engine::LanguageName(m_language));
        kLanguageChosen.Emit({{"language", engine::LanguageName(m_language)}});
        il8n->ChangeLanguage(m_language);
    }
    // Popped last, even when the chosen language was already current.
    if (auto* ui = XGame::UIManager()) ui->Pop();
}

/*
 * Keeps the caption of the Text on the label's own object in step with the language tables.
 * Enabling, starting, the "OnChangeLanguage" event, SetCount and SetValue all lead to
 * OnChangeLanguage, which rebuilds the whole caption from the label's fields and ignores the
 * event's parameters. The facade and the manager are looked up afresh at each call and not kept,
 * so a refresh works with whatever is registered at that moment.
 */
#include "framework/il8n/XI18NLabel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/ui/Text.h"
#include "framework/core/XFacade.h"
#include "framework/il8n/XIl8N.h"
#include "framework/il8n/XIl8NManager.h"
#include "framework/log/XLog.h"

namespace Corvel {

ENGINE_REGISTER_COMPONENT(XI18NLabel);

namespace {
// A label's text set from the language tables, as shown.
const engine::TraceEvent kLabel("label");
}  // namespace

void XI18NLabel::Reflect(engine::TypeBuilder<XI18NLabel>& type) {
    type.Field("m_key", &XI18NLabel::m_key)
        .Field("m_language", &XI18NLabel::m_language)
        .Field("m_valueByCode", &XI18NLabel::m_valueByCode);
}

// A panel that opens during a frame is drawn at that frame's end, before Start runs:
// the text goes in as the label is enabled, so no frame shows an empty caption. Start
// still reports what is missing.
void XI18NLabel::OnEnable() {
    XFacade* facade = XFacade::Current();
    // OnChangeLanguage logs an error for a missing Text or manager, so those cases stop here and
    // are left to Start, or they would be reported twice. An empty key leaves the Text as it is
    // until Start.
    if (m_key.empty() || !GetComponent<engine::Text>() || !facade ||
        !facade->GetManager<XIl8NManager>())
        return;
    OnChangeLanguage(XEventParams{});
}

void XI18NLabel::Start() {
    // The refresh comes before the controller check, so a label that cannot subscribe still shows
    // its text once.
    OnChangeLanguage(XEventParams{});
    XFacade* facade = XFacade::Current();
    if (!facade || !facade->Controller()) {
        XLog::Error(this,
                    "XI18NLabel on {0} found no framework controller; it will not follow "
                    "language changes. Start the facade before the first frame.",
                    GetGameObject().Name());
        return;
    }
    m_events.Register(*facade->Controller(), "OnChangeLanguage",
                      XEventHandler(this, &XI18NLabel::OnChangeLanguage));
}

void XI18NLabel::OnDestroy() {
    m_events.RemoveAll();
}

void XI18NLabel::OnChangeLanguage(const XEventParams& /*params*/) {
    auto* label = GetComponent<engine::Text>();
    if (!label) {
        XLog::Error(this,
                    "XI18NLabel on {0} has no Text to show \"{1}\" in; add a Text component "
                    "to the same object",
                    GetGameObject().Name(), m_key);
        return;
    }
    XFacade* facade = XFacade::Current();
    XIl8NManager* il8n = facade ? facade->GetManager<XIl8NManager>() : nullptr;
    if (!il8n) {
        XLog::Error(this,
                    "XI18NLabel on {0} found no XIl8NManager; register the managers before "
                    "the first frame",
                    GetGameObject().Name());
        return;
    }
    ELanguage language = il8n->Language();
    if (!m_language.empty()) {
        // A name that does not read leaves `language` at the current one: the error is logged and
        // the label still gets a text and a font.
        if (std::optional<ELanguage> named = engine::LanguageFromName(m_language))
            language = *named;
        else
            XLog::Error(this,
                        "XI18NLabel on {0} names the language \"{1}\", which does not exist; "
                        "write a language's name as in il8n/ (German, ChineseSimplified)",
                        GetGameObject().Name(), m_language);
    }
    // The order decides what is shown: a count outranks a value, and a value outranks
    // m_valueByCode, so the blank lasts only until SetValue. After SetCount(2) the 2 both picks
    // the plural form and fills "{0}".
    if (m_count)
        label->SetText(il8n->PluralByKey(m_key, *m_count));
    else if (m_value)
        label->SetText(il8n->GetValueByKey(m_key, *m_value));
    else if (m_valueByCode)
        label->SetText({});
    else if (!m_language.empty())
        label->SetText(il8n->ValueByKeyIn(language, m_key));
    else
        label->SetText(il8n->GetValueByKey(m_key));
    label->SetFont(il8n->FontOf(language));
    XLog::Debug(this, "Label {0} : {1}", m_key, XIl8N::Clip(label->GetText()));
    kLabel.Emit({{"key", m_key}, {"text", label->GetText()}});
}

void XI18NLabel::SetCount(int64_t count) {
    // Nothing clears the count again, so from here on each refresh takes the plural branch, even
    // after a SetValue.
    m_count = count;
    OnChangeLanguage(XEventParams{});
}

void XI18NLabel::SetValue(int64_t value) {
    m_value = value;
    OnChangeLanguage(XEventParams{});
}

bool XI18NLabel::SetValueOn(engine::Component& text, int64_t value) {
    auto* label = text.GetComponent<XI18NLabel>();
    if (!label) return false;
    label->SetValue(value);
    return true;
}

void XI18NLabel::SetCountUnder(engine::GameObject& root, const std::string& key, int64_t count) {
    // Keys are compared whole: "PiecesLeft" does not reach a label whose key is "PiecesLeft[one]".
    for (XI18NLabel* label : root.GetComponentsInChildren<XI18NLabel>(true))
        if (label->m_key == key) label->SetCount(count);
}

}  // namespace Corvel

#include "game/panels/XSelectLevelPanel.h"

#include "engine/core/GameObject.h"
#include "framework/log/XLog.h"
#include "game/model/XModelGame.h"
#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XSelectLevelPanel);

void XSelectLevelPanel::Reflect(engine::TypeBuilder<XSelectLevelPanel>& type) {
    type.Base<Corvel::XView>()
        .Required("m_starGroup", &XSelectLevelPanel::m_starGroup, "the panel's star group")
        .Field("m_pages", &XSelectLevelPanel::m_pages)
        .Method("OnClose", &XSelectLevelPanel::OnClose);
}

void XSelectLevelPanel::Init() {
    XView::Init();
    m_events.Register(XGame::Controller(), "SelectLevel",
                      Corvel::XEventHandler(this, &XSelectLevelPanel::OnSelectLevel));
}

void XSelectLevelPanel::OnEnter(const std::shared_ptr<Corvel::XContext>& context) {
    XView::OnEnter(context);
    if (m_starGroup) m_starGroup->Open();
    int next = 1;
    for (const auto& page : m_pages) {
        if (!page) continue;
        page->InitLevel(next);
        next += page->ItemCount();
    }
}

void XSelectLevelPanel::OnSelectLevel(const Corvel::XEventParams& args) {
    const int level = args.GetArgv<int>(0);
    auto* ui = XGame::UIManager();
    if (!ui) return;
    ui->Pop();
    XGame::GetModel<XModelGame>().CurrentLevelID = level;
    ui->PopAndPush("GamePanel");
}

void XSelectLevelPanel::OnClose() {
    if (auto* ui = XGame::UIManager()) ui->Pop();
}

void XSelectLevelPanel::OnDestroy() {
    m_events.RemoveAll();
}

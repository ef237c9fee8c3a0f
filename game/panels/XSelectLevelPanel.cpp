/*
 * Numbers the level buttons across the pages, marks the one the player is at and turns the pager
 * to it on each entry. Relayout and ShowPageOf walk m_pages in the same way, adding up
 * ItemCount(), and must keep doing so to agree on which page holds a level. Two controller events
 * drive the rest: a chosen level leads to the game panel, a changed level renews the layout.
 */
#include "game/panels/XSelectLevelPanel.h"

#include "engine/core/GameObject.h"
#include "framework/core/XFacade.h"
#include "framework/log/XLog.h"
#include "game/model/XModelGame.h"
#include "game/panels/XPageSwitch.h"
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
    m_events.Register(XGame::Controller(), "ChangeLevel",
                      Corvel::XEventHandler(this, &XSelectLevelPanel::OnChangeLevel));
}

void XSelectLevelPanel::OnEnter(const std::shared_ptr<Corvel::XContext>& context) {
    XView::OnEnter(context);
    if (m_starGroup) m_starGroup->Open();
    Relayout();
    ShowPageOf(PlayerLevel());
}

int XSelectLevelPanel::PlayerLevel() {
    auto& model = XGame::GetModel<XModelGame>();
    auto* ui = XGame::UIManager();
    // From the start panel the player is at the level Play would start.
    const bool playing =
        ui && (ui->IsOpen("GamePanel") || ui->IsOpen("GameOverPanel") || ui->IsOpen("EndingPanel"));
    return playing ? model.PlayingLevelID() : model.LastLevelID();
}

void XSelectLevelPanel::Relayout() {
    const int current = PlayerLevel();
    // Numbering starts at 1 and runs on across pages: after a page of 20 buttons the next begins
    // at 21. A null page takes up no numbers.
    int next = 1;
    for (const auto& page : m_pages) {
        if (!page) continue;
        page->InitLevel(next);
        for (const auto& item : page->Items())
            if (item) item->Mark(item->m_id == current);
        next += page->ItemCount();
    }
}

void XSelectLevelPanel::ShowPageOf(int levelId) {
    auto* pager = GetGameObject().GetComponentInChildren<XPageSwitch>(true);
    if (!pager) return;
    int first = 1;
    for (const auto& page : m_pages) {
        if (!page) continue;
        // With two pages of 20 buttons, level 25 fails 1 to 20 and matches 21 to 40. A level
        // beyond the last page matches nothing, and the pager stays where it is.
        if (levelId >= first && levelId < first + page->ItemCount()) {
            // The pager has its own list of page objects, so the index is found by comparing
            // objects rather than taken from the position in m_pages.
            const auto& shown = pager->m_pages;
            for (size_t i = 0; i < shown.size(); ++i)
                if (shown[i].Get() == &page->GetGameObject()) pager->ShowPage(int(i));
            return;
        }
        first += page->ItemCount();
    }
}

void XSelectLevelPanel::OnChangeLevel(const Corvel::XEventParams&) {
    // The handler is registered from Init to OnDestroy, so the event also arrives while the panel
    // is closed.
    if (auto* ui = XGame::UIManager(); ui && ui->IsOpen("SelectLevelPanel")) Relayout();
}

bool XSelectLevelPanel::OnBack(const std::shared_ptr<Corvel::XContext>& /*context*/) {
    OnClose();
    return true;
}

void XSelectLevelPanel::OnSelectLevel(const Corvel::XEventParams& args) {
    const int level = args.GetArgv<int>(0);
    if (!IsFront()) return;
    auto* ui = XGame::UIManager();
    if (!ui) return;
    // Takes this panel off first, so that PopAndPush below replaces the panel underneath it. The
    // level goes into the model before the game panel is pushed.
    ui->Pop();
    XGame::GetModel<XModelGame>().CurrentLevelID = level;
    ui->PopAndPush("GamePanel");
}

void XSelectLevelPanel::OnClose() {
    if (!IsFront()) return;
    if (auto* ui = XGame::UIManager()) ui->Pop();
}

void XSelectLevelPanel::OnDestroy() {
    m_events.RemoveAll();
}

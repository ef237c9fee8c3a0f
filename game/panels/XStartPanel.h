#pragma once
// "StartPanel": the start screen over the loading panel, with start, level-selection and
// leaderboard buttons. Its first entry tells the loading panel which picture to show.

#include <memory>

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "framework/ui/XView.h"

class XStartPanel : public Corvel::XView {
public:
    static void Reflect(engine::TypeBuilder<XStartPanel>& type);

    void OnEnter(const std::shared_ptr<Corvel::XContext>& context) override;
    void OnResume(const std::shared_ptr<Corvel::XContext>& context) override;
    // The first screen: there is nowhere further back.
    bool OnBack(const std::shared_ptr<Corvel::XContext>& context) override;

    // Button handlers, bound by the scene data.
    void OnClickStart();
    void OnSelectLevel();
    void OnOpenRank();

    bool InitStart() const { return m_initStart; }

    // Optional: the stars earned over all levels, "12 / 84".
    engine::Ref<engine::Text> m_starTotal;

private:
    engine::Routine CrontabLog();
    engine::Routine CrontabMusic();
    void ShowStarTotal();

    bool m_initStart = false;
};

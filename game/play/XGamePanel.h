#pragma once
// The in-game panel ("GamePanel"): loads each level's map into the scene, passes taps to
// it, marks every tap, shows the pieces left, starts the level-1 hint, and reacts to a
// level's outcome by loading the next level or opening the game-over panel (the ending
// panel after the last level). A win is marked by a burst of stars at the landed pieces
// and a banner naming the level just won ("Level 1 complete!") with the next one below
// it, apart ("Next: Level 2"); neither moves the outcome's frame.
//
// The play area acts when the finger (or mouse button) goes down, so the moment of the
// drop is the moment of the touch, however long the finger rests; buttons act on release.
// A tap while the level slides in or out is refused and marked as refused.
//
// An outcome that comes while the panel is not in front (the level list open over it, or
// the panel on its way back in) waits until the panel is in front again; a new level
// entered meanwhile drops it.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"
#include "framework/cache/XCache.h"
#include "framework/core/XEventParams.h"
#include "framework/core/XEventSubscriptions.h"
#include "framework/ui/XView.h"
#include "game/play/XCircle.h"
#include "game/play/XMap.h"
#include "game/play/XStarBurst.h"

class XGamePanel : public Corvel::XView, public engine::PointerDownHandler {
public:
    static void Reflect(engine::TypeBuilder<XGamePanel>& type);

    engine::Ref<engine::Text> m_leftInfo;
    engine::Ref<engine::GameObject> m_setting;
    // Only cloned; it stays hidden.
    engine::Ref<XCircle> m_click;
    // Optional: the level's number ("Level 5"), and the banner shown on a win.
    engine::Ref<engine::Text> m_levelInfo;
    engine::Ref<engine::GameObject> m_banner;
    engine::Ref<engine::Text> m_bannerLevel;
    // Optional: the banner's caption, which names the level won.
    engine::Ref<engine::Text> m_bannerCaption;
    float m_bannerTime = 1.6f;
    // Optional: the stars that burst from the landed pieces on a win.
    engine::Ref<XStarBurst> m_burst;
    // Optional: the banner's stars, earned ones lit one after another, the rest dimmed.
    std::vector<engine::Ref<engine::Image>> m_bannerStars;
    // Optional: "Perfect!", called out in place of the next level's line on a three-star
    // win (the level's number shows at the top all the same).
    engine::Ref<engine::GameObject> m_bannerPerfect;

    void Init() override;
    void OnEnter(const std::shared_ptr<Corvel::XContext>& context) override;
    void OnResume(const std::shared_ptr<Corvel::XContext>& context) override;
    void OnDestroy() override;

    void OnPointerDown(const engine::PointerEventData& eventData) override;

    void OnClickSetting();
    void OnOpenRank();
    void OnClose();
    // Closes the settings group when it is open; otherwise back to the start panel.
    bool OnBack(const std::shared_ptr<Corvel::XContext>& context) override;

    void OnGameOver(const Corvel::XEventParams& args);
    void OnUpdateLeft(const Corvel::XEventParams& args);
    void OnDestroyMap(const Corvel::XEventParams& args);
    // Away (hidden, minimised, out of focus) the level waits where the player last saw it,
    // and with it everything else that moves; back, it goes on from there.
    void OnAppPause(const Corvel::XEventParams& args);
    void OnAppFocus(const Corvel::XEventParams& args);

    // The current level's map; nullptr while none is loaded.
    XMap* Map() const { return m_map.Get(); }
    // The outcome panel waiting for this panel to be in front again, if any.
    const std::shared_ptr<Corvel::XContext>& PendingOutcome() const { return m_pendingOutcome; }
    bool IsBannerShown() const { return m_banner && m_banner->ActiveSelf(); }
    // The stars the last win earned (0 before any win in this panel).
    int LastStars() const { return m_lastStars; }

private:
    static std::string LevelPath(int levelId);
    // Whether the level's template can be loaded; a missing one logs nothing.
    static bool IsLevelShipped(int levelId);
    void FailLevel(int levelId, const std::string& why);
    void LoadLevel(int levelId);
    engine::Routine CrontabLoadLevel(int levelId);
    void CrontabIntro();
    engine::Routine CrontabIntroWait();
    // Opens the panel that follows the level (game-over, ending) now, or once in front.
    void ShowOutcome(std::shared_ptr<Corvel::XContext> outcome);
    engine::Routine CrontabPendingOutcome();
    void ShowLevelNumber(int levelId);
    engine::Routine CrontabBanner(int wonLevel, int nextLevel, int stars);
    // The seconds since the level's map came in, whole.
    int SecondsPlayed() const;

    std::shared_ptr<Corvel::XCache<XCircle>> m_clicks;
    engine::Ref<XMap> m_map;
    // The map sliding out after a win, until it destroys itself.
    engine::Ref<XMap> m_leavingMap;
    bool m_isClick = true;
    Corvel::XEventSubscriptions m_events;
    std::shared_ptr<Corvel::XContext> m_pendingOutcome;
    engine::RoutineHandle m_bannerRoutine;
    double m_levelStart = 0.0;
    int m_lastStars = 0;
    glm::vec4 m_bannerNextColor{1.0f};
};

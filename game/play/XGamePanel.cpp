#include "game/play/XGamePanel.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/Platform.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/ObjectExtension.h"
#include "framework/core/XBundle.h"
#include "framework/core/XContext.h"
#include "framework/il8n/XI18NLabel.h"
#include "framework/log/XLog.h"
#include "framework/plugins/XPluginSDK.h"
#include "framework/ui/XUIManager.h"
#include "game/model/StarRule.h"
#include "game/model/XModelGame.h"
#include "game/startup/XGame.h"
#include "game/startup/XLeaderboardControls.h"

ENGINE_REGISTER_COMPONENT(XGamePanel);

namespace {
constexpr float kClickLifetime = 0.6f;

// A level's map in place (or the level that could not be), and a tap the panel itself did
// not hand to a map.
const engine::TraceEvent kLevelLoad("level.load");
const engine::TraceEvent kLevelFail("level.fail");
const engine::TraceEvent kTapRefused("tap.refused");
// A vibration asked of the device: the drop, a win, a loss.
const engine::TraceEvent kHaptic("haptic");
constexpr float kIntroWait = 3.0f;

// The feel of play on a phone, which the sound switch silences with the sounds: a short
// tick as the pieces drop, a light triple on a win, two long buzzes on a loss.
void Buzz(const char* what) {
    if (!XGame::GetModel<XModelGame>().IsOpenSound()) return;
    static const std::vector<int> kDrop{12}, kWin{30, 60, 30, 60, 60}, kLoss{160, 90, 160};
    const std::string_view name(what);
    engine::Vibrate(name == "drop" ? kDrop : name == "win" ? kWin : kLoss);
    kHaptic.Emit({{"what", what}});
}

// Where the won map's pieces came to rest: a landed piece is moved under its ground.
std::vector<glm::vec3> LandedPieces(const XMap& map) {
    std::vector<glm::vec3> points;
    for (const auto& group : map.ItemGroups()) {
        if (!group || !group->m_ground) continue;
        group->m_ground->GetTransform().ForEachChild([&](engine::Transform& piece) {
            if (piece.GetGameObject().GetComponent<engine::MeshRenderer>())
                points.push_back(piece.Position());
        });
    }
    return points;
}
// How each ground of the won map holds its landed pieces, for the stars.
std::vector<GroundLanding> GroundLandings(const XMap& map) {
    std::vector<GroundLanding> landings;
    for (const auto& group : map.ItemGroups()) {
        if (!group || !group->m_ground) continue;
        if (auto landing = StarRule::Measure(group->m_ground->GetGameObject()))
            landings.push_back(*landing);
    }
    return landings;
}
// Whether the piece that lost the level came to rest near its own ground: over it, or
// within half its width beside it (a wall's top, the ground's edge). Further off, the
// tap was a clear miss and the game-over card says so instead of "So close!".
bool FailedNearItsGround(const XMap& map) {
    for (const auto& group : map.ItemGroups()) {
        if (!group || group->ItemState != XItemGroup::EItemState::Destroy || !group->CanRun() ||
            !group->m_ground)
            continue;
        const engine::Transform& piece = group->GetTransform().GetChild(0);
        const float half = 0.5f * piece.LossyScale().x;
        float low = 1e30f, high = -1e30f;
        for (auto* renderer :
             group->m_ground->GetGameObject().GetComponentsInChildren<engine::MeshRenderer>(true)) {
            const glm::mat4 m = renderer->GetTransform().LocalToWorldMatrix();
            for (float side : {-0.5f, 0.5f}) {
                const float x = (m * glm::vec4(side, 0.0f, 0.0f, 1.0f)).x;
                low = std::min(low, x);
                high = std::max(high, x);
            }
        }
        if (high < low) return true;  // nothing drawn to compare with: say nothing harsh
        const float x = piece.Position().x;
        const float gap = std::max({low - (x + half), (x - half) - high, 0.0f});
        return gap <= half;
    }
    return true;
}
}  // namespace

void XGamePanel::Reflect(engine::TypeBuilder<XGamePanel>& type) {
    type.Base<Corvel::XView>()
        .Required("m_leftInfo", &XGamePanel::m_leftInfo, "the Text that counts the pieces left")
        .Required("m_setting", &XGamePanel::m_setting, "the settings overlay's object")
        .Required("m_click", &XGamePanel::m_click, "the full-screen Button that takes the tap")
        .Field("m_levelInfo", &XGamePanel::m_levelInfo)
        .Field("m_banner", &XGamePanel::m_banner)
        .Field("m_bannerLevel", &XGamePanel::m_bannerLevel)
        .Field("m_bannerCaption", &XGamePanel::m_bannerCaption)
        .Field("m_bannerTime", &XGamePanel::m_bannerTime)
        .Field("m_burst", &XGamePanel::m_burst)
        .Field("m_bannerStars", &XGamePanel::m_bannerStars)
        .Field("m_bannerPerfect", &XGamePanel::m_bannerPerfect)
        .Method("OnClickSetting", &XGamePanel::OnClickSetting)
        .Method("OnOpenRank", &XGamePanel::OnOpenRank)
        .Method("OnClose", &XGamePanel::OnClose);
}

void XGamePanel::Init() {
    XView::Init();
    // A banner cut short by the next win leaves its line hidden: the scene's colour is kept.
    if (m_bannerLevel) m_bannerNextColor = m_bannerLevel->Color();
    auto& controller = XGame::Controller();
    m_events.Register(controller, "GameOver", Corvel::XEventHandler(this, &XGamePanel::OnGameOver));
    m_events.Register(controller, "UpdateLeftCount",
                      Corvel::XEventHandler(this, &XGamePanel::OnUpdateLeft));
    m_events.Register(controller, "DestroyMap",
                      Corvel::XEventHandler(this, &XGamePanel::OnDestroyMap));
    m_events.Register(controller, "AppPause", Corvel::XEventHandler(this, &XGamePanel::OnAppPause));
    m_events.Register(controller, "AppFocus", Corvel::XEventHandler(this, &XGamePanel::OnAppFocus));

    Corvel::XCacheManager* caches = XGame::CacheManager();
    Corvel::ObjectExtension::Assert(this, caches != nullptr,
                                    "XGamePanel needs the cache manager: register XCacheManager "
                                    "before the panel is initialised.");
    engine::Ref<XCircle> click = m_click;
    m_clicks = caches->CreateCache<XCircle>(
        [click]() -> engine::GameObject* {
            if (!click) return nullptr;
            engine::Transform* parent = click->GetTransform().Parent();
            engine::GameObject& clone = engine::Clone(click->GetGameObject(), parent);
            clone.GetTransform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
            clone.GetTransform().SetLocalPosition(glm::vec3(0.0f));
            return &clone;
        },
        kClickLifetime);
}

void XGamePanel::OnDestroy() {
    m_events.RemoveAll();
    // A hold outlasting the panel would stop the world for good.
    if (engine::World::HasCurrent()) engine::Time::Current().SetHeld(false);
}

void XGamePanel::OnEnter(const std::shared_ptr<Corvel::XContext>& context) {
    XView::OnEnter(context);
    XLeaderboardControls::Apply(GetGameObject());
    // The level entered now replaces whatever the one before it came to.
    m_pendingOutcome.reset();
    if (m_banner) m_banner->SetActive(false);
    if (m_burst) m_burst->Stop();
    const int levelId = XGame::GetModel<XModelGame>().CurrentLevelID;
    LoadLevel(levelId);
    ShowLevelNumber(levelId);
    if (m_click) m_click->GetGameObject().SetActive(false);
    if (m_setting) m_setting->SetActive(false);
    OnUpdateLeft(Corvel::XEventParams{});
    if (levelId == 1)
        CrontabIntro();
    else
        XGame::Controller().SendEvent("CloseIntro");
}

void XGamePanel::OnResume(const std::shared_ptr<Corvel::XContext>& context) {
    XView::OnResume(context);
    if (m_setting) m_setting->SetActive(false);
    if (m_leftInfo) m_leftInfo->GetGameObject().SetActive(m_map.Get() != nullptr);
    // A level chosen from the list that just closed enters this panel again within the
    // same call; only when none does is the waiting outcome shown, a frame later.
    if (m_pendingOutcome) StartRoutine(CrontabPendingOutcome());
}

// Waits one frame so that an OnEnter in the same call can clear the outcome first. Both conditions
// are tested again after the wait, because a new level may have dropped the outcome or another
// panel may have come to the front; in the second case the outcome stays for the next OnResume.
engine::Routine XGamePanel::CrontabPendingOutcome() {
    co_await engine::NextFrame{};
    if (!m_pendingOutcome || !IsFront()) co_return;
    // Taken out of the member before the panels change, so anything that runs during PopAndPush
    // finds no outcome waiting.
    auto outcome = std::move(m_pendingOutcome);
    m_pendingOutcome.reset();
    if (auto* ui = XGame::UIManager()) ui->PopAndPush(std::move(outcome));
}

// Looks the outcome's panel up before deciding how to open it, so a missing panel is noticed while
// this one is still there to fall back on. The context must not be null, as its name is read
// without a test. With no UI manager the outcome is dropped.
void XGamePanel::ShowOutcome(std::shared_ptr<Corvel::XContext> outcome) {
    auto* ui = XGame::UIManager();
    if (!ui) return;
    Corvel::XView* view = nullptr;
    // A lookup that throws is logged and then handled like one that finds nothing: view stays null
    // and the level list takes over.
    try {
        view = ui->GetView(outcome->Name());
    } catch (const std::exception& e) {
        Corvel::XLog::Error(this, "{0}", e.what());
    }
    if (!view) {
        // Without its panel the player still needs a way on: the level list offers every
        // playable level.
        Corvel::XLog::Error(this, "{0} cannot be shown; the level list opens instead",
                            outcome->Name());
        outcome = Corvel::XContext::Create("SelectLevelPanel");
        // The list is pushed over this panel, as OnClose does, whereas an outcome panel takes this
        // panel's place through PopAndPush.
        if (IsFront()) {
            ui->Push(std::move(outcome));
            return;
        }
    }
    if (IsFront()) {
        ui->PopAndPush(std::move(outcome));
        return;
    }
    Corvel::XLog::Debug(this, "{0} waits until the game panel is in front", outcome->Name());
    m_pendingOutcome = std::move(outcome);
}

void XGamePanel::ShowLevelNumber(int levelId) {
    if (!m_levelInfo) return;
    // Its label keeps the number, so the caption follows a change of language at once.
    if (Corvel::XI18NLabel::SetValueOn(*m_levelInfo, levelId)) return;
    auto* texts = XGame::Il18Manager();
    m_levelInfo->SetText(texts ? texts->GetValueByKey("LevelNumber", levelId)
                               : std::to_string(levelId));
}

int XGamePanel::SecondsPlayed() const {
    const double seconds = engine::Time::Current().FrameTime() - m_levelStart;
    return seconds > 0.0 ? static_cast<int>(seconds) : 0;
}

engine::Routine XGamePanel::CrontabBanner(int wonLevel, int nextLevel, int stars) {
    if (!m_banner) co_return;
    // Their labels keep the numbers, so the banner follows a change of language at once;
    // without one a text is set here, in the language's font as a label would.
    auto* texts = XGame::Il18Manager();
    const std::string font = texts ? texts->FontOf(texts->Language()) : std::string();
    auto say = [&](engine::Text* text, const char* key, int level, const std::string& fallback) {
        if (!text || Corvel::XI18NLabel::SetValueOn(*text, level)) return;
        text->SetText(texts ? texts->GetValueByKey(key, level) : fallback);
        if (!font.empty()) text->SetFont(font);
    };
    say(m_bannerCaption.Get(), "LevelWon", wonLevel, std::to_string(wonLevel));
    say(m_bannerLevel.Get(), "NextLevel", nextLevel, std::to_string(nextLevel));
    engine::GameObject& banner = *m_banner;
    auto* group = banner.GetComponent<engine::CanvasGroup>();
    if (!group) group = &banner.AddComponent<engine::CanvasGroup>();
    group->SetBlocksRaycasts(false);
    const engine::Ref<engine::CanvasGroup> fade(group);
    banner.SetActive(true);
    // The earned stars are lit, the others dimmed; each one arrives after the one before.
    constexpr glm::vec4 kLit{1.0f, 0.85f, 0.3f, 1.0f};
    constexpr glm::vec4 kDim{0.25f, 0.24f, 0.32f, 0.75f};
    constexpr float kStarDelay = 0.22f, kStarPop = 0.18f;
    for (size_t i = 0; i < m_bannerStars.size(); ++i) {
        if (engine::Image* star = m_bannerStars[i].Get()) {
            star->SetColor(static_cast<int>(i) < stars ? kLit : kDim);
            star->GetTransform().SetLocalScale(glm::vec3(0.0f));
        }
    }
    const bool perfect = stars >= StarRule::MaxStars && m_bannerPerfect;
    const engine::Ref<engine::Text> next = m_bannerLevel;
    const glm::vec4 nextColor = m_bannerNextColor;
    if (m_bannerPerfect) {
        m_bannerPerfect->SetActive(perfect);
        m_bannerPerfect->GetTransform().SetLocalScale(glm::vec3(0.0f));
        if (next) next->SetColor(perfect ? glm::vec4(glm::vec3(nextColor), 0.0f) : nextColor);
    }
    // Pops in, holds while the next map slides in, fades away.
    const float total =
        std::max(0.3f + kStarDelay * static_cast<float>(m_bannerStars.size()), m_bannerTime);
    for (float t = 0.0f; t < total && m_banner; t += engine::Time::Current().DeltaTime()) {
        const float in = std::min(1.0f, t / 0.2f);
        const float out = std::clamp((total - t) / 0.35f, 0.0f, 1.0f);
        if (fade) fade->SetAlpha(std::min(in, out));
        m_banner->GetTransform().SetLocalScale(glm::vec3(0.6f + 0.4f * std::sqrt(in)));
        for (size_t i = 0; i < m_bannerStars.size(); ++i) {
            engine::Image* star = m_bannerStars[i].Get();
            if (!star) continue;
            const float s =
                std::clamp((t - kStarDelay * static_cast<float>(i + 1)) / kStarPop, 0.0f, 1.0f);
            // A little past full size, then back: the star lands.
            const float pop = s < 1.0f ? 1.25f * std::sin(s * 1.5707964f) : 1.0f;
            star->GetTransform().SetLocalScale(glm::vec3(pop));
        }
        if (perfect && m_bannerPerfect) {
            // After the last star: a bigger pop, settling to its size.
            const float at = kStarDelay * static_cast<float>(m_bannerStars.size() + 1);
            const float s = std::clamp((t - at) / (1.5f * kStarPop), 0.0f, 1.0f);
            const float pop = s < 1.0f ? 1.35f * std::sin(s * 1.5707964f) : 1.0f;
            m_bannerPerfect->GetTransform().SetLocalScale(glm::vec3(pop));
        }
        co_await engine::NextFrame{};
    }
    if (m_banner) m_banner->SetActive(false);
    if (m_bannerPerfect) m_bannerPerfect->SetActive(false);
    if (next) next->SetColor(nextColor);
}

void XGamePanel::LoadLevel(int levelId) {
    StartRoutine(CrontabLoadLevel(levelId));
}

engine::Routine XGamePanel::CrontabLoadLevel(int levelId) {
    if (auto* plugins = XGame::PluginsSDK())
        plugins->LogEvent("PlayCount", {{"LevelId", Corvel::XValue(int32_t{levelId})}});
    if (m_map) {
        m_map->OnDisappear();
        m_leavingMap = m_map;
    }
    m_map = engine::Ref<XMap>();
    // No count until the level's map is in: the last one's "0" is not this level's.
    if (m_leftInfo) m_leftInfo->GetGameObject().SetActive(false);

    // Starting the read can fail as any call that needs memory can: the player gets the
    // level list and the reason, never a level without pieces.
    std::shared_ptr<engine::ResourceRequest<engine::Template>> request;
    try {
        request = engine::Resources::LoadAsync<engine::Template>(LevelPath(levelId));
    } catch (const std::exception& e) {
        FailLevel(levelId, LevelPath(levelId) + " could not be read: " + e.what());
        co_return;
    }
    co_await request;
    Corvel::XLog::Warn(this, "done ...");

    std::shared_ptr<engine::Template> level = request->Asset();
    if (!level) {
        // The loader has logged what is wrong with the file.
        FailLevel(levelId, LevelPath(levelId) + " could not be loaded");
        co_return;
    }
    engine::GameObject* clone = nullptr;
    try {
        clone = &engine::Instantiate(*level);
    } catch (const std::exception& e) {
        FailLevel(levelId, e.what());
        co_return;
    }
    clone->SetActive(true);
    XMap* map = clone->GetComponentInChildren<XMap>();
    if (!map) {
        engine::Destroy(*clone);
        FailLevel(levelId, level->Source() + " has no XMap on its root or below it");
        co_return;
    }
    m_map = engine::Ref<XMap>(map);
    m_levelStart = engine::Time::Current().FrameTime();
    map->OnAppear();
    kLevelLoad.Emit({{"level", levelId}, {"pieces", map->LeftCount()}});
    XGame::Controller().SendEvent("ChangeLevel", int32_t{levelId});
    OnUpdateLeft(Corvel::XEventParams{});
    if (m_leftInfo) m_leftInfo->GetGameObject().SetActive(!m_setting || !m_setting->ActiveSelf());
}

std::string XGamePanel::LevelPath(int levelId) {
    return "Level/Map" + std::to_string(levelId);
}

// Loads the template on the spot to find out, and discards the error text, since a level that is
// not there yet is an expected answer.
bool XGamePanel::IsLevelShipped(int levelId) {
    std::string error;
    return engine::Resources::TryLoad(LevelPath(levelId), typeid(engine::Template), error) !=
           nullptr;
}

// Playing some other level instead would hide the fault and could unlock levels the player
// never won: the player is offered the level list instead, from which every playable level
// is one tap away.
void XGamePanel::FailLevel(int levelId, const std::string& why) {
    Corvel::XLog::Error(this, "Level {0} cannot be played: {1}", levelId, why);
    kLevelFail.Emit({{"level", levelId}, {"why", why}});
    if (auto* ui = XGame::UIManager()) ui->Push("SelectLevelPanel");
}

void XGamePanel::CrontabIntro() {
    StartRoutine(CrontabIntroWait());
}

engine::Routine XGamePanel::CrontabIntroWait() {
    // Cleared when the wait begins and set by OnPointerClick. A tap at 2 s therefore keeps the
    // hint from opening at 3 s.
    m_isClick = false;
    co_await engine::Seconds{kIntroWait};
    if (!m_isClick) XGame::Controller().SendEvent("OpenIntro");
}

void XGamePanel::OnPointerDown(const engine::PointerEventData& eventData) {
    // While only the old map is there (sliding out) a tap is refused as one on a map still
    // sliding in is, and marked; with no map at all (the first load) there is nothing to tap.
    if ((!m_map && !m_leavingMap) || !IsFront()) {
        kTapRefused.Emit(
            {{"why", !IsFront() ? "the game panel is not in front" : "no level is loaded"}});
        return;
    }
    m_isClick = true;
    XGame::Controller().SendEvent("CloseIntro");
    if (m_setting && m_setting->ActiveSelf()) {
        m_setting->SetActive(false);
        if (m_leftInfo) m_leftInfo->GetGameObject().SetActive(true);
    }
    if (!m_map) kTapRefused.Emit({{"why", "the won level is sliding out"}});
    const bool valid = m_map && m_map->OnStop();
    if (valid) Buzz("drop");

    glm::vec2 local(0.0f);
    if (auto* rect = GetComponent<engine::RectTransform>())
        engine::ScreenPointToLocalPointInRectangle(*rect, eventData.position,
                                                   eventData.pressEventCamera.Get(), local);
    if (XCircle* circle = m_clicks ? m_clicks->GetItem() : nullptr)
        circle->Open(glm::vec3(local.x, local.y, 0.0f), valid);
}

void XGamePanel::OnClickSetting() {
    if (!m_setting || !IsFront()) return;
    m_setting->SetActive(!m_setting->ActiveSelf());
    // Reads the state just switched above, so the count is visible exactly while the settings are
    // hidden.
    if (m_leftInfo) m_leftInfo->GetGameObject().SetActive(!m_setting->ActiveSelf());
}

void XGamePanel::OnOpenRank() {
    if (!IsFront()) return;
    if (auto* plugins = XGame::PluginsSDK()) plugins->OpenGameCenter();
}

void XGamePanel::OnClose() {
    if (!IsFront()) return;
    if (auto* ui = XGame::UIManager()) ui->Push("SelectLevelPanel");
}

// Goes back one step at a time: the first call may only close the settings, the next one leaves
// the level. It returns true in both cases.
bool XGamePanel::OnBack(const std::shared_ptr<Corvel::XContext>& /*context*/) {
    if (m_setting && m_setting->ActiveSelf()) {
        m_setting->SetActive(false);
        if (m_leftInfo) m_leftInfo->GetGameObject().SetActive(true);
        return true;
    }
    // The map is a separate object in the scene, so it is removed explicitly before the panel
    // gives way.
    OnDestroyMap(Corvel::XEventParams{});
    if (auto* ui = XGame::UIManager()) ui->PopAndPush("StartPanel");
    return true;
}

void XGamePanel::OnGameOver(const Corvel::XEventParams& args) {
    const bool won = args.GetArgv<bool>(0);
    auto& model = XGame::GetModel<XModelGame>();
    Buzz(won ? "win" : "loss");
    if (!won) {
        model.RecordPlay(model.CurrentLevelID, false, 0, SecondsPlayed());
        auto bundle = Corvel::XBundle::Create();
        bundle->SetInt("LeftCount", m_map ? m_map->LeftCount() : 0);
        bundle->SetInt("LevelId", model.CurrentLevelID);
        bundle->SetBool("Missed", m_map && !FailedNearItsGround(*m_map));
        ShowOutcome(Corvel::XContext::Create("GameOverPanel", bundle));
        return;
    }
    // While later levels are still to come, winning the last shipped one unlocks nothing
    // that cannot be played: the player sees the level list, the levels ahead locked.
    const int next = model.CurrentLevelID + 1;
    if (model.CurrentLevelID == model.LastLevelID() && next <= XModelGame::LevelCount &&
        !IsLevelShipped(next)) {
        if (auto* ui = XGame::UIManager()) ui->Push("SelectLevelPanel");
        return;
    }
    if (model.IsOpenSound()) XGame::Controller().SendEvent("PlayEffect", std::string("Success"));
    if (m_burst && m_map) m_burst->Play(LandedPieces(*m_map));
    m_lastStars = m_map ? StarRule::Stars(GroundLandings(*m_map)) : 1;
    model.RecordPlay(model.CurrentLevelID, true, m_lastStars, SecondsPlayed());
    const bool lastLevel = model.CurrentLevelID >= XModelGame::LevelCount;
    model.CompleteLevel();
    // The last level won ends the game: the ending panel, not the same level again.
    if (lastLevel) {
        ShowOutcome(Corvel::XContext::Create("EndingPanel"));
        return;
    }
    const int wonLevel = model.CurrentLevelID;
    // The model names the level first and the panel loads what it names, as on entry.
    model.CurrentLevelID = model.LastLevelID();
    LoadLevel(model.CurrentLevelID);
    ShowLevelNumber(model.CurrentLevelID);
    if (m_bannerRoutine.IsRunning()) StopRoutine(m_bannerRoutine);
    m_bannerRoutine = StartRoutine(CrontabBanner(wonLevel, model.CurrentLevelID, m_lastStars));
}

// Ignores the event's arguments and asks the map, so direct calls with empty parameters work just
// as well.
void XGamePanel::OnUpdateLeft(const Corvel::XEventParams&) {
    if (!m_map || !m_leftInfo) return;
    const int left = m_map->LeftCount();
    m_leftInfo->SetText(std::to_string(left));
    // The caption under the number agrees with it: "1 piece left", "2 pieces left".
    Corvel::XI18NLabel::SetCountUnder(GetGameObject(), "PiecesLeft", left);
}

// Can be called repeatedly: the reference is emptied along with the map, so a second call returns
// at once.
void XGamePanel::OnDestroyMap(const Corvel::XEventParams&) {
    if (!m_map) return;
    engine::Destroy(m_map->GetGameObject());
    m_map = engine::Ref<XMap>();
}

void XGamePanel::OnAppPause(const Corvel::XEventParams&) {
    engine::Time::Current().SetHeld(true);
}

void XGamePanel::OnAppFocus(const Corvel::XEventParams&) {
    engine::Time::Current().SetHeld(false);
}

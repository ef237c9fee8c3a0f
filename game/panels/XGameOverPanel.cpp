#include "game/panels/XGameOverPanel.h"

#include <algorithm>
#include <string>

#include "engine/app/Input.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/core/XContext.h"
#include "framework/il8n/XI18NLabel.h"
#include "framework/il8n/XIl8NManager.h"
#include "framework/log/XLog.h"
#include "game/startup/XGame.h"
#include "game/startup/XLeaderboardControls.h"

ENGINE_REGISTER_COMPONENT(XGameOverPanel);

namespace {
// A draw from 0 to 99 above this shows an advertisement: 49 restarts in 100.
constexpr int kAdsThreshold = 50;
// The card's place once it is in, beside the failed piece's, both in screen pixels.
const engine::TraceEvent kCardIn("gameover.card");
}  // namespace

void XGameOverPanel::Reflect(engine::TypeBuilder<XGameOverPanel>& type) {
    type.Base<Corvel::XView>()
        .Required("m_leftInfo", &XGameOverPanel::m_leftInfo, "the panel's count label")
        .Field("m_levelInfo", &XGameOverPanel::m_levelInfo)
        .Field("m_card", &XGameOverPanel::m_card)
        .Field("m_enterDelay", &XGameOverPanel::m_enterDelay)
        .Field("m_enterTime", &XGameOverPanel::m_enterTime)
        .Method("OnSelectLevel", &XGameOverPanel::OnSelectLevel)
        .Method("OnOpenRank", &XGameOverPanel::OnOpenRank)
        .Method("OnRestart", &XGameOverPanel::OnRestart);
}

void XGameOverPanel::OnEnter(const std::shared_ptr<Corvel::XContext>& context) {
    XView::OnEnter(context);
    XLeaderboardControls::Apply(GetGameObject());
    FitCard();
    if (m_levelInfo && context && context->Bundle()) {
        const int level = context->Bundle()->GetInt("LevelId");
        auto* texts = XGame::Il18Manager();
        // Its label keeps the number, so the caption follows a change of language at once.
        if (level <= 0 || !Corvel::XI18NLabel::SetValueOn(*m_levelInfo, level)) {
            m_levelInfo->SetText(level <= 0 ? std::string()
                                 : texts    ? texts->GetValueByKey("LevelNumber", level)
                                            : std::to_string(level));
        }
    }
    // "So close!" only for a piece that ended near its own ground; a clear miss ("Missed"
    // in the bundle) is said plainly, by the title's own "Missed" label in its place.
    const bool missed = context && context->Bundle() && context->Bundle()->GetBool("Missed");
    for (Corvel::XI18NLabel* label :
         GetGameObject().GetComponentsInChildren<Corvel::XI18NLabel>(true)) {
        if (label->Key() == "Missed") label->GetGameObject().SetActive(missed);
        if (label->Key() == "GameOver")
            if (auto* text = label->GetComponent<engine::Text>()) text->SetEnabled(!missed);
    }
    m_cardIn = false;
    m_cardShown = false;
    m_restarting = false;
    m_placedFor.reset();
    PlaceCard();
    StartRoutine(CrontabEnterCard());
    // A request made without a bundle carries no count either.
    const int left = context && context->Bundle() ? context->Bundle()->GetInt("LeftCount") : 0;
    Corvel::XLog::Debug(this, "LeftCount : {0}", left);
    // The caption agrees with the number: "1 piece left", "2 pieces left".
    Corvel::XI18NLabel::SetCountUnder(GetGameObject(), "PiecesLeft", left);
    if (m_leftInfo) m_leftInfo->SetText(std::to_string(left));
}

namespace {
// Overshoots a little before it settles, so the card lands rather than stops.
float EaseOutBack(float t) {
    // c sets the overshoot. The curve runs from 0 at t = 0 to 1 at t = 1 and peaks near 1.07 at t
    // = 0.61, which takes the card's scale to about 1.014.
    constexpr float c = 1.4f;
    const float u = t - 1.0f;
    return 1.0f + (c + 1.0f) * u * u * u + c * u * u;
}
}  // namespace

void XGameOverPanel::ShowAt(float t) {
    m_shown = t;
    const float grown = 0.8f + 0.2f * EaseOutBack(t);
    if (m_card) m_card->GetTransform().SetLocalScale(glm::vec3(grown));
    GetTransform().SetLocalScale(glm::vec3(m_placement.scale * (m_card ? 1.0f : grown)));
}

engine::Routine XGameOverPanel::CrontabEnterCard() {
    auto* group = GetComponent<engine::CanvasGroup>();
    if (!group) group = &GetGameObject().AddComponent<engine::CanvasGroup>();
    const engine::Ref<engine::CanvasGroup> fade(group);
    auto show = [&](float t) {
        if (fade) fade->SetAlpha(t);
        ShowAt(t);
    };
    show(0.0f);
    group->SetInteractable(false);
    if (m_enterDelay > 0.0f) co_await engine::Seconds{m_enterDelay};
    if (fade) fade->SetInteractable(true);
    m_cardShown = true;
    for (float t = 0.0f; t < m_enterTime; t += engine::Time::Current().DeltaTime()) {
        show(t / m_enterTime);
        co_await engine::NextFrame{};
    }
    show(1.0f);
    m_cardIn = true;
    if (engine::Trace::IsOn()) {
        const auto card = CardOnScreen();
        const auto piece = FailedPieceOnScreen();
        auto rect = [](const std::optional<engine::Rect2D>& r) {
            if (!r) return std::string();
            return std::to_string(int(r->min.x)) + " " + std::to_string(int(r->min.y)) + " " +
                   std::to_string(int(r->Max().x + 0.999f)) + " " +
                   std::to_string(int(r->Max().y + 0.999f));
        };
        kCardIn.Emit({{"card", rect(card)}, {"piece", rect(piece)}});
    }
}

void XGameOverPanel::OnExit(const std::shared_ptr<Corvel::XContext>& context) {
    XView::OnExit(context);
    // An exit during the entrance leaves the panel as it should look when next shown.
    if (auto* group = GetComponent<engine::CanvasGroup>()) {
        group->SetAlpha(1.0f);
        group->SetInteractable(true);
    }
    m_placement = Placement{};
    m_placedFor.reset();
    GetTransform().SetLocalPosition(glm::vec3(0.0f));
    ShowAt(1.0f);
}

namespace {
engine::RectTransform* ChildRect(engine::GameObject& panel, const char* name) {
    engine::RectTransform* found = nullptr;
    panel.GetTransform().ForEachChild([&](engine::Transform& child) {
        if (!found && child.GetGameObject().Name() == name)
            found = child.GetGameObject().GetComponent<engine::RectTransform>();
    });
    return found;
}
float Bottom(const engine::RectTransform::Layout& l) {
    return l.anchoredPosition.y - l.sizeDelta.y * l.pivot.y;
}
}  // namespace

void XGameOverPanel::FitCard() {
    engine::RectTransform* card = ChildRect(GetGameObject(), "Card");
    engine::RectTransform* rank = ChildRect(GetGameObject(), "RankButton");
    engine::RectTransform* levels = ChildRect(GetGameObject(), "LevelsButton");
    if (!card || !rank || !levels) return;
    if (!m_cardMeasured) {
        m_cardLayout[0] = card->LayoutFor(false);
        m_cardLayout[1] = card->LayoutFor(true);
        m_cardMeasured = true;
    }
    const bool hidden = !rank->GetGameObject().ActiveSelf();
    for (bool landscape : {false, true}) {
        engine::RectTransform::Layout l = m_cardLayout[landscape ? 1 : 0];
        if (hidden) {
            const float gap =
                Bottom(levels->LayoutFor(landscape)) - Bottom(rank->LayoutFor(landscape));
            l.sizeDelta.y -= gap;
            l.anchoredPosition.y += gap * (1.0f - l.pivot.y);
        }
        if (landscape) {
            card->SetLandscapeSizeDelta(l.sizeDelta);
            card->SetLandscapeAnchoredPosition(l.anchoredPosition);
        } else {
            card->SetSizeDelta(l.sizeDelta);
            card->SetAnchoredPosition(l.anchoredPosition);
        }
    }
}

bool XGameOverPanel::Accepts() const {
    return m_cardShown && !m_restarting && IsFront();
}

void XGameOverPanel::Update() {
    // A turned phone or a resized window: the card finds its place again.
    PlaceCard();
    engine::Input& input = engine::Input::Current();
    if (!input.SubmitPressed() || !Accepts()) return;
    input.TakeSubmit();
    OnRestart();
}

bool XGameOverPanel::OnBack(const std::shared_ptr<Corvel::XContext>& /*context*/) {
    XGame::Controller().SendEvent("DestroyMap");
    if (auto* ui = XGame::UIManager()) ui->PopAndPush("StartPanel");
    return true;
}

void XGameOverPanel::OnSelectLevel() {
    if (!Accepts()) return;
    XGame::Controller().SendEvent("DestroyMap");
    if (auto* ui = XGame::UIManager()) ui->Push("SelectLevelPanel");
}

void XGameOverPanel::OnOpenRank() {
    if (!Accepts()) return;
    if (auto* plugins = XGame::PluginsSDK()) plugins->OpenGameCenter();
}

void XGameOverPanel::OnRestart() {
    if (!Accepts()) return;
    m_restarting = true;
    if (engine::Random::Current().Range(0, 100) > kAdsThreshold)
        if (auto* plugins = XGame::PluginsSDK())
            plugins->ShowAds(Corvel::EAdsType::FullScreen, Corvel::EAdsPos::Center);
    if (auto* ui = XGame::UIManager()) ui->PopAndPush("GamePanel");
}

namespace {
bool Overlap(const engine::Rect2D& a, const engine::Rect2D& b) {
    return a.min.x < b.Max().x && b.min.x < a.Max().x && a.min.y < b.Max().y && b.min.y < a.Max().y;
}
}  // namespace

XGameOverPanel::Placement XGameOverPanel::PlaceAwayFrom(const engine::Rect2D& piece,
                                                        const engine::Rect2D& card,
                                                        const engine::Rect2D& room) {
    // Canvas units kept between the piece and the card, and from the card to the edge.
    constexpr float kGap = 24.0f, kEdge = 8.0f;
    // Smaller than this the card's captions no longer read: it then covers the piece.
    constexpr float kSmallest = 0.5f;
    const engine::Rect2D clear{piece.min - kGap, piece.size + 2.0f * kGap};
    if (!Overlap(clear, card)) return {};
    const glm::vec2 lo = room.min + kEdge, hi = room.Max() - kEdge;
    // The four bands of the room beside the piece, each as wide or tall as the room.
    const engine::Rect2D bands[] = {
        {{lo.x, clear.Max().y}, {hi.x - lo.x, hi.y - clear.Max().y}},  // above
        {lo, {hi.x - lo.x, clear.min.y - lo.y}},                       // below
        {lo, {clear.min.x - lo.x, hi.y - lo.y}},                       // left
        {{clear.Max().x, lo.y}, {hi.x - clear.Max().x, hi.y - lo.y}},  // right
    };
    const glm::vec2 centre = card.Center();
    float best = 0.0f;
    glm::vec2 at = centre;
    for (const engine::Rect2D& band : bands) {
        if (band.size.x <= 0.0f || band.size.y <= 0.0f) continue;
        const float k = std::min({1.0f, band.size.x / card.size.x, band.size.y / card.size.y});
        if (k <= best) continue;
        best = k;
        const glm::vec2 half = 0.5f * k * card.size;
        at = glm::clamp(centre, band.min + half, band.Max() - half);
    }
    if (best < kSmallest) {
        best = kSmallest;
        const glm::vec2 half = 0.5f * best * card.size;
        at = glm::clamp(at, lo + half, glm::max(lo + half, hi - half));
    }
    // The panel scales about the canvas's centre: a point q of it goes to offset + k q.
    return {at - best * centre, best};
}

namespace {
// The main camera's view and projection for the screen now, with the screen's size in pixels.
struct ScreenView {
    glm::mat4 viewProjection{1.0f};
    glm::vec2 size{0.0f};
};
std::optional<ScreenView> MainScreenView() {
    if (!engine::World::HasCurrent()) return std::nullopt;
    engine::World& world = engine::World::Current();
    const engine::Camera* camera = engine::Camera::Main(world);
    const engine::Screen& screen = world.GetSystem<engine::Screen>();
    if (!camera || screen.Width() <= 0 || screen.Height() <= 0) return std::nullopt;
    const glm::vec2 size(float(screen.Width()), float(screen.Height()));
    return ScreenView{camera->ProjectionMatrix(size.x / size.y) * camera->ViewMatrix(), size};
}
}  // namespace

std::optional<engine::Rect2D> XGameOverPanel::FailedPieceOnScreen() {
    const auto view = MainScreenView();
    if (!view) return std::nullopt;
    engine::World& world = engine::World::Current();
    const glm::mat4& viewProjection = view->viewProjection;
    const glm::vec2 size = view->size;
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (engine::Transform* root : world.Roots()) {
        for (engine::MeshRenderer* renderer :
             root->GetGameObject().GetComponentsInChildren<engine::MeshRenderer>(false)) {
            // A failed piece wears the failed shade (pulsing, never off): a box, the unit cube as
            // its transform scales and places it.
            const auto& material = renderer->SharedMaterial();
            if (renderer->Mesh() != engine::MeshKind::Box || !material ||
                material->GetFloat("_IsFail") <= 0.0f)
                continue;
            const glm::mat4 toClip = viewProjection * renderer->GetTransform().LocalToWorldMatrix();
            for (int corner = 0; corner < 8; ++corner) {
                const glm::vec4 clip =
                    toClip * glm::vec4((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                                       (corner & 4) ? 0.5f : -0.5f, 1.0f);
                if (clip.w <= 1e-6f) continue;
                const glm::vec2 pixel = (glm::vec2(clip) / clip.w + 1.0f) * 0.5f * size;
                lo = glm::min(lo, pixel);
                hi = glm::max(hi, pixel);
            }
        }
    }
    if (hi.x < lo.x) return std::nullopt;
    return engine::Rect2D{lo, hi - lo};
}

std::optional<engine::Rect2D> XGameOverPanel::CardOnScreen() {
    engine::RectTransform* card = ChildRect(GetGameObject(), "Card");
    return card ? card->ScreenRect() : std::nullopt;
}

void XGameOverPanel::PlaceCard() {
    const auto* own = GetComponent<engine::RectTransform>();
    const engine::Canvas* canvas = own ? own->GetCanvas() : nullptr;
    engine::RectTransform* card = ChildRect(GetGameObject(), "Card");
    // A lost level's pieces stand still, so the card moves again only when the camera, the
    // screen or its safe area does: the scene is not searched for the failed piece each frame.
    const auto view = MainScreenView();
    const engine::CanvasFit fit = canvas ? canvas->Fit() : engine::CanvasFit{};
    const auto sameFit = [](const engine::CanvasFit& a, const engine::CanvasFit& b) {
        return a.scale == b.scale && a.reference == b.reference && a.landscape == b.landscape &&
               a.centre == b.centre && a.area == b.area;
    };
    if (view && m_placedFor && m_placedFor->viewProjection == view->viewProjection &&
        sameFit(m_placedFor->fit, fit))
        return;
    if (view) m_placedFor = PlacedFor{view->viewProjection, fit};
    const auto piece = FailedPieceOnScreen();
    Placement placement;
    if (canvas && card && piece) {
        // Canvas units from the canvas's centre, where the panel's contents scale about.
        const engine::RectTransform::Layout l = card->LayoutFor(fit.landscape);
        const engine::Rect2D cardRect{l.anchoredPosition - l.pivot * l.sizeDelta, l.sizeDelta};
        const glm::vec2 area = fit.area / fit.scale;
        const engine::Rect2D pieceRect{(piece->min - fit.centre) / fit.scale,
                                       piece->size / fit.scale};
        placement = PlaceAwayFrom(pieceRect, cardRect, {-0.5f * area, area});
    }
    if (placement.offset == m_placement.offset && placement.scale == m_placement.scale) return;
    m_placement = placement;
    GetTransform().SetLocalPosition(glm::vec3(placement.offset, 0.0f));
    ShowAt(m_shown);
}

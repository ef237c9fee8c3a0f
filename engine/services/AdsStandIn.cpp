#include "engine/services/AdsStandIn.h"

#include "engine/app/Input.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

const char* AdPositionName(AdPosition position) {
    switch (position) {
        case AdPosition::Top:
            return "Top";
        case AdPosition::Bottom:
            return "Bottom";
        case AdPosition::Center:
            return "Center";
    }
    return "Unknown";
}

namespace {

nlohmann::ordered_json RequestJson(const AdRequest& request) {
    return nlohmann::ordered_json{{"keywords", request.keywords}};
}

uint64_t CurrentFrame(World& world) {
    return world.GetTime().FrameCount();
}

}  // namespace

void AdsStandIn::QueueLoad(std::shared_ptr<InterstitialAd> ad) {
    m_pending.push_back({std::move(ad), CurrentFrame(m_world)});
}

void AdsStandIn::BeforeUpdate(float) {
    const uint64_t frame = CurrentFrame(m_world);
    std::vector<Pending> due;
    std::vector<Pending> later;
    for (Pending& p : m_pending) (p.frame < frame ? due : later).push_back(std::move(p));
    // A handler may ask for another ad: it joins the queue for a later frame.
    m_pending = std::move(later);
    for (Pending& p : due) p.ad->RaiseLoaded();
}

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : m_adUnitId(std::move(adUnitId)), m_position(position), m_id(AdsStandIn::Current().NextId()) {
    Record("BannerView.Create", {{"adUnitId", m_adUnitId},
                                 {"width", size.width},
                                 {"height", size.height},
                                 {"position", AdPositionName(position)}});
}

void BannerView::Record(const char* call, nlohmann::ordered_json fields) {
    nlohmann::ordered_json all{{"id", m_id}};
    for (auto& [key, value] : fields.items()) all[key] = value;
    AdsStandIn::Current().Log().Record(call, std::move(all));
}

void BannerView::LoadAd(const AdRequest& request) {
    Record("BannerView.LoadAd", {{"request", RequestJson(request)}});
    if (m_destroyed) return;
    m_loaded = true;
    m_visible = true;
}

void BannerView::Show() {
    Record("BannerView.Show");
    if (!m_destroyed) m_visible = true;
}

void BannerView::Hide() {
    Record("BannerView.Hide");
    m_visible = false;
}

void BannerView::Destroy() {
    Record("BannerView.Destroy");
    m_destroyed = true;
    m_visible = false;
}

std::shared_ptr<InterstitialAd> InterstitialAd::Create(std::string adUnitId) {
    std::shared_ptr<InterstitialAd> ad(
        new InterstitialAd(std::move(adUnitId), AdsStandIn::Current().NextId()));
    ad->Record("InterstitialAd.Create", {{"adUnitId", ad->m_adUnitId}});
    return ad;
}

void InterstitialAd::Record(const char* call, nlohmann::ordered_json fields) {
    nlohmann::ordered_json all{{"id", m_id}};
    for (auto& [key, value] : fields.items()) all[key] = value;
    AdsStandIn::Current().Log().Record(call, std::move(all));
}

void InterstitialAd::LoadAd(const AdRequest& request) {
    Record("InterstitialAd.LoadAd", {{"request", RequestJson(request)}});
    if (!m_destroyed) AdsStandIn::Current().QueueLoad(shared_from_this());
}

void InterstitialAd::RaiseLoaded() {
    if (m_destroyed) return;
    m_loaded = true;
    Record("InterstitialAd.Loaded");
    // Handlers may add handlers; those hear the next event.
    const std::vector<LoadedHandler> handlers = m_loadedHandlers;
    for (const LoadedHandler& handler : handlers) handler(*this, AdEventArgs{});
}

void InterstitialAd::Show() {
    Record("InterstitialAd.Show", {{"loaded", m_loaded}});
    if (!m_loaded || m_destroyed || IsShowing()) return;
    World& world = AdsStandIn::Current().m_world;
    GameObject* canvas = world.Find("Canvas");
    if (canvas && !canvas->GetComponent<Canvas>()) canvas = nullptr;
    GameObject& screen =
        world.CreateObject("AdPlaceholder", canvas ? &canvas->GetTransform() : nullptr);
    if (canvas) {
        // The last child of the canvas draws over everything and takes every tap, so the
        // game below hears none while the ad is up.
        auto& rect = screen.AddComponent<RectTransform>();
        rect.SetAnchors({0, 0}, {1, 1});
        rect.SetSizeDelta({0, 0});
        screen.AddComponent<Image>().SetColor({0.08f, 0.08f, 0.1f, 1.0f});
    }
    AdPlaceholder& placeholder = screen.AddComponent<AdPlaceholder>();
    placeholder.m_ad = weak_from_this();
    placeholder.m_shownFrame = screen.GetWorld().GetTime().FrameCount();
    m_placeholder = Ref<GameObject>(&screen);
}

void InterstitialAd::Destroy() {
    Record("InterstitialAd.Destroy");
    m_destroyed = true;
    if (GameObject* screen = m_placeholder.Get()) engine::Destroy(*screen);
    m_placeholder.Reset();
}

void InterstitialAd::RaiseClosed() {
    Record("InterstitialAd.Closed");
    m_placeholder.Reset();
    const std::vector<ClosedHandler> handlers = m_closedHandlers;
    for (const ClosedHandler& handler : handlers) handler(*this);
}

void AdPlaceholder::LateUpdate() {
    if (GetWorld().GetTime().FrameCount() <= m_shownFrame) return;
    for (const PointerEvent& e : Input::Current().Events()) {
        if (e.kind != PointerEvent::Kind::Up) continue;
        engine::Destroy(GetGameObject());
        if (auto ad = m_ad.lock()) ad->RaiseClosed();
        return;
    }
}

}  // namespace engine

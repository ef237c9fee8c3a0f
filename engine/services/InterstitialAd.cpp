/*
 * Carries an interstitial from request to close and records each stage. LoadAd queues the ad with
 * AdsStandIn, which later calls RaiseLoaded; Show then either raises the closed event at once or
 * builds a placeholder object, and a tap on that or the back key leads to Close. A valid
 * m_placeholder is what makes the ad count as showing. Destroy takes the placeholder down without
 * a closed event.
 */
#include "engine/services/InterstitialAd.h"

#include "engine/services/internal/AdPlaceholder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

std::shared_ptr<InterstitialAd> InterstitialAd::Create(std::string adUnitId) {
    AdsStandIn& ads = AdsStandIn::Current();
    // The constructor is private, which rules out make_shared; a shared_ptr must own the ad before
    // LoadAd calls shared_from_this.
    std::shared_ptr<InterstitialAd> ad(new InterstitialAd(std::move(adUnitId), ads.NextId()));
    ads.Record(ad->m_id, "InterstitialAd.Create", {{"adUnitId", ad->m_adUnitId}});
    return ad;
}

void InterstitialAd::LoadAd(const AdRequest& request) {
    AdsStandIn& ads = AdsStandIn::Current();
    ads.Record(m_id, "InterstitialAd.LoadAd", {{"request", request.ToJson()}});
    if (!m_destroyed) ads.QueueLoad(shared_from_this());
}

void InterstitialAd::RaiseLoaded() {
    // An ad destroyed while its load was queued raises nothing.
    if (m_destroyed) return;
    m_loaded = true;
    AdsStandIn::Current().Record(m_id, "InterstitialAd.Loaded");
    // Handlers may add handlers; those hear the next event.
    const std::vector<LoadedHandler> handlers = m_loadedHandlers;
    for (const LoadedHandler& handler : handlers) handler(*this, AdEventArgs{});
}

void InterstitialAd::Show() {
    AdsStandIn& ads = AdsStandIn::Current();
    ads.Record(m_id, "InterstitialAd.Show", {{"loaded", m_loaded}});
    // Closing leaves m_loaded set, so one load allows repeated shows, though not while a
    // placeholder is up.
    if (!m_loaded || m_destroyed || IsShowing()) return;
    if (!ads.m_showsPlaceholder) {
        RaiseClosed();
        return;
    }
    World& world = ads.m_world;
    GameObject* canvas = world.Find("Canvas");
    // An object that has the name but no Canvas component is not used as the parent.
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
    // Weak, so the placeholder does not keep the ad alive; if the ad is gone, a tap just removes
    // the screen.
    placeholder.m_ad = weak_from_this();
    placeholder.m_shownFrame = screen.GetWorld().GetTime().FrameCount();
    m_placeholder = Ref<GameObject>(&screen);
    ads.m_shown = weak_from_this();
}

void InterstitialAd::Close() {
    if (GameObject* screen = m_placeholder.Get()) engine::Destroy(*screen);
    RaiseClosed();
}

void InterstitialAd::Destroy() {
    AdsStandIn::Current().Record(m_id, "InterstitialAd.Destroy");
    m_destroyed = true;
    if (GameObject* screen = m_placeholder.Get()) engine::Destroy(*screen);
    m_placeholder.Reset();
}

void InterstitialAd::RaiseClosed() {
    AdsStandIn::Current().Record(m_id, "InterstitialAd.Closed");
    // Cleared before the handlers run, so IsShowing is already false for them.
    m_placeholder.Reset();
    const std::vector<ClosedHandler> handlers = m_closedHandlers;
    for (const ClosedHandler& handler : handlers) handler(*this);
}

}  // namespace engine

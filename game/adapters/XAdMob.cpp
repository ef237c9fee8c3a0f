/*
 * Serves banner and full-screen ads through the engine's ad classes, using identifiers set
 * beforehand. Show builds and requests a new ad on each call: a banner gets its position at
 * construction, while a full-screen ad is shown later, from its loaded handler. Load only logs a
 * warning, and Hide acts on banners alone.
 */
#include "game/adapters/XAdMob.h"

#include "framework/log/XLog.h"

void XAdMob::Init() {
    // An empty identifier is reported but stops nothing; Show does not test for it.
    if (m_bannerAdId.empty() || m_interstitialAdId.empty())
        Corvel::XLog::Error("<Ad>AdMob Id not config.");
}

void XAdMob::Load(Corvel::EAdsType adsType, Corvel::EAdsPos) {
    Corvel::XLog::Warn("<Ad>Load {0} not support", Corvel::EAdsTypeName(adsType));
}

void XAdMob::Show(Corvel::EAdsType adsType, Corvel::EAdsPos adsPos) {
    switch (adsType) {
        case Corvel::EAdsType::FullScreen: {
            auto ad = engine::InterstitialAd::Create(m_interstitialAdId);
            // The handler shows whichever interstitial is the latest, so it holds no ad.
            ad->AddLoadedHandler(
                [this](engine::InterstitialAd& sender, const engine::AdEventArgs& args) {
                    OnHandleInterstitialAdLoaded(sender, args);
                });
            ad->LoadAd(engine::AdRequest{});
            // Keeps the ad beyond this call so the loaded handler can find it; the next
            // full-screen request replaces it.
            m_interstitial = std::move(ad);
            break;
        }
        case Corvel::EAdsType::Banner: {
            auto view = std::make_shared<engine::BannerView>(m_bannerAdId, engine::AdSize::Banner(),
                                                             ConvertPosition(adsPos));
            view->LoadAd(engine::AdRequest{});
            m_bannerView = std::move(view);
            break;
        }
        default:
            Corvel::XLog::Warn("<Ad>Show {0} not support!", Corvel::EAdsTypeName(adsType));
            break;
    }
}

void XAdMob::OnHandleInterstitialAdLoaded(engine::InterstitialAd&, const engine::AdEventArgs&) {
    if (m_interstitial) m_interstitial->Show();
}

void XAdMob::Hide(Corvel::EAdsType adsType) {
    if (adsType == Corvel::EAdsType::Banner) {
        // The hidden banner stays in m_bannerView, but a later Show builds a new one instead of
        // bringing it back.
        if (m_bannerView) m_bannerView->Hide();
        return;
    }
    Corvel::XLog::Warn("<Ad>Hide {0} not support!", Corvel::EAdsTypeName(adsType));
}

engine::AdPosition XAdMob::ConvertPosition(Corvel::EAdsPos adsPos) {
    switch (adsPos) {
        case Corvel::EAdsPos::Top:
            return engine::AdPosition::Top;
        case Corvel::EAdsPos::Bottom:
            return engine::AdPosition::Bottom;
        case Corvel::EAdsPos::Center:
            break;
    }
    // Center leaves the switch to share this return with any value that has no case.
    return engine::AdPosition::Center;
}

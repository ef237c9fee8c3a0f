/*
 * Holds the two ad unit identifiers and the latest ad object of each kind behind the IAds
 * interface. The identifiers belong before Init, which reports empty ones, and before Show, which
 * reads them whenever it builds an ad.
 */
#pragma once
// The advertising adapter: banners and interstitials by Android ad unit identifier.

#include <memory>
#include <string>

#include "engine/services/BannerView.h"
#include "engine/services/InterstitialAd.h"
#include "framework/plugins/IAds.h"

class XAdMob : public Corvel::IAds {
public:
    const std::string& BannerAdId() const { return m_bannerAdId; }
    const std::string& InterstitialAdId() const { return m_interstitialAdId; }

    // The game ships on Android; the iOS identifiers are accepted and unused.
    void SetIOSBannerAdId(const std::string&) {}
    // Takes effect with the next banner Show creates.
    void SetAndroidBannerAdId(const std::string& id) { m_bannerAdId = id; }
    void SetIOSInterstitialAdId(const std::string&) {}
    void SetAndroidInterstitialAdId(const std::string& id) { m_interstitialAdId = id; }

    void Init() override;
    void Load(Corvel::EAdsType adsType, Corvel::EAdsPos adsPos) override;
    void Show(Corvel::EAdsType adsType, Corvel::EAdsPos adsPos) override;
    void Hide(Corvel::EAdsType adsType) override;

    static engine::AdPosition ConvertPosition(Corvel::EAdsPos adsPos);

private:
    // Registered through a lambda that captures this, so the adapter must outlive any interstitial
    // still loading.
    void OnHandleInterstitialAdLoaded(engine::InterstitialAd& sender,
                                      const engine::AdEventArgs& args);

    std::string m_bannerAdId;
    std::string m_interstitialAdId;
    // Null until the first banner is shown, which is why Hide tests it.
    std::shared_ptr<engine::BannerView> m_bannerView;
    std::shared_ptr<engine::InterstitialAd> m_interstitial;
};

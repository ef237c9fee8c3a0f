#pragma once
// The stand-in's banner view: shown once loaded, until hidden or destroyed; every call is
// recorded (AdsStandIn.h).

#include <string>

#include "engine/services/AdsStandIn.h"

namespace engine {

enum class AdPosition { Top, Bottom, Center };
const char* AdPositionName(AdPosition position);

struct AdSize {
    int width = 320;
    int height = 50;
    // The standard banner.
    static AdSize Banner() { return {320, 50}; }
};

class BannerView {
public:
    BannerView(std::string adUnitId, AdSize size, AdPosition position);

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void Destroy();

    const std::string& AdUnitId() const { return m_adUnitId; }
    AdPosition Position() const { return m_position; }
    bool IsLoaded() const { return m_loaded; }
    bool IsVisible() const { return m_visible; }
    bool IsDestroyed() const { return m_destroyed; }

private:
    std::string m_adUnitId;
    AdPosition m_position;
    int m_id;
    bool m_loaded = false;
    bool m_visible = false;
    bool m_destroyed = false;
};

}  // namespace engine

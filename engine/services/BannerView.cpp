/*
 * Keeps a banner's loaded, visible and destroyed flags and logs the calls that act on it under its
 * id. LoadAd, Show, Hide and Destroy record first and then apply, so the log also shows calls that
 * change nothing. Destruction is final: the flag is never reset and blocks later loads and shows.
 */
#include "engine/services/BannerView.h"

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
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "Unknown";
}

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : m_adUnitId(std::move(adUnitId)), m_position(position), m_id(AdsStandIn::Current().NextId()) {
    // Reads m_adUnitId because the parameter has already been moved from.
    AdsStandIn::Current().Record(m_id, "BannerView.Create",
                                 {{"adUnitId", m_adUnitId},
                                  {"width", size.width},
                                  {"height", size.height},
                                  {"position", AdPositionName(position)}});
}

void BannerView::LoadAd(const AdRequest& request) {
    AdsStandIn::Current().Record(m_id, "BannerView.LoadAd", {{"request", request.ToJson()}});
    if (m_destroyed) return;
    m_loaded = true;
    m_visible = true;
}

void BannerView::Show() {
    AdsStandIn::Current().Record(m_id, "BannerView.Show");
    if (!m_destroyed) m_visible = true;
}

void BannerView::Hide() {
    AdsStandIn::Current().Record(m_id, "BannerView.Hide");
    m_visible = false;
}

void BannerView::Destroy() {
    AdsStandIn::Current().Record(m_id, "BannerView.Destroy");
    m_destroyed = true;
    m_visible = false;
}

}  // namespace engine

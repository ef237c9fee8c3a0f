/*
 * Takes in the adapters for outside services and passes the game's calls on to them. Every Add
 * goes through CheckAdd, which refuses it while m_calling is above zero, and each forwarding
 * method here raises that count for its whole body through a Calling guard. A call for a
 * single-adapter kind goes to its slot if that is filled; analytics and crash calls walk their
 * lists in the order of adding.
 */
#include "framework/plugins/XPluginSDK.h"

#include "framework/core/ObjectExtension.h"
#include "framework/log/XLog.h"

namespace Corvel {

void XPluginSDK::CheckAdd(bool given) const {
    ObjectExtension::Assert(*this, given, "XPluginSDK.Add needs an adapter, not an empty pointer");
    // Replacing or appending while a call is being forwarded would pull the adapter being
    // called, or the list being walked, from under the call.
    ObjectExtension::Assert(*this, m_calling == 0,
                            "XPluginSDK.Add was called from inside an adapter's call; add "
                            "adapters at start-up");
}

void XPluginSDK::Init() {
    // Only the two lists are emptied; the single slots keep what they hold. List adapters added
    // before Init are destroyed here, so Init has to run before they are added.
    m_analyticsList.clear();
    m_crashList.clear();
}

void XPluginSDK::Add(std::unique_ptr<IAds> ads) {
    CheckAdd(ads != nullptr);
    // Init runs before the slot changes hands: if it throws, the earlier adapter stays and the new
    // one goes with the parameter.
    ads->Init();
    m_ads = std::move(ads);
}

void XPluginSDK::Add(std::unique_ptr<IAnalytics> analytics) {
    CheckAdd(analytics != nullptr);
    analytics->Init();
    m_analyticsList.push_back(std::move(analytics));
}

void XPluginSDK::Add(std::unique_ptr<ICrash> crash) {
    CheckAdd(crash != nullptr);
    crash->Init();
    m_crashList.push_back(std::move(crash));
}

void XPluginSDK::Add(std::unique_ptr<IGameCenter> gameCenter) {
    CheckAdd(gameCenter != nullptr);
    gameCenter->Init();
    m_gameCenter = std::move(gameCenter);
}

void XPluginSDK::Add(std::unique_ptr<IStore> store) {
    CheckAdd(store != nullptr);
    m_store = std::move(store);
}

void XPluginSDK::Load(EAdsType adsType, EAdsPos adsPos) {
    // The guard's destructor lowers the count on every way out, so an adapter that throws does not
    // leave later Adds refused.
    Calling guard(m_calling);
    if (m_ads) m_ads->Load(adsType, adsPos);
}

void XPluginSDK::ShowAds(EAdsType adsType, EAdsPos adsPos) {
    Calling guard(m_calling);
    XLog::Debug("Show Ads : {0}", EAdsTypeName(adsType));
    if (m_ads) m_ads->Show(adsType, adsPos);
}

void XPluginSDK::HideAds(EAdsType adsType) {
    Calling guard(m_calling);
    if (m_ads) m_ads->Hide(adsType);
}

void XPluginSDK::StartSession() {
    Calling guard(m_calling);
    for (auto& analytics : m_analyticsList) analytics->StartSession();
}

void XPluginSDK::StopSession() {
    Calling guard(m_calling);
    for (auto& analytics : m_analyticsList) analytics->StopSession();
}

void XPluginSDK::LogEvent(const std::string& eventId, const XEventParamMap& param) {
    Calling guard(m_calling);
    for (auto& analytics : m_analyticsList) analytics->LogEvent(eventId, param);
}

void XPluginSDK::ReportException(const std::string& message, const std::string& exception) {
    Calling guard(m_calling);
    for (auto& crash : m_crashList) crash->Report(message, exception);
}

void XPluginSDK::OpenGameCenter() {
    Calling guard(m_calling);
    if (m_gameCenter) m_gameCenter->Open();
}

void XPluginSDK::AddGameCenterScore(const std::string& id, int32_t value) {
    Calling guard(m_calling);
    if (m_gameCenter) m_gameCenter->AddScore(id, value);
}

void XPluginSDK::AddGameCenterAchievement(const std::string& id, double percentage) {
    Calling guard(m_calling);
    if (m_gameCenter) m_gameCenter->AddAchievement(id, percentage);
}

}  // namespace Corvel

#pragma once
// The plug-in hub: the one way the game reaches outside services. It holds at most one
// adapter for ads, the store and the leaderboard, and lists of analytics and crash
// adapters; it forwards each call and does nothing for a kind that has no adapter.
//
//   hub.Add(std::make_unique<XAdMob>(...));          // Init runs inside Add
//   hub.LogEvent("PlayCount", {{"LevelId", 3}});
//
// The hub owns its adapters for the application's life. Adding an adapter from inside a
// forwarded call throws XAssertException.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/XManager.h"
#include "framework/plugins/IAds.h"
#include "framework/plugins/IAnalytics.h"
#include "framework/plugins/ICrash.h"
#include "framework/plugins/IGameCenter.h"
#include "framework/plugins/IStore.h"

namespace Corvel {

class XPluginSDK : public XManager {
public:
    void Init() override;

    // Each Add initialises the adapter at once (the store has nothing to initialise); a
    // single kind's new adapter replaces the earlier one.
    void Add(std::unique_ptr<IAds> ads);
    void Add(std::unique_ptr<IAnalytics> analytics);
    void Add(std::unique_ptr<ICrash> crash);
    void Add(std::unique_ptr<IGameCenter> gameCenter);
    void Add(std::unique_ptr<IStore> store);

    void Load(EAdsType adsType, EAdsPos adsPos);
    void ShowAds(EAdsType adsType, EAdsPos adsPos);
    void HideAds(EAdsType adsType);

    void StartSession();
    void StopSession();
    void LogEvent(const std::string& eventId, const XEventParamMap& param);

    void ReportException(const std::string& message, const std::string& exception);

    void OpenGameCenter();
    // Whether a leaderboard adapter is registered and a leaderboard stands behind it.
    bool HasLeaderboard() const { return m_gameCenter && m_gameCenter->HasLeaderboard(); }
    void AddGameCenterScore(const std::string& id, int32_t value);
    void AddGameCenterAchievement(const std::string& id, double percentage);

    IStore* Store() const { return m_store.get(); }

private:
    // Counts the forwarded calls in progress, so that an Add inside one fails loudly.
    struct Calling {
        explicit Calling(int& depth) : m_depth(depth) { ++m_depth; }
        ~Calling() { --m_depth; }
        int& m_depth;
    };
    void CheckAdd(bool given) const;

    int m_calling = 0;
    std::unique_ptr<IAds> m_ads;
    std::vector<std::unique_ptr<IAnalytics>> m_analyticsList;
    std::vector<std::unique_ptr<ICrash>> m_crashList;
    std::unique_ptr<IStore> m_store;
    std::unique_ptr<IGameCenter> m_gameCenter;
};

}  // namespace Corvel

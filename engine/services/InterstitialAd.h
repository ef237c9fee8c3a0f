#pragma once
// The stand-in's full-screen ad: loaded on a later frame than the one that asked; shown, it
// closes at once, or, when the stand-in asks for it, stays up as a placeholder that the
// next tap or the back key closes; every call is recorded (AdsStandIn.h).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/services/AdsStandIn.h"

namespace engine {

struct AdEventArgs {};

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
public:
    using LoadedHandler = std::function<void(InterstitialAd& sender, const AdEventArgs& args)>;
    using ClosedHandler = std::function<void(InterstitialAd& sender)>;

    // Ads are shared: a pending load keeps its ad alive until the loaded event is raised.
    static std::shared_ptr<InterstitialAd> Create(std::string adUnitId);

    void AddLoadedHandler(LoadedHandler handler) { m_loadedHandlers.push_back(std::move(handler)); }
    void AddClosedHandler(ClosedHandler handler) { m_closedHandlers.push_back(std::move(handler)); }

    // The loaded event follows on a later frame.
    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return m_loaded; }
    // Shows the ad (AdsStandIn.h says how long it stays); before the ad loaded it is
    // recorded and ignored.
    void Show();
    void Destroy();

    const std::string& AdUnitId() const { return m_adUnitId; }
    int Id() const { return m_id; }
    bool IsShowing() const { return m_placeholder.IsValid(); }

private:
    friend class AdsStandIn;
    friend class AdPlaceholder;
    InterstitialAd(std::string adUnitId, int id) : m_adUnitId(std::move(adUnitId)), m_id(id) {}

    void RaiseLoaded();
    void RaiseClosed();
    // Takes the placeholder down, if one is up, and tells the closed handlers.
    void Close();

    std::string m_adUnitId;
    int m_id;
    bool m_loaded = false;
    bool m_destroyed = false;
    Ref<GameObject> m_placeholder;
    std::vector<LoadedHandler> m_loadedHandlers;
    std::vector<ClosedHandler> m_closedHandlers;
};

}  // namespace engine

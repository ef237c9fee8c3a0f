#pragma once
// A stand-in for the advertising SDK: banner views and interstitial ads by ad unit
// identifier, ad requests and positions. Nothing is fetched. An interstitial raises its
// loaded event on a later frame than the one that asked for it; showing it puts a
// full-screen placeholder in the scene that the next tap closes. Every call is recorded
// (CallLog, file "ads-standin.jsonl"). With a "Canvas" in the scene the placeholder is
// a full-screen image over every panel, which keeps the tap that closes it from them.
//
//   auto ad = engine::InterstitialAd::Create("ca-app-pub-0000/0001");
//   ad->AddLoadedHandler([](engine::InterstitialAd& sender, const engine::AdEventArgs&) {
//       sender.Show();
//   });
//   ad->LoadAd(engine::AdRequest{});

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/services/CallLog.h"

namespace engine {

enum class AdPosition { Top, Bottom, Center };
const char* AdPositionName(AdPosition position);

struct AdSize {
    int width = 320;
    int height = 50;
    // The standard banner.
    static AdSize Banner() { return {320, 50}; }
};

// What an ad is asked for with; the default asks for any ad.
struct AdRequest {
    std::vector<std::string> keywords;
};

struct AdEventArgs {};

class InterstitialAd;

class AdsStandIn : public WorldSystem {
public:
    explicit AdsStandIn(World& world) : m_world(world) {}

    static AdsStandIn& Current() { return World::Current().GetSystem<AdsStandIn>(); }

    void SetDataDirectory(const std::filesystem::path& directory) { m_log.SetDirectory(directory); }
    CallLog& Log() { return m_log; }

    // Raises the loaded events of requests made in earlier frames.
    void BeforeUpdate(float deltaTime) override;

private:
    friend class BannerView;
    friend class InterstitialAd;

    int NextId() { return ++m_lastId; }
    void QueueLoad(std::shared_ptr<InterstitialAd> ad);

    World& m_world;
    CallLog m_log{"ads-standin.jsonl"};
    int m_lastId = 0;
    struct Pending {
        std::shared_ptr<InterstitialAd> ad;
        uint64_t frame;
    };
    std::vector<Pending> m_pending;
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
    void Record(const char* call, nlohmann::ordered_json fields = nlohmann::ordered_json::object());

    std::string m_adUnitId;
    AdPosition m_position;
    int m_id;
    bool m_loaded = false;
    bool m_visible = false;
    bool m_destroyed = false;
};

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
    // Shows the full-screen placeholder; before the ad loaded it is recorded and ignored.
    void Show();
    void Destroy();

    const std::string& AdUnitId() const { return m_adUnitId; }
    int Id() const { return m_id; }
    bool IsShowing() const { return m_placeholder.IsValid(); }

private:
    friend class AdsStandIn;
    friend class AdPlaceholder;
    InterstitialAd(std::string adUnitId, int id) : m_adUnitId(std::move(adUnitId)), m_id(id) {}

    void Record(const char* call, nlohmann::ordered_json fields = nlohmann::ordered_json::object());
    void RaiseLoaded();
    void RaiseClosed();

    std::string m_adUnitId;
    int m_id;
    bool m_loaded = false;
    bool m_destroyed = false;
    Ref<GameObject> m_placeholder;
    std::vector<LoadedHandler> m_loadedHandlers;
    std::vector<ClosedHandler> m_closedHandlers;
};

// The full-screen ad on show: closes at the first tap after the frame it appeared in. It
// closes late in the frame, after the UI dispatched the tap to it rather than to the game.
class AdPlaceholder : public Component {
public:
    void LateUpdate() override;

private:
    friend class InterstitialAd;
    std::weak_ptr<InterstitialAd> m_ad;
    uint64_t m_shownFrame = 0;
};

}  // namespace engine

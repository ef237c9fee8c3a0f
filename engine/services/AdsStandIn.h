#pragma once
// A stand-in for the advertising SDK: banner views (BannerView.h) and interstitial ads
// (InterstitialAd.h) by ad unit identifier, ad requests and positions. Nothing is
// fetched. An interstitial raises its loaded event on a later frame than the one that
// asked for it; showing it puts a full-screen placeholder (AdPlaceholder.h) in the scene
// that the next tap closes. Every call is recorded (CallLog, file "ads-standin.jsonl").
// With a "Canvas" in the scene the placeholder is a full-screen image over every panel,
// which keeps the tap that closes it from them.
//
//   auto ad = engine::InterstitialAd::Create("ca-app-pub-0000/0001");
//   ad->AddLoadedHandler([](engine::InterstitialAd& sender, const engine::AdEventArgs&) {
//       sender.Show();
//   });
//   ad->LoadAd(engine::AdRequest{});

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/services/CallLog.h"

namespace engine {

// What an ad is asked for with; the default asks for any ad.
struct AdRequest {
    std::vector<std::string> keywords;

    // As recorded in the call log.
    nlohmann::ordered_json ToJson() const { return {{"keywords", keywords}}; }
};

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
    // One call of the ad numbered id: the id first, then the call's own fields.
    void Record(int id, const char* call,
                nlohmann::ordered_json fields = nlohmann::ordered_json::object());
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

}  // namespace engine

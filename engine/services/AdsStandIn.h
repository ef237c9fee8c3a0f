#pragma once
// A stand-in for the advertising SDK: banner views (BannerView.h) and interstitial ads
// (InterstitialAd.h) by ad unit identifier, ad requests and positions. Nothing is
// fetched. An interstitial raises its loaded event on a later frame than the one that
// asked for it. Every call is recorded (CallLog, file "ads-standin.jsonl").
//
// Where it stands in, there is no ad network: showing an interstitial is recorded and the
// ad closes at once, so the player never faces a screen with nothing on it. A test of
// what an ad over the game does can ask for a placeholder instead (SetShowsPlaceholder):
// a full-screen object (AdPlaceholder.h) that the next tap or the back key closes. With a
// "Canvas" in the scene it is an image over every panel, which keeps the tap that closes
// it from them.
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

    // Whether a shown interstitial stays up as a placeholder until a tap or the back key
    // closes it (true), or closes at once (false, the default).
    void SetShowsPlaceholder(bool shows) { m_showsPlaceholder = shows; }
    bool ShowsPlaceholder() const { return m_showsPlaceholder; }

    // Raises the loaded events of requests made in earlier frames; a back key pressed
    // while a placeholder is up closes it and goes no further.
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
    bool m_showsPlaceholder = false;
    // The interstitial whose placeholder is up, if any.
    std::weak_ptr<InterstitialAd> m_shown;
    int m_lastId = 0;
    struct Pending {
        std::shared_ptr<InterstitialAd> ad;
        uint64_t frame;
    };
    std::vector<Pending> m_pending;
};

}  // namespace engine

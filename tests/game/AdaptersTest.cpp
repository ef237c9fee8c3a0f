#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/World.h"
#include "engine/services/AdsStandIn.h"
#include "engine/services/AnalyticsStandIn.h"
#include "engine/services/BannerView.h"
#include "engine/services/InterstitialAd.h"
#include "engine/services/SecondAnalyticsStandIn.h"
#include "framework/log/XLog.h"
#include "framework/plugins/XPluginSDK.h"
#include "game/adapters/XAdMob.h"
#include "game/adapters/XEditorGameCenter.h"
#include "game/adapters/XFirebaseAnalytics.h"
#include "game/adapters/XTalkingDataAnalytics.h"
#include "game/startup/XGame.h"

namespace {

using Names = std::vector<std::string>;
using Corvel::EAdsPos;
using Corvel::EAdsType;

class AdaptersTest : public ::testing::Test {
protected:
    AdaptersTest()
        : sink([this](engine::LogLevel, const std::string& message, const engine::Object*) {
              lines.push_back(message);
          }) {
        // Starts from a new facade, so adapters added by an earlier test are gone before the hub
        // is registered.
        XGameFacade::ResetInstance();
        hub = XGame::Facade().RegisterManager<Corvel::XPluginSDK>();
    }
    // Runs before the members are destroyed, so the world and the sink still exist while the
    // facade is reset. hub is not valid after this.
    ~AdaptersTest() override { XGameFacade::ResetInstance(); }

    // The reference is taken before the move. Moving a unique_ptr hands over ownership but leaves
    // the object where it is, so the reference holds for as long as the hub keeps the adapter.
    XAdMob& AddAds(bool configured = true) {
        auto ads = std::make_unique<XAdMob>();
        XAdMob& ref = *ads;
        if (configured) {
            ads->SetIOSBannerAdId("ios/1");
            ads->SetAndroidBannerAdId("acct/10");
            ads->SetIOSInterstitialAdId("ios/2");
            ads->SetAndroidInterstitialAdId("acct/20");
        }
        hub->Add(std::move(ads));
        return ref;
    }
    // Finds the text anywhere in a line, so added prefixes do not matter. lines is never cleared
    // within a test, so a check that something was not logged must come before the step that logs
    // it.
    bool Logged(const std::string& text) const {
        for (auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    Names AdCalls() const { return engine::AdsStandIn::Current().Log().CallNames(); }

    engine::World world;
    std::vector<std::string> lines;
    // Declared after lines, so it is built later and destroyed earlier: its callback writes into
    // lines.
    engine::ScopedConsoleSink sink;
    // Not owned here; the facade provides it.
    Corvel::XPluginSDK* hub = nullptr;
};

// Both platforms get different identifiers, so "acct/10" instead of "ios/1" shows which set was
// used. The second adapter has none and must add the warning that the first did not.
TEST_F(AdaptersTest, AdUnitsComeFromTheAndroidIdentifiersAndTheirAbsenceIsReported) {
    XAdMob& ads = AddAds();
    EXPECT_EQ(ads.BannerAdId(), "acct/10");
    EXPECT_EQ(ads.InterstitialAdId(), "acct/20");
    EXPECT_FALSE(Logged("<Ad>AdMob Id not config."));
    AddAds(false);
    EXPECT_TRUE(Logged("<Ad>AdMob Id not config."));
    EXPECT_TRUE(AdCalls().empty()) << "set-up makes no call to the service";
}

TEST_F(AdaptersTest, ABannerIsRequestedAtItsPositionAndHidden) {
    AddAds();
    hub->ShowAds(EAdsType::Banner, EAdsPos::Bottom);
    hub->HideAds(EAdsType::Banner);
    const auto& calls = engine::AdsStandIn::Current().Log().Calls();
    // Showing a banner creates and loads it in one go, with no separate show call. The list also
    // fixes the indexes below: calls[0] is the creation, which carries the unit and the position.
    EXPECT_EQ(AdCalls(), (Names{"BannerView.Create", "BannerView.LoadAd", "BannerView.Hide"}));
    EXPECT_EQ(calls[0]["adUnitId"], "acct/10");
    EXPECT_EQ(calls[0]["position"], engine::AdPositionName(engine::AdPosition::Bottom));
}

TEST_F(AdaptersTest, UnsupportedKindsOnlyWarnAndCallNothing) {
    AddAds();
    hub->ShowAds(EAdsType::Video, EAdsPos::Center);
    hub->Load(EAdsType::Banner, EAdsPos::Top);
    hub->HideAds(EAdsType::FullScreen);
    EXPECT_TRUE(Logged("<Ad>Show Video not support!"));
    EXPECT_TRUE(Logged("<Ad>Load Banner not support"));
    EXPECT_TRUE(Logged("<Ad>Hide FullScreen not support!"));
    EXPECT_TRUE(AdCalls().empty());
}

TEST_F(AdaptersTest, EveryLoadedInterstitialShowsTheLatestOne) {
    AddAds();
    hub->ShowAds(EAdsType::FullScreen, EAdsPos::Center);
    // Asked for before any step, so the second request arrives while the first interstitial has
    // not yet been shown. The steps then deliver both loaded events.
    hub->ShowAds(EAdsType::FullScreen, EAdsPos::Center);
    world.Step(0.016f);
    world.Step(0.016f);
    std::vector<int> shown;
    for (auto& call : engine::AdsStandIn::Current().Log().Calls())
        if (call["call"] == "InterstitialAd.Show") shown.push_back(call.value("id", -1));
    // Stops the test on a different count, because the next line indexes both entries.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], shown[1]) << "both loaded events show the second interstitial";
}

TEST_F(AdaptersTest, AnEventReachesBothAnalyticsServicesAsEachExpectsIt) {
    hub->Add(std::make_unique<XFirebaseAnalytics>());
    hub->Add(
        std::make_unique<XTalkingDataAnalytics>("0123456789ABCDEF0123456789ABCDEF", "GooglePlay"));
    auto& second = engine::SecondAnalyticsStandIn::Current();
    // Adding the adapter alone causes these four calls. Start is at index 1, which is where the
    // identifiers are read below, and DeviceId comes before SetAccount because the account is set
    // to the device id.
    EXPECT_EQ(second.Log().CallNames(),
              (Names{"SetVerboseLogEnabled", "Start", "DeviceId", "SetAccount"}));
    EXPECT_FALSE(second.VerboseLogEnabled());
    EXPECT_EQ(second.Account(), second.DeviceId());
    EXPECT_EQ(second.Log().Calls()[1]["appId"], "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(second.Log().Calls()[1]["channelId"], "GooglePlay");

    // One integer goes in and takes two forms: the first service receives the string "3" in a list
    // of name and value pairs, the second the number 3 under its key.
    hub->LogEvent("CompleteLevel", {{"LevelId", Corvel::XValue(int32_t{3})}});
    auto first = engine::AnalyticsStandIn::Current().Log().Calls();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["name"], "CompleteLevel");
    EXPECT_EQ(first[0]["parameters"],
              nlohmann::ordered_json::parse(R"([{"name":"LevelId","value":"3"}])"));
    const auto& custom = second.Log().Calls().back();
    EXPECT_EQ(custom["call"], "CustomEvent");
    EXPECT_EQ(custom["dictionary"]["LevelId"], 3) << "passed on as a number, unchanged";

    hub->StopSession();
    EXPECT_FALSE(second.InSession());
    hub->StartSession();
    EXPECT_TRUE(second.InSession());

    EXPECT_THROW(hub->LogEvent("Broken", {{"LevelId", Corvel::XValue()}}), std::exception)
        << "a parameter without a value fails loudly";
}

TEST_F(AdaptersTest, TheLoggingLeaderboardOnlyLogs) {
    // Opened before the adapter is added, so that its "init game center" line can reach the sink
    // too.
    Corvel::XLog::OpenLog(Corvel::XLog::LogType::All);
    hub->Add(std::make_unique<XEditorGameCenter>());
    hub->OpenGameCenter();
    hub->AddGameCenterScore("best", 12);
    hub->AddGameCenterAchievement("all", 0.5);
    EXPECT_TRUE(Logged("init game center"));
    EXPECT_TRUE(Logged("Open GameCenter"));
    EXPECT_TRUE(Logged("AddScore to GameCenter : best, 12"));
    EXPECT_TRUE(Logged("AddAchievement to GameCenter : all, 0.5"));
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/app/Input.h"
#include "engine/core/Console.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/services/AdsStandIn.h"
#include "engine/services/AnalyticsStandIn.h"
#include "engine/services/BannerView.h"
#include "engine/services/InterstitialAd.h"
#include "engine/services/SecondAnalyticsStandIn.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/fixtures/TempFolder.h"

using namespace engine;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// Parses one JSON value per line, so a blank or broken line throws and fails the test. A file that
// can't be opened gives an empty list, which the callers catch by checking the number of lines or
// names.
std::vector<nlohmann::json> FileLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(AdsStandInTest, AnInterstitialLoadsOnALaterFrameAndATapClosesIt) {
    World world;
    AdsStandIn& ads = AdsStandIn::Current();
    ads.SetShowsPlaceholder(true);
    auto first = InterstitialAd::Create("unit/1");
    auto second = InterstitialAd::Create("unit/1");
    std::vector<int> loaded;
    int closed = 0;
    // The loop uses raw pointers, so it adds no owner and first.reset() below drops the test's
    // only reference to the first ad.
    for (auto* ad : {first.get(), second.get()}) {
        ad->AddLoadedHandler(
            [&](InterstitialAd& sender, const AdEventArgs&) { loaded.push_back(sender.Id()); });
        ad->LoadAd(AdRequest{});
    }
    // Added after LoadAd, yet still in time, because the loaded event is raised only in the next
    // Step. It joins the handler from the loop rather than replacing it: id 2 is recorded and the
    // ad is shown.
    second->AddLoadedHandler([](InterstitialAd& sender, const AdEventArgs&) { sender.Show(); });
    second->AddClosedHandler([&](InterstitialAd&) { ++closed; });
    first.reset();  // a pending load keeps its ad alive: both loaded events come
    EXPECT_TRUE(loaded.empty());

    Input::Current().Tap({10, 10});  // lands in the frame the ad appears: it must not close it
    world.Step(0.02f);
    EXPECT_EQ(loaded, (std::vector<int>{1, 2}));
    ASSERT_NE(world.Find("AdPlaceholder"), nullptr);
    EXPECT_TRUE(second->IsShowing());
    world.Step(0.02f);
    EXPECT_TRUE(second->IsShowing()) << "no tap yet";

    Input::Current().Tap({10, 10});
    world.Step(0.02f);
    EXPECT_EQ(world.Find("AdPlaceholder"), nullptr);
    EXPECT_FALSE(second->IsShowing());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ads.Log().CallNames(),
              (Names{"InterstitialAd.Create", "InterstitialAd.Create", "InterstitialAd.LoadAd",
                     "InterstitialAd.LoadAd", "InterstitialAd.Loaded", "InterstitialAd.Loaded",
                     "InterstitialAd.Show", "InterstitialAd.Closed"}));
    // Index 4 is the first Loaded entry, made in the first Step; index 7 is Closed, made in the
    // third, when the second tap arrived.
    EXPECT_EQ(ads.Log().Calls()[4]["frame"], 1);
    EXPECT_EQ(ads.Log().Calls()[7]["frame"], 3);
}

TEST(AdsStandInTest, OverTheUiThePlaceholderTakesTheTapThatClosesIt) {
    World world;
    world.GetSystem<Screen>().SetSize(720, 1280);
    AdsStandIn::Current().SetShowsPlaceholder(true);
    GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    world.CreateObject("EventSystem").AddComponent<EventSystem>();
    GameObject& panel = world.CreateObject("GamePanel", &canvas.GetTransform());
    // Anchors from corner to corner stretch the panel over its parent, so the tap at (360, 640),
    // the middle of the 720 x 1280 screen, lies on both the button and the ad.
    panel.AddComponent<RectTransform>().SetAnchors({0, 0}, {1, 1});
    panel.AddComponent<Image>();
    int clicks = 0;
    panel.AddComponent<Button>().OnClick().AddListener([&] { ++clicks; });

    auto ad = InterstitialAd::Create("unit/4");
    ad->AddLoadedHandler([](InterstitialAd& sender, const AdEventArgs&) { sender.Show(); });
    ad->LoadAd(AdRequest{});
    world.Step(0.02f);
    world.Step(0.02f);
    ASSERT_TRUE(ad->IsShowing());
    // With a canvas in the world the placeholder is placed under it, as a sibling of the panel, so
    // both compete for the same tap.
    EXPECT_EQ(&world.Find("AdPlaceholder")->GetTransform().Parent()->GetGameObject(), &canvas);
    Input::Current().Tap({360, 640});
    world.Step(0.02f);
    EXPECT_FALSE(ad->IsShowing());
    EXPECT_EQ(clicks, 0) << "the panel under the ad heard the tap";
    // The same tap now reaches the button. This shows that the zero above came from the ad taking
    // the tap and not from a button that never worked.
    Input::Current().Tap({360, 640});
    world.Step(0.02f);
    EXPECT_EQ(clicks, 1);
}

// Without an ad network the ad is recorded as shown and closes in the same call: nothing
// covers the screen. With the placeholder asked for, the back key closes it as a tap does,
// and the key goes no further.
TEST(AdsStandInTest, AShownInterstitialClosesAtOnceOrOnTheBackKey) {
    // showingAfterShow is the state after the Step that loads and shows the ad; backLeftForOthers
    // is whether the back key can still be read after the Step that handles it.
    struct Case {
        const char* name;
        bool placeholder;
        bool back;
        bool showingAfterShow;
        bool backLeftForOthers;
    };
    for (const Case& c : {Case{"no network", false, false, false, false},
                          Case{"no network, back", false, true, false, true},
                          Case{"placeholder, back", true, true, true, false}}) {
        SCOPED_TRACE(c.name);
        // A new World for each case, so the count of Closed entries below covers that case alone.
        World world;
        AdsStandIn& ads = AdsStandIn::Current();
        ads.SetShowsPlaceholder(c.placeholder);
        auto ad = InterstitialAd::Create("unit/5");
        int closed = 0;
        ad->AddLoadedHandler([](InterstitialAd& sender, const AdEventArgs&) { sender.Show(); });
        ad->AddClosedHandler([&](InterstitialAd&) { ++closed; });
        ad->LoadAd(AdRequest{});
        world.Step(0.02f);
        EXPECT_EQ(ad->IsShowing(), c.showingAfterShow);
        EXPECT_EQ(world.Find("AdPlaceholder") != nullptr, c.showingAfterShow);
        // Without the placeholder, Show has already closed the ad within this Step, so closed is
        // 1; with it, the ad still waits and closed is 0.
        EXPECT_EQ(closed, c.showingAfterShow ? 0 : 1);
        if (!c.back) continue;
        Input::Current().PushBack();
        world.Step(0.02f);
        EXPECT_FALSE(ad->IsShowing());
        EXPECT_EQ(world.Find("AdPlaceholder"), nullptr);
        EXPECT_EQ(closed, 1) << "closed once";
        // In "no network, back" the ad was gone before the key came, so the key stays readable. In
        // "placeholder, back" closing the ad used it up.
        EXPECT_EQ(Input::Current().BackPressed(), c.backLeftForOthers);
        const Names calls = ads.Log().CallNames();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "InterstitialAd.Closed"), 1);
    }
}

TEST(AdsStandInTest, ShowingBeforeTheLoadIsRecordedAndIgnored) {
    World world;
    auto ad = InterstitialAd::Create("unit/2");
    ad->Show();
    EXPECT_FALSE(ad->IsShowing());
    // The early Show is still logged, with loaded set to false, though nothing appears.
    EXPECT_EQ(AdsStandIn::Current().Log().Calls().back()["loaded"], false);

    BannerView banner("unit/3", AdSize::Banner(), AdPosition::Bottom);
    banner.LoadAd(AdRequest{{"puzzle"}});
    EXPECT_TRUE(banner.IsVisible());
    banner.Hide();
    EXPECT_FALSE(banner.IsVisible());
    // Entries 0 and 1 are the interstitial's Create and Show, so the banner's Create is 2 and its
    // LoadAd is 3.
    const auto& create = AdsStandIn::Current().Log().Calls()[2];
    EXPECT_EQ(create["call"], "BannerView.Create");
    EXPECT_EQ(create["adUnitId"], "unit/3");
    EXPECT_EQ(create["position"], "Bottom");
    EXPECT_EQ(create["height"], 50);
    EXPECT_EQ(AdsStandIn::Current().Log().Calls()[3]["request"]["keywords"][0], "puzzle");
}

TEST(AnalyticsStandInTest, EveryCallIsOneJsonLineInTheDataDirectory) {
    // Declared before the World, so the folder is destroyed after it and outlives the services'
    // use of the files.
    tapfall_test::TempFolder dir("standin");
    World world;
    AnalyticsStandIn& first = AnalyticsStandIn::Current();
    SecondAnalyticsStandIn& second = SecondAnalyticsStandIn::Current();
    first.SetDataDirectory(dir.Path());
    second.SetDataDirectory(dir.Path());

    first.LogEvent("CompleteLevel", {{"LevelId", "3"}, {"Mode", "normal"}});
    second.SetVerboseLogEnabled(false);
    second.Start("APP", "GooglePlay");
    // The argument is evaluated first, so DeviceId is logged at index 2 and SetAccount at index 3.
    // The checks below compare the two entries, since the id itself is not known in advance.
    second.SetAccount(second.DeviceId());
    second.CustomEvent("CompleteLevel",
                       {{"LevelId", int64_t{3}}, {"Won", true}, {"Name", std::string("x")}});
    second.End();

    EXPECT_FALSE(second.VerboseLogEnabled());
    EXPECT_FALSE(second.InSession());
    const auto lines = FileLines(first.Log().FilePath());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "CompleteLevel");
    // These parameters are a list of name and value pairs in the order given, with "3" kept as a
    // string; the second service's dictionary below holds 3 as a number.
    EXPECT_EQ(lines[0]["parameters"],
              nlohmann::json::parse(
                  R"([{"name":"LevelId","value":"3"},{"name":"Mode","value":"normal"}])"));

    const auto calls = FileLines(second.Log().FilePath());
    Names names;
    for (const auto& c : calls) names.push_back(c["call"]);
    EXPECT_EQ(names, (Names{"SetVerboseLogEnabled", "Start", "DeviceId", "SetAccount",
                            "CustomEvent", "End"}));
    EXPECT_EQ(calls[3]["accountId"], calls[2]["result"]);
    EXPECT_EQ(second.Account(), calls[2]["result"]);
    EXPECT_EQ(calls[1]["appId"], "APP");
    EXPECT_EQ(calls[1]["channelId"], "GooglePlay");
    EXPECT_EQ(calls[4]["dictionary"],
              nlohmann::json::parse(R"({"LevelId":3,"Won":true,"Name":"x"})"))
        << "values keep their types";
    EXPECT_EQ(calls[4].dump().find("\n"), std::string::npos);
}

TEST(AnalyticsStandInTest, AnUnwritableDirectoryIsReportedOnceAndCallsStayInMemory) {
    tapfall_test::TempFolder dir("standin");
    World world;
    std::vector<std::string> errors;
    // The sink writes to errors by reference, so errors is declared first and destroyed last.
    ScopedConsoleSink sink([&](LogLevel level, const std::string& text, const Object*) {
        if (level == LogLevel::Error) errors.push_back(text);
    });
    AnalyticsStandIn& analytics = AnalyticsStandIn::Current();
    // The folder "missing" is never created, so the log file can't be opened there.
    analytics.SetDataDirectory(dir.Path() / "missing");
    analytics.LogEvent("Panel");
    analytics.LogEvent("Panel");
    // Two events but one error: the failure is not repeated for each call, while both calls are
    // still kept in memory.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("analytics-standin.jsonl"), std::string::npos) << errors[0];
    EXPECT_EQ(analytics.Log().Calls().size(), 2u);
}

}  // namespace

// A long run keeps only the latest calls in memory; the file keeps them all.
TEST(AnalyticsStandInTest, MemoryKeepsTheLatestCallsAndTheFileKeepsEveryOne) {
    tapfall_test::TempFolder dir("standin");
    World world;
    AnalyticsStandIn& analytics = AnalyticsStandIn::Current();
    analytics.SetDataDirectory(dir.Path());
    // Well above twice the kept number, so memory must have been trimmed by the end; the extra 7
    // keeps the total from being a multiple of kKeptCalls.
    const size_t total = 5 * CallLog::kKeptCalls + 7;
    for (size_t i = 0; i < total; ++i) analytics.LogEvent("Event" + std::to_string(i));
    const auto& calls = analytics.Log().Calls();
    // The size may lie anywhere from kKeptCalls up to just below twice that, so the test doesn't
    // fix when trimming happens.
    EXPECT_GE(calls.size(), CallLog::kKeptCalls);
    EXPECT_LT(calls.size(), 2 * CallLog::kKeptCalls);
    EXPECT_EQ(calls.back()["name"], "Event" + std::to_string(total - 1));
    // The calls held must be the last ones without a gap. If 507 events were logged and 150 held,
    // the front would be Event357 and the back Event506.
    EXPECT_EQ(calls.front()["name"], "Event" + std::to_string(total - calls.size()));
    EXPECT_EQ(FileLines(analytics.Log().FilePath()).size(), total);
}

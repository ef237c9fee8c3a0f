/*
 * Checks the plugin hub by handing it mock adapters and watching which calls reach them. Add
 * builds a strict mock, expects its Init and gives the hub ownership; the raw pointer it returns
 * is the test's handle for further expectations. CallEverything then drives the hub with fixed
 * arguments, so one sequence of calls serves both the test without adapters and the test with
 * them. Expectations must be set before the hub call they cover, because a strict mock fails on a
 * call that nobody expected.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "framework/core/XException.h"
#include "framework/plugins/XPluginSDK.h"

using namespace Corvel;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::StrictMock;

namespace {

struct MockAds : IAds {
    MOCK_METHOD(void, Init, (), (override));
    MOCK_METHOD(void, Load, (EAdsType, EAdsPos), (override));
    MOCK_METHOD(void, Show, (EAdsType, EAdsPos), (override));
    MOCK_METHOD(void, Hide, (EAdsType), (override));
};
struct MockAnalytics : IAnalytics {
    MOCK_METHOD(void, Init, (), (override));
    MOCK_METHOD(void, StartSession, (), (override));
    MOCK_METHOD(void, StopSession, (), (override));
    MOCK_METHOD(void, LogEvent, (const std::string&, const XEventParamMap&), (override));
};
struct MockCrash : ICrash {
    MOCK_METHOD(void, Init, (), (override));
    MOCK_METHOD(void, Report, (const std::string&, const std::string&), (override));
};
struct MockGameCenter : IGameCenter {
    MOCK_METHOD(void, Init, (), (override));
    MOCK_METHOD(void, Open, (), (override));
    MOCK_METHOD(void, AddScore, (const std::string&, int32_t), (override));
    MOCK_METHOD(void, AddAchievement, (const std::string&, double), (override));
};

class PluginSDKTest : public fwtest::FrameworkTest {
protected:
    // The base class is built first, so facade is ready when this initialiser registers the hub.
    // The fixture keeps a plain reference and does not own what RegisterManager returned.
    PluginSDKTest() : hub(*facade->RegisterManager<XPluginSDK>()) {}

    template <class T, class Interface>
    T* Add() {
        auto adapter = std::make_unique<StrictMock<T>>();
        // Taken before the move below, which leaves adapter empty.
        T* raw = adapter.get();
        // Has to stand before hub.Add, which calls Init while it runs.
        EXPECT_CALL(*raw, Init());
        // Naming unique_ptr<Interface> picks the hub's overload for that kind of adapter. From
        // here the hub owns the mock, so the returned pointer is good only while the hub keeps it.
        hub.Add(std::unique_ptr<Interface>(std::move(adapter)));
        return raw;
    }

    // The arguments are repeated in the expectations of ForwardsEveryCallToItsAdapters, so a
    // change here needs the same change there.
    void CallEverything() {
        hub.Load(EAdsType::Banner, EAdsPos::Top);
        hub.ShowAds(EAdsType::FullScreen, EAdsPos::Center);
        hub.HideAds(EAdsType::Banner);
        hub.StartSession();
        hub.StopSession();
        hub.LogEvent("CompleteLevel", {{"LevelId", 3}});
        hub.ReportException("message", "exception");
        hub.OpenGameCenter();
        hub.AddGameCenterScore("best", 12);
        hub.AddGameCenterAchievement("all", 50.0);
    }

    XPluginSDK& hub;
};

TEST_F(PluginSDKTest, WithoutAdaptersOnlyShowAdsLogs) {
    CallEverything();
    // With no adapter the other calls must pass silently, without a log line or an exception.
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(console.Lines()[0].level, engine::LogLevel::Debug);
    EXPECT_TRUE(console.Lines()[0].text.starts_with("<DEBUG>"));
    // Messages gives the text without the "<DEBUG>" prefix that Lines keeps.
    EXPECT_EQ(console.Messages()[0], "Show Ads : FullScreen");
    EXPECT_EQ(hub.Store(), nullptr);
}

TEST_F(PluginSDKTest, ForwardsEveryCallToItsAdapters) {
    // Puts the expectations made from here on, including the Init ones inside Add, into one
    // sequence. It fixes the order of the calls and, for analytics, that first hears of each call
    // before second.
    InSequence order;
    // Each adapter is initialised inside its Add.
    auto* ads = Add<MockAds, IAds>();
    auto* first = Add<MockAnalytics, IAnalytics>();
    auto* second = Add<MockAnalytics, IAnalytics>();
    auto* crash = Add<MockCrash, ICrash>();
    auto* center = Add<MockGameCenter, IGameCenter>();
    IStore* store = new IStore;
    hub.Add(std::unique_ptr<IStore>(store));
    EXPECT_EQ(hub.Store(), store);

    // Carries the address of the dictionary from first's call to second's. If the size check in
    // the first lambda fails, ASSERT_EQ leaves just that lambda, seen stays null and the second
    // comparison fails as well.
    const XEventParamMap* seen = nullptr;
    EXPECT_CALL(*ads, Load(EAdsType::Banner, EAdsPos::Top));
    EXPECT_CALL(*ads, Show(EAdsType::FullScreen, EAdsPos::Center));
    EXPECT_CALL(*ads, Hide(EAdsType::Banner));
    EXPECT_CALL(*first, StartSession());
    EXPECT_CALL(*second, StartSession());
    EXPECT_CALL(*first, StopSession());
    EXPECT_CALL(*second, StopSession());
    EXPECT_CALL(*first, LogEvent("CompleteLevel", testing::_))
        .WillOnce(Invoke([&](const std::string&, const XEventParamMap& param) {
            ASSERT_EQ(param.size(), 1u);
            EXPECT_EQ(param[0].first, "LevelId");
            EXPECT_EQ(param[0].second.As<int32_t>(), 3);
            seen = &param;
        }));
    EXPECT_CALL(*second, LogEvent("CompleteLevel", testing::_))
        .WillOnce(Invoke([&](const std::string&, const XEventParamMap& param) {
            EXPECT_EQ(&param, seen) << "both services get the same dictionary";
        }));
    EXPECT_CALL(*crash, Report("message", "exception"));
    EXPECT_CALL(*center, Open());
    EXPECT_CALL(*center, AddScore("best", 12));
    EXPECT_CALL(*center, AddAchievement("all", 50.0));
    CallEverything();
}

TEST_F(PluginSDKTest, ANewSingleAdapterReplacesTheOldOne) {
    // The pointer is dropped because the next Add of this kind replaces the adapter; its Init is
    // still expected.
    Add<MockAds, IAds>();
    auto* ads = Add<MockAds, IAds>();
    Add<MockGameCenter, IGameCenter>();
    auto* center = Add<MockGameCenter, IGameCenter>();
    // Only the newest of each kind is called (strict mocks fail on any other call).
    EXPECT_CALL(*ads, Show(EAdsType::Banner, EAdsPos::Bottom));
    EXPECT_CALL(*center, Open());
    hub.ShowAds(EAdsType::Banner, EAdsPos::Bottom);
    hub.OpenGameCenter();
}

TEST_F(PluginSDKTest, AddingFromInsideACallOrAnEmptyAdapterFailsLoudly) {
    EXPECT_THROW(hub.Add(std::unique_ptr<IAds>()), XAssertException);
    EXPECT_THROW(hub.Add(std::unique_ptr<IAnalytics>()), XAssertException);
    EXPECT_THROW(hub.Add(std::unique_ptr<IStore>()), XAssertException);

    // A nice mock, since Init is called here without an expectation and a strict one would fail on
    // it.
    auto adapter = std::make_unique<testing::NiceMock<MockAnalytics>>();
    auto* raw = adapter.get();
    hub.Add(std::unique_ptr<IAnalytics>(std::move(adapter)));
    bool threw = false;
    // The action runs while the hub is inside StartSession, so its Add is a nested one. The
    // exception is caught within the action and noted in threw, which lets StartSession return
    // normally to the test.
    EXPECT_CALL(*raw, StartSession()).WillOnce(Invoke([&] {
        try {
            hub.Add(
                std::unique_ptr<IAnalytics>(std::make_unique<testing::NiceMock<MockAnalytics>>()));
        } catch (const XAssertException&) {
            threw = true;
        }
    }));
    hub.StartSession();
    EXPECT_TRUE(threw);
}

}  // namespace

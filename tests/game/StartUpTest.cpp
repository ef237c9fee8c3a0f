/*
 * Runs the game's entry component in a small world and checks the order in which things start,
 * what reaches the console, which scenes are refused and how pause and focus are answered. The
 * fixture builds a canvas, an event system and a panel register; a test then adds XMain and steps
 * the world once to get through start-up. The facade, the panel records, the data directory and
 * the log switches are reached through static calls and outlive a single test, so the fixture
 * resets them. Console tests put their sink in place before the action whose lines they compare.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/Platform.h"
#include "engine/core/Console.h"
#include "engine/core/Time.h"
#include "engine/core/TypeName.h"
#include "engine/core/World.h"
#include "engine/resources/SceneLoader.h"
#include "engine/services/SecondAnalyticsStandIn.h"
#include "framework/log/XLog.h"
#include "framework/ui/XUIInfo.h"
#include "framework/ui/XUIRegister.h"
#include "game/model/XModelGame.h"
#include "game/startup/XGame.h"
#include "game/startup/XMain.h"
#include "tests/fixtures/TempFolder.h"

namespace {

using Names = std::vector<std::string>;

// The two panels start-up opens, as plain views.
class FixturePanel : public Corvel::XView {};

struct AppEvents {
    Names events;
    void OnPause(const Corvel::XEventParams&) { events.push_back("AppPause"); }
    void OnFocus(const Corvel::XEventParams&) { events.push_back("AppFocus"); }
};

class StartUpTest : public ::testing::Test {
protected:
    // Clears what an earlier test may have left in the static state before any object exists, and
    // points the data directory at this test's own folder.
    StartUpTest() {
        XGameFacade::ResetInstance();
        Corvel::XUIInfo::Clear();
        engine::SetDataDirectory(dataDir);

        auto& canvas = world.CreateObject("Canvas");
        world.CreateObject("EventSystem");
        auto& registerObject = world.CreateObject("UIRegister");
        // Kept inactive while m_views is being filled, so the register is switched on only once
        // both panels are in its list.
        registerObject.SetActive(false);
        auto& reg = registerObject.AddComponent<Corvel::XUIRegister>();
        for (const char* name : {"InitPanel", "StartPanel"}) {
            auto& panel = world.CreateObject(name, &canvas.GetTransform());
            panel.SetActive(false);
            reg.m_views.emplace_back(&panel.AddComponent<FixturePanel>());
        }
        registerObject.SetActive(true);
    }
    // Start-up closes the log, and that would carry over to the next test in the same process, so
    // every log type is opened again here. This body runs before the members are destroyed, so the
    // world is still alive during the resets.
    ~StartUpTest() override {
        Corvel::XLog::OpenLog(Corvel::XLog::LogType::All);
        XGameFacade::ResetInstance();
        Corvel::XUIInfo::Clear();
        engine::SetDataDirectory({});
    }
    XMain& StartGame() {
        auto& main = world.CreateObject("Main").AddComponent<XMain>();
        // Set before the step, because start-up passes it on as the target frame rate. The step's
        // length of 1/60 s is just simulated time and need not match it.
        main.FPS = 30;
        world.Step(1.0f / 60.0f);
        return main;
    }

    // First, so that it goes last: the world may still save as it ends.
    tapfall_test::TempFolder temp{"startup"};
    // Taken from temp, so it has to stay declared after it: members are initialised in the order
    // of declaration.
    const std::filesystem::path dataDir = temp.Path();
    engine::World world;
};

TEST_F(StartUpTest, TheEntryStartsManagersModelPluginsAndPanelsInOrder) {
    std::vector<std::string> lines;
    engine::ScopedConsoleSink sink([&](engine::LogLevel, const std::string& message,
                                       const engine::Object*) { lines.push_back(message); });
    StartGame();
    EXPECT_EQ(engine::Time::Current().TargetFrameRate(), 30);

    engine::GameObject* managers = world.Find("GameManager");
    ASSERT_NE(managers, nullptr);
    Names order;
    // Reads the managers in the order their components sit on the object. The cast skips
    // components that are not managers, and typeid on the dereferenced pointer gives the concrete
    // class, not XManager.
    for (auto& component : managers->Components())
        if (auto* manager = dynamic_cast<Corvel::XManager*>(component.get()))
            order.push_back(engine::SimpleTypeName(typeid(*manager)));
    EXPECT_EQ(order, (Names{"XUIManager", "XIl8NManager", "XPluginSDK", "XStorageManager",
                            "XCacheManager"}));
    EXPECT_NO_THROW(XGame::GetModel<XModelGame>());

    // The second analytics adapter was added to the hub: its set-up reached its service.
    EXPECT_EQ(engine::SecondAnalyticsStandIn::Current().Log().CallNames(),
              (Names{"SetVerboseLogEnabled", "Start", "DeviceId", "SetAccount"}));

    // StartGame took the first step; the panels are looked for after this second one. The size is
    // asserted because the lines below index the stack, bottom entry first.
    world.Step(1.0f / 60.0f);
    const auto& stack = XGame::UIManager()->UIContext()->Contexts();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0]->Name(), "InitPanel");
    EXPECT_EQ(stack[1]->Name(), "StartPanel");

    // Closed at entry: later lines stay off the console.
    const size_t before = lines.size();
    Corvel::XLog::Error("after entry");
    EXPECT_EQ(lines.size(), before);
}

// What the program asks for is what reaches the console once start-up has closed the log:
// the level named and every more severe one, each at its own console level, engine lines
// and game lines alike. Nothing asked for keeps everything closed.
struct HeardCase {
    std::optional<engine::LogLevel> from;
    // Console level name, a space, then the tag of a game line or the word "engine" for a line
    // logged straight to the console.
    Names heard;
};

class LogLevelAskedTest : public StartUpTest, public ::testing::WithParamInterface<HeardCase> {};

TEST_P(LogLevelAskedTest, TheLevelAndTheMoreSevereOnesReachTheConsoleAtTheirOwnLevel) {
    using engine::LogLevel;
    Names heard;
    engine::ScopedConsoleSink sink(
        [&](LogLevel level, const std::string& message, const engine::Object*) {
            // Keeps only the part before the first dash or line break, so a game line shrinks to
            // its tag: Warn("w") is heard as "warning <WARN>". The text "engine" has neither
            // character, find_first_of returns npos and the whole word stays.
            heard.push_back(std::string(engine::LogLevelName(level)) + " " +
                            message.substr(0, message.find_first_of("-\n")));
        });
    XMain::InstallLogRouting();
    // StartGame is not used here because Configure has to come between adding the component and
    // the step.
    auto& main = world.CreateObject("Main").AddComponent<XMain>();
    main.Configure(GetParam().from, false);
    world.Step(1.0f / 60.0f);
    // Drops whatever start-up itself wrote, leaving just the eight lines sent below: four from the
    // game, then four from the engine, which is also the order of the expected lists.
    heard.clear();
    Corvel::XLog::Debug("d");
    Corvel::XLog::Info("i");
    Corvel::XLog::Warn("w");
    Corvel::XLog::Error("e");
    for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error})
        engine::Console::Log(level, "engine");
    EXPECT_EQ(heard, GetParam().heard);
}

// Each level let through adds one game line and one engine line: Error expects 2 lines, Warning 4,
// Info 6 and Debug 8.
INSTANTIATE_TEST_SUITE_P(
    Levels, LogLevelAskedTest,
    ::testing::Values(HeardCase{std::nullopt, {}},
                      HeardCase{engine::LogLevel::Error, {"error <ERROR>", "error engine"}},
                      HeardCase{
                          engine::LogLevel::Warning,
                          {"warning <WARN>", "error <ERROR>", "warning engine", "error engine"}},
                      HeardCase{engine::LogLevel::Info,
                                {"info <INFO>", "warning <WARN>", "error <ERROR>", "info engine",
                                 "warning engine", "error engine"}},
                      HeardCase{engine::LogLevel::Debug,
                                {"debug <DEBUG>", "info <INFO>", "warning <WARN>", "error <ERROR>",
                                 "debug engine", "info engine", "warning engine", "error engine"}}),
    [](const ::testing::TestParamInfo<HeardCase>& info) {
        // Becomes the suffix of the test's name, so it must be unique among the cases. The empty
        // optional is tested first, since it must not be dereferenced.
        return std::string(info.param.from ? engine::LogLevelName(*info.param.from) : "none");
    });

// Only the debugging level open: its lines reach the console, as debugging lines.
TEST_F(StartUpTest, OnlyTheDebuggingLevelOpenStillWritesDebuggingLines) {
    std::vector<std::pair<engine::LogLevel, std::string>> heard;
    engine::ScopedConsoleSink sink(
        [&](engine::LogLevel level, const std::string& message, const engine::Object*) {
            heard.emplace_back(level, message);
        });
    XMain::InstallLogRouting();
    // Closing everything first makes Debug the one open type, so the Info line below must be
    // dropped and a single line remains.
    Corvel::XLog::CloseLog(Corvel::XLog::LogType::All);
    Corvel::XLog::OpenLog(Corvel::XLog::LogType::Debug);
    Corvel::XLog::Debug("init game center");
    Corvel::XLog::Info("UI Manager Init.");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, engine::LogLevel::Debug);
    EXPECT_TRUE(heard[0].second.starts_with("<DEBUG>")) << heard[0].second;
}

// A scene the game cannot start from is refused with its file named, never run as a blank
// screen: no roots at all, or no root "Main" carrying the entry.
TEST_F(StartUpTest, ASceneWithoutItsEntryIsRefusedNamingTheFile) {
    struct Case {
        const char* name;
        const char* scene;
        const char* says;
    } cases[] = {
        {"no roots", R"({"roots": []})", "has no root objects"},
        {"no Main root", R"({"roots": [{"name": "Camera"}]})", "has no root \"Main\""},
        {"Main without XMain", R"({"roots": [{"name": "Main"}]})", "has no root \"Main\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A world for each case, so no root from one scene can be found in the next.
        engine::World scratch;
        // Outside the try block on purpose: all three texts must load without an exception, and
        // the refusal has to come from EntryOf.
        const auto roots = engine::LoadSceneFromText(c.scene, "Broken.json", scratch);
        try {
            XMain::EntryOf(roots, "Broken.json");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("the scene 'Broken.json'"), std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST_F(StartUpTest, PauseAndFocusActOnlyOnAChangeOfState) {
    XMain& main = StartGame();
    AppEvents app;
    XGame::Controller().RegisterEvent("AppPause", Corvel::XEventHandler(&app, &AppEvents::OnPause));
    XGame::Controller().RegisterEvent("AppFocus", Corvel::XEventHandler(&app, &AppEvents::OnFocus));
    auto& sdk = engine::SecondAnalyticsStandIn::Current();
    // Marks where start-up's own service calls end, so that the comparison at the end covers only
    // what pause and focus caused.
    const size_t setUpCalls = sdk.Log().Calls().size();

    main.OnApplicationFocus(true);  // already running
    main.OnApplicationPause(false);
    EXPECT_TRUE(app.events.empty());
    // Losing focus and then being paused is one change of state, so the pair gives a single
    // AppPause; the return below likewise gives a single AppFocus.
    main.OnApplicationFocus(false);
    main.OnApplicationPause(true);
    EXPECT_EQ(app.events, Names{"AppPause"});
    EXPECT_FALSE(sdk.InSession());
    main.OnApplicationPause(false);
    main.OnApplicationFocus(true);
    EXPECT_EQ(app.events, (Names{"AppPause", "AppFocus"}));
    EXPECT_TRUE(sdk.InSession());

    Names calls;
    for (size_t i = setUpCalls; i < sdk.Log().Calls().size(); ++i)
        calls.push_back(sdk.Log().Calls()[i]["call"].get<std::string>());
    // One End and one Start for four effective notifications: the repeated ones reach the service
    // no more than they reach the game's events.
    EXPECT_EQ(calls, (Names{"End", "Start"}));
}

}  // namespace

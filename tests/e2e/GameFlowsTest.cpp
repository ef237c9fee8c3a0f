// Every flow a player can take, played through the real program on the shipped scene and
// levels: `tapfall --headless` with scripted taps, then what it left in its data folder
// (the save, read back by tapfall-save; the service stand-ins' call records) and the
// game's own events (--trace: views, levels, taps, touches, outcomes, saves, sounds, each
// with its frame). A check that something never happens names the event it watches, and
// the trace's first line names every event the game can emit: a renamed event fails the
// check instead of passing it.
//
// Taps name the buttons; they land at the centres the scene's layout gives them (read by
// the real scene loader and UI layout, tests/fixtures/SceneLayout.h). Frames: start-up
// pushes its panels on frame 1 and they show from frame 2; a level's map is created two
// frames after the tap that asks for it, and level 1's winning tap lies 60 frames after
// its map's creation, a losing one 120 frames after.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fixtures/SceneLayout.h"
#include "tests/fixtures/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// The buttons the flows tap, by their place in the scene: Tap() names an element and the
// run taps the centre of its rectangle as the scene's own layout puts it.
constexpr const char* kStart = "StartPanel/StartButton";
constexpr const char* kLevels = "StartPanel/LevelsButton";
constexpr const char* kStartRank = "StartPanel/RankButton";
// The game panel's full-screen image takes every tap no button takes.
constexpr const char* kPlayArea = "GamePanel";
constexpr const char* kSettings = "GamePanel/SettingButton";
constexpr const char* kGameRank = "GamePanel/RankButton";
constexpr const char* kGameLevels = "GamePanel/CloseButton";
constexpr const char* kSound = "GamePanel/Setting/Sound";
constexpr const char* kLanguage = "GamePanel/Setting/Language";
constexpr const char* kListClose = "SelectLevelPanel/CloseButton";
std::string LevelButton(int level) {
    return "SelectLevelPanel/Pages/Page1/Level" + std::to_string(level);
}
constexpr const char* kRestart = "GameOverPanel/RestartButton";
constexpr const char* kOverLevels = "GameOverPanel/LevelsButton";
constexpr const char* kOverRank = "GameOverPanel/RankButton";

constexpr int kStartTap = 10;
constexpr int kMapOfStart = kStartTap + 2;
constexpr int kWinAfterMap = 60, kLoseAfterMap = 120;
// A lost level 1 opens the game-over panel about 70 frames after the losing tap; its card
// is drawn 13 frames after the failing touch and its buttons act from then on.
constexpr int kGameOverAfterLoss = 130;

// "--tap FRAME:@ELEMENT" until the run, which turns the element into its place.
std::string Tap(int frame, const std::string& element) {
    return "--tap " + std::to_string(frame) + ":@" + element;
}

// The shipped scene, laid out once per test program.
fixtures::SceneLayout& Scene() {
    static fixtures::SceneLayout scene;
    return scene;
}

// Where the scene lays out an element.
std::string PlaceTap(const std::string& arg) {
    fixtures::SceneLayout& scene = Scene();
    const size_t at = arg.find(":@");
    const bool placed = arg.rfind("--tap ", 0) == 0 || arg.rfind("--press ", 0) == 0;
    if (!placed || at == std::string::npos) return arg;
    const glm::vec2 p = glm::round(scene.TapPoint(arg.substr(at + 2)));
    return arg.substr(0, at + 1) + std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
}

fs::path Bin(const char* name) {
    return fs::read_symlink("/proc/self/exe").parent_path() / name;
}

std::string Capture(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int s = pclose(pipe);
    if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return out;
}

// What one run left behind.
struct Outcome {
    int status = -1;
    std::string errors;  // what it wrote on standard error
    std::string save;    // "tapfall-save show" of the save, empty when there is none
    std::map<std::string, std::vector<json>> calls;  // by stand-in: its records, in order
    std::vector<json> trace;                         // its events, in order
    std::vector<std::string> declared;               // every event it can emit

    // Records of one stand-in whose "call" (and, when given, "name"/"eventId") match.
    std::vector<json> Calls(const std::string& standIn, const std::string& call,
                            const std::string& name = "") const {
        std::vector<json> out;
        auto it = calls.find(standIn);
        if (it == calls.end()) return out;
        for (const json& c : it->second) {
            if (c.value("call", "") != call) continue;
            if (!name.empty() && c.value("name", c.value("eventId", "")) != name) continue;
            out.push_back(c);
        }
        return out;
    }
    // The events named `event` from frame `from` on that `keep` keeps. An event the game
    // does not declare fails the test: its watchers would see nothing and pass.
    std::vector<json> Events(const std::string& event, const std::function<bool(const json&)>& keep,
                             int from = 0) const {
        if (std::find(declared.begin(), declared.end(), event) == declared.end())
            ADD_FAILURE() << "the game declares no trace event \"" << event << "\"";
        std::vector<json> out;
        for (const json& e : trace)
            if (e["event"] == event && e["frame"].get<int>() >= from && keep(e)) out.push_back(e);
        return out;
    }
    // ... whose fields hold every value of `fields`.
    std::vector<json> Events(const std::string& event, const json& fields = json::object(),
                             int from = 0) const {
        return Events(
            event,
            [&](const json& e) {
                for (const auto& [key, value] : fields.items())
                    if (!e.contains(key) || e[key] != value) return false;
                return true;
            },
            from);
    }
    size_t Count(const std::string& event, const json& fields = json::object()) const {
        return Events(event, fields).size();
    }
    // The frame of the first such event at or after frame `from`; -1 if none.
    int FrameOf(const std::string& event, const json& fields = json::object(), int from = 0) const {
        const std::vector<json> found = Events(event, fields, from);
        return found.empty() ? -1 : found.front()["frame"].get<int>();
    }
    // The trace as it was written, for a failure's message.
    std::string Text() const {
        std::string out;
        for (const json& e : trace) out += e.dump() + "\n";
        return out + errors;
    }
};

class GameFlows : public ::testing::Test {
public:
    // `environment` goes before the command: "LANG=de_DE.UTF-8 " sets the device's language.
    Outcome Play(const std::vector<std::string>& args, int frames,
                 const std::string& environment = "") {
        // Beside the save: each run writes it anew.
        const fs::path trace = m_dir / "trace.jsonl";
        std::string command = environment + Bin("tapfall").string() +
                              " --headless --seed 7 --data-dir " + m_dir.string() + " --trace " +
                              trace.string() + " --frames " + std::to_string(frames);
        for (const std::string& a : args) command += " " + PlaceTap(a);
        Outcome o;
        o.errors = Capture(command + " 2>&1 >/dev/null", &o.status);
        std::ifstream events(trace);
        for (std::string line; std::getline(events, line);) {
            json e = json::parse(line);
            if (e["event"] == "trace.events")
                o.declared = e["names"].get<std::vector<std::string>>();
            else
                o.trace.push_back(std::move(e));
        }
        EXPECT_FALSE(o.declared.empty()) << "the trace opens with the names of its events";
        int saveStatus = -1;
        const fs::path save = m_dir / "data";
        if (fs::exists(save)) {
            o.save = Capture(Bin("tapfall-save").string() + " show " + save.string(), &saveStatus);
            EXPECT_EQ(saveStatus, 0) << o.save;
        }
        for (const char* standIn : {"ads", "analytics", "second-analytics", "leaderboard"}) {
            std::ifstream in(m_dir / (std::string(standIn) + "-standin.jsonl"));
            for (std::string line; std::getline(in, line);)
                if (!line.empty()) o.calls[standIn].push_back(json::parse(line));
        }
        return o;
    }
    void WriteSave(int level, bool sound) {
        int status = -1;
        const std::string out = Capture(
            Bin("tapfall-save").string() + " write " + (m_dir / "data").string() + " --level " +
                std::to_string(level) + " --sound " + (sound ? "on" : "off") + " 2>&1",
            &status);
        ASSERT_EQ(status, 0) << out;
    }

    tapfall_test::TempFolder m_temp{"flows"};
    const fs::path m_dir = m_temp.Path();
};

std::vector<int> LevelsPlayed(const Outcome& o) {
    std::vector<int> levels;
    for (const json& c : o.Calls("analytics", "LogEvent", "PlayCount"))
        levels.push_back(std::stoi(c["parameters"][0]["value"].get<std::string>()));
    return levels;
}

struct Flow {
    const char* name;
    std::function<void(GameFlows&)> before;  // may write a save
    std::vector<std::string> taps;
    int frames;
    std::function<void(const Outcome&)> check;
};

std::string FlowName(const ::testing::TestParamInfo<Flow>& info) {
    return info.param.name;
}

// Test listings show the flow's name, not its bytes.
void PrintTo(const Flow& flow, std::ostream* os) {
    *os << flow.name;
}

class PlayerFlow : public GameFlows, public ::testing::WithParamInterface<Flow> {};

TEST_P(PlayerFlow, EndsWhereThePlayerExpects) {
    const Flow& flow = GetParam();
    if (flow.before) flow.before(*this);
    const Outcome o = Play(flow.taps, flow.frames);
    ASSERT_EQ(o.status, 0) << o.Text();
    flow.check(o);
}

const int kLoseTap = kMapOfStart + kLoseAfterMap;
const int kGameOver = kLoseTap + kGameOverAfterLoss;

INSTANTIATE_TEST_SUITE_P(
    Tapfall, PlayerFlow,
    ::testing::Values(
        Flow{"WinningLevelOneGoesStraightToLevelTwo",
             nullptr,
             {Tap(kStartTap, kStart), Tap(kMapOfStart + kWinAfterMap, kPlayArea)},
             240,
             [](const Outcome& o) {
                 EXPECT_NE(o.save.find("LevelId=2"), std::string::npos) << o.save;
                 EXPECT_EQ(o.Count("view.replace", {{"view", "GameOverPanel"}}), 0u) << o.Text();
                 EXPECT_EQ(LevelsPlayed(o), (std::vector<int>{1, 2}));
                 EXPECT_EQ(o.Calls("analytics", "LogEvent", "CompleteLevel").size(), 1u);
                 EXPECT_GT(o.FrameOf("level.load", {{"level", 2}}), 0) << o.Text();
                 EXPECT_GT(o.FrameOf("sound", {{"clip", "Success"}}), 0) << "the landing is heard";
             }},
        Flow{"ALossShowsThePiecesLeftAndRestartReplaysTheLevel",
             nullptr,
             {Tap(kStartTap, kStart), Tap(kLoseTap, kPlayArea), Tap(kGameOver, kRestart)},
             kGameOver + 30,
             [](const Outcome& o) {
                 const int over = o.FrameOf("view.replace", {{"view", "GameOverPanel"}});
                 ASSERT_GT(over, kLoseTap) << o.Text();
                 EXPECT_EQ(o.FrameOf("outcome", {{"won", false}, {"left", 1}}), over)
                     << "one piece left";
                 EXPECT_EQ(o.FrameOf("view.replace", {{"view", "GamePanel"}}, over), kGameOver)
                     << o.Text();
                 EXPECT_EQ(LevelsPlayed(o), (std::vector<int>{1, 1}));
                 EXPECT_TRUE(o.save.empty()) << "nothing was won, so nothing is saved";
                 EXPECT_TRUE(o.Calls("analytics", "LogEvent", "CompleteLevel").empty());
             }},
        Flow{"AfterALossTheLevelListOpensOverTheGameOverPanel",
             nullptr,
             {Tap(kStartTap, kStart), Tap(kLoseTap, kPlayArea), Tap(kGameOver, kOverLevels)},
             kGameOver + 10,
             [](const Outcome& o) {
                 EXPECT_EQ(o.FrameOf("view.push", {{"view", "SelectLevelPanel"}}), kGameOver)
                     << o.Text();
             }},
        Flow{"TheLevelListRefusesALockedLevelAndPlaysAnUnlockedOne",
             [](GameFlows& f) { f.WriteSave(3, true); },
             {Tap(10, kLevels), Tap(30, LevelButton(4)), Tap(50, LevelButton(3))},
             80,
             [](const Outcome& o) {
                 EXPECT_EQ(o.FrameOf("view.replace", {{"view", "GamePanel"}}), 50) << o.Text();
                 EXPECT_EQ(LevelsPlayed(o), (std::vector<int>{3}));
                 EXPECT_GT(o.FrameOf("level.load", {{"level", 3}}), 50);
             }},
        Flow{"ClosingTheLevelListReturnsToTheStartPanel",
             [](GameFlows& f) { f.WriteSave(3, true); },
             {Tap(10, kLevels), Tap(30, kListClose), Tap(50, kStart)},
             80,
             [](const Outcome& o) {
                 EXPECT_EQ(o.FrameOf("view.pop", json::object(), 30), 30) << o.Text();
                 EXPECT_EQ(o.FrameOf("view.replace", {{"view", "GamePanel"}}), 50)
                     << "the start button works";
                 EXPECT_EQ(LevelsPlayed(o), (std::vector<int>{3})) << "start plays the furthest";
             }},
        Flow{"TheLevelListOpensFromTheGamePanelAndKeepsItBelow",
             nullptr,
             {Tap(kStartTap, kStart), Tap(40, kGameLevels), Tap(60, kListClose)},
             80,
             [](const Outcome& o) {
                 EXPECT_EQ(o.FrameOf("view.push", {{"view", "SelectLevelPanel"}}), 40) << o.Text();
                 EXPECT_EQ(o.FrameOf("view.pop", json::object(), 41), 60) << o.Text();
                 EXPECT_EQ(LevelsPlayed(o), (std::vector<int>{1}));
             }},
        Flow{"TheTutorialHandAppearsOnLevelOneAfterThreeSecondsAndGoesOnTheFirstTap",
             nullptr,
             {Tap(kStartTap, kStart), Tap(kStartTap + 240, kPlayArea)},
             kStartTap + 250,
             [](const Outcome& o) {
                 const int open = o.FrameOf("hint.shown");
                 // Three seconds of 60 frames from the panel's entry, the frame after the tap.
                 EXPECT_GE(open, kStartTap + 180) << o.Text();
                 EXPECT_LE(open, kStartTap + 183) << o.Text();
                 EXPECT_EQ(o.FrameOf("hint.hidden", json::object(), open), kStartTap + 240)
                     << o.Text();
             }},
        // This build has no leaderboard behind its stand-in: the three panels show no
        // leaderboard button, and a tap where one would be does nothing. The game panel's
        // tap goes to its play area, so the level may already be lost at the losing tap:
        // that one is made low on the screen, under the game-over card wherever it stands.
        Flow{"TheLeaderboardButtonsAreHiddenOnAllThreePanels",
             nullptr,
             {Tap(kStartTap, kStartRank), Tap(kStartTap + 10, kStart),
              Tap(kStartTap + 30, kGameRank),
              "--tap " + std::to_string(kStartTap + 12 + kLoseAfterMap) + ":360,200",
              Tap(kStartTap + 12 + kLoseAfterMap + kGameOverAfterLoss, kOverRank)},
             kStartTap + 12 + kLoseAfterMap + kGameOverAfterLoss + 10,
             [](const Outcome& o) {
                 EXPECT_TRUE(o.Calls("leaderboard", "Open").empty()) << o.Text();
                 EXPECT_EQ(o.Count("view.replace", {{"view", "GameOverPanel"}}), 1u) << o.Text();
                 EXPECT_EQ(o.Count("view.push", {{"view", "SelectLevelPanel"}}), 0u)
                     << "nothing else was hit";
             }},
        Flow{"GoingToTheBackgroundEndsTheAnalyticsSessionAndComingBackStartsOne",
             nullptr,
             {"--background 60:30"},
             100,
             [](const Outcome& o) {
                 const auto ends = o.Calls("second-analytics", "End");
                 const auto starts = o.Calls("second-analytics", "Start");
                 ASSERT_EQ(ends.size(), 1u) << o.Text();
                 ASSERT_EQ(starts.size(), 2u) << "one at start-up, one on the way back";
                 EXPECT_LT(ends[0]["frame"].get<int>(), starts[1]["frame"].get<int>());
                 EXPECT_EQ(starts[1]["frame"].get<int>() - ends[0]["frame"].get<int>(), 30);
             }},
        Flow{"TheStartPanelReportsItselfOnEveryEntry",
             nullptr,
             {},
             20,
             [](const Outcome& o) {
                 EXPECT_EQ(o.Calls("analytics", "LogEvent", "Panel").size(), 1u);
                 EXPECT_TRUE(o.Calls("analytics", "LogEvent", "PlayCount").empty());
             }}),
    FlowName);

// Two taps in one frame (two fingers, a fast double click) on a button that changes the
// view act once: the view changes once, the level loads once, it is counted once.
class DoubleTap : public PlayerFlow {};

TEST_P(DoubleTap, ActsOnce) {
    const Flow& flow = GetParam();
    if (flow.before) flow.before(*this);
    const Outcome o = Play(flow.taps, flow.frames);
    ASSERT_EQ(o.status, 0) << o.Text();
    // A piece that touches one of its own name is a twin: the level was built twice.
    EXPECT_TRUE(
        o.Events("piece.touch", [](const json& e) { return e["piece"] == e["other"]; }).empty())
        << o.Text();
    flow.check(o);
}

std::vector<std::string> Twice(int frame, const std::string& p) {
    return {Tap(frame, p), Tap(frame, p)};
}
std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    Tapfall, DoubleTap,
    ::testing::Values(
        // The reproducer: the second Play loaded level 1 again and the winning tap lost.
        Flow{"Play", nullptr, Join({Twice(60, kStart), {Tap(130, kPlayArea)}}), 400,
             [](const Outcome& o) {
                 EXPECT_EQ(o.Count("view.replace", {{"view", "GamePanel"}}), 1u) << o.Text();
                 EXPECT_EQ(LevelsPlayed(o), (std::vector<int>{1, 2})) << "won, then level 2";
                 EXPECT_NE(o.save.find("LevelId=2"), std::string::npos) << o.save;
             }},
        Flow{"PlayAndLevelsTogether",
             nullptr,
             {Tap(kStartTap, kStart), Tap(kStartTap, kLevels)},
             40,
             [](const Outcome& o) {
                 EXPECT_EQ(o.Count("view.replace", {{"view", "GamePanel"}}), 1u) << o.Text();
                 EXPECT_EQ(o.Count("view.push", {{"view", "SelectLevelPanel"}}), 0u)
                     << "the start panel left";
             }},
        Flow{"LevelsAndItsClose", nullptr,
             Join({Twice(10, kLevels), Twice(30, kListClose), {Tap(50, kStart)}}), 80,
             [](const Outcome& o) {
                 EXPECT_EQ(o.Count("view.push", {{"view", "SelectLevelPanel"}}), 1u) << o.Text();
                 EXPECT_EQ(o.Count("view.pop"), 1u) << o.Text();
                 EXPECT_EQ(o.FrameOf("view.replace", {{"view", "GamePanel"}}), 50)
                     << "the start panel is back";
             }},
        Flow{"ALevelTile", [](GameFlows& f) { f.WriteSave(3, true); },
             Join({{Tap(10, kLevels)}, Twice(30, LevelButton(2))}), 60,
             [](const Outcome& o) {
                 EXPECT_EQ(o.Count("view.replace", {{"view", "GamePanel"}}), 1u) << o.Text();
                 EXPECT_EQ(o.Count("view.pop"), 1u) << o.Text();
                 EXPECT_EQ(o.Count("level.load"), 1u) << o.Text();
                 EXPECT_EQ(LevelsPlayed(o), (std::vector<int>{2}));
             }},
        Flow{"TheGamePanelsLevelListAndItsClose", nullptr,
             Join({{Tap(kStartTap, kStart)}, Twice(40, kGameLevels), Twice(60, kListClose)}), 80,
             [](const Outcome& o) {
                 EXPECT_EQ(o.Count("view.push", {{"view", "SelectLevelPanel"}}), 1u) << o.Text();
                 EXPECT_EQ(o.Count("view.pop"), 1u) << o.Text();
                 EXPECT_EQ(LevelsPlayed(o), (std::vector<int>{1}));
             }},
        Flow{"TryAgain", nullptr,
             Join({{Tap(kStartTap, kStart), Tap(kLoseTap, kPlayArea)}, Twice(kGameOver, kRestart)}),
             kGameOver + 30,
             [](const Outcome& o) {
                 EXPECT_EQ(o.Count("view.replace", {{"view", "GamePanel"}}), 2u)
                     << "start, then one restart";
                 EXPECT_EQ(LevelsPlayed(o), (std::vector<int>{1, 1})) << "counted once";
                 EXPECT_LE(o.Calls("ads", "InterstitialAd.Create").size(), 1u);
                 EXPECT_EQ(o.Calls("ads", "InterstitialAd.Create").size(),
                           o.Calls("ads", "InterstitialAd.Closed").size());
             }}),
    FlowName);

// Back (Escape, Android's back) steps out of what is in front: an overlay closes, a game
// panel or a game-over panel goes back to the start panel, and only the start panel quits.
class BackKey : public PlayerFlow {};

TEST_P(BackKey, GoesOneStepBack) {
    const Flow& flow = GetParam();
    if (flow.before) flow.before(*this);
    const Outcome o = Play(flow.taps, flow.frames);
    ASSERT_EQ(o.status, 0) << o.Text();
    flow.check(o);
}

std::string Back(int frame) {
    return "--back " + std::to_string(frame);
}

INSTANTIATE_TEST_SUITE_P(
    Tapfall, BackKey,
    ::testing::Values(
        Flow{"TheStartPanelQuits",
             nullptr,
             {Back(20)},
             200,
             [](const Outcome& o) { EXPECT_EQ(o.FrameOf("quit"), 20) << o.Text(); }},
        Flow{"TheLevelListClosesThenTheStartPanelQuits",
             nullptr,
             {Tap(10, kLevels), Back(30), Back(50)},
             200,
             [](const Outcome& o) {
                 EXPECT_EQ(o.FrameOf("view.pop", json::object(), 30), 30) << o.Text();
                 EXPECT_EQ(o.FrameOf("quit"), 50) << o.Text();
             }},
        Flow{"TheGamePanelGoesToTheStartPanel",
             nullptr,
             {Tap(kStartTap, kStart), Back(40), Tap(60, kStart)},
             80,
             [](const Outcome& o) {
                 EXPECT_EQ(o.FrameOf("view.replace", {{"view", "StartPanel"}}), 40) << o.Text();
                 EXPECT_EQ(o.FrameOf("view.replace", {{"view", "GamePanel"}}, 41), 60)
                     << "Play works again";
                 EXPECT_EQ(LevelsPlayed(o), (std::vector<int>{1, 1}));
                 EXPECT_EQ(o.Calls("analytics", "LogEvent", "Panel").size(), 2u);
             }},
        Flow{"TheSettingsGroupClosesFirst",
             nullptr,
             {Tap(kStartTap, kStart), Tap(30, kSettings), Back(40), Back(50), Tap(70, kLevels)},
             80,
             [](const Outcome& o) {
                 EXPECT_EQ(o.FrameOf("view.replace", {{"view", "StartPanel"}}), 50) << o.Text();
                 EXPECT_EQ(o.FrameOf("view.push", {{"view", "SelectLevelPanel"}}), 70)
                     << "nothing quit";
             }},
        Flow{"TheLevelListOverTheGamePanelCloses",
             nullptr,
             {Tap(kStartTap, kStart), Tap(40, kGameLevels), Back(60)},
             80,
             [](const Outcome& o) {
                 EXPECT_EQ(o.FrameOf("view.pop", json::object(), 41), 60) << o.Text();
                 EXPECT_EQ(o.Count("view.replace", {{"view", "StartPanel"}}), 0u) << o.Text();
             }},
        Flow{"TheLanguageListCloses",
             nullptr,
             {Tap(kStartTap, kStart), Tap(30, kSettings), Tap(40, kLanguage), Back(60),
              Tap(80, kGameLevels)},
             100,
             [](const Outcome& o) {
                 EXPECT_EQ(o.FrameOf("view.push", {{"view", "LanguagePanel"}}), 40) << o.Text();
                 EXPECT_EQ(o.FrameOf("view.pop", json::object(), 41), 60) << o.Text();
                 EXPECT_EQ(o.FrameOf("view.push", {{"view", "SelectLevelPanel"}}), 80)
                     << "nothing quit";
                 EXPECT_EQ(o.Count("view.replace", {{"view", "StartPanel"}}), 0u) << o.Text();
             }},
        Flow{"TheGameOverPanelGoesToTheStartPanel",
             nullptr,
             {Tap(kStartTap, kStart), Tap(kLoseTap, kPlayArea), Back(kGameOver),
              Tap(kGameOver + 20, kLevels)},
             kGameOver + 40,
             [](const Outcome& o) {
                 EXPECT_EQ(o.FrameOf("view.replace", {{"view", "StartPanel"}}), kGameOver)
                     << o.Text();
                 EXPECT_EQ(o.FrameOf("view.push", {{"view", "SelectLevelPanel"}}), kGameOver + 20)
                     << "the start panel is in front";
             }}),
    FlowName);

// Where the Back table shows each panel the scene registers: a flow of BackKey, or another
// test of this file. A panel added to the scene without its Back case fails here.
TEST(BackKeyTable, CoversEveryPanelTheSceneRegisters) {
    const std::map<std::string, std::string> backOf = {
        {"InitPanel", ""},  // never in front: the background of every other view
        {"StartPanel", "Tapfall/BackKey.GoesOneStepBack/TheStartPanelQuits"},
        {"GamePanel", "Tapfall/BackKey.GoesOneStepBack/TheGamePanelGoesToTheStartPanel"},
        {"SelectLevelPanel",
         "Tapfall/BackKey.GoesOneStepBack/TheLevelListClosesThenTheStartPanelQuits"},
        {"GameOverPanel", "Tapfall/BackKey.GoesOneStepBack/TheGameOverPanelGoesToTheStartPanel"},
        {"LanguagePanel", "Tapfall/BackKey.GoesOneStepBack/TheLanguageListCloses"},
        {"EndingPanel", "GameFlows.WinningTheLastLevelEndsTheGame"},
    };
    std::vector<std::string> tests;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j)
            tests.push_back(std::string(suite.name()) + "." + suite.GetTestInfo(j)->name());
    }
    // The scene's view register lists its panels by id; each id is a panel's template.
    const json scene = json::parse(std::ifstream(fixtures::SceneLayout::SceneFile()));
    std::map<std::string, std::string> templateOf;
    json views;
    std::function<void(const json&)> walk = [&](const json& object) {
        if (object.contains("id") && object.contains("template"))
            templateOf[object["id"]] = object["template"];
        for (const json& c : object.value("components", json::array()))
            if (c.value("type", "") == "XUIRegister") views = c["m_views"];
        for (const json& child : object.value("children", json::array())) walk(child);
    };
    for (const json& root : scene.value("roots", json::array())) walk(root);
    ASSERT_FALSE(views.empty()) << "the scene registers no panel";
    for (const json& view : views) {
        const std::string id = view.value("ref", "");
        ASSERT_TRUE(templateOf.count(id)) << "no template for the view " << id;
        const json panelFile = json::parse(
            std::ifstream(engine::Resources::DefaultRoot() / (templateOf[id] + ".json")));
        const std::string panel = panelFile.value("name", "");
        const auto it = backOf.find(panel);
        ASSERT_NE(it, backOf.end()) << panel << " has no Back case: add a flow to BackKey";
        if (it->second.empty()) continue;
        EXPECT_NE(std::find(tests.begin(), tests.end(), it->second), tests.end())
            << panel << ": no test " << it->second;
    }
}

// A loss shows its failed piece first: the game-over panel replaces the game panel on the
// frame of the failure, its buttons act only once its card has come in.
TEST_F(GameFlows, TheGameOverCardEntersLateButTheLossIsOnItsFrame) {
    const Outcome o = Play({Tap(kStartTap, kStart), Tap(kLoseTap, kPlayArea),
                            Tap(kLoseTap + 75, kRestart), Tap(kGameOver, kRestart)},
                           kGameOver + 10);
    ASSERT_EQ(o.status, 0) << o.Text();
    const int over = o.FrameOf("view.replace", {{"view", "GameOverPanel"}});
    ASSERT_GT(over, kLoseTap) << o.Text();
    EXPECT_LT(over, kLoseTap + 75) << "the early tap comes while the card enters";
    // The failure's touch and the outcome share a frame (or the outcome is the next one).
    int touch = -1;
    for (const json& e : o.Events("piece.touch", json::object(), kLoseTap))
        if (e["frame"].get<int>() <= over) touch = e["frame"].get<int>();
    ASSERT_GE(touch, kLoseTap) << o.Text();
    EXPECT_LE(over - touch, 1) << o.Text();
    EXPECT_EQ(o.FrameOf("view.replace", {{"view", "GamePanel"}}, over), kGameOver)
        << "the tap during the entrance did nothing; the one after it restarted";
}

// A level list opened while the losing pieces fall stays on top; the game-over panel
// follows once it closes, in place of the game panel, and the stack does not grow.
TEST_F(GameFlows, ALossWhileTheLevelListIsOpenWaitsForItToClose) {
    const int close = kLoseTap + 150;
    const Outcome o =
        Play({Tap(kStartTap, kStart), Tap(kLoseTap, kPlayArea), Tap(kLoseTap + 5, kGameLevels),
              Tap(close, kListClose), Tap(close + 60, kRestart)},
             close + 80);
    ASSERT_EQ(o.status, 0) << o.Text();
    EXPECT_EQ(o.FrameOf("view.push", {{"view", "SelectLevelPanel"}}), kLoseTap + 5) << o.Text();
    EXPECT_EQ(o.FrameOf("view.pop", json::object(), kLoseTap + 6), close) << o.Text();
    EXPECT_EQ(o.FrameOf("view.replace", {{"view", "GameOverPanel"}}), close + 1) << o.Text();
    EXPECT_EQ(o.Count("view.replace", {{"view", "GameOverPanel"}}), 1u);
    EXPECT_EQ(o.FrameOf("view.replace", {{"view", "GamePanel"}}, close), close + 60)
        << "restart works";
    EXPECT_EQ(LevelsPlayed(o), (std::vector<int>{1, 1}));
}

// A win while the level list is open loads the next level behind it, and the list shows
// that level unlocked at once: choosing it plays it.
TEST_F(GameFlows, AWinWhileTheLevelListIsOpenUnlocksTheNextLevelInIt) {
    const int win = kMapOfStart + kWinAfterMap;
    const Outcome o = Play({Tap(kStartTap, kStart), Tap(win, kPlayArea), Tap(win + 3, kGameLevels),
                            Tap(win + 150, LevelButton(2))},
                           win + 180);
    ASSERT_EQ(o.status, 0) << o.Text();
    EXPECT_NE(o.save.find("LevelId=2"), std::string::npos) << o.save;
    EXPECT_EQ(o.FrameOf("view.replace", {{"view", "GamePanel"}}, win + 4), win + 150) << o.Text();
    EXPECT_EQ(LevelsPlayed(o), (std::vector<int>{1, 2, 2}));
}

// Winning the last level ends the game: the ending panel, no reload of the same level;
// the game knows it after a restart, and its level list replays any level.
TEST_F(GameFlows, WinningTheLastLevelEndsTheGame) {
    WriteSave(28, true);
    // The level's winning taps, from the checker that proves every level winnable.
    const std::string check =
        Capture(Bin("tapfall-levelcheck").string() + " --json " +
                (Bin("content") / "resources/Level/Map28.json").string() + " 2>/dev/null");
    const json schedule = json::parse(check)["levels"][0]["schedule"];
    ASSERT_FALSE(schedule.empty()) << check;
    std::vector<std::string> taps = {Tap(kStartTap, kStart)};
    int last = kMapOfStart;
    for (const json& frame : schedule) {
        last = kMapOfStart + frame.get<int>();
        taps.push_back(Tap(last, kPlayArea));
    }
    // Back on the ending goes to the start panel.
    taps.push_back(Back(last + 200));
    const Outcome o = Play(taps, last + 240);
    ASSERT_EQ(o.status, 0) << o.Text();
    const int ending = o.FrameOf("view.replace", {{"view", "EndingPanel"}});
    EXPECT_GT(ending, last) << o.Text();
    EXPECT_LT(ending, last + 200) << o.Text();
    EXPECT_EQ(o.FrameOf("view.replace", {{"view", "StartPanel"}}, last), last + 200) << o.Text();
    EXPECT_EQ(LevelsPlayed(o), (std::vector<int>{28})) << "no reload of level 28";
    EXPECT_NE(o.save.find("GameComplete=true"), std::string::npos) << o.save;
    EXPECT_EQ(o.Calls("analytics", "LogEvent", "CompleteLevel").size(), 1u);

    // The list opens on the page holding level 28; the third tile of its first row is 19.
    const Outcome again = Play({Tap(10, kLevels), Tap(30, LevelButton(3))}, 60);
    ASSERT_EQ(again.status, 0) << again.Text();
    EXPECT_NE(again.save.find("GameComplete=true"), std::string::npos) << again.save;
    EXPECT_EQ(LevelsPlayed(again), (std::vector<int>{28, 19})) << "this run replays level 19";
}

// The sound switch is saved at once and holds in the next run: no effect is asked for.
TEST_F(GameFlows, TheSoundSwitchHoldsAcrossRuns) {
    const Outcome first = Play({Tap(kStartTap, kStart), Tap(30, kSettings), Tap(40, kSound)}, 60);
    ASSERT_EQ(first.status, 0) << first.Text();
    EXPECT_NE(first.save.find("IsOpenSound=false"), std::string::npos) << first.save;

    const Outcome second =
        Play({Tap(kStartTap, kStart), Tap(kMapOfStart + kWinAfterMap, kPlayArea)}, 240);
    ASSERT_EQ(second.status, 0) << second.Text();
    EXPECT_NE(second.save.find("LevelId=2"), std::string::npos) << second.save;
    EXPECT_NE(second.save.find("IsOpenSound=false"), std::string::npos) << second.save;
    EXPECT_EQ(second.Count("sound"), 0u) << second.Text();
}

// About half the restarts show an interstitial: a draw above 50 of 0..99, 49 in 100.
TEST_F(GameFlows, RestartsShowAnInterstitialAboutHalfTheTime) {
    std::vector<std::string> taps = {Tap(kStartTap, kStart), Tap(kLoseTap, kPlayArea)};
    constexpr int kRestarts = 100, kCycle = 260;
    int restart = kGameOver;
    for (int i = 0; i < kRestarts; ++i, restart += kCycle) {
        taps.push_back(Tap(restart, kRestart));
        // Closes the interstitial when one is up; otherwise opens the settings, harmlessly.
        taps.push_back(Tap(restart + 30, kSettings));
        taps.push_back(Tap(restart + 2 + kLoseAfterMap, kPlayArea));
    }
    const Outcome o = Play(taps, restart);
    ASSERT_EQ(o.status, 0);
    EXPECT_EQ(o.Count("view.replace", {{"view", "GameOverPanel"}}), size_t(kRestarts) + 1);
    const size_t shown = o.Calls("ads", "InterstitialAd.Show").size();
    EXPECT_EQ(o.Calls("ads", "InterstitialAd.Closed").size(), shown) << "each one is closed";
    EXPECT_GE(shown, 30u);
    EXPECT_LE(shown, 68u);
    for (const json& c : o.Calls("ads", "InterstitialAd.Create"))
        EXPECT_EQ((c["frame"].get<int>() - kGameOver) % kCycle, 0) << "only a restart asks for one";
    // No ad network here: each ad closes in the frame it is shown, so no frame is blank,
    // and the restarted level is on screen two frames after the restart.
    const auto shows = o.Calls("ads", "InterstitialAd.Show");
    const auto closes = o.Calls("ads", "InterstitialAd.Closed");
    ASSERT_EQ(shows.size(), closes.size());
    for (size_t i = 0; i < shows.size(); ++i)
        EXPECT_EQ(closes[i]["frame"], shows[i]["frame"]) << "ad " << i;
    EXPECT_EQ(LevelsPlayed(o).size(), size_t(kRestarts) + 1);
}

// The device's language shows first; the player's choice in the settings turns every
// label, on open and closed panels, on the frame it is made, and holds in the next run.
TEST_F(GameFlows, TheDeviceLanguageComesFirstAndThePlayersChoiceStays) {
    // The list starts with the device's row, then copies its first language row for each
    // language in the game's order, m_rows rows to a column from the device's row:
    // Japanese is the thirteenth row.
    constexpr int kJapanese = 12;
    std::ifstream in(fixtures::SceneLayout::SceneFile().parent_path().parent_path() / "resources" /
                     "Panels" / "LanguagePanel.json");
    const json panel = json::parse(in);
    json list;
    for (const json& component : panel["components"])
        if (component["type"] == "XLanguagePanel") list = component;
    ASSERT_FALSE(list.is_null());
    const int rows = list["m_rows"].get<int>();
    const glm::vec2 rowStep(list["m_rowStep"][0].get<float>(), list["m_rowStep"][1].get<float>());
    const glm::vec2 columnStep(list["m_columnStep"][0].get<float>(),
                               list["m_columnStep"][1].get<float>());
    const glm::vec2 row =
        glm::round(Scene().TapPoint("LanguagePanel/DeviceRow") + rowStep * float(kJapanese % rows) +
                   columnStep * float(kJapanese / rows));
    constexpr int kChoose = 60;
    const std::string chooseJapanese = "--tap " + std::to_string(kChoose) + ":" +
                                       std::to_string(int(row.x)) + "," +
                                       std::to_string(int(row.y));

    const Outcome first_run =
        Play({Tap(kStartTap, "StartPanel/StartButton"), Tap(30, "GamePanel/SettingButton"),
              Tap(40, "GamePanel/Setting/Language"), chooseJapanese},
             kChoose + 20, "LANG=de_DE.UTF-8 LANGUAGE= ");
    ASSERT_EQ(first_run.status, 0) << first_run.Text();
    const int german = first_run.FrameOf("label", {{"key", "Start"}, {"text", "Spielen"}});
    EXPECT_NE(german, -1) << first_run.Text();
    EXPECT_LT(german, kStartTap) << "the start panel shows German";
    EXPECT_GT(first_run.FrameOf("label", {{"key", "PiecesLeft"}, {"text", "Teile übrig"}}),
              kStartTap)
        << "the game panel opens in German";
    EXPECT_EQ(first_run.FrameOf("label", {{"key", "Start"}, {"text", "Play"}}), -1)
        << "no English on the way";
    const int chosen = first_run.FrameOf("language.chosen", {{"language", "Japanese"}});
    ASSERT_GE(chosen, kChoose) << first_run.Text();
    // The start panel is closed by now; its label turns all the same, by the next frame.
    // So does the level's name in the top bar, which the code numbers.
    for (const auto& [key, text] :
         std::vector<std::pair<const char*, const char*>>{{"Start", "プレイ"},
                                                          {"PiecesLeft", "残りのピース"},
                                                          {"Language", "言語"},
                                                          {"Levels", "ステージ"},
                                                          {"LevelNumber", "ステージ 1"}}) {
        const int shown = first_run.FrameOf("label", {{"key", key}, {"text", text}});
        EXPECT_GE(shown, chosen) << key;
        EXPECT_LE(shown, chosen + 1) << key << "\n" << first_run.Text();
    }

    const Outcome second_run = Play({}, 20, "LANG=de_DE.UTF-8 LANGUAGE= ");
    ASSERT_EQ(second_run.status, 0) << second_run.Text();
    const int japanese_again = second_run.FrameOf("label", {{"key", "Start"}, {"text", "プレイ"}});
    EXPECT_NE(japanese_again, -1) << second_run.Text();
    EXPECT_LT(japanese_again, kStartTap);
    EXPECT_TRUE(second_run
                    .Events("label",
                            [](const json& e) {
                                return e["text"].get<std::string>().find("Spielen") !=
                                       std::string::npos;
                            })
                    .empty())
        << "the player's choice beats the device";

    // From the start panel, the list's first row gives the choice back to the device.
    constexpr int kDevice = 30;
    const glm::vec2 device = glm::round(Scene().TapPoint("LanguagePanel/DeviceRow"));
    const Outcome third_run =
        Play({Tap(kStartTap, "StartPanel/LanguageButton"), "--tap " + std::to_string(kDevice) +
                                                               ":" + std::to_string(int(device.x)) +
                                                               "," + std::to_string(int(device.y))},
             kDevice + 10, "LANG=de_DE.UTF-8 LANGUAGE= ");
    ASSERT_EQ(third_run.status, 0) << third_run.Text();
    const int followed = third_run.FrameOf("language.chosen", {{"language", "device"}});
    ASSERT_GE(followed, kDevice) << third_run.Text();
    const int back = third_run.FrameOf("label", {{"key", "Start"}, {"text", "Spielen"}}, followed);
    EXPECT_GE(back, followed) << third_run.Text();
    EXPECT_LE(back, followed + 1);
    const Outcome fourth_run = Play({}, 20, "LANG=de_DE.UTF-8 LANGUAGE= ");
    const int german_again = fourth_run.FrameOf("label", {{"key", "Start"}, {"text", "Spielen"}});
    EXPECT_NE(german_again, -1) << fourth_run.Text();
    EXPECT_LT(german_again, kStartTap) << "no choice is kept";
}

// A quick retry: Try again acts from the first frame the card is drawn, well within 0.6 s
// of the touch that lost the level, and the new try's map comes at once. A press a frame
// before that does nothing (the card is not drawn yet), one at it restarts.
// The play area acts when the finger goes down: a finger that rests on the screen stops
// the pieces on the frame it touched, and level 1's winning moment wins however long it
// rests; lifting it does nothing more.
TEST_F(GameFlows, AFingerStopsThePiecesOnTheFrameItTouches) {
    const int touch = kMapOfStart + kWinAfterMap;
    const struct {
        const char* name;
        std::vector<std::string> finger;
    } cases[] = {
        {"a tap", {Tap(touch, kPlayArea)}},
        {"a finger resting nine frames",
         {"--press " + std::to_string(touch) + ":@" + kPlayArea,
          "--release " + std::to_string(touch + 9)}},
        {"a finger resting a second",
         {"--press " + std::to_string(touch) + ":@" + kPlayArea,
          "--release " + std::to_string(touch + 60)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {Tap(kStartTap, kStart)};
        args.insert(args.end(), c.finger.begin(), c.finger.end());
        const Outcome o = Play(args, touch + 120);
        ASSERT_EQ(o.status, 0) << o.Text();
        EXPECT_EQ(o.FrameOf("tap.taken"), touch) << o.Text();
        EXPECT_EQ(o.Count("tap.taken"), 1u) << o.Text();
        EXPECT_EQ(o.Calls("analytics", "LogEvent", "CompleteLevel").size(), 1u) << o.Text();
    }
}

TEST_F(GameFlows, TryAgainActsWithinHalfASecondOfTheFailingTouch) {
    const int lost = Play({Tap(kStartTap, kStart), Tap(kLoseTap, kPlayArea)}, kLoseTap + 120)
                         .FrameOf("piece.touch", {{"other", "Floor"}}, kLoseTap);
    ASSERT_GT(lost, kLoseTap);
    // The panel enters a frame after, its card 0.2 s later; a tap acts from the frame after
    // the first one that showed the card ready, as every tap meets what was last shown.
    constexpr int kActsAfterTouch = 14;
    ASSERT_LE(kActsAfterTouch, 36);  // 0.6 s
    struct Case {
        int after;
        bool restarts;
    };
    for (const Case& c : {Case{kActsAfterTouch - 1, false}, Case{kActsAfterTouch, true}}) {
        SCOPED_TRACE(c.after);
        const int press = lost + c.after;
        const Outcome o = Play(
            {Tap(kStartTap, kStart), Tap(kLoseTap, kPlayArea), Tap(press, kRestart)}, press + 5);
        ASSERT_EQ(o.status, 0) << o.Text();
        EXPECT_EQ(o.FrameOf("piece.touch", {{"other", "Floor"}}, kLoseTap), lost);
        EXPECT_EQ(o.FrameOf("view.replace", {{"view", "GamePanel"}}, kStartTap + 1) == press,
                  c.restarts)
            << o.Text();
    }
}

}  // namespace

// A lost level keeps its failed piece in sight: once the game-over card is in, its drawn
// rectangle and the failed pieces' rectangle (as the main camera projects them) do not
// meet, in portrait, on a tall phone and in landscape, wherever the failure lies.
TEST_F(GameFlows, TheGameOverCardLeavesTheFailedPieceInSight) {
    struct Case {
        int level, tap;
        const char* size;
        bool landscape;
    };
    const Case cases[] = {
        {1, 132, "720x1280", false},   {5, 132, "720x1280", false},   {15, 132, "720x1280", false},
        {28, 132, "720x1280", false},  {1, 132, "1440x3200", false},  {5, 132, "1440x3200", false},
        {15, 132, "1440x3200", false}, {28, 132, "1440x3200", false}, {28, 100, "1440x3200", false},
        {1, 132, "1280x720", true},    {5, 132, "1280x720", true},    {15, 132, "1280x720", true},
        {28, 132, "1280x720", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " at " + std::to_string(c.tap) + " on " + c.size);
        WriteSave(c.level, false);
        // Canvas units: the start button, then the middle of the play area.
        const std::string start = c.landscape ? "940,510" : "360,520";
        const std::string play = c.landscape ? "640,300" : "360,529";
        const Outcome o = Play({std::string("--size ") + c.size, "--tap 10:" + start,
                                "--tap " + std::to_string(c.tap) + ":" + play},
                               c.tap + 160);
        ASSERT_EQ(o.status, 0) << o.Text();
        const std::vector<json> in = o.Events("gameover.card");
        ASSERT_EQ(in.size(), 1u) << o.Text();
        ASSERT_NE(in[0]["piece"], "") << "no failed piece on the screen";
        float card[4], piece[4];
        std::istringstream(in[0]["card"].get<std::string>()) >> card[0] >> card[1] >> card[2] >>
            card[3];
        std::istringstream(in[0]["piece"].get<std::string>()) >> piece[0] >> piece[1] >> piece[2] >>
            piece[3];
        const bool apart = card[2] <= piece[0] || piece[2] <= card[0] || card[3] <= piece[1] ||
                           piece[3] <= card[1];
        EXPECT_TRUE(apart) << "card " << in[0]["card"] << ", failed piece " << in[0]["piece"];
    }
}

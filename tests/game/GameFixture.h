#pragma once
// A headless world with the framework pieces the gameplay talks to: storage in a
// temporary folder, the plug-in hub with a recording analytics adapter, the progress
// model, and a recorder of the bus events the gameplay sends.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "framework/plugins/XPluginSDK.h"
#include "framework/storage/XStorageManager.h"
#include "game/model/XModelGame.h"
#include "game/startup/XGame.h"
#include "tests/fixtures/TempFolder.h"

namespace gametest {

struct RecordingAnalytics : Corvel::IAnalytics {
    std::vector<std::string>* log;
    explicit RecordingAnalytics(std::vector<std::string>* l) : log(l) {}
    void Init() override {}
    void StartSession() override {}
    void StopSession() override {}
    void LogEvent(const std::string& id, const Corvel::XEventParamMap& params) override {
        std::string line = id;
        for (auto& [key, value] : params)
            line += " " + key + "=" + std::to_string(value.As<int32_t>());
        log->push_back(line);
    }
};

// Writes every bus event it hears as "Name" or "Name:argument".
struct BusRecorder {
    std::vector<std::string> events;
    void OnPlayEffect(const Corvel::XEventParams& p) {
        events.push_back("PlayEffect:" + p.GetArgv<std::string>(0));
    }
    void OnUpdateLeftCount(const Corvel::XEventParams&) { events.push_back("UpdateLeftCount"); }
    void OnGameOver(const Corvel::XEventParams& p) {
        events.push_back(std::string("GameOver:") + (p.GetArgv<bool>(0) ? "true" : "false"));
    }
    void Listen() {
        auto& c = XGame::Controller();
        c.RegisterEvent("PlayEffect", Corvel::XEventHandler(this, &BusRecorder::OnPlayEffect));
        c.RegisterEvent("UpdateLeftCount",
                        Corvel::XEventHandler(this, &BusRecorder::OnUpdateLeftCount));
        c.RegisterEvent("GameOver", Corvel::XEventHandler(this, &BusRecorder::OnGameOver));
    }
    std::vector<std::string> Take() { return std::exchange(events, {}); }
};

class GameFixture : public ::testing::Test {
protected:
    GameFixture() {
        XGameFacade::ResetInstance();
        XGame::Facade().RegisterManager<Corvel::XStorageManager>()->SetDataDirectory(dataDir);
        XGame::Facade().RegisterManager<Corvel::XPluginSDK>()->Add(
            std::make_unique<RecordingAnalytics>(&analytics));
    }
    ~GameFixture() override { XGameFacade::ResetInstance(); }
    XModelGame& Model() {
        if (!modelRegistered) {
            XGame::Controller().RegisterModel<XModelGame>();
            modelRegistered = true;
        }
        return XGame::GetModel<XModelGame>();
    }
    // Forgets the model and registers it again, as a restart of the game would.
    XModelGame& Restart() {
        XGameFacade::ResetInstance();
        XGame::Facade().RegisterManager<Corvel::XStorageManager>()->SetDataDirectory(dataDir);
        XGame::Facade().RegisterManager<Corvel::XPluginSDK>()->Add(
            std::make_unique<RecordingAnalytics>(&analytics));
        modelRegistered = false;
        return Model();
    }
    bool DataFileExists() const { return std::filesystem::exists(dataDir / "data"); }

    // First, so that it goes last: the world may still save as it ends.
    tapfall_test::TempFolder temp{"game"};
    const std::filesystem::path dataDir = temp.Path();
    engine::World world;
    std::vector<std::string> analytics;
    bool modelRegistered = false;
};

constexpr float kFrameStep = 1.0f / 60.0f;

// A game fixture whose model is registered and whose bus events are recorded.
class PlayFixture : public GameFixture {
protected:
    void SetUp() override {
        Model();
        bus.Listen();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrameStep);
    }
    static int Count(const std::vector<std::string>& events, const std::string& e) {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }
    BusRecorder bus;
};

}  // namespace gametest

#pragma once
// What framework tests need of an application: a world on a manual clock, a facade
// installed as the current one, and the console captured line by line.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/World.h"
#include "framework/core/XFacade.h"
#include "framework/log/XLog.h"

namespace fwtest {

struct ConsoleLine {
    engine::LogLevel level;
    std::string text;
    const engine::Object* context;
};

// Captures the console for as long as it lives.
class ConsoleCapture {
public:
    ConsoleCapture()
        : m_sink([this](engine::LogLevel level, const std::string& text,
                        const engine::Object* context) {
              m_lines.push_back({level, text, context});
          }) {}
    const std::vector<ConsoleLine>& Lines() const { return m_lines; }
    // The lines' texts without the level tag and stamp: what follows "]:" up to the line feed.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (auto& line : m_lines) {
            auto start = line.text.find("]:");
            std::string body = start == std::string::npos ? line.text : line.text.substr(start + 2);
            if (!body.empty() && body.back() == '\n') body.pop_back();
            out.push_back(body);
        }
        return out;
    }
    void Clear() { m_lines.clear(); }

private:
    std::vector<ConsoleLine> m_lines;
    engine::ScopedConsoleSink m_sink;
};

// A facade with an empty start-up, as the game's own facade would be without its managers.
class TestFacade : public Corvel::XFacade {
public:
    static std::shared_ptr<TestFacade> Make() {
        auto facade = std::make_shared<TestFacade>();
        facade->InitFramework();
        return facade;
    }
    void StartUp() override {}
};

// A world on a manual clock, a current facade, every log level open and the console captured.
class FrameworkTest : public ::testing::Test {
protected:
    FrameworkTest() {
        world.GetTime().SetClock(clock);
        Corvel::XLog::OpenLog(Corvel::XLog::LogType::All);
        Corvel::XFacade::SetCurrent(facade);
    }
    ~FrameworkTest() override { Corvel::XFacade::SetCurrent(nullptr); }

    Corvel::XController& Controller() { return *facade->Controller(); }

    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::World world;
    std::shared_ptr<TestFacade> facade = TestFacade::Make();
    ConsoleCapture console;
};

}  // namespace fwtest

// Every component that listens on the bus takes its handlers out as it goes. A destroyed
// target is skipped when an event goes out, but an entry left behind would stay in the
// controller for the rest of the run, one more for every panel or level built again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "framework/cache/XCacheManager.h"
#include "framework/il8n/XI18NLabel.h"
#include "game/camera/XCameraTweenFOV.h"
#include "game/panels/XInitPanel.h"
#include "game/panels/XSelectLevelPanel.h"
#include "game/play/XGamePanel.h"
#include "game/play/XIntro.h"
#include "game/sound/XSoundController.h"

namespace {

using namespace gametest;

struct Listener {
    const char* type;
    std::vector<std::string> events;
    // Puts the component on `object` and lets it subscribe the way the game does.
    std::function<engine::Component&(engine::World&, engine::GameObject&)> subscribe;
};

// How the component goes: with its object, with a parent of it (a panel or level taken
// down whole), or alone.
enum class Going { Object, Parent, Component };

class BusHandlersTest : public GameFixture {
protected:
    // The components meet the scene they expect nowhere here; what they say about that is
    // not the question.
    engine::ScopedConsoleSink quiet{
        [](engine::LogLevel, const std::string&, const engine::Object*) {}};
};

TEST_F(BusHandlersTest, ADestroyedListenerLeavesNoHandlerOnTheBus) {
    XGame::Facade().RegisterManager<Corvel::XCacheManager>();  // the game panel's Init needs it
    auto step = [](engine::World& w, int frames) {
        for (int i = 0; i < frames; ++i) w.Step(kFrameStep);
    };
    const Listener listeners[] = {
        // Panels subscribe as they are initialised, at their first entry.
        {"XInitPanel",
         {"InitLevel", "ChangeLevel"},
         [](engine::World&, engine::GameObject& o) -> engine::Component& {
             auto& panel = o.AddComponent<XInitPanel>();
             panel.Init();
             return panel;
         }},
        {"XSelectLevelPanel",
         {"SelectLevel", "ChangeLevel"},
         [](engine::World&, engine::GameObject& o) -> engine::Component& {
             auto& panel = o.AddComponent<XSelectLevelPanel>();
             panel.Init();
             return panel;
         }},
        {"XGamePanel",
         {"GameOver", "UpdateLeftCount", "DestroyMap"},
         [](engine::World&, engine::GameObject& o) -> engine::Component& {
             auto& panel = o.AddComponent<XGamePanel>();
             panel.Init();
             return panel;
         }},
        // The sound controller gathers its sources, and subscribes, a frame after it starts.
        {"XSoundController",
         {"PlayMusic", "StopMusic", "PlayEffect"},
         [step](engine::World& w, engine::GameObject& o) -> engine::Component& {
             auto& component = o.AddComponent<XSoundController>();
             step(w, 2);
             return component;
         }},
        {"XIntro",
         {"OpenIntro", "CloseIntro"},
         [step](engine::World& w, engine::GameObject& o) -> engine::Component& {
             auto& component = o.AddComponent<XIntro>();
             step(w, 1);
             return component;
         }},
        {"XCameraTweenFOV",
         {"CloseAndOpenCamera", "OpenCamera"},
         [step](engine::World& w, engine::GameObject& o) -> engine::Component& {
             auto& component = o.AddComponent<XCameraTweenFOV>();
             step(w, 1);
             return component;
         }},
        {"XI18NLabel",
         {"OnChangeLanguage"},
         [step](engine::World& w, engine::GameObject& o) -> engine::Component& {
             o.AddComponent<engine::Text>();
             auto& label = o.AddComponent<Corvel::XI18NLabel>();
             label.m_key = "Start";
             step(w, 1);
             return label;
         }},
    };
    const std::pair<Going, const char*> goings[] = {
        {Going::Object, "its object destroyed"},
        {Going::Parent, "its parent destroyed"},
        {Going::Component, "the component destroyed alone"},
    };
    Corvel::XController& bus = XGame::Controller();
    for (const Listener& l : listeners) {
        for (const auto& [going, how] : goings) {
            SCOPED_TRACE(std::string(l.type) + ", " + how);
            engine::GameObject& parent = world.CreateObject("Parent");
            engine::GameObject& object = world.CreateObject(l.type, &parent.GetTransform());
            engine::Component& component = l.subscribe(world, object);
            for (const std::string& e : l.events)
                ASSERT_EQ(bus.HandlerCount(e), 1) << e << " was never subscribed";

            if (going == Going::Object) engine::Destroy(object);
            if (going == Going::Parent) engine::Destroy(parent);
            if (going == Going::Component) engine::Destroy(component);
            step(world, 1);  // the world destroys at the end of the frame

            for (const std::string& e : l.events) {
                EXPECT_EQ(bus.HandlerCount(e), 0) << e;
                bus.SendEvent(e);  // reaches nothing
            }
            if (going != Going::Parent) engine::Destroy(parent);
            step(world, 1);
        }
    }
}

}  // namespace

/*
 * Follows a view from its registration to a usable XView: XUIInfo keeps one entry per name, made
 * from a path or from an object already in the scene, and GetView turns the entry into a component
 * on demand. Failures come in two kinds, a logged message with a null result and an
 * XAssertException, and most checks compare the exact text. BuildScene has to run before a test
 * uses canvas or views; the test without a canvas registers the manager itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ViewFixture.h"
#include "engine/resources/Resources.h"
#include "tests/fixtures/TempFolder.h"

using namespace Corvel;
using Messages = std::vector<std::string>;

namespace {

class XViewRegistryTest : public fwtest::ViewTest {};

TEST_F(XViewRegistryTest, NameIsTheLastPathSegment) {
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"UI/Dialog", "Dialog"}, {"Dialog", "Dialog"}, {"a/b/c", "c"}, {"UI/", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The registry is static and refuses a name it already has. "UI/Dialog" and "Dialog" share
        // one name, so without this the second case would find the first case's path.
        XUIInfo::Clear();
        XUIInfo::RegisterInfo(std::string(c.path));
        auto info = XUIInfo::GetUIInfo(c.name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->Path(), std::string(c.path));
        EXPECT_EQ(info->ToString(), std::string("Path : ") + c.path + " Name : " + c.name);
    }
}

TEST_F(XViewRegistryTest, PrePlacedViewsAreHiddenAtRegistrationAndDuplicatesKeepTheFirst) {
    BuildScene({"StartPanel"});
    EXPECT_FALSE(views["StartPanel"]->GetGameObject().ActiveSelf());
    auto first = XUIInfo::GetUIInfo("StartPanel");
    ASSERT_NE(first, nullptr);
    // A view placed in the scene has no path, so the optional is empty and ToString prints nothing
    // in its place.
    EXPECT_FALSE(first->Path().has_value());
    EXPECT_EQ(first->ToString(), "Path :  Name : StartPanel");

    XUIInfo::RegisterInfo(views["StartPanel"]->GetGameObject());
    // This path collides because only its last segment counts as the name. The object and path
    // overloads refuse a duplicate with different messages.
    XUIInfo::RegisterInfo(std::string("UI/StartPanel"));
    // The same entry as before, so neither attempt replaced it.
    EXPECT_EQ(XUIInfo::GetUIInfo("StartPanel"), first);
    EXPECT_EQ(console.Messages(),
              (Messages{"Register UIInfo Error. Because the StartPanel name has exist.",
                        "Register UI Info Failed. because the StartPanel name has exist."}));
    EXPECT_EQ(console.Lines()[0].level, engine::LogLevel::Error);
}

TEST_F(XViewRegistryTest, ManagerSetUpFindsCanvasAndEventSystem) {
    BuildScene({});
    EXPECT_NE(ui->UIContext(), nullptr);
    ui->CloseRaycast();
    EXPECT_FALSE(eventSystem->ActiveSelf());
    ui->OpenRaycast();
    EXPECT_TRUE(eventSystem->ActiveSelf());
}

TEST_F(XViewRegistryTest, WithoutCanvasTheManagerLogsAndNavigationDoesNothing) {
    // BuildScene is skipped on purpose, so the manager is set up in a world without a canvas.
    ui = facade->RegisterManager<XUIManager>();
    EXPECT_EQ(console.Messages(), (Messages{"UI Manager Init.", "Canvas not find!"}));
    EXPECT_EQ(console.Lines()[1].level, engine::LogLevel::Error);
    EXPECT_EQ(ui->UIContext(), nullptr);
    // Drops the set-up messages, so the count below covers only the four calls that follow.
    console.Clear();
    EXPECT_NO_THROW(ui->Push("StartPanel"));
    EXPECT_NO_THROW(ui->Pop());
    EXPECT_FALSE(ui->IsOpen("StartPanel"));
    EXPECT_NO_THROW(ui->CloseRaycast());  // no "EventSystem" either
    EXPECT_EQ(console.Lines().size(), 2u);
    EXPECT_EQ(console.Lines()[0].level, engine::LogLevel::Error);
}

TEST_F(XViewRegistryTest, AViewIsResolvedOnceAndNotActivatedByResolution) {
    BuildScene({"StartPanel"});
    XView* view = ui->GetView("StartPanel");
    EXPECT_EQ(view, views["StartPanel"]);
    EXPECT_FALSE(view->GetGameObject().ActiveSelf());
    EXPECT_EQ(ui->GetView("StartPanel"), view);
    EXPECT_TRUE(console.Lines().empty());
}

TEST_F(XViewRegistryTest, APathViewIsClonedOnceRenamedAndPlacedUnderTheRootKeepingLocalPlacement) {
    BuildScene({});
    // Counts loader calls; it must stay at 1 although the view is requested twice.
    int loads = 0;
    XUIInfo::SetTemplateLoader([&](const std::string& path) -> engine::GameObject* {
        ++loads;
        if (path != "UI/Dialog") return nullptr;
        auto& clone = world.CreateObject("Dialog(Clone)");
        clone.GetTransform().SetLocalPosition({3.0f, 4.0f, 0.0f});
        clone.AddComponent<fwtest::RecordingView>();
        return &clone;
    });
    // Moves the root away from the origin, so that keeping the local placement differs from
    // keeping the world one: with the latter, x would no longer read 3.
    canvas->GetTransform().SetLocalPosition({100.0f, 0.0f, 0.0f});
    XUIInfo::RegisterInfo(std::string("UI/Dialog"));
    XView* view = ui->GetView("Dialog");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetGameObject().Name(), "Dialog");
    EXPECT_EQ(view->GetTransform().Parent(), &canvas->GetTransform());
    EXPECT_EQ(view->GetTransform().LocalPosition(), glm::vec3(3.0f, 4.0f, 0.0f));
    // The entry now refers to the clone, which is how the next GetView can answer without loading
    // again.
    EXPECT_EQ(XUIInfo::GetUIInfo("Dialog")->UIObject().Get(), &view->GetGameObject());
    EXPECT_EQ(ui->GetView("Dialog"), view);
    EXPECT_EQ(loads, 1);
}

TEST_F(XViewRegistryTest, ResolutionFailures) {
    BuildScene({"StartPanel"});
    // An object under the canvas without an XView: it can be registered, but resolving it fails.
    auto& bare = world.CreateObject("Bare", &canvas->GetTransform());
    XUIInfo::RegisterInfo(bare);
    XUIInfo::RegisterInfo(std::string("UI/Nowhere"));
    console.Clear();

    EXPECT_EQ(ui->GetView("Unknown"), nullptr);
    EXPECT_EQ(ui->GetView("Bare"), nullptr);
    EXPECT_EQ(ui->GetView("Bare"), nullptr) << "tried again with the same result";
    EXPECT_EQ(console.Messages(),
              (Messages{"Get View Failed. because the Unknown not exist info.",
                        "Instance View Failed. because the Bare view no XView Component.",
                        "Instance View Failed. because the Bare view no XView Component."}));

    struct Case {
        const char* what;
        std::function<void()> act;
        const char* message;
    };
    const Case cases[] = {
        {"path naming nothing", [&] { ui->GetView("Nowhere"); },
         "Load UIInfo Error. Because the Nowhere view path UI/Nowhere no exists."},
        {"no path to load", [&] { XUIInfo::GetUIInfo("StartPanel")->Load(); },
         "Load UIObject Error. Because the Path == null"},
        {"destroyed object",
         [&] {
             // No frame is stepped after this, so the object is only marked as destroyed, yet the
             // lookup already treats it as gone.
             world.Destroy(views["StartPanel"]->GetGameObject());
             ui->GetView("StartPanel");
         },
         "UIPath.UIObject == null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.act();
            // Reached only when the call returned normally; otherwise the catch below compares the
            // message.
            ADD_FAILURE() << "expected a throw";
        } catch (const XAssertException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(XViewRegistryTest, WithoutALoaderAPathNamingNoResourceFailsTheAssertion) {
    BuildScene({});
    // The resource root is shared by the whole process, so it is saved here and put back at the
    // end for the tests that follow.
    const auto previous = engine::Resources::Root();
    tapfall_test::TempFolder empty("views");
    engine::Resources::SetRoot(empty.Path());
    XUIInfo::RegisterInfo(std::string("UI/Dialog"));
    // EXPECT rather than ASSERT, so that a failure here still reaches the line that restores the
    // root.
    EXPECT_THROW(ui->GetView("Dialog"), XAssertException);
    engine::Resources::SetRoot(previous);
}

}  // namespace

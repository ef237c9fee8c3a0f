/*
 * Drives a stack of UI panels through pushes, pops and replacements, then compares the recorded
 * lifecycle calls, the stack and the active flags with what is expected. Run turns short text
 * operations into calls on ui. Requests act at once on the stack, while entering and closing take
 * later frames, so a test has to step the world before it can see them finish. Views write into
 * the shared g_viewLog, where each step leaves a "|", so a log shows which calls fell in which
 * frame. Tests clear that log after their set-up to measure the action alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ViewFixture.h"
#include "framework/core/XBundle.h"

using namespace Corvel;
using fwtest::g_viewLog;
using Log = std::vector<std::string>;

// The navigation calls alone: when a view initialises is checked on its own below.
Log WithoutInit(const Log& log) {
    // Order and the "|" frame marks are kept. The match is on the ending ".Init", so
    // "InitPanel.OnEnter" stays in although its view name contains "Init".
    Log out;
    for (const std::string& call : log)
        if (!call.ends_with(".Init")) out.push_back(call);
    return out;
}

namespace {

// These names serve both as keys into views and as arguments to Push and PopAndPush. "Missing",
// used further down, must stay out of this list, because its test needs a name that resolves to no
// view.
const std::vector<std::string> kPanels = {"InitPanel", "StartPanel", "SelectLevelPanel",
                                          "GamePanel", "GameOverPanel"};

// The scene is built once in the constructor, so each test starts with an empty stack. Tests that
// loop over cases must either call ResetStack or leave the stack empty themselves.
class XViewStackTest : public fwtest::ViewTest {
protected:
    XViewStackTest() { BuildScene(kPanels); }

    // "push:X", "pop", "poppush:X", "step".
    void Run(const std::vector<std::string>& ops) {
        // rfind with position 0 is a starts-with test, so "poppush:GamePanel" does not match
        // "push:". The substr offsets are the prefix lengths: 5 for "push:", 8 for "poppush:".
        // FAIL returns from Run alone, so an unknown operation skips the rest of its list while
        // the calling test goes on.
        for (const std::string& op : ops) {
            if (op == "step")
                Step();
            else if (op == "pop")
                ui->Pop();
            else if (op.rfind("push:", 0) == 0)
                ui->Push(op.substr(5));
            else if (op.rfind("poppush:", 0) == 0)
                ui->PopAndPush(op.substr(8));
            else
                FAIL() << "unknown op " << op;
        }
    }

    // A fresh scene, facade and stack.
    void ResetStack() {
        // Needs a scene built earlier, since canvas, eventSystem and the two objects found by name
        // are dereferenced without a check. The old objects are destroyed and the world stepped
        // before new ones with the same names are built. views is emptied only after its objects
        // were used for the destruction, and the new facade is made current before BuildScene
        // runs.
        XUIInfo::Clear();
        for (auto& [name, view] : views) world.Destroy(view->GetGameObject());
        world.Destroy(*canvas);
        world.Destroy(*eventSystem);
        world.Destroy(*world.Find("UIRegister"));
        world.Destroy(*world.Find("GameManager"));
        world.Step(0.0f);
        facade = fwtest::TestFacade::Make();
        XFacade::SetCurrent(facade);
        views.clear();
        BuildScene(kPanels);
    }
};

// Leaves InitPanel below StartPanel. Like the two lists after it, it ends with a step, so the top
// view has entered before a test adds its own action.
const std::vector<std::string> kAtStart = {"push:InitPanel", "push:StartPanel", "step"};
// StartPanel is replaced rather than covered, which leaves the stack at InitPanel, GamePanel.
const std::vector<std::string> kAtGame = {"push:InitPanel", "push:StartPanel", "step",
                                          "poppush:GamePanel", "step"};
// Goes one replacement further and leaves InitPanel, GameOverPanel.
const std::vector<std::string> kAtGameOver = {
    "push:InitPanel", "push:StartPanel",       "step", "poppush:GamePanel",
    "step",           "poppush:GameOverPanel", "step"};

// Each row states a starting point, an action, the calls that action alone must cause and the
// final stack. The rows show the order kept throughout: the view being left gets OnPause or OnExit
// before the new one gets OnEnterBefore, and OnEnter follows only after the frame mark.
TEST_F(XViewStackTest, EveryNavigationOfTheGameCallsTheLifecycleInOrder) {
    struct Case {
        const char* name;
        // The calls caused by before are thrown away; only those of action are compared.
        std::vector<std::string> before, action;
        Log calls;
        // Listed from bottom to top, so back() is the view on top.
        std::vector<std::string> stack;
    };
    // In the rows where a level is chosen, the pop and the replacement share a frame. The view
    // below is therefore resumed and then exited at once: "StartPanel.OnResume" is followed by
    // "StartPanel.OnExit" with no "|" between them.
    const std::vector<Case> cases = {
        {"start-up: two pushes in one frame",
         {},
         {"push:InitPanel", "push:StartPanel", "step"},
         {"InitPanel.OnEnterBefore", "InitPanel.OnPause", "StartPanel.OnEnterBefore", "|",
          "InitPanel.OnEnter", "StartPanel.OnEnter"},
         {"InitPanel", "StartPanel"}},
        {"start",
         kAtStart,
         {"poppush:GamePanel", "step"},
         {"StartPanel.OnExit", "GamePanel.OnEnterBefore", "|", "GamePanel.OnEnter"},
         {"InitPanel", "GamePanel"}},
        {"select level over start",
         kAtStart,
         {"push:SelectLevelPanel", "step"},
         {"StartPanel.OnPause", "SelectLevelPanel.OnEnterBefore", "|", "SelectLevelPanel.OnEnter"},
         {"InitPanel", "StartPanel", "SelectLevelPanel"}},
        {"select level over game",
         kAtGame,
         {"push:SelectLevelPanel", "step"},
         {"GamePanel.OnPause", "SelectLevelPanel.OnEnterBefore", "|", "SelectLevelPanel.OnEnter"},
         {"InitPanel", "GamePanel", "SelectLevelPanel"}},
        {"close the level list over start",
         kAtStart,
         {"push:SelectLevelPanel", "step", "pop", "step"},
         {"StartPanel.OnPause", "SelectLevelPanel.OnEnterBefore", "|", "SelectLevelPanel.OnEnter",
          "SelectLevelPanel.OnExit", "StartPanel.OnResume", "|"},
         {"InitPanel", "StartPanel"}},
        {"close the level list over game",
         kAtGame,
         {"push:SelectLevelPanel", "step", "pop", "step"},
         {"GamePanel.OnPause", "SelectLevelPanel.OnEnterBefore", "|", "SelectLevelPanel.OnEnter",
          "SelectLevelPanel.OnExit", "GamePanel.OnResume", "|"},
         {"InitPanel", "GamePanel"}},
        {"close the level list over game over",
         kAtGameOver,
         {"push:SelectLevelPanel", "step", "pop", "step"},
         {"GameOverPanel.OnPause", "SelectLevelPanel.OnEnterBefore", "|",
          "SelectLevelPanel.OnEnter", "SelectLevelPanel.OnExit", "GameOverPanel.OnResume", "|"},
         {"InitPanel", "GameOverPanel"}},
        {"level chosen over start",
         kAtStart,
         {"push:SelectLevelPanel", "step", "pop", "poppush:GamePanel", "step"},
         {"StartPanel.OnPause", "SelectLevelPanel.OnEnterBefore", "|", "SelectLevelPanel.OnEnter",
          "SelectLevelPanel.OnExit", "StartPanel.OnResume", "StartPanel.OnExit",
          "GamePanel.OnEnterBefore", "|", "GamePanel.OnEnter"},
         {"InitPanel", "GamePanel"}},
        {"level chosen over game",
         kAtGame,
         {"push:SelectLevelPanel", "step", "pop", "poppush:GamePanel", "step"},
         {"GamePanel.OnPause", "SelectLevelPanel.OnEnterBefore", "|", "SelectLevelPanel.OnEnter",
          "SelectLevelPanel.OnExit", "GamePanel.OnResume", "GamePanel.OnExit",
          "GamePanel.OnEnterBefore", "|", "GamePanel.OnEnter"},
         {"InitPanel", "GamePanel"}},
        {"level chosen over game over",
         kAtGameOver,
         {"push:SelectLevelPanel", "step", "pop", "poppush:GamePanel", "step"},
         {"GameOverPanel.OnPause", "SelectLevelPanel.OnEnterBefore", "|",
          "SelectLevelPanel.OnEnter", "SelectLevelPanel.OnExit", "GameOverPanel.OnResume",
          "GameOverPanel.OnExit", "GamePanel.OnEnterBefore", "|", "GamePanel.OnEnter"},
         {"InitPanel", "GamePanel"}},
        {"level lost",
         kAtGame,
         {"poppush:GameOverPanel", "step"},
         {"GamePanel.OnExit", "GameOverPanel.OnEnterBefore", "|", "GameOverPanel.OnEnter"},
         {"InitPanel", "GameOverPanel"}},
        {"restart",
         kAtGameOver,
         {"poppush:GamePanel", "step"},
         {"GameOverPanel.OnExit", "GamePanel.OnEnterBefore", "|", "GamePanel.OnEnter"},
         {"InitPanel", "GamePanel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives every row new views and an empty stack, so neither a pending close nor the drawing
        // order of the previous row carries over.
        ResetStack();

        Run(c.before);
        g_viewLog.clear();
        Run(c.action);
        EXPECT_EQ(WithoutInit(g_viewLog), c.calls);
        EXPECT_EQ(StackNames(), c.stack);
        EXPECT_TRUE(Active(c.stack.back()));
        // Takes the text after the colon from the last operation that has one; "pop" and "step"
        // have none. For push:SelectLevelPanel, step, pop, step it is SelectLevelPanel, which is
        // no longer on the stack but must still be the last child of the canvas: a pop does not
        // reorder the views.
        std::string lastPushed;
        for (const std::string& op : c.action)
            if (auto colon = op.find(':'); colon != std::string::npos)
                lastPushed = op.substr(colon + 1);
        EXPECT_EQ(views[lastPushed]->GetTransform().SiblingIndex(),
                  canvas->GetTransform().ChildCount() - 1)
            << "the last view pushed is drawn in front";
    }
}

// The first log comparison is unfiltered, so it also shows that the push itself does not
// initialise the view.
TEST_F(XViewStackTest, APushEntersOneFrameLaterAndLogsAtWarningLevel) {
    ui->Push("StartPanel");
    EXPECT_EQ(g_viewLog, (Log{"StartPanel.OnEnterBefore"}));
    EXPECT_FALSE(Active("StartPanel")) << "inactive until its enter";
    Step();
    EXPECT_TRUE(Active("StartPanel"));
    // The whole message list is compared, so an ordinary push and its enter write exactly one
    // line.
    EXPECT_EQ(console.Messages(), (std::vector<std::string>{"Push : StartPanel"}));
    EXPECT_EQ(console.Lines()[0].level, engine::LogLevel::Warning);
}

// With nothing to pop there is no OnExit, and a single "PopAndPush" line is written instead of
// separate "Pop" and "Push" lines.
TEST_F(XViewStackTest, PopAndPushOnAnEmptyStackIsAPush) {
    ui->PopAndPush("GamePanel");
    Step();
    EXPECT_EQ(WithoutInit(g_viewLog), (Log{"GamePanel.OnEnterBefore", "|", "GamePanel.OnEnter"}));
    EXPECT_EQ(console.Messages(), (std::vector<std::string>{"PopAndPush : GamePanel"}));
}

// No step follows the pops, so OnExit is seen to come from within Pop itself. The second pop finds
// an empty stack: it adds no lifecycle call but still writes its "Pop" line.
TEST_F(XViewStackTest, PopOfTheLastExitsAndPopOfNothingChangesNothing) {
    Run({"push:InitPanel", "step"});
    g_viewLog.clear();
    console.Clear();
    ui->Pop();
    EXPECT_EQ(g_viewLog, (Log{"InitPanel.OnExit"}));
    ui->Pop();
    EXPECT_EQ(g_viewLog.size(), 1u);
    EXPECT_TRUE(StackNames().empty());
    EXPECT_EQ(console.Messages(), (std::vector<std::string>{"Pop", "Pop"}));
}

TEST_F(XViewStackTest, IsOpenLooksThroughTheWholeStack) {
    EXPECT_FALSE(ui->IsOpen("InitPanel"));
    Run(kAtStart);
    // No step follows, so SelectLevelPanel counts as open before it has entered. InitPanel counts
    // too, two places below the top, and the last check shows that names are compared with their
    // case.
    ui->Push("SelectLevelPanel");
    EXPECT_TRUE(ui->IsOpen("InitPanel"));
    EXPECT_TRUE(ui->IsOpen("SelectLevelPanel"));
    EXPECT_FALSE(ui->IsOpen("GamePanel"));
    EXPECT_FALSE(ui->IsOpen("initpanel"));
}

TEST_F(XViewStackTest, AnExitedViewStaysActiveForItsExitDelta) {
    struct Case {
        float exitDelta;
        int activeSteps;  // steps of 0.1 s after the pop during which it is still active
    };
    // With 0.3 s the view is still active after steps at 0.1 and 0.2 s and goes inactive at the
    // third. With 0 s the first step already closes it, though it never closes inside the pop.
    for (Case c : {Case{0.0f, 0}, Case{0.3f, 2}}) {
        SCOPED_TRACE(c.exitDelta);
        views["SelectLevelPanel"]->m_exitDelta = c.exitDelta;
        // The cases share one stack. Each pushes and pops the same view, so the next case starts
        // with an empty stack and a closed view.
        Run({"push:SelectLevelPanel", "step", "pop"});
        EXPECT_TRUE(Active("SelectLevelPanel")) << "still active right after the pop";
        for (int i = 0; i < c.activeSteps; ++i) {
            Step();
            EXPECT_TRUE(Active("SelectLevelPanel")) << "step " << i;
        }
        Step();
        EXPECT_FALSE(Active("SelectLevelPanel"));
    }
}

TEST_F(XViewStackTest, ExitingAgainWhileClosingRestartsTheWait) {
    views["GamePanel"]->m_exitDelta = 0.3f;
    Run({"push:GamePanel", "step", "pop", "step", "step"});  // 0.2 s of 0.3 s waited
    EXPECT_TRUE(Active("GamePanel"));
    views["GamePanel"]->OnExit(nullptr);  // a second exit: the wait starts again
    // These bring the time since the pop to 0.4 s, past the first 0.3 s wait, but only 0.2 s have
    // passed since the second exit. A view still active here proves the wait was restarted; the
    // next step completes the new 0.3 s.
    Run({"step", "step"});
    EXPECT_TRUE(Active("GamePanel"));
    Step();
    EXPECT_FALSE(Active("GamePanel"));
}

// The game panel is asked for again while its closing routine still waits: the level
// list chose a level over it, or restart came within the exit delay of a lost level.
TEST_F(XViewStackTest, AViewPushedAgainWhileClosingStaysActive) {
    struct Case {
        const char* name;
        std::vector<std::string> before, action;
    };
    const Case cases[] = {
        {"level chosen over the game",
         kAtGame,
         {"push:SelectLevelPanel", "step", "pop", "poppush:GamePanel"}},
        {"restart right after a loss",
         kAtGame,
         {"poppush:GameOverPanel", "step", "poppush:GamePanel"}},
        {"replaced by itself", kAtGame, {"poppush:GamePanel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A wait of 0.5 s spans five steps, so the closing routine is still pending when the
        // action asks for the panel one step later or in the same frame.
        views["GamePanel"]->m_exitDelta = 0.5f;
        views["GameOverPanel"]->m_exitDelta = 0.5f;
        while (!StackNames().empty()) ui->Pop();
        // Ten steps make 1 s, twice the exit delay, so closes left over from the previous case end
        // before this one starts.
        for (int i = 0; i < 10; ++i) Step();
        Run(c.before);
        Run(c.action);
        // Again 1 s, long enough for a closing routine that was wrongly left running to switch
        // GamePanel off, and for the replaced panels to finish closing.
        for (int i = 0; i < 10; ++i) Step();
        EXPECT_TRUE(Active("GamePanel"));
        EXPECT_EQ(StackNames().back(), "GamePanel");
        EXPECT_FALSE(Active("GameOverPanel"));
        EXPECT_FALSE(Active("SelectLevelPanel"));
    }
}

// The entering routine runs on the UI manager: the view stopping its own routines leaves it
// alone. Only popping the context before the view entered ends it: a view whose request is
// gone never enters, and its closing routine leaves it inactive.
TEST_F(XViewStackTest, AViewEntersUnlessItsContextIsPoppedFirst) {
    struct Case {
        const char* name;
        // Chooses what happens between the push and the step that would enter the view: true pops
        // its context, false stops the view's own routines.
        bool pop;
        Log calls;
    };
    for (const Case& c :
         {Case{"own routines stopped",
               false,
               {"StartPanel.OnEnterBefore", "|", "StartPanel.OnEnter"}},
          Case{"context popped", true, {"StartPanel.OnEnterBefore", "StartPanel.OnExit", "|"}}}) {
        SCOPED_TRACE(c.name);
        // This test never resets the scene, so the calls of the previous case have to be dropped
        // here.
        g_viewLog.clear();
        ui->Push("StartPanel");
        if (c.pop)
            ui->Pop();
        else
            views["StartPanel"]->StopAllRoutines();
        Step();
        EXPECT_EQ(WithoutInit(g_viewLog), c.calls);
        EXPECT_EQ(Active("StartPanel"), !c.pop);
        EXPECT_EQ(ui->IsOpen("StartPanel"), !c.pop);
        // In the other case the stack is already empty. Popping here and stepping once more closes
        // StartPanel, so that the next case starts without it.
        if (!c.pop) ui->Pop();
        Step();
    }
}

// A view asked for again before it entered is asked for once: the repeat is dropped, the
// view enters once. Asked for again once it has entered, it is entered again. Only the
// view in front and entered counts as in front.
TEST_F(XViewStackTest, AViewAskedForTwiceBeforeItEntersIsAskedForOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> before, action;
        Log calls;
        std::vector<std::string> stack;
    };
    // In the first two rows no step separates the two requests, so the second causes no call and
    // leaves the stack alone; in particular, it does not pop InitPanel. In the last row the step
    // lets GamePanel enter first, so replacing it by itself gives a full second exit and enter.
    const std::vector<Case> cases = {
        {"replaced twice in a frame",
         kAtGameOver,
         {"poppush:GamePanel", "poppush:GamePanel", "step"},
         {"GameOverPanel.OnExit", "GamePanel.OnEnterBefore", "|", "GamePanel.OnEnter"},
         {"InitPanel", "GamePanel"}},
        {"pushed twice in a frame",
         kAtStart,
         {"push:SelectLevelPanel", "push:SelectLevelPanel", "step"},
         {"StartPanel.OnPause", "SelectLevelPanel.OnEnterBefore", "|", "SelectLevelPanel.OnEnter"},
         {"InitPanel", "StartPanel", "SelectLevelPanel"}},
        {"asked again a frame later",
         kAtGame,
         {"poppush:GamePanel", "step", "poppush:GamePanel", "step"},
         {"GamePanel.OnExit", "GamePanel.OnEnterBefore", "|", "GamePanel.OnEnter",
          "GamePanel.OnExit", "GamePanel.OnEnterBefore", "|", "GamePanel.OnEnter"},
         {"InitPanel", "GamePanel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetStack();
        Run(c.before);
        g_viewLog.clear();
        Run(c.action);
        EXPECT_EQ(WithoutInit(g_viewLog), c.calls);
        EXPECT_EQ(StackNames(), c.stack);
    }
}

// Being in front takes two things: the top place and a finished enter. Between a push and the next
// step neither the covered view nor the new one has both. A pop needs no step, because the view
// below had already entered.
TEST_F(XViewStackTest, OnlyTheEnteredViewOnTopIsInFront) {
    Run(kAtStart);
    EXPECT_TRUE(views["StartPanel"]->IsFront());
    EXPECT_FALSE(views["InitPanel"]->IsFront()) << "paused below";
    ui->Push("SelectLevelPanel");
    EXPECT_FALSE(views["StartPanel"]->IsFront());
    EXPECT_FALSE(views["SelectLevelPanel"]->IsFront()) << "still on its way in";
    Step();
    EXPECT_TRUE(views["SelectLevelPanel"]->IsFront());
    ui->Pop();
    EXPECT_FALSE(views["SelectLevelPanel"]->IsFront()) << "closing";
    EXPECT_TRUE(views["StartPanel"]->IsFront()) << "resumed";
}

// Looks once before the step and once after it, so the view must hold the pushed context from
// OnEnterBefore on and still reach the bundle after entering.
TEST_F(XViewStackTest, EveryCallGetsTheViewsOwnContextWithItsBundle) {
    auto bundle = XBundle::Create();
    bundle->SetInt("LeftCount", 2);
    auto context = XContext::Create("GameOverPanel", bundle);
    Run(kAtGame);
    ui->PopAndPush(context);
    EXPECT_EQ(views["GameOverPanel"]->lastContext, context);
    Step();
    EXPECT_EQ(views["GameOverPanel"]->lastContext->Bundle()->GetInt("LeftCount"), 2);
}

TEST_F(XViewStackTest, AnUnresolvableContextStaysOnTheStackAndIsSkipped) {
    Run(kAtStart);
    g_viewLog.clear();
    console.Clear();
    ui->Push("Missing");
    // The view below is paused although nothing can be shown above it, and popping the
    // unresolvable entry resumes it, so pause and resume stay paired.
    EXPECT_EQ(g_viewLog, (Log{"StartPanel.OnPause"}));
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"InitPanel", "StartPanel", "Missing"}));
    EXPECT_TRUE(ui->IsOpen("Missing"));
    Step();
    ui->Pop();
    EXPECT_EQ(g_viewLog, (Log{"StartPanel.OnPause", "|", "StartPanel.OnResume"}));
    // One failure line stands before "Pop" and one after it: the lookup is tried again when the
    // entry is removed.
    EXPECT_EQ(console.Messages(),
              (std::vector<std::string>{
                  "Push : Missing", "Get View Failed. because the Missing not exist info.", "Pop",
                  "Get View Failed. because the Missing not exist info."}));
}

// Unlike "Missing", this name is registered but its object is gone, which gives a different
// message. The replacement still goes through on the stack: StartPanel leaves and GamePanel takes
// its place. The view must not be used after the destruction.
TEST_F(XViewStackTest, AViewWhoseObjectWasDestroyedIsSkippedWithTheAssertionLogged) {
    Run(kAtStart);
    world.Destroy(views["GamePanel"]->GetGameObject());
    world.Step(0.0f);
    console.Clear();
    ui->PopAndPush("GamePanel");
    EXPECT_EQ(console.Messages(),
              (std::vector<std::string>{"PopAndPush : GamePanel", "UIPath.UIObject == null"}));
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"InitPanel", "GamePanel"}));
}

TEST_F(XViewStackTest, AViewCreatedActiveIsInitialisedAtItsFirstEnterOnly) {
    // Created before the UI manager exists, as a panel left active in a scene is.
    EXPECT_FALSE(views["GamePanel"]->IsInit());
    // kAtGame contains the first enter of GamePanel, which is where the initialisation happens.
    Run(kAtGame);
    EXPECT_TRUE(views["GamePanel"]->IsInit());
    g_viewLog.clear();
    // Asks for GamePanel again after it has been initialised; the count of 0 shows that later
    // requests do not repeat Init.
    Run({"push:SelectLevelPanel", "step", "poppush:GamePanel", "step"});
    EXPECT_EQ(std::count(g_viewLog.begin(), g_viewLog.end(), "GamePanel.Init"), 0);
    try {
        // A direct second call is refused with an exception, and its text is compared exactly.
        // FAIL returns from the test instead of throwing, so the handler below does not swallow
        // it.
        views["GamePanel"]->Init();
        FAIL() << "expected a throw";
    } catch (const XAssertException& e) {
        EXPECT_STREQ(e.what(), "Init has cal");
    }
}

// The same panels, but created inactive, so initialisation is tested for views that were not
// active before their first push.
class XViewInactiveTest : public fwtest::ViewTest {
protected:
    XViewInactiveTest() { BuildScene(kPanels, /*panelsActive=*/false); }
};

TEST_F(XViewInactiveTest, ANeverActiveViewIsInitialisedAtItsFirstEnterBeforeItShows) {
    EXPECT_FALSE(views["GamePanel"]->IsInit());
    ui->Push("GamePanel");
    Step();
    ui->Pop();
    Step();
    ui->Push("GamePanel");
    Step();
    // The unfiltered log pins the place of Init: after the first frame mark, directly before the
    // first OnEnter, and absent from the second round.
    EXPECT_EQ(g_viewLog,
              (Log{"GamePanel.OnEnterBefore", "|", "GamePanel.Init", "GamePanel.OnEnter",
                   "GamePanel.OnExit", "|", "GamePanel.OnEnterBefore", "|", "GamePanel.OnEnter"}));
    EXPECT_TRUE(Active("GamePanel"));
}

}  // namespace

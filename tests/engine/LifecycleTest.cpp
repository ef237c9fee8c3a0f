/*
 * Pins down which lifecycle calls a component gets, in what order and in which frame. Probe
 * components append each call to one shared log, and a test changes the world, steps it and
 * compares what Take returns with the exact expected list. Because whole lists are compared, a
 * call too many fails a test just as a missing one does.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"

using namespace engine;

namespace {

// Records every lifecycle call as "name:Call".
class Probe : public Component {
public:
    // Shared by all probes; null means calls are not recorded. Whoever sets it must reset it
    // before the vector it points to is destroyed.
    static inline std::vector<std::string>* log = nullptr;
    explicit Probe(std::string t = "probe") : tag(std::move(t)) {}
    std::string tag;
    void Record(const char* what) {
        if (log) log->push_back(tag + ":" + what);
    }
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void Update() override { Record("Update"); }
    void LateUpdate() override { Record("LateUpdate"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }
    void OnApplicationPause(bool p) override { Record(p ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool f) override { Record(f ? "Focus" : "Blur"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    LifecycleTest() { Probe::log = &log; }
    // This body runs before the members are destroyed, so the calls that tearing down world causes
    // find a null log and are not recorded.
    ~LifecycleTest() override { Probe::log = nullptr; }
    Probe& AddProbe(GameObject& go, std::string tag) {
        return go.AddComponent<Probe>(std::move(tag));
    }
    // Empties the log as it returns it, so each expectation covers only the calls since the
    // previous Take.
    std::vector<std::string> Take() { return std::exchange(log, {}); }

    std::vector<std::string> log;
    World world;
};

using Calls = std::vector<std::string>;

// Awake and OnEnable have run by the time AddComponent returns, while Start waits for the next
// step and runs only once.
TEST_F(LifecycleTest, AwakeAndEnableRunInsideAddComponentThenStartBeforeFirstUpdate) {
    auto& go = world.CreateObject("a");
    AddProbe(go, "a");
    EXPECT_EQ(Take(), (Calls{"a:Awake", "a:OnEnable"}));
    world.Step(0.02f);
    EXPECT_EQ(Take(), (Calls{"a:Start", "a:Update", "a:LateUpdate"}));
    world.Step(0.02f);
    EXPECT_EQ(Take(), (Calls{"a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectAwakesAtFirstActivationParentFirst) {
    auto& parent = world.CreateObject("p");
    parent.SetActive(false);
    // The child is active itself and is held back only by its parent, so activating the parent
    // alone must wake both, parent first.
    auto& child = world.CreateObject("c", &parent.GetTransform());
    AddProbe(parent, "p");
    AddProbe(child, "c");
    world.Step(0.02f);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(child.ActiveInHierarchy());

    parent.SetActive(true);
    EXPECT_EQ(Take(), (Calls{"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable"}));
    parent.SetActive(false);
    EXPECT_EQ(Take(), (Calls{"p:OnDisable", "c:OnDisable"}));
    parent.SetActive(true);  // Awake only once; Start still pending
    EXPECT_EQ(Take(), (Calls{"p:OnEnable", "c:OnEnable"}));
    world.Step(0.02f);
    // Each phase runs over all components before the next begins: both Starts, then both Updates,
    // then both LateUpdates.
    EXPECT_EQ(Take(), (Calls{"p:Start", "c:Start", "p:Update", "c:Update", "p:LateUpdate",
                             "c:LateUpdate"}));
}

TEST_F(LifecycleTest, DisabledComponentStartsOnlyWhenEnabled) {
    auto& go = world.CreateObject("a");
    auto& p = AddProbe(go, "a");
    p.SetEnabled(false);
    // Drops the calls made while adding and disabling the probe; what matters is that the
    // following frame adds none.
    Take();
    world.Step(0.02f);
    EXPECT_TRUE(Take().empty());
    p.SetEnabled(true);
    world.Step(0.02f);
    EXPECT_EQ(Take(), (Calls{"a:OnEnable", "a:Start", "a:Update", "a:LateUpdate"}));
}

// Only the parent is destroyed, yet handles to the child and to its component go dead at once too.
// A handle that was never set is null; one whose target was destroyed is invalid but not null, and
// using it throws.
TEST_F(LifecycleTest, DestroyEmptiesHandlesAtOnceAndCallsOnDestroyAtFrameEnd) {
    auto& parent = world.CreateObject("p");
    auto& child = world.CreateObject("c", &parent.GetTransform());
    auto& probe = AddProbe(child, "c");
    Ref<GameObject> childRef(child);
    Ref<Probe> probeRef(probe);
    Ref<GameObject> never;
    world.Step(0.02f);
    Take();

    world.Destroy(parent);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probeRef.IsValid());
    EXPECT_FALSE(probeRef.IsNull()) << "a handle to a destroyed object is not a null reference";
    EXPECT_TRUE(never.IsNull());
    EXPECT_EQ(world.Find("c"), nullptr);
    EXPECT_TRUE(Take().empty()) << "OnDestroy waits for the frame's end";
    EXPECT_THROW(probeRef->tag, MissingReferenceError);

    // The destruction is carried out in this step, and the list shows that the probe gets no last
    // Update before it.
    world.Step(0.02f);
    EXPECT_EQ(Take(), (Calls{"c:OnDisable", "c:OnDestroy"}))
        << "a destroyed object gets no more Update";
    EXPECT_TRUE(world.Roots().empty());
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsItsObject) {
    auto& go = world.CreateObject("a");
    auto& p = AddProbe(go, "a");
    Take();
    world.Destroy(p);
    EXPECT_EQ(go.GetComponent<Probe>(), nullptr);
    // Completes pending destruction without running a frame, so no Start or Update appears in the
    // log.
    world.FlushDestroyed();
    EXPECT_EQ(Take(), (Calls{"a:OnDisable", "a:OnDestroy"}));
    EXPECT_EQ(go.Components().size(), 1u);  // the Transform
    // A Transform cannot be destroyed on its own; the attempt throws instead of leaving an object
    // without one.
    EXPECT_THROW(world.Destroy(go.GetTransform()), std::logic_error);
}

// The new component wakes inside the running Update but gets neither Start nor LateUpdate in that
// frame, although LateUpdate comes later; its first full frame is the next one.
TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        bool done = false;
        void Update() override {
            // Without the flag another probe would be added in every frame.
            if (!done) {
                done = true;
                GetGameObject().AddComponent<Probe>("late");
            }
        }
    };
    auto& go = world.CreateObject("a");
    go.AddComponent<Spawner>();
    world.Step(0.02f);
    EXPECT_EQ(Take(), (Calls{"late:Awake", "late:OnEnable"}));
    world.Step(0.02f);
    EXPECT_EQ(Take(), (Calls{"late:Start", "late:Update", "late:LateUpdate"}));
}

// Woken, then deactivated before its first frame, and kept inactive for some frames: it
// starts in the frame it is active again, whichever way it got there.
TEST_F(LifecycleTest, ComponentDeactivatedBeforeItsFirstFrameStartsWhenActiveAgain) {
    // The lambdas capture nothing, so they convert to plain function pointers; the objects they
    // act on come in as arguments.
    struct Case {
        const char* name;
        void (*deactivate)(GameObject& child, GameObject& inactiveParent);
        void (*reactivate)(GameObject& child);
    };
    const Case cases[] = {
        {"SetActive on the object", [](GameObject& c, GameObject&) { c.SetActive(false); },
         [](GameObject& c) { c.SetActive(true); }},
        {"moved under an inactive parent and back",
         [](GameObject& c, GameObject& off) { c.GetTransform().SetParent(&off.GetTransform()); },
         [](GameObject& c) { c.GetTransform().SetParent(nullptr); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A world for each case, so the inactive parent and the moved object of one case do not
        // reach the next.
        World local;
        auto& off = local.CreateObject("off");
        off.SetActive(false);
        auto& go = local.CreateObject("a");
        AddProbe(go, "a");
        k.deactivate(go, off);
        // Three frames pass while inactive, and the pending Start must survive them without
        // running.
        for (int i = 0; i < 3; ++i) local.Step(0.02f);
        EXPECT_EQ(Take(), (Calls{"a:Awake", "a:OnEnable", "a:OnDisable"}));
        k.reactivate(go);
        local.Step(0.02f);
        local.Step(0.02f);
        EXPECT_EQ(Take(), (Calls{"a:OnEnable", "a:Start", "a:Update", "a:LateUpdate", "a:Update",
                                 "a:LateUpdate"}));
        // Destroyed here rather than by the end of local's scope, which comes after the last Take:
        // its OnDisable and OnDestroy would otherwise show up in the next case's list.
        local.Destroy(go);
        local.FlushDestroyed();
        Take();
    }
}

// The frame stops calling components of a type found to have no Update or LateUpdate; that
// must not reach types that derive from it, components of other types, or the call the type
// does have.
TEST_F(LifecycleTest, ComponentsWithoutPerFrameCallsDoNotStopOthersFromGettingTheirs) {
    struct Quiet : Component {};
    struct LateOnly : Component {
        int late = 0;
        void LateUpdate() override { ++late; }
    };
    // Its base has no Update, so a result remembered for Quiet must not be applied to this type.
    struct LoudQuiet : Quiet {
        int updates = 0;
        void Update() override { ++updates; }
    };
    auto& go = world.CreateObject("a");
    go.AddComponent<Quiet>();
    auto& lateFirst = go.AddComponent<LateOnly>();
    // Two frames let the world meet Quiet and LateOnly before more components of those types are
    // added.
    world.Step(0.02f);
    world.Step(0.02f);
    // Made after the types were looked at: one on an inactive object, woken later.
    auto& sleeper = world.CreateObject("sleeper");
    sleeper.SetActive(false);
    auto& lateLater = sleeper.AddComponent<LateOnly>();
    auto& loud = go.AddComponent<LoudQuiet>();
    go.AddComponent<Quiet>();
    AddProbe(go, "p");
    world.Step(0.02f);
    sleeper.SetActive(true);
    world.Step(0.02f);
    // lateFirst is active for all four steps. lateLater sits on an object that wakes before the
    // fourth, so it counts 1. loud is added after the second step and counts the remaining 2.
    EXPECT_EQ(lateFirst.late, 4);
    EXPECT_EQ(lateLater.late, 1);
    EXPECT_EQ(loud.updates, 2);
    EXPECT_EQ(Take(), (Calls{"p:Awake", "p:OnEnable", "p:Start", "p:Update", "p:LateUpdate",
                             "p:Update", "p:LateUpdate"}));
}

// The probe on b was added while its object was inactive and so has not had Awake, yet it still
// gets both messages. Every probe hears the pause before the focus change because the sends are
// separate calls.
TEST_F(LifecycleTest, PauseAndFocusReachEveryComponentActiveOrNot) {
    auto& a = world.CreateObject("a");
    auto& b = world.CreateObject("b");
    b.SetActive(false);
    AddProbe(a, "a");
    AddProbe(b, "b");
    Take();
    world.SendApplicationPause(true);
    world.SendApplicationFocus(false);
    EXPECT_EQ(Take(), (Calls{"a:Pause", "b:Pause", "a:Blur", "b:Blur"}));
}

// DontDestroyOnLoad does not protect an object from the end of its world. No frame ran, so there
// is no Start in the list.
TEST_F(LifecycleTest, WorldTeardownDestroysEverything) {
    std::vector<std::string> local;
    {
        World inner;
        Probe::log = &local;
        auto& go = inner.CreateObject("x");
        go.AddComponent<Probe>("x");
        go.DontDestroyOnLoad();
    }
    // Points the probes back at the fixture's log while local still exists, so the pointer does
    // not outlive its vector.
    Probe::log = &log;
    EXPECT_EQ(local, (Calls{"x:Awake", "x:OnEnable", "x:OnDisable", "x:OnDestroy"}));
}

// Unloading needs the flush to complete the removal; after it only the marked object is left among
// the roots.
TEST_F(LifecycleTest, UnloadSceneKeepsObjectsThatSurviveLoads) {
    auto& keep = world.CreateObject("GameManager");
    keep.DontDestroyOnLoad();
    world.CreateObject("level");
    world.UnloadScene();
    world.FlushDestroyed();
    ASSERT_EQ(world.Roots().size(), 1u);
    EXPECT_EQ(world.Roots()[0]->GetGameObject().Name(), "GameManager");
}

}  // namespace

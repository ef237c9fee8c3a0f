/*
 * Drives an XController through registering, sending and removing, and reads the outcome from the
 * order of tags in g_calls, from what the handler structs recorded, or from the captured console
 * lines. A handler pairs a target with a method, and the tests vary each half on its own. Several
 * handlers change the bus or send again while a sending is under way, which pins down that a
 * sending works from the list it began with. The last tests cover targets that die while still
 * registered.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "FrameworkFixture.h"
#include "framework/core/XController.h"
#include "framework/core/XEventSubscriptions.h"

using namespace Corvel;

namespace {

// Global, so it outlives a single test: the fixture's constructor empties it, otherwise the tags
// of one test would show up in the next.
std::vector<std::string> g_calls;

struct Receiver {
    std::string tag;
    XController* controller = nullptr;
    void OnEvent(const XEventParams&) { g_calls.push_back(tag); }
    // The suffix tells the two methods of one target apart in g_calls.
    void OnOther(const XEventParams&) { g_calls.push_back(tag + ".other"); }
};

class XEventBusTest : public fwtest::FrameworkTest {
protected:
    XEventBusTest() { g_calls.clear(); }
    XController& bus = Controller();
};

TEST_F(XEventBusTest, UnregisteredNameWarnsWithTheNameAndCreatesNoEntry) {
    bus.SendEvent("AppPause");
    // ASSERT rather than EXPECT, because the next checks index entry 0 and must not run on an
    // empty list.
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(console.Lines()[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(console.Messages()[0], "Send event fail, because the AppPause name not find.");
    EXPECT_FALSE(bus.ContainsEvent("AppPause"));
}

TEST_F(XEventBusTest, HandlersRunInRegistrationOrderAndDuplicatesAreIgnored) {
    Receiver a{"a"}, b{"b"};
    bus.RegisterEvent("E", XEventHandler(&a, &Receiver::OnEvent));
    bus.RegisterEvent("E", XEventHandler(&b, &Receiver::OnEvent));  // same method, other target
    bus.RegisterEvent("E", XEventHandler(&a, &Receiver::OnEvent));  // the same handler again
    bus.RegisterEvent("E", XEventHandler(&a, &Receiver::OnOther));  // same target, other method
    bus.SendEvent("E");
    // Four registrations give three calls: the third equals the first and is dropped, and "a"
    // keeps its place ahead of "b" instead of moving to the end.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "b", "a.other"}));
}

// A handler that changes the registrations of the name it is handling.
struct Mutator {
    XController* bus;
    Receiver* later;
    bool add;
    void OnEvent(const XEventParams&) {
        g_calls.push_back("mutator");
        // A new handler object is built on each call. Removal still finds the entry registered by
        // the test, because handlers compare by target and method.
        XEventHandler h(later, &Receiver::OnEvent);
        if (add)
            bus->RegisterEvent("E", h);
        else
            bus->RemoveEvent("E", h);
    }
};

TEST_F(XEventBusTest, ASendingCallsTheHandlersRegisteredWhenItStarted) {
    struct Case {
        bool add;
        std::vector<std::string> first, second;
    };
    // In the add case the second sending registers "later" once more, which is dropped as a
    // duplicate. In the remove case it removes a handler that is already gone, which is ignored.
    const Case cases[] = {
        {true, {"mutator"}, {"mutator", "later"}},   // added during: next sending
        {false, {"mutator", "later"}, {"mutator"}},  // removed during: still this one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.add ? "add" : "remove");
        // Each case gets its own controller, so the entries of "E" left by the add case can't
        // reach the remove case.
        XController local;
        local.Init();
        Receiver later{"later"};
        Mutator mutator{&local, &later, c.add};
        local.RegisterEvent("E", XEventHandler(&mutator, &Mutator::OnEvent));
        // "later" has to come after the mutator: registered before it, it would run ahead of the
        // removal and the case would prove nothing.
        if (!c.add) local.RegisterEvent("E", XEventHandler(&later, &Receiver::OnEvent));
        g_calls.clear();
        local.SendEvent("E");
        EXPECT_EQ(g_calls, c.first);
        g_calls.clear();
        local.SendEvent("E");
        EXPECT_EQ(g_calls, c.second);
    }
}

TEST_F(XEventBusTest, EmptiedNameStaysKnownAndSendsSilently) {
    Receiver a{"a"};
    XEventHandler h(&a, &Receiver::OnEvent);
    bus.RegisterEvent("E", h);
    // Taking out the last handler leaves the name behind, and that is what makes the sending below
    // silent instead of a warning.
    bus.RemoveEvent("E", h);
    bus.RemoveEvent("E", h);        // not there: ignored
    bus.RemoveEvent("Unknown", h);  // no such name: ignored
    EXPECT_TRUE(bus.ContainsEvent("E"));
    bus.SendEvent("E");
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(console.Lines().empty());

    // This drops the names as well as the handlers, so the same sending now logs a line.
    bus.RemoveAllEvent();
    EXPECT_FALSE(bus.ContainsEvent("E"));
    bus.SendEvent("E");
    EXPECT_EQ(console.Lines().size(), 1u);
}

struct ArgReader {
    std::vector<std::string> seen;
    void OnInts(const XEventParams& p) {
        // The closing dot makes an empty string visible, and std::to_string turns the bool into 0
        // or 1: no arguments at all give "0,0,.".
        seen.push_back(std::to_string(p.GetArgv<int>(0)) + "," +
                       std::to_string(p.GetArgv<bool>(1)) + "," + p.GetArgv<std::string>(2) + ".");
    }
    // The argument is read before anything is stored, so a failed cast leaves `seen` empty.
    void OnBool(const XEventParams& p) { seen.push_back(p.GetArgv<bool>(0) ? "true" : "false"); }
};

TEST_F(XEventBusTest, ArgumentsKeepTheirTypeAndMissingOnesReadAsDefaults) {
    ArgReader r;
    bus.RegisterEvent("E", XEventHandler(&r, &ArgReader::OnInts));
    bus.SendEvent("E");
    bus.SendEvent("E", 7);
    bus.SendEvent("E", 7, true, "Tap");
    EXPECT_EQ(r.seen, (std::vector<std::string>{"0,0,.", "7,0,.", "7,1,Tap."}));
}

TEST_F(XEventBusTest, InvalidCastEndsTheSendingAndReachesTheSender) {
    ArgReader first, second;
    bus.RegisterEvent("GameOver", XEventHandler(&first, &ArgReader::OnBool));
    bus.RegisterEvent("GameOver", XEventHandler(&second, &ArgReader::OnBool));
    // The int 1 is not converted to bool, and SendEvent lets the exception through to its caller.
    EXPECT_THROW(bus.SendEvent("GameOver", 1), XInvalidCastException);
    EXPECT_TRUE(first.seen.empty());
    EXPECT_TRUE(second.seen.empty()) << "handlers after the failing one do not run";
}

TEST_F(XEventBusTest, ExactTypeIsRequiredBothWays) {
    // Index 0 holds an int, 1 a bool, 2 a string and 3 a float; index 4 is past the end and reads
    // as a null value instead of throwing.
    const XEventParams params(XValues{XValue(1), XValue(true), XValue("x"), XValue(2.5f)});
    EXPECT_THROW(params.GetArgv<bool>(0), XInvalidCastException);
    EXPECT_THROW(params.GetArgv<int>(1), XInvalidCastException);
    EXPECT_THROW(params.GetArgv<int>(2), XInvalidCastException);
    EXPECT_THROW(params.GetArgv<std::string>(0), XInvalidCastException);
    EXPECT_THROW(params.GetArgv<int>(3), XInvalidCastException);
    EXPECT_FLOAT_EQ(params.GetArgv<float>(3), 2.5f);
    EXPECT_TRUE(params.GetArgv(4).IsNull());
    // The throw was already checked above; the call is repeated to read the message, which must
    // name both the stored and the requested type.
    try {
        params.GetArgv<bool>(0);
    } catch (const XInvalidCastException& e) {
        EXPECT_NE(std::string(e.what()).find("int"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("bool"), std::string::npos) << e.what();
    }
}

struct Base : engine::Component {};
struct Derived : Base {};
struct Other : engine::Component {};

TEST_F(XEventBusTest, ObjectArgumentsReadAsTheirOwnOrABaseClass) {
    auto& go = world.CreateObject("piece");
    Derived& d = go.AddComponent<Derived>();
    const XEventParams params(XValues{XValue(&d), XValue(engine::Ref<Derived>(&d))});
    // Object pointers are looser than plain values: a Derived* may be read as Base*, but not as
    // Other*, which shares only Component with it.
    EXPECT_EQ(params.GetArgv<Base*>(0), &d);
    EXPECT_EQ(params.GetArgv<engine::Ref<Derived>>(1).Get(), &d);
    EXPECT_THROW(params.GetArgv<Other*>(0), XInvalidCastException);
    EXPECT_THROW(params.GetArgv<int>(0), XInvalidCastException);
}

TEST_F(XEventBusTest, HandlersSeeACopyOfTheSendersArguments) {
    struct Keeper {
        XEventParams kept;
        void On(const XEventParams& p) { kept = p; }
    } k;
    bus.RegisterEvent("E", XEventHandler(&k, &Keeper::On));
    XValues args{XValue(1)};
    bus.SendEventValues("E", args);
    // Changed after the sending: if the kept parameters shared storage with `args`, the check
    // would read 2.
    args[0] = XValue(2);
    EXPECT_EQ(k.kept.GetArgv<int>(0), 1);
}

// Re-entrant sending: a handler sends the same event again; each sending has its own
// snapshot and arguments.
struct Echo {
    XController* bus;
    std::vector<int> seen;
    void On(const XEventParams& p) {
        int depth = p.GetArgv<int>(0);
        seen.push_back(depth);
        // The limit ends the recursion. The negative entry is pushed after the nested sending
        // returns, so it shows that the outer call still has its own argument.
        if (depth < 2) bus->SendEvent("Echo", depth + 1);
        seen.push_back(-depth);
    }
};

TEST_F(XEventBusTest, SendingIsReentrant) {
    Echo e{&bus, {}};
    bus.RegisterEvent("Echo", XEventHandler(&e, &Echo::On));
    bus.SendEvent("Echo", 0);
    // Depths 0, 1 and 2 go in, then the calls unwind as -2 and -1; the last 0 is the negated depth
    // of the outermost call.
    EXPECT_EQ(e.seen, (std::vector<int>{0, 1, 2, -2, -1, 0}));
}

struct Wiper {
    XController* bus;
    void On(const XEventParams&) {
        g_calls.push_back("wiper");
        bus->RemoveAllEvent();
    }
};

TEST_F(XEventBusTest, ForgettingEveryEventDuringASendingFinishesThatSending) {
    Wiper w{&bus};
    Receiver a{"a"};
    bus.RegisterEvent("E", XEventHandler(&w, &Wiper::On));
    bus.RegisterEvent("E", XEventHandler(&a, &Receiver::OnEvent));
    bus.SendEvent("E");
    // "a" still runs although its entry was wiped before its turn; only later sendings find the
    // name gone.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"wiper", "a"}));
    EXPECT_FALSE(bus.ContainsEvent("E"));
}

struct Listener : engine::Component {
    int calls = 0;
    void On(const XEventParams&) { ++calls; }
};

TEST_F(XEventBusTest, AHandlerOfADestroyedComponentIsSkipped) {
    auto& go = world.CreateObject("listener");
    Listener& l = go.AddComponent<Listener>();
    Receiver a{"a"};
    bus.RegisterEvent("E", XEventHandler(&l, &Listener::On));
    bus.RegisterEvent("E", XEventHandler(&a, &Receiver::OnEvent));
    bus.SendEvent("E");
    EXPECT_EQ(l.calls, 1);
    world.Destroy(go);
    bus.SendEvent("E");  // the component is still in memory until the frame ends
    EXPECT_EQ(l.calls, 1);
    world.Step(0.02f);
    bus.SendEvent("E");  // and freed now
    // `l` is no longer read here, its memory being freed by the step. The third "a" shows that the
    // sending got past the dead entry.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "a", "a"}));
}

// An engine object built in storage the test owns, so that a second one can be built at
// the very address of the first: a release allocator hands a freed block out again at once.
struct Tenant : engine::Object {
    int calls = 0;
    void On(const XEventParams&) { ++calls; }
};

TEST_F(XEventBusTest, AListenerBuiltWhereADestroyedOneLivedIsANewHandler) {
    // A plain byte array has an alignment of 1, so alignas is needed before an object may be built
    // in it.
    alignas(Tenant) unsigned char storage[sizeof(Tenant)];
    auto* first = new (storage) Tenant;
    bus.RegisterEvent("E", XEventHandler(first, &Tenant::On));
    // Only the object ends here; its handler stays registered and its storage is used again.
    first->~Tenant();
    auto* second = new (storage) Tenant;
    ASSERT_EQ(static_cast<void*>(first), static_cast<void*>(second));
    bus.RegisterEvent("E", XEventHandler(second, &Tenant::On));
    bus.SendEvent("E");
    // A count of 0 would mean the registration was dropped as a duplicate of the dead one, and 2
    // that the old entry had come back to life.
    EXPECT_EQ(second->calls, 1);  // called once: as itself, not in the place of the first
    bus.RemoveEvent("E", XEventHandler(second, &Tenant::On));
    bus.SendEvent("E");
    EXPECT_EQ(second->calls, 1);
    // Placement new leaves the destructor call to the test, as nothing deletes this object.
    second->~Tenant();
}

// What a component registered through its subscriptions leaves with RemoveAll, and with
// their destructor for one that never goes through the world; other handlers of the same
// names stay, and a handler counts until it is taken out, even once its target is gone.
TEST_F(XEventBusTest, SubscriptionsTakeOutWhatTheyRegisteredAndNothingElse) {
    Receiver mine{"mine"}, other{"other"};
    bus.RegisterEvent("E", XEventHandler(&other, &Receiver::OnEvent));
    {
        // The inner scope ends before the bus does, so the count after it shows what the
        // destructor took out.
        XEventSubscriptions events;
        events.Register(bus, "E", XEventHandler(&mine, &Receiver::OnEvent));
        events.Register(bus, "F", XEventHandler(&mine, &Receiver::OnOther));
        EXPECT_EQ(bus.HandlerCount("E"), 2);
        EXPECT_EQ(bus.HandlerCount("F"), 1);
        events.RemoveAll();
        EXPECT_EQ(bus.HandlerCount("E"), 1);
        EXPECT_EQ(bus.HandlerCount("F"), 0);
        events.RemoveAll();  // nothing left to take out
        // Registered again after RemoveAll, to leave one entry for the destructor and to show that
        // the object can be used again.
        events.Register(bus, "F", XEventHandler(&mine, &Receiver::OnOther));
    }
    EXPECT_EQ(bus.HandlerCount("F"), 0);
    EXPECT_EQ(bus.HandlerCount("Unknown"), 0);
    bus.SendEvent("E");
    bus.SendEvent("F");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"other"}));

    Listener& gone = world.CreateObject("listener").AddComponent<Listener>();
    // Registered directly on the bus, with no subscriptions object to take it out, so the entry
    // outlives its component.
    bus.RegisterEvent("G", XEventHandler(&gone, &Listener::On));
    world.Destroy(gone.GetGameObject());
    world.Step(0.02f);
    EXPECT_EQ(bus.HandlerCount("G"), 1) << "skipped when sent, but still there";
}

}  // namespace

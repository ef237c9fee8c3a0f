/*
 * Checks how the controller keeps models and runs commands, and the text form of a message. Models
 * are created by the controller, initialised once and looked up by class; a second registration
 * keeps the first. Commands are registered as a class under a name, and each sending runs one with
 * a message whose body holds the arguments. The command types copy what they received into
 * g_executed, which the tests read afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameworkFixture.h"
#include "framework/core/XController.h"

using namespace Corvel;

namespace {

class XModelGameFake : public XModel {
public:
    static inline int inits = 0;
    void Init() override { ++inits; }

private:
    // The constructor is private, so the controller needs this to build the model; other code
    // cannot make a second one by accident.
    friend class Corvel::XController;
    XModelGameFake() = default;
};

struct XFailingModel : XModel {
    void Init() override { throw std::runtime_error("cannot read"); }
};

// Keeps copies of the strings, so a record stays readable after the message it came from is gone.
struct Executed {
    std::string name, body, type;
    const void* command;
};
std::vector<Executed> g_executed;

struct XCountCommand : XCommand {
    void OnExecute(const IMessage& message) override {
        // Casting to a reference throws std::bad_cast if some other kind of message arrives, so a
        // wrong type cannot pass unnoticed.
        auto& m = dynamic_cast<const XMessage&>(message);
        g_executed.push_back({m.Name(), m.Body().ToString(), m.Type(), this});
    }
};
struct XOtherCommand : XCommand {
    void OnExecute(const IMessage&) override { g_executed.push_back({"other", "", "", this}); }
};

class XModelCommandTest : public fwtest::FrameworkTest {
protected:
    // Both records are global, so they are reset here to keep the counts independent of the order
    // in which tests run.
    XModelCommandTest() {
        g_executed.clear();
        XModelGameFake::inits = 0;
    }
    XController& c = Controller();
};

// The info line is written before the check for an existing model, so two registrations give two
// of them, followed by the warning. The inits count of 1 shows that the second attempt initialised
// nothing.
TEST_F(XModelCommandTest, SecondModelRegistrationWarnsAndKeepsTheFirst) {
    c.RegisterModel<XModelGameFake>();
    XModelGameFake* first = c.GetModel<XModelGameFake>();
    c.RegisterModel<XModelGameFake>();
    EXPECT_EQ(c.GetModel<XModelGameFake>(), first);
    EXPECT_EQ(facade->GetModel<XModelGameFake>(), first);
    EXPECT_EQ(XModelGameFake::inits, 1);
    EXPECT_EQ(
        console.Messages(),
        (std::vector<std::string>{"model name : XModelGameFake", "model name : XModelGameFake",
                                  "Register Model Fail.because the XModelGameFake has exists."}));
    EXPECT_EQ(console.Lines()[0].level, engine::LogLevel::Info);
    EXPECT_EQ(console.Lines()[2].level, engine::LogLevel::Warning);
}

TEST_F(XModelCommandTest, UnregisteredOrFailedModelIsAMissingKey) {
    EXPECT_THROW(c.GetModel<XModelGameFake>(), XKeyNotFoundException);
    // The exception from Init reaches the caller unchanged, and it comes before the model is
    // stored.
    EXPECT_THROW(c.RegisterModel<XFailingModel>(), std::runtime_error);
    EXPECT_THROW(c.GetModel<XFailingModel>(), XKeyNotFoundException)
        << "a model whose Init failed is not stored";
}

// Sending to an unknown name only logs. Loose arguments are packed into an array, so 1 and 2 give
// the body "[1, 2]" and an empty type, while a ready message keeps its own body and type.
TEST_F(XModelCommandTest, EachSendingMakesAFreshCommandWithTheArgumentsAsBody) {
    c.SendCommand("N", 1, 2);
    EXPECT_EQ(console.Messages(),
              (std::vector<std::string>{"Send command fail. because the N not find."}));
    EXPECT_TRUE(g_executed.empty());

    c.RegisterCommand<XCountCommand>("N");
    // Had this replaced the first class, the records below would carry the name "other" and an
    // empty body.
    c.RegisterCommand<XOtherCommand>("N");  // the first class stays
    c.SendCommand("N", 1, 2);
    c.SendCommand(XMessage("N", XValue(5), "T"));
    ASSERT_EQ(g_executed.size(), 2u);
    EXPECT_EQ(g_executed[0].name, "N");
    EXPECT_EQ(g_executed[0].body, "[1, 2]");
    EXPECT_EQ(g_executed[0].type, "");
    EXPECT_EQ(g_executed[1].body, "5");
    EXPECT_EQ(g_executed[1].type, "T");

    c.RemoveCommand("N");
    c.RemoveCommand("never registered");
    c.SendCommand("N");
    // Still 2, since the sending after the removal found no command.
    EXPECT_EQ(g_executed.size(), 2u);
}

TEST_F(XModelCommandTest, CommandBodyIsTheTypedArgumentArray) {
    struct XReadCommand : XCommand {
        void OnExecute(const IMessage& message) override {
            auto values = dynamic_cast<const XMessage&>(message).Body().As<XValues>();
            // A failed ASSERT leaves OnExecute alone, not the test; the record at its end is then
            // missing, and the size check after the sending fails too.
            ASSERT_EQ(values.size(), 2u);
            EXPECT_EQ(values[0].As<int>(), 1);
            EXPECT_EQ(values[1].As<std::string>(), "two");
            g_executed.push_back({"read", "", "", this});
        }
    };
    c.RegisterCommand<XReadCommand>("R");
    c.SendCommand("R", 1, "two");
    EXPECT_EQ(g_executed.size(), 1u);
}

// A missing body and a missing type are both written as null, and a bool body is capitalised as
// True.
TEST(XMessageTest, TextFormHasNameBodyAndTypeLines) {
    struct Case {
        XMessage message;
        const char* text;
    };
    const Case cases[] = {
        {XMessage("N"), "Notification Name: N\nBody:null\nType:null"},
        {XMessage("N", XValue(5), "T"), "Notification Name: N\nBody:5\nType:T"},
        {XMessage("N", XValue(true)), "Notification Name: N\nBody:True\nType:null"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.message.ToString(), c.text);
}

}  // namespace

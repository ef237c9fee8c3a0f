/*
 * Checks the text and level of log lines, the bit filter that opens and closes levels, and
 * placeholder filling. The fixture fixes the local time, so the stamp in front of each message is
 * predictable, and the fake console records what was written. Tests compare whole lines through
 * Lines, or the bare text without tag and stamp through Messages.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "FrameworkFixture.h"
#include "framework/log/XLog.h"

using namespace Corvel;
using LogType = XLog::LogType;

namespace {

class XLogTest : public fwtest::FrameworkTest {
protected:
    XLogTest() {
        std::tm t{};
        // Single digits in the minutes and seconds show that the stamp pads them: 14:05:09.
        t.tm_hour = 14, t.tm_min = 5, t.tm_sec = 9;
        clock->SetLocalTime(t);
    }
    // The filter is static and outlives the fixture, so it is opened again here; otherwise a test
    // that closed levels would silence the ones after it.
    ~XLogTest() override { XLog::OpenLog(LogType::All); }

    // Writes one line at each level, in order Debug, Info, Warn, Error.
    void WriteEach() {
        XLog::Debug("d");
        XLog::Info("i");
        XLog::Warn("w");
        XLog::Error("e");
    }
};

TEST_F(XLogTest, LineIsTagStampTextAndLineFeedAtTheLevelsConsoleLevel) {
    // Each step counts as one frame, and the number of steps appears in square brackets in the
    // stamp.
    for (int i = 0; i < 812; ++i) world.Step(0.02f);
    WriteEach();
    XLog::Warn("Send event fail, because the {0} name not find.", "AppPause");
    const auto& lines = console.Lines();
    ASSERT_EQ(lines.size(), 5u);
    struct Expect {
        engine::LogLevel level;
        const char* text;
    };
    const Expect expected[] = {
        {engine::LogLevel::Debug, "<DEBUG>-(14:05:09)-[812]:d\n"},
        {engine::LogLevel::Info, "<INFO>-(14:05:09)-[812]:i\n"},
        {engine::LogLevel::Warning, "<WARN>-(14:05:09)-[812]:w\n"},
        {engine::LogLevel::Error, "<ERROR>-(14:05:09)-[812]:e\n"},
        {engine::LogLevel::Warning,
         "<WARN>-(14:05:09)-[812]:Send event fail, because the AppPause name not find.\n"},
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].level, expected[i].level) << i;
        EXPECT_EQ(lines[i].text, expected[i].text) << i;
    }
}

// Each case starts from all levels open, then closes one mask and opens another; an empty mask
// changes nothing. Closing Info alone, for example, leaves d, w and e.
TEST_F(XLogTest, FilterOpensAndClosesLevelsByBits) {
    struct Case {
        const char* name;
        LogType close, open;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"all closed", LogType::All, LogType(0), {}},
        {"only warn", LogType::All, LogType::Warn, {"w"}},
        {"debug and error", LogType::All, LogType::Debug | LogType::Error, {"d", "e"}},
        {"info closed", LogType::Info, LogType(0), {"d", "w", "e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XLog::OpenLog(LogType::All);
        XLog::CloseLog(c.close);
        XLog::OpenLog(c.open);
        console.Clear();
        WriteEach();
        EXPECT_EQ(console.Messages(), c.written);
        // Asking about several bits at once is true as soon as one of them is open.
        EXPECT_EQ(XLog::IsLog(LogType::All), !c.written.empty());
    }
}

// The level is tested before the text is formatted, so a malformed text with a closed level
// neither throws nor writes.
TEST_F(XLogTest, ClosedLevelBuildsNothingSoBadTextPassesSilently) {
    XLog::CloseLog(LogType::All);
    EXPECT_NO_THROW(XLog::Error("{5} {", 1));
    EXPECT_TRUE(console.Lines().empty());
}

// The {0} and {1} refer to the caller's arguments even though a stamp is put in front, and doubled
// braces come out as single ones.
TEST_F(XLogTest, StampNeverTakesPartInPlaceholderNumbering) {
    XLog::Info("{0}-{1} {{x}}", "a", 2);
    EXPECT_EQ(console.Messages(), (std::vector<std::string>{"a-2 {x}"}));
}

TEST_F(XLogTest, ObjectValuesPrintAsTheirObject) {
    auto& go = world.CreateObject("ring");
    // The empty value prints as nothing, which leaves the trailing space in the expected text.
    XLog::Info("{0} {1}", engine::Ref<engine::GameObject>(&go), XValue());
    EXPECT_EQ(console.Messages(), (std::vector<std::string>{"ring (GameObject) "}));
}

// With one argument the highest valid index is 0, so {1} cannot be filled; the message is written
// unformatted and not lost.
TEST_F(XLogTest, MismatchedPlaceholdersWriteTheLineAsItStands) {
    XLog::Error("missing {1}", 1);
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(console.Messages()[0], "missing {1}");
}

// Destroy marks the object at once but the memory stays until the frame ends, so the second call
// may still pass the pointer. The logger sees the mark and records no context.
TEST_F(XLogTest, ContextIsCarriedWhileAliveAndDroppedOnceDestroyed) {
    auto& go = world.CreateObject("panel");
    XLog::Error(&go, "alive");
    world.Destroy(go);
    XLog::Error(&go, "destroyed");  // still in memory until the frame ends
    ASSERT_EQ(console.Lines().size(), 2u);
    EXPECT_EQ(console.Lines()[0].context, &go);
    EXPECT_EQ(console.Lines()[1].context, nullptr);
}

}  // namespace

// The event trace: one JSON line an event, with the current world's frame and the fields in
// the order given; nothing while no sink is set; the names of every declared event first.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "tests/fixtures/TempFolder.h"

using namespace engine;

namespace {

// At namespace scope, so it is constructed before the tests run and its name is already declared
// when a sink is set.
const TraceEvent kProbe("test.probe");

// Runs emit with a sink in place and returns what the sink got. Index 0 is the line of event
// names, so the first event emitted is at index 1.
std::vector<std::string> Captured(const std::function<void()>& emit) {
    std::vector<std::string> lines;
    {
        // The sink refers to the local vector, so the inner block ends it before the vector is
        // returned.
        ScopedTraceSink sink([&](const std::string& line) { lines.push_back(line); });
        emit();
    }
    return lines;
}

TEST(Trace, WritesEachFieldAsItsOwnJsonTypeInTheOrderGiven) {
    struct Case {
        std::function<void()> emit;
        const char* line;
    } cases[] = {
        {[] { kProbe.Emit(); }, R"({"frame":0,"event":"test.probe"})"},
        {[] {
             kProbe.Emit({{"level", 3}, {"won", true}});
         },
         R"({"frame":0,"event":"test.probe","level":3,"won":true})"},
        // Order given, not sorted: a reader sees the fields as the emitter wrote them.
        {[] {
             kProbe.Emit({{"z", 1}, {"a", 2}});
         },
         R"({"frame":0,"event":"test.probe","z":1,"a":2})"},
        {[] {
             // 0.5 is exact in binary, so widening the float adds no stray digits. The uint8_t
             // must come out as the number 200, not as a character.
             kProbe.Emit({{"x", 0.5f}, {"n", int64_t{-7}}, {"u", uint8_t{200}}});
         },
         R"({"frame":0,"event":"test.probe","x":0.5,"n":-7,"u":200})"},
        {[] {
             // The expected text is a raw string: its \n is a backslash and an n, so the line
             // break inside the value stays escaped and the event stays on one line.
             kProbe.Emit({{"why", std::string("a \"quoted\"\nline")}});
         },
         R"({"frame":0,"event":"test.probe","why":"a \"quoted\"\nline"})"},
        // A text that is not UTF-8 is kept, its bad byte replaced, not thrown at the emitter.
        {[] {
             kProbe.Emit({{"file", "bad\xff"}});
         },
         "{\"frame\":0,\"event\":\"test.probe\",\"file\":\"bad\xEF\xBF\xBD\"}"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = Captured(c.emit);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], c.line);
    }
}

TEST(Trace, OpensWithTheNameOfEveryDeclaredEvent) {
    // Nothing is emitted, so the single line comes from setting the sink.
    const std::vector<std::string> lines = Captured([] {});
    ASSERT_EQ(lines.size(), 1u);
    const nlohmann::json first = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(first["event"], "trace.events");
    const auto names = first["names"].get<std::vector<std::string>>();
    EXPECT_NE(std::find(names.begin(), names.end(), "test.probe"), names.end());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names, Trace::DeclaredEvents());
}

TEST(Trace, TagsEachLineWithTheCurrentWorldsFrame) {
    World world;
    const std::vector<std::string> lines = Captured([&] {
        // One step gives frame 1; two more give frame 3 for the second event. The skipped 2 shows
        // that the tag counts steps, not events.
        world.Step(1.0f / 60.0f);
        kProbe.Emit();
        world.Step(1.0f / 60.0f);
        world.Step(1.0f / 60.0f);
        kProbe.Emit();
    });
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(lines[1])["frame"], 1);
    EXPECT_EQ(nlohmann::json::parse(lines[2])["frame"], 3);
}

TEST(Trace, IsSilentWithoutASinkAndGivesTheOldSinkBackWholeAfterAScopedOne) {
    EXPECT_FALSE(Trace::IsOn());
    std::vector<std::string> outer;
    {
        ScopedTraceSink first([&](const std::string& line) { outer.push_back(line); });
        {
            // While this sink is in place the outer one must hear nothing, neither the event nor a
            // second line of names.
            ScopedTraceSink second([](const std::string&) {});
            kProbe.Emit({{"to", "inner"}});
        }
        kProbe.Emit({{"to", "outer"}});
    }
    EXPECT_FALSE(Trace::IsOn());
    kProbe.Emit({{"to", "nobody"}});
    // Two lines prove three things: the inner event went elsewhere, getting the sink back did not
    // repeat the names, and the last event reached nobody.
    ASSERT_EQ(outer.size(), 2u) << "the names once, then the outer event";
    EXPECT_NE(outer[1].find("\"outer\""), std::string::npos) << outer[1];
}

TEST(Trace, AFileGetsWholeLinesAndAnUnwritableOneIsRefusedWithItsName) {
    tapfall_test::TempFolder temp("trace");
    std::string error;
    {
        // A failed ASSERT returns from the test at once; this destructor still turns the trace
        // off, so later tests do not inherit the file sink. It also gives the refusal check below
        // a trace that starts off.
        struct Off {
            ~Off() { Trace::SetSink({}); }
        } off;
        ASSERT_TRUE(Trace::WriteToFile(temp / "t.jsonl", error)) << error;
        kProbe.Emit({{"n", 1}});
        // Flushed at once: a run that dies keeps what it traced.
        std::ifstream in(temp / "t.jsonl");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], R"({"frame":0,"event":"test.probe","n":1})");
    }
    // The folder "none" is not created here, so the file has nowhere to go, and the error must
    // carry the whole path.
    const auto missing = temp / "none" / "t.jsonl";
    EXPECT_FALSE(Trace::WriteToFile(missing, error));
    EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
    EXPECT_FALSE(Trace::IsOn()) << "a refused file leaves the trace off";
}

}  // namespace

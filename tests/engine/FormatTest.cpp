/*
 * Checks the engine's text formatting, type names, random ranges and clock. Format strings go
 * through FormatArgs from tables of Case rows, one table for exact output and one for the text of
 * the FormatError thrown. Plain floating-point output is compared with the standard library's
 * shortest form over chosen and seeded random values. The last tests cover a seeded Random and a
 * Time driven by hand through a ManualClock.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <random>

#include "engine/core/Format.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/TypeName.h"

using namespace engine;

namespace {

struct Case {
    const char* format;
    std::vector<FormatArg> args;
    // The whole output for good formats; for bad ones, a part of the error message.
    const char* expected;
};

TEST(FormatTest, CompositeFormatting) {
    // Exact ties round to the even digit: 2.5 with F0 gives 2, and -1.25 with f1 gives -1.2. An
    // empty FormatArg prints as nothing.
    const Case cases[] = {
        {"levelId : {0} no XMap", {int64_t{3}}, "levelId : 3 no XMap"},
        {"{1}-{0}-{1}", {std::string("a"), std::string("b")}, "b-a-b"},
        {"[{0,5}]", {int64_t{42}}, "[   42]"},
        {"[{0,-5}]", {int64_t{42}}, "[42   ]"},
        {"{0:f2}", {3.14159}, "3.14"},
        {"{0:F0}", {2.5f}, "2"},
        {"{0:f2}", {int64_t{7}}, "7.00"},
        {"{0:D3}", {int64_t{7}}, "007"},
        {"{0:N0}", {int64_t{1234567}}, "1,234,567"},
        {"{0:X}", {int64_t{255}}, "FF"},
        {"{{literal}} {0}", {true}, "{literal} True"},
        {"{0}", {0.1f}, "0.1"},
        {"{0}", {1.5}, "1.5"},
        {"{0}|{1}", {FormatArg(), std::string("x")}, "|x"},
        {"no placeholders", {}, "no placeholders"},
        {"{0,6:f1}", {-1.25}, "  -1.2"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatArgs(c.format, c.args), c.expected) << c.format;
    // The widest padding there is, either way.
    EXPECT_EQ(Format("{0,1024}", "x"), std::string(1023, ' ') + "x");
    EXPECT_EQ(Format("{0,-1024}", "x"), "x" + std::string(1023, ' '));
}

TEST(FormatTest, ErrorsTheCallerCanCatch) {
    // The last two rows lie on either side of what 64 bits can hold: -9223372036854775808 still
    // parses and is refused as too wide, while the twenty nines do not parse at all.
    const Case bad[] = {
        {"{1}", {int64_t{1}}, "placeholder {1} has no argument"},
        {"{0", {int64_t{1}}, "unbalanced '{'"},
        {"}", {}, "unbalanced '}'"},
        {"{x}", {int64_t{1}}, "bad placeholder"},
        {"{0:Q}", {int64_t{1}}, "unknown format"},
        {"{0:D2}", {1.5}, "needs an integer"},
        // A width from the text never turns into any amount of memory, nor into a
        // negation that overflows.
        {"{0,777777777}", {int64_t{0}}, "wider than the 1024 characters"},
        {"{0,-2147483648}", {int64_t{0}}, "wider than the 1024 characters"},
        {"{0,1025}", {int64_t{0}}, "wider than the 1024 characters"},
        {"{0,-9223372036854775808}", {int64_t{0}}, "wider than the 1024 characters"},
        {"{0,99999999999999999999}", {int64_t{0}}, "bad alignment"},
    };
    for (const Case& c : bad) {
        try {
            FormatArgs(c.format, c.args);
            ADD_FAILURE() << c.format << " did not throw";
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(FormatTest, VariadicForm) {
    EXPECT_EQ(Format("{0} {1} {2}", 1, "two", 3.5f), "1 two 3.5");
}

// Plain "{0}" prints the shortest text that reads back as the value. The engine writes it
// out itself (not every standard library has the floating-point to_chars); where this
// library has it, the two must agree, exponent letter aside.
template <class T>
std::string StandardShortest(T v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, res.ptr);
    if (auto e = s.find('e'); e != std::string::npos) s[e] = 'E';
    return s;
}

TEST(FormatTest, PlainFloatingTextIsTheShortestThatReadsBack) {
    // The values include large and small powers of ten, where fixed and exponent notation trade
    // places, and the smallest subnormals, 5e-324 and 1e-45f.
    const double doubles[] = {0.0,    -0.0, 1.0,     0.1,       100.0, 123456.0,  1e15, 1e16,
                              1e17,   1e20, 1.5e17,  1e-4,      1e-5,  1.25e-7,   -2.5, 1e300,
                              5e-324, 0.3,  2.0 / 3, 1234.5678, 1e21,  99999999.0};
    for (double d : doubles) EXPECT_EQ(FormatValue(d), StandardShortest(d)) << d;
    const float floats[] = {0.0f,    0.1f,   1.0f / 3,    100.0f, 1e10f,
                            3.4e38f, 1e-45f, 16777216.0f, 2.5e-6f};
    for (float f : floats) EXPECT_EQ(FormatValue(f), StandardShortest(f)) << f;
    // Many values of every magnitude, from a fixed seed so a failure repeats.
    std::mt19937_64 bits(20240611);
    for (int i = 0; i < 5000; ++i) {
        // One draw serves both types: all 64 bits as a double and the upper 32 as a float. Random
        // bits spread the exponents evenly, where numbers drawn from a range would nearly all be
        // of similar magnitude; patterns that come out infinite or NaN are skipped.
        uint64_t b = bits();
        double d = std::bit_cast<double>(b);
        float f = std::bit_cast<float>(static_cast<uint32_t>(b >> 32));
        if (std::isfinite(d)) {
            ASSERT_EQ(FormatValue(d), StandardShortest(d)) << std::hexfloat << d;
        }
        if (std::isfinite(f)) {
            ASSERT_EQ(FormatValue(f), StandardShortest(f)) << std::hexfloat << f;
        }
    }
}

namespace Corvel {
struct XUIManager {};
template <class T>
struct XCache {};
}  // namespace Corvel

TEST(TypeNameTest, SimpleClassNameWithoutNamespaceOrArguments) {
    EXPECT_EQ(TypeName<Corvel::XUIManager>(), "XUIManager");
    EXPECT_EQ(TypeName<Corvel::XCache<int>>(), "XCache");
}

TEST(RandomTest, IntegerMaxIsExcludedFloatEndsIncluded) {
    Random random(7);
    bool sawMin = false;
    // The integer form may yield 0, 1 or 2 here; over 2000 draws, a fair generator that misses 0
    // throughout is practically impossible.
    for (int i = 0; i < 2000; ++i) {
        int v = random.Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        sawMin |= v == 0;
        float f = random.Range(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawMin);
    // An empty integer range gives its minimum, although the maximum is otherwise excluded.
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(2.0f, 2.0f), 2.0f);
    Random a(42), b(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

TEST(TimeTest, ManualClockDrivesRealTime) {
    Time time;
    auto clock = std::make_shared<ManualClock>();
    // A start other than 0 shows that real time counts from the moment the clock is handed over,
    // not from the clock's own zero.
    clock->Set(100.0);
    time.SetClock(clock);
    EXPECT_EQ(time.RealtimeSinceStartup(), 0.0);
    clock->Advance(0.6);
    EXPECT_NEAR(time.RealtimeSinceStartup(), 0.6, 1e-9);
    time.BeginFrame(0.25f);
    time.BeginFrame(0.25f);
    EXPECT_EQ(time.FrameCount(), 2u);
    // Frame time is the sum of the steps, 2 * 0.25, and takes nothing from the clock, which moved
    // by 0.6.
    EXPECT_DOUBLE_EQ(time.FrameTime(), 0.5);
    EXPECT_FLOAT_EQ(time.DeltaTime(), 0.25f);
}

}  // namespace

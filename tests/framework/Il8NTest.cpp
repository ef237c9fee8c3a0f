/*
 * Exercises translated text in layers: a table parsed from a string, the plural rule that table
 * may carry, the manager that picks a language and loads its table, and labels that put the result
 * into text components. Table tests need no engine and read faults from Problems(). Manager tests
 * replace preferences, device language and resources with maps held by the fixture, and read
 * faults as console lines. A loaded table is kept, so a test must set its resources before the
 * first lookup in that language, or call Init() to have them read again. The last test takes its
 * table from the engine's own resources instead.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "FrameworkFixture.h"
#include "engine/app/Platform.h"
#include "engine/ui/Text.h"
#include "framework/core/XException.h"
#include "framework/il8n/XI18NLabel.h"
#include "framework/il8n/XIl8N.h"
#include "framework/il8n/XIl8NManager.h"
#include "framework/il8n/XPluralRule.h"
#include "framework/log/XLog.h"
#include "tests/fixtures/TempFolder.h"

using namespace Corvel;

namespace {

TEST(Il8NTableTest, ParsesLinesExactlyAsWritten) {
    // Six of these lines become entries; the comment and the blank line do not count. Each line is
    // split at its first comma, so "Hello, world" keeps its own. The single \r after " value" ends
    // a line just as \n and \r\n do; otherwise "Two" would be swallowed by that value.
    const XIl8N table(
        "# comment, with a comma\n"
        "\n"
        "Greeting,Hello, world\r\n"
        "key , value\r"
        "Two,first\\nsecond\n"
        ",empty key\n"
        "Braces,{{0}} and {0}\n"
        "Last,no line end");
    EXPECT_EQ(table.Count(), 6u);
    EXPECT_EQ(table.ValueByKey("Greeting"), "Hello, world");
    // Blanks beside the comma belong to the key and the value. Nothing is trimmed, so the key
    // without its blank is not found.
    EXPECT_EQ(table.ValueByKey("key "), " value");
    EXPECT_EQ(table.ValueByKey("key"), std::nullopt);
    // The table text holds a backslash and an n as two characters. The table turns them into a
    // line break, which is how a one-line entry gets a value of two lines.
    EXPECT_EQ(table.ValueByKey("Two"), "first\nsecond");
    EXPECT_EQ(table.ValueByKey(""), "empty key");
    EXPECT_EQ(table.ValueByKey("Last"), "no line end");
    EXPECT_EQ(table.ValueByKey("# comment"), std::nullopt);

    const XIl8N single("# a, b\n\nOnly,one, entry");
    EXPECT_EQ(single.Count(), 1u);
    EXPECT_EQ(single.ValueByKey("Only"), "one, entry");
    EXPECT_EQ(XIl8N("").Count(), 0u);
}

// A bad line is left out with one message naming the table and the line; the rest stays.
TEST(Il8NTableTest, ABadLineCostsThatLineAndIsNamed) {
    // Used both as a line with no comma and as a key that occurs twice, so that each kind of
    // message has to shorten what it quotes.
    const std::string huge(10'000'000, 'x');
    struct Case {
        std::string text;
        // Zero has a second meaning here: such a table must also report itself as refused.
        size_t entries;
        std::string problem;  // the start of the one problem; empty for none
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF"
         "A,1\r\nB,2\r\n",
         2, ""},
        {"A,1\nno comma here\nB,2\n", 2,
         "Parse Il8N error (il8n/Test.txt line 2): \"no comma here\" has no comma"},
        // Blanks are an entry, not an empty line.
        {"A,1\n   \n", 1, "Parse Il8N error (il8n/Test.txt line 2): \"   \" has no comma"},
        {"A,1\r\nB,2\r\nA,3\r\n", 2,
         "Parse Il8N dump key : A (il8n/Test.txt line 3), first at line 1; the first one is used"},
        {",x\n# c\n\n,y", 1, "Parse Il8N dump key :  (il8n/Test.txt line 4), first at line 1"},
        {"@plural,one n = 1\nA,1\n", 1,
         "Parse Il8N error (il8n/Test.txt line 1): the plural rule's clause"},
        // A value of megabytes is named by its start and its length, not printed whole.
        {"A,1\n" + huge + "\n", 1, "Parse Il8N error (il8n/Test.txt line 2): \"xxxx"},
        {huge + ",1\n" + huge + ",2\n", 1, "Parse Il8N dump key : xxxx"},
        {"A,gr\xFC\xDF\nB,ok\nC,\xC3\n", 1,
         "Parse Il8N error: il8n/Test.txt has 2 lines whose bytes are not UTF-8 (the first is "
         "0xFC (il8n/Test.txt line 1), byte 5 of the line), left out; save the table as UTF-8"},
        // Overlong forms and surrogates are not UTF-8 either.
        {"A,\xC0\xAF\nB,\xED\xA0\x80\nC,\xF4\x90\x80\x80\nD,\xE2\x82\xAC\n", 1,
         "Parse Il8N error: il8n/Test.txt has 3 lines"},
        {std::string("\xFF\xFE"
                     "A\0,\0"
                     "1\0",
                     8),
         0,
         "Parse Il8N error: il8n/Test.txt is UTF-16 (it starts with a UTF-16 byte-order mark), "
         "not UTF-8 text; save it as UTF-8"},
        {std::string("A\0,\0"
                     "1\0",
                     6),
         0, "Parse Il8N error: il8n/Test.txt holds NUL bytes"},
    };
    for (const Case& c : cases) {
        const XIl8N table(c.text, "il8n/Test.txt");
        // Cut to 30 so that a failure does not print a case of ten megabytes.
        const std::string shown = XIl8N::Clip(c.text, 30);
        EXPECT_EQ(table.Count(), c.entries) << shown;
        EXPECT_EQ(table.IsRefused(), c.entries == 0) << shown;
        if (c.problem.empty()) {
            EXPECT_TRUE(table.Problems().empty()) << shown;
            continue;
        }
        // An ASSERT, because the next line reads element 0, which an empty list does not have.
        ASSERT_EQ(table.Problems().size(), 1u) << shown;
        const std::string& what = table.Problems()[0];
        EXPECT_TRUE(what.starts_with(c.problem)) << what.substr(0, 300);
        EXPECT_LT(what.size(), 400u) << "the message is cut";
    }
    // Good entries survive next to three oddities at once: a byte-order mark, a repeated key and a
    // line without a comma.
    const XIl8N kept(
        "\xEF\xBB\xBF"
        "A,1\nA,2\nno comma\nB,\xE2\x82\xAC\n");
    EXPECT_EQ(kept.ValueByKey("A"), "1") << "the byte-order mark is not part of the key";
    EXPECT_EQ(kept.ValueByKey("B"), "\xE2\x82\xAC");

    // A table that is nothing but bad lines says so in a few messages.
    std::string garbage;
    // None of the 5000 lines has a comma. The list of problems must stay at 21 or fewer, and its
    // last message has to stand for all the lines not named one by one.
    for (int i = 0; i < 5000; ++i) garbage += "line " + std::to_string(i) + "\n";
    const XIl8N many(garbage);
    EXPECT_EQ(many.Count(), 0u);
    EXPECT_LE(many.Problems().size(), 21u);
    EXPECT_NE(many.Problems().back().find("more bad lines, left out"), std::string::npos)
        << many.Problems().back();
}

// Clauses are tried from left to right and the first that holds names the form. A clause without a
// condition, such as "many", takes whatever is left, and a count that no clause takes is "other".
TEST(Il8NTableTest, PluralRulesPickEachLanguagesForm) {
    struct Case {
        const char* rule;  // nullptr: the table has none
        std::vector<std::pair<int64_t, const char*>> forms;
    };
    // Worked through: 22 % 10 is 2 and 22 % 100 is 22, outside 12..14, so 22 is "few". 12 also
    // ends in 2, but 12 % 100 is inside 12..14, so it falls through to "many". 111 ends in 1, but
    // 111 % 100 is 11, which rules out "one".
    const char* russian =
        "one: n % 10 = 1 and n % 100 != 11; few: n % 10 = 2..4 and n % 100 != 12..14; many";
    // A table without a rule uses "one" for exactly 1 and "other" for the rest, 21 included. A
    // comma lists single values, and a range such as 2..4 includes both ends. -1 gives "one" under
    // "n = 0, 1", so the sign of the count is ignored. In the last rule 101 is "one" because 101 %
    // 100 is 1 and 101 is not 1, while 7 matches nothing and becomes "other".
    const Case cases[] = {
        {nullptr, {{0, "other"}, {1, "one"}, {2, "other"}, {21, "other"}}},
        {"one: n = 0, 1", {{0, "one"}, {1, "one"}, {2, "other"}, {-1, "one"}}},
        {russian,
         {{0, "many"},
          {1, "one"},
          {2, "few"},
          {4, "few"},
          {5, "many"},
          {11, "many"},
          {12, "many"},
          {21, "one"},
          {22, "few"},
          {25, "many"},
          {111, "many"},
          {1001, "one"}}},
        {"one: n = 1; few: n % 10 = 2..4 and n % 100 != 12..14; many",
         {{1, "one"}, {2, "few"}, {5, "many"}, {21, "many"}, {22, "few"}, {112, "many"}}},
        {"other", {{0, "other"}, {1, "other"}, {25, "other"}}},
        {"zero: n = 0; one: n = 1 or n % 100 = 1..1 and n != 1",
         {{0, "zero"}, {101, "one"}, {7, "other"}}},
    };
    for (const Case& c : cases) {
        // With a null rule the @plural line is left out altogether, which is what brings in the
        // default rule.
        const XIl8N table(std::string(c.rule ? "@plural," + std::string(c.rule) + "\n" : "") +
                          "Left[one],one left\nLeft[few],few left\nLeft[many],many left\n"
                          "Left[zero],none left\nLeft[other],{0} left\n");
        for (const auto& [count, form] : c.forms)
            EXPECT_EQ(table.PluralRule().Form(count), form)
                << (c.rule ? c.rule : "none") << " " << count;
    }
    // A form the table lacks falls back to "other", then to the plain key.
    const XIl8N partial("@plural,one: n = 1; few: n = 2..4\nK[one],one\nK[other],rest\nP,plain\n");
    // 3 selects "few", K[few] does not exist, so K[other] answers. P has no bracketed form at all,
    // so its plain key does. Q has neither, and the caller gets nullopt rather than an empty text.
    EXPECT_EQ(partial.PluralValueByKey("K", 3), "rest");
    EXPECT_EQ(partial.PluralValueByKey("K", 1), "one");
    EXPECT_EQ(partial.PluralValueByKey("P", 1), "plain");
    EXPECT_EQ(partial.PluralValueByKey("Q", 1), std::nullopt);

    // In order: a form given twice, a clause after the catch-all, a range that runs backwards, a
    // variable other than n, a remainder by zero, an unknown form name and an empty clause. Built
    // directly, a bad rule throws; inside a table it becomes one of the table's problems and the
    // entries remain usable.
    for (const char* bad : {"one: n = 1; one: n = 2", "many; one: n = 1", "one: n = 4..2",
                            "one: m = 1", "one: n % 0 = 1", "single: n = 1", "one: n = 1;; few"}) {
        EXPECT_THROW(XPluralRule{bad}, XAssertException) << bad;
    }
}

// Gives the manager a platform made of lambdas over the members below. They capture this and look
// at the members when called, so a test can change a preference, a resource or the device language
// at any point without setting the platform again.
class Il8NManagerTest : public fwtest::FrameworkTest {
protected:
    // il8n is declared before the maps, so they do not exist yet while the manager is being
    // registered. The lambdas that use them are therefore handed over in the constructor's body,
    // once every member is built.
    Il8NManagerTest() : il8n(*facade->RegisterManager<XIl8NManager>()) {
        resources["il8n/English"] = "Hello,Hello\nLeft,{0} left\nPair,{1}-{0}\n";
        resources["il8n/German"] = "Hello,Hallo\n";
        // The entries are matched by position, so their order has to follow the platform struct's
        // members.
        il8n.SetPlatform({
            [this](const std::string& key, const std::string& fallback) {
                auto it = preferences.find(key);
                return it == preferences.end() ? fallback : it->second;
            },
            [this](const std::string& key, const std::string& value) { preferences[key] = value; },
            [this] { return device; },
            [this](const std::string& path) -> std::optional<std::string> {
                // Noted before the lookup, so requests for a missing resource count too. Tests use
                // this list to prove that a table is requested once.
                loads.push_back(path);
                auto it = resources.find(path);
                // No value means that the resource does not exist, which the manager reports
                // differently from a table with bad contents.
                if (it == resources.end()) return std::nullopt;
                return it->second;
            },
            {},
        });
    }

    XIl8NManager& il8n;
    std::map<std::string, std::string> preferences;
    std::map<std::string, std::string> resources;
    std::vector<std::string> loads;
    ELanguage device = ELanguage::English;
};

// The stored preference comes first, then the device language, then the default, and the first two
// count only if the language is supported. The choice is worked out anew on each call, so a
// changed map entry takes effect at once.
TEST_F(Il8NManagerTest, TheLanguageComesFromThePreferenceOrTheDeviceWhenSupported) {
    EXPECT_EQ(il8n.DefaultLanguage(), ELanguage::English);
    device = ELanguage::German;
    EXPECT_EQ(il8n.Language(), ELanguage::English) << "German was never added";
    EXPECT_EQ(il8n.ValueByKey("Hello"), "Hello");
    // Only the table needed for the text was loaded. Finding that the device wants German did not
    // load German's.
    EXPECT_EQ(loads, std::vector<std::string>{"il8n/English"});

    il8n.AddSupport(ELanguage::German);
    EXPECT_EQ(il8n.Language(), ELanguage::German) << "the device language, now supported";
    // With the device back on English, German can now come from nowhere but the stored preference.
    device = ELanguage::English;
    il8n.SetLanguage(ELanguage::German);
    EXPECT_EQ(preferences["language"], "German");
    EXPECT_EQ(il8n.Language(), ELanguage::German);
    EXPECT_EQ(il8n.ValueByKey("Hello"), "Hallo");

    preferences["language"] = "15";  // a number names a language too
    EXPECT_EQ(il8n.Language(), ELanguage::German);
    preferences["language"] = "French";  // known, not supported: silently the default
    EXPECT_EQ(il8n.Language(), ELanguage::English);
    // A known language that is not supported is an ordinary case and logs nothing, unlike a name
    // that cannot be understood at all.
    EXPECT_TRUE(console.Lines().empty());
}

TEST_F(Il8NManagerTest, AnUnknownPreferenceFallsBackWithAnError) {
    il8n.AddSupport(ELanguage::German);
    // Names have to match exactly. Wrong case, a leading blank and a number followed by a letter
    // are refused just like an unknown word.
    for (const char* name : {"german", "Klingon", " German", "12x"}) {
        console.Clear();
        preferences["language"] = name;
        EXPECT_EQ(il8n.Language(), ELanguage::English) << name;
        ASSERT_EQ(console.Lines().size(), 1u) << name;
        EXPECT_EQ(console.Lines()[0].level, engine::LogLevel::Error);
        EXPECT_TRUE(console.Messages()[0].starts_with("language by string : " + std::string(name) +
                                                      " error : "))
            << console.Messages()[0];
    }
}

// A failed lookup does not throw: the caller gets "<Error>" as the text and the reason goes to the
// log.
TEST_F(Il8NManagerTest, LookupsFormatOrReturnError) {
    struct Case {
        const char* key;
        std::vector<engine::FormatArg> args;
        const char* expected;
        const char* logged;  // after "Value By Key (key) Error : ", or nullptr
    };
    // Numbers in braces choose arguments by position, not by order of appearance: "{1}-{0}" with a
    // and b gives "b-a".
    const Case cases[] = {
        {"Left", {int64_t{3}}, "3 left", nullptr},
        {"Pair", {std::string("a"), std::string("b")}, "b-a", nullptr},
        {"Left", {}, "<Error>", "placeholder {0} has no argument"},
        {"Missing", {}, "<Error>", "the key 'Missing' is not in il8n/English"},
    };
    for (const Case& c : cases) {
        console.Clear();
        EXPECT_EQ(il8n.ValueByKeyArgs(c.key, c.args), c.expected) << c.key;
        if (!c.logged) {
            EXPECT_TRUE(console.Lines().empty());
            continue;
        }
        ASSERT_EQ(console.Messages().size(), 1u);
        const std::string prefix = "Value By Key (" + std::string(c.key) + ") Error : ";
        EXPECT_TRUE(console.Messages()[0].starts_with(prefix)) << console.Messages()[0];
        EXPECT_NE(console.Messages()[0].find(c.logged), std::string::npos) << console.Messages()[0];
    }
    EXPECT_EQ(il8n.GetValueByKey("Left", 7), "7 left");
    // Five lookups came before this, one of them for a key that does not exist, and none but the
    // first caused a load.
    EXPECT_EQ(loads.size(), 1u) << "a table is loaded once";
}

// A damaged table costs its own texts: what it lacks, or all of it when refused, is shown
// in English, and each fault is logged once in the run however often the key is asked.
TEST_F(Il8NManagerTest, ADamagedTableShowsTheEnglishTextWithOneError) {
    // Both keys exist in English, so in every German case below there is a text to fall back on.
    resources["il8n/English"] = "Hello,Hello\nBye,Goodbye\n";
    struct Case {
        const char* what;
        std::string german;  // nullopt-like: "-" for a table that is not there
        const char* hello;
        const char* bye;
        const char* logged;  // the start of the one error
    };
    // "Bye" is absent from German in several cases but is not always logged as missing. If the
    // table already reported a bad line, that message is the only one; a table without other
    // faults gets the "Value By Key" message. A text that cannot be formatted falls back to
    // English as well, for that key alone. Latin-1's bad byte is number 9 because "Bye,Tsch" takes
    // the first eight. The UTF-16 string needs its explicit length of 10 because it contains NULs.
    const Case cases[] = {
        {"BOM, CRLF", "\xEF\xBB\xBFHello,Hallo\r\nBye,Tsch\xC3\xBCss\r\n", "Hallo",
         "Tsch\xC3\xBCss", nullptr},
        {"one bad line", "Hello,Hallo\nBye Tschuess\n", "Hallo", "Goodbye",
         "Parse Il8N error (il8n/German.txt line 2): \"Bye Tschuess\" has no comma"},
        {"a missing key", "Hello,Hallo\n", "Hallo", "Goodbye",
         "Value By Key (Bye) Error : the key 'Bye' is not in il8n/German; English's text is "
         "shown; add it to that table"},
        {"UTF-16", std::string("\xFF\xFEH\0i\0,\0x\0", 10), "Hello", "Goodbye",
         "Parse Il8N error: il8n/German.txt is UTF-16"},
        {"Latin-1", "Hello,Hallo\nBye,Tsch\xFCss\n", "Hallo", "Goodbye",
         "Parse Il8N error: il8n/German.txt has 1 line whose bytes are not UTF-8 (the first is "
         "0xFC (il8n/German.txt line 2), byte 9 of the line), left out"},
        {"a placeholder with no argument", "Hello,Hallo {0}\nBye,Tsch\xC3\xBCss\n", "Hello",
         "Tsch\xC3\xBCss", "Value By Key (Hello) Error : il8n/German's text for 'Hello' cannot"},
        {"no table", "-", "Hello", "Goodbye",
         "Load il8n German Error: the text resource il8n/German is missing; add it under "
         "content/resources; its texts are shown in English"},
    };
    il8n.AddSupport(ELanguage::German);
    il8n.SetLanguage(ELanguage::German);
    for (const Case& c : cases) {
        // Makes the manager drop the tables it has loaded; without this, the previous case's
        // German table would still answer.
        il8n.Init();
        il8n.AddSupport(ELanguage::German);
        if (c.german == "-")
            resources.erase("il8n/German");
        else
            resources["il8n/German"] = c.german;
        loads.clear();
        console.Clear();
        // Asking three times shows that neither the load nor the error is repeated. This covers
        // the missing table too: the failed load is remembered rather than tried again on each
        // lookup.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(il8n.ValueByKey("Hello"), c.hello) << c.what;
            EXPECT_EQ(il8n.ValueByKey("Bye"), c.bye) << c.what;
        }
        EXPECT_EQ(std::count(loads.begin(), loads.end(), "il8n/German"), 1) << c.what;
        if (!c.logged) {
            EXPECT_TRUE(console.Lines().empty()) << c.what;
            continue;
        }
        ASSERT_EQ(console.Messages().size(), 1u) << c.what;
        EXPECT_EQ(console.Lines()[0].level, engine::LogLevel::Error);
        EXPECT_TRUE(console.Messages()[0].starts_with(c.logged)) << console.Messages()[0];
    }

    // English itself damaged: what it has still shows, what it lacks is "<Error>", once.
    il8n.Init();
    il8n.SetLanguage(ELanguage::English);
    // Repeats one key and lacks another. Unlike a damaged German table, this one yields two
    // messages, because there is no further language to supply "Bye".
    resources["il8n/English"] = "Hello,Hi\nHello,Again\n";
    console.Clear();
    EXPECT_EQ(il8n.ValueByKey("Hello"), "Hi");
    EXPECT_EQ(il8n.ValueByKey("Bye"), "<Error>");
    EXPECT_EQ(il8n.ValueByKey("Bye"), "<Error>");
    EXPECT_EQ(console.Messages(),
              (std::vector<std::string>{
                  "Parse Il8N dump key : Hello (il8n/English.txt line 2), first at line 1; the "
                  "first one is used, remove the other",
                  "Value By Key (Bye) Error : the key 'Bye' is not in il8n/English; add it to that "
                  "table (and to every other language)"}));
    il8n.Init();
    resources.erase("il8n/English");
    console.Clear();
    EXPECT_EQ(il8n.ValueByKey("Hello"), "<Error>");
    EXPECT_EQ(il8n.ValueByKey("Hello"), "<Error>");
    // One message for the missing table and one for the key. The second lookup of the same key
    // adds nothing.
    ASSERT_EQ(console.Messages().size(), 2u);
    EXPECT_EQ(console.Messages()[0],
              "Load il8n English Error: the text resource il8n/English is missing; add it under "
              "content/resources; its texts show <Error>");
    EXPECT_TRUE(console.Messages()[1].starts_with("Value By Key (Hello) Error : "))
        << console.Messages()[1];
}

TEST_F(Il8NManagerTest, ALabelShowsItsTextAndFollowsLanguageChanges) {
    // Labels say what they show at debug level; these checks are about faults.
    XLog::CloseLog(XLog::LogType::Debug);
    il8n.AddSupport(ELanguage::German);
    engine::GameObject& object = world.CreateObject("Title");
    auto& text = object.AddComponent<engine::Text>();
    auto& label = object.AddComponent<XI18NLabel>();
    // The key is set after the component was added to an active object, so the text stays empty
    // until the first step.
    label.m_key = "Hello";
    EXPECT_EQ(text.GetText(), "");
    world.Step(0.02f);
    EXPECT_EQ(text.GetText(), "Hello");

    il8n.SetLanguage(ELanguage::German);
    // SetLanguage only stores the choice. Labels already on screen change when OnChangeLanguage is
    // sent, which this test does itself; ChangeLanguage does both.
    EXPECT_EQ(text.GetText(), "Hello") << "setting the language sends nothing";
    Controller().SendEvent("OnChangeLanguage");
    EXPECT_EQ(text.GetText(), "Hallo");

    // text and label refer to parts of this object, so they must not be used after this point.
    engine::Destroy(object);
    world.Step(0.02f);
    Controller().SendEvent("OnChangeLanguage");  // the destroyed label is not called
    EXPECT_TRUE(console.Lines().empty());

    // A label has nowhere to put its text without a Text on the same object. It logs one message
    // naming the object instead of failing.
    engine::GameObject& bare = world.CreateObject("Bare");
    bare.AddComponent<XI18NLabel>().m_key = "Hello";
    world.Step(0.02f);
    ASSERT_EQ(console.Messages().size(), 1u);
    EXPECT_NE(console.Messages()[0].find("XI18NLabel on Bare has no Text"), std::string::npos)
        << console.Messages()[0];
}

TEST_F(Il8NManagerTest, TheFirstSupportedDeviceLanguageWinsUnlessThePlayerChose) {
    il8n.AddSupport(ELanguage::German);
    il8n.AddSupport(ELanguage::Japanese);
    using L = ELanguage;
    // The order of the device's list decides, not the order of support: German was added first,
    // yet Japanese wins where the device lists it earlier. Dutch is passed over because it is not
    // supported. An empty list and a list with no supported language both end at the default.
    const std::pair<std::vector<L>, L> cases[] = {
        {{L::Dutch, L::Japanese, L::German}, L::Japanese},
        {{L::German}, L::German},
        {{L::Dutch, L::Thai}, L::English},
        {{}, L::English},
    };
    for (const auto& [device, expected] : cases) {
        // device is this case's list here and hides the fixture's member of that name. The lambda
        // takes its own copy, so it does not depend on the loop variable.
        il8n.Platform().deviceLanguages = [device = device] { return device; };
        EXPECT_EQ(il8n.Language(), expected);
    }
    il8n.Platform().deviceLanguages = [] { return std::vector<L>{L::Japanese}; };
    il8n.SetLanguage(L::German);
    EXPECT_EQ(il8n.Language(), L::German) << "the player's choice beats the device";
    EXPECT_TRUE(console.Lines().empty());
}

TEST_F(Il8NManagerTest, PluralKeysGiveTheFormForTheCount) {
    // Replaces the fixture's table before anything is looked up, while the manager has not loaded
    // it yet.
    resources["il8n/English"] =
        "@plural,one: n = 1\nLeft[one],{0} piece left\nLeft[other],{0} pieces left\n"
        "Of[other],{0} of {1}\n";
    // Polish separates 22 from 25: 22 ends in 2 and is outside 12..14, so it is "few", while 25
    // ends in 5 and goes to "many". The @font line is a setting of the table, returned by FontOf.
    resources["il8n/Polish"] =
        "@plural,one: n = 1; few: n % 10 = 2..4 and n % 100 != 12..14; many\n@font,Test\n"
        "Left[one],{0} klocek\nLeft[few],{0} klocki\nLeft[many],{0} klocków\n";
    EXPECT_EQ(il8n.PluralByKey("Left", 1), "1 piece left");
    EXPECT_EQ(il8n.PluralByKey("Left", 2), "2 pieces left");
    // The count does two jobs: it selects the form, here "other" for 3, and fills {0}. Further
    // arguments start at {1}.
    EXPECT_EQ(il8n.PluralByKey("Of", 3, 7), "3 of 7");
    EXPECT_EQ(il8n.ValueByKey("Left", 9), "9 pieces left") << "no count: the general form";
    il8n.AddSupport(ELanguage::Polish);
    il8n.SetLanguage(ELanguage::Polish);
    for (const auto& [count, text] : std::vector<std::pair<int, const char*>>{{1, "1 klocek"},
                                                                              {3, "3 klocki"},
                                                                              {5, "5 klocków"},
                                                                              {22, "22 klocki"},
                                                                              {25, "25 klocków"}})
        EXPECT_EQ(il8n.PluralByKey("Left", count), text);
    EXPECT_EQ(il8n.FontOf(ELanguage::Polish), "Test");
    EXPECT_EQ(il8n.FontOf(ELanguage::English), "");
    // Reads the English table although Polish is the current language. The general form needs {0},
    // which is not given, so this lookup is the source of the single log line expected below.
    // Asking for a font that English does not name logged nothing.
    EXPECT_EQ(il8n.ValueByKeyIn(ELanguage::English, "Left"), "<Error>") << "{0} without a count";
    EXPECT_TRUE(console.Lines().size() == 1u);
}

TEST_F(Il8NManagerTest, AHugeValueIsNamedByItsStartInTheLog) {
    // The text ends in a placeholder that gets no argument, so formatting fails and the error has
    // to describe a value of eight million characters.
    resources["il8n/English"] = "Big," + std::string(8'000'000, 'y') + "{7}\n";
    EXPECT_EQ(il8n.ValueByKey("Big"), "<Error>");
    ASSERT_EQ(console.Messages().size(), 1u);
    EXPECT_TRUE(console.Messages()[0].starts_with("Value By Key (Big) Error : "))
        << console.Messages()[0];
    EXPECT_LT(console.Messages()[0].size(), 600u);
}

TEST_F(Il8NManagerTest, ChangingTheLanguageRefreshesEveryLabelAtOnce) {
    // Labels say what they show at debug level; these checks are about faults.
    XLog::CloseLog(XLog::LogType::Debug);
    resources["il8n/English"] = "Hello,Hello\nLeft[one],piece left\nLeft[other],pieces left\n";
    resources["il8n/German"] =
        "Hello,Hallo\nLeft[one],Teil übrig\nLeft[other],Teile übrig\n@font,G\n";
    il8n.AddSupport(ELanguage::German);
    // Builds an object with a text and a label. An empty language makes the label follow the
    // current one, while a name ties it to that language. Pointers are returned so that the
    // bindings below reach the components themselves and not copies.
    auto label = [&](const char* name, const char* key, bool active, const char* language = "") {
        engine::GameObject& object = world.CreateObject(name);
        auto& text = object.AddComponent<engine::Text>();
        auto& l = object.AddComponent<XI18NLabel>();
        l.m_key = key;
        l.m_language = language;
        object.SetActive(active);
        return std::make_pair(&text, &l);
    };
    auto [hello, helloLabel] = label("Hello", "Hello", true);
    auto [left, leftLabel] = label("Left", "Left", true);
    auto [own, ownLabel] = label("Own", "Hello", true, "German");
    world.Step(0.02f);
    // SetCount rewrites the text straight away; no step is needed before the check. Without a
    // @plural line, 1 is "one" and 2 is "other".
    leftLabel->SetCount(1);
    EXPECT_EQ(hello->GetText(), "Hello");
    EXPECT_EQ(left->GetText(), "piece left");
    EXPECT_EQ(own->GetText(), "Hallo") << "a label that names its language";
    EXPECT_EQ(own->Font(), "G");
    leftLabel->SetCount(2);
    EXPECT_EQ(left->GetText(), "pieces left");

    // A panel that is closed now still shows the new language when it opens.
    hello->GetGameObject().SetActive(false);
    // Stores the choice and refreshes the labels before it returns, with no step and no event sent
    // by the test. The count set earlier is kept, so "Left" comes out in German's form for 2.
    il8n.ChangeLanguage(ELanguage::German);
    EXPECT_EQ(preferences["language"], "German");
    EXPECT_EQ(hello->GetText(), "Hallo");
    EXPECT_EQ(hello->Font(), "G");
    EXPECT_EQ(left->GetText(), "Teile übrig");
    il8n.ChangeLanguage(ELanguage::English);
    EXPECT_EQ(own->GetText(), "Hallo");
    // English names no font, so going back has to clear the one German had set, or the label would
    // keep "G".
    EXPECT_EQ(hello->Font(), "");
    EXPECT_TRUE(console.Lines().empty());
}

// A panel opened during a frame is drawn at its end, before any Start: its captions are
// already there.
TEST_F(Il8NManagerTest, ALabelShowsItsTextOnTheFrameItsPanelOpens) {
    // Labels say what they show at debug level; these checks are about faults.
    XLog::CloseLog(XLog::LogType::Debug);
    engine::GameObject& panel = world.CreateObject("Panel");
    // Closed before the caption is added, so the label is created under an inactive parent and
    // already has its key when the panel first opens.
    panel.SetActive(false);
    engine::GameObject& caption = world.CreateObject("Caption", &panel.GetTransform());
    auto& text = caption.AddComponent<engine::Text>();
    caption.AddComponent<XI18NLabel>().m_key = "Hello";
    panel.SetActive(true);
    // Checked before any step: activating the panel alone must have filled in the text. The step
    // afterwards must leave it as it is.
    EXPECT_EQ(text.GetText(), "Hello");
    world.Step(0.02f);
    EXPECT_EQ(text.GetText(), "Hello");
    EXPECT_TRUE(console.Lines().empty());
}

using Il8NEngineTest = fwtest::FrameworkTest;

TEST_F(Il8NEngineTest, TheShippedTableComesThroughTheEngineResources) {
    // The stored choice of language is read from a data folder of the test's own, not from
    // the preferences of whoever runs it.
    tapfall_test::TempFolder data("il8n");
    engine::SetDataDirectory(data.Path());
    XIl8NManager& il8n = *facade->RegisterManager<XIl8NManager>();
    // Only the device language is replaced, so that the result does not depend on the machine's
    // settings. Resources still come from the engine.
    il8n.Platform().deviceLanguage = [] { return ELanguage::English; };
    EXPECT_EQ(il8n.ValueByKey("Start"), "Play");
    EXPECT_EQ(il8n.ValueByKey("PiecesLeft"), "pieces left");
    EXPECT_TRUE(console.Lines().empty());
    // Undone while the temporary folder still exists, since the setting outlives this test. The
    // checks above are EXPECTs, which do not return early and so cannot skip this line.
    engine::SetDataDirectory({});
}

}  // namespace

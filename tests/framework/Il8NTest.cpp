#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "engine/ui/Text.h"
#include "framework/core/XException.h"
#include "framework/il8n/XI18NLabel.h"
#include "framework/il8n/XIl8N.h"
#include "framework/il8n/XIl8NManager.h"

using namespace Corvel;

namespace {

TEST(Il8NTableTest, ParsesLinesExactlyAsWritten) {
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
    EXPECT_EQ(table.ValueByKey("key "), " value");
    EXPECT_EQ(table.ValueByKey("key"), std::nullopt);
    EXPECT_EQ(table.ValueByKey("Two"), "first\nsecond");
    EXPECT_EQ(table.ValueByKey(""), "empty key");
    EXPECT_EQ(table.ValueByKey("Last"), "no line end");
    EXPECT_EQ(table.ValueByKey("# comment"), std::nullopt);

    const XIl8N single("# a, b\n\nOnly,one, entry");
    EXPECT_EQ(single.Count(), 1u);
    EXPECT_EQ(single.ValueByKey("Only"), "one, entry");
    EXPECT_EQ(XIl8N("").Count(), 0u);
}

TEST(Il8NTableTest, MalformedTablesThrow) {
    const std::pair<const char*, const char*> cases[] = {
        {"A,1\nno comma here\n", "Parse Il8N error"},
        {"A,1\n   \n", "Parse Il8N error"},  // blanks are an entry, not an empty line
        {"A,1\r\nB,2\r\nA,3\r\n", "Parse Il8N dump key : A"},
        {",x\n,y", "Parse Il8N dump key : "},
    };
    for (const auto& [text, message] : cases) {
        try {
            XIl8N table(text);
            ADD_FAILURE() << text << " parsed";
        } catch (const XAssertException& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

class Il8NManagerTest : public fwtest::FrameworkTest {
protected:
    Il8NManagerTest() : il8n(*facade->RegisterManager<XIl8NManager>()) {
        resources["il8n/English"] = "Hello,Hello\nLeft,{0} left\nPair,{1}-{0}\n";
        resources["il8n/German"] = "Hello,Hallo\n";
        il8n.SetPlatform({
            [this](const std::string& key, const std::string& fallback) {
                auto it = preferences.find(key);
                return it == preferences.end() ? fallback : it->second;
            },
            [this](const std::string& key, const std::string& value) { preferences[key] = value; },
            [this] { return device; },
            [this](const std::string& path) -> std::optional<std::string> {
                loads.push_back(path);
                auto it = resources.find(path);
                if (it == resources.end()) return std::nullopt;
                return it->second;
            },
        });
    }

    XIl8NManager& il8n;
    std::map<std::string, std::string> preferences;
    std::map<std::string, std::string> resources;
    std::vector<std::string> loads;
    ELanguage device = ELanguage::English;
};

TEST_F(Il8NManagerTest, TheLanguageComesFromThePreferenceOrTheDeviceWhenSupported) {
    EXPECT_EQ(il8n.DefaultLanguage(), ELanguage::English);
    device = ELanguage::German;
    EXPECT_EQ(il8n.Language(), ELanguage::English) << "German was never added";
    EXPECT_EQ(il8n.ValueByKey("Hello"), "Hello");
    EXPECT_EQ(loads, std::vector<std::string>{"il8n/English"});

    il8n.AddSupport(ELanguage::German);
    EXPECT_EQ(il8n.Language(), ELanguage::German) << "the device language, now supported";
    device = ELanguage::English;
    il8n.SetLanguage(ELanguage::German);
    EXPECT_EQ(preferences["language"], "German");
    EXPECT_EQ(il8n.Language(), ELanguage::German);
    EXPECT_EQ(il8n.ValueByKey("Hello"), "Hallo");

    preferences["language"] = "15";  // a number names a language too
    EXPECT_EQ(il8n.Language(), ELanguage::German);
    preferences["language"] = "French";  // known, not supported: silently the default
    EXPECT_EQ(il8n.Language(), ELanguage::English);
    EXPECT_TRUE(console.Lines().empty());
}

TEST_F(Il8NManagerTest, AnUnknownPreferenceFallsBackWithAnError) {
    il8n.AddSupport(ELanguage::German);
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

TEST_F(Il8NManagerTest, LookupsFormatOrReturnError) {
    struct Case {
        const char* key;
        std::vector<engine::FormatArg> args;
        const char* expected;
        const char* logged;  // after "Value By Key (key) Error : ", or nullptr
    };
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
    EXPECT_EQ(loads.size(), 1u) << "a table is loaded once";
}

TEST_F(Il8NManagerTest, ABrokenTableFailsEveryLookupAndIsTriedAgain) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"Hello,Hi\nHello,Again\n", {"Value By Key (Hello) Error : Parse Il8N dump key : Hello"}},
        {"Hello,Hi\nno comma\n", {"Value By Key (Hello) Error : Parse Il8N error"}},
    };
    for (const auto& [text, logged] : cases) {
        resources["il8n/English"] = text;
        loads.clear();
        for (int i = 0; i < 2; ++i) {
            console.Clear();
            EXPECT_EQ(il8n.ValueByKey("Hello"), "<Error>");
            EXPECT_EQ(console.Messages(), logged);
        }
        EXPECT_EQ(loads.size(), 2u) << "nothing is cached after a failure";
    }
    resources.erase("il8n/English");
    console.Clear();
    EXPECT_EQ(il8n.ValueByKey("Hello"), "<Error>");
    ASSERT_EQ(console.Messages().size(), 2u);
    EXPECT_EQ(console.Messages()[0], "Load il8n English Error");
    EXPECT_TRUE(console.Messages()[1].starts_with("Value By Key (Hello) Error : "))
        << console.Messages()[1];

    resources["il8n/English"] = "Hello,Fixed\n";
    EXPECT_EQ(il8n.ValueByKey("Hello"), "Fixed");
}

TEST_F(Il8NManagerTest, ALabelShowsItsTextAndFollowsLanguageChanges) {
    il8n.AddSupport(ELanguage::German);
    engine::GameObject& object = world.CreateObject("Title");
    auto& text = object.AddComponent<engine::Text>();
    auto& label = object.AddComponent<XI18NLabel>();
    label.m_key = "Hello";
    EXPECT_EQ(text.GetText(), "");
    world.Step(0.02f);
    EXPECT_EQ(text.GetText(), "Hello");

    il8n.SetLanguage(ELanguage::German);
    EXPECT_EQ(text.GetText(), "Hello") << "setting the language sends nothing";
    Controller().SendEvent("OnChangeLanguage");
    EXPECT_EQ(text.GetText(), "Hallo");

    engine::Destroy(object);
    world.Step(0.02f);
    Controller().SendEvent("OnChangeLanguage");  // the destroyed label is not called
    EXPECT_TRUE(console.Lines().empty());

    engine::GameObject& bare = world.CreateObject("Bare");
    bare.AddComponent<XI18NLabel>().m_key = "Hello";
    world.Step(0.02f);
    ASSERT_EQ(console.Messages().size(), 1u);
    EXPECT_NE(console.Messages()[0].find("XI18NLabel on Bare has no Text"), std::string::npos)
        << console.Messages()[0];
}

// A panel opened during a frame is drawn at its end, before any Start: its captions are
// already there.
TEST_F(Il8NManagerTest, ALabelShowsItsTextOnTheFrameItsPanelOpens) {
    engine::GameObject& panel = world.CreateObject("Panel");
    panel.SetActive(false);
    engine::GameObject& caption = world.CreateObject("Caption", &panel.GetTransform());
    auto& text = caption.AddComponent<engine::Text>();
    caption.AddComponent<XI18NLabel>().m_key = "Hello";
    panel.SetActive(true);
    EXPECT_EQ(text.GetText(), "Hello");
    world.Step(0.02f);
    EXPECT_EQ(text.GetText(), "Hello");
    EXPECT_TRUE(console.Lines().empty());
}

using Il8NEngineTest = fwtest::FrameworkTest;

TEST_F(Il8NEngineTest, TheShippedTableComesThroughTheEngineResources) {
    XIl8NManager& il8n = *facade->RegisterManager<XIl8NManager>();
    il8n.Platform().deviceLanguage = [] { return ELanguage::English; };
    EXPECT_EQ(il8n.ValueByKey("Title"), "Tapfall");
    EXPECT_EQ(il8n.ValueByKey("PiecesLeft"), "pieces left");
    EXPECT_TRUE(console.Lines().empty());
}

}  // namespace

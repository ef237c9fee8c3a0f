// Every language the game offers, through the shipped tables, fonts and scene: the table
// loads, has every key English has, gives a form of its own for every count, has each of
// its characters in its font, and every label of every panel fits its box in it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/render/FontPath.h"
#include "engine/render/Screen.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneLoader.h"
#include "engine/ui/FontRasterizer.h"
#include "engine/ui/Text.h"
#include "framework/il8n/XI18NLabel.h"
#include "framework/il8n/XIl8N.h"
#include "framework/ui/XView.h"
#include "game/startup/XGame.h"

namespace {

using Corvel::ELanguage;
using Corvel::XIl8N;

XIl8N Table(ELanguage language) {
    const std::string path = std::string("il8n/") + engine::LanguageName(language);
    auto asset = engine::Resources::Load<engine::TextAsset>(path);
    if (!asset) throw std::runtime_error(path + " does not load");
    XIl8N table(asset->text, path + ".txt");
    // The game reads past a bad line; a shipped table has none.
    if (!table.Problems().empty()) throw std::runtime_error(table.Problems().front());
    return table;
}

// "PiecesLeft" for "PiecesLeft[one]"; the key itself otherwise.
std::string BaseKey(const std::string& key) {
    const size_t open = key.find('[');
    return open == std::string::npos ? key : key.substr(0, open);
}

// Picked to tell the plural rules apart: 0 is "one" in French but "other" in English, and 21 is
// "one" in Russian but "many" in Polish. The expected forms further down are matched to these by
// position, so a change here must be made there too.
const int kCounts[] = {0, 1, 2, 5, 21, 22, 25};

class LanguageTable : public ::testing::TestWithParam<ELanguage> {};

// English is the reference. Plain keys are compared one to one in both directions, while plural
// keys are compared by base name, because languages differ in the forms they need. Keys starting
// with "@" are left out of the key comparison and of the glyph check.
TEST_P(LanguageTable, HasEveryKeyAFormForEveryCountAndItsGlyphs) {
    const ELanguage language = GetParam();
    const XIl8N english = Table(ELanguage::English);
    const XIl8N table = Table(language);

    std::set<std::string> plural;
    // A key counts as plural when English writes it with a bracketed form; the set keeps each base
    // name once however many forms it has.
    for (const auto& [key, value] : english.Entries())
        if (key.find('[') != std::string::npos) plural.insert(BaseKey(key));
    for (const auto& [key, value] : english.Entries()) {
        // Plural forms cannot be asked for by their English names: Japanese uses only "other", so
        // demanding "PiecesLeft[one]" of it would be wrong. The next loop asks for the forms the
        // language's own rule names.
        if (key.starts_with("@") || plural.contains(BaseKey(key))) continue;
        EXPECT_TRUE(table.ValueByKey(key)) << engine::LanguageName(language) << " lacks " << key;
    }
    for (const std::string& key : plural) {
        for (int count : kCounts) {
            // Each count finds its own form, not a fallback.
            const std::string form = key + "[" + table.PluralRule().Form(count) + "]";
            EXPECT_TRUE(table.ValueByKey(form))
                << engine::LanguageName(language) << " lacks " << form << " for " << count;
        }
    }
    // The reverse direction catches misspelt or leftover keys. A form such as "PiecesLeft[few]"
    // passes although English has no "few", because its base name is plural there.
    for (const auto& [key, value] : table.Entries()) {
        if (key.starts_with("@")) continue;
        EXPECT_TRUE(english.ValueByKey(key) || plural.contains(BaseKey(key)))
            << engine::LanguageName(language) << " has " << key << ", which English lacks";
    }

    // The values are joined into one string so that the font is searched once for the whole
    // language.
    std::string all;
    for (const auto& [key, value] : table.Entries())
        if (!key.starts_with("@")) all += value;
    // Without a font file the glyph search below would say nothing useful, so the test stops here.
    ASSERT_FALSE(engine::FontFile(table.Font()).empty()) << table.Font();
    // Each missing character becomes a failure of its own, so one run lists them all by code
    // point.
    for (char32_t c : engine::MissingGlyphs(table.Font(), all)) {
        ADD_FAILURE() << engine::LanguageName(language) << ": U+" << std::hex << uint32_t(c)
                      << " is not in the font "
                      << (table.Font().empty() ? "DejaVuSans" : table.Font());
    }
}

TEST(LanguageTablePlurals, RussianAndPolishTakeThreeForms) {
    const std::map<ELanguage, std::vector<const char*>> expected = {
        {ELanguage::English, {"other", "one", "other", "other", "other", "other", "other"}},
        {ELanguage::French, {"one", "one", "other", "other", "other", "other", "other"}},
        // CLDR's Portuguese (Brazil's) takes the singular for 0 as well.
        {ELanguage::Portuguese, {"one", "one", "other", "other", "other", "other", "other"}},
        {ELanguage::Russian, {"many", "one", "few", "many", "one", "few", "many"}},
        {ELanguage::Polish, {"many", "one", "few", "many", "many", "few", "many"}},
        {ELanguage::Japanese, {"other", "other", "other", "other", "other", "other", "other"}},
    };
    for (const auto& [language, forms] : expected) {
        const XIl8N table = Table(language);
        for (size_t i = 0; i < forms.size(); ++i)
            EXPECT_EQ(table.PluralRule().Form(kCounts[i]), forms[i])
                << engine::LanguageName(language) << " " << kCounts[i];
    }
    EXPECT_EQ(Table(ELanguage::English).PluralValueByKey("PiecesLeft", 1), "piece left");
    EXPECT_EQ(Table(ELanguage::English).PluralValueByKey("PiecesLeft", 2), "pieces left");
}

// The list comes from the game itself, so a language added there is tested without a change here.
// The name becomes part of the test's name, where gtest accepts only letters, digits and
// underscores and no duplicates.
INSTANTIATE_TEST_SUITE_P(Shipped, LanguageTable, ::testing::ValuesIn(XGame::Languages()),
                         [](const ::testing::TestParamInfo<ELanguage>& info) {
                             return std::string(engine::LanguageName(info.param));
                         });

// A stand-in language that shows what a translation may do to a layout: every letter
// accented, every word 40 % longer, the whole text in brackets (so a cut end shows), with
// placeholders and line breaks kept.
std::string Pseudo(const std::string& english) {
    static const std::map<char, std::string> accented = {
        {'a', "á"}, {'e', "é"}, {'i', "í"}, {'o', "ö"}, {'u', "ü"}, {'c', "ç"},
        {'n', "ñ"}, {'y', "ý"}, {'s', "ş"}, {'g', "ğ"}, {'l', "ł"}, {'z', "ż"},
        {'A', "Á"}, {'E', "É"}, {'O', "Ö"}, {'U', "Ü"}};
    auto accent = [&](char c) {
        auto it = accented.find(c);
        return it == accented.end() ? std::string(1, c) : it->second;
    };
    std::string out = "[";
    for (size_t i = 0; i < english.size();) {
        if (english[i] == '{') {
            const size_t close = english.find('}', i);
            out += english.substr(i, close - i + 1);
            i = close + 1;
        } else if (std::isalpha(static_cast<unsigned char>(english[i]))) {
            size_t end = i;
            while (end < english.size() && std::isalpha(static_cast<unsigned char>(english[end])))
                ++end;
            const std::string word = english.substr(i, end - i);
            for (char c : word) out += accent(c);
            // Two more letters for every five, taken from the word's start again.
            for (size_t k = 0; k < (word.size() * 2 + 4) / 5; ++k)
                out += accent(word[k % word.size()]);
            i = end;
        } else {
            out += english[i++];
        }
    }
    return out + "]";
}

XIl8N PseudoTable() {
    const XIl8N english = Table(ELanguage::English);
    std::string text;
    for (const auto& [key, value] : english.Entries()) {
        std::string shown = key.starts_with("@") ? value : Pseudo(value);
        // Back to the table's own form: a line feed is written "\n".
        for (size_t at; (at = shown.find('\n')) != std::string::npos;) shown.replace(at, 1, "\\n");
        text += key + "," + shown + "\n";
    }
    return XIl8N(text, "pseudo");
}

TEST(LanguageTablePseudo, IsAccentedLongerAndBracketed) {
    EXPECT_EQ(Pseudo("Level {0}"), "[LévéłLé {0}]");
    EXPECT_EQ(Pseudo("So close!"), "[SöS çłöşéçł!]");
    EXPECT_NE(PseudoTable().ValueByKey("GameComplete").value_or("").find('\n'), std::string::npos);
}

// Every key the English table holds is shown by a label of the scene, and has a note for
// translators on the comment line above it (where it shows, its room, what "{0}" is).
class LanguageTableNotes : public gametest::GameFixture {};

TEST_F(LanguageTableNotes, EveryKeyIsShownAndExplained) {
    auto asset = engine::Resources::Load<engine::TextAsset>("il8n/English");
    ASSERT_TRUE(asset);
    std::istringstream lines(asset->text);
    std::string previous;
    std::set<std::string> keys;
    for (std::string line; std::getline(lines, line); previous = line) {
        if (line.empty() || line.starts_with("#") || line.starts_with("@")) continue;
        const std::string key = BaseKey(line.substr(0, line.find(',')));
        // The forms of one key share the note above the first of them.
        const bool noted =
            previous.starts_with("# ") ||
            (!previous.starts_with("#") && BaseKey(previous.substr(0, previous.find(','))) == key);
        EXPECT_TRUE(noted) << key << " has no note for translators on the line above it";
        keys.insert(key);
    }
    engine::World world;
    const auto roots = engine::LoadScene(
        engine::Resources::DefaultRoot().parent_path() / "scenes" / "Main.json", world);
    std::set<std::string> shown;
    for (const auto& root : roots)
        for (Corvel::XI18NLabel* label : root->GetComponentsInChildren<Corvel::XI18NLabel>(true))
            shown.insert(label->Key());
    for (const std::string& key : keys)
        EXPECT_TRUE(shown.contains(key)) << key << " is never shown";
}

// Lays every label of the shipped scene out in every language, and in the stand-in above,
// at the canvas scales of a small, a middling and a large phone, portrait and landscape, as
// drawing does, and fails on overflow naming the language, the panel and the key. Labels
// whose value comes from the code ("Level {0}") are tried with every level number. Prints
// how tight each language is.
class LabelFit : public gametest::GameFixture {};

TEST_F(LabelFit, EveryLabelFitsItsBoxInEveryLanguage) {
    engine::World world;
    const auto roots = engine::LoadScene(
        engine::Resources::DefaultRoot().parent_path() / "scenes" / "Main.json", world);
    ASSERT_FALSE(roots.empty());
    struct Label {
        engine::Text* text;
        std::string key, panel, language;
        bool valueByCode;
    };
    std::vector<Label> labels;
    for (const auto& root : roots) {
        for (Corvel::XI18NLabel* label : root->GetComponentsInChildren<Corvel::XI18NLabel>(true)) {
            auto* text = label->GetComponent<engine::Text>();
            ASSERT_NE(text, nullptr) << label->Key();
            std::string panel = "(no panel)";
            for (engine::Transform* t = &label->GetGameObject().GetTransform(); t; t = t->Parent())
                if (t->GetGameObject().GetComponent<Corvel::XView>()) {
                    panel = t->GetGameObject().Name();
                    break;
                }
            labels.push_back({text, label->Key(), panel, label->m_language, label->m_valueByCode});
        }
    }
    ASSERT_GT(labels.size(), 5u);
    ASSERT_TRUE(
        std::any_of(labels.begin(), labels.end(), [](const Label& l) { return l.valueByCode; }));

    std::vector<std::pair<std::string, XIl8N>> tables;
    for (ELanguage language : XGame::Languages())
        tables.emplace_back(engine::LanguageName(language), Table(language));
    tables.emplace_back("pseudo", PseudoTable());

    auto& screen = world.GetSystem<engine::Screen>();
    std::printf("%-18s %-9s %6s %9s  %s\n", "language", "", "labels", "tightest",
                "(size drawn / size asked, at 0.5)");
    for (const auto& [orientation, size] : {std::pair{"portrait", glm::ivec2(720, 1280)},
                                            std::pair{"landscape", glm::ivec2(1280, 720)}}) {
        screen.SetSize(size.x, size.y);
        for (const auto& [name, table] : tables) {
            double tightest = 1.0;
            std::string tightestKey;
            for (const Label& label : labels) {
                std::vector<std::string> texts;
                if (auto value = table.ValueByKey(label.key)) {
                    if (label.valueByCode) {
                        for (int level = 1; level <= 28; ++level)
                            texts.push_back(engine::Format(*value, level));
                    } else {
                        texts.push_back(*value);
                    }
                }
                for (int count : kCounts)
                    if (auto form = table.PluralValueByKey(label.key, count))
                        texts.push_back(*form);
                ASSERT_FALSE(texts.empty()) << name << " " << label.panel << " " << label.key;
                label.text->SetFont(table.Font());
                for (const std::string& value : texts) {
                    label.text->SetText(value);
                    for (float scale : {0.5f, 0.75f, 1.5f}) {
                        const engine::TextLayout layout = label.text->LayOut(scale);
                        EXPECT_TRUE(layout.fits && !layout.shortened)
                            << name << ", " << orientation << ", panel " << label.panel << ", key "
                            << label.key << ": \"" << value << "\" overflows its box at scale "
                            << scale;
                        if (scale == 0.5f && layout.pixelSize > 0) {
                            const double ratio = double(layout.pixelSize) /
                                                 std::lround(label.text->FontSize() * 0.5f);
                            if (ratio < tightest) {
                                tightest = ratio;
                                tightestKey = label.panel + "/" + label.key;
                            }
                        }
                    }
                }
            }
            std::printf("%-18s %-9s %6zu %8.0f%%  %s\n", name.c_str(), orientation, labels.size(),
                        tightest * 100, tightestKey.c_str());
        }
    }
}

}  // namespace

// Every language the game offers, through the shipped tables, fonts and scene: the table
// loads, has every key English has, gives a form of its own for every count, has each of
// its characters in its font, and every label of every panel fits its box in it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/core/GameObject.h"
#include "engine/render/FontPath.h"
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

const int kCounts[] = {0, 1, 2, 5, 21, 22, 25};

class LanguageTable : public ::testing::TestWithParam<ELanguage> {};

TEST_P(LanguageTable, HasEveryKeyAFormForEveryCountAndItsGlyphs) {
    const ELanguage language = GetParam();
    const XIl8N english = Table(ELanguage::English);
    const XIl8N table = Table(language);

    std::set<std::string> plural;
    for (const auto& [key, value] : english.Entries())
        if (key.find('[') != std::string::npos) plural.insert(BaseKey(key));
    for (const auto& [key, value] : english.Entries()) {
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
    for (const auto& [key, value] : table.Entries()) {
        if (key.starts_with("@")) continue;
        EXPECT_TRUE(english.ValueByKey(key) || plural.contains(BaseKey(key)))
            << engine::LanguageName(language) << " has " << key << ", which English lacks";
    }

    std::string all;
    for (const auto& [key, value] : table.Entries())
        if (!key.starts_with("@")) all += value;
    ASSERT_FALSE(engine::FontFile(table.Font()).empty()) << table.Font();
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

INSTANTIATE_TEST_SUITE_P(Shipped, LanguageTable, ::testing::ValuesIn(XGame::Languages()),
                         [](const ::testing::TestParamInfo<ELanguage>& info) {
                             return std::string(engine::LanguageName(info.param));
                         });

// Lays every label of the shipped scene out in every language at the canvas scales of a
// small, a middling and a large phone, as drawing does, and fails on overflow naming the
// language, the panel and the key. Prints how tight each language is.
class LabelFit : public gametest::GameFixture {};

TEST_F(LabelFit, EveryLabelFitsItsBoxInEveryLanguage) {
    engine::World world;
    const auto roots = engine::LoadScene(
        engine::Resources::DefaultRoot().parent_path() / "scenes" / "Main.json", world);
    ASSERT_FALSE(roots.empty());
    struct Label {
        engine::Text* text;
        std::string key, panel, language;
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
            labels.push_back({text, label->Key(), panel, label->m_language});
        }
    }
    ASSERT_GT(labels.size(), 5u);

    std::printf("%-18s %6s %9s  %s\n", "language", "labels", "tightest",
                "(size drawn / size asked, at 0.5)");
    for (ELanguage language : XGame::Languages()) {
        const XIl8N table = Table(language);
        double tightest = 1.0;
        std::string tightestKey;
        for (const Label& label : labels) {
            // A label that names its language is a row of the language list, which
            // shows every language in turn: each is tried in the row's box.
            const XIl8N& own = table;
            std::vector<std::string> texts;
            if (auto value = own.ValueByKey(label.key)) texts.push_back(*value);
            for (int count : kCounts)
                if (auto form = own.PluralValueByKey(label.key, count)) texts.push_back(*form);
            ASSERT_FALSE(texts.empty())
                << engine::LanguageName(language) << " " << label.panel << " " << label.key;
            label.text->SetFont(own.Font());
            for (const std::string& value : texts) {
                label.text->SetText(value);
                for (float scale : {0.5f, 0.75f, 1.5f}) {
                    const engine::TextLayout layout = label.text->LayOut(scale);
                    EXPECT_TRUE(layout.fits && !layout.shortened)
                        << engine::LanguageName(language) << ", panel " << label.panel << ", key "
                        << label.key << ": \"" << value << "\" overflows its box at scale "
                        << scale;
                    if (scale == 0.5f && layout.pixelSize > 0) {
                        const double ratio =
                            double(layout.pixelSize) / std::lround(label.text->FontSize() * 0.5f);
                        if (ratio < tightest) {
                            tightest = ratio;
                            tightestKey = label.panel + "/" + label.key;
                        }
                    }
                }
            }
        }
        std::printf("%-18s %6zu %8.0f%%  %s\n", engine::LanguageName(language), labels.size(),
                    tightest * 100, tightestKey.c_str());
    }
}

}  // namespace

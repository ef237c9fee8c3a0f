/*
 * Runs the platform services against controlled surroundings and checks their answers: languages
 * from locale variables, the data folder, and the opening of web addresses. Each case first sets
 * environment variables or installs a launcher, then calls the engine, then compares the answer,
 * the folders made or the errors logged. The environment, the data folder override and the
 * launcher are shared by the whole process, so scoped helpers, a fixture or an explicit reset put
 * them back. Failure cases are read through a console sink that keeps only errors.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Platform.h"
#include "engine/app/internal/DesktopServices.h"
#include "engine/app/internal/PlainPlatform.h"
#include "engine/core/Console.h"
#include "tests/fixtures/TempFolder.h"

using namespace engine;
namespace fs = std::filesystem;

namespace engine {
// Failures name the languages.
void PrintTo(ELanguage language, std::ostream* out) {
    *out << LanguageName(language);
}
}  // namespace engine

namespace {

// Sets or clears environment variables for one test and puts them back afterwards.
class ScopedEnv {
public:
    // A null value clears the variable, while an empty string sets it to empty; the tests depend
    // on that difference. Returns itself so that several variables can be set in one chain.
    ScopedEnv& Set(const char* name, const char* value) {
        // The old value is copied into a string before the change, because the pointer getenv
        // returns may not survive a later setenv or unsetenv.
        if (const char* old = getenv(name))
            m_saved.push_back({name, std::string(old)});
        else
            m_saved.push_back({name, std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
        return *this;
    }
    ~ScopedEnv() {
        // Newest first, so a name set twice ends at its oldest value: going from A to B to C saves
        // A then B, and the way back restores B and then A.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    // An empty optional means the variable did not exist and has to be removed again, not set to
    // an empty text.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Keeps the error messages logged during its lifetime. The sink's lambda holds this object's
// address, so the object must stay where it was built.
struct CapturedErrors {
    // Declared before the sink that writes into it: members are destroyed in reverse order, so the
    // sink goes while the vector still exists.
    std::vector<std::string> lines;
    ScopedConsoleSink sink{[this](LogLevel level, const std::string& m, const Object*) {
        if (level == LogLevel::Error) lines.push_back(m);
    }};
};

TEST(PlatformLanguage, LocaleNamesMapByTheirLanguageCode) {
    // Case is ignored, "_" and "-" both separate the parts, and whatever follows "." or "@" has no
    // effect. For Chinese a script outranks the region: "zh_Hans_HK" is Simplified although
    // "zh_HK" alone is Traditional, and "zh-Hant-CN" is Traditional although "zh_CN" is
    // Simplified.
    const std::pair<const char*, ELanguage> cases[] = {
        {"de", ELanguage::German},
        {"de_DE.UTF-8", ELanguage::German},
        {"de_AT@euro", ELanguage::German},
        {"EN_us", ELanguage::English},
        {"pt_BR", ELanguage::Portuguese},
        {"iw_IL", ELanguage::Hebrew},
        {"nb_NO.UTF-8", ELanguage::Norwegian},
        {"nn", ELanguage::Norwegian},
        {"no", ELanguage::Norwegian},
        {"sr_RS@latin", ELanguage::SerboCroatian},
        {"hr_HR", ELanguage::SerboCroatian},
        {"bs", ELanguage::SerboCroatian},
        {"zh", ELanguage::ChineseSimplified},
        {"zh_MO", ELanguage::ChineseTraditional},
        {"zh-Hant", ELanguage::ChineseTraditional},
        {"zh_CN.UTF-8", ELanguage::ChineseSimplified},
        {"zh-Hans", ELanguage::ChineseSimplified},
        {"zh_Hans_HK", ELanguage::ChineseSimplified},
        {"zh_SG", ELanguage::ChineseSimplified},
        {"zh_TW", ELanguage::ChineseTraditional},
        {"zh-Hant-CN", ELanguage::ChineseTraditional},
        {"zh_HK", ELanguage::ChineseTraditional},
        {"eu_ES", ELanguage::Basque},
        {"vi_VN", ELanguage::Vietnamese},
        {"C", ELanguage::Unknown},
        {"C.UTF-8", ELanguage::Unknown},
        {"POSIX", ELanguage::Unknown},
        {"", ELanguage::Unknown},
        {"tlh", ELanguage::Unknown},
        {"_DE", ELanguage::Unknown},
    };
    for (const auto& [locale, expected] : cases)
        EXPECT_EQ(LanguageFromLocale(locale), expected) << "locale \"" << locale << "\"";
}

// The desktop's order for message texts: the LANGUAGE list first, then the one locale that
// LC_ALL, LC_MESSAGES or LANG sets (the first of them set and not empty); C and POSIX
// name no language. English when nothing names one.
TEST(PlatformLanguage, DeviceLanguagesFollowTheEnvironmentInItsOrder) {
    using L = ELanguage;
    // In the four variables null means unset and "" means set but empty.
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::vector<ELanguage> expected;
    };
    // Repeated languages are dropped after mapping: "de_AT:de" with LANG "de_DE.UTF-8" names
    // German three times and gives it once. "zh_Hant:zh" keeps two entries, as the scripts are
    // separate languages here. LC_ALL "C" still counts as set, so it hides the German LANG and
    // leaves English.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", {L::German}},
        {nullptr, "fr_FR.UTF-8", nullptr, "en_US.UTF-8", {L::French}},
        {nullptr, nullptr, "ja_JP.UTF-8", "en_US.UTF-8", {L::Japanese}},
        {nullptr, "ko_KR.UTF-8", "ja_JP.UTF-8", "en_US.UTF-8", {L::Korean}},
        {"fr:en", nullptr, nullptr, "en_US.UTF-8", {L::French, L::English}},
        {"fr:en", nullptr, nullptr, "C.UTF-8", {L::French, L::English}},
        {"fr:en", nullptr, nullptr, nullptr, {L::French, L::English}},
        {"sv:pt_BR", nullptr, nullptr, "en_US.UTF-8", {L::Swedish, L::Portuguese, L::English}},
        {"de_AT:de", nullptr, nullptr, "de_DE.UTF-8", {L::German}},
        {"", nullptr, nullptr, "it_IT.UTF-8", {L::Italian}},
        {nullptr, "", "", "ru_RU.UTF-8", {L::Russian}},
        {nullptr, "C", nullptr, "de_DE.UTF-8", {L::English}},
        {nullptr, nullptr, nullptr, "C.UTF-8", {L::English}},
        {nullptr, nullptr, nullptr, "xx_YY.UTF-8", {L::English}},
        {nullptr, nullptr, nullptr, nullptr, {L::English}},
        // Chinese: a bare "zh" and the Simplified script or regions are Simplified; Taiwan,
        // Hong Kong, Macau and the Traditional script are Traditional.
        {nullptr, nullptr, nullptr, "zh", {L::ChineseSimplified}},
        {nullptr, nullptr, nullptr, "zh_CN.UTF-8", {L::ChineseSimplified}},
        {"zh_Hans_SG", nullptr, nullptr, nullptr, {L::ChineseSimplified}},
        {nullptr, nullptr, nullptr, "zh_TW.UTF-8", {L::ChineseTraditional}},
        {nullptr, nullptr, nullptr, "zh_HK.UTF-8", {L::ChineseTraditional}},
        {nullptr, nullptr, "zh_MO.UTF-8", "en_US.UTF-8", {L::ChineseTraditional}},
        {"zh_Hant:zh", nullptr, nullptr, nullptr, {L::ChineseTraditional, L::ChineseSimplified}},
    };
    for (const Case& c : cases) {
        auto shown = [](const char* v) {
            return v ? "\"" + std::string(v) + "\"" : std::string("unset");
        };
        SCOPED_TRACE("LANGUAGE=" + shown(c.language) + " LC_ALL=" + shown(c.lcAll) +
                     " LC_MESSAGES=" + shown(c.lcMessages) + " LANG=" + shown(c.lang));
        // Built inside the loop, so each row's values are undone before the next row. All four
        // variables are set or cleared every time, or the values of the machine running the test
        // would leak into the result.
        ScopedEnv env;
        env.Set("LANGUAGE", c.language)
            .Set("LC_ALL", c.lcAll)
            .Set("LC_MESSAGES", c.lcMessages)
            .Set("LANG", c.lang);
        EXPECT_EQ(DeviceLanguages(), c.expected);
        // The single language is the head of the list. Every row expects at least one entry, so
        // front() is valid.
        EXPECT_EQ(DeviceLanguage(), c.expected.front());
    }
}

TEST(PlatformDataDirectory, OverrideIsCreatedAndDefaultIsThePerUserFolder) {
    tapfall_test::TempFolder temp("platform");
    const fs::path root = temp.Path();
    // Neither "a" nor "b" exists yet, so the missing parent has to be made as well.
    fs::path nested = root / "a" / "b";
    SetDataDirectory(nested);
    EXPECT_EQ(DataDirectory(), nested);
    EXPECT_TRUE(fs::is_directory(nested));

    // An empty path drops the override. Without this the next question would still be answered
    // with the nested folder, and later tests would inherit it.
    SetDataDirectory({});
    ScopedEnv env;
    env.Set("XDG_DATA_HOME", root.c_str());
    EXPECT_EQ(DataDirectory(), root / "Tapfall" / "tapfall");
    EXPECT_TRUE(fs::is_directory(root / "Tapfall" / "tapfall"));
}

class PlatformOpenUrl : public ::testing::Test {
protected:
    std::vector<std::string> opened;
    // Runs while the fixture is built, after the vector above it, which the lambda fills through
    // this. The launcher that was installed before is kept in the member.
    UrlLauncher previous = SetUrlLauncher([this](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // The destructor's body runs before the members go, so the recording launcher is replaced
    // while its vector is still alive.
    ~PlatformOpenUrl() override { SetUrlLauncher(previous); }
};

TEST_F(PlatformOpenUrl, WebAddressesAreHandedOnUnchanged) {
    // Shell characters must arrive byte for byte, and the scheme is recognised in any case without
    // being rewritten.
    const char* urls[] = {"https://example.org/app?id=1&x=$(reboot);`id`", "http://example.org",
                          "HTTPS://Example.org/Path"};
    for (const char* url : urls) EXPECT_TRUE(OpenURL(url)) << url;
    EXPECT_EQ(opened, std::vector<std::string>(std::begin(urls), std::end(urls)));
}

TEST_F(PlatformOpenUrl, OtherAddressesAreRefusedWithAnError) {
    const char* urls[] = {"file:///etc/passwd",
                          "javascript:alert(1)",
                          "ftp://example.org",
                          "example.org",
                          "http://",
                          "https:///path",
                          "https://exa mple.org",
                          "https://example.org\n-x",
                          ""};
    for (const char* url : urls) {
        // A fresh capture for each address, so the count of one belongs to this call alone.
        CapturedErrors errors;
        EXPECT_FALSE(OpenURL(url)) << url;
        ASSERT_EQ(errors.lines.size(), 1u) << url;
        // The message must quote the address; for the empty one that means a bare pair of quotes.
        EXPECT_NE(errors.lines[0].find(std::string("\"") + url + "\""), std::string::npos)
            << errors.lines[0];
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(PlatformOpenUrl, FailingLauncherIsReported) {
    // Replaces the fixture's recorder. The destructor still restores the launcher from before the
    // fixture, since that one was saved at construction.
    SetUrlLauncher([](const std::string&) { return false; });
    EXPECT_FALSE(OpenURL("https://example.org"));
}

#if defined(__linux__)
// The system launcher runs the opener directly: the address arrives as one argument,
// with nothing a shell would have expanded.
TEST(PlatformSystemOpener, RunsTheOpenerWithTheAddressAsItsOnlyArgument) {
    tapfall_test::TempFolder temp("platform");
    const fs::path dir = temp.Path();
    fs::path out = dir / "args";
    {
        // The inner block closes the stream, so the script is completely written before anything
        // runs it.
        std::ofstream script(dir / "xdg-open");
        // Writes the argument count and the first argument to a temporary name and then renames
        // it, so the waiting loop below cannot see a half-written file.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$TAPFALL_OPENER_OUT.tmp\"\n"
                  "mv \"$TAPFALL_OPENER_OUT.tmp\" \"$TAPFALL_OPENER_OUT\"\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    ScopedEnv env;
    // The test's folder comes first, so its xdg-open is found ahead of an installed one; the
    // system folders stay because the script needs mv.
    env.Set("PATH", (dir.string() + ":/usr/bin:/bin").c_str())
        .Set("TAPFALL_OPENER_OUT", out.c_str());

    // A shell would cut this at "&" and ";" and run the "$(...)".
    const std::string url = "https://example.org/a?b=1&c=$(echo%20hi);d='q'";
    ASSERT_TRUE(OpenURL(url));
    // Waits for the opener to finish; the bound only keeps a broken run from hanging.
    for (int i = 0; i < 1000 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // If the file has not appeared after 1000 waits of 10 ms, about ten seconds, the stream fails
    // to open, both strings stay empty and the comparisons below fail.
    std::ifstream in(out);
    std::string count, argument;
    std::getline(in, count);
    std::getline(in, argument);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, url);
}

TEST(PlatformSystemOpener, MissingOpenerIsReported) {
    tapfall_test::TempFolder temp("platform");
    const fs::path dir = temp.Path();
    ScopedEnv env;
    // The folder is empty and is the whole search path, so no opener can be found even where one
    // is installed.
    env.Set("PATH", dir.c_str());
    CapturedErrors errors;
    EXPECT_FALSE(OpenURL("https://example.org"));
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("xdg-open"), std::string::npos) << errors.lines[0];
}
#endif

// Programs built without the window library find the user's folder and locales by the
// plain rules; they must answer as the library does, or a tool and the game would look in
// different folders.
TEST(PlatformPlainRules, DataFolderFollowsTheBaseDirectoryRuleAsTheWindowLibraryDoes) {
    tapfall_test::TempFolder temp("plain-platform");
    const std::string root = temp.Path().string();
    struct Case {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string expected;  // below root
        bool alsoAskTheLibrary;
    };
    // A trailing slash must not change the result. The last three rows share one folder, so from
    // the second of them on it already exists and must still be accepted.
    const Case cases[] = {
        {root + "/data", root + "/home", "/data/Org/app", true},
        {root + "/slash/", root + "/home", "/slash/Org/app", true},
        {std::nullopt, root + "/home", "/home/.local/share/Org/app", true},
        // The rule counts an empty variable as unset, and a relative one as invalid.
        {"", root + "/home", "/home/.local/share/Org/app", true},
        {"relative/data", root + "/home", "/home/.local/share/Org/app", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("XDG_DATA_HOME=" + c.xdg.value_or("(unset)"));
        ScopedEnv env;
        env.Set("XDG_DATA_HOME", c.xdg ? c.xdg->c_str() : nullptr)
            .Set("HOME", c.home ? c.home->c_str() : nullptr);
        std::string why;
        const std::optional<fs::path> folder = XdgDataFolder("Org", "app", why);
        ASSERT_TRUE(folder) << why;
        EXPECT_EQ(*folder, fs::path(root + c.expected));
        EXPECT_TRUE(fs::is_directory(*folder));
        struct stat made {};
        ASSERT_EQ(stat(folder->c_str(), &made), 0);
        // The mask removes the file type bits that st_mode also carries and leaves only the
        // permissions.
        EXPECT_EQ(made.st_mode & 0777, 0700u) << "a made level is the user's alone";
        if (c.alsoAskTheLibrary) {
            std::string libraryWhy, plainWhy;
            // This call takes no folder names and answers for the application's own, so the plain
            // rule is asked again with those two names under the same environment.
            const std::optional<fs::path> library = UserDataFolder(libraryWhy);
            ASSERT_TRUE(library) << libraryWhy;
            EXPECT_EQ(*library, XdgDataFolder("Tapfall", "tapfall", plainWhy));
        }
    }
}

TEST(PlatformPlainRules, DataFolderThatCannotBeMadeSaysWhy) {
    tapfall_test::TempFolder temp("plain-platform");
    // A regular file stands where a parent folder would be needed, so creation fails whatever the
    // user's permissions are.
    const fs::path file = temp / "file";
    std::ofstream(file) << "not a folder";
    struct Case {
        const char* xdg;
        const char* home;
        const char* reason;
    };
    // Kept in a named string because the table stores only its c_str() pointer.
    const std::string below = (file / "data").string();
    const Case cases[] = {
        {nullptr, nullptr, "neither XDG_DATA_HOME nor HOME is set"},
        {below.c_str(), nullptr, "cannot create"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        ScopedEnv env;
        env.Set("XDG_DATA_HOME", c.xdg).Set("HOME", c.home);
        std::string why;
        EXPECT_FALSE(XdgDataFolder("Org", "app", why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST(PlatformPlainRules, LocalesAreTheLanguageListThenTheMessagesLocale) {
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lang;
        std::vector<std::string> expected;
    };
    // Locales keep their region but lose encoding and modifier: "de_DE.UTF-8" becomes "de_DE" and
    // "pt_BR@x" becomes "pt_BR". The empty entry in "sv::ja_JP.UTF-8" is skipped, and LC_ALL
    // replaces LANG instead of joining it.
    const Case cases[] = {
        {"fr:en_GB", nullptr, "de_DE.UTF-8", {"fr", "en_GB", "de_DE"}},
        {nullptr, nullptr, "pt_BR@x", {"pt_BR"}},
        {"sv::ja_JP.UTF-8", nullptr, nullptr, {"sv", "ja_JP"}},
        {nullptr, "es_ES.UTF-8", "de_DE.UTF-8", {"es_ES"}},
        // C and POSIX name no language, and hide the ones after them.
        {"POSIX", "C", "de_DE.UTF-8", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LANG=") + (c.lang ? c.lang : "(unset)"));
        ScopedEnv env;
        env.Set("LANGUAGE", c.language)
            .Set("LC_ALL", c.lcAll)
            .Set("LC_MESSAGES", nullptr)
            .Set("LANG", c.lang);
        EXPECT_EQ(EnvironmentLocales(), c.expected);
        // Both functions must give the same list in the same order, including the empty list; no
        // English fallback is added at this level.
        EXPECT_EQ(PreferredLocales(), c.expected);
    }
}

}  // namespace

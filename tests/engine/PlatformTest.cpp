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

namespace {

// Sets or clears environment variables for one test and puts them back afterwards.
class ScopedEnv {
public:
    ScopedEnv& Set(const char* name, const char* value) {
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
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

struct CapturedErrors {
    std::vector<std::string> lines;
    ScopedConsoleSink sink{[this](LogLevel level, const std::string& m, const Object*) {
        if (level == LogLevel::Error) lines.push_back(m);
    }};
};

TEST(PlatformLanguage, LocaleNamesMapByTheirLanguageCode) {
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
        {"zh", ELanguage::Chinese},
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

TEST(PlatformLanguage, DeviceLanguageFollowsTheEnvironment) {
    struct Case {
        const char* lang;
        const char* lcMessages;
        const char* lcAll;
        ELanguage expected;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", nullptr, nullptr, ELanguage::German},
        {"C", nullptr, nullptr, ELanguage::English},
        {"C.UTF-8", nullptr, nullptr, ELanguage::English},
        {"xx_YY.UTF-8", nullptr, nullptr, ELanguage::English},
        {nullptr, nullptr, nullptr, ELanguage::English},
        {nullptr, "sv_SE.UTF-8", nullptr, ELanguage::Swedish},
        {"C.UTF-8", "sv_SE.UTF-8", "ja_JP.UTF-8", ELanguage::Japanese},
        {"zh_TW.UTF-8", nullptr, nullptr, ELanguage::ChineseTraditional},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LANG=") + (c.lang ? c.lang : "(unset)"));
        ScopedEnv env;
        env.Set("LANGUAGE", nullptr)
            .Set("LANG", c.lang)
            .Set("LC_MESSAGES", c.lcMessages)
            .Set("LC_ALL", c.lcAll);
        EXPECT_EQ(DeviceLanguage(), c.expected);
    }
}

TEST(PlatformDataDirectory, OverrideIsCreatedAndDefaultIsThePerUserFolder) {
    tapfall_test::TempFolder temp("platform");
    const fs::path root = temp.Path();
    fs::path nested = root / "a" / "b";
    SetDataDirectory(nested);
    EXPECT_EQ(DataDirectory(), nested);
    EXPECT_TRUE(fs::is_directory(nested));

    SetDataDirectory({});
    ScopedEnv env;
    env.Set("XDG_DATA_HOME", root.c_str());
    EXPECT_EQ(DataDirectory(), root / "Tapfall" / "tapfall");
    EXPECT_TRUE(fs::is_directory(root / "Tapfall" / "tapfall"));
}

class PlatformOpenUrl : public ::testing::Test {
protected:
    std::vector<std::string> opened;
    UrlLauncher previous = SetUrlLauncher([this](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    ~PlatformOpenUrl() override { SetUrlLauncher(previous); }
};

TEST_F(PlatformOpenUrl, WebAddressesAreHandedOnUnchanged) {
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
        CapturedErrors errors;
        EXPECT_FALSE(OpenURL(url)) << url;
        ASSERT_EQ(errors.lines.size(), 1u) << url;
        EXPECT_NE(errors.lines[0].find(std::string("\"") + url + "\""), std::string::npos)
            << errors.lines[0];
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(PlatformOpenUrl, FailingLauncherIsReported) {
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
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$TAPFALL_OPENER_OUT.tmp\"\n"
                  "mv \"$TAPFALL_OPENER_OUT.tmp\" \"$TAPFALL_OPENER_OUT\"\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    ScopedEnv env;
    env.Set("PATH", (dir.string() + ":/usr/bin:/bin").c_str())
        .Set("TAPFALL_OPENER_OUT", out.c_str());

    // A shell would cut this at "&" and ";" and run the "$(...)".
    const std::string url = "https://example.org/a?b=1&c=$(echo%20hi);d='q'";
    ASSERT_TRUE(OpenURL(url));
    // Waits for the opener to finish; the bound only keeps a broken run from hanging.
    for (int i = 0; i < 1000 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
        EXPECT_EQ(made.st_mode & 0777, 0700u) << "a made level is the user's alone";
        if (c.alsoAskTheLibrary) {
            std::string libraryWhy, plainWhy;
            const std::optional<fs::path> library = UserDataFolder(libraryWhy);
            ASSERT_TRUE(library) << libraryWhy;
            EXPECT_EQ(*library, XdgDataFolder("Tapfall", "tapfall", plainWhy));
        }
    }
}

TEST(PlatformPlainRules, DataFolderThatCannotBeMadeSaysWhy) {
    tapfall_test::TempFolder temp("plain-platform");
    const fs::path file = temp / "file";
    std::ofstream(file) << "not a folder";
    struct Case {
        const char* xdg;
        const char* home;
        const char* reason;
    };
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

TEST(PlatformPlainRules, LocalesAreLangThenTheLanguageListAsTheWindowLibraryReadsThem) {
    struct Case {
        const char* lang;
        const char* language;
        std::vector<std::string> expected;
        bool alsoAskTheLibrary;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "fr:en_GB", {"de_DE", "fr", "en_GB"}, true},
        {"pt_BR@x", nullptr, {"pt_BR"}, true},
        {nullptr, "sv::ja_JP.UTF-8", {"sv", "ja_JP"}, true},
        // C and POSIX name no language; the device's language then comes from LC_ALL and
        // LC_MESSAGES.
        {"C.UTF-8", "POSIX", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LANG=") + (c.lang ? c.lang : "(unset)"));
        ScopedEnv env;
        env.Set("LANG", c.lang).Set("LANGUAGE", c.language);
        EXPECT_EQ(EnvironmentLocales(), c.expected);
        if (c.alsoAskTheLibrary) {
            EXPECT_EQ(PreferredLocales(), c.expected);
        }
    }
}

}  // namespace

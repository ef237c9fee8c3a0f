/*
 * Answers what the game asks of its host: where files go, which languages the player prefers, how
 * a web address is opened and what going back from the first screen does. Setters store overrides
 * and listeners in file-level variables under one mutex; the notifiers copy a listener under that
 * mutex and call it after release, so a listener may call back in here. Locale names are looked up
 * in one code table, which also serves the way back from language to tag. An address is checked
 * before it reaches a launcher, whether a set one or the system's.
 */
#include "engine/app/Platform.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/app/internal/DesktopServices.h"
#include "engine/core/Console.h"
#include "engine/core/World.h"

#if defined(__linux__)
#include <spawn.h>
#include <sys/wait.h>
// POSIX leaves this declaration to the program; posix_spawnp takes it so that the opener inherits
// the game's environment.
extern char** environ;
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

// Not recursive: code that runs while it is held must not call a function here that locks it
// again.
std::mutex s_mutex;
// Empty means no override, so DataDirectory falls back to the default folder.
fs::path s_dataOverride;
UrlLauncher s_launcher;
DataFileListener s_dataFileListener;
UnreadableFileListener s_unreadableListener;
BackListener s_backListener;
// Made once and never freed: a listener held by a static (the game's facade) is destroyed at
// exit, after a plain static list would already be gone.
std::vector<DataReloadListener*>& ReloadListeners() {
    static auto* listeners = new std::vector<DataReloadListener*>;
    return *listeners;
}
// Read and set only inside DefaultDataDirectory, which runs with s_mutex held.
bool s_prefPathFailureReported = false;

// Works byte by byte. The cast to unsigned char is needed because tolower is undefined for
// negative values, which a signed char gives for bytes above 0x7f.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return Lower(a) == Lower(b);
}

// Expects the caller to hold s_mutex. The result is a path even when no folder could be made, so a
// caller learns of that only when its own file access fails.
fs::path DefaultDataDirectory() {
    std::string why;
    if (std::optional<fs::path> folder = UserDataFolder(why)) return *folder;
    std::error_code ec;
    fs::path fallback = fs::current_path(ec) / "tapfall-data";
    // Skipped when the current directory is unknown, so that ec keeps that first error for the
    // message below.
    if (!ec) fs::create_directories(fallback, ec);
    // The message says where files go only when that folder is there to take them.
    if (!std::exchange(s_prefPathFailureReported, true)) {
        if (!ec) {
            Console::Error("the user's data folder is not available (" + why +
                           "); keeping files in " + fallback.string() +
                           " instead. Start with --data-dir DIR to choose the folder.");
        } else {
            Console::Error("the user's data folder is not available (" + why + "), nor is " +
                           fallback.string() + " (" + ec.message() +
                           "); progress cannot be saved in this run. Start with --data-dir DIR "
                           "to choose a folder that can be written.");
        }
    }
    return fallback;
}

struct LanguageCode {
    const char* code;
    ELanguage language;
};

// Searched from the top in both directions, so order matters where a language has several codes:
// the first is the one LanguageTag returns ("he" before "iw", "id" before "in", "nb" for
// Norwegian, "sr" for SerboCroatian). Chinese is absent because its variant depends on the later
// subtags.
constexpr std::array kLanguageCodes = {
    LanguageCode{"af", ELanguage::Afrikaans},     LanguageCode{"ar", ELanguage::Arabic},
    LanguageCode{"eu", ELanguage::Basque},        LanguageCode{"be", ELanguage::Belarusian},
    LanguageCode{"bg", ELanguage::Bulgarian},     LanguageCode{"ca", ELanguage::Catalan},
    LanguageCode{"cs", ELanguage::Czech},         LanguageCode{"da", ELanguage::Danish},
    LanguageCode{"nl", ELanguage::Dutch},         LanguageCode{"en", ELanguage::English},
    LanguageCode{"et", ELanguage::Estonian},      LanguageCode{"fo", ELanguage::Faroese},
    LanguageCode{"fi", ELanguage::Finnish},       LanguageCode{"fr", ELanguage::French},
    LanguageCode{"de", ELanguage::German},        LanguageCode{"el", ELanguage::Greek},
    LanguageCode{"he", ELanguage::Hebrew},        LanguageCode{"iw", ELanguage::Hebrew},
    LanguageCode{"hu", ELanguage::Hungarian},     LanguageCode{"is", ELanguage::Icelandic},
    LanguageCode{"id", ELanguage::Indonesian},    LanguageCode{"in", ELanguage::Indonesian},
    LanguageCode{"it", ELanguage::Italian},       LanguageCode{"ja", ELanguage::Japanese},
    LanguageCode{"ko", ELanguage::Korean},        LanguageCode{"lv", ELanguage::Latvian},
    LanguageCode{"lt", ELanguage::Lithuanian},    LanguageCode{"nb", ELanguage::Norwegian},
    LanguageCode{"nn", ELanguage::Norwegian},     LanguageCode{"no", ELanguage::Norwegian},
    LanguageCode{"pl", ELanguage::Polish},        LanguageCode{"pt", ELanguage::Portuguese},
    LanguageCode{"ro", ELanguage::Romanian},      LanguageCode{"ru", ELanguage::Russian},
    LanguageCode{"sr", ELanguage::SerboCroatian}, LanguageCode{"hr", ELanguage::SerboCroatian},
    LanguageCode{"bs", ELanguage::SerboCroatian}, LanguageCode{"sh", ELanguage::SerboCroatian},
    LanguageCode{"sk", ELanguage::Slovak},        LanguageCode{"sl", ELanguage::Slovenian},
    LanguageCode{"es", ELanguage::Spanish},       LanguageCode{"sv", ELanguage::Swedish},
    LanguageCode{"th", ELanguage::Thai},          LanguageCode{"tr", ELanguage::Turkish},
    LanguageCode{"uk", ELanguage::Ukrainian},     LanguageCode{"vi", ELanguage::Vietnamese},
};

// The first subtag that decides wins, so a script placed before the region overrules it:
// zh-Hant-CN is Traditional, zh-Hans-HK Simplified. Subtags that say nothing are passed over.
ELanguage ChineseVariant(const std::vector<std::string>& subtags) {
    for (const std::string& tag : subtags) {
        std::string t = Lower(tag);
        if (t == "hans" || t == "cn" || t == "sg" || t == "my") return ELanguage::ChineseSimplified;
        if (t == "hant" || t == "tw" || t == "hk" || t == "mo")
            return ELanguage::ChineseTraditional;
    }
    // A bare "zh" is written in Simplified characters, as most of its readers read it.
    return ELanguage::ChineseSimplified;
}

// True means that the opener was started or took the address, not that a page was shown.
bool SystemLauncher(const std::string& url) {
#if defined(__linux__)
    pid_t pid = 0;
    std::string program = "xdg-open";
    // The address is one argv entry and no shell parses it, so characters such as & or ; keep
    // their plain meaning. The list must end in a null pointer.
    std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    // The spawn call returns its error number instead of setting errno, hence strerror(error)
    // below.
    int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        Console::Error("could not start xdg-open to open " + url + ": " + std::strerror(error) +
                       "; install xdg-utils to open addresses in the browser");
        return false;
    }
    // The opener may outlive the call by a while; reap it off the main thread. Without a
    // thread to spare it stays unreaped until the game ends, which costs nothing but a
    // process-table entry.
    try {
        // The pid is captured by value because the detached thread may still run after this frame
        // is gone.
        std::thread([pid] {
            int status = 0;
            // A signal can interrupt the wait before the child has ended; only that case is tried
            // again.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
    }
    return true;
#else
    std::string why;
    if (!OpenWithDesktop(url, why)) {
        Console::Error("could not open " + url + ": " + why);
        return false;
    }
    return true;
#endif
}

// Only web addresses, and only ones that reach the opener as one plain argument.
bool IsWebAddress(std::string_view url, std::string& why) {
    size_t colon = url.find("://");
    std::string_view scheme =
        colon == std::string_view::npos ? std::string_view() : url.substr(0, colon);
    // Without "://" the scheme is empty and is refused here, so the colon + 3 below is never
    // computed from npos.
    if (!EqualsNoCase(scheme, "http") && !EqualsNoCase(scheme, "https")) {
        why = "only http and https addresses are opened";
        return false;
    }
    std::string_view rest = url.substr(colon + 3);
    if (rest.empty() || rest.front() == '/') {
        why = "the address names no host";
        return false;
    }
    for (char c : url) {
        // Compared unsigned, or the bytes of UTF-8 text would be negative where char is signed and
        // be taken for control characters.
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) {
            why = "the address contains a blank or a control character (escape it as %XX)";
            return false;
        }
    }
    return true;
}

}  // namespace

fs::path DataDirectory() {
    std::lock_guard lock(s_mutex);
    if (s_dataOverride.empty()) return DefaultDataDirectory();
    std::error_code ec;
    // Repeated on each call, so a folder deleted during the run comes back; one that already
    // exists is no error.
    fs::create_directories(s_dataOverride, ec);
    if (ec) {
        Console::Error("cannot create the data directory " + s_dataOverride.string() + ": " +
                       ec.message() + "; choose a writable folder with --data-dir");
    }
    return s_dataOverride;
}

void SetDataDirectory(fs::path directory) {
    std::lock_guard lock(s_mutex);
    s_dataOverride = std::move(directory);
}

void DataFileChanged(const fs::path& file) {
    DataFileListener listener;
    {
        std::lock_guard lock(s_mutex);
        // The local copy keeps the function alive even if the listener replaces itself while it
        // runs.
        listener = s_dataFileListener;
    }
    if (listener) listener(file);
}

DataFileListener SetDataFileListener(DataFileListener listener) {
    std::lock_guard lock(s_mutex);
    // Handing back the old listener lets a caller put it back later.
    return std::exchange(s_dataFileListener, std::move(listener));
}

void DataFileUnreadable(const fs::path& file, bool copyKept) {
    UnreadableFileListener listener;
    {
        std::lock_guard lock(s_mutex);
        listener = s_unreadableListener;
    }
    if (listener) listener(file, copyKept);
}

UnreadableFileListener SetUnreadableFileListener(UnreadableFileListener listener) {
    std::lock_guard lock(s_mutex);
    return std::exchange(s_unreadableListener, std::move(listener));
}

DataReloadListener::DataReloadListener(std::function<void()> reload) : m_reload(std::move(reload)) {
    std::lock_guard lock(s_mutex);
    // Appending keeps the list in order of construction, the order in which ReloadDataFiles calls.
    ReloadListeners().push_back(this);
}

DataReloadListener::~DataReloadListener() {
    std::lock_guard lock(s_mutex);
    std::erase(ReloadListeners(), this);
}

void ReloadDataFiles() {
    // A listener may make or drop listeners while it reloads: each one still alive when
    // its turn comes is called once, and none is called after it is gone.
    std::vector<DataReloadListener*> pending;
    {
        std::lock_guard lock(s_mutex);
        // These pointers may dangle once a listener has run, so each is only compared by address
        // until it is found in the live list again.
        pending = ReloadListeners();
    }
    for (DataReloadListener* listener : pending) {
        std::function<void()> reload;
        {
            std::lock_guard lock(s_mutex);
            if (std::find(ReloadListeners().begin(), ReloadListeners().end(), listener) ==
                ReloadListeners().end())
                continue;
            // Copied because the function may destroy its own listener, and m_reload with it,
            // while it is running.
            reload = listener->m_reload;
        }
        if (reload) reload();
    }
}

ELanguage LanguageFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier], or a BCP 47 tag: zh-Hant-TW.
    locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
    std::vector<std::string> parts;
    size_t begin = 0;
    // The <= makes even an empty name yield one part, so parts.front() is valid. "de_DE" gives
    // "de" (0 to 2) and "DE" (3 to 5), then begin is 6 and the loop ends.
    while (begin <= locale.size()) {
        size_t end = locale.find_first_of("_-", begin);
        if (end == std::string_view::npos) end = locale.size();
        parts.emplace_back(locale.substr(begin, end - begin));
        begin = end + 1;
    }
    std::string language = Lower(parts.front());
    if (language == "zh") return ChineseVariant({parts.begin() + 1, parts.end()});
    for (const LanguageCode& entry : kLanguageCodes)
        if (language == entry.code) return entry.language;
    // Reached by "C", "POSIX" and an empty name too. Outside Chinese the territory plays no part:
    // pt_BR matches on "pt" alone.
    return ELanguage::Unknown;
}

// Not an exact inverse of LanguageFromLocale: Chinese gives "zh", which reads back as
// ChineseSimplified.
std::string LanguageTag(ELanguage language) {
    if (language == ELanguage::Chinese) return "zh";
    if (language == ELanguage::ChineseSimplified) return "zh-Hans";
    if (language == ELanguage::ChineseTraditional) return "zh-Hant";
    for (const LanguageCode& entry : kLanguageCodes)
        if (entry.language == language) return entry.code;
    return {};
}

std::vector<ELanguage> DeviceLanguages() {
    std::vector<ELanguage> languages;
    // Keeps the first place of a repeated language: de_DE, de, en_US gives German, English.
    auto add = [&](ELanguage language) {
        if (language != ELanguage::Unknown &&
            std::find(languages.begin(), languages.end(), language) == languages.end())
            languages.push_back(language);
    };
    // The desktop's list is LANGUAGE and then the messages locale, the browser's
    // navigator.languages.
    for (const std::string& name : PreferredLocales()) add(LanguageFromLocale(name));
    if (languages.empty()) add(ELanguage::English);
    return languages;
}

ELanguage DeviceLanguage() {
    // The list is never empty, since English is added when nothing else was found.
    return DeviceLanguages().front();
}

bool OpenURL(std::string_view url) {
    std::string why;
    if (!IsWebAddress(url, why)) {
        Console::Error("refused to open \"" + std::string(url) + "\": " + why);
        return false;
    }
    UrlLauncher launcher;
    {
        std::lock_guard lock(s_mutex);
        launcher = s_launcher;
    }
    // The view need not end in a null character, which the opener's argument must.
    std::string address(url);
    return launcher ? launcher(address) : SystemLauncher(address);
}

UrlLauncher SetUrlLauncher(UrlLauncher launcher) {
    std::lock_guard lock(s_mutex);
    return std::exchange(s_launcher, std::move(launcher));
}

namespace {
std::optional<bool>& QuitsOnBackOverride() {
    static std::optional<bool> quits;
    return quits;
}
}  // namespace

#if !defined(__EMSCRIPTEN__)
// The browser's platform layer has its own (WebPlatform.cpp).
void Vibrate(const std::vector<int>& /*pattern*/) {}
#endif

bool QuitsOnBack() {
    // Tests whether an override is present, not its value: an override of false is returned as
    // false.
    if (QuitsOnBackOverride()) return *QuitsOnBackOverride();
#if defined(__EMSCRIPTEN__)
    return false;
#else
    return true;
#endif
}

void SetQuitsOnBack(std::optional<bool> quits) {
    QuitsOnBackOverride() = quits;
}

void BackFromFirstScreen(World& world) {
    if (QuitsOnBack()) {
        // Only asks the world to quit; the listener is not called in this case.
        world.RequestQuit();
        return;
    }
    BackListener listener;
    {
        std::lock_guard lock(s_mutex);
        listener = s_backListener;
    }
    if (listener) listener();
}

BackListener SetBackFromFirstScreenListener(BackListener listener) {
    std::lock_guard lock(s_mutex);
    return std::exchange(s_backListener, std::move(listener));
}

}  // namespace engine

#pragma once
// What the game asks of the device: where it may keep files, which language the player
// uses, and opening an address in the system browser.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/Language.h"

namespace engine {
class World;
}

namespace engine {

// The folder for files that outlive the program (progress, preferences), created if it
// is missing: the directory set with SetDataDirectory, else the user's per-application
// data folder (~/.local/share/Tapfall/tapfall on Linux).
std::filesystem::path DataDirectory();
// Overrides the data directory (the desktop's --data-dir, tests); empty restores the
// default. The shared preferences follow the change on their next use.
void SetDataDirectory(std::filesystem::path directory);

// Says that a file in the data directory was replaced or removed. Where the data directory
// is kept in memory and copied to lasting storage (the browser), this starts the copy;
// elsewhere the file is on disk already and nothing more happens. Every atomic writer of
// saved data calls it once its rename is done.
void DataFileChanged(const std::filesystem::path& file);
// What DataFileChanged passes the file to; the browser's platform layer sets it. Empty
// clears it. Returns the previous listener.
using DataFileListener = std::function<void(const std::filesystem::path& file)>;
DataFileListener SetDataFileListener(DataFileListener listener);

// Says that a file in the data directory could not be read (damaged, cut short, empty):
// the program goes on without what it held, and `copyKept` says whether a copy of it was
// kept beside it. Where the player sees no log (the browser), the platform tells them.
void DataFileUnreadable(const std::filesystem::path& file, bool copyKept);
// What DataFileUnreadable passes the file to; the browser's platform layer sets it. Empty
// clears it. Returns the previous listener.
using UnreadableFileListener =
    std::function<void(const std::filesystem::path& file, bool copyKept)>;
UnreadableFileListener SetUnreadableFileListener(UnreadableFileListener listener);

// Says that another program may have replaced files in the data directory: another tab of
// the page, a second game on the same folder. Every DataReloadListener alive reads what it
// keeps from those files again, in the order they were made. Call it on the main thread,
// between frames (the browser's platform layer does, when another tab has saved).
void ReloadDataFiles();

// While it lives, ReloadDataFiles calls its function. Neither copied nor moved: the
// registration is the object's own address.
class DataReloadListener {
public:
    explicit DataReloadListener(std::function<void()> reload);
    ~DataReloadListener();
    DataReloadListener(const DataReloadListener&) = delete;
    DataReloadListener& operator=(const DataReloadListener&) = delete;

private:
    friend void ReloadDataFiles();
    std::function<void()> m_reload;
};

// The device's languages, most preferred first: the preferred locales the system reports
// (on the desktop the LANGUAGE list, then the first set of LC_ALL, LC_MESSAGES and LANG; in
// the browser navigator.languages) that name a language of ELanguage, each once; English
// when none does. Chinese is Simplified unless the script (Hant) or the region (Taiwan,
// Hong Kong, Macau) says Traditional.
std::vector<ELanguage> DeviceLanguages();
// The first of them.
ELanguage DeviceLanguage();
// The language of one locale name: "de", "de_DE.UTF-8", "zh-Hant-TW", "pt_BR"; Unknown when
// it names no language of ELanguage (or is "C" or "POSIX").
ELanguage LanguageFromLocale(std::string_view locale);

// The language's tag as a web page or a locale names it ("de", "zh-Hant"); empty for
// Unknown.
std::string LanguageTag(ELanguage language);

// Vibrates the device where it can (the browser's navigator.vibrate, on a phone): the
// pattern is milliseconds of vibration and of pause in turn. Elsewhere it does nothing.
void Vibrate(const std::vector<int>& pattern);

// Opens an http or https address in the system browser, without a shell in between.
// Other schemes, blanks and control characters are refused with a logged error. Returns
// whether the address was handed on.
bool OpenURL(std::string_view url);
// Replaces what OpenURL hands valid addresses to (tests use one that records them); an
// empty launcher restores the system's. Returns the previous launcher.
using UrlLauncher = std::function<bool(const std::string& url)>;
UrlLauncher SetUrlLauncher(UrlLauncher launcher);

// Whether the program may end itself when the player goes back from its first screen: a
// desktop program may; a web page may not, since stopping it would leave the page frozen
// with no way on. An override (tests, a program pretending to be another platform)
// replaces the platform's answer; an empty one restores it.
bool QuitsOnBack();
void SetQuitsOnBack(std::optional<bool> quits);
// The player went back from the first screen, where nothing is left to close: the program
// ends where it may (QuitsOnBack); otherwise the listener hears of it (the browser's page
// then leaves itself when that Back came from its history). Returns the previous listener.
void BackFromFirstScreen(World& world);
using BackListener = std::function<void()>;
BackListener SetBackFromFirstScreenListener(BackListener listener);

}  // namespace engine

// The preference store's reader on arbitrary file content, through the real file: the
// store either loads the values or moves the file aside and starts empty, never throws,
// and a store that loaded writes a file that loads the same values again.

#include "engine/app/Preferences.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/app/AtomicFile.h"
#include "tests/fixtures/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// One private folder for the whole run, removed when the fuzzer ends.
const fs::path& Folder() {
    static const tapfall_test::TempFolder folder("fuzz-preferences");
    return folder.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path file = Folder() / engine::Preferences::kFileName;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(Folder(), error)) fs::remove(entry.path());
    engine::AtomicFile(file).Write(std::string_view(reinterpret_cast<const char*>(data), size));

    const engine::Preferences first(file);
    const bool loaded = fs::exists(file);  // a damaged file is moved aside
    if (!loaded) return 0;
    engine::Preferences written(file);
    if (!written.Save()) std::abort();
    const engine::Preferences again(file);
    if (!fs::exists(file)) std::abort();  // what the store wrote it must read
    if (first.HasKey("language") != again.HasKey("language") ||
        first.GetString("language") != again.GetString("language"))
        std::abort();
    return 0;
}

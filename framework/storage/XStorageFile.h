#pragma once
// The stored files on the disk: reading one whole, replacing one so that it holds either
// the old or the new text (engine::AtomicFile: symbolic links followed, the owner can
// always read and write the result), keeping a copy of one that cannot be read, and
// removing what killed writes left behind. Failures throw XStorageError with the path and
// the system's reason.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "framework/storage/XStorageError.h"

namespace Corvel {

class XStorageFile {
public:
    // How many copies of unreadable versions of one file are kept; the oldest go first.
    static constexpr size_t kKeptCopies = 10;

    // The whole file.
    static std::string Read(const std::filesystem::path& path);
    // Whether there is anything at the path (a link to nothing counts as nothing). Fails
    // when the system cannot tell, for example for a folder that may not be entered.
    static bool Exists(const std::filesystem::path& path);
    // Replaces the file's content whole; on failure the old content stays as it was.
    static void Write(const std::filesystem::path& path, std::string_view content);
    // Copies the file beside itself as NAME.unreadable-YYYYMMDD-HHMMSS (local time; -2, -3,
    // ... after it when that name is taken), removes the oldest such copies beyond
    // kKeptCopies, and returns the copy's path. Fails when no copy could be made.
    static std::filesystem::path KeepCopy(const std::filesystem::path& path);
    // Removes the temporary files that killed writes of this file left; returns how many.
    static size_t RemoveLeftovers(const std::filesystem::path& path);
};

}  // namespace Corvel

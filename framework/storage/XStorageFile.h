#pragma once
// The stored files on the disk: reading one whole, replacing one so that it holds either
// the old or the new text (engine::AtomicFile: symbolic links followed, the owner can
// always read and write the result), keeping a copy of one that cannot be read, removing
// what killed writes left behind, and keeping other programs' saves from coming between
// a read and the write that follows it. Failures throw XStorageError with the path and
// the system's reason.
//
// Only regular files are read (engine::RegularFile): a named pipe, a device or a folder
// at a file's path is refused without blocking, and so is a file larger than a stored
// record can be.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/resources/RegularFile.h"
#include "framework/storage/XStorageError.h"

namespace Corvel {

class XStorageFile {
public:
    // How many copies of unreadable versions of one file are kept; the oldest go first.
    static constexpr size_t kKeptCopies = 10;
    // A stored record is a few hundred bytes; anything near this is not one.
    static constexpr engine::FileKind kStoredFile{"save file", uint64_t{64} * 1024};
    // What is still copied aside when it cannot be read: a file even larger is not a
    // damaged record but something else put there, and is left for the player to move.
    static constexpr engine::FileKind kCopiedFile{"save file", uint64_t{1} << 30};

    // The whole file, within kStoredFile's limit.
    static std::string Read(const std::filesystem::path& path);
    // Whether there is anything at the path (a link to nothing counts as nothing). Fails
    // when the system cannot tell, for example for a folder that may not be entered.
    static bool Exists(const std::filesystem::path& path);
    // Replaces the file's content whole; on failure the old content stays as it was.
    static void Write(const std::filesystem::path& path, std::string_view content);

    struct KeptCopy {
        std::filesystem::path path;
        bool isNew = true;  // false: a copy of this very content was there already
    };
    // Copies the file beside itself as NAME.unreadable-YYYYMMDD-HHMMSS-HASH (local time;
    // HASH, 16 hexadecimal digits, of the content), unless a copy of the same content is
    // there already: then that one is the copy and nothing is written, so a damaged file
    // met at every start is kept once. Removes the oldest copies beyond kKeptCopies. The
    // file is copied in pieces, never held whole. Fails when no copy could be made.
    static KeptCopy KeepCopy(const std::filesystem::path& path);
    // Removes the temporary files that killed writes of this file, and killed copies of it,
    // left; returns how many.
    static size_t RemoveLeftovers(const std::filesystem::path& path);

    // While it lives, no other FolderLock of the same folder is held, in this process or
    // another: a read and the write it leads to are one step for every program that saves
    // into the folder. A folder that cannot be locked (some file systems, the browser's)
    // is not locked; one held far longer than a save takes is given up on after a while.
    class FolderLock {
    public:
        explicit FolderLock(const std::filesystem::path& file);
        ~FolderLock();
        FolderLock(const FolderLock&) = delete;
        FolderLock& operator=(const FolderLock&) = delete;

    private:
        int m_fd = -1;
    };
};

}  // namespace Corvel

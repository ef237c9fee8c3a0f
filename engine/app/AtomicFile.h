#pragma once
// Replacing a file whole, so that a crash, a kill or a full disk leaves either the old
// content or the new one, never a part of either:
//
//   engine::AtomicFile(dir / "data").Write(text);   // throws AtomicFileError
//
// The content goes to a temporary file beside the target (".data.tmp-XXXXXX", so it is on
// the same file system and hidden), is flushed to the disk, and is renamed over the target;
// then the folder is flushed, or the rename itself could be lost in a power cut. Last, the
// platform hears of it (DataFileChanged): in the browser that copies the file to storage
// that outlasts the page.
//
// A symbolic link is followed: the file it points at is replaced and the link stays.
// Only a regular file is replaced: a named pipe, a device or a folder at the target is
// refused, so that a link to /dev/zero never has the device itself replaced.
// The new file is always readable and writable by its owner: it keeps the mode of the
// file it replaces with owner read and write added, and a new file gets 0600 (saves and
// preferences are the player's own).
//
// A write killed midway leaves its temporary file behind. Every write, and RemoveLeftovers,
// removes those of the same target; a write in progress holds a lock on its own
// temporary file, so another process's cleaning never takes it away.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string_view>

namespace engine {

class AtomicFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path file) : m_file(std::move(file)) {}

    const std::filesystem::path& File() const { return m_file; }
    // The file the content goes to: File(), or the end of its chain of symbolic links.
    // Throws AtomicFileError when the links go round in a loop.
    std::filesystem::path Target() const;

    // Replaces the target's content. A failure throws AtomicFileError naming the file, the
    // step that failed and the system's reason; the old content is then untouched and no
    // temporary file is left.
    void Write(std::string_view content) const;
    // The same, with the content in pieces: next() gives one after the other and an empty
    // one at the end, so a large file is copied without holding it whole. An exception
    // from next() fails the write as above and is passed on.
    void WriteFrom(const std::function<std::string_view()>& next) const;

    // Removes the temporary files that killed writes of this target left, and returns how
    // many went. Quiet: one that cannot be removed now is tried again next time.
    size_t RemoveLeftovers() const;
    // Removes, in folder, the temporary files that killed writes of any target whose name
    // ofTarget accepts left; returns how many went. For files written under names that
    // change (a stamp in the name), whose writer cannot name each one.
    static size_t RemoveLeftoversIn(const std::filesystem::path& folder,
                                    const std::function<bool(std::string_view name)>& ofTarget);

    // Makes the write fail at the named step ("open", "write", "sync", "rename") when the
    // function returns true for it; for tests of failures the disk will not produce.
    void SetFault(std::function<bool(std::string_view step)> fault) { m_fault = std::move(fault); }

private:
    bool Fails(std::string_view step) const { return m_fault && m_fault(step); }

    std::filesystem::path m_file;
    std::function<bool(std::string_view)> m_fault;
};

}  // namespace engine

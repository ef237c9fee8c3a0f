#pragma once
// Reading a file that comes from outside the program (a save, the preferences, a level, a
// language table, a picture) without trusting what is at its path:
//
//   std::string text = engine::RegularFile::ReadAll(path, {"level", 4 << 20});
//
// Only a regular file is read. A named pipe would block the open until a writer comes, a
// device such as /dev/zero never ends, a folder has no content: each is refused, naming
// what it is, before and without any blocking open. What is read is capped at the limit
// of its kind of file, so a file far too large (or one that grows while it is read) is
// refused with a message naming the kind and its limit, and memory never grows past it.
// Failures throw RegularFileError, whose message names the kind of file and the path.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// What a caller reads: its name in messages ("save file") and the most bytes such a file
// may hold.
struct FileKind {
    std::string_view name;
    uint64_t maxBytes;
};

class RegularFileError : public std::runtime_error {
public:
    RegularFileError(const std::string& message, std::string reason, int systemError)
        : std::runtime_error(message), m_reason(std::move(reason)), m_systemError(systemError) {}
    // What is wrong without the kind and the path, for a message that names them its own
    // way: "it is a named pipe (FIFO), not a regular file".
    const std::string& Reason() const { return m_reason; }
    // The errno of the failed call; 0 when the system saw no failure (a FIFO, a file too
    // large).
    int SystemError() const { return m_systemError; }

private:
    std::string m_reason;
    int m_systemError;
};

class RegularFile {
public:
    // Opens the file at path (symbolic links followed) for reading. Throws when there is
    // nothing there, it cannot be opened, it is not a regular file or it is already larger
    // than the kind's limit.
    RegularFile(const std::filesystem::path& path, FileKind kind);
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&&) = delete;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // The whole file at path, within the kind's limit.
    static std::string ReadAll(const std::filesystem::path& path, FileKind kind);

    // The size the file had when it was opened.
    uint64_t Size() const { return m_size; }
    // Up to size bytes into buffer; 0 at the end. Throws on a failed read and when the
    // file, read so far, has gone past the kind's limit.
    size_t Read(char* buffer, size_t size);
    // The rest of the file.
    std::string ReadAll();
    // Back to the start, to read the same file again.
    void Rewind();

    // "is a named pipe (FIFO)" for a stat mode that is not a regular file's.
    static std::string_view Describe(unsigned mode);

private:
    [[noreturn]] void Fail(const std::string& what, int error) const;
    [[noreturn]] void FailSystem() const;  // with errno's reason

    std::filesystem::path m_path;
    FileKind m_kind;
    int m_fd = -1;
    uint64_t m_size = 0;
    uint64_t m_read = 0;
};

}  // namespace engine

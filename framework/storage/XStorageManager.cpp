/*
 * Handles what a read of a stored file could not deliver: the file is copied aside, or barred from
 * being written when the copy fails. The ReadFile template calls both report methods, one from its
 * catch block, the other after a decode that left values absent. They share two tables keyed by
 * file name: m_keptUnwritten, which Write and Update consult before saving, and m_reported, which
 * keeps a repeated failure out of the log. The key check and the path lookup those templates rely
 * on are here too.
 */
#include "framework/storage/XStorageManager.h"

#include "engine/app/Platform.h"
#include "engine/core/Format.h"

namespace Corvel {

XStorageManager::XStorageManager() : m_encryptKey(DefaultStorageKey()) {}

void XStorageManager::SetEncryptKey(const std::string& key) {
    size_t characters = 0;
    bool ascii = true;
    for (unsigned char c : key) {
        // UTF-8 continuation bytes (10xxxxxx) are not counted, so the log gives characters, not
        // bytes: 31 ASCII letters and one two-byte character are 33 bytes but count as 32, and
        // only the ascii flag rejects them.
        if ((c & 0xC0) != 0x80) ++characters;
        ascii = ascii && c < 0x80;
    }
    // A non-ASCII character makes the key longer than 32 bytes, which the cipher refuses:
    // accepting it would make every later Read and Write fail.
    if (characters != 32 || !ascii) {
        XLog::Error(
            "Set EncryptKey rejected: a key is exactly 32 ASCII characters, this one has {0} "
            "characters{1}. The key is unchanged.",
            characters, ascii ? "" : " and some are not ASCII");
        return;
    }
    m_encryptKey = key;
}

std::filesystem::path XStorageManager::GetFileFullPath(const std::string& fileName) const {
    // Unless told otherwise, files live in the application's persistent data directory.
    return (m_dataDirectory.empty() ? engine::DataDirectory() : m_dataDirectory) / fileName;
}

void XStorageManager::ReportUnreadable(const std::string& fileName,
                                       const std::filesystem::path& file,
                                       const std::string& because) {
    std::string message;
    try {
        const XStorageFile::KeptCopy copy = XStorageFile::KeepCopy(file);
        message =
            engine::Format("Read fileName : {0} error. Because {1}. A copy of {2} is {3} as {4}.",
                           fileName, because, file.string(), copy.isNew ? "kept" : "already kept",
                           copy.path.filename().string());
    } catch (const std::exception& e) {
        // Set before the repeat test below, so the bar on writing holds even when nothing is
        // logged.
        m_keptUnwritten.insert(fileName);
        // Most often the copy fails for the very reason the read did: said once.
        const std::string why =
            because == e.what() ? std::string() : std::string(" (") + e.what() + ")";
        message = engine::Format(
            "Read fileName : {0} error. Because {1}. {2} cannot be copied aside either{3}, so "
            "nothing is saved over it until it can be read again, to keep what it holds (it is "
            "tried again at each save); make it readable or move it away.",
            fileName, because, file.string(), why);
    }
    // The same failure of the same file is said once, whether or not its copy is new.
    std::string& said = m_reported[fileName];
    if (said == because) return;
    said = because;
    XLog::Error("{0}", message);
}

// A failed copy is caught here: if it escaped, ReadFile's handler would report the file as
// unreadable and return no record, although the record was decoded.
void XStorageManager::ReportIncomplete(const std::string& fileName,
                                       const std::filesystem::path& file,
                                       const std::vector<std::string>& absent) {
    std::string names;
    // One name stands alone, two give "a and b", three give "a, b and c".
    for (size_t i = 0; i < absent.size(); ++i)
        names += (i == 0 ? "" : i + 1 == absent.size() ? " and " : ", ") + absent[i];
    std::string message;
    try {
        const XStorageFile::KeptCopy copy = XStorageFile::KeepCopy(file);
        message = engine::Format(
            "Read fileName : {0}: the record has no {1}, which is read as its default. A copy of "
            "{2} is {3} as {4} before it is saved over.",
            fileName, names, file.string(), copy.isNew ? "kept" : "already kept",
            copy.path.filename().string());
    } catch (const std::exception& e) {
        m_keptUnwritten.insert(fileName);
        message = engine::Format(
            "Read fileName : {0}: the record has no {1}, which is read as its default, and {2} "
            "cannot be copied aside ({3}), so nothing is saved over it until a copy can be "
            "made; make its folder writable.",
            fileName, names, file.string(), e.what());
    }
    // The slot is shared with ReportUnreadable and holds just the last failure: a file failing one
    // way, then the other, then the first way again is logged three times.
    std::string& said = m_reported[fileName];
    if (said == "no " + names) return;
    said = "no " + names;
    XLog::Error("{0}", message);
}

}  // namespace Corvel

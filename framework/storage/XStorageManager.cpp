#include "framework/storage/XStorageManager.h"

#include "engine/app/Platform.h"

namespace Corvel {

XStorageManager::XStorageManager() : m_encryptKey(DefaultStorageKey()) {}

void XStorageManager::SetEncryptKey(const std::string& key) {
    size_t characters = 0;
    bool ascii = true;
    for (unsigned char c : key) {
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

void XStorageManager::KeepUnreadable(const std::string& fileName) const {
    std::error_code error;
    const std::filesystem::path file = GetFileFullPath(fileName);
    const std::filesystem::path copy = file.string() + ".unreadable";
    if (std::filesystem::exists(copy, error))
        return;  // the first unreadable version is the one worth keeping
    std::filesystem::copy_file(file, copy, error);
    // Quiet when it works: the read's own error already says the file is unreadable.
    if (error)
        XLog::Error("could not keep a copy of the unreadable {0} as {1}: {2}", file.string(),
                    copy.string(), error.message());
}

bool XStorageManager::IsFileExist(const std::string& fileName) const {
    std::error_code error;
    return std::filesystem::exists(GetFileFullPath(fileName), error);
}

std::string XStorageManager::ReadFile(const std::string& fileName, bool isEncryption) const {
    const std::string content = ReadWholeFile(GetFileFullPath(fileName));
    const std::string_view text = XStorageCodec::SkipByteOrderMark(content);
    return isEncryption ? Decrypt(text) : UTF8ByteArrayToString(text);
}

void XStorageManager::WriteFile(const std::string& fileName, const std::string& text,
                                bool isEncryption) const {
    WriteFileAtomically(GetFileFullPath(fileName), isEncryption ? Encrypt(text) : text);
}

}  // namespace Corvel

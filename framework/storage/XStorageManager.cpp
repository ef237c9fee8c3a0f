#include "framework/storage/XStorageManager.h"

#include "engine/app/Platform.h"
#include "framework/storage/XStorageFile.h"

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

void XStorageManager::ReportUnreadable(const std::string& fileName, const std::string& because) {
    const std::filesystem::path file = GetFileFullPath(fileName);
    try {
        const std::filesystem::path copy = XStorageFile::KeepCopy(file);
        XLog::Error("Read fileName : {0} error. Because {1}. A copy of {2} is kept as {3}.",
                    fileName, because, file.string(), copy.filename().string());
    } catch (const std::exception& e) {
        m_keptUnwritten.insert(fileName);
        XLog::Error(
            "Read fileName : {0} error. Because {1}. {2} cannot be copied aside either ({3}), so "
            "nothing is saved to it in this run, to keep what it holds; make it readable or "
            "move it away, then start again.",
            fileName, because, file.string(), e.what());
    }
}

void XStorageManager::RemoveLeftovers(const std::string& fileName) const {
    XStorageFile::RemoveLeftovers(GetFileFullPath(fileName));
}

bool XStorageManager::IsFileExist(const std::string& fileName) const {
    return XStorageFile::Exists(GetFileFullPath(fileName));
}

std::string XStorageManager::ReadFile(const std::string& fileName, bool isEncryption) const {
    const std::string content = XStorageFile::Read(GetFileFullPath(fileName));
    const std::string_view text = XStorageCodec::SkipByteOrderMark(content);
    return isEncryption ? Decrypt(text) : UTF8ByteArrayToString(text);
}

void XStorageManager::WriteFile(const std::string& fileName, const std::string& text,
                                bool isEncryption) const {
    XStorageFile::Write(GetFileFullPath(fileName), isEncryption ? Encrypt(text) : text);
}

}  // namespace Corvel

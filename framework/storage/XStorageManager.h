#pragma once
// The persistence service: one record per named file in the persistent data directory,
// as an XML document, optionally enciphered and carried as Base64 text.
//
//   storage.Write(data, "data", true);
//   std::optional<XGameData> read = storage.Read<XGameData>("data", true);
//
// Failures are logged at error level and never reach the caller: a failed Read gives no
// record, a failed Write leaves the previous file as it was (files are replaced whole).
// Nothing a player saved is lost on the way: an unreadable file is copied aside before
// anything replaces it, and one that cannot even be copied is not written over at all.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/core/TypeName.h"
#include "framework/core/XManager.h"
#include "framework/log/XLog.h"
#include "framework/storage/XStorageCodec.h"
#include "framework/storage/XStorageData.h"

namespace Corvel {

class XStorageManager : public XManager {
public:
    // The key comes from the build setting.
    XStorageManager();

    // Serialises the record as the declared type T. Does nothing for a file that Read
    // found but could not copy aside: writing would destroy the only copy of it.
    template <XStorageRecord T>
    void Write(const T& data, const std::string& fileName, bool isEncryption) {
        if (m_keptUnwritten.count(fileName)) return;  // Read said so, once
        try {
            WriteFile(fileName, SerializeObject(data), isEncryption);
        } catch (const std::exception& e) {
            XLog::Error("Write {0} error, Because {1}!", fileName,
                        engine::SimpleTypeName(typeid(e)) + ": " + e.what());
        }
    }

    // The record, or nothing when the file is missing (not logged) or cannot be read.
    // Every unreadable version is copied aside first (KeepUnreadable), so the next Write,
    // which replaces it, cannot destroy progress that another key or a repair could still
    // read. Temporary files that killed writes left are removed here, at start-up.
    template <XStorageRecord T>
    std::optional<T> Read(const std::string& fileName, bool isEncryption) {
        try {
            RemoveLeftovers(fileName);
            if (!IsFileExist(fileName)) return std::nullopt;
            return DeserializeObject<T>(ReadFile(fileName, isEncryption));
        } catch (const std::exception& e) {
            ReportUnreadable(fileName, e.what());
            return std::nullopt;
        }
    }

    const std::string& EncryptKey() const { return m_encryptKey; }
    // Accepts exactly 32 ASCII characters; anything else is logged (without the key) and
    // the key stays as it was.
    void SetEncryptKey(const std::string& key);

    // The folder the files live in. It must be set before the first Read or Write.
    void SetDataDirectory(std::filesystem::path directory) {
        m_dataDirectory = std::move(directory);
    }
    const std::filesystem::path& DataDirectory() const { return m_dataDirectory; }

private:
    // Logs the failed read in one line, with where the file's copy went; when no copy can
    // be made, the file is kept from every later Write of this run, and the line says so.
    void ReportUnreadable(const std::string& fileName, const std::string& because);
    void RemoveLeftovers(const std::string& fileName) const;
    std::filesystem::path GetFileFullPath(const std::string& fileName) const;
    // Fails when the system cannot tell, so a file that is there but out of reach is not
    // taken for a first start and written over.
    bool IsFileExist(const std::string& fileName) const;
    // The file's text, deciphered when isEncryption is true.
    std::string ReadFile(const std::string& fileName, bool isEncryption) const;
    // Replaces the file whole, so a failure midway keeps the previous one.
    void WriteFile(const std::string& fileName, const std::string& text, bool isEncryption) const;

    template <XStorageRecord T>
    static std::string SerializeObject(const T& data) {
        return UTF8ByteArrayToString(XStorageCodec::SerializeObject(data));
    }
    template <XStorageRecord T>
    static T DeserializeObject(const std::string& text) {
        return XStorageCodec::DeserializeObject<T>(StringToUTF8ByteArray(text));
    }
    static std::string UTF8ByteArrayToString(std::string_view bytes) {
        return XStorageCodec::UTF8ByteArrayToString(bytes);
    }
    static std::string StringToUTF8ByteArray(std::string_view text) {
        return XStorageCodec::StringToUTF8ByteArray(text);
    }
    std::string Encrypt(std::string_view text) const {
        return XStorageCodec::Encrypt(text, m_encryptKey);
    }
    std::string Decrypt(std::string_view text) const {
        return XStorageCodec::Decrypt(text, m_encryptKey);
    }

    std::string m_encryptKey;
    std::filesystem::path m_dataDirectory;
    // Files that could neither be read nor copied: this run does not write them.
    std::set<std::string> m_keptUnwritten;
};

}  // namespace Corvel

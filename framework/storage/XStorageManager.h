#pragma once
// The persistence service: one record per named file in the persistent data directory,
// as an XML document, optionally enciphered and carried as Base64 text.
//
//   storage.Write(data, "data", true);
//   std::optional<XGameData> read = storage.Read<XGameData>("data", true);
//   storage.Update<XGameData>("data", true, [&](const std::optional<XGameData>& stored) {
//       return data.MergedWith(stored);   // what another program saved meanwhile counts
//   });
//
// Failures are logged at error level and never reach the caller: a failed Read gives no
// record, a failed Write leaves the previous file as it was (files are replaced whole).
// Nothing a player saved is lost on the way: an unreadable file is copied aside before
// anything replaces it, and one that cannot even be copied is not written over until a
// later read of it works (it is read again before each save: the failure may have been
// the moment's, as with too many files open).
//
// The format is XStorageCodec's and the disk XStorageFile's; the manager adds the data
// directory, the key, the logging and the copies. The save-file tool and the fuzz target
// go through the same two (EncodeFile, DecodeFile), so what they check is what the game
// reads and writes.

#include <concepts>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/TypeName.h"
#include "framework/core/XManager.h"
#include "framework/log/XLog.h"
#include "framework/storage/XStorageCodec.h"
#include "framework/storage/XStorageData.h"
#include "framework/storage/XStorageFile.h"

namespace Corvel {

class XStorageManager : public XManager {
public:
    // The key comes from the build setting.
    XStorageManager();

    // Serialises the record as the declared type T, replacing the file whatever it holds.
    // A file that Read found but could neither read nor copy aside is read again first,
    // and left alone while that still fails: writing would destroy the only copy of it.
    template <XStorageRecord T>
    void Write(const T& data, const std::string& fileName, bool isEncryption) {
        const std::filesystem::path file = GetFileFullPath(fileName);
        if (m_keptUnwritten.erase(fileName)) {
            ReadFile<T>(fileName, file, isEncryption);
            if (m_keptUnwritten.count(fileName)) return;  // still out of reach
        }
        WriteFile(fileName, file, data, isEncryption);
    }

    // The record, or nothing when the file is missing (not logged) or cannot be read.
    // Every unreadable version is copied aside first (one copy per distinct content), so
    // the next Write, which replaces it, cannot destroy progress that another key or a
    // repair could still read. Temporary files that killed writes left are removed here,
    // at start-up.
    template <XStorageRecord T>
    std::optional<T> Read(const std::string& fileName, bool isEncryption) {
        const std::filesystem::path file = GetFileFullPath(fileName);
        XStorageFile::RemoveLeftovers(file);
        return ReadFile<T>(fileName, file, isEncryption);
    }

    // Saves what merge(stored) returns, stored being the record the file holds now
    // (nothing when there is none or it cannot be read, which is then logged and copied
    // as by Read). Another program saving through Update on the same folder cannot come
    // between the reading and the writing, so what it saved is always seen. Returns
    // whether the record was written; merge is not called when the file is kept from
    // writing.
    template <XStorageRecord T, class Merge>
    requires std::invocable < Merge&, const std::optional<T>
    & > bool Update(const std::string& fileName, bool isEncryption, Merge&& merge) {
        // Read again below whatever an earlier read found.
        m_keptUnwritten.erase(fileName);
        const std::filesystem::path file = GetFileFullPath(fileName);
        const XStorageFile::FolderLock lock(file);
        const std::optional<T> stored = ReadFile<T>(fileName, file, isEncryption);
        if (m_keptUnwritten.count(fileName)) return false;  // unreadable and uncopiable
        const T data = merge(stored);
        return WriteFile(fileName, file, data, isEncryption);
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
    std::filesystem::path GetFileFullPath(const std::string& fileName) const;

    // The one read of a stored file: the disk's bytes, then the format.
    template <XStorageRecord T>
    std::optional<T> ReadFile(const std::string& fileName, const std::filesystem::path& file,
                              bool isEncryption) {
        try {
            // A file that is there but out of reach is not taken for a first start.
            if (!XStorageFile::Exists(file)) return std::nullopt;
            std::vector<std::string> absent;
            T record = XStorageCodec::DecodeFile<T>(XStorageFile::Read(file), isEncryption,
                                                    m_encryptKey, &absent);
            if (!absent.empty()) ReportIncomplete(fileName, file, absent);
            return record;
        } catch (const std::exception& e) {
            ReportUnreadable(fileName, file, e.what());
            return std::nullopt;
        }
    }

    // The one write: the format, then the disk. Failures are logged, never thrown.
    template <XStorageRecord T>
    bool WriteFile(const std::string& fileName, const std::filesystem::path& file, const T& data,
                   bool isEncryption) {
        try {
            XStorageFile::Write(file, XStorageCodec::EncodeFile(data, isEncryption, m_encryptKey));
            return true;
        } catch (const std::exception& e) {
            XLog::Error("Write {0} error, Because {1}!", fileName,
                        engine::SimpleTypeName(typeid(e)) + ": " + e.what());
            return false;
        }
    }

    // Logs the failed read in one line, with where the file's copy is; when no copy can be
    // made, the file is kept from being written until a read works, and the line says so.
    // The same failure read again is not logged again.
    void ReportUnreadable(const std::string& fileName, const std::filesystem::path& file,
                          const std::string& because);
    // A record without a value this game always writes is read with the default for it,
    // which the next save writes over the stored file: whatever wrote it, a copy is kept
    // first, as for an unreadable file (and when none can be made, it is not written over).
    void ReportIncomplete(const std::string& fileName, const std::filesystem::path& file,
                          const std::vector<std::string>& absent);

    std::string m_encryptKey;
    std::filesystem::path m_dataDirectory;
    // Files that could neither be read nor copied at their last read: not written over.
    std::set<std::string> m_keptUnwritten;
    // What was wrong with each file when it was last logged.
    std::map<std::string, std::string> m_reported;
};

}  // namespace Corvel

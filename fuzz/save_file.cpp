// The stored-file reader on arbitrary bytes: every input either reads as a record or fails
// with XStorageError, and the enciphered path agrees with the plain one.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/storage/XStorageCodec.h"
#include "game/model/XGameData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Corvel::XStorageCodec;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string& key = Corvel::DefaultStorageKey();
    try {
        XStorageCodec::DecodeFile<XGameData>(bytes, true, key);
    } catch (const Corvel::XStorageError&) {
    }
    bool plainRead = false;
    XGameData plain;
    try {
        plain = XStorageCodec::DecodeFile<XGameData>(bytes, false, key);
        plainRead = true;
    } catch (const Corvel::XStorageError&) {
    }
    // The same document through the cipher and Base64 must read the same.
    try {
        const XGameData viaCipher = XStorageCodec::DecodeFile<XGameData>(
            XStorageCodec::Encrypt(XStorageCodec::SkipByteOrderMark(bytes), key), true, key);
        if (!plainRead || viaCipher.LevelId != plain.LevelId ||
            viaCipher.IsOpenSound != plain.IsOpenSound) {
            std::abort();
        }
    } catch (const Corvel::XStorageError&) {
        if (plainRead) std::abort();
    }
    return 0;
}

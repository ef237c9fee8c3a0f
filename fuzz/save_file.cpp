// The stored-file reader on arbitrary bytes, through the very calls the game, the
// save-file tool and the storage manager make (XStorageCodec::DecodeFile and EncodeFile):
// every input either reads as a record or fails with XStorageError, the enciphered path
// agrees with the plain one, and a record read is written back as a file that reads the
// same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/storage/XStorageCodec.h"
#include "game/model/XGameData.h"

namespace {

bool Same(const XGameData& a, const XGameData& b) {
    return a.LevelId == b.LevelId && a.IsOpenSound == b.IsOpenSound;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Corvel::XStorageCodec;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string& key = Corvel::DefaultStorageKey();
    try {
        const XGameData read = XStorageCodec::DecodeFile<XGameData>(bytes, true, key);
        if (!Same(XStorageCodec::DecodeFile<XGameData>(XStorageCodec::EncodeFile(read, true, key),
                                                       true, key),
                  read))
            std::abort();
    } catch (const Corvel::XStorageError&) {
    }
    bool plainRead = false;
    XGameData plain;
    try {
        plain = XStorageCodec::DecodeFile<XGameData>(bytes, false, key);
        plainRead = true;
    } catch (const Corvel::XStorageError&) {
    }
    if (plainRead && !Same(XStorageCodec::DecodeFile<XGameData>(
                               XStorageCodec::EncodeFile(plain, false, key), false, key),
                           plain))
        std::abort();
    // The same document through the cipher and Base64 must read the same.
    try {
        const XGameData viaCipher = XStorageCodec::DecodeFile<XGameData>(
            XStorageCodec::Encrypt(XStorageCodec::SkipByteOrderMark(bytes), key), true, key);
        if (!plainRead || !Same(viaCipher, plain)) std::abort();
    } catch (const Corvel::XStorageError&) {
        if (plainRead) std::abort();
    }
    return 0;
}

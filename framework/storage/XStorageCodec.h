#pragma once
// The stored file's format, from record to file text and back, without any file access:
// the XML document (UTF-8 with its leading mark), AES-256-ECB with PKCS#7 padding, and
// single-line standard Base64. The storage manager, the save-file tool and the fuzz target
// share it; reading and writing the files themselves is XStorageFile's. Every failure
// throws XStorageError with a message that says what is wrong.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/TypeName.h"
#include "framework/storage/XStorageData.h"
#include "framework/storage/XStorageError.h"

namespace Corvel {

// The key this build was configured with (the TAPFALL_STORAGE_KEY build setting).
const std::string& DefaultStorageKey();

class XStorageCodec {
public:
    // One child element of the root: its name and its text, or no text when it holds
    // elements of its own (then it cannot be a stored value).
    struct Element {
        std::string name;
        std::string text;
        bool simple = true;
    };

    // Text (its UTF-8 bytes) -> AES -> Base64.
    static std::string Encrypt(std::string_view text, std::string_view key);
    // Base64 -> AES with the padding checked -> text, with invalid UTF-8 replaced.
    static std::string Decrypt(std::string_view base64, std::string_view key);

    // Bytes as UTF-8 text: every invalid sequence becomes U+FFFD; a leading mark stays.
    static std::string UTF8ByteArrayToString(std::string_view bytes);
    // Text to its UTF-8 bytes (the text already is), kept for symmetry with the step above.
    static std::string StringToUTF8ByteArray(std::string_view text) { return std::string(text); }
    // Drops a leading EF BB BF, as a text reader does when it opens the file.
    static std::string_view SkipByteOrderMark(std::string_view text);

    // The exact document: mark, declaration, root with the two schema namespace
    // declarations, one element per value, no whitespace anywhere.
    static std::string WriteDocument(std::string_view rootName, const std::vector<Element>& values);
    // The root's child elements in document order. Fails when the bytes are not one XML
    // document or its root is not rootName.
    static std::vector<Element> ReadDocument(std::string_view bytes, std::string_view rootName);

    static std::string ValueText(int32_t value);
    static std::string ValueText(bool value);
    static std::string ValueText(const std::string& value);
    // The lexical forms the schema types allow: blanks around integers and booleans,
    // "1"/"0" as booleans. Anything else fails, naming the element.
    static void ParseValue(const Element& element, int32_t& out);
    static void ParseValue(const Element& element, bool& out);
    static void ParseValue(const Element& element, std::string& out);

    template <XStorageRecord T>
    static std::string SerializeObject(const T& record) {
        std::vector<Element> values;
        VisitStorageFields<T>(record, [&](const char* name, const auto& value) {
            values.push_back({name, ValueText(value), true});
        });
        return WriteDocument(engine::TypeName<T>(), values);
    }

    // A record made by T's constructor with every value whose element is present set;
    // unknown elements are ignored, and of repeated ones the first counts. A root that
    // holds none of T's values at all is refused: it was written by something else (or
    // with other names), and reading it as a fresh record would let the next save
    // replace it with nothing kept. `absent`, when given, receives the names of T's values
    // the document lacks.
    template <XStorageRecord T>
    static T DeserializeObject(std::string_view text, std::vector<std::string>* absent = nullptr) {
        const std::vector<Element> elements = ReadDocument(text, engine::TypeName<T>());
        T record;
        bool known = false;
        VisitStorageFields<T>(record, [&](const char* name, auto& value) {
            for (const Element& e : elements) {
                if (e.name == name) {
                    ParseValue(e, value);
                    known = true;
                    return;
                }
            }
            if (absent) absent->push_back(name);
        });
        if (!known) ThrowNoKnownValue(engine::TypeName<T>(), FieldNames<T>(), elements);
        return record;
    }

    // The whole file text for a record: the document, decoded as UTF-8 text, then
    // enciphered when isEncryption is true. The one way a record becomes a file.
    template <XStorageRecord T>
    static std::string EncodeFile(const T& record, bool isEncryption, std::string_view key) {
        const std::string text = UTF8ByteArrayToString(SerializeObject(record));
        return isEncryption ? Encrypt(text, key) : text;
    }

    // The record in a whole file text: a leading mark skipped, deciphered when
    // isEncryption is true (else decoded as UTF-8 text), and read as a document. The one
    // way a file becomes a record; fails with XStorageError saying what is wrong.
    template <XStorageRecord T>
    static T DecodeFile(std::string_view fileText, bool isEncryption, std::string_view key,
                        std::vector<std::string>* absent = nullptr) {
        const std::string_view text = SkipByteOrderMark(fileText);
        const std::string plain = isEncryption ? Decrypt(text, key) : UTF8ByteArrayToString(text);
        return DeserializeObject<T>(StringToUTF8ByteArray(plain), absent);
    }

private:
    template <XStorageRecord T>
    static std::vector<std::string> FieldNames() {
        std::vector<std::string> names;
        T record;
        VisitStorageFields<T>(record,
                              [&](const char* name, const auto&) { names.push_back(name); });
        return names;
    }
    [[noreturn]] static void ThrowNoKnownValue(std::string_view rootName,
                                               const std::vector<std::string>& fields,
                                               const std::vector<Element>& elements);
};

}  // namespace Corvel

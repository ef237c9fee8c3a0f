/*
 * Turns records into file text and back, one layer at a time. Going out, the header's templates
 * make each field text with ValueText, WriteDocument builds the XML, and Encrypt pads, enciphers
 * and Base64-encodes it. Coming in, Decrypt undoes those layers in reverse, ReadDocument lists the
 * root's child elements, and ParseValue turns their text into field values. Each layer checks its
 * input before the next one relies on it, and reports a failure by throwing XStorageError. Nothing
 * is kept between calls except the default key, which is built once.
 */
#include "framework/storage/XStorageCodec.h"

#include <mbedtls/aes.h>
#include <mbedtls/base64.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <pugixml.hpp>

#include "engine/core/Format.h"

namespace Corvel {

#ifndef TAPFALL_STORAGE_KEY
#error "TAPFALL_STORAGE_KEY (the build setting with the storage key) is not defined"
#endif
// sizeof a string literal counts its terminating zero, so 32 characters give 33.
static_assert(sizeof(TAPFALL_STORAGE_KEY) == 33,
              "TAPFALL_STORAGE_KEY must be exactly 32 ASCII characters");

const std::string& DefaultStorageKey() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::string key = TAPFALL_STORAGE_KEY;
    return key;
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr size_t kKeyBytes = 32;
constexpr size_t kBlockBytes = 16;

// A short, printable rendering of outside text for an error message.
std::string Quote(std::string_view text) {
    // Works byte by byte: a quote, a backslash, a control byte or any byte from 0x7F up becomes
    // \xNN, so a letter a followed by a line feed gives "a\x0A". After 40 bytes the rest is cut to
    // "...".
    std::string out = "\"";
    size_t shown = 0;
    // The unsigned type matters for the %02X below: a signed 0xEF would be widened to a negative
    // int and print as eight digits, more than buf can hold.
    for (unsigned char c : text) {
        if (++shown > 40) {
            out += "...";
            break;
        }
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out + "\"";
}

// The cipher takes the key as a bare pointer and reads 32 bytes from it, so a shorter key would be
// read past its end.
void CheckKey(std::string_view key) {
    if (key.size() != kKeyBytes) {
        throw XStorageError(engine::Format(
            "the key is {0} bytes long but the cipher needs exactly 32; use a key of 32 ASCII "
            "characters",
            key.size()));
    }
}

// Ties the cipher context's init and free to a scope, so that it is released when RunCipher throws
// as well as when it returns. Copying is off, so each init is matched by exactly one free.
struct AesContext {
    AesContext() { mbedtls_aes_init(&ctx); }
    ~AesContext() { mbedtls_aes_free(&ctx); }
    AesContext(const AesContext&) = delete;
    AesContext& operator=(const AesContext&) = delete;
    mbedtls_aes_context ctx;
};

// A fresh cipher for every call: AES-256 in ECB mode with PKCS#7 padding, the bytes the
// usual "aes-256-ecb" tools read and write.
std::string RunCipher(std::string_view input, std::string_view key, bool encrypt) {
    CheckKey(key);
    AesContext aes;
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    // Enciphering and deciphering need different key schedules, so the direction chosen here must
    // match the mode passed for each block below. The length is given in bits: 32 * 8 = 256.
    int keyed = encrypt ? mbedtls_aes_setkey_enc(&aes.ctx, keyBytes, kKeyBytes * 8)
                        : mbedtls_aes_setkey_dec(&aes.ctx, keyBytes, kKeyBytes * 8);
    if (keyed != 0) throw XStorageError("the cipher could not be set up with this key");
    std::string data(input);
    if (encrypt) {
        // Always at least one byte of padding, so the reader can tell where the text ends.
        const size_t pad = kBlockBytes - data.size() % kBlockBytes;
        // Each added byte holds the number of bytes added. A 20-byte text gets 12 bytes of value
        // 12 and grows to 32; a 16-byte text gets a whole extra block of 16; an empty text becomes
        // one block of padding.
        data.append(pad, static_cast<char>(pad));
    }
    std::string out(data.size(), '\0');
    // Each step reads and writes a full block, so the size must be a multiple of 16 here. The
    // padding above ensures it when enciphering; Decrypt checks it before calling when
    // deciphering.
    for (size_t at = 0; at < data.size(); at += kBlockBytes) {
        if (mbedtls_aes_crypt_ecb(&aes.ctx, encrypt ? MBEDTLS_AES_ENCRYPT : MBEDTLS_AES_DECRYPT,
                                  reinterpret_cast<const unsigned char*>(data.data()) + at,
                                  reinterpret_cast<unsigned char*>(out.data()) + at) != 0)
            throw XStorageError("the cipher failed on the data");
    }
    if (!encrypt) {
        const size_t pad = out.empty() ? 0 : static_cast<unsigned char>(out.back());
        // The last byte says how many bytes to drop, and that many bytes at the end must all hold
        // the same value. If it is 12, the last 12 are compared and a 32-byte result shrinks to
        // 20. Zero, a value above 16 or an empty result is refused before the loop indexes
        // anything.
        bool padded = pad >= 1 && pad <= kBlockBytes && pad <= out.size();
        for (size_t i = 0; padded && i < pad; ++i)
            padded = static_cast<unsigned char>(out[out.size() - 1 - i]) == pad;
        if (!padded) {
            throw XStorageError(
                "the padding check failed after deciphering: the file was written with another "
                "key or is damaged");
        }
        out.resize(out.size() - pad);
    }
    return out;
}

// '=' is left out on purpose: DecodeBase64 sets aside up to two at the end, and one anywhere else
// is an error.
bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// Line breaks and blanks inside Base64 text carry nothing and are dropped, as the usual
// decoders do.
std::string DecodeBase64(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
    if (clean.empty()) throw XStorageError("there is no enciphered text: the file is empty");
    size_t padding = 0;
    // Counts at most two '=' at the end. A third one stays in the part checked below and is
    // reported as outside the alphabet.
    while (padding < clean.size() && padding < 2 && clean[clean.size() - 1 - padding] == '=')
        ++padding;
    // Positions in the message count from the text without its blanks and line breaks, not from
    // the file as stored.
    for (size_t i = 0; i < clean.size() - padding; ++i) {
        if (!IsBase64Char(clean[i])) {
            throw XStorageError(engine::Format(
                "the text is not Base64: character {0} at position {1} is outside its alphabet",
                Quote(clean.substr(i, 1)), i));
        }
    }
    if (clean.size() % 4 != 0) {
        throw XStorageError(engine::Format(
            "the text is not Base64: its length, {0} characters, is not a multiple of 4 (the "
            "file is truncated or damaged)",
            clean.size()));
    }
    // Four characters carry at most three bytes, so this is an upper bound. With "==" at the end,
    // 24 characters need only 16 of the 18 bytes reserved, and n then trims the rest.
    std::string out(clean.size() / 4 * 3, '\0');
    size_t n = 0;
    if (mbedtls_base64_decode(reinterpret_cast<unsigned char*>(out.data()), out.size(), &n,
                              reinterpret_cast<const unsigned char*>(clean.data()),
                              clean.size()) != 0)
        throw XStorageError("the text is not Base64");
    out.resize(n);
    return out;
}

// One line, no breaks, '=' padded.
std::string EncodeBase64(std::string_view bytes) {
    // Every started group of three bytes takes four characters: 16 bytes give 18 / 3 * 4 = 24,
    // plus one for the terminator. n does not count the terminator, so the resize drops it.
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');  // and the terminator it writes
    size_t n = 0;
    mbedtls_base64_encode(reinterpret_cast<unsigned char*>(out.data()), out.size(), &n,
                          reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    out.resize(n);
    return out;
}

// Length of the valid UTF-8 sequence at the start of s, or 0 with `bad` set to the length of
// its longest valid beginning (at least 1), which becomes one replacement character.
size_t Utf8Sequence(std::string_view s, size_t& bad) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(0);
    size_t need;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 < 0x80) return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        need = 1;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        // The narrowed bounds apply to the second byte only. After E0 and F0 they shut out
        // overlong forms, after ED the surrogates U+D800 to U+DFFF, and after F4 anything above
        // U+10FFFF.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        // A stray continuation byte, C0, C1 or anything from F5 up cannot start a sequence, so it
        // is bad on its own.
        bad = 1;
        return 0;
    }
    for (size_t i = 1; i <= need; ++i) {
        if (i >= s.size() || byte(i) < lo || byte(i) > hi) {
            bad = i;
            return 0;
        }
        // From the third byte on, the full continuation range applies again.
        lo = 0x80, hi = 0xBF;
    }
    return need + 1;
}

// Code points of valid UTF-8 text that XML 1.0 cannot carry.
void CheckXmlText(std::string_view name, std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t bad = 0, n = Utf8Sequence(text.substr(i), bad);
        if (n == 0) {
            throw XStorageError(engine::Format("the value of <{0}> is not valid UTF-8", name));
        }
        auto c = static_cast<unsigned char>(text[i]);
        // Tab, line feed and carriage return are the only characters below 0x20 that pass. EF is
        // the highest first byte of a three-byte sequence and string_view compares bytes as
        // unsigned, so only the two code points named here reach EF BF BE or more.
        bool forbidden = (n == 1 && c < 0x20 && c != '\t' && c != '\n' && c != '\r') ||
                         (n == 3 && text.substr(i, 3) >= "\xEF\xBF\xBE");  // U+FFFE, U+FFFF
        if (forbidden) {
            throw XStorageError(
                engine::Format("the value of <{0}> holds the character {1}, which XML cannot carry",
                               name, Quote(text.substr(i, n))));
        }
        i += n;
    }
}

// Collects what pugixml saves. The library may hand over the document in several pieces, so each
// write appends, which also keeps the mark WriteDocument puts in beforehand.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

bool IsBlank(std::string_view s) {
    return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

std::string XStorageCodec::Encrypt(std::string_view text, std::string_view key) {
    return EncodeBase64(RunCipher(StringToUTF8ByteArray(text), key, true));
}

std::string XStorageCodec::Decrypt(std::string_view base64, std::string_view key) {
    // Checked before decoding, so that a wrong key length is reported as such even when the text
    // is damaged too.
    CheckKey(key);
    const std::string cipherText = DecodeBase64(base64);
    // RunCipher would read past the end of a partial block: 18 decoded bytes would make its second
    // step start at 16 and want 14 more.
    if (cipherText.size() % kBlockBytes != 0) {
        throw XStorageError(engine::Format(
            "the Base64 text decodes to {0} bytes, not a whole number of 16-byte cipher blocks "
            "(the file is truncated or damaged)",
            cipherText.size()));
    }
    return UTF8ByteArrayToString(RunCipher(cipherText, key, false));
}

// Copies valid sequences as they are and puts one replacement for each bad stretch. Utf8Sequence
// reports a stretch of at least one byte, so the loop moves forward on any input.
std::string XStorageCodec::UTF8ByteArrayToString(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        size_t bad = 0, n = Utf8Sequence(bytes.substr(i), bad);
        if (n == 0) {
            out += kReplacement;
            i += bad;
        } else {
            out += bytes.substr(i, n);
            i += n;
        }
    }
    return out;
}

// The result is a view into the caller's buffer and must not outlive it. Without this step the
// mark's bytes would fail the Base64 alphabet check in Decrypt.
std::string_view XStorageCodec::SkipByteOrderMark(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    return text;
}

std::string XStorageCodec::WriteDocument(std::string_view rootName,
                                         const std::vector<Element>& values) {
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child(std::string(rootName).c_str());
    root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    root.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
    for (const Element& value : values) {
        // Must come before the text is passed on through c_str(): it refuses a zero byte, which
        // would otherwise cut the value short there.
        CheckXmlText(value.name, value.text);
        pugi::xml_node element = root.append_child(value.name.c_str());
        // An empty value gets no text node; ReadDocument gives such an element back with empty
        // text.
        if (!value.text.empty())
            element.append_child(pugi::node_pcdata).set_value(value.text.c_str());
    }
    StringWriter writer;
    // The save flags do not ask pugixml for a byte order mark, so it is placed first by hand.
    // format_raw keeps indentation and line breaks out.
    writer.out = kByteOrderMark;
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.out;
}

std::vector<XStorageCodec::Element> XStorageCodec::ReadDocument(std::string_view bytes,
                                                                std::string_view rootName) {
    pugi::xml_document doc;
    // The encoding is fixed as UTF-8, so pugixml does not guess it from the bytes.
    pugi::xml_parse_result parsed =
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        throw XStorageError(engine::Format("the text is not XML: {0} at byte {1}",
                                           parsed.description(), parsed.offset));
    }
    pugi::xml_node root;
    for (pugi::xml_node node : doc.children()) {
        if (node.type() == pugi::node_element) {
            if (root) throw XStorageError("the text is not XML: it has more than one root element");
            root = node;
        } else if ((node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) &&
                   !IsBlank(node.value())) {
            throw XStorageError("the text is not XML: it has text outside the root element");
        }
    }
    if (!root) throw XStorageError("the text is not XML: it has no root element");
    if (root.name() != rootName) {
        throw XStorageError(engine::Format(
            "the root element is <{0}>, not <{1}>: the file holds another kind of record",
            root.name(), rootName));
    }
    // pugixml returns an empty string for a missing attribute, so testing the first character
    // covers both an absent and an empty xmlns.
    if (const char* ns = root.attribute("xmlns").value(); *ns) {
        throw XStorageError(engine::Format(
            "the root element <{0}> is in the namespace {1}; a record's root is in none", rootName,
            Quote(ns)));
    }
    std::vector<Element> elements;
    for (pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        if (*child.attribute("xmlns").value()) continue;  // another namespace: not ours
        Element element{child.name(), {}, true};
        for (pugi::xml_node part : child.children()) {
            // The text may come in several parts, which are joined in order: 12 followed by a
            // CDATA section holding 3 reads as 123. A nested element only clears simple, and
            // ParseValue then refuses the element if a field asks for it.
            if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata)
                element.text += part.value();
            else if (part.type() == pugi::node_element)
                element.simple = false;
        }
        elements.push_back(std::move(element));
    }
    return elements;
}

void XStorageCodec::ThrowNoKnownValue(std::string_view rootName,
                                      const std::vector<std::string>& fields,
                                      const std::vector<Element>& elements) {
    // Lists all the expected names but at most four of those found, with ", ..." after them when
    // there are more. The found names come from the file, so they go through Quote.
    std::string expected, found;
    for (size_t i = 0; i < fields.size(); ++i) expected += (i ? ", <" : "<") + fields[i] + ">";
    for (size_t i = 0; i < elements.size() && i < 4; ++i)
        found += (i ? ", " : "") + Quote(elements[i].name);
    if (elements.size() > 4) found += ", ...";
    throw XStorageError(engine::Format(
        "the record <{0}> holds none of its values ({1}){2}: it was not written by this game, "
        "or its names were changed",
        rootName, expected,
        elements.empty() ? std::string(" and nothing else") : " but only " + found));
}

std::string XStorageCodec::ValueText(int32_t value) {
    return std::to_string(value);
}
std::string XStorageCodec::ValueText(bool value) {
    // These are two of the four spellings the boolean ParseValue accepts.
    return value ? "true" : "false";
}
std::string XStorageCodec::ValueText(const std::string& value) {
    return value;
}

namespace {

void RequireSimple(const XStorageCodec::Element& element) {
    if (!element.simple) {
        throw XStorageError(
            engine::Format("<{0}> holds elements where a single value belongs", element.name));
    }
}

std::string_view Trim(std::string_view s, std::string_view blanks) {
    size_t start = s.find_first_not_of(blanks);
    // Text of blanks only gives an empty view; without this return, substr would throw on the npos
    // start.
    if (start == std::string_view::npos) return {};
    return s.substr(start, s.find_last_not_of(blanks) - start + 1);
}

}  // namespace

void XStorageCodec::ParseValue(const Element& element, int32_t& out) {
    RequireSimple(element);
    std::string_view text = Trim(element.text, " \t\n\v\f\r");
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        // std::from_chars takes a minus but not a plus, so the sign is taken off here and only a
        // minus is put back below. " +42 " is read as 42, while "+-5" fails the digits test
        // because only one sign is removed.
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        throw XStorageError(engine::Format("<{0}> holds {1}, which is not an integer", element.name,
                                           Quote(element.text)));
    }
    // The minus goes back before the conversion so that -2147483648 fits; its digits alone would
    // be out of range.
    const std::string number = (negative ? "-" : "") + std::string(text);
    int32_t value = 0;
    auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // Only digits with an optional minus get this far, so the one failure left is a number too
    // large or too small, such as 2147483648. out is not touched unless the conversion succeeds.
    if (result.ec != std::errc()) {
        throw XStorageError(engine::Format("<{0}> holds {1}, which is outside the 32-bit range",
                                           element.name, Quote(element.text)));
    }
    out = value;
}

void XStorageCodec::ParseValue(const Element& element, bool& out) {
    RequireSimple(element);
    std::string_view text = Trim(element.text, " \t\r\n");
    // The comparison is exact after trimming: "True" and an empty element both fail.
    if (text == "true" || text == "1") {
        out = true;
    } else if (text == "false" || text == "0") {
        out = false;
    } else {
        throw XStorageError(
            engine::Format("<{0}> holds {1}, which is not a boolean (true, false, 1 or 0)",
                           element.name, Quote(element.text)));
    }
}

void XStorageCodec::ParseValue(const Element& element, std::string& out) {
    RequireSimple(element);
    // Strings are not trimmed, since blanks may belong to the value, and an empty element gives an
    // empty string.
    out = element.text;
}

}  // namespace Corvel

/*
 * Checks how the storage codec turns a record into an XML document, enciphers that into Base64
 * text and reads it back. EncodeFile and DecodeFile run the whole path, while SerializeObject,
 * DeserializeObject, Encrypt and Decrypt let a test enter at a single step. The openssl fixtures
 * pin the exact bytes, which a round trip alone would not notice changing in both directions.
 * Refused input raises XStorageError, and the tests look in its message for the phrase that tells
 * one cause from another.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ProgressRecord.h"
#include "framework/storage/XStorageCodec.h"
#include "framework/storage/XStorageFile.h"

using Corvel::XStorageCodec;
using Corvel::XStorageError;

using fwtest::XGameData;

namespace {

// The key this build writes with; the checked-in fixtures were made with the default one.
const std::string kKey = Corvel::DefaultStorageKey();
// The UTF-8 byte order mark, which a written document starts with.
const std::string kBom = "\xEF\xBB\xBF";
// Compared byte for byte, so the order of the two namespace declarations and the absence of line
// breaks and indentation are part of the format.
const std::string kDocument = kBom +
                              "<?xml version=\"1.0\" encoding=\"utf-8\"?><XGameData "
                              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><LevelId>3</LevelId>"
                              "<IsOpenSound>true</IsOpenSound></XGameData>";

std::string Fixture(const std::string& name) {
    return Corvel::XStorageFile::Read(std::filesystem::path(TAPFALL_TEST_FIXTURES) / "storage" /
                                      name);
}

// Every field is set over the constructor's defaults, so the result does not depend on Init.
XGameData Record(int32_t level, bool sound) {
    XGameData data;
    data.LevelId = level;
    data.IsOpenSound = sound;
    return data;
}

// The message of the XStorageError that f throws, or a failure.
template <class F>
std::string ErrorOf(F&& f) {
    // Only XStorageError is caught; an exception of another type passes through and fails the
    // test.
    try {
        f();
    } catch (const XStorageError& e) {
        return e.what();
    }
    // The empty string returned after this makes the caller's search for a phrase fail too, and
    // the remaining cases still run.
    ADD_FAILURE() << "no XStorageError";
    return {};
}

TEST(StorageCodecTest, WritesTheExactDocument) {
    EXPECT_EQ(XStorageCodec::SerializeObject(Record(3, true)), kDocument);
}

TEST(StorageCodecTest, EnciphersExactlyAsTheOpensslTool) {
    // The fixture was made from kDocument by the openssl command-line tool.
    const std::string file = XStorageCodec::EncodeFile(Record(3, true), true, kKey);
    EXPECT_EQ(file, Fixture("level3-sound-on.data"));
    // The Base64 text is one unbroken line.
    EXPECT_EQ(file.find_first_of("\r\n"), std::string::npos);
    // The mark belongs to the enciphered document and does not stand in front of the Base64 text.
    // Decrypt gives it back, as the last comparison shows.
    EXPECT_FALSE(file.starts_with(kBom));
    EXPECT_EQ(file.size() % 4, 0u);
    EXPECT_EQ(XStorageCodec::Decrypt(file, kKey), kDocument);
}

TEST(StorageCodecTest, RoundTripsEveryValue) {
    // The codec accepts any 32-bit level: 0 and -7 must survive although they name no level, and
    // the two limits test the conversion to and from text.
    for (auto [level, sound] : {std::pair{1, true},
                                {28, false},
                                {0, false},
                                {-7, true},
                                {INT32_MAX, true},
                                {INT32_MIN, false}}) {
        for (bool encrypted : {true, false}) {
            const std::string file =
                XStorageCodec::EncodeFile(Record(level, sound), encrypted, kKey);
            // The encrypted flag must match the one used for writing, as the file is not examined
            // to find out which form it has.
            const XGameData back = XStorageCodec::DecodeFile<XGameData>(file, encrypted, kKey);
            EXPECT_EQ(back.LevelId, level);
            EXPECT_EQ(back.IsOpenSound, sound);
        }
    }
    // The plain form is the document itself, which begins with the mark.
    EXPECT_EQ(XStorageCodec::EncodeFile(Record(3, true), false, kKey), kDocument);
}

TEST(StorageCodecTest, FullPaddingBlockForAMultipleOf16) {
    // 48 bytes fill three 16-byte blocks exactly, so the padding adds a whole fourth block.
    const std::string plain(48, 'x');
    const std::string text = XStorageCodec::Encrypt(plain, kKey);
    // 64 bytes are 21 groups of three and one byte over, so Base64 needs 22 groups of 4
    // characters, 88 in all, and ends in "==".
    EXPECT_EQ(text.size(), 88u);  // 64 cipher bytes
    EXPECT_TRUE(text.ends_with("=="));
    EXPECT_EQ(XStorageCodec::Decrypt(text, kKey), plain);
    // 47 bytes need a single byte of padding, and the 48 that result encode to 64 characters.
    EXPECT_EQ(XStorageCodec::Encrypt(std::string(47, 'x'), kKey).size(), 64u);  // 48 bytes
}

TEST(StorageCodecTest, ReadsOtherWritersForms) {
    // Made by the openssl tool: no mark, indentation, declarations reversed, unknown element.
    const XGameData other =
        XStorageCodec::DecodeFile<XGameData>(Fixture("level17-sound-off.data"), true, kKey);
    EXPECT_EQ(other.LevelId, 17);
    EXPECT_FALSE(other.IsOpenSound);

    struct Case {
        const char* document;
        int32_t level;
        bool sound;
    };
    // In the row with Unknown, the 9 lies one level too deep to count, so the level comes from "
    // +12 ", where the spaces and the plus sign are accepted. Booleans may be written as 1 and 0
    // as well as in words.
    const Case cases[] = {
        // A missing value keeps the constructor's (level 1, sound off), not the first-start
        // default (sound on).
        {"<XGameData><LevelId>5</LevelId></XGameData>", 5, false},
        {"<XGameData><IsOpenSound>true</IsOpenSound></XGameData>", 1, true},
        {"<XGameData><Unknown><LevelId>9</LevelId></Unknown><LevelId> +12 </LevelId>"
         "<IsOpenSound>\n1 </IsOpenSound></XGameData>",
         12, true},
        // Of a repeated element the first counts.
        {"<XGameData><LevelId>4</LevelId><LevelId>8</LevelId><IsOpenSound>0</IsOpenSound>"
         "</XGameData>",
         4, false},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- c --><XGameData><LevelId>-2</LevelId>"
         "</XGameData>\n",
         -2, false},
        // Elements in another namespace are not the record's.
        {"<XGameData><LevelId xmlns=\"urn:other\">6</LevelId><LevelId>3</LevelId></XGameData>", 3,
         false},
    };
    for (const Case& c : cases) {
        const XGameData data = XStorageCodec::DeserializeObject<XGameData>(c.document);
        EXPECT_EQ(data.LevelId, c.level) << c.document;
        EXPECT_EQ(data.IsOpenSound, c.sound) << c.document;
    }
}

// A record that holds none of its values was written by something else: reading it as a
// fresh record would let the next save replace it without a copy.
TEST(StorageCodecTest, ARecordWithNoneOfItsValuesIsRefused) {
    struct Case {
        const char* document;
        const char* found;
    };
    // Element names are matched by case and by namespace, so neither "levelid" nor "p:LevelId"
    // counts as the level. The message lists what was found instead, or says "and nothing else".
    const Case cases[] = {
        {"<XGameData><levelid>7</levelid><isopensound>false</isopensound></XGameData>",
         "but only \"levelid\", \"isopensound\""},
        {"<XGameData xmlns:p=\"urn:x\"><p:LevelId>7</p:LevelId></XGameData>",
         "but only \"p:LevelId\""},
        {"<XGameData><LevelId xmlns=\"urn:other\">6</LevelId></XGameData>", "and nothing else"},
        {"<XGameData><Unknown><LevelId>9</LevelId></Unknown></XGameData>", "but only \"Unknown\""},
        {"<XGameData/>", "and nothing else"},
        {"<XGameData> </XGameData>", "and nothing else"},
    };
    for (const Case& c : cases) {
        try {
            XStorageCodec::DeserializeObject<XGameData>(c.document);
            ADD_FAILURE() << c.document << " was read";
        } catch (const Corvel::XStorageError& e) {
            const std::string message = e.what();
            // The expected elements are named in the order of StorageFields.
            EXPECT_TRUE(message.starts_with(
                "the record <XGameData> holds none of its values (<LevelId>, <IsOpenSound>)"))
                << message;
            EXPECT_NE(message.find(c.found), std::string::npos) << message;
        }
    }
}

TEST(StorageCodecTest, BadFilesSayWhatIsWrong) {
    const std::string goodFile = Fixture("level3-sound-on.data");
    const std::string otherKey = "12345678901234567890123456789012";
    struct Case {
        const char* what;
        std::string fileText;
        // Says how the file is to be read, not how it was made; the last two rows set it against
        // the actual form.
        bool encrypted;
        const char* expected;
    };
    // Each text is wrong in one respect, so that its own check reports it. "QU=JREVG" has a valid
    // length of 8 but a padding sign in the middle; 20 characters of a good file decode to 15
    // bytes, one short of a block; 2147483648 is one more than the largest 32-bit integer.
    // Booleans are case-sensitive, so "True" is refused.
    const Case cases[] = {
        {"empty", "", true, "the file is empty"},
        {"not Base64", "this is not base64!!", true, "outside its alphabet"},
        {"padding in the middle", "QU=JREVG", true, "outside its alphabet"},
        {"truncated Base64", goodFile.substr(0, goodFile.size() - 1), true, "not a multiple of 4"},
        {"truncated blocks", goodFile.substr(0, 20), true, "not a whole number of 16-byte"},
        {"another key", XStorageCodec::EncodeFile(Record(3, true), true, otherKey), true,
         "another key"},
        {"not XML", XStorageCodec::Encrypt("hello, world", kKey), true, "not XML"},
        {"unclosed root", XStorageCodec::Encrypt("<XGameData><LevelId>3</LevelId>", kKey), true,
         "not XML"},
        {"two roots", XStorageCodec::Encrypt("<XGameData/><XGameData/>", kKey), true,
         "more than one root"},
        {"wrong root",
         XStorageCodec::Encrypt("<XOtherData><LevelId>3</LevelId></XOtherData>", kKey), true,
         "root element is <XOtherData>, not <XGameData>"},
        {"root in a namespace", XStorageCodec::Encrypt("<XGameData xmlns=\"urn:x\"/>", kKey), true,
         "namespace"},
        {"not an integer",
         XStorageCodec::Encrypt("<XGameData><LevelId>three</LevelId></XGameData>", kKey), true,
         "<LevelId> holds \"three\", which is not an integer"},
        {"too large",
         XStorageCodec::Encrypt("<XGameData><LevelId>2147483648</LevelId></XGameData>", kKey), true,
         "outside the 32-bit range"},
        {"not a boolean",
         XStorageCodec::Encrypt("<XGameData><IsOpenSound>True</IsOpenSound></XGameData>", kKey),
         true, "not a boolean"},
        {"empty boolean", XStorageCodec::Encrypt("<XGameData><IsOpenSound/></XGameData>", kKey),
         true, "not a boolean"},
        {"nested value",
         XStorageCodec::Encrypt("<XGameData><LevelId><a/></LevelId></XGameData>", kKey), true,
         "holds elements"},
        {"enciphered file read as plain", goodFile, false, "not XML"},
        {"plain file read as enciphered", kDocument, true, "outside its alphabet"},
    };
    for (const Case& c : cases) {
        const std::string message =
            ErrorOf([&] { XStorageCodec::DecodeFile<XGameData>(c.fileText, c.encrypted, kKey); });
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.what << ": " << message;
    }
}

TEST(StorageCodecTest, KeyMustBe32Bytes) {
    // The keys are 31, 33 and 33 bytes long. The last has 32 characters, but its first takes two
    // bytes in UTF-8, which shows that bytes are counted.
    for (const std::string& key : {kKey.substr(1), kKey + "0", "\xC3\xA9" + kKey.substr(1)}) {
        EXPECT_NE(ErrorOf([&] { XStorageCodec::Encrypt("x", key); }).find("needs exactly 32"),
                  std::string::npos);
        EXPECT_NE(ErrorOf([&] {
                      // The text is valid Base64 for exactly one 16-byte block, which leaves the
                      // key as the thing to complain about.
                      XStorageCodec::Decrypt("AAAAAAAAAAAAAAAAAAAAAA==", key);
                  }).find("needs exactly 32"),
                  std::string::npos);
    }
}

TEST(StorageCodecTest, InvalidUtf8BecomesReplacementCharacters) {
    // U+FFFD, the replacement character, in UTF-8.
    const std::string r = "\xEF\xBF\xBD";
    // A sequence that starts correctly and breaks off gives one replacement: E2 82 becomes a
    // single r. Where the second byte is already impossible after the first, each byte is replaced
    // by itself, so ED A0 80 gives three and F4 90 80 80 gives four.
    const std::pair<std::string, std::string> cases[] = {
        {kBom + "ok", kBom + "ok"},                // the mark stays
        {"a\x80z", "a" + r + "z"},                 // stray continuation byte
        {"\xC3\xA9", "\xC3\xA9"},                  // valid two-byte sequence
        {"\xC0\xAF", r + r},                       // overlong form
        {"\xE2\x82", r},                           // truncated at the end
        {"\xE2\x82z", r + "z"},                    // truncated before an ASCII byte
        {"\xED\xA0\x80", r + r + r},               // surrogate
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // four-byte sequence
        {"\xF4\x90\x80\x80", r + r + r + r},       // beyond U+10FFFF
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(XStorageCodec::UTF8ByteArrayToString(in), out);
}

struct XTextData : Corvel::XStorageData {
    std::string Name;
    static constexpr auto StorageFields() {
        return std::tuple{Corvel::XStorageField{"Name", &XTextData::Name}};
    }
};

// Stands for a record that extends another one, with a value of its own after the inherited one.
struct XMoreData : XTextData {
    int32_t Count = 0;
    // Hides the base's function of the same name, so the base's fields must be joined in here or
    // Name would be neither written nor read. Putting them first makes them come first in the
    // document.
    static constexpr auto StorageFields() {
        return std::tuple_cat(XTextData::StorageFields(),
                              std::tuple{Corvel::XStorageField{"Count", &XMoreData::Count}});
    }
};

TEST(StorageCodecTest, TextValuesBaseFieldsFirstAndUnwritableText) {
    XMoreData data;
    data.Name = "a<b & \"c\"";
    data.Count = 2;
    const std::string document = XStorageCodec::SerializeObject(data);
    // The pattern runs from the end of the root's start tag to its closing tag, so it covers the
    // whole content. The signs < and & are escaped, while quotes may stand as they are in element
    // text.
    EXPECT_NE(document.find("><Name>a&lt;b &amp; \"c\"</Name><Count>2</Count></XMoreData>"),
              std::string::npos)
        << document;
    EXPECT_EQ(XStorageCodec::DeserializeObject<XMoreData>(document).Name, data.Name);

    // XML 1.0 does not allow the control character 7 even as a character reference, so the text is
    // refused when written and no unreadable document results.
    data.Name = "bell\x07";
    EXPECT_NE(ErrorOf([&] { XStorageCodec::SerializeObject(data); }).find("XML cannot carry"),
              std::string::npos);
}

}  // namespace

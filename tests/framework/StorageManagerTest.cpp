#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "StorageTestSupport.h"
#include "engine/app/Platform.h"
#include "framework/storage/XStorageCodec.h"
#include "framework/storage/XStorageManager.h"
#include "ProgressRecord.h"

using Corvel::XStorageCodec;
using Corvel::XStorageManager;

using fwtest::XGameData;

namespace {

const std::string kKey = "57016490253816047295061839402716";
const std::string kOtherKey = "abcdefghijklmnopqrstuvwxyz012345";

struct XNoteData : Corvel::XStorageData {
    std::string Note;
    static constexpr auto StorageFields() {
        return std::tuple{Corvel::XStorageField{"Note", &XNoteData::Note}};
    }
};

class StorageManagerTest : public fwtest::FrameworkTest {
protected:
    StorageManagerTest() : storage(*facade->RegisterManager<XStorageManager>()) {
        storage.SetDataDirectory(dir.Path());
    }

    static XGameData Record(int32_t level, bool sound) {
        XGameData data;
        data.LevelId = level;
        data.IsOpenSound = sound;
        return data;
    }
    std::string FileText() const { return Corvel::ReadWholeFile(dir / "data"); }
    void Put(const std::string& text) const { Corvel::WriteFileAtomically(dir / "data", text); }
    // Every captured message, each one an error.
    std::vector<std::string> Errors() const {
        for (const auto& line : console.Lines()) EXPECT_EQ(line.level, engine::LogLevel::Error);
        return console.Messages();
    }

    fwtest::TempDir dir;
    XStorageManager& storage;
};

TEST_F(StorageManagerTest, WritesTheGamesFileAndReadsItBack) {
    EXPECT_EQ(storage.EncryptKey(), kKey);
    storage.Write(Record(3, true), "data", true);
    // Byte for byte what the openssl tool makes of the document.
    EXPECT_EQ(FileText(),
              Corvel::ReadWholeFile(std::string(TAPFALL_TEST_FIXTURES) + "/storage/level3-sound-on.data"));
    storage.Write(Record(9, false), "data", true);
    const std::optional<XGameData> back = storage.Read<XGameData>("data", true);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->LevelId, 9);
    EXPECT_FALSE(back->IsOpenSound);

    storage.Write(Record(5, true), "plain", false);
    EXPECT_EQ(Corvel::ReadWholeFile(dir / "plain"), XStorageCodec::SerializeObject(Record(5, true)));
    EXPECT_EQ(storage.Read<XGameData>("plain", false)->LevelId, 5);
    EXPECT_EQ(console.Lines().size(), 0u);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"data", "plain"}));
}

TEST_F(StorageManagerTest, AMissingFileIsNoRecordAndNoLogLine) {
    EXPECT_FALSE(storage.Read<XGameData>("data", true));
    EXPECT_FALSE(storage.Read<XGameData>("data", false));
    EXPECT_EQ(console.Lines().size(), 0u);
}

TEST_F(StorageManagerTest, BadFilesAreLoggedAndGiveNoRecord) {
    const std::string good = XStorageCodec::EncodeFile(Record(3, true), true, kKey);
    struct Case {
        std::string file;
        bool encrypted;
        const char* because;
    };
    const Case cases[] = {
        {"", true, "the file is empty"},
        {good.substr(0, 40), true, "not a whole number of 16-byte"},
        {XStorageCodec::EncodeFile(Record(3, true), true, kOtherKey), true, "another key"},
        {good, false, "the text is not XML"},
        {XStorageCodec::SerializeObject(Record(3, true)), true, "the text is not Base64"},
        {XStorageCodec::Encrypt("<XStorageData/>", kKey), true, "not <XGameData>"},
    };
    for (const Case& c : cases) {
        Put(c.file);
        console.Clear();
        EXPECT_FALSE(storage.Read<XGameData>("data", c.encrypted)) << c.because;
        const auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u) << c.because;
        EXPECT_TRUE(errors[0].starts_with("Read fileName : data error. Because ")) << errors[0];
        EXPECT_NE(errors[0].find(c.because), std::string::npos) << errors[0];
    }
}

TEST_F(StorageManagerTest, OnlyA32CharacterAsciiKeyIsAccepted) {
    storage.Write(Record(4, true), "data", true);
    const std::string rejected[] = {kOtherKey.substr(1), kOtherKey + "6", "\xC3\xA9" + kOtherKey.substr(1), ""};
    for (const std::string& key : rejected) {
        console.Clear();
        storage.SetEncryptKey(key);
        EXPECT_EQ(storage.EncryptKey(), kKey);
        const auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("rejected"), std::string::npos) << errors[0];
        if (!key.empty()) {
            EXPECT_EQ(errors[0].find(key.substr(0, 8)), std::string::npos) << "the key was logged";
        }
    }
    EXPECT_EQ(storage.Read<XGameData>("data", true)->LevelId, 4);

    console.Clear();
    storage.SetEncryptKey(kOtherKey);
    EXPECT_EQ(storage.EncryptKey(), kOtherKey);
    EXPECT_FALSE(storage.Read<XGameData>("data", true)) << "a file needs the key it was written with";
    storage.Write(Record(6, false), "data", true);
    EXPECT_EQ(XStorageCodec::DecodeFile<XGameData>(FileText(), true, kOtherKey).LevelId, 6);
    for (const std::string& message : Errors())
        EXPECT_EQ(message.find(kOtherKey.substr(0, 8)), std::string::npos) << "the key was logged";
}

TEST_F(StorageManagerTest, AFailedWriteIsLoggedAndKeepsTheOldFile) {
    storage.Write(Record(7, true), "data", true);
    const std::string old = FileText();
    {
        fwtest::FileSizeLimit limit(16);
        storage.Write(Record(8, false), "data", true);
    }
    XNoteData unwritable;
    unwritable.Note = "form\x0C" "feed";
    storage.Write(unwritable, "data", false);

    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].starts_with("Write data error, Because XStorageError: cannot write "))
        << errors[0];
    EXPECT_TRUE(errors[0].ends_with("!")) << errors[0];
    EXPECT_NE(errors[1].find("XML cannot carry"), std::string::npos) << errors[1];
    EXPECT_EQ(FileText(), old);
    EXPECT_EQ(storage.Read<XGameData>("data", true)->LevelId, 7);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"data"});
}

TEST_F(StorageManagerTest, WithoutADirectoryOfItsOwnFilesGoToTheApplicationDataDirectory) {
    engine::SetDataDirectory(dir.Path());
    storage.SetDataDirectory({});
    storage.Write(Record(4, false), "data", true);
    auto read = storage.Read<XGameData>("data", true);
    engine::SetDataDirectory({});
    EXPECT_TRUE(std::filesystem::exists(dir / "data"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->LevelId, 4);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace

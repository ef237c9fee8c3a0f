/*
 * Runs the built tapfall-save program as a child process and judges it from outside, by exit
 * status, standard output and standard error. Input files are made in a temporary folder with the
 * framework's own codec, or taken from the checked-in fixtures, and files the tool writes are
 * compared with what the codec produces. The statuses checked are 0 for success, 1 for a file that
 * cannot be used and 2 for a wrong command. Files and folders are prepared before each run, since
 * the tool shares nothing with the test but its arguments, its environment and the file system.
 */
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <tuple>

#include "ProgressRecord.h"
#include "framework/storage/XStorageCodec.h"
#include "framework/storage/XStorageData.h"
#include "framework/storage/XStorageFile.h"
#include "tests/fixtures/TempFolder.h"

// POSIX leaves this declaration to the program. Tool() passes it on, so the child runs with the
// test's environment.
extern char** environ;

namespace fs = std::filesystem;
using Corvel::XStorageCodec;

using fwtest::XGameData;

namespace written {
// The record as the game writes it today: the framework's two values and whether the game
// is complete. Files with only the first two (older saves, the fixtures) read as well.
class XGameData : public Corvel::XStorageData {
public:
    // The defaults matter: a test that expects sound off and an unfinished game sets only the
    // level.
    int32_t LevelId = 1;
    bool IsOpenSound = false;
    bool GameComplete = false;

    // Names and order count, because a test compares a whole file made from this record with the
    // one the tool wrote.
    static constexpr auto StorageFields() {
        return std::tuple{Corvel::XStorageField{"LevelId", &XGameData::LevelId},
                          Corvel::XStorageField{"IsOpenSound", &XGameData::IsOpenSound},
                          Corvel::XStorageField{"GameComplete", &XGameData::GameComplete}};
    }
};
}  // namespace written

namespace {

struct ToolRun {
    // Stays -1 if the tool could not be started or was ended by a signal, so it cannot be mistaken
    // for one of the tool's own statuses.
    int status = -1;
    std::string out;
    std::string err;
};

class SaveToolTest : public ::testing::Test {
protected:
    // Runs the tool built beside this test binary, capturing its output. With
    // asOrdinaryUser a run as root gives up the superuser's right to pass over file
    // permissions, so that they count; it stays the owner of everything the test made and of
    // the folders down to the tool, wherever the checkout and the temporary folder are.
    ToolRun Tool(std::vector<std::string> args, bool asOrdinaryUser = false) {
        // Found through the running binary's own path, so the tests do not depend on the current
        // directory.
        const fs::path tool = fs::read_symlink("/proc/self/exe").parent_path() / "tapfall-save";
        const std::string out = (m_dir / "stdout").string(), err = (m_dir / "stderr").string();
        // Output goes to files, not pipes, so a long output cannot block the child while the
        // parent waits for it. O_TRUNC clears what the previous run left. O_CLOEXEC closes these
        // descriptors in the tool; the copies made by dup2 do not inherit the flag and stay open.
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        args.insert(args.begin(), tool.string());
        // Holds pointers into the strings of args, so args must not change from here on. execve
        // needs the null pointer at the end.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ToolRun run;
        const pid_t pid = fork();
        // The child leaves through execve or _exit only. A normal exit would run the test
        // program's exit handlers and flush its buffered output a second time.
        if (pid == 0) {
            dup2(outFd, 1);
            dup2(errFd, 2);
            // Out of the bounding set, the rights are not given back when the tool starts.
            if (asOrdinaryUser && geteuid() == 0 &&
                (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
                 prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))
                _exit(126);
            // Returns only if it failed. 127 then marks a tool that did not start and 126 rights
            // that could not be given up; neither is a status the tests expect.
            execve(tool.c_str(), argv.data(), environ);
            _exit(127);
        }
        close(outFd);
        close(errFd);
        if (pid < 0) {
            ADD_FAILURE() << "cannot start " << tool;
            return run;
        }
        int status = 0;
        // The output files are read only after this, when the tool has finished writing.
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = Corvel::XStorageFile::Read(out);
        run.err = Corvel::XStorageFile::Read(err);
        return run;
    }

    // Returns the full path so that a case table can create its file and name it in one
    // expression.
    std::string Put(const std::string& name, const std::string& content) {
        const fs::path path = m_dir / name;
        Corvel::XStorageFile::Write(path, content);
        return path.string();
    }

    // Must stay above m_dir, which is initialised from it; members are initialised in the order of
    // their declaration.
    tapfall_test::TempFolder m_temp{"save"};
    const fs::path m_dir = m_temp.Path();
};

// The key this build writes with; the checked-in fixtures were made with the default one.
const std::string kKey = Corvel::DefaultStorageKey();
// 32 characters long. The usage test derives keys of 31 and 33 from it, which the tool must
// refuse.
const std::string kOtherKey = "abcdefghijklmnopqrstuvwxyz012345";

TEST_F(SaveToolTest, ShowsFilesMadeByTheOpensslTool) {
    const fs::path fixtures = fs::path(TAPFALL_TEST_FIXTURES) / "storage";
    ToolRun run = Tool({"show", (fixtures / "level3-sound-on.data").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "LevelId=3\nIsOpenSound=true\nGameComplete=false\n");
    run = Tool({"show", (fixtures / "level17-sound-off.data").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "LevelId=17\nIsOpenSound=false\nGameComplete=false\n");
}

TEST_F(SaveToolTest, WritesWhatTheGameWritesAndReadsItBack) {
    const std::string file = (m_dir / "data").string();
    // Something is already there, so the write has to replace the whole file.
    Put("data", "an older file");
    ASSERT_EQ(Tool({"write", file, "--level", "12", "--sound", "off"}).status, 0);
    written::XGameData expected;
    expected.LevelId = 12;
    // Compared byte for byte, so the tool's encoding must agree with the framework's and not
    // merely be readable by it.
    EXPECT_EQ(Corvel::XStorageFile::Read(file), XStorageCodec::EncodeFile(expected, true, kKey));
    EXPECT_EQ(Tool({"show", file}).out, "LevelId=12\nIsOpenSound=false\nGameComplete=false\n");

    ASSERT_EQ(Tool({"write", file, "--sound", "on", "--level", "4", "--key", kOtherKey}).status, 0);
    EXPECT_EQ(Tool({"show", file, "--key", kOtherKey}).out,
              "LevelId=4\nIsOpenSound=true\nGameComplete=false\n");
    ASSERT_EQ(Tool({"write", file, "--level", "28", "--sound", "on", "--complete", "on"}).status,
              0);
    EXPECT_EQ(Tool({"show", file}).out, "LevelId=28\nIsOpenSound=true\nGameComplete=true\n");
    ASSERT_EQ(Tool({"write", file, "--level", "2", "--sound", "on", "--complete", "off", "--key",
                    kOtherKey})
                  .status,
              0);
    const ToolRun wrongKey = Tool({"show", file});
    EXPECT_EQ(wrongKey.status, 1);
    EXPECT_NE(wrongKey.err.find("another key"), std::string::npos) << wrongKey.err;
}

TEST_F(SaveToolTest, BadFilesGiveAClearErrorAndStatus1) {
    const std::string good =
        XStorageCodec::Encrypt(XStorageCodec::SerializeObject(XGameData().Init()), kKey);
    struct Case {
        std::string file;
        const char* expected;
    };
    // Each case gets one stage further: finding the file, Base64, block size, key, XML, root
    // element. Cutting two characters breaks the Base64 groups of 4. Keeping 24 characters leaves
    // valid Base64, but it decodes to 18 bytes, which is not a multiple of 16.
    const Case cases[] = {
        {(m_dir / "absent").string(), "no such file"},
        {Put("text", "level=3\n"), "not Base64"},
        {Put("short", good.substr(0, good.size() - 2)), "not a multiple of 4"},
        {Put("blocks", good.substr(0, 24)), "not a whole number of 16-byte"},
        {Put("key", XStorageCodec::Encrypt(XStorageCodec::SerializeObject(XGameData()), kOtherKey)),
         "another key"},
        {Put("xml", XStorageCodec::Encrypt("LevelId=3", kKey)), "not XML"},
        {Put("root", XStorageCodec::Encrypt("<Progress><LevelId>3</LevelId></Progress>", kKey)),
         "root element is <Progress>, not <XGameData>"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool({"show", c.file});
        EXPECT_EQ(run.status, 1) << c.file;
        EXPECT_EQ(run.out, "") << c.file;
        EXPECT_NE(run.err.find(c.file + ": "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
    }
}

TEST_F(SaveToolTest, WrongCommandsGiveUsageAndStatus2) {
    const std::string file = (m_dir / "data").string();
    const std::string key31 = kOtherKey.substr(1), key33 = kOtherKey + "6";
    const std::vector<std::string> cases[] = {
        {},
        {"show"},
        {"list", file},
        {"write", file, "--level", "3"},
        {"write", file, "--level", "three", "--sound", "on"},
        {"write", file, "--level", "3", "--sound", "yes"},
        {"show", file, "--level", "3"},
        {"show", file, "--key"},
        {"show", file, "--key", key31},
        {"write", file, "--level", "3", "--sound", "on", "--key", key33},
        // Numbers that name no level.
        {"write", file, "--level", "0", "--sound", "on"},
        {"write", file, "--level", "-3", "--sound", "on"},
        {"write", file, "--level", "29", "--sound", "off"},
        {"write", file, "--level", "2147483647", "--sound", "on"},
        {"write", file, "--level", "3", "--sound", "on", "--complete", "yes"},
        // An option the command does not know is named, with a value after it or none.
        {"write", file, "--level", "3", "--sound", "on", "--bogus"},
        {"show", file, "--complete", "on"},
    };
    for (const auto& args : cases) {
        const ToolRun run = Tool(args);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
        EXPECT_NE(run.err.find("usage: tapfall-save"), std::string::npos);
        // key31 is also part of key33, so this one search notices either refused key in the
        // message.
        EXPECT_EQ(run.err.find(key31), std::string::npos) << "a key was printed";
        // The character check comes first because std::stoll throws on text such as "three". "-3"
        // passes it and is then found to be below 1.
        const bool noLevel = args.size() > 3 && args[2] == "--level" &&
                             args[3].find_first_not_of("-0123456789") == std::string::npos &&
                             (std::stoll(args[3]) < 1 || std::stoll(args[3]) > 28);
        // Picks the cases with an option the command does not know: --bogus for write, and --level
        // or --complete for show. A --key that is known but has a bad or absent value is left out.
        if (args.size() > 2 && (args.back() == "--bogus" || args[0] == "show") &&
            args[2] != "--key") {
            const std::string& option = args.back() == "--bogus" ? args.back() : args[2];
            EXPECT_NE(run.err.find("unknown option '" + option + "' for " + args[0]),
                      std::string::npos)
                << run.err;
        }
        if (noLevel) {
            EXPECT_NE(run.err.find("--level needs a level from 1 to 28, not " + args[3]),
                      std::string::npos)
                << run.err;
        }
    }
    // None of the refused write commands may have created the file.
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(SaveToolTest, PathsThatCannotBeReachedAreErrorsWithStatus1) {
    // The two links point at each other, so following either never reaches a file. The targets are
    // relative and resolve inside m_dir.
    fs::create_symlink("loop2", m_dir / "loop1");
    fs::create_symlink("loop1", m_dir / "loop2");
    fs::create_directories(m_dir / "locked");
    // Written before the folder loses its permissions, since the test itself may not get in
    // afterwards.
    Put("locked/data", XStorageCodec::EncodeFile(XGameData().Init(), true, kKey));
    fs::permissions(m_dir / "locked", fs::perms::none);
    struct Case {
        std::string file;
        const char* expected;
    };
    const Case cases[] = {
        {(m_dir / "loop1").string(), "Too many levels of symbolic links"},
        {(m_dir / std::string(300, 'n')).string(), "File name too long"},
        {(m_dir / "locked" / "data").string(), "Permission denied"},
    };
    for (const Case& c : cases) {
        for (const char* command : {"show", "write"}) {
            std::vector<std::string> args = {command, c.file};
            // The comparison goes through std::string because command is a char pointer, and
            // comparing two pointers would not compare the text.
            if (command == std::string("write"))
                args.insert(args.end(), {"--level", "3", "--sound", "on"});
            const ToolRun run = Tool(args, true);
            EXPECT_EQ(run.status, 1) << command << " " << c.file << ": " << run.err;
            EXPECT_TRUE(run.err.starts_with("tapfall-save: " + c.file + ": ")) << run.err;
            EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
        }
    }
    // Opened again so that the file can be read and the temporary folder removed. The file must
    // still hold level 1: the refused write asked for level 3.
    fs::permissions(m_dir / "locked", fs::perms::owner_all);
    EXPECT_EQ(Tool({"show", (m_dir / "locked" / "data").string()}).out,
              "LevelId=1\nIsOpenSound=true\nGameComplete=false\n");
}

}  // namespace

// Every reader of a file from outside the program meets what a careless player or an
// attacker may put at its path: a named pipe (which blocks an ordinary open until a writer
// comes), a link to /dev/zero (which never ends), a folder, and a file far larger than
// its kind. Each ends in an error that names the kind of file and what is wrong, and none
// reads past its limit.
//
// Each reader runs in a child process, so a reader that blocked would not take the suite
// with it: the child is stopped by an alarm and the case fails as blocked. Memory is
// measured in the child, around the read.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/app/Preferences.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Console.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneLoader.h"
#include "engine/resources/Template.h"
#include "engine/services/CallLog.h"
#include "framework/log/XLog.h"

namespace {

namespace fs = std::filesystem;

struct Special {
    const char* name;
    const char* said;  // what the error says the thing is
    std::function<void(const fs::path&)> make;
};

// Larger than any kind's limit, and sparse: it takes no room on the disk.
constexpr off_t kOversized = off_t{2} << 30;

const Special kSpecials[] = {
    {"fifo", "is a named pipe (FIFO), not a regular file",
     [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    {"link to /dev/zero", "is a character device, not a regular file",
     [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    {"folder", "is a folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }},
    {"oversized", "bytes, more than the",
     [](const fs::path& p) {
         const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::ftruncate(fd, kOversized), 0);
         ::close(fd);
     }},
};

struct Outcome {
    std::string message;
    long grownKiB = 0;
    bool returned = false;
};

long MaxRssKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs read in a child; what it returns (the error it met) comes back through a pipe.
Outcome InChild(const std::function<std::string()>& read) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        ::alarm(60);  // a reader that blocks never returns: this ends it
        const long before = MaxRssKiB();
        std::string message;
        try {
            message = read();
        } catch (const std::exception& e) {
            message = std::string("uncaught: ") + e.what();
        }
        const std::string out = std::to_string(MaxRssKiB() - before) + "\n" + message;
        for (size_t at = 0; at < out.size();) {
            const ssize_t n = ::write(pipeFds[1], out.data() + at, out.size() - at);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome outcome;
    outcome.returned = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !text.empty();
    if (outcome.returned) {
        const size_t line = text.find('\n');
        outcome.grownKiB = std::stol(text.substr(0, line));
        outcome.message = text.substr(line + 1);
    }
    return outcome;
}

// Runs one of the programs built beside this test; its output and its peak memory.
Outcome Program(const std::string& name, const std::vector<std::string>& args) {
    const fs::path tool = fs::read_symlink("/proc/self/exe").parent_path() / name;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::alarm(60);
        std::vector<std::string> all = {tool.string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(tool.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    Outcome outcome;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        outcome.message.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    // The whole program: it reads nothing else of size.
    outcome.grownKiB = usage.ru_maxrss;
    outcome.returned = WIFEXITED(status) && WEXITSTATUS(status) == 1;
    return outcome;
}

// Every error and warning the console hears while f runs, one per line.
std::string ConsoleDuring(const std::function<void()>& f) {
    std::string said;
    engine::ScopedConsoleSink sink(
        [&](engine::LogLevel level, const std::string& text, const engine::Object*) {
            if (level == engine::LogLevel::Error || level == engine::LogLevel::Warning)
                said += text + "\n";
        });
    f();
    return said;
}

std::string ResourceError(const std::string& path, const std::type_info& type) {
    std::string error;
    engine::Resources::TryLoad(path, type, error);
    return error;
}

using SpecialFilesTest = gametest::GameFixture;

TEST_F(SpecialFilesTest, EveryReaderRefusesWhatIsNotARegularFileOfItsKind) {
    const fs::path root = dataDir / "resources";
    struct Reader {
        const char* name;
        fs::path at;        // where the special thing goes
        const char* named;  // how the error names the kind of file
        std::function<Outcome(const fs::path&)> run;
        const char* saidWhenOversized = nullptr;  // when it says so in other words
    };
    auto inProcess = [](std::function<std::string()> read) {
        return [read](const fs::path&) { return InChild(read); };
    };
    const Reader readers[] = {
        {"save", dataDir / "data", "the save file", inProcess([] {
             Corvel::XLog::OpenLog(Corvel::XLog::LogType::All);
             return ConsoleDuring([] { XGame::StorageManager()->Read<XGameData>("data", true); });
         })},
        {"preferences", dataDir / "preferences.json", "the preferences file", inProcess([this] {
             return ConsoleDuring([this] { engine::Preferences(dataDir / "preferences.json"); });
         })},
        {"stand-in record", dataDir / "calls.jsonl", "cannot record calls in", inProcess([this] {
             return ConsoleDuring([this] {
                 engine::CallLog log("calls.jsonl");
                 log.SetDirectory(dataDir);
                 log.Record("Call");
             });
         }),
         "has reached the 64 MiB"},
        {"language table", root / "il8n" / "English.txt", "the text resource", inProcess([root] {
             engine::Resources::SetRoot(root);
             return ResourceError("il8n/English", typeid(engine::TextAsset));
         })},
        {"level", root / "Level" / "Map1.json", "the template", inProcess([root] {
             engine::Resources::SetRoot(root);
             return ResourceError("Level/Map1", typeid(engine::Template));
         })},
        {"scene", root / "Main.json", "the scene", inProcess([this, root] {
             try {
                 engine::LoadScene(root / "Main.json", world);
             } catch (const engine::TemplateError& e) {
                 return std::string(e.what());
             }
             return std::string("read");
         })},
        {"picture", root / "1" / "3.png", "the picture", inProcess([root] {
             engine::Resources::SetRoot(root);
             return ResourceError("1/3", typeid(engine::Texture));
         })},
        // A sound that cannot be read is played as silence: the reason is on the console.
        {"sound", root / "Sound" / "Tap.wav", "the sound file", inProcess([root] {
             engine::Resources::SetRoot(root);
             return ConsoleDuring([] { engine::Resources::Load<engine::AudioClip>("Sound/Tap"); });
         })},
        {"tapfall-save show", dataDir / "shown", "the save file",
         [](const fs::path& at) {
             return Program("tapfall-save", {"show", at.string()});
         }},
        {"tapfall-levelcheck", dataDir / "Map9.json", "level",
         [](const fs::path& at) { return Program("tapfall-levelcheck", {at.string()}); }},
    };
    for (const Reader& reader : readers) {
        for (const Special& special : kSpecials) {
            SCOPED_TRACE(std::string(reader.name) + ", " + special.name);
            fs::remove_all(reader.at);
            fs::create_directories(reader.at.parent_path());
            special.make(reader.at);
            const Outcome outcome = reader.run(reader.at);
            fs::remove_all(reader.at);
            for (const auto& entry : fs::directory_iterator(reader.at.parent_path()))
                fs::remove_all(entry.path());  // copies and moved-aside files
            ASSERT_TRUE(outcome.returned) << "the reader blocked or failed: " << outcome.message;
            const bool oversized = special.name == std::string("oversized");
            const char* said =
                oversized && reader.saidWhenOversized ? reader.saidWhenOversized : special.said;
            EXPECT_NE(outcome.message.find(said), std::string::npos) << outcome.message;
            EXPECT_NE(outcome.message.find(reader.named), std::string::npos) << outcome.message;
            EXPECT_EQ(outcome.message.find("bad_alloc"), std::string::npos) << outcome.message;
            // Far below what reading the device or the oversized file would take.
            EXPECT_LT(outcome.grownKiB, 256 * 1024) << outcome.message;
        }
    }
}

}  // namespace

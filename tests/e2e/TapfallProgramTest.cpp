#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fixtures/TempFolder.h"

namespace {

namespace fs = std::filesystem;

fs::path Program() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "tapfall";
}

int RunGame(const std::string& args) {
    int status = std::system((Program().string() + " " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The game starts headless on the shipped content, plays frames and leaves the player's
// progress alone when nothing was won.
TEST(TapfallProgram, RunsHeadlessWithoutTouchingProgress) {
    tapfall_test::TempFolder temp("e2e");
    const fs::path data = temp / "data-dir";  // the program makes it
    EXPECT_EQ(RunGame("--headless --frames 240 --data-dir " + data.string()), 0);
    EXPECT_FALSE(fs::exists(data / "data")) << "no level was won, so nothing is saved";
}

TEST(TapfallProgram, RejectsUnknownArguments) {
    EXPECT_EQ(RunGame("--no-such-option"), 2);
    EXPECT_EQ(RunGame("--help"), 0);
}

// What the program says on standard error, and its exit status; its standard output goes
// to `out`. `env` comes before the program: "env -u DISPLAY".
struct Heard {
    int status = -1;
    std::string errors;
};
Heard RunHearing(const std::string& args, const std::string& out = "/dev/null",
                 const std::string& env = "") {
    Heard heard;
    FILE* pipe =
        popen((env + " " + Program().string() + " " + args + " 2>&1 >" + out).c_str(), "r");
    if (!pipe) return heard;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        heard.errors.append(buffer, n);
    const int status = pclose(pipe);
    heard.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return heard;
}

// Normal play is quiet, while what loses the player's work or the output asked for is
// always said, and a run whose asked-for output was lost does not end as a success.
TEST(TapfallProgram, SaysWhatFailsAndOnlyThat) {
    tapfall_test::TempFolder temp("e2e");
    const std::string data = (temp / "data-dir").string();
    std::filesystem::create_directories(temp / "damaged" / "data" / "inside");
    struct Case {
        const char* name;
        std::string args;
        std::string out;
        int status;
        std::vector<std::string> says;  // empty: nothing at all on standard error
        std::string env = "";
    } cases[] = {
        {"normal play", "--headless --frames 30 --data-dir " + data, "/dev/null", 0, {}},
        {"debugging lines asked for",
         "--headless --frames 3 --log debug --data-dir " + data,
         "/dev/null",
         0,
         {"[debug] <DEBUG>-", "[info] <INFO>-"}},
        {"a save that cannot be read or copied aside",
         "--headless --frames 3 --data-dir " + (temp / "damaged").string(),
         "/dev/null",
         0,
         {"[error] <ERROR>-", "nothing is saved over it until it can be read again"}},
        {"a screenshot into a missing folder",
         "--frames 3 --screenshot " + (temp / "missing" / "shot.png").string(),
         "/dev/null",
         2,
         {"missing' does not exist"}},
        {"timings to a full disk",
         "--headless --frames 3 --print-timings --data-dir " + data,
         "/dev/full",
         1,
         {"could not write standard output"}},
        {"the options to a full disk",
         "--help",
         "/dev/full",
         1,
         {"could not write standard output"}},
        // A window nobody can see would run for ever: the game says so and stops.
        {"no display and no --headless",
         "--frames 3 --data-dir " + data,
         "/dev/null",
         1,
         {"no display can be opened", "run with --headless"},
         "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Heard heard = RunHearing(c.args, c.out, c.env);
        EXPECT_EQ(heard.status, c.status) << heard.errors;
        if (c.says.empty()) {
            EXPECT_EQ(heard.errors, "");
        }
        for (const std::string& part : c.says)
            EXPECT_NE(heard.errors.find(part), std::string::npos) << heard.errors;
    }
}

}  // namespace

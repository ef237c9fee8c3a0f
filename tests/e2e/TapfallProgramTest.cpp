#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
    fs::path data = fs::temp_directory_path() / ("tapfall-e2e-" + std::to_string(::getpid()));
    fs::remove_all(data);
    EXPECT_EQ(RunGame("--headless --frames 240 --data-dir " + data.string()), 0);
    EXPECT_FALSE(fs::exists(data / "data")) << "no level was won, so nothing is saved";
    fs::remove_all(data);
}

TEST(TapfallProgram, RejectsUnknownArguments) {
    EXPECT_EQ(RunGame("--no-such-option"), 2);
    EXPECT_EQ(RunGame("--help"), 0);
}

}  // namespace

// Each test here runs its body in a fresh process: OpenAL picks its back-end at the first
// call in a process, and these tests need a back-end of their own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/internal/Window.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/internal/AudioSystem.h"
#include "engine/core/Console.h"
#include "engine/core/World.h"
#include "tests/fixtures/TempFolder.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Exit codes of the child processes: which expectation failed.
enum ChildResult {
    kPassed = 0,
    kNoDevice = 10,
    kWrongDevice,
    kNotPlaying,
    kWrongPosition,
    kStillPlaying,
    kOutputNeverEnded,
    kWrongReports
};

std::shared_ptr<AudioClip> Sine(float seconds, float amplitude) {
    const int rate = 44100;
    std::vector<int16_t> samples(size_t(seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(
            std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * 440.0 * double(i) / rate)));
    return std::make_shared<AudioClip>("Sine", 1, rate, std::move(samples));
}

// Plays a half-second sine into the wave writer and checks the source's state on the way.
[[noreturn]] void PlayIntoWaveFile(const fs::path& conf) {
    unsetenv("ALSOFT_DRIVERS");  // it would win over the configuration file
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    int result = kPassed;
    {
        World world;
        AudioSource& source = world.CreateObject("speaker").AddComponent<AudioSource>();
        source.SetClip(Sine(0.5f, 0.5f));
        AudioSystem& audio = world.GetSystem<AudioSystem>();
        if (!audio.HasOutput()) _exit(kNoDevice);
        if (audio.OutputName() != "Wave File Writer") _exit(kWrongDevice);
        source.Play();
        for (int i = 0; i < 10; ++i) world.Step(0.02f);
        if (!source.IsPlaying())
            result = kNotPlaying;
        else if (std::fabs(source.Time() - 0.2f) > 1e-4f)
            result = kWrongPosition;
        for (int i = 0; i < 15; ++i) world.Step(0.02f);
        if (result == kPassed && source.IsPlaying()) result = kStillPlaying;
        // The writer plays in real time; wait for it so the whole clip is in the file.
        int waited = 0;
        while (audio.IsOutputPlaying(source) && waited++ < 500)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (result == kPassed && audio.IsOutputPlaying(source)) result = kOutputNeverEnded;
    }  // the last world closes the device, which completes the file
    exit(result);
}

// Counts the "runs silent" reports over two worlds, which share the one device.
[[noreturn]] void CountSilentReports(const char* drivers, bool expectDevice) {
    setenv("ALSOFT_DRIVERS", drivers, 1);
    int reports = 0;
    ScopedConsoleSink sink([&reports](LogLevel, const std::string& m, const Object*) {
        if (m.find("runs silent") != std::string::npos) ++reports;
    });
    int result = kPassed;
    for (int round = 0; round < 2; ++round) {
        World world;
        AudioSource& source = world.CreateObject("speaker").AddComponent<AudioSource>();
        source.SetClip(Sine(0.1f, 0.5f));
        if (world.GetSystem<AudioSystem>().HasOutput() != expectDevice) result = kWrongDevice;
        source.Play();
        world.Step(0.05f);
        if (!source.IsPlaying() || std::fabs(source.Time() - 0.05f) > 1e-4f)
            result = kWrongPosition;
        world.Step(0.05f);
        if (source.IsPlaying()) result = kStillPlaying;
    }
    if (result == kPassed && reports != 1) result = kWrongReports;
    exit(result);
}

// Opens the sound device and exits; what the libraries and the game print goes to the
// death test's capture of standard error. These children end with _exit: a sanitizer
// build's leak report at exit would land in the same capture.
[[noreturn]] void OpenDeviceWithConfig(const fs::path& conf) {
    unsetenv("ALSOFT_DRIVERS");
    unsetenv("ALSOFT_LOGLEVEL");
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    {
        World world;
        world.GetSystem<AudioSystem>();
        world.Step(0.02f);
    }
    _exit(getenv("ALSOFT_LOGLEVEL") ? kWrongReports : kPassed);
}

// A whole windowed run with whatever sound the machine has.
[[noreturn]] void RunWindowedWithTheMachinesSound() {
    unsetenv("ALSOFT_DRIVERS");
    unsetenv("ALSOFT_LOGLEVEL");
    ApplicationOptions options;
    options.width = 64, options.height = 64;
    options.frameLimit = 3;
    World world;
    int code = Application(options).Run(world, [](World& w) { w.GetSystem<AudioSystem>(); });
    _exit(code);
}

// Standard error holds nothing, or one line saying the game runs silent.
auto AtMostTheSilentLine() {
    return ::testing::Truly([](const std::string& err) {
        if (err.empty()) return true;
        return err.find('\n') == err.size() - 1 && err.find("runs silent") != std::string::npos;
    });
}

std::string Sox(const fs::path& file) {
    std::string command = "sox '" + file.string() + "' -n stat 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

double StatValue(const std::string& stat, const std::string& label) {
    size_t at = stat.find(label);
    if (at == std::string::npos) return NAN;
    return std::atof(stat.c_str() + stat.find(':', at) + 1);
}

TEST(AudioDeviceDeathTest, SineReachesTheWaveFileAndSourceStateFollowsFrameTime) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again from the top and works in the same folder.
    tapfall_test::TempFolder temp("audio", "TAPFALL_AUDIO_TEST_DIR");
    const fs::path dir = temp.Path();
    fs::path wav = dir / "out.wav";
    fs::path conf = dir / "alsoft.conf";
    std::ofstream(conf) << "drivers=wave\n[wave]\nfile=" << wav.string() << "\n";

    EXPECT_EXIT(PlayIntoWaveFile(conf), ::testing::ExitedWithCode(kPassed), "");

    std::string stat = Sox(wav);
    double rms = StatValue(stat, "RMS     amplitude");
    double length = StatValue(stat, "Length (seconds)");
    // The mixer spreads the mono 0.5-amplitude sine over two channels at about 0.6 of its
    // level (RMS near 0.2); silence would read 0.
    EXPECT_GT(rms, 0.1) << stat;
    EXPECT_GE(length, 0.45) << stat;
}

TEST(AudioDeviceDeathTest, NullDeviceRunsSilentAndSaysSoOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CountSilentReports("null", true), ::testing::ExitedWithCode(kPassed), "");
}

// The system's sound layer fails to open a device that is not there, the way it does on a
// machine without a sound card; the libraries' own complaints stay off the screen.
TEST(AudioDeviceDeathTest, AFailingSoundCardGivesOneLineAndNoLibraryNoise) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again from the top and works in the same folder.
    tapfall_test::TempFolder temp("audio", "TAPFALL_AUDIO_TEST_DIR");
    const fs::path dir = temp.Path();
    fs::path conf = dir / "alsoft.conf";
    std::ofstream(conf) << "drivers=alsa\n[alsa]\ndevice=tapfall-no-such-device\n";
    EXPECT_EXIT(OpenDeviceWithConfig(conf), ::testing::ExitedWithCode(kPassed),
                ::testing::Eq("[info] no sound device could be opened; the game runs silent\n"));
}

TEST(AudioDeviceDeathTest, AWindowedRunPrintsAtMostTheSilentLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    try {
        engine::Window probe(WindowSettings{64, 64, "probe", false, false});
    } catch (const WindowError& e) {
        GTEST_SKIP() << "no display for the windowed test: " << e.what();
    }
    EXPECT_EXIT(RunWindowedWithTheMachinesSound(), ::testing::ExitedWithCode(0),
                AtMostTheSilentLine());
}

TEST(AudioDeviceDeathTest, NoDeviceRunsSilentAndSaysSoOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CountSilentReports("no-such-backend", false), ::testing::ExitedWithCode(kPassed),
                "");
}

}  // namespace

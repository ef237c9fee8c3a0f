// tapfall-levelcheck: proves levels winnable, measures how forgiving their turns are, and
// replays a schedule of taps — headless, through the game's own components and physics.
//
//   tapfall-levelcheck --all                 every shipped level
//   tapfall-levelcheck FILE...               the given level templates
//   tapfall-levelcheck --play FILE --taps 120,300
//
// Exit status: 0 when every checked level is winnable and keeps the template rules,
// 1 when one is not, 2 for a usage error.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Format.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/levelcheck/LevelCheck.h"

namespace fs = std::filesystem;
using namespace levelcheck;

namespace {

int Usage(const std::string& why) {
    std::cerr
        << "tapfall-levelcheck: " << why << "\n"
        << "usage: tapfall-levelcheck [--jobs N] [--content-dir DIR] (--all | FILE...)\n"
        << "       tapfall-levelcheck --play FILE --taps F1,F2,...   (frame numbers at 60 fps)\n";
    return 2;
}

struct Level {
    std::string name;
    std::shared_ptr<engine::Template> tmpl;
    std::string error;
};

Level LoadLevel(const fs::path& file, const std::string& name) {
    Level level{name, nullptr, {}};
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        level.error = "cannot be read (missing or not a file)";
        return level;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        level.tmpl = engine::Template::Parse(text.str(), name);
    } catch (const std::exception& e) {
        level.error = e.what();
    }
    return level;
}

// Every shipped level, in level order: Level/Map1.json, Level/Map2.json, ...
std::vector<std::pair<fs::path, std::string>> ShippedLevels() {
    std::vector<std::pair<int, fs::path>> found;
    const std::regex pattern("Map([0-9]+)\\.json");
    fs::path dir = engine::Resources::Root() / "Level";
    std::error_code ec;
    for (auto& entry : fs::directory_iterator(dir, ec)) {
        std::smatch m;
        std::string leaf = entry.path().filename().string();
        if (std::regex_match(leaf, m, pattern)) found.emplace_back(std::stoi(m[1]), entry.path());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::pair<fs::path, std::string>> out;
    for (auto& [n, path] : found) out.emplace_back(path, "Level/Map" + std::to_string(n) + ".json");
    return out;
}

// Spreads one sweep's plays over worker processes: each play builds its own world, so
// processes need no locking and a crash in one play cannot take the others down.
SweepRunner ForkRunner(const engine::Template& level, int jobs) {
    return [&level, jobs](const std::vector<std::vector<int>>& schedules, int turn) {
        const int n = static_cast<int>(schedules.size());
        const int workers = std::max(1, std::min(jobs, n));
        std::vector<TurnOutcome> out(n, TurnOutcome::Unresolved);
        struct Worker {
            pid_t pid;
            int fd;
            int first, last;
        };
        std::vector<Worker> running;
        std::fflush(nullptr);
        for (int w = 0; w < workers; ++w) {
            int first = n * w / workers, last = n * (w + 1) / workers;
            int fds[2];
            if (pipe(fds) != 0) throw std::runtime_error("cannot make a pipe for a worker");
            pid_t pid = fork();
            if (pid < 0) throw std::runtime_error("cannot start a worker process");
            if (pid == 0) {
                close(fds[0]);
                std::vector<char> bytes;
                for (int i = first; i < last; ++i)
                    bytes.push_back(static_cast<char>(PlayTurn(level, schedules[i], turn)));
                size_t done = 0;
                while (done < bytes.size()) {
                    ssize_t k = write(fds[1], bytes.data() + done, bytes.size() - done);
                    if (k <= 0) _exit(1);
                    done += static_cast<size_t>(k);
                }
                _exit(0);
            }
            close(fds[1]);
            running.push_back({pid, fds[0], first, last});
        }
        for (Worker& w : running) {
            std::vector<char> bytes(static_cast<size_t>(w.last - w.first));
            size_t done = 0;
            while (done < bytes.size()) {
                ssize_t k = read(w.fd, bytes.data() + done, bytes.size() - done);
                if (k <= 0) break;
                done += static_cast<size_t>(k);
            }
            close(w.fd);
            int status = 0;
            waitpid(w.pid, &status, 0);
            // A worker that died leaves its plays unresolved; they count as not landing.
            for (size_t i = 0; i < done; ++i) out[w.first + i] = static_cast<TurnOutcome>(bytes[i]);
        }
        return out;
    };
}

std::string Ms(double ms) {
    return engine::Format("{0:f0} ms", ms);
}

const char* OutcomeName(TurnOutcome o) {
    switch (o) {
        case TurnOutcome::Landed:
            return "every piece landed";
        case TurnOutcome::Failed:
            return "a piece failed";
        case TurnOutcome::Unresolved:
            return "unresolved (no tap, or a piece touched nothing)";
    }
    return "?";
}

int PlayCommand(const fs::path& file, const std::string& taps) {
    std::vector<int> schedule;
    std::stringstream list(taps);
    for (std::string item; std::getline(list, item, ',');) {
        try {
            size_t used = 0;
            int f = std::stoi(item, &used);
            if (used != item.size() || f < 0) throw std::invalid_argument(item);
            schedule.push_back(f);
        } catch (const std::exception&) {
            return Usage("--taps takes frame numbers separated by commas, not \"" + item + "\"");
        }
    }
    std::sort(schedule.begin(), schedule.end());
    Level level = LoadLevel(file, file.string());
    if (!level.tmpl) {
        std::cerr << level.name << ": " << level.error << "\n";
        return 1;
    }
    PlayResult r = Play(*level.tmpl, schedule);
    if (!r.error.empty()) {
        std::cerr << level.name << ": cannot be played: " << r.error << "\n";
        return 1;
    }
    std::cout << level.name << "\n";
    for (size_t i = 0; i < r.turns.size(); ++i) {
        const TurnRecord& t = r.turns[i];
        std::cout << "  turn " << i + 1 << ": starts at frame " << t.startFrame;
        if (t.tapFrame >= 0) std::cout << ", tap at frame " << t.tapFrame;
        std::cout << ": " << OutcomeName(t.outcome) << "\n";
    }
    for (int f : r.refusedTaps)
        std::cout << "  tap at frame " << f << " refused: no piece was travelling\n";
    const char* outcome = r.outcome == PlayResult::Outcome::Won    ? "won"
                          : r.outcome == PlayResult::Outcome::Lost ? "lost"
                                                                   : "not finished";
    std::cout << "  outcome: " << outcome << ", " << r.leftCount
              << (r.leftCount == 1 ? " piece" : " pieces") << " left, after " << r.frames
              << " frames\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool all = false;
    int jobs = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    std::string playFile, taps;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= args.size())
                throw std::invalid_argument(std::string(a) + " needs " + what);
            return args[++i];
        };
        try {
            if (a == "--all")
                all = true;
            else if (a == "--play")
                playFile = value("a level file");
            else if (a == "--taps")
                taps = value("a list of frame numbers");
            else if (a == "--jobs")
                jobs = std::max(1, std::stoi(value("a number")));
            else if (a == "--content-dir")
                engine::Resources::SetRoot(fs::path(value("a folder")) / "resources");
            else if (a == "-h" || a == "--help")
                return Usage("checks and plays level templates");
            else if (!a.empty() && a[0] == '-')
                return Usage("unknown option " + a);
            else
                files.push_back(a);
        } catch (const std::exception& e) {
            return Usage(e.what());
        }
    }
    if (!playFile.empty()) {
        if (taps.empty()) return Usage("--play needs --taps");
        return PlayCommand(playFile, taps);
    }
    std::vector<std::pair<fs::path, std::string>> targets;
    if (all) {
        targets = ShippedLevels();
        if (targets.empty()) {
            std::cerr << "tapfall-levelcheck: no levels found in "
                      << (engine::Resources::Root() / "Level").string()
                      << "; pass --content-dir to point at the content folder\n";
            return 1;
        }
    }
    for (auto& f : files) targets.emplace_back(f, f);
    if (targets.empty()) return Usage("name level files or pass --all");

    int failures = 0;
    int index = 0;
    for (auto& [path, name] : targets) {
        ++index;
        auto started = std::chrono::steady_clock::now();
        Level level = LoadLevel(path, name);
        if (!level.tmpl) {
            std::cout << name << ": FAILED: " << level.error << "\n";
            ++failures;
            continue;
        }
        CheckOptions options;
        options.runner = ForkRunner(*level.tmpl, jobs);
        std::string label = engine::Format("[{0}/{1}] {2}", index, targets.size(), name);
        options.progress = [&label](const std::string& line) {
            std::cerr << label << ": " << line << "\n";
        };
        CheckResult r = Check(*level.tmpl, options);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        bool ok = r.winnable && r.problems.empty();
        if (!ok) ++failures;
        std::cout << name << ": ";
        if (r.winnable)
            std::cout << "winnable";
        else if (r.blockedTurn < 0)
            std::cout << "UNPLAYABLE: no turn ever starts";
        else
            std::cout << "UNWINNABLE: no tap in turn " << r.blockedTurn + 1 << " lands every piece";
        if (r.winnable)
            std::cout << " in " << r.turns.size() << (r.turns.size() == 1 ? " turn" : " turns");
        std::cout << engine::Format(" ({0} plays, {1:f1} s)", r.playsRun, seconds) << "\n";
        for (const std::string& p : r.problems)
            std::cout << "  breaks a template rule: " << p << "\n";
        if (r.winnable) {
            std::cout << "  schedule (frames at 60 fps):";
            for (size_t i = 0; i < r.turns.size(); ++i)
                std::cout << (i ? "," : " ") << r.turns[i].tapFrame;
            std::cout << "\n";
            for (const TurnWindow& t : r.turns) {
                std::cout << "  turn " << t.turn + 1 << ": tap at frame " << t.tapFrame
                          << "; widest window " << Ms(t.WindowMs()) << " (frames " << t.windowFirst
                          << "-" << t.windowLast << "); all land at "
                          << engine::Format("{0:f1}", 100.0 * t.Share()) << "% of one "
                          << Ms(t.periodFrames * 1000.0 / kFramesPerSecond)
                          << " back-and-forth period\n";
            }
        }
    }
    return failures ? 1 : 0;
}

// tapfall-levelcheck: proves levels winnable, measures how forgiving their turns are, and
// replays a schedule of taps — headless, through the game's own components and physics.
//
//   tapfall-levelcheck --all                 every shipped level, 1 to 28
//   tapfall-levelcheck FILE...               the given level templates
//   tapfall-levelcheck --play FILE --taps 120,300
//
// Exit status: 0 when every checked level is winnable, keeps the template rules and
// leaves every turn a wide enough window (and, with --all, the levels keep the ramp); 1
// when one does not; 2 for a usage error. --play exits 0 when the schedule wins the level,
// 1 when it loses it or the level cannot be played, and 3 when play ends without either.

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/app/SystemError.h"
#include "engine/core/Console.h"
#include "engine/core/Format.h"
#include "engine/render/ImageFile.h"
#include "engine/resources/RegularFile.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/levelcheck/ContrastRule.h"
#include "game/levelcheck/GroupColours.h"
#include "game/levelcheck/LevelCheck.h"
#include "game/levelcheck/LevelGenerator.h"
#include "game/levelcheck/Proof.h"
#include "game/levelcheck/RampRests.h"
#include "game/levelcheck/RampRule.h"
#include "game/model/XGameData.h"

namespace fs = std::filesystem;
using namespace levelcheck;

namespace {

// Bounds the --all loop and is quoted in the message for a missing level, so raising the last
// level id makes the run look for the new Map file with no change here.
constexpr int kShippedLevels = XGameData::LastLevelId;
// Five frames at 60 fps: a window narrower than this is luck, not skill.
constexpr double kDefaultMinWindowMs = 80.0;
// --play's exit status when the schedule neither wins nor loses the level.
constexpr int kPlayUnfinished = 3;

// Returns the usage exit status so that a caller can print the reason and leave in one statement,
// `return Usage(...)`.
int Usage(const std::string& why) {
    std::cerr << "tapfall-levelcheck: " << why << "\n"
              << "usage: tapfall-levelcheck [--jobs N | --in-process] [--content-dir DIR]\n"
              << "                          [--min-window MS]\n"
              << "                          [--report FILE.svg] [--json] (--all | FILE...)\n"
              << "       tapfall-levelcheck --play FILE --taps F1,F2,...   (frame numbers at "
                 "60 fps)\n"
              << "       tapfall-levelcheck --generate N --seed S --difficulty MS --out DIR\n";
    return 2;
}

// Thrown while options are parsed and turned into a Usage message by the loop in Run. PlayCommand
// catches it itself, to word its own message about --taps.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// std::stoi stops at the first character it cannot use, so the parsed length is compared with the
// whole text: "12x" gives 12 with two characters used out of three and is refused. `least` is
// itself accepted.
int ParseWhole(const std::string& option, const std::string& text, int least,
               const std::string& what) {
    try {
        size_t used = 0;
        int n = std::stoi(text, &used);
        if (used == text.size() && n >= least) return n;
    } catch (const std::exception&) {
    }
    // Reached for a number below `least`, for trailing characters, and for the exceptions
    // std::stoi throws on non-numbers and on values too large for an int, so they share one
    // message.
    throw UsageError(
        engine::Format("{0} takes {1} ({2} or more), not \"{3}\"", option, what, least, text));
}

// Works as ParseWhole does, with one more test: std::stod accepts "inf" and "nan", which would
// upset the comparisons and the chart's axis later on. Fractions and zero are allowed.
double ParseMs(const std::string& option, const std::string& text) {
    try {
        size_t used = 0;
        double ms = std::stod(text, &used);
        if (used == text.size() && std::isfinite(ms) && ms >= 0) return ms;
    } catch (const std::exception&) {
    }
    throw UsageError(option + " takes a time in milliseconds (0 or more), not \"" + text + "\"");
}

// The cores this process may run on, which taskset or a container may make fewer than
// the machine has.
int UsableCores() {
    // The affinity call can fail, for instance when the kernel's mask is larger than cpu_set_t,
    // and the count of online processors then stands in. sysconf may return -1, so both paths are
    // held to at least one worker.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

// A null `tmpl` marks a level that did not load, with the reason in `error`. Callers test the
// pointer before using the template.
struct Level {
    std::string name;
    std::shared_ptr<engine::Template> tmpl;
    std::string error;
};

// Reports failure through Level::error instead of throwing, so one bad file becomes one failed
// level and the rest of the run goes on. `name` is the label used in messages and is also handed
// to the parser.
Level LoadLevel(const fs::path& file, const std::string& name) {
    // A level is a few kilobytes; the limit leaves room for any a person would write.
    constexpr engine::FileKind kLevel{"level", 1 << 20};
    Level level{name, nullptr, {}};
    std::error_code ec;
    // Folders are tested first because exists() is true for them as well, and the reader would
    // then have to explain the failure. The error_code overloads keep both tests from throwing.
    if (fs::is_directory(file, ec)) {
        level.error = "is a folder, not a level file: name a level template (.json) inside it";
        return level;
    }
    if (!fs::exists(file, ec)) {
        level.error = "cannot be read: there is no such file; check the path";
        return level;
    }
    try {
        level.tmpl = engine::Template::Parse(engine::RegularFile::ReadAll(file, kLevel), name);
    } catch (const std::exception& e) {
        // Reading and parsing share this handler, so an oversized file and malformed content both
        // end up as text in `error` while `tmpl` stays null.
        level.error = e.what();
    }
    return level;
}

std::string Ms(double ms) {
    return engine::Format("{0:f0} ms", ms);
}

// The switch has no default, which lets a compiler warn when an outcome is added without a text
// here. The "?" after it covers a value outside the enumerators.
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

// Parses the whole tap list before touching the level, so a typing mistake is a usage error (2)
// even when the file is also bad. An empty item, as in "120,,300", is refused, while a trailing
// comma adds no item.
int PlayCommand(const fs::path& file, const std::string& taps) {
    std::vector<int> schedule;
    std::stringstream list(taps);
    for (std::string item; std::getline(list, item, ',');) {
        try {
            schedule.push_back(ParseWhole("--taps", item, 0, "frame numbers"));
        } catch (const UsageError&) {
            return Usage("--taps takes frame numbers separated by commas, not \"" + item + "\"");
        }
    }
    // Taps may be given in any order. Sorting puts them in time order for Play, and duplicates are
    // kept.
    std::sort(schedule.begin(), schedule.end());
    Level level = LoadLevel(file, file.string());
    if (!level.tmpl) {
        std::cerr << level.name << ": " << level.error << "\n";
        return 1;
    }
    PlayResult r = Play(*level.tmpl, schedule);
    // A level that loads but cannot be played exits with 1, the same status as a lost one. The
    // message on standard error tells the two apart.
    if (!r.error.empty()) {
        std::cerr << level.name << ": cannot be played: " << r.error << "\n";
        return 1;
    }
    std::cout << level.name << "\n";
    for (size_t i = 0; i < r.turns.size(); ++i) {
        const TurnRecord& t = r.turns[i];
        std::cout << "  turn " << i + 1 << ": starts at frame " << t.startFrame;
        // A negative tapFrame means the turn ended without a tap, so that part of the line is left
        // out.
        if (t.tapFrame >= 0) std::cout << ", tap at frame " << t.tapFrame;
        std::cout << ": " << OutcomeName(t.outcome) << "\n";
    }
    // Taps from the schedule that had no effect are listed, so that a schedule which loses because
    // of its timing can be told from one whose taps were not taken.
    for (int f : r.refusedTaps)
        std::cout << "  tap at frame " << f << " refused: no piece was travelling\n";
    const char* outcome = r.outcome == PlayResult::Outcome::Won    ? "won"
                          : r.outcome == PlayResult::Outcome::Lost ? "lost"
                                                                   : "not finished";
    std::cout << "  outcome: " << outcome << ", " << r.leftCount
              << (r.leftCount == 1 ? " piece" : " pieces") << " left, after " << r.frames
              << " frames\n";
    // This choice must stay in step with the word chosen above: whatever is neither won nor lost
    // is "not finished" and exits with kPlayUnfinished.
    return r.outcome == PlayResult::Outcome::Won    ? 0
           : r.outcome == PlayResult::Outcome::Lost ? 1
                                                    : kPlayUnfinished;
}

// Takes channels from 0 to 1 and rounds to the nearest byte: 0.5 gives 127.5, which lround takes
// to 128, written 80.
std::string Hex(double r, double g, double b) {
    auto byte = [](double c) {
        return static_cast<int>(std::lround(std::clamp(c, 0.0, 1.0) * 255));
    };
    // Room for "#", six digits and the terminator. It fits exactly because the clamp keeps each
    // channel within two hex digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(r), byte(g), byte(b));
    return text;
}

// One checked level, as the text report, the JSON and the chart see it.
struct Verdict {
    std::string name;
    // Zero also switches off what needs a place among the shipped levels: the background band, the
    // tints and the ramp.
    int number = 0;  // the shipped level's number; 0 for a named file
    double seconds = 0.0;
    CheckResult check;
    std::string error;                  // could not be loaded or played
    std::vector<std::string> failures;  // every reason the level fails
    std::vector<std::string> notes;     // what was sampled rather than searched whole
    std::string ramp;                   // the ramp rule's verdict, with --all
    struct Tint {
        std::string piece, hex, shown;
        double ratio;
    };
    std::vector<Tint> tints;       // each piece's contrast against the background band
    GroupColours::Report colours;  // how far apart its groups' colours are
    std::string background;
    // Stays at -1 when no band was found. ToJson tests for that before writing the luminances.
    double bandDarkest = -1, bandLightest = -1;  // its luminances
    // The verdict rests on this list alone, so a new check that should fail a level has to add its
    // reason to `failures`. Notes and low-contrast tints do not count against it.
    bool Pass() const { return failures.empty(); }
    // Turns with a negative overlap have no measurement and are skipped. If none has one the
    // result stays infinite, so callers must test it with isfinite before printing.
    double NarrowestOverlap() const {
        double overlap = INFINITY;
        for (const TurnWindow& t : check.turns)
            if (t.narrowestOverlap >= 0) overlap = std::min(overlap, double(t.narrowestOverlap));
        return overlap;
    }
    // Guard for NarrowestMs and NarrowestShare, which return infinity when there are no turns.
    // Call this first wherever their result is written out or drawn.
    bool HasWindows() const { return check.winnable && !check.turns.empty(); }
    // A level is as hard as its hardest turn: windows of 300, 120 and 210 ms give 120.
    double NarrowestMs() const {
        double ms = INFINITY;
        for (const TurnWindow& t : check.turns) ms = std::min(ms, t.WindowMs());
        return ms;
    }
    // Taken separately from the narrowest window, so the two figures can come from different
    // turns: a long window in a very long period may still be a small share.
    double NarrowestShare() const {
        double share = INFINITY;
        for (const TurnWindow& t : check.turns) share = std::min(share, t.Share());
        return share;
    }
};

// Loads and proves one level, then adds the colour checks to what the proof found. `index` and
// `total` serve only the progress label. The ramp is not judged here, because it needs the other
// levels' windows; JudgeRamp adds it afterwards.
Verdict CheckLevel(const fs::path& path, const std::string& name, int number, int index, int total,
                   int jobs, bool inProcess, double minWindowMs) {
    Verdict v;
    v.name = name;
    v.number = number;
    auto started = std::chrono::steady_clock::now();
    Level level = LoadLevel(path, name);
    // `error` is the text PrintText shows and `failures` is what makes Pass() false, so a level
    // that does not load has to set both.
    if (!level.tmpl) {
        v.error = level.error;
        v.failures.push_back(level.error);
        return v;
    }
    ProofOptions options;
    options.jobs = jobs;
    options.inProcess = inProcess;
    options.minWindowMs = minWindowMs;
    options.number = number;
    std::string label = engine::Format("[{0}/{1}] {2}", index, total, name);
    // Progress goes to standard error so that standard output holds just the report, or the JSON
    // document. The label is captured by reference, which holds because it outlives the Prove call
    // below.
    options.progress = [&label](const std::string& line) {
        std::cerr << label << ": " << line << "\n";
    };
    Proof proof = Prove(*level.tmpl, options);
    // Covers loading and the proof. The colour checks below are not timed.
    v.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    v.check = std::move(proof.check);
    // This replaces the whole list, so it has to come before the group colour failures are
    // appended below. It also keeps the proof's reasons at the front, where PrintText looks for
    // the first one.
    v.failures = std::move(proof.failures);
    v.notes = std::move(proof.notes);
    if (!v.check.error.empty()) v.error = "cannot be played: " + v.check.error;
    // The background is looked up by the shipped level's number, so a file named on the command
    // line gets no background and no tints. The picture's name is kept even if no band was found
    // in it.
    if (number >= 1) {
        const ContrastRule::Band band = ContrastRule::BackgroundBand(number);
        v.background = band.picture;
        if (band.found) {
            v.bandDarkest = band.darkest;
            v.bandLightest = band.lightest;
            for (const PieceTint& tint : PieceTints(*level.tmpl)) {
                const double ratio = ContrastRule::PieceContrast(tint, band);
                // Stored with both the template's colour and the colour as drawn. A low ratio is
                // printed as a warning and never added to `failures`.
                v.tints.push_back({tint.piece, Hex(tint.r, tint.g, tint.b),
                                   Hex(tint.shownR, tint.shownG, tint.shownB), ratio});
            }
        }
    }
    // Unlike the tints, this needs no background, so named files are judged as well. The prefix
    // tells these failures from the proof's in the shared list.
    v.colours = GroupColours::Judge(GroupColours::Groups(*level.tmpl));
    for (const std::string& f : v.colours.failures) v.failures.push_back("group colours: " + f);
    return v;
}

// Stops at the first thing that makes the rest meaningless: broken template rules, then a load or
// play error. Later lines therefore appear only for a level that was really searched.
void PrintText(const Verdict& v) {
    const CheckResult& r = v.check;
    std::cout << v.name << ": ";
    if (!r.problems.empty()) {
        std::cout << "FAILED: breaks " << r.problems.size()
                  << (r.problems.size() == 1 ? " template rule" : " template rules") << "\n";
        for (const std::string& p : r.problems)
            std::cout << "  breaks a template rule: " << p << "\n";
        return;
    }
    if (!v.error.empty()) {
        std::cout << "FAILED: " << v.error << "\n";
        return;
    }
    // For an unwinnable level the first failure is put on the headline. The loop at the end lists
    // failures for winnable levels only, so that reason is not printed twice.
    if (r.winnable)
        std::cout << "winnable in " << r.turns.size() << (r.turns.size() == 1 ? " turn" : " turns");
    else
        std::cout << "UNWINNABLE: "
                  << (v.failures.empty() ? std::string("no winning schedule") : v.failures[0]);
    std::cout << engine::Format(" ({0} plays, {1:f1} s)", r.playsRun, v.seconds) << "\n";
    if (r.winnable) {
        // Printed as comma-separated frame numbers, the form --taps takes, so the winning schedule
        // can be replayed with --play.
        std::cout << "  schedule (frames at 60 fps):";
        for (size_t i = 0; i < r.turns.size(); ++i)
            std::cout << (i ? "," : " ") << r.turns[i].tapFrame;
        std::cout << "\n";
        for (const TurnWindow& t : r.turns) {
            // Turns are stored from 0 and shown from 1. Frame counts are multiplied by 1000.0
            // before the division to keep fractions: at 60 fps, 80 frames come to 1333 ms.
            std::cout << "  turn " << t.turn + 1 << ": tap at frame " << t.tapFrame
                      << "; widest window " << Ms(t.WindowMs()) << " (frames " << t.windowFirst
                      << "-" << t.windowLast << "); all land at "
                      << engine::Format("{0:f1}", 100.0 * t.Share()) << "% of one "
                      << Ms(t.periodFrames * 1000.0 / kFramesPerSecond) << " joint period";
            // A negative overlap means the turn has no measurement, so nothing is printed in its
            // place.
            if (t.narrowestOverlap >= 0)
                std::cout << engine::Format("; rests {0:f0}% over its support at the least",
                                            100.0 * t.narrowestOverlap);
            if (t.ThreeStarFrames() > 0)
                std::cout << "; three stars in "
                          << Ms(t.ThreeStarFrames() * 1000.0 / kFramesPerSecond) << " (frames "
                          << t.threeStarFirst << "-" << t.threeStarLast << ")";
            else
                std::cout << "; no tap lands it three-star clean";
            std::cout << "\n";
        }
        // One turn without a three-star tap is enough to make this false. It speaks for the
        // schedule found here and says nothing of other winning schedules.
        const bool threeStars =
            std::all_of(r.turns.begin(), r.turns.end(),
                        [](const TurnWindow& t) { return t.ThreeStarFrames() > 0; });
        std::cout << "  three stars: " << (threeStars ? "reachable" : "not reachable")
                  << " along this schedule\n";
        for (const std::string& n : v.notes) std::cout << "  note: " << n << "\n";
    }
    for (const Verdict::Tint& t : v.tints)
        std::cout << engine::Format(
            "  tint of {0} {1}, drawn {2}: contrast {3:f2}:1 against {4}{5}\n", t.piece, t.hex,
            t.shown, t.ratio, v.background,
            t.ratio < ContrastRule::kMinContrast ? " (WARNING: under 3:1)" : "");
    // A smallest distance between groups needs at least two of them. The four indices follow the
    // order of GroupColours::Vision, which ToJson uses as an index into the same array; reordering
    // the enum would mislabel this line.
    if (v.colours.groups > 1)
        std::cout << engine::Format(
            "  group colours: smallest CIEDE2000 {0:f1} ({1:f1} deuteranopia, {2:f1} protanopia, "
            "{3:f1} tritanopia); piece and ground hues within {4:f0} degrees\n",
            v.colours.smallest[0], v.colours.smallest[1], v.colours.smallest[2],
            v.colours.smallest[3], v.colours.widestHueGap);
    // Ramp failures are missing from this list because JudgeRamp runs after the levels have been
    // printed. Run prints those itself.
    if (r.winnable)
        for (const std::string& f : v.failures) std::cout << "  FAILED: " << f << "\n";
}

// The ramp's verdicts on the shipped levels among `verdicts`; a failing level is told why.
void JudgeRamp(std::vector<Verdict>& verdicts, const RampRests& rests) {
    // `levels` and `judged` grow together, so entry i of the ramp's answer belongs to judged[i].
    // Named files have number 0 and are skipped. The pointers into `verdicts` stay good because
    // nothing is added to that vector here.
    std::vector<RampRule::Level> levels;
    std::vector<Verdict*> judged;
    for (Verdict& v : verdicts) {
        if (!v.number) continue;
        // A level with no window is passed as "no value" and not as infinity, which would
        // otherwise look like the easiest level of the ramp.
        levels.push_back(
            {v.number, v.HasWindows() ? std::optional(v.NarrowestMs()) : std::nullopt});
        judged.push_back(&v);
    }
    const std::vector<RampRule::Verdict> ramp = RampRule::Judge(levels, rests);
    for (size_t i = 0; i < ramp.size(); ++i) {
        judged[i]->ramp = ramp[i].word;
        // The ramp's reason goes in last, and Run relies on that when it prints failures.back().
        // Since this can turn a pass into a failure, it must happen before the failed levels are
        // counted and before the JSON and the chart are made.
        if (ramp[i].Fails()) judged[i]->failures.push_back(ramp[i].failure);
    }
}

// x to that many decimals, so the JSON shows 1333.3 rather than 1333.3000000000002.
double Round(double x, int decimals) {
    // Scales, rounds and scales back: 1333.33 to one decimal becomes 13333.3, then 13333, then
    // 1333.3.
    const double scale = std::pow(10.0, decimals);
    return std::round(x * scale) / scale;
}

// Builds the whole document in memory from finished verdicts, so it must run after JudgeRamp. A
// value that was not measured is written as null, so that a reader does not take a marker such as
// -1 for a result.
nlohmann::json ToJson(const std::vector<Verdict>& verdicts, double minWindowMs, bool all,
                      double seconds) {
    using nlohmann::json;
    json levels = json::array();
    bool pass = true;
    for (const Verdict& v : verdicts) {
        pass &= v.Pass();
        json turns = json::array();
        json schedule = json::array();
        for (const TurnWindow& t : v.check.turns) {
            schedule.push_back(t.tapFrame);
            // An empty json() is null. The overlap and the three-star frames use it when the turn
            // has none, and the three-star time is held at 0 or more for the same case.
            turns.push_back(
                {{"turn", t.turn + 1},
                 {"tapFrame", t.tapFrame},
                 {"windowFirst", t.windowFirst},
                 {"windowLast", t.windowLast},
                 {"windowMs", Round(t.WindowMs(), 1)},
                 {"periodFrames", t.periodFrames},
                 {"searchFirst", t.searchFirst},
                 {"searchFrames", t.searchFrames},
                 {"sampled", t.Sampled()},
                 {"blindFrames", t.blindFrames},
                 {"offCentreFrames", t.offCentreFrames},
                 {"narrowestOverlap",
                  t.narrowestOverlap >= 0 ? json(Round(t.narrowestOverlap, 3)) : json()},
                 {"winningFrames", t.winningFrames},
                 {"threeStarFirst", t.ThreeStarFrames() > 0 ? json(t.threeStarFirst) : json()},
                 {"threeStarLast", t.ThreeStarFrames() > 0 ? json(t.threeStarLast) : json()},
                 {"threeStarMs",
                  Round(std::max(0, t.ThreeStarFrames()) * 1000.0 / kFramesPerSecond, 1)},
                 {"share", Round(t.Share(), 4)}});
        }
        // "threeStars" also asks for a winnable level, because all_of over an empty list of turns
        // is true and would otherwise credit a level that has no schedule.
        json level = {{"name", v.name},
                      {"pass", v.Pass()},
                      {"winnable", v.check.winnable},
                      {"plays", v.check.playsRun},
                      {"seconds", Round(v.seconds, 2)},
                      {"failures", v.failures},
                      {"schedule", schedule},
                      {"turns", turns},
                      {"threeStars",
                       v.check.winnable && std::all_of(v.check.turns.begin(), v.check.turns.end(),
                                                       [](const TurnWindow& t) {
                                                           return t.ThreeStarFrames() > 0;
                                                       })}};
        // Left out for named files, so a reader can tell shipped levels by the presence of this
        // key.
        if (v.number) level["level"] = v.number;
        level["notes"] = v.notes;
        level["inViewFrame"] = v.check.inViewFrame;
        // Windows are searched from the frame the map is in view, so this is the window
        // after the slide-in.
        level["windowAfterSlideInMs"] = v.HasWindows() ? json(Round(v.NarrowestMs(), 1)) : json();
        // Null without --all, and for named files even with it, since JudgeRamp sets the word on
        // numbered levels.
        level["ramp"] = v.ramp.empty() ? json() : json(v.ramp);
        level["narrowestOverlap"] =
            std::isfinite(v.NarrowestOverlap()) ? json(Round(v.NarrowestOverlap(), 3)) : json();
        json tints = json::array();
        for (const Verdict::Tint& t : v.tints)
            tints.push_back({{"piece", t.piece},
                             {"color", t.hex},
                             {"drawn", t.shown},
                             {"contrast", Round(t.ratio, 2)},
                             {"warning", t.ratio < ContrastRule::kMinContrast}});
        level["tints"] = tints;
        // Same condition as in PrintText. Each kind of vision gets its own key, with its enum
        // value as the index.
        if (v.colours.groups > 1) {
            json colours;
            for (GroupColours::Vision vision : GroupColours::kVisions)
                colours[GroupColours::Name(vision)] = Round(v.colours.smallest[size_t(vision)], 1);
            level["groupColoursSmallestDeltaE"] = colours;
        }
        if (!v.background.empty()) level["background"] = v.background;
        // Two plain numbers in braces make a JSON array, darkest first. The test leaves out the -1
        // that marks a band that was not found.
        if (v.bandDarkest >= 0)
            level["backgroundBandLuminance"] = {Round(v.bandDarkest, 4), Round(v.bandLightest, 4)};
        // The same figure as "windowAfterSlideInMs" above, so a change to one needs the other
        // changed too.
        level["narrowestWindowMs"] = v.HasWindows() ? json(Round(v.NarrowestMs(), 1)) : json();
        level["narrowestShare"] = v.HasWindows() ? json(Round(v.NarrowestShare(), 4)) : json();
        levels.push_back(level);
    }
    json out = {{"pass", pass},
                {"minWindowMs", minWindowMs},
                {"seconds", Round(seconds, 2)},
                {"levels", levels}};
    // The ramp's limits are written only when the ramp was judged, so a reader can compare each
    // level's window with the bounds that were applied to it.
    if (all) {
        out["earlyWindowMs"] = {{"levels", RampRule::kEarlyLevels},
                                {"ms", RampRule::kEarlyWindowMs}};
        out["ramp"] = {{"narrowest", RampRule::kNarrowest}, {"widest", RampRule::kWidest}};
    }
    out["minContrast"] = ContrastRule::kMinContrast;
    return out;
}

// Replaces characters in one pass over the input, so the ampersands it writes are not escaped
// again. Apostrophes are left alone, so use the result in element text or in double-quoted
// attributes.
std::string XmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Two stacked bar charts over the checked levels: the narrowest winning window of each
// level against the minimums, on a logarithmic axis so the narrow end of the ramp stays
// readable, and the smallest share of one period that wins. Drawn by hand: the chart is a
// few dozen shapes, not worth a library.
std::string ReportSvg(const std::vector<Verdict>& verdicts, double minWindowMs, bool all) {
    // At least 1, because the slot width below divides by it.
    const int n = std::max<int>(1, static_cast<int>(verdicts.size()));
    const double left = 70, right = 150, top = 78, panelHeight = 230, gap = 70;
    // 28 levels share 880 units at about 31.4 each. Five levels stop at 60, so the bars do not
    // become slabs, and 100 levels stop at 18 and make the picture wider instead.
    const double slot = std::clamp(880.0 / n, 18.0, 60.0);
    const double plotWidth = slot * n;
    // The right margin holds the labels of the minimum lines. The floor of 760 leaves room for the
    // heading text when there are few levels.
    const double width = std::max(left + plotWidth + right, 760.0);
    // The last 60 cover the 20 that the first panel is moved down and the caption below the
    // second: the panels end at 328 and 628, the caption sits at 662 and the picture ends at 668.
    const double height = top + 2 * panelHeight + gap + 60;

    // Window axis: powers of ten times 1, 2 and 5, from below the minimum to above the widest.
    double widest = std::max(minWindowMs, all ? RampRule::kEarlyWindowMs : 0.0);
    for (const Verdict& v : verdicts)
        if (v.HasWindows()) widest = std::max(widest, v.NarrowestMs());
    // Ticks are added until one reaches the widest value. With a minimum of 80 and a widest window
    // of 1333 they run from 1 to 2000, and the trimming below then drops those before 50.
    std::vector<double> ticks;
    for (double power = 1; power < 1e7 && (ticks.empty() || ticks.back() < widest); power *= 10)
        for (double m : {1.0, 2.0, 5.0})
            if (ticks.empty() || ticks.back() < widest) ticks.push_back(m * power);
    // The axis starts at the last tick below the minimum.
    while (ticks.size() > 2 && ticks[1] < minWindowMs) ticks.erase(ticks.begin());
    // The comparison in the trimming is strict, so a minimum that is itself a tick is kept off the
    // bottom edge: for 50 the axis starts at 20.
    const double lo = std::log(ticks.front()), hi = std::log(ticks.back());
    // Turns milliseconds into a height within the panel. On an axis from 50 to 2000, 80 ms is
    // ln(1.6) / ln(40), about 0.127, or 29 of 230 units. The small floor keeps zero away from the
    // logarithm, and the clamp holds values off the axis at its edge.
    auto msHeight = [&](double ms) {
        return std::clamp((std::log(std::max(ms, 1e-9)) - lo) / (hi - lo), 0.0, 1.0) * panelHeight;
    };

    std::ostringstream s;
    auto num = [](double x) { return engine::Format("{0:f1}", x); };
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << num(width) << "\" height=\""
      << num(height) << "\" viewBox=\"0 0 " << num(width) << " " << num(height)
      << "\" font-family=\"sans-serif\" font-size=\"11\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
      << "<text x=\"" << num(left) << "\" y=\"24\" font-size=\"16\" font-weight=\"bold\">"
      << "Difficulty ramp: " << verdicts.size() << (verdicts.size() == 1 ? " level" : " levels")
      << "</text>\n"
      << "<text x=\"" << num(left) << "\" y=\"42\" fill=\"#555\">Each level by its hardest "
      << "turn: the narrowest of the turns' widest winning windows (taps in view, pieces "
      << "centred), and the</text>\n<text x=\"" << num(left)
      << "\" y=\"56\" fill=\"#555\">smallest share of the pieces' joint period at which a "
      << "tap wins. Red: the level fails (a rule, the ramp or a window).</text>\n";

    // One panel: a y axis with grid lines, bars, and their value labels.
    auto panel = [&](double y0, const std::string& title, const std::vector<double>& axis,
                     auto heightOf, const char* colour, auto label) {
        // SVG's y grows downwards, so the panel's bottom is the larger number and each height is
        // subtracted from it. `heightOf` is called with an axis tick as well as with a level,
        // which is why both callers pass generic lambdas.
        const double y1 = y0 + panelHeight;
        s << "<text x=\"" << num(left) << "\" y=\"" << num(y0 - 8)
          << "\" font-size=\"13\" font-weight=\"bold\">" << XmlEscape(title) << "</text>\n";
        for (double v : axis) {
            double y = y1 - heightOf(v);
            s << "<line x1=\"" << num(left) << "\" x2=\"" << num(left + plotWidth) << "\" y1=\""
              << num(y) << "\" y2=\"" << num(y) << "\" stroke=\"#e4e4e4\"/>\n"
              << "<text x=\"" << num(left - 6) << "\" y=\"" << num(y + 4)
              << "\" text-anchor=\"end\" fill=\"#555\">" << engine::Format("{0:f0}", v)
              << "</text>\n";
        }
        for (int i = 0; i < static_cast<int>(verdicts.size()); ++i) {
            const Verdict& v = verdicts[i];
            const double x = left + slot * i, cx = x + slot / 2;
            // Browsers show a group's title as a tooltip, which gives the full name that the short
            // label under the bar leaves out.
            s << "<g><title>" << XmlEscape(v.name) << (v.Pass() ? "" : ": fails") << "</title>";
            // A level with no window gets a red x. Its narrowest window is infinite and would
            // otherwise be drawn as a full-height bar.
            if (v.HasWindows()) {
                double h = heightOf(v);
                // The bar fills the middle 70% of its slot, with 15% free on each side. Red
                // overrides the panel's colour for any failure, so a tall bar can be red too.
                s << "<rect x=\"" << num(x + slot * 0.15) << "\" y=\"" << num(y1 - h)
                  << "\" width=\"" << num(slot * 0.7) << "\" height=\"" << num(h) << "\" fill=\""
                  << (v.Pass() ? colour : "#d9534f") << "\"/>"
                  << "<text x=\"" << num(cx) << "\" y=\"" << num(y1 - h - 3)
                  << "\" text-anchor=\"middle\" font-size=\"9\">" << label(v) << "</text>";
            } else {
                s << "<text x=\"" << num(cx) << "\" y=\"" << num(y1 - 4)
                  << "\" text-anchor=\"middle\" fill=\"#d9534f\" font-weight=\"bold\">x</text>";
            }
            s << "</g>\n";
        }
        // The axis lines come after the bars so that they are drawn over the bars' lower edges.
        s << "<line x1=\"" << num(left) << "\" x2=\"" << num(left + plotWidth) << "\" y1=\""
          << num(y1) << "\" y2=\"" << num(y1) << "\" stroke=\"#333\"/>\n"
          << "<line x1=\"" << num(left) << "\" x2=\"" << num(left) << "\" y1=\"" << num(y0)
          << "\" y2=\"" << num(y1) << "\" stroke=\"#333\"/>\n";
        // The bottom edge is returned because the minimum lines, the second panel and the level
        // labels are placed from it.
        return y1;
    };

    // The extra 20 makes room for the panel's title, which is drawn 8 above its top edge.
    const double windowsTop = top + 20;
    const double windowsBottom = panel(
        windowsTop, "Narrowest winning window (ms, logarithmic)", ticks,
        [&](auto v) {
            // This test works because `v` is taken by value: as a `const auto&` its type would be
            // a reference and would never match double.
            if constexpr (std::is_same_v<decltype(v), double>)
                return msHeight(v);
            else
                return msHeight(v.NarrowestMs());
        },
        "#4a90d9", [](const Verdict& v) { return engine::Format("{0:f0}", v.NarrowestMs()); });
    // The minimums, labelled in the margin right of the plot: every level's, and the early
    // levels' higher one over their slots.
    auto threshold = [&](double ms, int slots, const std::string& text, const char* colour) {
        // Uses the same scale as the bars, so a bar that ends below the line is under that
        // minimum. The line spans the first `slots` slots, while its text stands to the right of
        // the whole plot.
        double y = windowsBottom - msHeight(ms);
        s << "<line x1=\"" << num(left) << "\" x2=\"" << num(left + slot * slots) << "\" y1=\""
          << num(y) << "\" y2=\"" << num(y) << "\" stroke=\"" << colour
          << "\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"/>\n"
          << "<text x=\"" << num(left + plotWidth + 8) << "\" y=\"" << num(y + 4) << "\" fill=\""
          << colour << "\">" << XmlEscape(text) << "</text>\n";
    };
    threshold(minWindowMs, n, "minimum " + Ms(minWindowMs), "#d9534f");
    if (all) {
        // Counts the early levels among the verdicts to get the length of their line. It lies over
        // the right bars because Run lists shipped levels first, in number order.
        int early = 0;
        for (const Verdict& v : verdicts)
            if (RampRule::Early(v.number)) ++early;
        if (early)
            threshold(RampRule::kEarlyWindowMs, early,
                      engine::Format("levels 1-{0}: {1}", RampRule::kEarlyLevels,
                                     Ms(RampRule::kEarlyWindowMs)),
                      "#e08a00");
    }

    const double sharesTop = windowsBottom + gap;
    const double sharesBottom = panel(
        sharesTop, "Smallest winning share of the joint period (%)", {0, 20, 40, 60, 80, 100},
        [&](auto v) {
            // Ticks are percentages and shares are fractions, and both must reach the same height:
            // a tick of 40 and a share of 0.4 both give 92 of 230.
            if constexpr (std::is_same_v<decltype(v), double>)
                return v / 100.0 * panelHeight;
            else
                return std::min(1.0, v.NarrowestShare()) * panelHeight;
        },
        "#5cb85c",
        [](const Verdict& v) { return engine::Format("{0:f0}", 100.0 * v.NarrowestShare()); });

    for (int i = 0; i < static_cast<int>(verdicts.size()); ++i) {
        const Verdict& v = verdicts[i];
        // A named file is labelled by its position from 1, so after the 28 shipped levels the
        // first named file is 29.
        std::string label = v.number ? std::to_string(v.number) : std::to_string(i + 1);
        double cx = left + slot * i + slot / 2;
        for (double y : {windowsBottom, sharesBottom})
            s << "<text x=\"" << num(cx) << "\" y=\"" << num(y + 14)
              << "\" text-anchor=\"middle\" fill=\"" << (v.Pass() ? "#333" : "#d9534f") << "\">"
              << label << "</text>\n";
    }
    s << "<text x=\"" << num(left + plotWidth / 2) << "\" y=\"" << num(sharesBottom + 34)
      << "\" text-anchor=\"middle\" fill=\"#555\">"
      << (all ? "level" : "level file, in the order given") << "</text>\n"
      << "</svg>\n";
    return s.str();
}

// Reads every option before doing any work, then takes the first mode that was asked for:
// generating, playing, or checking. When an option is repeated the last value counts, except that
// file names add up.
int Run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool all = false, json = false, inProcess = false;
    int jobs = UsableCores();
    double minWindowMs = kDefaultMinWindowMs;
    // Empty means the option was not given; the modes below are chosen by that.
    std::string playFile, taps, reportFile, generateDir;
    // Zero means no generation was asked for, and ParseWhole refuses 0 from the user, so the two
    // cannot be confused.
    int generate = 0;
    // --seed goes through ParseWhole and so takes values in the range of an int, although the
    // generator receives 64 bits.
    uint64_t seed = 1;
    double difficultyMs = 250.0;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves the loop's own index on, so that the option's value is not read as the next
        // option. `a` still names the option afterwards, since it refers to an element of `args`,
        // which does not change.
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= args.size()) throw UsageError(a + " needs " + what);
            return args[++i];
        };
        try {
            if (a == "--all")
                all = true;
            else if (a == "--json")
                json = true;
            else if (a == "--in-process")
                inProcess = true;
            else if (a == "--play")
                playFile = value("a level file");
            else if (a == "--taps")
                taps = value("a list of frame numbers");
            else if (a == "--jobs")
                jobs = ParseWhole(a, value("a number"), 1, "a whole number of worker processes");
            else if (a == "--min-window")
                minWindowMs = ParseMs(a, value("a time in milliseconds"));
            else if (a == "--report")
                reportFile = value("an output file (.svg)");
            else if (a == "--generate")
                generate = ParseWhole(a, value("a number of levels"), 1, "a number of levels");
            else if (a == "--seed")
                seed = static_cast<uint64_t>(ParseWhole(a, value("a number"), 0, "a seed"));
            else if (a == "--difficulty")
                difficultyMs = ParseMs(a, value("a time in milliseconds"));
            else if (a == "--out")
                generateDir = value("a folder");
            else if (a == "--content-dir") {
                // A folder that is not there would check nothing and pass.
                const fs::path folder = value("a folder");
                std::error_code ec;
                if (!fs::is_directory(folder, ec))
                    throw UsageError("--content-dir " + folder.string() + ": " +
                                     (ec ? ec.message() : std::string("not a folder")));
                // Takes effect at once and for the whole process. Every mode runs after this loop,
                // so the option may stand anywhere on the command line.
                engine::Resources::SetRoot(folder / "resources");
            } else if (a == "-h" || a == "--help")
                return Usage("checks and plays level templates");
            else if (!a.empty() && a[0] == '-')
                return Usage("unknown option " + a);
            else
                files.push_back(a);
        } catch (const UsageError& e) {
            return Usage(e.what());
        }
    }
    if (generate) {
        if (generateDir.empty()) return Usage("--generate needs --out DIR");
        return GenerateLevels(generate, seed, difficultyMs, generateDir, jobs, inProcess, std::cout,
                              std::cerr);
    }
    if (!playFile.empty()) {
        if (taps.empty()) return Usage("--play needs --taps");
        return PlayCommand(playFile, taps);
    }

    // `number` follows the same rule as in Verdict: 0 for a file named by the user.
    struct Target {
        fs::path path;
        std::string name;
        int number;
    };
    std::vector<Target> targets;
    if (all) {
        const fs::path dir = engine::Resources::Root() / "Level";
        std::error_code ec;
        // Checked up front so that a wrong content folder gives one message instead of 28 missing
        // levels.
        if (!fs::is_directory(dir, ec)) {
            std::cerr << "tapfall-levelcheck: no level folder at " << dir.string()
                      << "; pass --content-dir to point at the content folder\n";
            return 1;
        }
        // Every expected name goes on the list, whether or not the file is there. Listing the
        // folder's contents instead would let a gap in the numbering pass unnoticed.
        for (int n = 1; n <= kShippedLevels; ++n) {
            std::string leaf = "Map" + std::to_string(n) + ".json";
            targets.push_back({dir / leaf, "Level/" + leaf, n});
        }
    }
    // Named files can be combined with --all and come after the shipped levels. The chart's
    // early-level line depends on that order.
    for (auto& f : files) targets.push_back({f, f, 0});
    if (targets.empty()) return Usage("name level files or pass --all");

    auto started = std::chrono::steady_clock::now();
    std::string restsError;
    std::vector<Verdict> verdicts;
    int index = 0;
    for (const Target& t : targets) {
        ++index;
        std::error_code ec;
        // A missing shipped level becomes a failing verdict, with a message that says which file
        // to add. A missing named file goes on to CheckLevel, where LoadLevel explains it.
        if (t.number && !fs::exists(t.path, ec)) {
            Verdict missing;
            missing.name = t.name;
            missing.number = t.number;
            missing.error =
                engine::Format("missing: the game plays levels 1 to {0}; add resources/{1}",
                               kShippedLevels, t.name);
            missing.failures.push_back(missing.error);
            verdicts.push_back(missing);
        } else {
            verdicts.push_back(CheckLevel(t.path, t.name, t.number, index,
                                          static_cast<int>(targets.size()), jobs, inProcess,
                                          minWindowMs));
        }
        // Printed as each level finishes, so a long run shows results on the way. JSON has to be
        // one document and waits until the end.
        if (!json) PrintText(verdicts.back());
    }
    if (all) {
        // A damaged table fails the run but still lets every level be judged without rests.
        RampRests rests;
        try {
            // The table is looked for from the folder that contains the resources root, not from
            // the root itself. If loading throws, `rests` keeps its default state.
            rests = RampRests::Load(RampRests::FileIn(engine::Resources::Root().parent_path()));
        } catch (const std::exception& e) {
            restsError = e.what();
            std::cerr << "tapfall-levelcheck: " << restsError << "\n";
        }
        // Needs every level's verdict, so it comes after the loop, and it may add failures, so it
        // comes before `failed` is collected.
        JudgeRamp(verdicts, rests);
        if (!json)
            for (const Verdict& v : verdicts)
                if (!v.ramp.empty()) {
                    // The rfind call with position 0 tests for a prefix. When the word begins with
                    // "fails", the last failure is the one JudgeRamp has just added.
                    std::cout << v.name << ": ramp " << v.ramp << "\n";
                    if (v.ramp.rfind("fails", 0) == 0)
                        std::cout << v.name << ": FAILED: " << v.failures.back() << "\n";
                }
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // Collected after the ramp so that the summary line and the exit status include its failures.
    std::vector<std::string> failed;
    for (const Verdict& v : verdicts)
        if (!v.Pass()) failed.push_back(v.name);
    if (json) {
        std::cout << ToJson(verdicts, minWindowMs, all, seconds).dump(2) << "\n";
    } else {
        std::cout << engine::Format("{0} {1} checked in {2:f1} s", verdicts.size(),
                                    verdicts.size() == 1 ? "level" : "levels", seconds);
        if (failed.empty()) {
            std::cout << ": all pass\n";
        } else {
            std::cout << ": " << failed.size() << " failed (";
            for (size_t i = 0; i < failed.size(); ++i) std::cout << (i ? ", " : "") << failed[i];
            std::cout << ")\n";
        }
    }
    if (!reportFile.empty()) {
        // The system's own reason ("No space left on device"), and advice only where
        // the folder is what is wrong.
        const std::string svg = ReportSvg(verdicts, minWindowMs, all);
        // Cleared so that a failure which sets no error number is reported as "write error" and
        // not with a reason left over from an earlier call.
        errno = 0;
        FILE* out = std::fopen(reportFile.c_str(), "wb");
        bool written = out && std::fwrite(svg.data(), 1, svg.size(), out) == svg.size();
        // Saved at once, because the fclose below may change errno.
        int error = errno;
        // Buffered data may first reach the disk here, so a full disk can show up in fclose after
        // a good fwrite. The file is closed in either case, and an earlier write error keeps its
        // own reason.
        if (out && std::fclose(out) != 0 && written) {
            written = false;
            error = errno;
        }
        if (!written) {
            const bool folder = error == ENOENT || error == ENOTDIR || error == EACCES ||
                                error == EROFS || error == EPERM;
            std::cerr << "tapfall-levelcheck: cannot write the report to " << reportFile << ": "
                      << (error ? engine::SystemErrorText(error) : std::string("write error"))
                      << (folder ? "; check that its folder exists and is writable" : "") << "\n";
            // A report that could not be written fails the run even when every level passed.
            return 1;
        }
    }
    // A ramp rests table that failed to load counts as a failure here, even though the levels were
    // still judged without it.
    return failed.empty() && restsError.empty() ? 0 : 1;
}

}  // namespace

// The decoding mode is set before Run, because Run is where levels are loaded and backgrounds
// measured.
int main(int argc, char** argv) {
    // The checker draws nothing: only the pictures it measures are decoded.
    engine::SetPictureDecoding(engine::PictureDecoding::AtFirstUse);
    // Kept in a variable because output is checked after Run has finished writing. A failed
    // delivery turns 0 into 1, while any other status, such as 3 from --play, is passed on as it
    // is.
    const int status = Run(argc, argv);
    // A verdict or a chart that never reached its reader must not read as a pass.
    if (!engine::StandardOutputDelivered("tapfall-levelcheck")) return status == 0 ? 1 : status;
    return status;
}

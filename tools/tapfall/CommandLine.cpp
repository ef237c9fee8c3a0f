/*
 * Turns the program's arguments into a CommandLine. ParseCommandLine walks them once from left to
 * right, passes option values to small text parsers built on ParseNumber, and stores what they
 * yield in the run options or in the result's own fields. The first mistake ends the work and
 * comes back as one message in `error`, so a caller must look there before using the rest. Folders
 * are tried against the file system during the walk, which can create one. Checks that compare
 * options with each other wait until the walk is over, because options may come in any order.
 */
#include "tools/tapfall/CommandLine.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace fs = std::filesystem;

namespace {

// Reads the whole of `text` as one number, so "12" passes while "12a", " 12", "+12" and "" fail.
// Unsigned types refuse a minus sign too, which keeps frames and seeds from going negative. On
// false `out` must not be used: for "12a" from_chars has already stored 12 by the time the
// leftover letter is noticed.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    // The branch not taken is discarded for each T, so a library without the floating-point
    // overload can still compile this for float.
    if constexpr (std::is_floating_point_v<T>) {
        // Not every standard library we build with has the floating-point from_chars;
        // strtod reads the same text once blanks, signs and hex (which it takes) are refused.
        if (text.empty() || text.find_first_of(" \t\n+xX") != std::string_view::npos) return false;
        // strtod reads up to a terminating zero, which a view does not have: the "360" cut from
        // "360,640" runs straight on into ",640". The copy ends where the view does.
        const std::string copy(text);
        char* end = nullptr;
        // strtod sets errno on a range error but never clears it, so an ERANGE left by an earlier
        // call would refuse a good number.
        errno = 0;
        const double value = std::strtod(copy.c_str(), &end);
        // A partial read such as "36o" leaves `end` short of the end, and ERANGE marks what a
        // double cannot hold, such as 1e999. "inf" and "nan" are read in full and pass, so a
        // caller that needs a finite number has to test for it, as ParsePoint does.
        if (end != copy.c_str() + copy.size() || errno == ERANGE) return false;
        out = static_cast<T>(value);
        return true;
    } else {
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return !text.empty() && ec == std::errc() && end == text.data() + text.size();
    }
}

// "FRAME:REST" with FRAME a whole number from 1; false when it is not.
bool SplitFrame(const std::string& text, uint64_t& frame, std::string& rest) {
    // Only the first colon splits, so REST may hold more of them: "30:a:b.png" gives frame 30 and
    // "a:b.png".
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    if (!ParseNumber(std::string_view(text).substr(0, colon), frame) || frame == 0) return false;
    // REST may be empty, as in "30:". The number, point and size parsers refuse an empty text; the
    // screenshot branch, which uses REST as a file name, tests for it itself.
    rest = text.substr(colon + 1);
    return true;
}

// "X,Y" as two finite numbers, fractions and a leading minus included: "-10.5,20" gives (-10.5,
// 20). A second comma fails, as "1,2,3" leaves "2,3" for Y. Nothing compares the point with the
// canvas, so one outside it is accepted. `out` is written only on success.
bool ParsePoint(const std::string& text, glm::vec2& out) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    float x = 0.0f, y = 0.0f;
    const std::string_view v(text);
    if (!ParseNumber(v.substr(0, comma), x) || !ParseNumber(v.substr(comma + 1), y)) return false;
    // Refuses "inf" and "nan", and also a value such as 1e39, which fits a double but becomes
    // infinite as an IEEE float.
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    out = {x, y};
    return true;
}

// "WxH" in whole pixels from 1 to 16384 a side; false when it is not.
bool ParseSize(std::string_view text, int& width, int& height) {
    // The height is all that follows the first x: "720x1280" gives 720 and 1280, "720x1280x2"
    // fails on the second x, and "720x" fails on an empty height.
    const size_t x = text.find('x');
    int w = 0, h = 0;
    if (x == std::string_view::npos || !ParseNumber(text.substr(0, x), w) ||
        !ParseNumber(text.substr(x + 1), h) || w <= 0 || h <= 0 || w > 16384 || h > 16384)
        return false;
    // Written only once both sides have passed, so a refused size leaves the caller's values as
    // they were.
    width = w, height = h;
    return true;
}

// Empty when a file can be made in the folder (made first when missing and `create`),
// else why not.
std::string CheckWritableFolder(const fs::path& folder, bool create) {
    std::error_code ec;
    // The overloads taking `ec` answer false on a failed query instead of throwing. Looking for a
    // non-folder first gives a plain file at this path its own message, before create_directories
    // can fail on it.
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) return "is not a folder";
    if (create) {
        // Makes missing parents as well; a folder that is already there is not an error.
        fs::create_directories(folder, ec);
        if (ec) return "cannot be created (" + ec.message() + ")";
    } else if (!fs::exists(folder, ec)) {
        return "does not exist";
    }
    if (!fs::is_directory(folder, ec)) return "is not a folder";
    // The folder is tried by making a file in it, since permission bits alone do not tell of a
    // read-only mount, for example. The process id keeps two runs at the same time from choosing
    // the same name.
    const fs::path probe = folder / (".write-probe-" + std::to_string(::getpid()));
    // O_EXCL makes the open fail when the name is taken, so a file that was already there is
    // neither opened here nor removed below.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::string("cannot be written (") + std::strerror(errno) + ")";
    ::close(fd);
    // A failed removal stays in `ec` and does not change the answer: the folder has already taken
    // a file.
    fs::remove(probe, ec);
    return {};
}

// Empty when the picture's folder may take it, else the whole error line.
std::string CheckScreenshotFolder(const std::string& file) {
    // A bare name such as "shot.png" has an empty parent path, which means the current folder and
    // is checked as ".". A missing folder is refused here, not made.
    const fs::path folder = fs::path(file).parent_path();
    const std::string why = CheckWritableFolder(folder.empty() ? fs::path(".") : folder, false);
    if (why.empty()) return {};
    return "--screenshot '" + file + "': the folder '" +
           (folder.empty() ? std::string(".") : folder.string()) + "' " + why +
           "; give a file in a folder that exists and may be written";
}

}  // namespace

// The pieces join into one literal that lives as long as the program, so the caller has nothing to
// free. The parser does not read this text: an option added or changed in ParseCommandLine has to
// be changed here by hand.
const char* CommandLineUsage() {
    return "options:\n"
           "  --headless             run without a window, a GPU or a sound card\n"
           "  --windowed             open a window (the default)\n"
           "  --size WxH             window size in points, or the headless screen (720x1280)\n"
           "  --data-dir DIR         keep saved data in DIR instead of the user's data folder\n"
           "                         (made when missing; it must be writable)\n"
           "  --levels DIR           play the level files in DIR (Map1.json ... Map28.json, as\n"
           "                         tapfall-levelcheck --generate writes them) in place of the\n"
           "                         shipped levels; a level DIR lacks is the shipped one\n"
           "  --frames N             stop after N frames\n"
           "  --background FRAME:N   go to the background on frame FRAME and come back N frames\n"
           "                         later (pause and focus, as a phone's home button)\n"
           "  --seed N               seed the random numbers, to repeat a run exactly\n"
           "  --tap FRAME:X,Y        tap at X,Y on frame FRAME: X,Y in canvas units (720 x 1280,\n"
           "                         1280 x 720 on a landscape screen, origin bottom-left, the\n"
           "                         middle is the screen's centre at any size); frames count\n"
           "                         from 1, the first frame the game steps;\n"
           "                         repeatable, several taps may share a frame\n"
           "  --press FRAME:X,Y      put a finger down at X,Y on frame FRAME (as --tap) and keep\n"
           "                         it there until --release\n"
           "  --release FRAME        lift the finger of the last --press on frame FRAME\n"
           "  --back FRAME           press the back key (Escape, Android's back) on frame FRAME\n"
           "                         (repeatable)\n"
           "  --resize FRAME:WxH     resize the window (in points, as --size) on frame FRAME,\n"
           "                         as a drag of its corner would; headless, the screen\n"
           "                         (repeatable)\n"
           "  --screenshot FRAME:F.png\n"
           "                         save what frame FRAME drew to F.png (windowed; repeatable)\n"
           "  --screenshot F.png     save the last frame drawn to F.png (windowed); a picture\n"
           "                         that cannot be written ends the run with status 1\n"
           "  --print-timings        on exit print 'first-frame-ms N' (process start to the end\n"
           "                         of the first presented frame), 'first-complete-ms N' (to\n"
           "                         the first frame with every picture and caption drawn;\n"
           "                         windowed) and 'frame-ms N' (mean busy time of the later\n"
           "                         frames, without the wait between frames)\n"
           "  --unpaced              windowed: start each frame as soon as the last one is\n"
           "                         drawn, without waiting for its time (a run with --tap,\n"
           "                         --resize or --background shows the same frames, sooner)\n"
           "  --show-fps             show the frame rate on screen\n"
           "  --log LEVEL            log messages of LEVEL and above: debug, info, warning,\n"
           "                         error (the default: only errors)\n"
           "  --trace FILE           write the game's events to FILE as JSON lines, each with its\n"
           "                         frame: views, levels, taps, touches, outcomes, saves, sounds\n"
           "  --gles                 ask for an OpenGL ES 3.0 context\n"
           "  --help                 show this text\n";
}

// Options with a single value keep the last one given, so `--headless --windowed` opens a window.
// Taps, back keys, resizes, backgrounds and framed screenshots add up in the order given, which
// need not be the order of their frames. After an error the fields read so far stay filled and
// later arguments are not looked at.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine parsed;
    engine::ApplicationOptions& o = parsed.run;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Fetches the value of the option at `i` and moves the loop past it, so the value is not
        // read as an option in turn. On null `error` is already set and the caller has only to
        // return. Whatever comes next is taken, dashes or not: `--size --headless` reads
        // "--headless" as the size, which ParseSize then refuses.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                parsed.error = a + " needs " + what;
                return nullptr;
            }
            // `a` is bound to the element and not to `i`, so it still names the option in messages
            // built after this step.
            return &args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--windowed") {
            o.headless = false;
        } else if (a == "--gles") {
            o.es = true;
        } else if (a == "--help" || a == "-h") {
            // The walk goes on, so a mistake in a later argument can come back together with
            // `help`; the caller decides which of them to act on.
            parsed.help = true;
        } else if (a == "--print-timings") {
            o.printTimings = true;
        } else if (a == "--unpaced") {
            o.paced = false;
        } else if (a == "--show-fps") {
            parsed.showFps = true;
        } else if (a == "--size") {
            const std::string* v = value("a size such as 720x1280");
            if (!v) return parsed;
            if (!ParseSize(*v, o.width, o.height)) {
                parsed.error =
                    "--size expects WIDTHxHEIGHT in pixels, such as 720x1280, not '" + *v + "'";
                return parsed;
            }
        } else if (a == "--data-dir") {
            const std::string* v = value("a folder");
            if (!v) return parsed;
            if (v->empty()) {
                parsed.error = "--data-dir needs a folder, not an empty text";
                return parsed;
            }
            // The folder is made at this point, and stays behind even when a later argument is
            // refused.
            if (std::string why = CheckWritableFolder(*v, true); !why.empty()) {
                parsed.error =
                    "--data-dir '" + *v + "' " + why + "; give a folder the game may write";
                return parsed;
            }
            o.dataDir = *v;
        } else if (a == "--levels") {
            const std::string* v = value("a folder of level files");
            if (!v) return parsed;
            std::error_code ec;
            // Only the folder itself is checked; the level files in it are not looked at here.
            if (!std::filesystem::is_directory(*v, ec)) {
                parsed.error =
                    "--levels '" + *v +
                    "' is not a folder; give the folder holding Map1.json, Map2.json, ...";
                return parsed;
            }
            parsed.levelsDir = *v;
        } else if (a == "--frames") {
            const std::string* v = value("a number of frames");
            if (!v) return parsed;
            uint64_t n = 0;
            if (!ParseNumber(*v, n) || n == 0) {
                parsed.error =
                    "--frames expects a whole number of frames above 0, not '" + *v + "'";
                return parsed;
            }
            o.frameLimit = n;
        } else if (a == "--tap" || a == "--press") {
            const std::string* v = value("FRAME:X,Y, such as 30:360,640");
            if (!v) return parsed;
            // Taps, presses and releases share one list and are told apart by `kind`, which
            // `--tap` leaves at the struct's default.
            engine::ScriptedTap tap;
            if (a == "--press") tap.kind = engine::ScriptedTap::Kind::Press;
            std::string point;
            // "30:360,640" splits into frame 30 and "360,640", which becomes the position (360,
            // 640).
            if (!SplitFrame(*v, tap.frame, point) || !ParsePoint(point, tap.position)) {
                parsed.error = a +
                               " expects FRAME:X,Y (a frame from 1, canvas units), such as "
                               "30:360,640, not '" +
                               *v + "'";
                return parsed;
            }
            o.taps.push_back(tap);
        } else if (a == "--release") {
            const std::string* v = value("a frame number, such as 40");
            if (!v) return parsed;
            // A release carries a frame but no position. Whether there is a press for it to lift
            // is settled after the loop, when the whole list is known.
            engine::ScriptedTap release;
            release.kind = engine::ScriptedTap::Kind::Release;
            if (!ParseNumber(*v, release.frame) || release.frame == 0) {
                parsed.error = "--release expects a frame from 1, such as 40, not '" + *v + "'";
                return parsed;
            }
            o.taps.push_back(release);
        } else if (a == "--back") {
            const std::string* v = value("a frame number, such as 120");
            if (!v) return parsed;
            uint64_t frame = 0;
            if (!ParseNumber(*v, frame) || frame == 0) {
                parsed.error = "--back expects a frame from 1, such as 120, not '" + *v + "'";
                return parsed;
            }
            o.backs.push_back(frame);
        } else if (a == "--resize") {
            const std::string* v = value("FRAME:WxH, such as 120:1280x720");
            if (!v) return parsed;
            engine::ScriptedResize resize;
            std::string size;
            if (!SplitFrame(*v, resize.frame, size) ||
                !ParseSize(size, resize.width, resize.height)) {
                parsed.error =
                    "--resize expects FRAME:WIDTHxHEIGHT (a frame from 1, a size as --size "
                    "takes), such as 120:1280x720, not '" +
                    *v + "'";
                return parsed;
            }
            o.resizes.push_back(resize);
        } else if (a == "--background") {
            const std::string* v = value("FRAME:FRAMES, such as 120:30");
            if (!v) return parsed;
            engine::ScriptedBackground away;
            std::string frames;
            // "120:30" leaves on frame 120 for 30 frames, so the return falls on frame 150.
            if (!SplitFrame(*v, away.frame, frames) || !ParseNumber(frames, away.frames) ||
                away.frames == 0) {
                parsed.error =
                    "--background expects FRAME:FRAMES (from frame FRAME, for FRAMES frames "
                    "above 0), such as 120:30, not '" +
                    *v + "'";
                return parsed;
            }
            o.backgrounds.push_back(away);
        } else if (a == "--seed") {
            const std::string* v = value("a whole number");
            if (!v) return parsed;
            uint64_t seed = 0;
            // Unlike a frame number, a seed may be 0.
            if (!ParseNumber(*v, seed)) {
                parsed.error = "--seed expects a whole number, not '" + *v + "'";
                return parsed;
            }
            o.seed = seed;
        } else if (a == "--screenshot") {
            const std::string* v = value("a .png file name, or FRAME:FILE.png");
            if (!v) return parsed;
            engine::ScheduledScreenshot shot;
            // A leading digit together with a colon selects the framed form: "30:a.png" is framed,
            // while "2.png" and "shots:1.png" are plain file names. "3d:a.png" counts as framed
            // and is then refused, as "3d" is not a frame. The cast is needed because isdigit is
            // undefined for negative char values.
            const bool framed = !v->empty() && std::isdigit(static_cast<unsigned char>((*v)[0])) &&
                                v->find(':') != std::string::npos;
            if (framed && !SplitFrame(*v, shot.frame, shot.path)) {
                parsed.error =
                    "--screenshot expects FRAME:FILE.png with a frame from 1, not '" + *v + "'";
                return parsed;
            }
            // For the framed form this refers to shot.path itself, so `file` must not be read once
            // `shot` has been moved into the list below.
            const std::string& file = framed ? shot.path : *v;
            if (file.empty()) {
                parsed.error = "--screenshot needs a file name, not '" + *v + "'";
                return parsed;
            }
            if (std::string why = CheckScreenshotFolder(file); !why.empty()) {
                parsed.error = why;
                return parsed;
            }
            if (framed)
                o.screenshots.push_back(std::move(shot));
            else
                o.screenshotPath = *v;
        } else if (a == "--trace") {
            const std::string* v = value("a file to write the game's events to");
            if (!v) return parsed;
            const fs::path folder = fs::path(*v).parent_path();
            // The empty value has to be caught before the folder check: its parent path is empty
            // too, and would be checked as the current folder.
            std::string why = v->empty()
                                  ? "is not a file name"
                                  : CheckWritableFolder(folder.empty() ? "." : folder, false);
            if (!why.empty()) {
                parsed.error = "--trace '" + *v + "': " +
                               (v->empty() ? why : "the folder '" + folder.string() + "' " + why) +
                               "; give a file in a folder that exists and may be written";
                return parsed;
            }
            parsed.trace = *v;
        } else if (a == "--log") {
            const std::string* v = value("a level: debug, info, warning or error");
            if (!v) return parsed;
            const std::optional<engine::LogLevel> level = engine::LogLevelNamed(*v);
            if (!level) {
                parsed.error = "--log expects debug, info, warning or error, not '" + *v + "'";
                return parsed;
            }
            parsed.logFrom = *level;
        } else {
            // Names are compared whole, so a stray word and a joined form such as
            // `--size=720x1280` both end here.
            parsed.error = "unknown argument '" + a + "'";
            return parsed;
        }
    }
    // A release lifts a finger put down before it.
    for (const engine::ScriptedTap& r : o.taps) {
        if (r.kind != engine::ScriptedTap::Kind::Release) continue;
        // The whole list is searched, so `--release 40 --press 30:360,640` is as good as the other
        // order. The press has to be on a strictly earlier frame: one on frame 40 does not serve a
        // release on frame 40.
        const bool pressed = std::any_of(o.taps.begin(), o.taps.end(), [&](const auto& t) {
            return t.kind == engine::ScriptedTap::Kind::Press && t.frame < r.frame;
        });
        if (!pressed) {
            parsed.error = "--release on frame " + std::to_string(r.frame) +
                           " has no --press on an earlier frame to lift";
            return parsed;
        }
    }
    // What is planned after the last frame would silently never happen.
    if (o.frameLimit) {
        // The last frame itself still counts: with `--frames 100` a tap on frame 100 is accepted
        // and one on 101 is refused. This too waits for the end of the walk, as `--frames` may
        // follow the options it limits.
        for (const engine::ScriptedTap& t : o.taps)
            if (t.frame > *o.frameLimit) {
                // The three options share the list, so the name for the message is worked back
                // from the kind.
                parsed.error =
                    std::string(t.kind == engine::ScriptedTap::Kind::Tap     ? "--tap"
                                : t.kind == engine::ScriptedTap::Kind::Press ? "--press"
                                                                             : "--release") +
                    " on frame " + std::to_string(t.frame) +
                    " comes after the last frame (--frames " + std::to_string(*o.frameLimit) + ")";
                return parsed;
            }
        for (const engine::ScriptedResize& r : o.resizes)
            if (r.frame > *o.frameLimit) {
                parsed.error = "--resize on frame " + std::to_string(r.frame) +
                               " comes after the last frame (--frames " +
                               std::to_string(*o.frameLimit) + ")";
                return parsed;
            }
        // Only framed screenshots are in this list. The plain form saves the last frame drawn,
        // whichever that is, and has no frame number to compare.
        for (const engine::ScheduledScreenshot& s : o.screenshots)
            if (s.frame > *o.frameLimit) {
                parsed.error = "--screenshot on frame " + std::to_string(s.frame) +
                               " comes after the last frame (--frames " +
                               std::to_string(*o.frameLimit) + ")";
                return parsed;
            }
    }
    return parsed;
}

// Skips argv[0], the program's name, and copies the rest into strings for the overload above; with
// no arguments the list is empty and the defaults stand.
CommandLine ParseCommandLine(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return ParseCommandLine(args);
}

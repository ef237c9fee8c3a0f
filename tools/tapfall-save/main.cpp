// tapfall-save: reads and writes the game's progress file for players and support.
//
//   tapfall-save show FILE [--key K]
//   tapfall-save write FILE --level N --sound on|off [--complete on|off] [--key K]
//
// Exit status: 0 done, 1 the file could not be read or written, 2 the command is wrong.

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "framework/storage/XStorageCodec.h"
#include "framework/storage/XStorageFile.h"
#include "game/model/XGameData.h"

namespace {

constexpr int kFileError = 1;
constexpr int kUsageError = 2;

std::string Usage() {
    return "usage: tapfall-save show FILE [--key K]\n"
           "       tapfall-save write FILE --level N --sound on|off [--complete on|off] "
           "[--key K]\n"
           "\n"
           "show   prints the stored values, one per line (LevelId=3)\n"
           "write  replaces FILE with a record as the game writes it; N is a level from " +
           std::to_string(XGameData::FirstLevelId) + " to " +
           std::to_string(XGameData::LastLevelId) +
           "\n"
           "--complete  whether the last level has been won (off when not given)\n"
           "--key  the 32-character key, when the file was not written with the game's own\n";
}

struct UsageError {
    std::string message;
};

struct Options {
    std::string command;
    std::string file;
    std::string key = Corvel::DefaultStorageKey();
    std::optional<int32_t> level;
    std::optional<bool> sound;
    bool complete = false;
};

// "on" or "off" for a switch; anything else is a usage error naming the option.
bool Switch(const std::string& name, const std::string& value) {
    if (value != "on" && value != "off")
        throw UsageError{name + " needs on or off, not '" + value + "'"};
    return value == "on";
}

Options Parse(const std::vector<std::string>& args) {
    if (args.size() < 2) throw UsageError{"a command and a file are needed"};
    Options options;
    options.command = args[0];
    options.file = args[1];
    if (options.command != "show" && options.command != "write")
        throw UsageError{"unknown command '" + options.command + "'"};
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& name = args[i];
        // An option this command does not know is named as such, value or not.
        const bool known =
            name == "--key" || (options.command == "write" &&
                                (name == "--level" || name == "--sound" || name == "--complete"));
        if (!known) throw UsageError{"unknown option '" + name + "' for " + options.command};
        if (i + 1 >= args.size()) throw UsageError{name + " needs a value"};
        const std::string& value = args[++i];
        if (name == "--key") {
            // Only the length is reported: a key is a secret.
            bool ascii = true;
            for (unsigned char c : value) ascii = ascii && c < 0x80;
            if (value.size() != 32 || !ascii) {
                throw UsageError{"--key needs exactly 32 ASCII characters (this one has " +
                                 std::to_string(value.size()) + " bytes)"};
            }
            options.key = value;
        } else if (name == "--level") {
            int32_t level = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), level);
            if (ec != std::errc() || end != value.data() + value.size())
                throw UsageError{"--level needs a whole number, not '" + value + "'"};
            // The game would read another number as the nearest level; a support tool
            // should not write a file that does not say what it means.
            if (level != XGameData::ClampLevelId(level)) {
                throw UsageError{"--level needs a level from " +
                                 std::to_string(XGameData::FirstLevelId) + " to " +
                                 std::to_string(XGameData::LastLevelId) + ", not " + value};
            }
            options.level = level;
        } else if (name == "--sound") {
            options.sound = Switch(name, value);
        } else {
            options.complete = Switch(name, value);
        }
    }
    if (options.command == "write" && (!options.level || !options.sound))
        throw UsageError{"write needs both --level and --sound"};
    return options;
}

int Show(const Options& options) {
    if (!Corvel::XStorageFile::Exists(options.file)) {
        std::cerr << "tapfall-save: " << options.file << ": no such file; check the path\n";
        return kFileError;
    }
    const XGameData data = Corvel::XStorageCodec::DecodeFile<XGameData>(
        Corvel::XStorageFile::Read(options.file), true, options.key);
    Corvel::VisitStorageFields<XGameData>(data, [](const char* name, const auto& value) {
        std::cout << name << '=' << Corvel::XStorageCodec::ValueText(value) << '\n';
    });
    return 0;
}

int Write(const Options& options) {
    XGameData data;
    data.LevelId = *options.level;
    data.IsOpenSound = *options.sound;
    data.GameComplete = options.complete;
    Corvel::XStorageFile::Write(options.file,
                                Corvel::XStorageCodec::EncodeFile(data, true, options.key));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << Usage();
        return engine::StandardOutputDelivered("tapfall-save") ? 0 : kFileError;
    }
    Options options;
    try {
        options = Parse(args);
    } catch (const UsageError& e) {
        std::cerr << "tapfall-save: " << e.message << "\n\n" << Usage();
        return kUsageError;
    }
    try {
        const int status = options.command == "show" ? Show(options) : Write(options);
        // What show prints is what was asked for: lost lines are a failure.
        return engine::StandardOutputDelivered("tapfall-save") ? status : kFileError;
    } catch (const std::exception& e) {
        // XStorageError says what is wrong with the file; anything else the system raised
        // on the way is still about this file, never a reason to abort.
        std::cerr << "tapfall-save: " << options.file << ": " << e.what() << '\n';
        return kFileError;
    }
}

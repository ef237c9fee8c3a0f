#pragma once
// The engine console: one sink for debugging lines, information, warnings and errors.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Object;

// The one severity scale, from the least to the most severe: the game's logger, the console
// and the --log option all count on it.
enum class LogLevel { Debug, Info, Warning, Error };

// "debug", "info", "warning", "error".
const char* LogLevelName(LogLevel level);
// The level of one of those names; none for any other text.
std::optional<LogLevel> LogLevelNamed(std::string_view name);

class Console {
public:
    // context: the object the message is about, or nullptr.
    using Sink = std::function<void(LogLevel, const std::string& message, const Object* context)>;

    static void Log(LogLevel level, std::string_view message, const Object* context = nullptr);
    static void Debug(std::string_view message, const Object* context = nullptr) {
        Log(LogLevel::Debug, message, context);
    }
    static void Info(std::string_view message, const Object* context = nullptr) {
        Log(LogLevel::Info, message, context);
    }
    static void Warning(std::string_view message, const Object* context = nullptr) {
        Log(LogLevel::Warning, message, context);
    }
    static void Error(std::string_view message, const Object* context = nullptr) {
        Log(LogLevel::Error, message, context);
    }

    // Replaces the sink (the default writes to standard error) and returns the previous one.
    static Sink SetSink(Sink sink);
};

// Flushes standard output, C and C++ streams alike. False when some of what the program
// printed there could not be written (a full disk, a closed pipe), after one line on
// standard error naming `program`: a tool whose asked-for output was lost must not end as
// a success.
bool StandardOutputDelivered(std::string_view program);

// Sends console output to a sink for as long as it lives (tests capture output with it).
class ScopedConsoleSink {
public:
    explicit ScopedConsoleSink(Console::Sink sink)
        : m_previous(Console::SetSink(std::move(sink))) {}
    ~ScopedConsoleSink() { Console::SetSink(std::move(m_previous)); }
    ScopedConsoleSink(const ScopedConsoleSink&) = delete;
    ScopedConsoleSink& operator=(const ScopedConsoleSink&) = delete;

private:
    Console::Sink m_previous;
};

}  // namespace engine

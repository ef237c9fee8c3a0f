#pragma once
// The engine console: one sink for information, warnings and errors.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Object;

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

class Console {
public:
    // context: the object the message is about, or nullptr.
    using Sink = std::function<void(LogLevel, const std::string& message, const Object* context)>;

    static void Log(LogLevel level, std::string_view message, const Object* context = nullptr);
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

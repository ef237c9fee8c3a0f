/*
 * Keeps a bit mask of the log types that are switched on and writes stamped lines to the engine's
 * console. OpenLog and CloseLog change the mask and IsLog tests it; LogImpl does not look at it.
 * LogImpl builds the tag, clock time and frame number around the message, and WriteFormatted then
 * fills in the message's values.
 */
#include "framework/log/XLog.h"

#include <ctime>
#include <string>

#include "engine/core/Console.h"
#include "engine/core/World.h"

namespace Corvel {

int32_t XLog::m_logFilter = static_cast<int32_t>(LogType::All);

void XLog::OpenLog(LogType logType) {
    m_logFilter |= static_cast<int32_t>(logType);
}

void XLog::CloseLog(LogType logType) {
    m_logFilter &= ~static_cast<int32_t>(logType);
}

bool XLog::IsLog(LogType logType) {
    // One shared bit is enough, so a combination of types counts as on when at least one of them
    // is.
    return (static_cast<int32_t>(logType) & m_logFilter) != 0;
}

engine::LogLevel XLog::LevelOf(LogType logType) {
    switch (logType) {
        case LogType::Debug:
            return engine::LogLevel::Debug;
        case LogType::Info:
            return engine::LogLevel::Info;
        case LogType::Warn:
            return engine::LogLevel::Warning;
        default:
            return engine::LogLevel::Error;
    }
}

namespace {

// Only the four single types have a tag. For anything else the result is null, and LogImpl then
// writes nothing.
const char* TagOf(XLog::LogType logType) {
    switch (logType) {
        case XLog::LogType::Debug:
            return "<DEBUG>";
        case XLog::LogType::Info:
            return "<INFO>";
        case XLog::LogType::Warn:
            return "<WARN>";
        case XLog::LogType::Error:
            return "<ERROR>";
        default:
            return nullptr;
    }
}

// The console's formatted write. A line whose placeholders do not match its values is
// written as it stands: a diagnostic must never take the program down.
void WriteFormatted(engine::LogLevel level, const std::string& line,
                    std::span<const engine::FormatArg> values, const engine::Object* context) {
    std::string text;
    try {
        text = engine::FormatArgs(line, values);
    } catch (const engine::FormatError&) {
        text = line;
    }
    engine::Console::Log(level, text, context);
}

}  // namespace

void XLog::LogImpl(const engine::Object* context, LogType logType, std::string_view text,
                   std::span<const engine::FormatArg> values) {
    const char* tag = TagOf(logType);
    if (!tag) return;
    std::tm local{};
    uint64_t frame = 0;
    // Without a world there is no frame to count: the system clock gives the time and the frame
    // stays 0.
    if (engine::World::HasCurrent()) {
        const engine::Time& time = engine::World::Current().GetTime();
        local = time.LocalTime();
        frame = time.FrameCount();
    } else {
        std::time_t now = std::time(nullptr);
        localtime_r(&now, &local);
    }
    std::string clock =
        engine::Format("{0:D2}:{1:D2}:{2:D2}", local.tm_hour, local.tm_min, local.tm_sec);
    // The message goes in as a value, so its own placeholders are still there for WriteFormatted
    // to fill. The finished line looks like "<INFO>-(12:34:56)-[42]:text".
    std::string stamped = engine::Format("-({0})-[{1}]:{2}", clock, frame, std::string(text));
    std::string line = tag + stamped + "\n";
    // A destroyed object is not handed on as context, but its message is still written.
    WriteFormatted(LevelOf(logType), line, values,
                   context && !context->IsDestroyed() ? context : nullptr);
}

}  // namespace Corvel

#pragma once
// The logging front: four levels filtered by a process-wide bit set, each line tagged
// with its level, the local time and the frame number, written through the engine console.
//
//   XLog::Warn("Send event fail, because the {0} name not find.", name);
//   -> warning: "<WARN>-(14:05:09)-[812]:Send event fail, because the AppPause name not find.\n"
//
// The filter test comes first, so a call at a closed level builds nothing.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Format.h"
#include "engine/core/Object.h"
#include "framework/core/ObjectExtension.h"

namespace Corvel {

class XLog {
public:
    // One bit per level of the console's scale, in its order: a line goes to the console at
    // the level its bit stands for.
    enum class LogType : int32_t { Debug = 1, Info = 2, Warn = 4, Error = 8, All = 15 };

    // The bit of a console level, and the level a single bit stands for.
    static constexpr LogType TypeOf(engine::LogLevel level) {
        return static_cast<LogType>(1 << static_cast<int>(level));
    }
    static engine::LogLevel LevelOf(LogType logType);
    // The given level and every more severe one (what --log LEVEL keeps open).
    static constexpr LogType FromLevel(engine::LogLevel level) {
        return static_cast<LogType>(static_cast<int32_t>(LogType::All) &
                                    ~(static_cast<int32_t>(TypeOf(level)) - 1));
    }

    static void OpenLog(LogType logType);
    static void CloseLog(LogType logType);
    // True when logType shares at least one bit with the open levels.
    static bool IsLog(LogType logType);

    // context: the engine object the line is about (written without it once destroyed).
    // Pass handle.Get() for a handle: a destroyed target then reads as no context.
    template <class... Args>
    static void Debug(const engine::Object* context, std::string_view key, const Args&... values) {
        Log(context, LogType::Debug, key, values...);
    }
    template <class... Args>
    static void Debug(std::string_view key, const Args&... values) {
        Log(nullptr, LogType::Debug, key, values...);
    }
    template <class... Args>
    static void Info(const engine::Object* context, std::string_view key, const Args&... values) {
        Log(context, LogType::Info, key, values...);
    }
    template <class... Args>
    static void Info(std::string_view key, const Args&... values) {
        Log(nullptr, LogType::Info, key, values...);
    }
    template <class... Args>
    static void Warn(const engine::Object* context, std::string_view key, const Args&... values) {
        Log(context, LogType::Warn, key, values...);
    }
    template <class... Args>
    static void Warn(std::string_view key, const Args&... values) {
        Log(nullptr, LogType::Warn, key, values...);
    }
    template <class... Args>
    static void Error(const engine::Object* context, std::string_view key, const Args&... values) {
        Log(context, LogType::Error, key, values...);
    }
    template <class... Args>
    static void Error(std::string_view key, const Args&... values) {
        Log(nullptr, LogType::Error, key, values...);
    }

    // Puts the open levels back as they were when it was made, whatever was opened or closed
    // while it lived: code that quiets the log for a while leaves the rest of the run as it
    // found it.
    class KeepLevels {
    public:
        KeepLevels() {
            for (LogType level : {LogType::Debug, LogType::Info, LogType::Warn, LogType::Error})
                if (IsLog(level))
                    m_open = static_cast<LogType>(static_cast<int32_t>(m_open) |
                                                  static_cast<int32_t>(level));
        }
        ~KeepLevels() {
            CloseLog(LogType::All);
            OpenLog(m_open);
        }
        KeepLevels(const KeepLevels&) = delete;
        KeepLevels& operator=(const KeepLevels&) = delete;

    private:
        LogType m_open = LogType(0);
    };

private:
    template <class... Args>
    static void Log(const engine::Object* context, LogType logType, std::string_view text,
                    const Args&... values) {
        if (!IsLog(logType)) return;
        const engine::FormatArg list[] = {engine::FormatArg(), Corvel::ToFormatArg(values)...};
        LogImpl(context, logType, text,
                std::span<const engine::FormatArg>(list + 1, sizeof...(Args)));
    }
    static void LogImpl(const engine::Object* context, LogType logType, std::string_view text,
                        std::span<const engine::FormatArg> values);

    static int32_t m_logFilter;
};

constexpr XLog::LogType operator|(XLog::LogType a, XLog::LogType b) {
    return static_cast<XLog::LogType>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

static_assert(XLog::TypeOf(engine::LogLevel::Debug) == XLog::LogType::Debug &&
              XLog::TypeOf(engine::LogLevel::Info) == XLog::LogType::Info &&
              XLog::TypeOf(engine::LogLevel::Warning) == XLog::LogType::Warn &&
              XLog::TypeOf(engine::LogLevel::Error) == XLog::LogType::Error);
static_assert(XLog::FromLevel(engine::LogLevel::Debug) == XLog::LogType::All &&
              XLog::FromLevel(engine::LogLevel::Warning) ==
                  (XLog::LogType::Warn | XLog::LogType::Error));

}  // namespace Corvel

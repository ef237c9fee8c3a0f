/*
 * Sends messages to one process-wide sink, which starts out as a writer to standard error that
 * adds the level and the name of the object concerned. Log looks the sink up on each call, so a
 * replacement made by SetSink takes effect from the next message. A separate check flushes
 * standard output and reports lost writes.
 */
#include "engine/core/Console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {
std::string ContextName(const Object* context) {
    if (!context || context->IsDestroyed()) return {};
    if (auto* go = dynamic_cast<const GameObject*>(context)) return go->Name();
    if (auto* c = dynamic_cast<const Component*>(context)) return c->GetGameObject().Name();
    return {};
}

void DefaultSink(LogLevel level, const std::string& message, const Object* context) {
    std::string where = ContextName(context);
    // Messages that bring their own line end (the framework's log lines do) get no second one.
    const bool ended = !message.empty() && message.back() == '\n';
    // With a context named Player a warning reads "[warning] (Player) text"; without a name the
    // parentheses are left out.
    std::fprintf(stderr, "[%s]%s%s%s %s%s", LogLevelName(level), where.empty() ? "" : " (",
                 where.c_str(), where.empty() ? "" : ")", message.c_str(), ended ? "" : "\n");
}

Console::Sink& CurrentSink() {
    static Console::Sink sink = DefaultSink;
    return sink;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

std::optional<LogLevel> LogLevelNamed(std::string_view name) {
    // The match is exact, so "Debug" names no level.
    for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error})
        if (name == LogLevelName(level)) return level;
    return std::nullopt;
}

void Console::Log(LogLevel level, std::string_view message, const Object* context) {
    // An empty sink drops the message.
    if (auto& sink = CurrentSink()) sink(level, std::string(message), context);
}

bool StandardOutputDelivered(std::string_view program) {
    // Cleared so that the message below cannot report the error of an earlier, unrelated call.
    errno = 0;
    std::cout.flush();
    bool delivered = !std::cout.bad();
    // ferror also catches a write that failed before this flush.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) delivered = false;
    if (!delivered)
        std::fprintf(
            stderr, "%.*s: could not write standard output (%s); what it printed is incomplete\n",
            int(program.size()), program.data(), errno ? std::strerror(errno) : "write error");
    return delivered;
}

Console::Sink Console::SetSink(Sink sink) {
    return std::exchange(CurrentSink(), std::move(sink));
}

}  // namespace engine

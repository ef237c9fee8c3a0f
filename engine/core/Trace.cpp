/*
 * Turns events into JSON lines and hands them to one process-wide sink. TraceEvent constructors
 * record their names, Emit builds its line before taking the lock and delivers it under the lock,
 * and Exchange swaps the sink together with the flag that lets Emit return early. SetSink adds the
 * list of names on top of Exchange, and WriteToFile installs a sink that owns an open file.
 */
#include "engine/core/Trace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/Console.h"
#include "engine/core/World.h"

namespace engine {

namespace {

struct TraceState {
    std::mutex lock;
    Trace::Sink sink;
    std::atomic<bool> on{false};
};

TraceState& State() {
    static TraceState state;
    return state;
}

// Filled while the program's constants are made, before main; read afterwards.
std::vector<std::string>& Declared() {
    // Built on first use, so constants in different source files can register in whatever order
    // they are initialised.
    static std::vector<std::string> names;
    return names;
}

// The caller holds `state.lock`. The sink is tested again because the trace may have been turned
// off after Emit read the flag. The mutex is not recursive, so a sink must not emit or replace the
// sink itself.
void Deliver(TraceState& state, const std::string& line) {
    // The sink is called under the lock: two threads' lines never interleave.
    if (state.sink) state.sink(line);
}

}  // namespace

TraceEvent::TraceEvent(const char* name) : m_name(name) {
    std::vector<std::string>& names = Declared();
    if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
}

bool Trace::IsOn() {
    // Relaxed order is enough: the flag only saves work, and the sink itself is read under the
    // lock.
    return State().on.load(std::memory_order_relaxed);
}

void Trace::Emit(std::string_view event, std::initializer_list<TraceField> fields) {
    TraceState& state = State();
    if (!IsOn()) return;
    nlohmann::ordered_json line;
    line["frame"] = World::HasCurrent() ? World::Current().GetTime().FrameCount() : 0;
    line["event"] = event;
    for (const TraceField& field : fields)
        std::visit([&](const auto& v) { line[std::string(field.name)] = v; }, field.value);
    // A text that is not UTF-8 (a file name from the system) is kept, its bad bytes replaced.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const std::lock_guard<std::mutex> hold(state.lock);
    Deliver(state, text);
}

Trace::Sink Trace::Exchange(Sink sink) {
    TraceState& state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    std::swap(state.sink, sink);
    state.on.store(static_cast<bool>(state.sink), std::memory_order_relaxed);
    // After the swap the parameter holds the previous sink.
    return sink;
}

Trace::Sink Trace::SetSink(Sink sink) {
    Sink previous = Exchange(std::move(sink));
    if (IsOn()) {
        nlohmann::ordered_json line;
        line["frame"] = World::HasCurrent() ? World::Current().GetTime().FrameCount() : 0;
        line["event"] = "trace.events";
        line["names"] = DeclaredEvents();
        TraceState& state = State();
        const std::lock_guard<std::mutex> hold(state.lock);
        Deliver(state, line.dump());
    }
    return previous;
}

bool Trace::WriteToFile(const std::filesystem::path& file, std::string& error) {
    // Copies of the sink share the file, and the last one to go closes it. The deleter tests for
    // null because shared_ptr calls it even when fopen failed.
    std::shared_ptr<std::FILE> out(std::fopen(file.c_str(), "w"), [](std::FILE* f) {
        if (f) std::fclose(f);
    });
    if (!out) {
        error = "cannot write the trace " + file.string() + ": " + std::strerror(errno) +
                " (name a file in a folder that exists and can be written)";
        return false;
    }
    // Shared as well, so copies of the sink agree that writing has stopped.
    auto failed = std::make_shared<bool>(false);
    SetSink([out, failed, name = file.string()](const std::string& line) {
        if (*failed) return;
        if (std::fputs(line.c_str(), out.get()) < 0 || std::fputc('\n', out.get()) < 0 ||
            std::fflush(out.get()) != 0) {
            // Said once: the game goes on without its trace.
            *failed = true;
            Console::Error("The trace " + name + " could not be written on (" +
                           std::strerror(errno) + "); the game goes on without it.");
        }
    });
    return true;
}

std::vector<std::string> Trace::DeclaredEvents() {
    std::vector<std::string> names = Declared();
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace engine

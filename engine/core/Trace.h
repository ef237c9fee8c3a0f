#pragma once
// The game's own events, one JSON line each, tagged with the frame they happened in: what
// tests and tools read to know what the game did, instead of the log's wording.
//
//   // once, where the event is emitted (the name is declared, so it is known to be
//   // emittable even in a run where it never happens):
//   const engine::TraceEvent kTapRefused("tap.refused");
//   kTapRefused.Emit({{"why", "no map"}});
//   -> {"frame":212,"event":"tap.refused","why":"no map"}
//
// Nothing is built while no sink is set (the normal run): Emit tests one flag first. The
// first line a sink receives names every declared event ("trace.events"), so a reader that
// expects an event never to happen can check first that the name it watches still exists.
//
// Events come from the thread that runs the world; a sink is called under a lock all the
// same, so a tool stepping worlds on several threads writes whole lines.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

// One named value of an event: a number, a truth value or a text.
struct TraceField {
    using Value = std::variant<bool, int64_t, double, std::string>;

    template <class T>
    TraceField(std::string_view fieldName, const T& v) : name(fieldName), value(Convert(v)) {}

    std::string_view name;
    Value value;

private:
    template <class T>
    static Value Convert(const T& v) {
        if constexpr (std::is_same_v<T, bool>)
            return v;
        else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
            return static_cast<int64_t>(v);
        else if constexpr (std::is_floating_point_v<T>)
            return static_cast<double>(v);
        else
            return std::string(std::string_view(v));
    }
};

class Trace {
public:
    // Receives each line, without its line end.
    using Sink = std::function<void(const std::string& line)>;

    // True while a sink is set: an event that needs work to gather its fields asks first.
    static bool IsOn();
    // Writes one line to the sink: the current world's frame (0 with none), the event's
    // name, then the fields in the order given.
    static void Emit(std::string_view event, std::initializer_list<TraceField> fields = {});

    // Replaces the sink (empty: the trace is off) and returns the previous one. A new sink
    // first receives the "trace.events" line.
    static Sink SetSink(Sink sink);
    // Sends the trace to a file, created or emptied, flushed after every line so a run that
    // dies leaves what it did. False, with the reason in `error`, when it cannot be written.
    static bool WriteToFile(const std::filesystem::path& file, std::string& error);

    // Every declared event name, sorted.
    static std::vector<std::string> DeclaredEvents();

private:
    friend class ScopedTraceSink;
    static Sink Exchange(Sink sink);
};

// An event name declared once, where it is emitted (a constant at namespace scope).
class TraceEvent {
public:
    explicit TraceEvent(const char* name);
    const char* Name() const { return m_name; }
    void Emit(std::initializer_list<TraceField> fields = {}) const {
        if (Trace::IsOn()) Trace::Emit(m_name, fields);
    }

private:
    const char* m_name;
};

// A sink for as long as it lives (tests capture the trace with it).
class ScopedTraceSink {
public:
    explicit ScopedTraceSink(Trace::Sink sink) : m_previous(Trace::SetSink(std::move(sink))) {}
    // The previous sink takes over where it was, with no second "trace.events" line.
    ~ScopedTraceSink() { Trace::Exchange(std::move(m_previous)); }
    ScopedTraceSink(const ScopedTraceSink&) = delete;
    ScopedTraceSink& operator=(const ScopedTraceSink&) = delete;

private:
    Trace::Sink m_previous;
};

}  // namespace engine

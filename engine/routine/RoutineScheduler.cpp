/*
 * Steps each routine once when it starts, then on every ResumeDue pass that finds its wait over.
 * The innermost child of a chain is what gets tested and resumed; when it ends, its parents
 * continue in the same step. A stopped routine is destroyed at once unless it is executing, when
 * whoever stepped it does so afterwards. Ended entries keep their slots while a pass runs, so its
 * indices stay valid.
 */
#include "engine/routine/RoutineScheduler.h"

#include <algorithm>

namespace engine {

namespace {
// Waits in seconds tolerate float steps that sum just short of the target (0.3 s at
// 1/50 s steps would otherwise take 16 frames).
constexpr double kSecondsSlack = 1e-4;
}  // namespace

RoutineScheduler::~RoutineScheduler() {
    StopEverything();
}

Routine::Handle RoutineScheduler::Leaf(Routine::Handle h) {
    while (h.promise().child) h = h.promise().child;
    return h;
}

bool RoutineScheduler::IsDue(const Routine::promise_type& leaf) const {
    switch (leaf.wait) {
        case Routine::Wait::None:
            return true;
        case Routine::Wait::Frame:
            return m_clock.FrameCount() > leaf.suspendFrame;
        case Routine::Wait::Seconds:
            // The frame test makes even Seconds{0} wait: suspended in frame 10, it is due in frame
            // 11 at the earliest.
            return m_clock.FrameCount() > leaf.suspendFrame &&
                   m_clock.FrameTime() + kSecondsSlack >= leaf.resumeAt;
        case Routine::Wait::Condition:
            return m_clock.FrameCount() > leaf.suspendFrame &&
                   (!leaf.condition || leaf.condition());
    }
    return true;
}

bool RoutineScheduler::Step(Entry& entry) {
    entry.executing = true;
    Routine::Handle leaf = Leaf(entry.handle);
    leaf.resume();
    // A finished child hands control back to its parent inline, which may finish too.
    while (leaf.done() && leaf != entry.handle && !entry.stopped) {
        // Promises link only downwards, so the parent is found by walking from the root.
        Routine::Handle parent = entry.handle;
        while (parent.promise().child != leaf) parent = parent.promise().child;
        leaf = parent;
        leaf.resume();
    }
    entry.executing = false;
    if (entry.handle.done() || leaf.done()) {
        Routine::Handle root = entry.handle;
        // A child's error gets here only if no parent caught it, as ChildAwaiter rethrows it in
        // each parent.
        if (auto error = root.promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                m_report(std::string("a routine ended with an error: ") + e.what());
            } catch (...) {
                m_report("a routine ended with an unknown error");
            }
        }
        return root.done();
    }
    return false;
}

RoutineHandle RoutineScheduler::Start(const Component* owner, Routine routine) {
    auto entry = std::make_unique<Entry>();
    entry->owner = owner;
    entry->handle = routine.Release();
    entry->running = std::make_shared<bool>(true);
    RoutineHandle handle(entry->running);
    if (!entry->handle) {
        *entry->running = false;
        return handle;
    }
    entry->handle.promise().clock = &m_clock;
    // Entries are held by pointer, so this reference survives the vector growing when the routine
    // starts others.
    Entry& ref = *entry;
    m_entries.push_back(std::move(entry));
    bool done = Step(ref);
    if (done || ref.stopped) Finish(ref);
    return handle;
}

void RoutineScheduler::Finish(Entry& entry) {
    // Destroying the root frees the whole chain, since each promise destroys its child.
    if (entry.handle) entry.handle.destroy();
    entry.handle = {};
    *entry.running = false;
    entry.stopped = true;
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (auto& e : m_entries) {
        if (e->stopped || e->owner != owner) continue;
        e->stopped = true;
        *e->running = false;
        // A coroutine may not be destroyed while it runs, so one that stops itself is left for
        // Start or ResumeDue to finish.
        if (!e->executing) Finish(*e);
    }
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    for (auto& e : m_entries) {
        if (e->stopped || e->running != handle.Token()) continue;
        e->stopped = true;
        *e->running = false;
        if (!e->executing) Finish(*e);
    }
}

void RoutineScheduler::StopEverything() {
    for (auto& e : m_entries) {
        e->stopped = true;
        if (!e->executing) Finish(*e);
    }
    if (m_passDepth == 0) m_entries.clear();
}

void RoutineScheduler::ResumeDue() {
    ++m_passDepth;
    // The count is fixed up front: routines started during the pass already took their first step
    // in Start.
    for (size_t i = 0, n = m_entries.size(); i < n; ++i) {
        Entry& e = *m_entries[i];
        if (e.stopped || e.executing) continue;
        if (!IsDue(Leaf(e.handle).promise())) continue;
        bool done = Step(e);
        if (done || e.stopped) Finish(e);
    }
    --m_passDepth;
    // A nested pass must not compact, as that would shift entries under the outer loop.
    if (m_passDepth == 0) Compact();
}

void RoutineScheduler::Compact() {
    std::erase_if(m_entries,
                  [](const std::unique_ptr<Entry>& e) { return e->stopped && !e->executing; });
}

size_t RoutineScheduler::Count() const {
    return static_cast<size_t>(
        std::count_if(m_entries.begin(), m_entries.end(),
                      [](const std::unique_ptr<Entry>& e) { return !e->stopped; }));
}

}  // namespace engine

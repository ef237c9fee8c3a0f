#pragma once
// The handlers registered under one event name, in registration order, each once.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/XEventHandler.h"

namespace Corvel {

class XEventHandlerList {
public:
    static std::shared_ptr<XEventHandlerList> Create();

    // Appends the handler unless the same handler is already there.
    void Add(const XEventHandler& handler);
    // Calls a snapshot of the handlers taken now, so handlers added or removed during the
    // sending take effect from the next one. An exception from a handler ends the sending.
    void Send(const XValues& message);
    // Removes the first handler equal to this one.
    void Remove(const XEventHandler& handler);
    bool ContainsHandler(const XEventHandler& handler) const;
    int32_t Count() const { return static_cast<int32_t>(m_handlers.size()); }

private:
    XEventHandlerList() = default;
    void Init() { m_handlers.clear(); }

    std::vector<XEventHandler> m_handlers;
};

}  // namespace Corvel

/*
 * Keeps one event's handlers in a vector whose order is the calling order, with XEventHandler
 * equality deciding what counts as a duplicate.
 */
#include "framework/core/XEventHandlerList.h"

#include <algorithm>

namespace Corvel {

std::shared_ptr<XEventHandlerList> XEventHandlerList::Create() {
    std::shared_ptr<XEventHandlerList> list(new XEventHandlerList());
    list->Init();
    return list;
}

void XEventHandlerList::Add(const XEventHandler& handler) {
    if (!ContainsHandler(handler)) m_handlers.push_back(handler);
}

void XEventHandlerList::Send(const XValues& message) {
    const XEventParams params(message);
    // Handlers may change m_handlers while running, which would invalidate a loop over it. If A
    // removes B, B is still called this time.
    const std::vector<XEventHandler> snapshot = m_handlers;
    for (const XEventHandler& handler : snapshot) handler(params);
}

void XEventHandlerList::Remove(const XEventHandler& handler) {
    auto it = std::find(m_handlers.begin(), m_handlers.end(), handler);
    if (it != m_handlers.end()) m_handlers.erase(it);
}

bool XEventHandlerList::ContainsHandler(const XEventHandler& handler) const {
    return std::find(m_handlers.begin(), m_handlers.end(), handler) != m_handlers.end();
}

}  // namespace Corvel

#pragma once
// The bus handlers one component registered, taken out again when it goes. The bus skips
// destroyed targets, but their entries would stay in the controller for the rest of the
// run; a component holding its handlers here registers through it and calls RemoveAll in
// OnDestroy (the destructor does it too, for one never destroyed through the world).
//
//   m_events.Register(controller, "InitLevel",
//                     Corvel::XEventHandler(this, &XInitPanel::OnInitLevel));
//   void OnDestroy() override { m_events.RemoveAll(); }

#include <string>
#include <utility>
#include <vector>

#include "framework/core/XController.h"
#include "framework/core/XEventHandler.h"
#include "framework/core/XFacade.h"

namespace Corvel {

class XEventSubscriptions {
public:
    XEventSubscriptions() = default;
    XEventSubscriptions(const XEventSubscriptions&) = delete;
    XEventSubscriptions& operator=(const XEventSubscriptions&) = delete;
    ~XEventSubscriptions() { RemoveAll(); }

    void Register(XController& controller, const std::string& eventName,
                  const XEventHandler& handler) {
        controller.RegisterEvent(eventName, handler);
        m_handlers.emplace_back(eventName, handler);
    }

    // Takes every handler out of the controller still running (a facade started afresh
    // since holds none of them).
    void RemoveAll() {
        if (m_handlers.empty()) return;
        if (XController* controller =
                XFacade::Current() ? XFacade::Current()->Controller() : nullptr)
            for (const auto& [name, handler] : m_handlers) controller->RemoveEvent(name, handler);
        m_handlers.clear();
    }

    size_t Count() const { return m_handlers.size(); }

private:
    std::vector<std::pair<std::string, XEventHandler>> m_handlers;
};

}  // namespace Corvel

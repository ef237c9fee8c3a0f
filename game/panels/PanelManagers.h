#pragma once
// The managers the panels navigate and report through, from the access points. A
// missing one is a start-up fault: it is reported, naming the panel, and the button does
// nothing rather than crash.

#include <string>

#include "framework/log/XLog.h"
#include "framework/plugins/XPluginSDK.h"
#include "framework/ui/XUIManager.h"
#include "game/startup/XGame.h"

namespace PanelManagers {

inline Corvel::XUIManager* UI(const std::string& who) {
    auto* ui = XGame::UIManager();
    if (!ui)
        Corvel::XLog::Error("{0}", who +
                                       " found no XUIManager on the facade, so it cannot change "
                                       "the view; register the UI manager at start-up");
    return ui;
}

// Without a hub there is nothing to report to; the game goes on.
inline Corvel::XPluginSDK* Plugins() {
    return XGame::PluginsSDK();
}

}  // namespace PanelManagers

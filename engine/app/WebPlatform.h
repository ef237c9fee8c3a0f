#pragma once
// The browser's side of the application, built with emscripten: the one place that knows
// it runs on a web page. Everything else sees the same engine as on the desktop.
//
// The page owns the frame loop: frames come from its animation callback, so Run hands the
// world to the browser and never comes back while the page lives (the caller's stack is
// kept as it is). There are no threads: asynchronous loads read on the main thread at
// their frame boundary. The data directory is the page's lasting storage (IndexedDB), made
// a folder in memory by the page script (web/WebPlatform.js, run before the program),
// and copied back after every atomic write of a data file.

#include <functional>
#include <string>
#include <string_view>

#include "engine/app/Application.h"

namespace engine {

// Does not return while the page lives. When the page cannot draw after all (no WebGL 2),
// the reason goes to the console, the page is told, and no frame runs.
int RunInBrowser(World& world, const ApplicationOptions& options,
                 const std::function<void(World&)>& setup);

// A question the page's script may ask the running game by name, answered as text (empty:
// no answer). The layers above the platform answer what only they know, such as where the
// scene draws an element, for the page's tests. Setting a name again replaces its answer.
using PageQuery = std::function<std::string(World& world, std::string_view argument)>;
void SetPageQuery(const std::string& name, PageQuery query);

}  // namespace engine

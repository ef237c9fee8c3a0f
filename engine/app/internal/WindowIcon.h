#pragma once
// The window's icon, from the resource "ui/icon" that the build makes from the art.

namespace engine {

class Window;

// A build without the icon runs without one and says nothing, while one that is there
// but unreadable is reported and the window keeps the desktop's default.
void ApplyWindowIcon(Window& window);

}  // namespace engine

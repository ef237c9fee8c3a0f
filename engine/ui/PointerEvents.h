#pragma once
// What a UI element is told about a pointer, and the interfaces through which it hears.
//
// A component that implements a handler interface receives that event when the pointer
// acts on its object or on a descendant that nothing nearer handles: the front-most
// raycast-target graphic under the pointer is hit, and the event goes to the nearest
// object from there up (itself first) with an active handler. A press and a release
// over the same handler make a click.

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {

class Camera;

struct PointerEventData {
    glm::vec2 position{0.0f};       // screen pixels, bottom-left origin, y up
    glm::vec2 pressPosition{0.0f};  // where the pointer went down
    // The camera that delivered the press; empty for screen-overlay canvases (all of
    // ours), whose points need no camera to convert.
    Ref<Camera> pressEventCamera;
    int pointerId = 0;             // 0 for the mouse, touch finger ids otherwise
    Ref<GameObject> pointerPress;  // the object that received the press, if any
};

class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

// Sent to the object that received the press, wherever the pointer is released.
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

}  // namespace engine

#pragma once
// Where the main camera stands and how wide it looks so that a level's whole extent is
// seen on a given screen: inside the safe area, below the bar of labels at its top, and
// as large as the room allows.
//
// The picture of the reference screen (720 x 1280, the camera at its home with its
// reference angle) is the standard: a level that fits there is shown exactly so. On any
// other portrait screen a level is drawn at least as large, relative to the safe width,
// as on the reference; a level too wide for that is fitted and centred in the free room.
// A landscape screen has room to spare sideways, so the level is fitted to the free
// height or width, whichever binds first. The camera only moves in its own plane and
// looks along -Z, as the scene places it.

#include <glm/glm.hpp>

struct FramingBox {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    bool IsEmpty() const { return max.x < min.x || max.y < min.y || max.z < min.z; }
};

struct FramingRules {
    glm::vec3 home{0.0f, 1.0f, 22.0f};  // the camera's place on the reference screen
    float referenceFov = 60.0f;         // its vertical angle there, degrees
    glm::vec2 referenceScreen{720.0f, 1280.0f};
    float margin = 0.5f;    // world units kept clear around the extent
    float topBar = 260.0f;  // canvas units under the safe area's top taken by the labels
};

struct CameraFrame {
    glm::vec3 position{0.0f};
    float fieldOfView = 60.0f;  // vertical, degrees
};

// The free room on a screen, in pixels (origin bottom-left): the safe area below the top
// bar. `insets` are left, bottom, right, top.
struct FramingRoom {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
};
FramingRoom FreeRoom(const FramingRules& rules, glm::vec2 screen, glm::vec4 insets);

CameraFrame FrameBox(const FramingBox& extent, const FramingRules& rules, glm::vec2 screen,
                     glm::vec4 insets);

// The extent's corners as `frame` projects them on the screen, in pixels: the smallest
// rectangle holding them all.
FramingRoom ProjectBox(const FramingBox& extent, const CameraFrame& frame, glm::vec2 screen);

#pragma once
// Draws the world each frame: the UI canvas quads that go behind the world, the main
// camera's view of every enabled mesh renderer, lit by the first light, then the UI canvas
// quads in front of the world, in order (the immediate-mode labels are the last of those).
//
// It draws only once a graphics context is attached (the windowed back-end calls
// AttachGraphics after making its context current); headless it does nothing and the
// scene stays pure data. This is the only part of the program that calls OpenGL.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Texture.h"

namespace engine {

class GlRenderer;

struct RenderStats {
    int meshes = 0;  // mesh renderers drawn
    // Draw calls for them: solid meshes one per shape, texture and set of faces the camera
    // sees; blended ones one per run of neighbours of the same shape and texture.
    int meshBatches = 0;
    int meshesOffScreen = 0;  // of meshes, those wholly outside the view, not drawn
    int canvasQuads = 0;
    int canvasBehindQuads = 0;  // of canvasQuads, those drawn behind the meshes
    int canvasBatches = 0;      // draw calls for the canvas, behind and in front
    // The first quad, a solid picture over the whole screen, was copied from a stand-in
    // kept at the screen's size instead of drawn (it still counts as a batch).
    bool coverCopied = false;
    // The canvas showed something and all of it in full (CanvasDrawList::Complete).
    bool complete = false;
};

class RenderSystem : public WorldSystem {
public:
    explicit RenderSystem(World& world);
    ~RenderSystem() override;
    // After every other system, so the UI has filled the canvas list.
    int Order() const override { return 1000; }

    // Needs the context current; `es` for OpenGL ES 3 contexts (shaders get the ES
    // prefix). Throws std::runtime_error naming the shader or call that failed.
    void AttachGraphics(bool es);
    // Frees every GL object; needs the context still current.
    void DetachGraphics();
    bool HasGraphics() const { return m_gl != nullptr; }
    // After the context lost every GL object and was given back empty (a browser does that
    // to a page in the background): forgets the old objects without deleting them and makes
    // them again, the pictures uploaded anew at their next draw. Throws as AttachGraphics.
    void RemakeGraphics();

    void Render() override;

    // Saves the next frame drawn to this PNG file (errors go to the console and are
    // counted); several requests before one frame each get the frame.
    void RequestScreenshot(std::string path) { m_screenshotPaths.push_back(std::move(path)); }
    // How many requested screenshots could not be written.
    int FailedScreenshots() const { return m_failedScreenshots; }
    // Waits until the GPU has done everything asked of it so far (for timing a frame).
    void FinishGpu();
    // What the last Render drew, rows top to bottom; needs the context current and the
    // frame not yet swapped. Empty without graphics.
    std::shared_ptr<Texture> CaptureFrame() const;

    const RenderStats& LastFrameStats() const { return m_stats; }

private:
    World& m_world;
    std::unique_ptr<GlRenderer> m_gl;
    bool m_es = false;
    std::vector<std::string> m_screenshotPaths;
    int m_failedScreenshots = 0;
    RenderStats m_stats;
};

}  // namespace engine

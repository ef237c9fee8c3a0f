/*
 * Each frame runs in a fixed order over one GlRenderer: clear, canvas quads behind the world,
 * meshes, canvas quads in front, then screenshots. Render gathers the active renderers and the
 * first active light into plain data for DrawMeshes, and each pass returns counts that end up in
 * m_stats. Without m_gl, Render leaves zeroed stats and CaptureFrame returns null.
 */
#include "engine/render/RenderSystem.h"

#include <exception>
#include <span>

#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CanvasDrawList.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/internal/GlRenderer.h"
#include "engine/render/internal/RenderRegistry.h"

namespace engine {

RenderSystem::RenderSystem(World& world) : m_world(world) {
    world.GetSystem<CanvasDrawList>().KeepFilled();
}
// Defined here because the header only forward-declares GlRenderer, and unique_ptr needs the
// complete type to delete it.
RenderSystem::~RenderSystem() = default;

void RenderSystem::AttachGraphics(bool es) {
    m_es = es;
    m_gl = std::make_unique<GlRenderer>(es);
}

void RenderSystem::RemakeGraphics() {
    if (!m_gl) return;
    // Must precede the reset, or the destructor would pass names from the lost context to glDelete
    // calls.
    m_gl->Forget();
    // The old renderer goes before the new one is built: its destructor sets the texture size
    // limit to 0, which would wipe the limit the new constructor sets.
    m_gl.reset();
    m_gl = std::make_unique<GlRenderer>(m_es);
}

void RenderSystem::DetachGraphics() {
    m_gl.reset();
}

void RenderSystem::Render() {
    m_stats = {};
    if (!m_gl) return;
    Screen& screen = m_world.GetSystem<Screen>();
    RenderRegistry& registry = RenderRegistry::Of(m_world);

    Camera* camera = Camera::Main(m_world);
    auto* canvas = m_world.FindSystem<CanvasDrawList>();
    std::span<const CanvasQuad> behind = canvas ? canvas->Behind() : std::span<const CanvasQuad>{};
    m_stats.coverCopied = m_gl->BeginFrame(
        screen.Width(), screen.Height(), camera ? camera->BackgroundColor() : glm::vec4(0, 0, 0, 1),
        behind.empty() ? nullptr : &behind.front());
    // A copied cover is already on screen. One that covers the screen but was not copied stays in
    // the span, since BeginFrame then skipped the colour clear and relies on it being drawn.
    if (m_stats.coverCopied) behind = behind.subspan(1);

    // UI behind the world goes straight onto the cleared screen without touching depth,
    // so every mesh draws over it.
    if (canvas) {
        m_stats.canvasQuads = int(canvas->Quads().size());
        m_stats.canvasBehindQuads = int(canvas->Behind().size());
        m_stats.complete = canvas->Complete();
        // With three quads behind, the first copied and the other two drawn as one run, this gives
        // 1 + 1 = 2.
        m_stats.canvasBatches = int(m_stats.coverCopied) + m_gl->DrawCanvas(behind);
    }

    if (camera) {
        SceneLight light;
        for (Light* l : registry.Lights()) {
            if (!l->IsActiveAndEnabled()) continue;
            light.direction = l->Direction();
            light.color = l->Color() * l->Intensity();
            light.ambient = l->Ambient();
            break;
        }
        std::vector<MeshDraw> draws;
        for (MeshRenderer* r : registry.Renderers()) {
            if (!r->IsActiveAndEnabled()) continue;
            // SharedMaterial avoids the private copy GetMaterial would make; a null material draws
            // with the default one.
            draws.push_back({r->GetTransform().LocalToWorldMatrix(), int(r->Mesh()),
                             r->SharedMaterial().get()});
        }
        glm::mat4 viewProjection = camera->ProjectionMatrix(screen.Aspect()) * camera->ViewMatrix();
        const GlRenderer::MeshPass pass =
            m_gl->DrawMeshes(viewProjection, camera->GetTransform().Position(), light, draws);
        m_stats.meshBatches = pass.batches;
        m_stats.meshesOffScreen = pass.offScreen;
        m_stats.meshes = int(draws.size());
    }

    if (canvas) m_stats.canvasBatches += m_gl->DrawCanvas(canvas->Front());

    if (!m_screenshotPaths.empty()) {
        // Taking the list first means a path that fails to save is not retried next frame.
        const std::vector<std::string> paths = std::move(m_screenshotPaths);
        m_screenshotPaths.clear();
        const std::shared_ptr<Texture> frame = m_gl->ReadPixels();
        for (const std::string& path : paths) {
            try {
                SavePng(path, *frame);
            } catch (const std::exception& e) {
                ++m_failedScreenshots;
                Console::Error(e.what());
            }
        }
    }
#ifndef NDEBUG
    // Development builds hear of a wrong call in the frame that made it; every build hears
    // of one made while graphics started.
    m_gl->CheckErrors(
        ("while drawing frame " + std::to_string(m_world.GetTime().FrameCount())).c_str());
#endif
}

void RenderSystem::FinishGpu() {
    if (m_gl) m_gl->Finish();
}

std::shared_ptr<Texture> RenderSystem::CaptureFrame() const {
    return m_gl ? m_gl->ReadPixels() : nullptr;
}

}  // namespace engine

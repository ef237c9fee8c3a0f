#pragma once
// The cameras, lights and mesh renderers of one world that are enabled and active, in
// the order they were created. Those components add themselves in OnEnable and leave
// in OnDisable, so the render system never searches the scene. Readers get a copy of the
// live entries, so enabling or disabling while drawing cannot invalidate a walk.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine {

class Camera;
class Light;
class MeshRenderer;

// A number that grows with each camera, light or renderer created: their creation order.
inline uint64_t NextRenderSerial() {
    static uint64_t serial = 0;
    return ++serial;
}

class RenderRegistry : public WorldSystem {
public:
    explicit RenderRegistry(World&) {}
    static RenderRegistry& Of(World& world) { return world.GetSystem<RenderRegistry>(); }

    template <class T>
    struct List {
        struct Entry {
            uint64_t serial;
            Ref<T> item;
        };
        std::vector<Entry> entries;

        void Add(T& item, uint64_t serial) {
            auto at = std::lower_bound(entries.begin(), entries.end(), serial,
                                       [](const Entry& e, uint64_t s) { return e.serial < s; });
            entries.insert(at, Entry{serial, Ref<T>(item)});
        }
        void Remove(T& item) {
            std::erase_if(entries,
                          [&](const Entry& e) { return e.item.Get() == &item || !e.item; });
        }
        std::vector<T*> Live() const {
            std::vector<T*> out;
            out.reserve(entries.size());
            for (auto& e : entries)
                if (T* t = e.item.Get()) out.push_back(t);
            return out;
        }
    };

    std::vector<Camera*> Cameras() const { return m_cameras.Live(); }
    std::vector<Light*> Lights() const { return m_lights.Live(); }
    std::vector<MeshRenderer*> Renderers() const { return m_renderers.Live(); }

    List<Camera>& CameraList() { return m_cameras; }
    List<Light>& LightList() { return m_lights; }
    List<MeshRenderer>& RendererList() { return m_renderers; }

private:
    List<Camera> m_cameras;
    List<Light> m_lights;
    List<MeshRenderer> m_renderers;
};

}  // namespace engine

#pragma once
// Steps every tween of one world; reached through World::GetSystem<TweenSystem>(). Game
// code moves objects through Tween (Tween.h).

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/tween/Tween.h"

namespace engine {

class TweenSystem : public WorldSystem {
public:
    explicit TweenSystem(World& world);
    ~TweenSystem() override;

    int Order() const override { return -100; }  // before anything that reads positions
    void AfterRoutines(float deltaTime) override;

    void Move(GameObject& object, glm::vec3 from, glm::vec3 to, TweenArgs args);
    void Stop(const GameObject& object);
    bool IsMoving(const GameObject& object) const;
    // Tweens still running (ones whose object was destroyed count until the next step).
    int Count() const { return static_cast<int>(m_tweens.size()); }

private:
    struct Running;

    World& m_world;
    std::vector<std::unique_ptr<Running>> m_tweens;
};

}  // namespace engine

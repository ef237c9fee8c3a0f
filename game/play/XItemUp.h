#pragma once
// A playable piece: travels along its path while its turn runs; on the tap it drops
// under gravity, and the first thing it touches decides whether it landed (its own
// ground, or an exact side-by-side fit) or failed. It reports once to its group.

#include "engine/core/Transform.h"
#include "engine/physics/ContactListener.h"
#include "game/play/IItemEvent.h"
#include "game/play/XItemPath.h"

class XItemUp : public XItemPath, public engine::ContactListener {
public:
    static void Reflect(engine::TypeBuilder<XItemUp>& type);

    // Shows the piece and starts it along its path; ground is the one it must land on.
    void Run(IItemEvent& itemEvent, engine::Transform* ground);
    // Ends the motion where the last frame left it and lets the piece fall.
    void Stop();

    // Two boxes side by side without overlap: the distance between their centres equals
    // the sum of their half-widths, each measured in its own parent's frame.
    static bool CheckFriction(const engine::Transform& self, const engine::Transform& other);

    void OnFirstContact(engine::Collider& touched) override;
    void OnDestroy() override;

    bool IsRun() const { return m_isRun; }

private:
    // The group to report to while it exists and no report was made.
    IItemEvent* Event() const { return dynamic_cast<IItemEvent*>(m_event.Get()); }

    engine::Ref<engine::Transform> m_ground;
    engine::Ref<engine::Object> m_event;
    bool m_isRun = false;
};

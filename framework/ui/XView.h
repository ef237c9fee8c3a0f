#pragma once
// Base of every panel. Navigation enters, pauses, resumes and exits it; each call gets the
// context that names this view.
//
// A view is initialised once, at its first enter, whatever order the scene wakes its
// objects in: start-up registers the managers a view's Init relies on only after the
// scene has woken. Entering activates it; exiting keeps it active for m_exitDelta seconds
// (room for an exit animation), then deactivates it. Pausing and resuming change nothing:
// a paused view stays drawn behind the views in front of it.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/routine/Routine.h"
#include "framework/ui/IView.h"

namespace Corvel {

class XUIContext;

class XView : public engine::Component, public IView {
public:
    static void Reflect(engine::TypeBuilder<XView>& type);

    // Seconds the object stays active after the view exited.
    float m_exitDelta = 0.0f;

    // Overrides call the base first (it asserts the view is not initialised yet).
    void Init() override;
    virtual void OnEnterBefore(const std::shared_ptr<XContext>& context);
    // Overrides call the base, which initialises the view if needed and activates it.
    void OnEnter(const std::shared_ptr<XContext>& context) override;
    void OnExit(const std::shared_ptr<XContext>& context) override;
    void OnPause(const std::shared_ptr<XContext>& context) override;
    void OnResume(const std::shared_ptr<XContext>& context) override;

    // Overrides call the base.
    void Awake() override;

    // The back key reached this view, the one in front. True when the view acted (closed
    // an overlay, went back a step); false when there is nowhere further back, which on
    // the first screen means leaving the program where the platform allows it.
    virtual bool OnBack(const std::shared_ptr<XContext>& context);

    // Whether this view is in front and entered, so its controls may act. A control that
    // changes the view tests it first: of two taps in one frame, the second then finds
    // the view no longer in front and does nothing.
    bool IsFront() const;

protected:
    bool m_isInit = false;

private:
    friend class XUIContext;
    // A view asked for again while it is still closing stays open.
    void CancelClosing();
    engine::Routine CrontabClose();

    engine::RoutineHandle m_closing;
};

}  // namespace Corvel

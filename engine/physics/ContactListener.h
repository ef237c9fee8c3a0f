#pragma once
// What a component implements to hear about its rigid body's first touches.

namespace engine {

class Collider;

class ContactListener {
public:
    virtual ~ContactListener() = default;
    // The rigid body on this component's object touched `touched` for the first time.
    // Called inside the physics step that saw the touch, once per touched collider, with
    // the body placed where it first touched; freezing the body here keeps it there.
    virtual void OnFirstContact(Collider& touched) = 0;
};

}  // namespace engine

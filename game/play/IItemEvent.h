#pragma once
// How a falling piece reports to its group how it came to rest.

class IItemEvent {
public:
    virtual ~IItemEvent() = default;
    virtual void OnCollisionGround() = 0;  // landed
    virtual void OnCollisionItem() = 0;    // failed
};

#pragma once
// A client called once per frame by the update manager.

namespace Corvel {

class IUpdate {
public:
    virtual ~IUpdate() = default;
    virtual void OnUpdate() = 0;
};

}  // namespace Corvel

#pragma once
// Base of the framework's managers: components on the persistent manager object,
// initialised inside the call that adds them.

#include "engine/core/Component.h"
#include "framework/core/XObject.h"

namespace Corvel {

class XManager : public engine::Component, public XObject {
public:
    virtual void Init() {}

    // Creation runs Init at once; managers set themselves up in Init, never in Awake.
    void Awake() final { Init(); }

protected:
    XManager() = default;
};

}  // namespace Corvel

#pragma once
// The marker of controllers.

namespace Corvel {

class IController {
public:
    virtual ~IController() = default;
};

}  // namespace Corvel

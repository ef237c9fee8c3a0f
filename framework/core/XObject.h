#pragma once
// The marker shared by managers, models and commands: "a framework object".

namespace Corvel {

class XObject {
public:
    virtual ~XObject() = default;

protected:
    XObject() = default;
};

}  // namespace Corvel

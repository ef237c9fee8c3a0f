#pragma once
// A named message: commands receive one, a view request is one.

#include <string>

namespace Corvel {

class IMessage {
public:
    virtual ~IMessage() = default;
    virtual const std::string& Name() const = 0;
    virtual std::string ToString() const = 0;
};

}  // namespace Corvel

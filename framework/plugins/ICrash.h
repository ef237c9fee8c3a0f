#pragma once
// A crash-reporting service behind the plug-in hub.

#include <string>

namespace Corvel {

class ICrash {
public:
    virtual ~ICrash() = default;
    virtual void Init() = 0;
    virtual void Report(const std::string& message, const std::string& exception) = 0;
};

}  // namespace Corvel

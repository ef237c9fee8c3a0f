#pragma once
// An analytics service behind the plug-in hub.

#include <string>
#include <utility>
#include <vector>

#include "framework/core/XValue.h"

namespace Corvel {

// An event's parameters: text keys to values of any kind, kept in the order they were
// added (the order services receive them in).
using XEventParamMap = std::vector<std::pair<std::string, XValue>>;

class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    virtual void Init() = 0;
    virtual void StartSession() = 0;
    virtual void StopSession() = 0;
    virtual void LogEvent(const std::string& eventId, const XEventParamMap& param) = 0;
};

}  // namespace Corvel

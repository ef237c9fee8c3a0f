#pragma once
// The first analytics adapter: every parameter goes to the service as text.

#include "framework/plugins/IAnalytics.h"

class XFirebaseAnalytics : public Corvel::IAnalytics {
public:
    void Init() override {}
    void StartSession() override {}
    void StopSession() override {}
    // Throws XAssertException for a parameter without a value.
    void LogEvent(const std::string& eventId, const Corvel::XEventParamMap& param) override;
};

#pragma once
// A stand-in for the first analytics SDK: named events with text parameters. Nothing is
// sent; every call is recorded (CallLog, file "analytics-standin.jsonl").

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/services/CallLog.h"

namespace engine {

struct AnalyticsParameter {
    std::string name;
    std::string value;
};

class AnalyticsStandIn : public WorldSystem {
public:
    explicit AnalyticsStandIn(World&) {}

    static AnalyticsStandIn& Current() { return World::Current().GetSystem<AnalyticsStandIn>(); }

    void SetDataDirectory(const std::filesystem::path& directory) { m_log.SetDirectory(directory); }
    CallLog& Log() { return m_log; }

    // Parameters are kept in the order given.
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters = {});

private:
    CallLog m_log{"analytics-standin.jsonl"};
};

}  // namespace engine

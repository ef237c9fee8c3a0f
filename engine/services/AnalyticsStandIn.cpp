/*
 * Turns an event and its parameters into one call log entry.
 */
#include "engine/services/AnalyticsStandIn.h"

namespace engine {

void AnalyticsStandIn::LogEvent(const std::string& name,
                                const std::vector<AnalyticsParameter>& parameters) {
    // An array rather than an object keyed by name, so repeated names and their order survive.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const AnalyticsParameter& p : parameters)
        list.push_back(nlohmann::ordered_json{{"name", p.name}, {"value", p.value}});
    m_log.Record("LogEvent", {{"name", name}, {"parameters", std::move(list)}});
}

}  // namespace engine

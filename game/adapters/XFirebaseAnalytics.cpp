/*
 * Turns an event's parameters into key and text pairs and hands them to the analytics service in
 * one call.
 */
#include "game/adapters/XFirebaseAnalytics.h"

#include <vector>

#include "engine/services/AnalyticsStandIn.h"
#include "framework/core/ObjectExtension.h"

void XFirebaseAnalytics::LogEvent(const std::string& eventId, const Corvel::XEventParamMap& param) {
    std::vector<engine::AnalyticsParameter> parameters;
    parameters.reserve(param.size());
    for (const auto& [key, value] : param) {
        // Checked before the conversion; the event goes out only after the loop, so one missing
        // value holds back all of it.
        Corvel::ObjectExtension::Assert(this, !value.IsNull(),
                                        "analytics event \"{0}\": parameter \"{1}\" has no value; "
                                        "give every parameter a value.",
                                        eventId, key);
        parameters.push_back({key, value.ToString()});
    }
    engine::AnalyticsStandIn::Current().LogEvent(eventId, parameters);
}

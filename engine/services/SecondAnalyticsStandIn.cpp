/*
 * Records session, event, account and device calls in the call log and remembers the verbose
 * switch, session state and account for the getters. Those values are only stored: no call here is
 * refused or changed by them, so CustomEvent is logged outside a session too.
 */
#include "engine/services/SecondAnalyticsStandIn.h"

namespace engine {

namespace {

const char* const kDeviceId = "STANDIN-DEVICE-0000000000000001";

// Each alternative is converted as its own type rather than turned into text first; monostate
// becomes null.
nlohmann::ordered_json ValueJson(const FormatArg& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::ordered_json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return nullptr;
            else
                return v;
        },
        value);
}

}  // namespace

void SecondAnalyticsStandIn::SetVerboseLogEnabled(bool enabled) {
    m_verbose = enabled;
    m_log.Record("SetVerboseLogEnabled", {{"enabled", enabled}});
}

void SecondAnalyticsStandIn::Start(const std::string& appId, const std::string& channelId) {
    m_inSession = true;
    m_log.Record("Start", {{"appId", appId}, {"channelId", channelId}});
}

void SecondAnalyticsStandIn::End() {
    m_inSession = false;
    m_log.Record("End");
}

void SecondAnalyticsStandIn::CustomEvent(const std::string& eventId, const Dictionary& dictionary) {
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    // A repeated key keeps its first place but takes the last value.
    for (const auto& [key, value] : dictionary) values[key] = ValueJson(value);
    m_log.Record("CustomEvent", {{"eventId", eventId}, {"dictionary", std::move(values)}});
}

std::string SecondAnalyticsStandIn::DeviceId() {
    m_log.Record("DeviceId", {{"result", kDeviceId}});
    return kDeviceId;
}

void SecondAnalyticsStandIn::SetAccount(const std::string& accountId) {
    m_account = accountId;
    m_log.Record("SetAccount", {{"accountId", accountId}});
}

}  // namespace engine

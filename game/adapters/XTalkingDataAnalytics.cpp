/*
 * Forwards sessions and events to the second analytics service's current instance. Init already
 * starts a session, with the same Start call that StartSession makes.
 */
#include "game/adapters/XTalkingDataAnalytics.h"

#include "engine/services/SecondAnalyticsStandIn.h"

void XTalkingDataAnalytics::Init() {
    auto& sdk = engine::SecondAnalyticsStandIn::Current();
    sdk.SetVerboseLogEnabled(false);
    sdk.Start(m_appId, m_channelId);
    // The device's own identifier serves as the account, so no login is needed; it is set after
    // Start.
    sdk.SetAccount(sdk.DeviceId());
}

void XTalkingDataAnalytics::StartSession() {
    engine::SecondAnalyticsStandIn::Current().Start(m_appId, m_channelId);
}

void XTalkingDataAnalytics::StopSession() {
    engine::SecondAnalyticsStandIn::Current().End();
}

void XTalkingDataAnalytics::LogEvent(const std::string& eventId,
                                     const Corvel::XEventParamMap& param) {
    engine::SecondAnalyticsStandIn::Dictionary dictionary;
    dictionary.reserve(param.size());
    for (const auto& [key, value] : param) dictionary.emplace_back(key, value.ToFormatArg());
    engine::SecondAnalyticsStandIn::Current().CustomEvent(eventId, dictionary);
}

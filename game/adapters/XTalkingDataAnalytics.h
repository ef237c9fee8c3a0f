#pragma once
// The second analytics adapter: sessions under an application identifier and a channel,
// events passed on with their values' own types.

#include <string>

#include "framework/plugins/IAnalytics.h"

class XTalkingDataAnalytics : public Corvel::IAnalytics {
public:
    XTalkingDataAnalytics(std::string appId, std::string channelId)
        : m_appId(std::move(appId)), m_channelId(std::move(channelId)) {}

    const std::string& AppID() const { return m_appId; }
    const std::string& ChannelID() const { return m_channelId; }

    void Init() override;
    void StartSession() override;
    void StopSession() override;
    void LogEvent(const std::string& eventId, const Corvel::XEventParamMap& param) override;

private:
    std::string m_appId;
    std::string m_channelId;
};

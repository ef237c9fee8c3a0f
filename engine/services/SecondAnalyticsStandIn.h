#pragma once
// A stand-in for the second analytics SDK: sessions started with an application
// identifier and a channel, custom events with a dictionary, a device identifier, a
// player account and a verbose-log switch. Nothing is sent; every call is recorded
// (CallLog, file "second-analytics-standin.jsonl"), dictionary values with their types.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Format.h"
#include "engine/core/World.h"
#include "engine/services/CallLog.h"

namespace engine {

class SecondAnalyticsStandIn : public WorldSystem {
public:
    // Keys to values of any kind, in the order given.
    using Dictionary = std::vector<std::pair<std::string, FormatArg>>;

    explicit SecondAnalyticsStandIn(World&) {}

    static SecondAnalyticsStandIn& Current() {
        return World::Current().GetSystem<SecondAnalyticsStandIn>();
    }

    void SetDataDirectory(const std::filesystem::path& directory) { m_log.SetDirectory(directory); }
    CallLog& Log() { return m_log; }

    void SetVerboseLogEnabled(bool enabled);
    // Starts (or starts again) a session.
    void Start(const std::string& appId, const std::string& channelId);
    void End();
    void CustomEvent(const std::string& eventId, const Dictionary& dictionary);
    // The same identifier for the whole run.
    std::string DeviceId();
    void SetAccount(const std::string& accountId);

    bool VerboseLogEnabled() const { return m_verbose; }
    bool InSession() const { return m_inSession; }
    const std::string& Account() const { return m_account; }

private:
    CallLog m_log{"second-analytics-standin.jsonl"};
    bool m_verbose = true;
    bool m_inSession = false;
    std::string m_account;
};

}  // namespace engine

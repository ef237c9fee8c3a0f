#pragma once
// A stand-in for the platform's leaderboard: nothing is shown or sent; every call is
// recorded (CallLog, file "leaderboard-standin.jsonl").

#include <cstdint>
#include <string>

#include "engine/core/World.h"
#include "engine/services/CallLog.h"

namespace engine {

class LeaderboardStandIn : public WorldSystem {
public:
    explicit LeaderboardStandIn(World&) {}

    static LeaderboardStandIn& Current() {
        return World::Current().GetSystem<LeaderboardStandIn>();
    }

    void SetDataDirectory(const std::filesystem::path& directory) { m_log.SetDirectory(directory); }
    CallLog& Log() { return m_log; }

    void Open() { m_log.Record("Open"); }
    void AddScore(const std::string& id, int32_t value) {
        m_log.Record("AddScore", {{"id", id}, {"value", value}});
    }
    void AddAchievement(const std::string& id, double percentage) {
        m_log.Record("AddAchievement", {{"id", id}, {"percentage", percentage}});
    }

private:
    CallLog m_log{"leaderboard-standin.jsonl"};
};

}  // namespace engine

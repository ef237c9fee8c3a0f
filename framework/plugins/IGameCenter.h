#pragma once
// A leaderboard service behind the plug-in hub.

#include <cstdint>
#include <string>

namespace Corvel {

class IGameCenter {
public:
    virtual ~IGameCenter() = default;
    virtual void Init() = 0;
    virtual void Open() = 0;
    virtual void AddScore(const std::string& id, int32_t value) = 0;
    virtual void AddAchievement(const std::string& id, double percentage) = 0;
    // Whether a leaderboard the player can see stands behind the adapter. One that only
    // records the calls says no, and the game then shows no control that opens it.
    virtual bool HasLeaderboard() const { return true; }
};

}  // namespace Corvel

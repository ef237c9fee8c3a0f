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
};

}  // namespace Corvel

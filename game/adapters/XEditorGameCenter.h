#pragma once
// The leaderboard adapter of builds without a leaderboard service: it only logs.

#include "framework/plugins/IGameCenter.h"

class XEditorGameCenter : public Corvel::IGameCenter {
public:
    void Init() override;
    void Open() override;
    void AddScore(const std::string& id, int32_t value) override;
    void AddAchievement(const std::string& id, double percentage) override;
    bool HasLeaderboard() const override { return false; }
};

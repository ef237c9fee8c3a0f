#include "game/adapters/XEditorGameCenter.h"

#include "engine/services/LeaderboardStandIn.h"
#include "framework/log/XLog.h"

void XEditorGameCenter::Init() {
    Corvel::XLog::Debug("init game center");
}
void XEditorGameCenter::Open() {
    Corvel::XLog::Debug("Open GameCenter");
    engine::LeaderboardStandIn::Current().Open();
}
void XEditorGameCenter::AddScore(const std::string& id, int32_t value) {
    Corvel::XLog::Debug("AddScore to GameCenter : {0}, {1}", id, value);
    engine::LeaderboardStandIn::Current().AddScore(id, value);
}
void XEditorGameCenter::AddAchievement(const std::string& id, double percentage) {
    Corvel::XLog::Debug("AddAchievement to GameCenter : {0}, {1}", id, percentage);
    engine::LeaderboardStandIn::Current().AddAchievement(id, percentage);
}

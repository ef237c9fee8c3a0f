#include "game/model/XModelGame.h"

#include "engine/core/Format.h"
#include "engine/resources/Resources.h"
#include "framework/core/XFacade.h"
#include "framework/log/XLog.h"
#include "framework/plugins/XPluginSDK.h"
#include "framework/storage/XStorageManager.h"

namespace {
constexpr const char* kFileName = "data";

// The model lives on the installed facade's controller, so that facade is there whenever
// the model runs; asking it directly keeps the model below the game's start-up code.
template <class T>
T* Manager() {
    Corvel::XFacade* facade = Corvel::XFacade::Current();
    return facade ? facade->GetManager<T>() : nullptr;
}
}  // namespace

void XModelGame::Init() {
    Corvel::XModel::Init();
    std::optional<XGameData> read;
    if (auto* storage = Manager<Corvel::XStorageManager>())
        read = storage->Read<XGameData>(kFileName, true);
    // A first start, or a file that cannot be read, starts from level 1 with sound on;
    // nothing is written until the next save.
    m_gameData = read ? *read : XGameData().Init();
    if (const int32_t stored = m_gameData.LevelId; XGameData::ClampLevelId(stored) != stored) {
        m_gameData.LevelId = XGameData::ClampLevelId(stored);
        Corvel::XLog::Warn(
            "The progress file {0} holds LevelId {1}, which names no level (1 to {2}); level {3} "
            "is the furthest unlocked instead, and the file is corrected at the next save.",
            kFileName, stored, LevelCount, m_gameData.LevelId);
    }
    m_lastLevelID = m_gameData.LevelId;
}

void XModelGame::SetIsOpenSound(bool isOpenSound) {
    m_gameData.IsOpenSound = isOpenSound;
    Save();
}

void XModelGame::SetLastLevelID(int levelId) {
    m_lastLevelID = XGameData::ClampLevelId(levelId);
    m_gameData.LevelId = m_lastLevelID;
}

void XModelGame::CompleteLevel() {
    if (CurrentLevelID == LevelCount && LastLevelID() == LevelCount && !IsGameComplete()) {
        m_gameData.GameComplete = true;
        Save();
        if (auto* plugins = Manager<Corvel::XPluginSDK>())
            plugins->LogEvent("CompleteLevel", {{"LevelId", LevelCount}});
        return;
    }
    if (LastLevelID() != CurrentLevelID || LastLevelID() > LevelCount - 1) return;
    SetLastLevelID(CurrentLevelID + 1);
    Save();
    if (auto* plugins = Manager<Corvel::XPluginSDK>())
        plugins->LogEvent("CompleteLevel", {{"LevelId", LastLevelID() - 1}});
}

std::shared_ptr<engine::Sprite> XModelGame::LoadBgSprite(int levelId) const {
    return engine::Resources::Load<engine::Sprite>(engine::Format("{0}/3", GetResourceID(levelId)));
}

void XModelGame::Save() {
    if (auto* storage = Manager<Corvel::XStorageManager>())
        storage->Write(m_gameData, kFileName, true);
}

#include "game/model/XModelGame.h"

#include <algorithm>

#include "engine/core/Format.h"
#include "engine/core/Trace.h"
#include "engine/resources/Resources.h"
#include "framework/core/XFacade.h"
#include "framework/log/XLog.h"
#include "framework/plugins/XPluginSDK.h"
#include "framework/storage/XStorageManager.h"

namespace {
constexpr const char* kFileName = "data";
constexpr const char* kRecordsName = "records";

// The progress written (or not: the reason is in the log), as it stands after the merge.
const engine::TraceEvent kSave("save");
// A play's outcome as the records keep it.
const engine::TraceEvent kRecord("record");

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
    ReadRecords();
    m_reloadListener =
        std::make_unique<engine::DataReloadListener>([this] { ReloadFromStorage(); });
}

bool XModelGame::ReloadFromStorage() {
    auto* storage = Manager<Corvel::XStorageManager>();
    if (!storage) return false;
    const std::optional<XGameData> stored = storage->Read<XGameData>(kFileName, true);
    ReadRecords();
    if (!stored) return false;
    const bool changed = Adopt(m_gameData.MergedWith(*stored, m_soundChanged));
    // The file behind this game (an older game wrote it, or this game's last save failed):
    // what is here goes back into it, through the same merge.
    if (m_gameData.LevelId != stored->LevelId || m_gameData.IsOpenSound != stored->IsOpenSound)
        Save();
    return changed;
}

bool XModelGame::Adopt(const XGameData& merged) {
    const bool raised = merged.LevelId > m_gameData.LevelId;
    if (raised) {
        Corvel::XLog::Info(
            "The progress file {0} holds level {1} unlocked, further than level {2} here: "
            "another game saved it meanwhile. Level {1} stays the furthest unlocked.",
            kFileName, merged.LevelId, m_gameData.LevelId);
    }
    const bool changed = raised || merged.IsOpenSound != m_gameData.IsOpenSound;
    m_gameData = merged;
    m_lastLevelID = merged.LevelId;
    return changed;
}

void XModelGame::SetIsOpenSound(bool isOpenSound) {
    m_gameData.IsOpenSound = isOpenSound;
    m_soundChanged = true;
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
    const int completed = CurrentLevelID;
    SetLastLevelID(completed + 1);
    Save();  // which may raise it further, to what another game saved
    if (auto* plugins = Manager<Corvel::XPluginSDK>())
        plugins->LogEvent("CompleteLevel", {{"LevelId", completed}});
}

std::shared_ptr<engine::Sprite> XModelGame::LoadBgSprite(int levelId) const {
    return engine::Resources::Load<engine::Sprite>(engine::Format("{0}/3", GetResourceID(levelId)));
}

void XModelGame::Save() {
    auto* storage = Manager<Corvel::XStorageManager>();
    if (!storage) return;
    const bool saved =
        storage->Update<XGameData>(kFileName, true, [this](const std::optional<XGameData>& stored) {
            if (stored) Adopt(m_gameData.MergedWith(*stored, m_soundChanged));
            return m_gameData;
        });
    if (saved) m_soundChanged = false;
    kSave.Emit({{"file", kFileName},
                {"written", saved},
                {"level", m_gameData.LevelId},
                {"sound", m_gameData.IsOpenSound},
                {"complete", m_gameData.GameComplete}});
}

void XModelGame::ReadRecords() {
    auto* storage = Manager<Corvel::XStorageManager>();
    if (!storage) return;
    // An unreadable file is copied aside and logged by the storage; the records start
    // empty and the next save writes a good file.
    const std::optional<XRecordData> read = storage->Read<XRecordData>(kRecordsName, true);
    if (!read) return;
    std::vector<std::string> problems;
    std::map<int32_t, LevelRecord> levels = read->ParseLevels(&problems);
    for (const std::string& problem : problems)
        Corvel::XLog::Warn(
            "The record file {0} holds an entry that cannot be read: {1}. It is left out and "
            "dropped from the file at the next save; the other levels' records are kept.",
            kRecordsName, problem);
    for (const auto& [id, theirs] : levels) {
        LevelRecord& mine = m_records[id];
        mine.stars = std::max(mine.stars, theirs.stars);
        mine.tries = std::max(mine.tries, theirs.tries);
        mine.seconds = std::max(mine.seconds, theirs.seconds);
    }
}

LevelRecord XModelGame::Record(int levelId) const {
    const auto found = m_records.find(levelId);
    return found == m_records.end() ? LevelRecord{} : found->second;
}

int XModelGame::TotalStars() const {
    int total = 0;
    for (const auto& [id, record] : m_records)
        if (id >= XGameData::FirstLevelId && id <= LevelCount) total += record.stars;
    return total;
}

int XModelGame::RecordPlay(int levelId, bool won, int stars, int seconds) {
    LevelRecord& record = m_records[levelId];
    record.tries += 1;
    record.seconds += std::max(0, seconds);
    m_unsaved[levelId].tries += 1;
    m_unsaved[levelId].seconds += std::max(0, seconds);
    if (won) record.stars = std::max(record.stars, std::clamp(stars, 1, 3));
    SaveRecords();
    const LevelRecord kept = Record(levelId);
    kRecord.Emit({{"level", levelId},
                  {"won", won},
                  {"stars", won ? stars : 0},
                  {"best", kept.stars},
                  {"tries", kept.tries},
                  {"seconds", kept.seconds}});
    if (won) {
        if (auto* plugins = Manager<Corvel::XPluginSDK>())
            plugins->LogEvent("LevelStars", {{"LevelId", int32_t{levelId}},
                                             {"Stars", int32_t{stars}},
                                             {"Tries", int32_t{kept.tries}}});
    }
    return kept.stars;
}

void XModelGame::SaveRecords() {
    auto* storage = Manager<Corvel::XStorageManager>();
    if (!storage) return;
    const bool saved = storage->Update<XRecordData>(
        kRecordsName, true, [&](const std::optional<XRecordData>& stored) {
            std::map<int32_t, LevelRecord> levels =
                stored ? stored->ParseLevels() : std::map<int32_t, LevelRecord>{};
            for (const auto& [id, mine] : m_records) {
                LevelRecord& merged = levels[id];
                const LevelRecord added = m_unsaved.count(id) ? m_unsaved.at(id) : LevelRecord{};
                // What the file holds plus what was played here since, never below what
                // this game has seen (the file may be behind it).
                merged.stars = std::max(merged.stars, mine.stars);
                merged.tries = std::max(mine.tries, merged.tries + added.tries);
                merged.seconds = std::max(mine.seconds, merged.seconds + added.seconds);
            }
            m_records = levels;
            XRecordData data;
            data.SetLevels(levels);
            return data;
        });
    if (saved) m_unsaved.clear();
}

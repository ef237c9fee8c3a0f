#pragma once
// The player's progress: the furthest unlocked level, the level being played, the sound
// switch, and whether every level has been won. All but the level being played are kept in
// the encrypted file "data". The furthest
// level stays within 1 ... LevelCount whatever the file says: a value outside would leave
// the player with no level to play.
//
// Another game may save into the same file while this one runs (a second process on the
// data folder, another tab of the page). Every save merges with what the file holds then
// (XGameData::MergedWith: the furthest level wins, the sound switch is the latest choice),
// so neither ever lowers what the other saved; ReloadFromStorage takes the other's
// progress in without waiting for a save.

#include <memory>

#include "engine/app/Platform.h"
#include "engine/render/Sprite.h"
#include "framework/core/XModel.h"
#include "game/model/XGameData.h"
#include "game/model/XRecordData.h"

namespace Corvel {
class XController;
}

class XModelGame : public Corvel::XModel {
public:
    static constexpr int LevelCount = XGameData::LastLevelId;

    void Init() override;

    int LastLevelID() const { return m_lastLevelID; }
    int CurrentLevelID = 0;
    bool IsOpenSound() const { return m_gameData.IsOpenSound; }
    // Writes the record and saves it at once.
    void SetIsOpenSound(bool isOpenSound);

    // True when the level is unlocked and may be played.
    bool IsLock(int levelID) const { return levelID <= LastLevelID(); }
    // After a win: unlocks and saves the next level when the level won was the furthest
    // one and not the last; the first win of the last level completes the game (saved).
    void CompleteLevel();
    // Every level has been won: the game is complete.
    bool IsGameComplete() const { return m_gameData.GameComplete; }
    // Whether the level has been won at least once: every level before the furthest
    // unlocked one, and that one too once the game is complete.
    bool IsLevelDone(int levelId) const {
        return levelId >= 1 &&
               (levelId < LastLevelID() || (IsGameComplete() && levelId <= LevelCount));
    }
    // The level the player is at: the one being played, else the furthest unlocked.
    int PlayingLevelID() const { return CurrentLevelID > 0 ? CurrentLevelID : LastLevelID(); }
    // The number of the level's background picture, 1 to 10.
    static int GetResourceID(int levelId) { return (levelId - 1) % 10 + 1; }
    std::shared_ptr<engine::Sprite> LoadBgSprite(int levelId) const;

    // Reads the file again and merges it in as a save would: the level list and Play see
    // another game's progress. Writes only when the file is behind this game (so it is
    // never left lower than what was reached here). Returns whether the furthest level or
    // the switch changed. Called by engine::ReloadDataFiles (the browser calls that when
    // another tab saved); panels read the model when they are shown.
    bool ReloadFromStorage();

    // The records beside the progress (the file "records"): stars, tries and seconds per
    // level. A level never played has the empty record.
    LevelRecord Record(int levelId) const;
    int TotalStars() const;
    static constexpr int MaxTotalStars = LevelCount * 3;
    // A play of the level came to its outcome after `seconds`: one more try, the seconds
    // added, and on a win the stars kept when more than before. Saved at once, merged
    // with what another game saved so nothing is lowered; returns the stars now kept.
    int RecordPlay(int levelId, bool won, int stars, int seconds);

private:
    friend class Corvel::XController;
    XModelGame() = default;

    void SetLastLevelID(int levelId);
    void Save();
    // Takes in a record merged with the stored one; logs when the stored progress was
    // further than this game's. Returns whether anything changed.
    bool Adopt(const XGameData& merged);

    void ReadRecords();
    void SaveRecords();

    XGameData m_gameData;
    std::map<int32_t, LevelRecord> m_records;
    // Tries and seconds added here since the last save: added to what the file holds then,
    // so two games playing at once both count.
    std::map<int32_t, LevelRecord> m_unsaved;
    int m_lastLevelID = 0;
    // The switch was changed here and not yet saved: that choice is newer than the file's.
    bool m_soundChanged = false;
    std::unique_ptr<engine::DataReloadListener> m_reloadListener;
};

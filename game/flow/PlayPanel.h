// PlayPanel: the screen of a chapter while it is played. It carries the chapter's map, puts the
// player at the checkpoint when it is entered, hides while the failure or success panel is on
// top, and after a death respawns the player and resets the section of the checkpoint. The four
// chapter play panels (PlayingOne, PlayingTwo, ...) are this class with their chapter's row of
// PlayFamily.
#pragma once
#include <string>
#include <string_view>

#include "game/flow/UIBase.h"
#include "game/progress/ProgressKeys.h"

namespace game {

// What tells one chapter's play panel from another's. The checkpoint file, the chapter tag of
// its records and the panel's own name come from the chapter table (ProgressKeys.h).
struct PlayFamily {
    int chapter;              // 1..4
    bool chapterFourBody;     // respawn through Player (chapter four's body) instead of PlayerOne
    const char* musicName;    // the name handed to SoundManager::PlaySceneBg
    bool hidesPlayerOnPause;  // pausing hides PlayerOne through ResetPlayerDie
    bool clearsContainer;     // resuming empties "<panel>/MapManager" first
};

class PlayPanel : public UIBase {
public:
    // Shows the map, turns the camera follow on, puts the player at the checkpoint, zeroes a
    // stored "coin_num" and starts the music.
    void DoOnEntering() override;
    // Hides the map, turns the camera follow off and, in chapters one and two, hides the player.
    void DoOnPausing() override;
    // After a death: camera follow on, map shown, the container emptied (chapters two to four),
    // the player back at the checkpoint, and the first active reset group that matches the
    // checkpoint's node reset.
    void DoOnResuming() override;
    // Hides the map and turns the camera follow off.
    void DoOnExiting() override;

    // Whether the reset group on the object named `name` is the one to reset for the checkpoint
    // in the chapter's file. No file (or one that does not read as a record), a record of another
    // chapter or of an unknown node: every group answers yes, so the first one asked is reset.
    bool DoResetResult(const std::string& name) const;
    // Destroys every direct child of the panel's "MapManager" container: what was created during
    // play. Only chapters two to four call it.
    void ClearChildObjects();

    const PlayFamily& family() const { return family_; }
    const ChapterInfo& chapter() const { return *chapter_; }

protected:
    explicit PlayPanel(PlayFamily family);
    // Every frame while the chapter is played (the panel is live and shown): counts the time
    // played towards the chapter's run.
    void Update() override;
    // The scene is going: the time not yet written goes to the store.
    void OnDestroy() override;

private:
    // "游戏场景" + the panel's class name + `ending`.
    void WriteLog(std::string_view ending) const;
    // Enables or disables the FollowPlayer of the main camera, if the scene has one.
    void SetCameraFollow(bool on) const;
    // Moves the chapter's player to the position in the checkpoint file.
    void ResetPlayer() const;
    // Asks the active reset groups in the engine's search order and resets the first that answers yes.
    void ResetSection() const;

    // Writes the play time counted since the last write to the run and the game's total.
    void CommitPlayTime();

    static constexpr double kCommitSeconds = 5;  // the store hears of play time at least this often
    PlayFamily family_;
    const ChapterInfo* chapter_;
    double uncommittedSeconds_ = 0;
};

}  // namespace game

// StartMenu: the chapter select ("StartMenu"); shows which of the six chapters are open, keeps
// the player's choice and starts the chosen chapter from its first checkpoint.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/media/Media.h"
#include "game/progress/ChapterResults.h"

namespace game {

class StartMenu : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<StartMenu>& b);

    // Scene-set buttons, bound at start.
    engine::Ref<engine::Button> close;  // back to the title screen
    engine::Ref<engine::Button> ok;     // start the selected chapter
    engine::Ref<engine::Button> levelOne;
    engine::Ref<engine::Button> levelTwo;
    engine::Ref<engine::Button> levelThree;
    engine::Ref<engine::Button> levelFour;
    engine::Ref<engine::Button> levelFive;
    engine::Ref<engine::Button> levelSix;

    int num = 1;                         // the selected chapter
    std::string levelName = "LevelOne";  // its level name
    std::string lockLevel;               // "level_lock" as read at start; kept, not interpreted
    int maxNum = 0;                      // "level_max_num" as read at start: the highest open chapter

    // Frames of the chapter buttons: [0] plain, [1] selected (scene-set).
    std::vector<engine::SpriteRef> spritesArray;

    // Loads the title screen "Start".
    void BackGame();
    // Starts the selected chapter: writes "level_name" and "level_num", resets the chapter's
    // checkpoint file to its first checkpoint and, once that is written, loads its scene.
    // Does nothing while the selection is above the highest open chapter.
    void BeginGame();
    // Select chapter 1..6. Chapters 2..4 above the highest open chapter ignore the press.
    void StartLevelOne();
    void StartLevelTwo();
    void StartLevelThree();
    void StartLevelFour();
    void StartLevelFive();
    void StartLevelSix();

    // Scene paths of the chapter buttons of chapters 1..4, whose Image carries the frame, and
    // the lock image under a button.
    static std::string ChapterButtonPath(int chapter);
    static std::string LockImagePath(int chapter);
    // The line a finished chapter's tile shows under its number: fewest deaths and best time.
    static std::string BestLine(const BestResult& best);

protected:
    // Start: the first frame of the chapter select; binds the buttons, reads the progress keys
    // and shows the chapters that "level_max_num" opens.
    void Start() override;
    // Every frame: moves a shaking chapter button.
    void Update() override;

public:
    // The chapter whose button shakes now (it was tapped while locked), or 0.
    int shakingChapter() const { return shakeLeft_ > 0 ? shakeChapter_ : 0; }

private:
    // A tap on locked chapter k: the button shakes from side to side and the locked sound plays.
    void RefuseLocked(int k);
    // Chapters 1..4: select chapter k if it is open.
    void SelectChapter(int k);
    // Chapters 5 and 6: take the selection unless maxNum is above k (no frame changes).
    void SelectExtraChapter(int k);
    // Sets the frame spritesArray[frame] on chapter k's button (1..4); skipped when the button,
    // its image or the frame is missing.
    void SetFrame(int chapter, size_t frame);
    // Opens chapter k on screen: plain frame, lock image hidden.
    void ShowOpen(int chapter);
    // Fills each tile's "Best" line from the chapter's best finished run (empty before one).
    void ShowBestResults();

    static constexpr float kShakeSeconds = 0.35f;  // real seconds a refused button shakes
    static constexpr float kShakeWidth = 8;        // reference pixels to each side at the start
    static constexpr float kShakeSpeed = 55;       // radians a second of the swing
    int shakeChapter_ = 0;
    float shakeLeft_ = 0;
    float shakeBaseX_ = 0;  // the button's own offset, put back when the shake ends
};

}  // namespace game

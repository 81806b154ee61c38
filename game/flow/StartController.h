// StartController: the title screen ("Start"); seeds the progress keys on first run and offers
// the way to the chapter select and the way out of the game.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/media/Media.h"

namespace game {

class StartController : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<StartController>& b);

    // Scene-set buttons, bound at start.
    engine::Ref<engine::Button> beginGame;  // to the chapter select
    engine::Ref<engine::Button> quitGame;   // out of the game
    // Back into the chapter last played, at its stored checkpoint; may be absent. Shown only
    // when CanContinue() holds.
    engine::Ref<engine::Button> continueGame;
    // The line under the title; once the game has been finished it says so. May be absent.
    engine::Ref<engine::Text> tagline;
    static constexpr const char* kFinishedLine = "\u2605 Game finished: every chapter cleared \u2605";

    // Loads the chapter-select scene "StartMenu" (at the end of the frame).
    void StartGame();
    // True when "level_num" names a playable chapter whose checkpoint file holds a record: that
    // chapter was started before and can be picked up where it was left.
    static bool CanContinue();
    // Loads the scene of the chapter in "level_num"; its play panel puts the player at the
    // stored checkpoint. Writes no key and no file. Does nothing when CanContinue() is false.
    void ContinueGame();
    // Asks the host to close the game.
    void QuitGame();
    // Writes the first-run values of "level_num", "level_max_num", "level_name", "level_lock"
    // and "coin_num", each only when its key is absent: a value already there is never touched.
    void SetDefaultData();

protected:
    // Start: the first frame of the title screen; binds the buttons, then seeds the keys, and
    // marks a finished game on the tagline.
    void Start() override;
};

}  // namespace game

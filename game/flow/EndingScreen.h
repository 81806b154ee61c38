// EndingScreen: the closing screen ("Ending") after the last chapter's goal. It sums up the whole
// game (every death, the coins of each chapter's last clear, the time played in the chapters),
// says goodbye, marks the game as finished for the title screen and leads back to the title.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/media/Media.h"

namespace game {

class EndingScreen : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<EndingScreen>& b);

    // Scene-set; a text left unset is skipped.
    engine::Ref<engine::Text> deathText;  // "die_num"
    engine::Ref<engine::Text> coinText;   // the coins of every chapter's last clear
    engine::Ref<engine::Text> timeText;   // the time played in all chapters
    engine::Ref<engine::Button> back;     // to the title screen

    // Loads the title scene "Start".
    void BackToTitle();

protected:
    // The first frame of the screen: fills the texts, marks the game finished, binds the button.
    void Start() override;
};

}  // namespace game

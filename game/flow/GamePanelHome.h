// GamePanelHome: the controls a chapter shows beside its panel stack: the pause button, the pause
// panel with continue and home, the live coin and death counters, and the skip buttons that jump
// to chapter two, three or four. Pausing freezes game time through the time scale rather than
// pushing a panel; home pops the chapter's top panel and goes to the title screen.
#pragma once
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/media/Media.h"

namespace game {

struct ChapterOpening;

class GamePanelHome : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<GamePanelHome>& b);

    // Scene-set. The pause, continue, home and first skip buttons belong in every scene that
    // holds this panel; the other two skips may be left out.
    engine::Ref<engine::Button> pauseButton;      // pauses the game
    engine::Ref<engine::GameObject> panelGame;    // the pause panel, shown while paused
    engine::Ref<engine::Button> continueButton;   // resumes the game
    engine::Ref<engine::Button> homeButton;       // leaves for the title screen
    engine::Ref<engine::Text> coinValue;          // shows "coin_num"
    engine::Ref<engine::Text> dieValue;           // shows "die_num"
    engine::Ref<engine::Button> testButton;       // skip to chapter two
    engine::Ref<engine::Button> testButtonTwo;    // skip to chapter three, may be absent
    engine::Ref<engine::Button> testButtonThree;  // skip to chapter four, may be absent
    engine::Ref<engine::Button> reportButton;     // report a problem, may be absent
    engine::Ref<engine::Text> reportText;         // where the last report went, may be absent

    // Shows the pause panel and stops game time (time scale 0).
    void PauseGame();
    // Hides the pause panel and lets game time run again (time scale 1).
    void ContinueGame();
    // Hides the pause panel, time scale 1, pops the top panel of chapter one, two or three (by
    // "level_num"; chapter four has nothing popped) and loads the title scene "Start".
    void HomeGame();
    // The skips: the progress keys and first checkpoint of chapter two, three or four, then its
    // scene at time scale 1; chapter four's skip also removes the carried player, as chapter
    // four brings its own body. A checkpoint that cannot be written logs its line and stays.
    void TestGame();
    void TestGameTwo();
    void TestGameThree();

    // Report a problem: pauses, and asks for a report of this moment (written at the end of the
    // frame into the data folder); the pause panel then says where it went. Also key F9.
    void ReportProblem();

    bool paused() const;

protected:
    // Binds the buttons; a required one left unset is named in the log and skipped.
    void Start() override;
    // Every frame, paused or not: the counters, the pause key (it also resumes), and the pause
    // that follows the window losing the focus.
    void Update() override;

private:
    void Skip(const ChapterOpening& row);

    // The counters as last read from the preferences, and the store's version then.
    std::uint64_t countsAt_ = 0;
    int coins_ = 0;
    int deaths_ = 0;
};

}  // namespace game

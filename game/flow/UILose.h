// UILose: the failure panel. It counts the death, pulses a countdown from 3 and replays by
// itself when it runs out; replay puts the player back at the checkpoint, exit goes to the title.
// The jump control (Space, Up, W, the on-screen jump button or a gamepad's A) replays at once.
#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/media/Media.h"
#include "game/flow/UIBase.h"

namespace game {

class UILose : public UIBase {
public:
    static void Describe(engine::TypeBuilder<UILose>& b);

    engine::Ref<engine::Button> replay;  // scene-set: replay button
    engine::Ref<engine::Button> exit;    // scene-set: exit button
    engine::Ref<engine::Text> numText;   // scene-set: the countdown number; its own object pulses

    // Logs, shows the panel, re-arms replay, starts the countdown again from "3" at the bottom
    // of its pulse, and adds 1 to "die_num".
    void DoOnEntering() override;
    void DoOnPausing() override;
    void DoOnResuming() override;
    void DoOnExiting() override;

    // Replay, once per entry: pops the chapter's panel stack (chosen by "level_num") and clears
    // the player's death latch. Any other chapter number only spends the latch.
    void OnRePlayClick();
    // Loads the title scene "Start", once.
    void OnExitClick();
    // One frame of the countdown: the number's scale swings between 0.9 and 1.1; each peak
    // counts one down, and the peak after "1" replays. Every entry starts it afresh.
    void UpdateNum();

    // The on-screen button whose press replays, as the jump does.
    static constexpr const char* kJumpButtonName = "JumpButton";
    // A jump press this soon after the panel shows is still the player's last jump, not a
    // request to replay (seconds of game time).
    static constexpr float kJumpGuard = 0.25f;

protected:
    // The first frame the panel is shown: binds the buttons and writes the number.
    void Start() override;
    // Every frame while the panel is shown: a jump press replays, else the countdown runs.
    void Update() override;
    // While shown it listens to the on-screen buttons.
    void OnEnable() override;
    void OnDisable() override;

private:
    // Puts the countdown back to "3" with the pulse at its start, so every death gets the
    // full three seconds in which to reach Exit.
    void RestartCountdown();

    int index = 0;      // 1 once replay ran in this entry
    int exitIndex = 0;  // 1 once exit ran
    int flag = 1;       // pulse direction: +1 growing, -1 shrinking
    float value = 0.8f;  // the number's current scale
    float speed = 0.4f;  // scale change per second of game time
    int num = 3;         // countdown value
    float timeIndex = 0;  // 1 once the current peak was counted, 0 again at the trough
    float shownFor_ = 0;  // seconds since this entry
    bool jumpPressed_ = false;  // the on-screen jump button went down since the last frame

    static constexpr float kPeak = 1.1f;    // counting happens above this scale
    static constexpr float kTrough = 0.9f;  // the pulse turns back below this one
};

}  // namespace game

/*
 * Runs the failure panel, which replays on a jump, on the button or when a pulsing countdown ends.
 * All three go through OnRePlayClick, where the latch index lets one through per entry.
 * DoOnEntering resets that latch, the guard time and the countdown, which Update then advances
 * frame by frame. A replay pops the chapter's panel stack and clears isDeading on the player.
 */
#include "game/flow/UILose.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "game/Chapters.h"
#include "game/flow/PanelManager.h"
#include "game/player/PlayerConllisions.h"
#include "game/player/PlayerOne.h"
#include "game/progress/ProgressKeys.h"

namespace game {

void UILose::Describe(engine::TypeBuilder<UILose>& b) {
    b.Field("replay", &UILose::replay)
        .Field("exit", &UILose::exit)
        .Field("numText", &UILose::numText)
        .Op("OnRePlayClick", &UILose::OnRePlayClick)
        .Op("OnExitClick", &UILose::OnExitClick);
}

void UILose::Start() {
    if (engine::Button* b = replay.get()) b->AddListener(this, [this] { OnRePlayClick(); });
    if (engine::Button* b = exit.get()) b->AddListener(this, [this] { OnExitClick(); });
    if (engine::Text* t = numText.get()) t->text = std::to_string(num);
}

void UILose::OnEnable() {
    // The handler only raises a flag for Update to use. It holds this, so OnDisable has to take it
    // off again.
    engine().input().SubscribeButtonDown(this, [this](const std::string& name) {
        if (name == kJumpButtonName) jumpPressed_ = true;
    });
}

void UILose::OnDisable() { engine().input().Unsubscribe(this); }

void UILose::Update() {
    const bool jump = engine().input().GetButtonDown("Jump") || jumpPressed_;
    // Dropped even when the guard refuses the press, so an early one cannot fire later.
    jumpPressed_ = false;
    if (jump && shownFor_ >= kJumpGuard) {
        OnRePlayClick();
        return;
    }
    shownFor_ += engine().time().deltaTime;
    UpdateNum();
}

void UILose::DoOnEntering() {
    engine::Log::Write("失败场景：DoOnEntering");
    gameObject()->SetActive(true);
    index = 0;
    shownFor_ = 0;
    jumpPressed_ = false;
    RestartCountdown();
    engine::Preferences& prefs = engine().prefs();
    CountUp(prefs, keys::kDieNum);
}

void UILose::RestartCountdown() {
    num = 3;
    value = 0.8f;
    flag = 1;
    timeIndex = 0;
    if (engine::Text* t = numText.get()) {
        t->text = std::to_string(num);
        t->transform().SetLocalScale({value, value, value});
    }
}

void UILose::DoOnPausing() {
    engine::Log::Write("失败场景：DoOnPausing");
    gameObject()->SetActive(false);
}

// Countdown, guard time and latch go on from where they stood, and the death is not counted again.
void UILose::DoOnResuming() {
    engine::Log::Write("失败场景：DoOnResuming");
    gameObject()->SetActive(true);
}

void UILose::DoOnExiting() {
    engine::Log::Write("失败场景：DoOnExiting");
    gameObject()->SetActive(false);
}

void UILose::UpdateNum() {
    // From 0.8 at 0.4 a second the scale passes 1.1 after about 0.75 s and the number becomes 2.
    // Each trip down to 0.9 and back takes about 1 s more, so 1 shows at 1.75 s and the replay
    // comes at 2.75 s.
    value += speed * engine().time().deltaTime * static_cast<float>(flag);
    if (value > kPeak) {
        flag = -1;
        // A second frame still above the peak must not count again; timeIndex stays 1 until the
        // trough.
        if (timeIndex == 0) {
            --num;
            if (num <= 0) {
                OnRePlayClick();
                return;
            }
            if (engine::Text* t = numText.get()) t->text = std::to_string(num);
            timeIndex = 1;
        }
    } else if (value < kTrough) {
        timeIndex = 0;
        flag = 1;
    }
    if (engine::Text* t = numText.get()) t->transform().SetLocalScale({value, value, value});
}

void UILose::OnRePlayClick() {
    if (index != 0) return;
    const int chapter = ReadLevelNum();
    if (chapter >= 1 && chapter <= 4) {
        if (PanelManager* m = PanelManagerFor(chapter)) m->PopUIPanel();
        // Chapters one to three play PlayerOne; chapter four its own body.
        if (chapter == 4) {
            if (PlayerConllisions* p = PlayerConllisions::Instance.get()) p->isDeading = false;
        } else if (PlayerOne* p = PlayerOne::Instance.get()) {
            p->isDeading = false;
        }
    }
    index = 1;
}

void UILose::OnExitClick() {
    // Unlike index, exitIndex is not reset by DoOnEntering, so a new entry does not re-arm exit.
    if (exitIndex != 0) return;
    engine().LoadScene("Start");
    exitIndex = 1;
}

}  // namespace game

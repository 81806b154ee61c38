// UISuccess: the success panel at a chapter's goal. It shows the chapter, the coins and the
// deaths; its next-chapter button unlocks and opens the following chapter, exit goes to the title.
#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/media/Media.h"
#include <optional>
#include <string>

#include "game/flow/UIBase.h"
#include "game/progress/ChapterResults.h"

namespace game {

class UISuccess : public UIBase {
public:
    static void Describe(engine::TypeBuilder<UISuccess>& b);

    engine::Ref<engine::Button> start;    // scene-set: next-chapter button
    engine::Ref<engine::Text> levelText;  // scene-set: "Level  " and the chapter number
    engine::Ref<engine::Text> coinText;   // scene-set: "coin_num"
    engine::Ref<engine::Text> dieText;    // scene-set: "die_num"
    engine::Ref<engine::Button> exit;     // scene-set: exit button
    engine::Ref<engine::Text> recordText; // scene-set, may be absent: this run against the best

    // Logs, shows the panel and re-arms the next-chapter button; the first entry after a run of
    // the chapter records that run's result against the chapter's best.
    void DoOnEntering() override;
    void DoOnPausing() override;
    void DoOnResuming() override;
    void DoOnExiting() override;

    // Once per entry. After chapters 1 to 3: rewrites the progress keys for the next chapter,
    // writes its first checkpoint and, when that write worked, loads its scene. After chapter 4
    // it opens the closing screen "Ending"; after any other number it does nothing.
    void OnSuccessPlayClick();
    // Loads the title scene "Start" and stops the music. It has no latch.
    void OnExitClick();

    int chapterCompleted() const { return num; }
    // The run recorded at this panel's entry, if one was under way.
    const std::optional<RunResult>& result() const { return result_; }
    // The record line for a run: its time and deaths, and what it beat.
    static std::string RecordLine(const RunResult& r, const std::optional<BestResult>& best);

protected:
    // The first frame the panel is shown: binds the buttons, reads the chapter and the counters
    // once for this scene, fills the texts and stops the music.
    void Start() override;

private:
    int index = 0;   // 1 once the next-chapter handler ran in this entry
    int num = 1;     // the chapter just completed ("level_num" at start)
    int maxNum = 0;  // "level_max_num" at start; nothing reads it
    std::optional<RunResult> result_;
};

}  // namespace game

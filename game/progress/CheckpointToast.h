// CheckpointToast: the short "Checkpoint" note that shows for a moment when a flag or a rising
// mushroom has written the chapter's next checkpoint, so the player knows it took.
#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace game {

class CheckpointToast : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<CheckpointToast>& b);

    // The toast of the loaded chapter scene (the one created last); tests false when none.
    static engine::Ref<CheckpointToast> Instance;

    engine::Ref<engine::GameObject> note;  // scene-set: the note shown, hidden otherwise

    // Shows the note for kShownSeconds of game time from now (again from the start if it shows).
    void Show();
    // Shows a longer line in the note's place for kMessageSeconds (a damaged checkpoint that
    // was set aside), the note widened to hold it.
    void ShowMessage(const std::string& line);
    bool showing() const { return left_ > 0; }

    // Creation: becomes the instance and hides the note.
    void Awake() override;
    // Every frame: shows the line of a damaged checkpoint set aside, if there is one; counts the
    // shown time down and hides the note when it runs out. A paused game (time scale 0) keeps
    // it up.
    void Update() override;

private:
    static constexpr float kShownSeconds = 1.5f;
    static constexpr float kMessageSeconds = 5.f;
    static constexpr float kMessageWidth = 640.f;
    static constexpr float kMessageFontSize = 20.f;
    void SetLabel(const std::string& text, float fontSize, float width);
    std::string label_;  // the note's own text and look, put back for the next checkpoint
    float fontSize_ = 0, width_ = 0;
    float left_ = 0;
};

// A checkpoint was written: the checkpoint sound and the toast, each when the scene has one.
void AnnounceCheckpoint();

}  // namespace game

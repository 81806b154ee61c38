// SettingsPanel: the player's settings, opened from the title and from the pause panel. Each row
// steps one setting and shows its value; every change is kept in the preference store and put into
// the running scene at once. "Move controls" hides the panel and lets the player drag the stick
// and the jump button to where they like; "Done" keeps the places, "Reset" puts them back in the
// corners. At start the stored settings are put into the scene, so every screen uses them.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/input/TouchControls.h"
#include "engine/media/Media.h"
#include "game/progress/PlayerSettings.h"

namespace game {

class SettingsPanel : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<SettingsPanel>& b);

    // Scene-set.
    engine::Ref<engine::GameObject> panel;     // the settings panel, hidden until opened
    engine::Ref<engine::GameObject> moveHint;  // shown while the controls are being moved
    engine::Ref<engine::Button> musicDown, musicUp, effectsDown, effectsUp;
    engine::Ref<engine::Button> sizeDown, sizeUp, opacityDown, opacityUp;
    engine::Ref<engine::Button> handButton, moveButton, closeButton, doneButton, resetButton;
    engine::Ref<engine::Text> musicValue, effectsValue, sizeValue, opacityValue, handValue;
    // Vibration on or off; the row is shown only where the device can vibrate.
    engine::Ref<engine::Button> vibrationButton;
    engine::Ref<engine::Text> vibrationValue;
    // The kit to move; may be absent, then the first kit of the scene. A disabled kit (the title
    // has one) is shown only while it is being moved.
    engine::Ref<engine::TouchControls> controls;

    void Open();
    void Close();
    void StepMusic(int delta);
    void StepEffects(int delta);
    void StepSize(int delta);
    void StepOpacity(int delta);
    void ToggleHand();
    void ToggleVibration();
    void StartMoving();
    void FinishMoving();
    void ResetPlaces();

    const PlayerSettings& current() const { return settings_; }
    bool moving() const { return moving_; }

protected:
    // Binds the buttons, reads the stored settings and puts them into the scene.
    void Start() override;

private:
    // Keeps, applies and shows the settings after a change.
    void Changed();
    void Show();
    engine::TouchControls* Kit() const;

    static constexpr int kVolumeStep = 10;
    static constexpr int kSizeStep = 25;
    static constexpr int kOpacityStep = 10;
    static constexpr float kVibrationSample = 0.04f;  // seconds

    PlayerSettings settings_;
    bool moving_ = false;
    bool kitWasEnabled_ = true;
};

}  // namespace game

/*
 * Keeps one working copy of the player's settings in settings_ and lets buttons change it. Start
 * binds the buttons, loads the stored values and applies them; from then on each step, toggle or
 * reset edits settings_ and ends in Changed, which stores, applies and displays the result. Moving
 * the controls is a separate mode between StartMoving and FinishMoving: the touch kit holds the
 * dragged places meanwhile, and they enter settings_ only when the mode ends.
 */
#include "game/flow/SettingsPanel.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"

namespace game {

// The operations listed take no arguments. The Step methods need a delta, so they are left out and
// reached through the listeners bound in Start.
void SettingsPanel::Describe(engine::TypeBuilder<SettingsPanel>& b) {
    b.Field("panel", &SettingsPanel::panel)
        .Field("moveHint", &SettingsPanel::moveHint)
        .Field("musicDown", &SettingsPanel::musicDown)
        .Field("musicUp", &SettingsPanel::musicUp)
        .Field("effectsDown", &SettingsPanel::effectsDown)
        .Field("effectsUp", &SettingsPanel::effectsUp)
        .Field("sizeDown", &SettingsPanel::sizeDown)
        .Field("sizeUp", &SettingsPanel::sizeUp)
        .Field("opacityDown", &SettingsPanel::opacityDown)
        .Field("opacityUp", &SettingsPanel::opacityUp)
        .Field("handButton", &SettingsPanel::handButton)
        .Field("moveButton", &SettingsPanel::moveButton)
        .Field("closeButton", &SettingsPanel::closeButton)
        .Field("doneButton", &SettingsPanel::doneButton)
        .Field("resetButton", &SettingsPanel::resetButton)
        .Field("musicValue", &SettingsPanel::musicValue)
        .Field("effectsValue", &SettingsPanel::effectsValue)
        .Field("sizeValue", &SettingsPanel::sizeValue)
        .Field("opacityValue", &SettingsPanel::opacityValue)
        .Field("handValue", &SettingsPanel::handValue)
        .Field("vibrationButton", &SettingsPanel::vibrationButton)
        .Field("vibrationValue", &SettingsPanel::vibrationValue)
        .Field("controls", &SettingsPanel::controls)
        .Op("Open", &SettingsPanel::Open)
        .Op("Close", &SettingsPanel::Close)
        .Op("ToggleHand", &SettingsPanel::ToggleHand)
        .Op("ToggleVibration", &SettingsPanel::ToggleVibration)
        .Op("StartMoving", &SettingsPanel::StartMoving)
        .Op("FinishMoving", &SettingsPanel::FinishMoving)
        .Op("ResetPlaces", &SettingsPanel::ResetPlaces);
}

void SettingsPanel::Start() {
    // Skips a button the scene left unset. The listener keeps its own copy of fn, so it stays
    // valid after Start has returned.
    auto bind = [this](const engine::Ref<engine::Button>& button, auto fn) {
        if (engine::Button* b = button.get()) b->AddListener(this, [this, fn] { fn(*this); });
    };
    bind(musicDown, [](SettingsPanel& p) { p.StepMusic(-kVolumeStep); });
    bind(musicUp, [](SettingsPanel& p) { p.StepMusic(kVolumeStep); });
    bind(effectsDown, [](SettingsPanel& p) { p.StepEffects(-kVolumeStep); });
    bind(effectsUp, [](SettingsPanel& p) { p.StepEffects(kVolumeStep); });
    bind(sizeDown, [](SettingsPanel& p) { p.StepSize(-kSizeStep); });
    bind(sizeUp, [](SettingsPanel& p) { p.StepSize(kSizeStep); });
    bind(opacityDown, [](SettingsPanel& p) { p.StepOpacity(-kOpacityStep); });
    bind(opacityUp, [](SettingsPanel& p) { p.StepOpacity(kOpacityStep); });
    bind(handButton, [](SettingsPanel& p) { p.ToggleHand(); });
    bind(vibrationButton, [](SettingsPanel& p) { p.ToggleVibration(); });
    // Hides only the button; the stored vibration setting keeps its value on a device that cannot
    // vibrate.
    if (engine::Button* b = vibrationButton.get(); b && !engine().CanBuzz()) b->gameObject()->SetActive(false);
    bind(moveButton, [](SettingsPanel& p) { p.StartMoving(); });
    bind(closeButton, [](SettingsPanel& p) { p.Close(); });
    bind(doneButton, [](SettingsPanel& p) { p.FinishMoving(); });
    bind(resetButton, [](SettingsPanel& p) { p.ResetPlaces(); });
    // Reading comes before Apply and Show, which both work from settings_; otherwise the scene and
    // the labels would get the defaults instead of the stored values.
    settings_ = PlayerSettings::Read(engine().prefs());
    settings_.Apply(engine());
    if (engine::GameObject* p = panel.get()) p->SetActive(false);
    if (engine::GameObject* h = moveHint.get()) h->SetActive(false);
    Show();
}

// Looks the kit up on each call and keeps no pointer. The result can be null, so both callers test
// it.
engine::TouchControls* SettingsPanel::Kit() const {
    if (engine::TouchControls* k = controls.get()) return k;
    return engine().FindObjectOfType<engine::TouchControls>();
}

void SettingsPanel::Open() {
    // While the controls are being moved the panel stays hidden, so it does not cover them.
    if (moving_) return;
    if (engine::GameObject* p = panel.get()) p->SetActive(true);
    Show();
}

void SettingsPanel::Close() {
    if (engine::GameObject* p = panel.get()) p->SetActive(false);
}

void SettingsPanel::StepMusic(int delta) {
    // The clamp makes an uneven value land on the limit: 95 plus a step of 10 gives 105, stored as
    // 100, and the next step down gives 90, not 85.
    settings_.musicVolume = std::clamp(settings_.musicVolume + delta, 0, 100);
    Changed();
}

void SettingsPanel::StepEffects(int delta) {
    settings_.effectsVolume = std::clamp(settings_.effectsVolume + delta, 0, 100);
    Changed();
}

void SettingsPanel::StepSize(int delta) {
    settings_.controlSize =
        std::clamp(settings_.controlSize + delta, PlayerSettings::kMinControlSize, PlayerSettings::kMaxControlSize);
    Changed();
}

void SettingsPanel::StepOpacity(int delta) {
    // Unlike the volumes, opacity has a lower limit of its own, kMinOpacity, instead of 0.
    settings_.controlOpacity = std::clamp(settings_.controlOpacity + delta, PlayerSettings::kMinOpacity, 100);
    Changed();
}

void SettingsPanel::ToggleHand() {
    settings_.leftHanded = !settings_.leftHanded;
    // Places dragged for one hand make no sense for the other.
    settings_.stickPlace = settings_.jumpPlace = {-1, -1};
    Changed();
}

void SettingsPanel::ToggleVibration() {
    settings_.vibration = !settings_.vibration;
    Changed();
    // Buzzes after Changed, once the new setting has been applied, and only when vibration was
    // switched on.
    if (settings_.vibration) engine().Buzz(kVibrationSample);  // what it feels like
}

void SettingsPanel::StartMoving() {
    engine::TouchControls* kit = Kit();
    // Leaves before moving_ is set; with no kit to move, a set flag would keep Open from showing
    // the panel.
    if (!kit) return;
    moving_ = true;
    // Remembered before the kit is enabled, so that FinishMoving can disable again a kit that was
    // off, as on the title.
    kitWasEnabled_ = kit->enabled();
    kit->SetEnabled(true);
    kit->editMode = true;
    Close();
    if (engine::GameObject* h = moveHint.get()) h->SetActive(true);
}

void SettingsPanel::FinishMoving() {
    if (!moving_) return;
    // Cleared before the Open call below, which returns at once while moving_ is true.
    moving_ = false;
    // If the kit has gone in the meantime, the places already in settings_ are kept and the mode
    // still ends normally.
    if (engine::TouchControls* kit = Kit()) {
        kit->editMode = false;
        settings_.stickPlace = kit->stickPlace;
        settings_.jumpPlace = kit->buttonPlace;
        kit->SetEnabled(kitWasEnabled_);
    }
    if (engine::GameObject* h = moveHint.get()) h->SetActive(false);
    // Stores and applies the places just copied from the kit; before this call they are in memory
    // only.
    Changed();
    Open();
}

void SettingsPanel::ResetPlaces() {
    // The pair -1, -1 marks a control as having no dragged place, which puts it back in its
    // corner.
    settings_.stickPlace = settings_.jumpPlace = {-1, -1};
    Changed();
}

void SettingsPanel::Changed() {
    settings_.Write(engine().prefs());
    settings_.Apply(engine());
    Show();
}

// Refreshes every label from settings_, even while the panel is hidden, and skips labels the scene
// left unset. A musicVolume of 70 shows as "70%".
void SettingsPanel::Show() {
    auto set = [](const engine::Ref<engine::Text>& t, const std::string& v) {
        if (engine::Text* x = t.get()) x->text = v;
    };
    set(musicValue, std::to_string(settings_.musicVolume) + "%");
    set(effectsValue, std::to_string(settings_.effectsVolume) + "%");
    set(sizeValue, std::to_string(settings_.controlSize) + "%");
    set(opacityValue, std::to_string(settings_.controlOpacity) + "%");
    set(handValue, settings_.leftHanded ? "Left-handed" : "Right-handed");
    set(vibrationValue, settings_.vibration ? "On" : "Off");
}

}  // namespace game

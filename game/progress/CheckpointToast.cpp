/*
 * Drives one on-screen note that carries either its own label or a longer message. Awake saves the
 * label, font size and width found in the scene, and both ways of showing the note go through
 * SetLabel before making it visible. They share the countdown left_, so a later call replaces the
 * text and remaining time of an earlier one.
 */
#include "game/progress/CheckpointToast.h"

#include "engine/core/Engine.h"
#include "engine/media/Media.h"
#include "game/progress/SaveJsonFile.h"
#include "game/progress/SoundManager.h"

namespace game {

engine::Ref<CheckpointToast> CheckpointToast::Instance;

void CheckpointToast::Describe(engine::TypeBuilder<CheckpointToast>& b) {
    b.Field("note", &CheckpointToast::note).Op("Show", &CheckpointToast::Show);
}

void CheckpointToast::Awake() {
    Instance = this;
    if (engine::GameObject* n = note.get()) {
        n->SetActive(false);
        if (auto* t = n->GetComponentInChildren<engine::Text>(true)) {
            label_ = t->text;
            fontSize_ = t->fontSize;
        }
        if (auto* r = n->GetComponent<engine::UIRect>()) width_ = r->size.x;
    }
}

void CheckpointToast::SetLabel(const std::string& text, float fontSize, float width) {
    engine::GameObject* n = note.get();
    if (!n) return;
    if (auto* t = n->GetComponentInChildren<engine::Text>(true)) {
        t->text = text;
        t->fontSize = fontSize;
    }
    // width_ stays 0 when Awake found no UIRect, and a width of 0 leaves the size as it is.
    if (auto* r = n->GetComponent<engine::UIRect>(); r && width > 0) r->size.x = width;
}

void CheckpointToast::Show() {
    left_ = kShownSeconds;
    SetLabel(label_, fontSize_, width_);
    if (engine::GameObject* n = note.get()) n->SetActive(true);
}

void CheckpointToast::ShowMessage(const std::string& line) {
    left_ = kMessageSeconds;
    SetLabel(line, kMessageFontSize, kMessageWidth);
    if (engine::GameObject* n = note.get()) n->SetActive(true);
}

void CheckpointToast::Update() {
    // Asked before the early return, so a notice is picked up even while the note is hidden.
    if (std::string line = SaveJsonFile::TakeDamageNotice(); !line.empty()) ShowMessage(line);
    if (left_ <= 0) return;
    left_ -= engine().time().deltaTime;
    if (left_ <= 0)
        if (engine::GameObject* n = note.get()) n->SetActive(false);
}

void AnnounceCheckpoint() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayCheckpoint();
    if (CheckpointToast* t = CheckpointToast::Instance.get()) t->Show();
}

}  // namespace game

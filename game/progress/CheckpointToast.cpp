/*
 * Keeps one countdown that decides whether the note is visible: Show fills it and Update drains
 * it. AnnounceCheckpoint reaches the toast through Instance, which Awake sets.
 */
#include "game/progress/CheckpointToast.h"

#include "engine/core/Engine.h"
#include "game/progress/SoundManager.h"

namespace game {

engine::Ref<CheckpointToast> CheckpointToast::Instance;

void CheckpointToast::Describe(engine::TypeBuilder<CheckpointToast>& b) {
    b.Field("note", &CheckpointToast::note).Op("Show", &CheckpointToast::Show);
}

void CheckpointToast::Awake() {
    Instance = this;
    if (engine::GameObject* n = note.get()) n->SetActive(false);
}

void CheckpointToast::Show() {
    left_ = kShownSeconds;
    if (engine::GameObject* n = note.get()) n->SetActive(true);
}

void CheckpointToast::Update() {
    // A finished countdown returns here, so the note is hidden once, in the frame that crosses
    // zero: 0.01 left minus a 0.02 frame gives -0.01 and hides it.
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

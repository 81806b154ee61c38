/*
 * Routes trigger entry and exit through one helper that sets the dialog's active state, after
 * turning away a null collider or another tag; an unset dialog is skipped.
 */
#include "game/progress/Laozhe.h"

#include "game/Tags.h"

namespace game {

void Laozhe::Describe(engine::TypeBuilder<Laozhe>& b) { b.Field("dialog", &Laozhe::dialog); }

void Laozhe::OnTriggerEnter2D(engine::Collider2D* other) { ShowDialog(other, true); }

void Laozhe::OnTriggerExit2D(engine::Collider2D* other) { ShowDialog(other, false); }

void Laozhe::ShowDialog(engine::Collider2D* other, bool shown) {
    if (!other || other->gameObject()->tag != tags::kPlayer) return;
    if (engine::GameObject* bubble = dialog.get()) bubble->SetActive(shown);
}

}  // namespace game

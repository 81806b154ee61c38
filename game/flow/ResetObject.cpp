/*
 * Forwards Reset to the scene's call list, so PlayPanel can reset a section without knowing its
 * contents.
 */
#include "game/flow/ResetObject.h"

namespace game {

void ResetObject::Describe(engine::TypeBuilder<ResetObject>& b) {
    b.Field("OnResetHandler", &ResetObject::OnResetHandler).Op("Reset", &ResetObject::Reset);
}

void ResetObject::Reset() { OnResetHandler.Invoke(); }

}  // namespace game

/*
 * Shows two thorns when the mushroom is taken and hides them when it is put back, through
 * references that Start looks up by path.
 */
#include "game/player/MushRoomGreen.h"

#include "engine/core/Engine.h"

namespace game {

void MushRoomGreen::Describe(engine::TypeBuilder<MushRoomGreen>& b) {
    b.Op("ResetStatus", &MushRoomGreen::ResetStatus);
}

void MushRoomGreen::Start() {
    jingJiOne = engine().FindByPath(kThornOnePath);
    jingJiTwo = engine().FindByPath(kThornTwoPath);
}

void MushRoomGreen::OnTaken() { ShowThorns(true); }

void MushRoomGreen::OnPutBack() { ShowThorns(false); }

void MushRoomGreen::ShowThorns(bool on) {
    // Each thorn is checked separately, so one that was not found does not stop the other.
    if (engine::GameObject* t = jingJiOne.get()) t->SetActive(on);
    if (engine::GameObject* t = jingJiTwo.get()) t->SetActive(on);
}

}  // namespace game

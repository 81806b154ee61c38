// Laozhe: the talking figure. While the player stands by it its speech bubble shows; when the
// player walks on the bubble goes away.
#pragma once
#include "engine/core/Registry.h"
#include "engine/physics/Physics.h"

namespace game {

class Laozhe : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<Laozhe>& b);

    engine::Ref<engine::GameObject> dialog;  // scene-set: the speech bubble

    // The player comes near: the bubble shows. Other colliders change nothing.
    void OnTriggerEnter2D(engine::Collider2D* other) override;
    // The player walks away: the bubble hides. Other colliders change nothing.
    void OnTriggerExit2D(engine::Collider2D* other) override;

private:
    void ShowDialog(engine::Collider2D* other, bool shown);
};

}  // namespace game

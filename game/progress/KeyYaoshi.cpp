/*
 * Swings a scale value between two bounds by the sign in flag, and on the player's touch hides the
 * key together with its optional tile layer.
 */
#include "game/progress/KeyYaoshi.h"

#include "engine/core/Engine.h"
#include "game/Tags.h"

namespace game {

void KeyYaoshi::Describe(engine::TypeBuilder<KeyYaoshi>& b) {
    b.Field("count", &KeyYaoshi::count)
        .Field("time", &KeyYaoshi::time)
        .Field("changMax", &KeyYaoshi::changMax)
        .Field("speed", &KeyYaoshi::speed)
        .Field("value", &KeyYaoshi::value)
        .Field("flag", &KeyYaoshi::flag)
        .Field("tileMap", &KeyYaoshi::tileMap)
        .Field("showTileMap", &KeyYaoshi::showTileMap);
}

void KeyYaoshi::Update() {
    value += speed * engine().time().deltaTime * static_cast<float>(flag);
    // The sign is set, not toggled, so a value still past the bound on the next frame cannot flip
    // it back: at 1.21 flag becomes -1 and stays so until below 0.8.
    if (value > kLargest) {
        flag = -1;
    } else if (value < kSmallest) {
        flag = 1;
    }
    transform().SetLocalScale({value, value, value});
}

void KeyYaoshi::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other || other->gameObject()->tag != tags::kPlayer) return;
    gameObject()->SetActive(false);
    if (engine::GameObject* tiles = tileMap.get(); tiles && showTileMap) tiles->SetActive(false);
}

}  // namespace game

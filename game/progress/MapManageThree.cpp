/*
 * Hides two scene objects and swaps the sprite of a third, reached by fixed scene paths. The swap
 * needs the cloud, a sprite in the list and a SpriteRenderer; the two hides do not depend on it.
 */
#include "game/progress/MapManageThree.h"

#include "engine/media/Media.h"

namespace game {

void MapManageThree::Describe(engine::TypeBuilder<MapManageThree>& b) {
    b.Field("spriteOneTemplate", &MapManageThree::spriteOneTemplate)
        .Field("snakeTemplate", &MapManageThree::snakeTemplate)
        .Field("beeTemplate", &MapManageThree::beeTemplate)
        .Field("player", &MapManageThree::player)
        .Field("spritesArray", &MapManageThree::spritesArray)
        .Op("ResetTwo", &MapManageThree::ResetTwo);
}

void MapManageThree::ResetTwo() {
    brickOne_.SetActive(false);
    if (engine::GameObject* yun = yun_.Find(); yun && !spritesArray.empty())
        if (auto* look = yun->GetComponent<engine::SpriteRenderer>()) look->sprite = spritesArray.front();
    beeeight_.SetActive(false);
}

}  // namespace game

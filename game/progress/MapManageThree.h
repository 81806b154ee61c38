// MapManageThree: chapter one's map manager. Its one operation, called by the second section's
// event list, hides the section's revealed brick and its bee and gives the cloud its calm look.
#pragma once
#include <vector>

#include "engine/core/Registry.h"
#include "game/ScenePath.h"

namespace game {

class MapManageThree : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<MapManageThree>& b);

    engine::TemplateRef spriteOneTemplate;       // scene-set; not used by the reset
    engine::TemplateRef snakeTemplate;           // scene-set; not used by the reset
    engine::TemplateRef beeTemplate;             // scene-set; not used by the reset
    engine::Ref<engine::GameObject> player;      // scene-set; not used by the reset
    std::vector<engine::SpriteRef> spritesArray; // scene-set: [0] is the cloud's calm look

    // "brickOne" hidden, "yun" given the look spritesArray[0] (kept when the list is empty),
    // "beeeight" hidden: all under "PlayingOne/Map/ResetObjectTwo".
    void ResetTwo();

private:
    ScenePath brickOne_{"PlayingOne/Map/ResetObjectTwo/brickOne"};
    ScenePath yun_{"PlayingOne/Map/ResetObjectTwo/yun"};
    ScenePath beeeight_{"PlayingOne/Map/ResetObjectTwo/beeeight"};
};

}  // namespace game

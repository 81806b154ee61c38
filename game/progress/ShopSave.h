// ShopSave: the goal house of chapters one and two; every touch by the player opens the success
// panel of the chapter being played.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/physics/Physics.h"

namespace game {

class ShopSave : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<ShopSave>& b);

    // Scene-set, kept for the scenes that set them; the goal itself reads none of them.
    int num = 1;
    std::string levelName = "LevelOne";
    std::string lockLevel;
    int maxNum = 0;
    std::vector<std::string> mList;

    // Trigger entry: a touch by the player pushes "UISuccess" on the panel stack of the chapter
    // in "level_num" (1 or 2; any other chapter, nothing). There is no latch and the house stays:
    // each entry pushes again. In a chapter scene the push pauses the play panel the house
    // stands in, which hides it until the panel comes back.
    void OnTriggerEnter2D(engine::Collider2D* other) override;
};

}  // namespace game

// SceneTwoJsonManager: chapter two's layouts (scene "SceneTwo"), chosen again before every look-up.
#pragma once
#include "game/progress/LayoutManager.h"

namespace game {

class SceneTwoJsonManager final : public ChapterLayoutManager<SceneTwoJsonManager> {
public:
    SceneTwoJsonManager();
};

}  // namespace game

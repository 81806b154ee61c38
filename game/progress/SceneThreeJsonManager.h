// SceneThreeJsonManager: chapter three's layouts (scene "SceneThree"), chosen once at start: later
// checkpoints of the visit do not change it.
#pragma once
#include "game/progress/LayoutManager.h"

namespace game {

class SceneThreeJsonManager final : public ChapterLayoutManager<SceneThreeJsonManager> {
public:
    SceneThreeJsonManager();
};

}  // namespace game

// SceneFourJsonManager: chapter four's layouts (scene "SceneFour"), chosen once at start: later
// checkpoints of the visit do not change it.
#pragma once
#include "game/progress/LayoutManager.h"

namespace game {

class SceneFourJsonManager final : public ChapterLayoutManager<SceneFourJsonManager> {
public:
    SceneFourJsonManager();
};

}  // namespace game

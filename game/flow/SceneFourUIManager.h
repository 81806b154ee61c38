// SceneFourUIManager: the panel stack of chapter four (scene "SceneFour").
#pragma once
#include "game/flow/PanelManager.h"

namespace game {

class SceneFourUIManager final : public ChapterPanelManager<SceneFourUIManager> {
public:
    SceneFourUIManager();
};

}  // namespace game

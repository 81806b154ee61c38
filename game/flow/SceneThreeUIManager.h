// SceneThreeUIManager: the panel stack of chapter three (scene "SceneThree").
#pragma once
#include "game/flow/PanelManager.h"

namespace game {

class SceneThreeUIManager final : public ChapterPanelManager<SceneThreeUIManager> {
public:
    SceneThreeUIManager();
};

}  // namespace game

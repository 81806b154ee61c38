// SceneTwoUIManager: the panel stack of chapter two (scene "SceneTwo").
#pragma once
#include "game/flow/PanelManager.h"

namespace game {

class SceneTwoUIManager final : public ChapterPanelManager<SceneTwoUIManager> {
public:
    SceneTwoUIManager();
};

}  // namespace game

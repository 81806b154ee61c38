// UIManager: the panel stack of chapter one (scene "SceneOne"), the one manager that logs.
#pragma once
#include "game/flow/PanelManager.h"

namespace game {

class UIManager final : public ChapterPanelManager<UIManager> {
public:
    UIManager();
};

}  // namespace game

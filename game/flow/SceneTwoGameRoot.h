// SceneTwoGameRoot: the root of chapter two; pushes "PlayingTwo" on SceneTwoUIManager when the scene starts.
#pragma once
#include "game/flow/PanelManager.h"

namespace game {

class SceneTwoGameRoot final : public ChapterRoot {
protected:
    PanelManager* Manager() const override;
};

}  // namespace game

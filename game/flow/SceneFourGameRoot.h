// SceneFourGameRoot: the root of chapter four; pushes "PlayingFour" on SceneFourUIManager when the scene starts.
#pragma once
#include "game/flow/PanelManager.h"

namespace game {

class SceneFourGameRoot final : public ChapterRoot {
protected:
    PanelManager* Manager() const override;
};

}  // namespace game

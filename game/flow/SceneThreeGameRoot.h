// SceneThreeGameRoot: the root of chapter three; pushes "PlayingThree" on SceneThreeUIManager when the scene starts.
#pragma once
#include "game/flow/PanelManager.h"

namespace game {

class SceneThreeGameRoot final : public ChapterRoot {
protected:
    PanelManager* Manager() const override;
};

}  // namespace game

// GameRoot: the root of chapter one; pushes "PlayingOne" on UIManager when the scene starts.
#pragma once
#include "game/flow/PanelManager.h"

namespace game {

class GameRoot final : public ChapterRoot {
protected:
    PanelManager* Manager() const override;
};

}  // namespace game

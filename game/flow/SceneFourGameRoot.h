// SceneFourGameRoot: the root of chapter four; removes the player carried in from an earlier
// chapter, and pushes "PlayingFour" on SceneFourUIManager when the scene starts.
#pragma once
#include "game/flow/PanelManager.h"

namespace game {

class SceneFourGameRoot final : public ChapterRoot {
protected:
    // Creation: as every chapter root; and chapter four brings its own body, so the carried
    // player goes, however the chapter was entered and whether or not that player is active (a
    // dead one is hidden).
    void Awake() override;
    PanelManager* Manager() const override;
};

}  // namespace game

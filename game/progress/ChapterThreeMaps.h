// ChapterThreeMaps: chapter three's stacked maps; shows the map and the reset group of a later
// section and hides the others. The checkpoint flags switch at the moment of contact, the
// chapter-three map manager every frame from the checkpoint file.
#pragma once
#include <array>

#include "game/ScenePath.h"

namespace game {

enum class ChapterThreeSection {
    NodeTwo,    // MapTwo and ResetObjectTwo shown
    NodeThree,  // MapThree and ResetObjectThree shown
};

// The six objects under "PlayingThree/Map" that a switch sets, kept as handles for a caller that
// switches every frame.
class ChapterThreeMapSet {
public:
    ChapterThreeMapSet();
    // Sets the six objects active or inactive, in a fixed order: MapOne, MapTwo, MapThree,
    // ResetObject, ResetObjectTwo, ResetObjectThree. They are set whether or not they already
    // hold the state; one that cannot be found is skipped (and logged once, see ScenePath).
    void Show(ChapterThreeSection section);

private:
    std::array<ScenePath, 6> objects_;
};

// The same switch for a single moment (the flags): looks the six paths up now.
void ShowChapterThreeSection(ChapterThreeSection section);

}  // namespace game

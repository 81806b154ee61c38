// ChapterThreeMaps: chapter three's stacked maps; shows the map and the reset group of a later
// section and hides the others. The checkpoint flags switch at the moment of contact, the
// chapter-three map manager every frame from the checkpoint file.
#pragma once

namespace game {

enum class ChapterThreeSection {
    NodeTwo,    // MapTwo and ResetObjectTwo shown
    NodeThree,  // MapThree and ResetObjectThree shown
};

// Sets the six objects under "PlayingThree/Map" active or inactive, in a fixed order: MapOne,
// MapTwo, MapThree, ResetObject, ResetObjectTwo, ResetObjectThree. They are set whether or not
// they already hold the state; one that cannot be found is skipped.
void ShowChapterThreeSection(ChapterThreeSection section);

}  // namespace game

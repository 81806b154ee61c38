/*
 * Switches chapter three's maps and reset groups from one table that holds a shown flag per object
 * for each later section. Show walks the table and the path handles side by side, and
 * ShowChapterThreeSection does the same with a set built for one call.
 */
#include "game/progress/ChapterThreeMaps.h"

namespace game {

namespace {

struct MapState {
    const char* path;
    bool shownAtNodeTwo;
    bool shownAtNodeThree;
};

constexpr std::array<MapState, 6> kMapStates{{
    {"PlayingThree/Map/MapOne", false, false},
    {"PlayingThree/Map/MapTwo", true, false},
    {"PlayingThree/Map/MapThree", false, true},
    {"PlayingThree/Map/ResetObject", false, false},
    {"PlayingThree/Map/ResetObjectTwo", true, false},
    {"PlayingThree/Map/ResetObjectThree", false, true},
}};

}  // namespace

// Handles follow the table's order because Show pairs the two by index; a row moved in one must
// move in the other.
ChapterThreeMapSet::ChapterThreeMapSet()
    : objects_{ScenePath(kMapStates[0].path), ScenePath(kMapStates[1].path), ScenePath(kMapStates[2].path),
               ScenePath(kMapStates[3].path), ScenePath(kMapStates[4].path), ScenePath(kMapStates[5].path)} {}

void ChapterThreeMapSet::Show(ChapterThreeSection section) {
    for (size_t i = 0; i < kMapStates.size(); ++i) {
        const MapState& m = kMapStates[i];
        objects_[i].SetActive(section == ChapterThreeSection::NodeTwo ? m.shownAtNodeTwo : m.shownAtNodeThree);
    }
}

void ShowChapterThreeSection(ChapterThreeSection section) {
    ChapterThreeMapSet maps;
    maps.Show(section);
}

}  // namespace game

#include "game/progress/ChapterThreeMaps.h"

#include <array>

#include "engine/core/Engine.h"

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

void ShowChapterThreeSection(ChapterThreeSection section) {
    engine::Engine& e = engine::E();
    for (const MapState& m : kMapStates) {
        engine::GameObject* o = e.FindByPath(m.path);
        if (!o) continue;
        o->SetActive(section == ChapterThreeSection::NodeTwo ? m.shownAtNodeTwo : m.shownAtNodeThree);
    }
}

}  // namespace game

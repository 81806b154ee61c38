// JsonManager: chapter one's layouts (scene "SceneOne"), chosen again before every look-up, with
// three log lines each time; the first layout is "Student", the one name off the pattern.
#pragma once
#include "game/progress/LayoutManager.h"

namespace game {

class JsonManager final : public ChapterLayoutManager<JsonManager> {
public:
    JsonManager();

    static void Describe(engine::TypeBuilder<JsonManager>& b) {
        LayoutManager::Describe(b);
        b.Field("textAsset", &JsonManager::textAsset);
    }
    // A text asset set in the scene; nothing reads it.
    std::string textAsset;
};

}  // namespace game

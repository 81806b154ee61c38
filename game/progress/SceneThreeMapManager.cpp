#include "game/progress/SceneThreeMapManager.h"

#include "game/progress/GuanKaBean.h"
#include "game/progress/SaveJsonFile.h"

namespace game {

namespace {
constexpr int kChapter = 3;
constexpr const char* kCheckpointFile = "LevelThree.json";
constexpr const char* kChapterTag = "3";
}  // namespace

void SceneThreeMapManager::Describe(engine::TypeBuilder<SceneThreeMapManager>& b) {
    b.Op("ShowMapObjects", &SceneThreeMapManager::ShowMapObjects)
        .Op("ResetTwo", &SceneThreeMapManager::ResetTwo)
        .Op("ResetThree", &SceneThreeMapManager::ResetThree);
}

void SceneThreeMapManager::Update() { ShowMapObjects(); }

void SceneThreeMapManager::ShowMapObjects() {
    if (GetLevelNum() != kChapter) return;
    // Cached against the file's size, time stamp and identity: a write shows at the next frame.
    const std::optional<GuanKaBean>& record = SaveJsonFile::ReadJsonObjectCached<GuanKaBean>(kCheckpointFile);
    if (!record || record->tag != kChapterTag || !record->name) return;
    if (*record->name == "NodeTwo") {
        maps_.Show(ChapterThreeSection::NodeTwo);
    } else if (*record->name == "NodeThree") {
        maps_.Show(ChapterThreeSection::NodeThree);
    }
    // "NodeOne" and any other node: the scene's maps stand.
}

void SceneThreeMapManager::ResetTwo() {
    firstKey_.SetActive(true);
    firstKeyTwo_.SetActive(true);
    firstTiles_.SetActive(true);
}

void SceneThreeMapManager::ResetThree() {
    secondKey_.SetActive(true);
    secondTiles_.SetActive(true);
}

}  // namespace game

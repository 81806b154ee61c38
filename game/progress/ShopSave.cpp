#include "game/progress/ShopSave.h"

#include "game/flow/SceneTwoUIManager.h"
#include "game/flow/UIManager.h"
#include "game/progress/ProgressKeys.h"

namespace game {

void ShopSave::Describe(engine::TypeBuilder<ShopSave>& b) {
    b.Field("num", &ShopSave::num)
        .Field("levelName", &ShopSave::levelName)
        .Field("lockLevel", &ShopSave::lockLevel)
        .Field("maxNum", &ShopSave::maxNum)
        .Field("mList", &ShopSave::mList);
}

void ShopSave::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other || other->tag() != "Player") return;
    PanelManager* m = nullptr;
    switch (ReadLevelNum()) {
        case 1: m = UIManager::Instance(); break;
        case 2: m = SceneTwoUIManager::Instance(); break;
        default: return;
    }
    if (m) m->PushUIPanel("UISuccess");
}

}  // namespace game

#include "game/progress/ShopSave.h"

#include "game/Tags.h"
#include "game/Chapters.h"
#include "game/flow/PanelManager.h"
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
    if (!other || other->tag() != tags::kPlayer) return;
    // The goal of chapters one and two only; the flag windows are the goals of three and four.
    const int chapter = ReadLevelNum();
    if (chapter != 1 && chapter != 2) return;
    if (PanelManager* m = PanelManagerFor(chapter)) m->PushUIPanel("UISuccess");
}

}  // namespace game

#include "game/progress/RedFlag.h"

#include "game/Tags.h"
#include "engine/core/Engine.h"
#include "game/Chapters.h"
#include "game/flow/PanelManager.h"
#include "game/progress/ChapterThreeMaps.h"
#include "game/progress/CheckpointToast.h"
#include "game/progress/CheckpointWindows.h"

namespace game {

namespace {

// The success panel on the stack of the chapter whose goal this is (three or four).
void PushSuccess(int chapter) {
    if (chapter != 3 && chapter != 4) return;
    if (PanelManager* m = PanelManagerFor(chapter)) m->PushUIPanel("UISuccess");
}

}  // namespace

const RedFlag::Window* RedFlag::WindowFor(int chapter, float x) {
    for (const Window& w : kWindows)
        if (w.chapter == chapter && InOpenWindow(x, w.above, w.below)) return &w;
    return nullptr;
}

bool RedFlag::Reached(const Window& w, std::string_view node, float x) {
    if (w.action == Action::Goal || !w.node) return false;
    const int stored = NodeRank(node), mine = NodeRank(w.node);
    // Two flags may write the same node (chapter two's NodeThree): the farther respawn is later.
    return stored > mine || (stored == mine && x >= w.x);
}

void RedFlag::Start() {
    const int chapter = GetLevelNum();
    const Window* w = WindowFor(chapter, transform().position().x);
    if (!w) return;
    const std::optional<GuanKaBean> stored = StoredCheckpoint(chapter);
    if (stored && stored->name && Reached(*w, *stored->name, stored->x)) gameObject()->SetActive(false);
}

void RedFlag::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other || other->tag() != tags::kPlayer) return;
    const int chapter = GetLevelNum();
    const engine::Vec3 at = transform().position();
    if (const Window* w = WindowFor(chapter, at.x)) {
        if (w->action == Action::Goal) {
            PushSuccess(chapter);
        } else {
            // A failed write is logged by the store; the flag goes all the same.
            WriteCheckpoint(chapter, w->node, w->x, at.y + w->yOffset, at.z, [](bool ok) {
                if (ok) AnnounceCheckpoint();
            });
            if (w->action == Action::RecordThenNodeTwo) ShowChapterThreeSection(ChapterThreeSection::NodeTwo);
            if (w->action == Action::RecordThenNodeThree) ShowChapterThreeSection(ChapterThreeSection::NodeThree);
        }
    }
    engine().Destroy(gameObject());
}

}  // namespace game

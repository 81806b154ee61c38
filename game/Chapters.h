// Chapters: which manager serves a chapter. Components outside a chapter's own set-up (the
// player, the result panels, the goals, the hazards) choose the panel manager and the layout
// manager by the chapter number in "level_num": 1 UIManager / JsonManager, 2 SceneTwoUIManager /
// SceneTwoJsonManager, 3 SceneThree..., 4 SceneFour..., each its class's static instance (the
// one created last).
#pragma once

namespace game {

class PanelManager;
class LayoutManager;

// The panel manager of chapter `chapter` (1..4), or nullptr for any other number or when that
// chapter's manager is not alive (no such scene loaded).
PanelManager* PanelManagerFor(int chapter);
// The layout manager of chapter `chapter` (1..4), or nullptr likewise.
LayoutManager* LayoutFor(int chapter);
// The layout manager of the chapter in "level_num" read now, or nullptr.
LayoutManager* CurrentLayout();

}  // namespace game

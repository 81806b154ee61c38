/*
 * Maps a chapter number to the live manager object of that chapter, one switch for panels and one
 * for layouts. Both return borrowed pointers that callers must test for null and must not delete.
 * A new chapter needs a case in each switch.
 */
#include "game/Chapters.h"

#include "game/flow/SceneFourUIManager.h"
#include "game/flow/SceneThreeUIManager.h"
#include "game/flow/SceneTwoUIManager.h"
#include "game/flow/UIManager.h"
#include "game/progress/JsonManager.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SceneFourJsonManager.h"
#include "game/progress/SceneThreeJsonManager.h"
#include "game/progress/SceneTwoJsonManager.h"

namespace game {

PanelManager* PanelManagerFor(int chapter) {
    switch (chapter) {
        case 1: return UIManager::Instance();
        case 2: return SceneTwoUIManager::Instance();
        case 3: return SceneThreeUIManager::Instance();
        case 4: return SceneFourUIManager::Instance();
        default: return nullptr;
    }
}

LayoutManager* LayoutFor(int chapter) {
    switch (chapter) {
        case 1: return JsonManager::Instance.get();
        case 2: return SceneTwoJsonManager::Instance.get();
        case 3: return SceneThreeJsonManager::Instance.get();
        case 4: return SceneFourJsonManager::Instance.get();
        default: return nullptr;
    }
}

// The number is read again on each call, so the result follows a chapter change; don't keep it
// across one.
LayoutManager* CurrentLayout() { return LayoutFor(ReadLevelNum()); }

}  // namespace game

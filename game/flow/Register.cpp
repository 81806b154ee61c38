// The flow component types, in alphabetical order.
#include "engine/core/Registry.h"
#include "game/flow/GameRoot.h"
#include "game/flow/SceneFourGameRoot.h"
#include "game/flow/SceneFourUIManager.h"
#include "game/flow/SceneThreeGameRoot.h"
#include "game/flow/SceneThreeUIManager.h"
#include "game/flow/SceneTwoGameRoot.h"
#include "game/flow/SceneTwoUIManager.h"
#include "game/flow/UIManager.h"

namespace game {

void RegisterFlowTypes() {
    auto& r = engine::TypeRegistry::Get();
    r.Add<GameRoot>("GameRoot");
    r.Add<SceneFourGameRoot>("SceneFourGameRoot");
    r.Add<SceneFourUIManager>("SceneFourUIManager");
    r.Add<SceneThreeGameRoot>("SceneThreeGameRoot");
    r.Add<SceneThreeUIManager>("SceneThreeUIManager");
    r.Add<SceneTwoGameRoot>("SceneTwoGameRoot");
    r.Add<SceneTwoUIManager>("SceneTwoUIManager");
    r.Add<UIManager>("UIManager");
}

}  // namespace game

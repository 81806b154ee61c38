// The progress component types, in alphabetical order.
#include "engine/core/Registry.h"
#include "game/progress/CheckpointToast.h"
#include "game/progress/GameManager.h"
#include "game/progress/JsonManager.h"
#include "game/progress/MushRoomTime.h"
#include "game/progress/RedFlag.h"
#include "game/progress/SceneFourJsonManager.h"
#include "game/progress/SceneThreeJsonManager.h"
#include "game/progress/SceneTwoJsonManager.h"
#include "game/progress/ShopSave.h"
#include "game/progress/SoundManager.h"

namespace game {

void RegisterProgressTypes() {
    auto& r = engine::TypeRegistry::Get();
    r.Add<CheckpointToast>("CheckpointToast");
    r.Add<GameManager>("GameManager");
    r.Add<JsonManager>("JsonManager");
    r.Add<MushRoomTime>("MushRoomTime");
    r.Add<RedFlag>("RedFlag");
    r.Add<SceneFourJsonManager>("SceneFourJsonManager");
    r.Add<SceneThreeJsonManager>("SceneThreeJsonManager");
    r.Add<SceneTwoJsonManager>("SceneTwoJsonManager");
    r.Add<ShopSave>("ShopSave");
    r.Add<SoundManager>("SoundManager");
}

}  // namespace game

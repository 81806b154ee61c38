// The progress component types, in alphabetical order.
#include "engine/core/Registry.h"
#include "game/progress/CheckpointToast.h"
#include "game/progress/GameManager.h"
#include "game/progress/InitThreeOne.h"
#include "game/progress/InitThreeTwo.h"
#include "game/progress/JsonManager.h"
#include "game/progress/KeyYaoshi.h"
#include "game/progress/Kulou.h"
#include "game/progress/Laozhe.h"
#include "game/progress/MapManageThree.h"
#include "game/progress/MapManager.h"
#include "game/progress/MushRoomTime.h"
#include "game/progress/RedFlag.h"
#include "game/progress/SceneFourJsonManager.h"
#include "game/progress/SceneThreeJsonManager.h"
#include "game/progress/SceneThreeMapManager.h"
#include "game/progress/SceneTwoJsonManager.h"
#include "game/progress/ShopSave.h"
#include "game/progress/SoundManager.h"

namespace game {

// Ties each component class to a name by explicit calls, so a new component needs both its include
// above and a line here.
void RegisterProgressTypes() {
    // Bound by reference so that the additions land in the shared registry itself.
    auto& r = engine::TypeRegistry::Get();
    // The class and its name are given separately. The compiler checks the class but not the text,
    // so a misspelt name still builds, and renaming a class leaves its registered name as it was
    // until the string is edited too.
    r.Add<CheckpointToast>("CheckpointToast");
    r.Add<GameManager>("GameManager");
    r.Add<InitThreeOne>("InitThreeOne");
    r.Add<InitThreeTwo>("InitThreeTwo");
    r.Add<JsonManager>("JsonManager");
    r.Add<KeyYaoshi>("KeyYaoshi");
    r.Add<Kulou>("Kulou");
    r.Add<Laozhe>("Laozhe");
    r.Add<MapManageThree>("MapManageThree");
    r.Add<MapManager>("MapManager");
    r.Add<MushRoomTime>("MushRoomTime");
    r.Add<RedFlag>("RedFlag");
    r.Add<SceneFourJsonManager>("SceneFourJsonManager");
    r.Add<SceneThreeJsonManager>("SceneThreeJsonManager");
    r.Add<SceneThreeMapManager>("SceneThreeMapManager");
    r.Add<SceneTwoJsonManager>("SceneTwoJsonManager");
    r.Add<ShopSave>("ShopSave");
    r.Add<SoundManager>("SoundManager");
}

}  // namespace game

// The progress component types, in alphabetical order.
#include "engine/core/Registry.h"
#include "game/progress/GameManager.h"
#include "game/progress/MushRoomTime.h"
#include "game/progress/RedFlag.h"
#include "game/progress/ShopSave.h"
#include "game/progress/SoundManager.h"

namespace game {

void RegisterProgressTypes() {
    auto& r = engine::TypeRegistry::Get();
    r.Add<GameManager>("GameManager");
    r.Add<MushRoomTime>("MushRoomTime");
    r.Add<RedFlag>("RedFlag");
    r.Add<ShopSave>("ShopSave");
    r.Add<SoundManager>("SoundManager");
}

}  // namespace game

// The progress component types, in alphabetical order.
#include "engine/core/Registry.h"
#include "game/progress/SoundManager.h"

namespace game {

void RegisterProgressTypes() {
    auto& r = engine::TypeRegistry::Get();
    r.Add<SoundManager>("SoundManager");
}

}  // namespace game

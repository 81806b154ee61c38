// The hazards component types, in alphabetical order.
#include "engine/core/Registry.h"

namespace game {

void RegisterHazardTypes() {
    [[maybe_unused]] auto& r = engine::TypeRegistry::Get();
}

}  // namespace game
